#pragma once
// Level search: lists the levels, narrowed by a piece of their name; a double
// click chooses a level (chosenId), which the levels screen then loads.
#include "students/structure_search.h"

class Tf_busqueda_nivel : public students::StructureSearch {
    Q_OBJECT
public:
    explicit Tf_busqueda_nivel(QWidget* parent = nullptr);
};

extern Tf_busqueda_nivel* f_busqueda_nivel;
