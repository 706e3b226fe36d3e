#pragma once
// The staff list: employees of a status and a type, by name (surname first).
#include "reportkit/report_form.h"

class Tf_reporte_empleados : public reports::ReportForm {
    Q_OBJECT
public:
    explicit Tf_reporte_empleados(QWidget* parent = nullptr);

    QComboBox* cmbEdo;    // ".::SELECCIONAR::.", "ACTIVO", "INACTIVO", "AMBAS"
    QComboBox* cmbFiltro; // ".::SELECCIONAR::.", "TODO EL PERSONAL", "ADMINISTRATIVOS", "MAESTROS", "TUTORES"

public slots:
    void FormShow() override;
    void btnImprimirClick();
};

extern Tf_reporte_empleados* f_reporte_empleados;
