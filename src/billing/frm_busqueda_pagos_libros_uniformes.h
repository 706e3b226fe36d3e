#pragma once
// The pending book or uniform deposits with their students; a double click
// chooses one (salir true).
#include "platform/ui/grid.h"
#include <QDialog>
#include <QLabel>
#include <QPushButton>

class Tf_busqueda_pagos_libros_uniformes : public QDialog {
    Q_OBJECT
public:
    explicit Tf_busqueda_pagos_libros_uniformes(QWidget* parent = nullptr);

    bool salir = false;
    // "Libros" or "Uniformes": which student reference the deposits match.
    QString tipo;

    QLabel* lblTitulo;
    ui::Grid* g;
    QPushButton* btnsalir;

public slots:
    void FormShow();
    void gDblClick();
    void btnsalirClick();

protected:
    void showEvent(QShowEvent* e) override;
};

extern Tf_busqueda_pagos_libros_uniformes* f_busqueda_pagos_libros_uniformes;
