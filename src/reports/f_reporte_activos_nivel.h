#pragma once
// The SEP report of one level: every group of the level with its
// pre-enrolled, enrolled, late-enrolled, dropped and finishing students (one
// statement: grouped counts joined to the groups, zeros kept) and the totals.
#include "core/sesion.h"
#include "reportkit/report_form.h"
#include "reports/active_by_level.h"
#include <QDate>

class Tf_reporte_activos_nivel : public reports::ReportForm {
    Q_OBJECT
public:
    explicit Tf_reporte_activos_nivel(QWidget* parent = nullptr);
    QComboBox* cmbNivel; // "Nivel "

public slots:
    void FormShow() override;
    void btnImprimirClick();
};

extern Tf_reporte_activos_nivel* f_reporte_activos_nivel;
