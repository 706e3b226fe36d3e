#pragma once
// The pending book or uniform deposits with their students; a double click
// chooses one (salir true).
#include "platform/ui/search_dialog.h"

class Tf_busqueda_pagos_libros_uniformes : public ui::SearchDialog {
    Q_OBJECT
public:
    explicit Tf_busqueda_pagos_libros_uniformes(QWidget* parent = nullptr);

    bool salir = false;
    // "Libros" or "Uniformes": which student reference the deposits match.
    QString tipo;

    QLabel* lblTitulo = banner();
    ui::Grid* g = grid();
    QPushButton* btnsalir = exitButton();

public slots:
    void FormShow() { showList(); }
    void gDblClick() { chooseRow(); }
    void btnsalirClick() { leave(); }

protected:
    QString listStatement() const override;
    void fill(db::Query& q, bool filtered) override;
    void chosen(const QStringList& row) override;
    void done(int r) override;
};

extern Tf_busqueda_pagos_libros_uniformes* f_busqueda_pagos_libros_uniformes;
