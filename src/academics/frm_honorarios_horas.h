#pragma once
// A fee-paid teacher's scheduled classes, classes given and pay for a period
// of at most 16 days (academics/fee_hours.h), and their report.
#include "platform/ui/grid.h"
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

class TForm_Honorarios_Horas : public QDialog {
    Q_OBJECT
public:
    explicit TForm_Honorarios_Horas(QWidget* parent = nullptr);

    QDateEdit* dFecIni;
    QDateEdit* dFecFin;
    QLineEdit* cBuscar;
    QPushButton* BtnConsultar;
    QPushButton* BotonImprimir;
    QPushButton* btnSalir;
    ui::Grid* GridEmpleados;
    ui::Grid* GridHorarios;
    QLineEdit* nCostoTotal;

public slots:
    void FormShow();
    void BtnConsultarClick();
    void GridEmpleadosClick();
    void TraeHoras();
    void BotonImprimirClick();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
};

extern TForm_Honorarios_Horas* Form_Honorarios_Horas;
