#pragma once
// Search of non-working days: every day, or the days of the chosen date; a
// double click chooses a row (chosenRow), which the non-working days form then
// takes.
#include "platform/ui/search_dialog.h"

class Tf_busqueda_fechas_inhabiles : public ui::SearchDialog {
    Q_OBJECT
public:
    explicit Tf_busqueda_fechas_inhabiles(QWidget* parent = nullptr);

    QLabel* lblTitulo = banner();
    QDateEdit* dtpFecha = filterDate();
    QPushButton* btnSalir = exitButton();
    ui::Grid* gridBusqueda = grid();

    // Grid columns of a row.
    enum Col { kIdColumn = 0, kDateColumn, kDescriptionColumn, kDayColumn };

public slots:
    void FormShow() { showList(); }
    void gridBusquedaDblClick() { chooseRow(); }
};

extern Tf_busqueda_fechas_inhabiles* f_busqueda_fechas_inhabiles;
