#pragma once
// Subject search: lists every subject with its grade and level, narrowed by a
// piece of its name. A double click chooses a subject (chosenId), which the
// subject catalogue then loads; with modulo "asignatura" it answers the event
// log's hook instead. modulo holds for one showing.
#include "platform/ui/search_dialog.h"
#include <functional>

namespace academics {

// The event log's answer for the request word "asignatura": takes the chosen
// subject's id. Installed by that form when it is created.
using SubjectAnswer = std::function<void(const QString& idmaterias)>;

void registerSubjectAnswer(SubjectAnswer reply);

} // namespace academics

class Tf_busqueda_materia : public ui::CatalogSearch {
    Q_OBJECT
public:
    explicit Tf_busqueda_materia(QWidget* parent = nullptr);

    QString modulo; // "" for the catalogue, "asignatura" for the event log

protected:
    void chosen(const QStringList& row) override;
    void done(int r) override;
};

extern Tf_busqueda_materia* f_busqueda_materia;
