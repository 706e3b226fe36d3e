#pragma once
// The form of the level, grade and group searches: the title "lblTitulo", the
// filter "Edit1", "AdvSmoothButton7" (Salir) and the grid "gridBusqueda".
#include "platform/ui/search_dialog.h"

namespace students {

class StructureSearch : public ui::SearchDialog {
    Q_OBJECT
public:
    using ui::SearchDialog::SearchDialog;

    QLabel* lblTitulo = banner();
    QLineEdit* Edit1 = filterEdit();
    QPushButton* AdvSmoothButton7 = exitButton();
    ui::Grid* gridBusqueda = grid();

public slots:
    void FormShow() { showList(); }
    void Edit1Change() { applyFilter(); }
    void gridBusquedaDblClick() { chooseRow(); }
    void AdvSmoothButton7Click() { leave(); }
};

} // namespace students
