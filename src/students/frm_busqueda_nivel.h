#pragma once
// Level search: lists the levels, narrowed by a piece of their name; a double
// click loads the chosen level into the levels screen.
#include "platform/ui/grid.h"
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class Tf_busqueda_nivel : public QDialog {
    Q_OBJECT
public:
    explicit Tf_busqueda_nivel(QWidget* parent = nullptr);

    QLabel* lblTitulo;
    QLineEdit* Edit1;
    QPushButton* AdvSmoothButton7;
    ui::Grid* gridBusqueda;

public slots:
    void FormShow();
    void Edit1Change();
    void gridBusquedaDblClick();
    void AdvSmoothButton7Click();

protected:
    void showEvent(QShowEvent* e) override;
};

extern Tf_busqueda_nivel* f_busqueda_nivel;
