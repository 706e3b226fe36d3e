#pragma once
// "Reporte Saldo Vencido": what is owed and overdue (server's date), of one
// student line by line, or summed per group.
#include "reportkit/report_form.h"
#include <QLineEdit>

class Tfr_reporte_saldo_vencido : public reports::ReportForm {
    Q_OBJECT
public:
    explicit Tfr_reporte_saldo_vencido(QWidget* parent = nullptr);
    QRadioButton *rb_Alumno, *rb_grupo;
    QLineEdit* txt_matricula;
    QLabel* lb_nombre;
    QPushButton* btn_buscar;
    static report::Layout QRAlumno(std::shared_ptr<const report::RowSource> rows);
    static report::Layout QRGrupos(std::shared_ptr<const report::RowSource> rows);

public slots:
    void FormShow() override;
    void rb_AlumnoClick();
    void rb_grupoClick();
    void btn_buscarClick();
    void btnImprimirClick();

private:
    void showStudent(bool on);
};

extern Tfr_reporte_saldo_vencido* fr_reporte_saldo_vencido;
