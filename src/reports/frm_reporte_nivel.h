#pragma once
// The levels report: every level, or the levels of one status or of one
// semester choice, as a list with the common header.
#include "reportkit/report_form.h"

class Tf_reporte_nivel : public reports::ReportForm {
    Q_OBJECT
public:
    explicit Tf_reporte_nivel(QWidget* parent = nullptr);

    QComboBox* cmbTipo;               // "Todos", "Status", "Semestral"
    reports::RadioGroup* rgStatus;    // "Activo", "No activo"
    reports::RadioGroup* rgSemestral; // "Si", "No"

public slots:
    void FormShow() override;
    void cmbTipoChange(int index);
    void btnImprimirClick();
};

extern Tf_reporte_nivel* f_reporte_nivel;
