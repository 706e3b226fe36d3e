#pragma once
// The grades report: every grade with its level, or the grades of one status,
// as a list with the common header.
#include "reportkit/report_form.h"

class Tf_reporte_grado : public reports::ReportForm {
    Q_OBJECT
public:
    explicit Tf_reporte_grado(QWidget* parent = nullptr);

    QComboBox* cmbTipo;            // "Todos", "Status"
    reports::RadioGroup* rgStatus; // "Activo", "No activo"

public slots:
    void FormShow() override;
    void cmbTipoChange(int index);
    void btnImprimirClick();
};

extern Tf_reporte_grado* f_reporte_grado;
