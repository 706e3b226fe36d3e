#pragma once
// Teachers' timetables: the slots of one chosen teacher as a list, or every
// teacher with slots as a master-detail report, Monday to Saturday.
#include "reportkit/report_form.h"
#include <QLineEdit>

class Tf_reporte_maestro_horarios : public reports::ReportForm {
    Q_OBJECT
public:
    explicit Tf_reporte_maestro_horarios(QWidget* parent = nullptr);

    reports::RadioGroup* rdFiltro; // "POR MAESTRO", "GENERAL"
    QLineEdit* edBusqueda;
    QLineEdit* edBusquedaID;
    QPushButton* btnBuscar;
    QString clave_maestro;

    // Statements of the last print, for the benchmark.
    int statements = 0;

public slots:
    void FormShow() override;
    void rdFiltroClick(int index);
    void btnBuscarClick();
    void btnImprimirClick();
    void btnSalirClick();
};

extern Tf_reporte_maestro_horarios* f_reporte_maestro_horarios;
