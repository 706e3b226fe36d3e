#pragma once
// Group search: lists the groups with their grade and level. It is the group
// picker of busca_grupo and of the student record (request word "grupo"), and the
// search of the groups screen, which loads the chosen group (chosenId).
#include "students/structure_search.h"

namespace students {

// The student record's request fields (its public modulo and id_grupo), given
// by that form when it is created. While modulo is "grupo" the dialog lists only
// groups of active grades and levels and answers the pick into id_grupo; every
// close empties modulo.
void registerStudentGroupCard(QString* modulo, QString* groupId);

} // namespace students

class Tf_busqueda_grupo : public students::StructureSearch {
    Q_OBJECT
public:
    explicit Tf_busqueda_grupo(QWidget* parent = nullptr);

    // Whether this showing answers the student record (its modulo was "grupo").
    bool studentMode() const { return studentMode_; }

    void showList() override;

protected:
    void done(int r) override;
    QString listStatement() const override;
    QString filterStatement() const override;
    void chosen(const QStringList& row) override;

private:
    bool studentMode_ = false;
};

extern Tf_busqueda_grupo* f_busqueda_grupo;
