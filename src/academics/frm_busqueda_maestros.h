#pragma once
// The teacher picker: lists the employees of the statement its caller wrote into
// busqueda_mysql_maestro, moves the selection by the typed beginning of a name,
// and is left with a choice by a double click on a row.
#include "platform/ui/grid.h"
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class Tf_busqueda_maestros : public QDialog {
    Q_OBJECT
public:
    explicit Tf_busqueda_maestros(QWidget* parent = nullptr);

    QLabel* lblTitulo;
    QLineEdit* tbusqueda;
    QPushButton* bsalir;
    ui::Grid* grid1;

    // The list statement: a select over empleados with at least id, clave, nombre,
    // ap_paterno, ap_materno, tipo_empleado, honorarios and status. Written by
    // program code only (busca_maestro), never from what a user types.
    QString busqueda_mysql_maestro;
    // True when the last showing ended with a double click on an employee.
    bool eleccion = false;

public slots:
    void FormShow();
    // A character typed into the filter, before it is added to the text.
    void tbusquedaKeyPress(QChar key);
    void grid1DblClick();
    void bsalirClick();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;
    bool eventFilter(QObject* o, QEvent* e) override;
};

extern Tf_busqueda_maestros* f_busqueda_maestros;
