#pragma once
// The level, grade and group cascade of the report filters: three lists and
// the ids they keep in `id_niveles`, `id_grados`, `id_grupos` (0 = none).
// Choosing a level or a grade sets the ids below it back to 0, and its own id
// to 0 when it has no grades or groups, so the ids never name a group the
// lists no longer show. The lists are the forms' own controls; the cascade
// listens to their user-only `activated` signals and reads through the query
// it is given each time (the data module's school query).
#include "platform/db/query.h"
#include <QComboBox>
#include <QObject>
#include <functional>

namespace reports {

class GroupCascade : public QObject {
    Q_OBJECT
public:
    using QueryFn = std::function<db::Query&()>;
    GroupCascade(QComboBox* levels, QComboBox* grades, QComboBox* groups, QueryFn query, QObject* parent = nullptr);

    int id_niveles = 0;
    int id_grados = 0;
    int id_grupos = 0;

    // On show: the levels with status <> 0 in database order, no choice in
    // any list, the grade and group lists empty, the three ids 0.
    void reset();
    // Back to no choice and ids 0, keeping the level list's items (after a print).
    void clearChoices();

    // The students of the kept group: a condition over `alumnos` (optionally
    // aliased) and its binds (:id_nivel, :id_grado, :id_grupo).
    static QString groupCondition(const QString& alias = QString());
    void bindGroup(db::Query& q) const;
    // Every student of the kept group in `ciclo` (bound as :ciclo), whatever
    // the status, in database order; `nombre` is nombres, apellidop and
    // apellidom joined by blanks, NULL when any of them is NULL.
    static QString studentList();

public slots:
    void levelsChange(int index);
    void gradesChange(int index);
    void groupsChange(int index);

signals:
    // A person chose a group and its id was found.
    void groupChosen();

private:
    QComboBox* levels_;
    QComboBox* grades_;
    QComboBox* groups_;
    QueryFn query_;
};

} // namespace reports
