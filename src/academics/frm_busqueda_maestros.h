#pragma once
// The teacher picker: lists the employees of the statement its caller wrote into
// busqueda_mysql_maestro, moves the selection by the typed beginning of a name,
// and is left with a choice by a double click on a row.
#include "platform/ui/search_dialog.h"

class Tf_busqueda_maestros : public ui::SearchDialog {
    Q_OBJECT
public:
    explicit Tf_busqueda_maestros(QWidget* parent = nullptr);

    QLabel* lblTitulo = banner();
    QLineEdit* tbusqueda = filterEdit();
    QPushButton* bsalir = exitButton();
    ui::Grid* grid1 = grid();

    // The list statement: a select over empleados with at least id, clave, nombre,
    // ap_paterno, ap_materno, tipo_empleado, honorarios and status. Written by
    // program code only (busca_maestro), never from what a user types.
    QString busqueda_mysql_maestro;

public slots:
    void FormShow() { showList(); }
    // A character typed into the filter, before it is added to the text.
    void tbusquedaKeyPress(QChar key);
    void grid1DblClick() { chooseRow(); }
    void bsalirClick() { leave(); }

protected:
    void done(int r) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    QString listStatement() const override { return busqueda_mysql_maestro; }
};

extern Tf_busqueda_maestros* f_busqueda_maestros;
