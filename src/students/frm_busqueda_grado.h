#pragma once
// Grade search: lists the grades with their level, narrowed by a piece of the
// level's name; a double click loads the chosen grade into the grades screen.
#include "platform/ui/grid.h"
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class Tf_busqueda_grado : public QDialog {
    Q_OBJECT
public:
    explicit Tf_busqueda_grado(QWidget* parent = nullptr);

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

extern Tf_busqueda_grado* f_busqueda_grado;
