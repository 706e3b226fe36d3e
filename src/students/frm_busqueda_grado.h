#pragma once
// Grade search: lists the grades with their level, narrowed by a piece of the
// level's name; a double click chooses a grade (chosenId), which the grades
// screen then loads.
#include "students/structure_search.h"

class Tf_busqueda_grado : public students::StructureSearch {
    Q_OBJECT
public:
    explicit Tf_busqueda_grado(QWidget* parent = nullptr);
};

extern Tf_busqueda_grado* f_busqueda_grado;
