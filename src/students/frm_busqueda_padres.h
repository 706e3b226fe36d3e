#pragma once
// Family search: lists the families (id, father, mother), narrows them by a
// piece of either name; a double click chooses the family (chosenId), which
// the student form or the family form then takes.
#include "platform/ui/search_dialog.h"

class Tf_busqueda_padres : public ui::SearchDialog {
    Q_OBJECT
public:
    explicit Tf_busqueda_padres(QWidget* parent = nullptr);

    QLabel* lblTitulo = banner();
    QLineEdit* tbusqueda = filterEdit();
    QPushButton* bsalir = exitButton();
    ui::Grid* grid_padres = grid();

public slots:
    void FormShow();
    void tbusquedaKeyUp();
    void bsalirClick();
    void grid_padresDblClick();
};

extern Tf_busqueda_padres* f_busqueda_padres;
