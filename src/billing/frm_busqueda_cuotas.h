#pragma once
// Fee concept search: lists the concepts, narrowed by a piece of their name; a
// double click chooses a concept (chosenId), which the fee concepts screen
// then loads.
#include "platform/ui/search_dialog.h"

class Tf_busqueda_cuotas : public ui::CatalogSearch {
    Q_OBJECT
public:
    explicit Tf_busqueda_cuotas(QWidget* parent = nullptr);
};

extern Tf_busqueda_cuotas* f_busqueda_cuotas;
