#pragma once
// The system mailbox accounts of one group's students in the current cycle
// (pre-enrolled left out, any status), on an on-screen grid and in a list
// with the group's heading. The list hands the students their mailbox
// credentials, so it prints them as stored; the menu privilege guards it.
#include "core/sesion.h"
#include "platform/ui/grid.h"
#include "reportkit/cascade_form.h"
#include "reports/student_mail.h"

class Tf_reporte_correo_alumnos : public reports::CascadeReportForm {
    Q_OBJECT
public:
    explicit Tf_reporte_correo_alumnos(QWidget* parent = nullptr);
    ui::Grid* gridAlumnos; // "Código" (hidden), "Apellidos", "Nombres", "Email", "Password"

public slots:
    void FormShow() override;
    void cmbGruposChange(int index);
    void btnImprimirClick();

private:
    void groupStudents(db::Query& q);
};

extern Tf_reporte_correo_alumnos* f_reporte_correo_alumnos;
