#pragma once
// The active students of the current cycle enrolled or re-enrolled between two
// dates, with their count (dated list on the second school query).
#include "core/sesion.h"
#include "reportkit/report_form.h"
#include "reports/active_on_date.h"
#include <QDateEdit>

class TfrmAlumnoactivoFecha : public reports::ReportForm {
    Q_OBJECT
public:
    explicit TfrmAlumnoactivoFecha(QWidget* parent = nullptr);
    QDateEdit* dtpDesde; // "Desde:"
    QDateEdit* dtpHasta; // "Hasta:"

public slots:
    void FormShow() override;
    void btnImprimirClick();
};

extern TfrmAlumnoactivoFecha* frmAlumnoactivoFecha;
