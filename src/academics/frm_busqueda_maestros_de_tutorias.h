#pragma once
// The list of tutoring assignments; a double click chooses one (chosenId),
// which the monthly report or the assignment screen then takes.
#include "platform/ui/search_dialog.h"

class Tf_busqueda_maestros_de_tutorias : public ui::SearchDialog {
    Q_OBJECT
public:
    explicit Tf_busqueda_maestros_de_tutorias(QWidget* parent = nullptr);

    QLineEdit* tbusqueda = filterEdit();
    QPushButton* bsalir = exitButton();
    ui::Grid* grid1 = grid();

public slots:
    void FormShow();
    void tbusquedaKeyUp();
    void grid1DblClick();
    void bsalirClick();
};

extern Tf_busqueda_maestros_de_tutorias* f_busqueda_maestros_de_tutorias;
