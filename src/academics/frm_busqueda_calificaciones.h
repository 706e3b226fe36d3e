#pragma once
// Grade-scale search: lists the grades, narrowed by a piece of the grade; a
// double click chooses one (chosenId), which the grade-scale catalogue then loads.
#include "platform/ui/search_dialog.h"

class Tf_busqueda_calificaciones : public ui::CatalogSearch {
    Q_OBJECT
public:
    explicit Tf_busqueda_calificaciones(QWidget* parent = nullptr);
};

extern Tf_busqueda_calificaciones* f_busqueda_calificaciones;
