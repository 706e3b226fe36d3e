#pragma once
// The worked-hours report: what the time clocks recorded in a date range, for
// teachers (their class log) or administrative staff (their clock records),
// of every person with records or of one chosen in the grid. Only reads.
#include "platform/ui/grid.h"
#include "reportkit/report_form.h"
#include "reports/worked_hours.h"
#include <QLineEdit>

class Tfm_hrtrabajadas : public reports::ReportForm {
    Q_OBJECT
public:
    explicit Tfm_hrtrabajadas(QWidget* parent = nullptr);

    reports::RadioGroup* gb_empleados; // "Empleados"
    QRadioButton* rb_honorarios;
    QRadioButton* rb_nomina;
    reports::RadioGroup* gp_tipoEmp; // "Tipo Empleado"
    QRadioButton* rb_admin;
    QRadioButton* rb_maestro;
    reports::RadioGroup* gb_opciones; // "Tipo de Reporte"
    QRadioButton* rb_fechas;
    QRadioButton* rb_nombre;
    QDateEdit* dtpDesde;
    QDateEdit* dtpHasta;
    QLineEdit* txt_nombre;
    ui::Grid* gridMaestros; // "ID", "NOMBRE", "APELLIDO"

    // The fee-paid selector ("1" fee-paid, "0" salaried).
    QString honorarios;

public slots:
    void FormShow() override;
    void rb_honorariosClick();
    void rb_nominaClick();
    void rb_adminClick();
    void rb_maestroClick();
    void rb_fechasClick();
    void rb_nombreClick();
    void txt_nombreChange(const QString& content);
    void btnImprimirClick();
    void Carga_GRID(const QString& selector);

private:
    void fillGrid(const QString& where, const QString& param, const QString& value);
    // The pickers with their labels; the name filter with its label and the grid.
    void enableFilters(bool dates, bool name);
    reports::hours_worked::Choice choice() const;
    QLabel* lblDesde;
    QLabel* lblHasta;
    QLabel* lblNombre;
};

extern Tfm_hrtrabajadas* fm_hrtrabajadas;
