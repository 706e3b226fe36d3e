#pragma once
// The active students of the current cycle enrolled or re-enrolled between two
// dates, with their count (dated list on the second school query).
#include "core/sesion.h"
#include "reportkit/report_form.h"
#include <QDateEdit>

class TfrmAlumnoactivoFecha : public reports::ReportForm {
    Q_OBJECT
public:
    explicit TfrmAlumnoactivoFecha(QWidget* parent = nullptr);
    QDateEdit* dtpDesde;    // "Desde:"
    QDateEdit* dtpHasta;    // "Hasta:"

public slots:
    void FormShow() override;
    void btnImprimirClick();
};

extern TfrmAlumnoactivoFecha* frmAlumnoactivoFecha;

namespace reports::active_on_date {
QString alumnos();   // :ciclo, :baja, :pre, :Fecha1, :Fecha2
report::Layout layout(std::shared_ptr<const report::RowSource> alumnos, const Session& s);
} // namespace reports::active_on_date
