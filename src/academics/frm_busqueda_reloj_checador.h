#pragma once
// Time-clock search: every clock, or those whose name contains the typed
// text; a double click chooses a clock (chosenId), which the clocks form then
// loads.
#include "platform/ui/search_dialog.h"

class Tf_busqueda_reloj_checador : public ui::CatalogSearch {
    Q_OBJECT
public:
    explicit Tf_busqueda_reloj_checador(QWidget* parent = nullptr);
};

extern Tf_busqueda_reloj_checador* f_busqueda_reloj_checador;
