#pragma once
// Grade-scale search: lists the grades, narrowed by a piece of the grade; a
// double click loads the chosen one into the grade-scale catalogue.
#include "platform/ui/grid.h"
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class Tf_busqueda_calificaciones : public QDialog {
    Q_OBJECT
public:
    explicit Tf_busqueda_calificaciones(QWidget* parent = nullptr);

    QLabel* lblTitulo;
    QLineEdit* Edit1;
    QPushButton* btnSalir;
    ui::Grid* gridBusqueda;

public slots:
    void FormShow();
    void Edit1Change();
    void gridBusquedaDblClick();
    void btnSalirClick();

protected:
    void showEvent(QShowEvent* e) override;
};

extern Tf_busqueda_calificaciones* f_busqueda_calificaciones;
