#pragma once
// Department search: every department, or those whose description contains
// the typed text; a double click chooses a row (chosenRow), which the
// departments form then takes.
#include "platform/ui/search_dialog.h"

class Tf_busqueda_departamentos : public ui::SearchDialog {
    Q_OBJECT
public:
    explicit Tf_busqueda_departamentos(QWidget* parent = nullptr);

    QLabel* lblTitulo = banner();
    QLineEdit* edBuscar = filterEdit();
    QPushButton* btnSalir = exitButton();
    ui::Grid* gridBusqueda = grid();

public slots:
    void FormShow();
    void gridBusquedaDblClick();
};

extern Tf_busqueda_departamentos* f_busqueda_departamentos;
