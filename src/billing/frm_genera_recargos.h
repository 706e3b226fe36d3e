#pragma once
// "Recargos": the past surcharge runs and the button that runs the working
// date's month (billing/surcharges.h).
#include "platform/ui/grid.h"
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

class Tf_genera_recargos : public QDialog {
    Q_OBJECT
public:
    explicit Tf_genera_recargos(QWidget* parent = nullptr);

    enum Col { kIdColumn = 0, kMonthColumn, kStudentsColumn, kQuantityColumn };

    ui::Grid* g;
    QProgressBar* ProgressBar1;
    QFrame* pespera; // "Mensaje de espera"
    QLabel* lespera;
    QPushButton* AdvSmoothToggleButton1; // "Genera Recargos"
    QPushButton* AdvSmoothToggleButton2; // "Salir"

public slots:
    void FormShow();
    void AdvSmoothToggleButton1Click();
    void AdvSmoothToggleButton2Click();

protected:
    void showEvent(QShowEvent* e) override;
};

extern Tf_genera_recargos* f_genera_recargos;
