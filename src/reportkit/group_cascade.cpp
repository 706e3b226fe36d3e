/*
 * Keeps three lists and their ids in step as a person picks a level, then a grade, then a group.
 * Each handler first resets what lies below it, then reads the id and the next list's items with
 * one statement. The order matters: gradesChange() searches within id_niveles and groupsChange()
 * within both upper ids, so each relies on the handler before it. Reports then take the ids
 * through groupCondition() and bindGroup(), which share the same bind names.
 */
#include "reportkit/group_cascade.h"
#include "platform/ui/guard.h"
#include "reportkit/report_form.h"

namespace reports {

GroupCascade::GroupCascade(QComboBox* levels, QComboBox* grades, QComboBox* groups, QueryFn query, QObject* parent)
    : QObject(parent), levels_(levels), grades_(grades), groups_(groups), query_(std::move(query))
{
    // Refilling from code does not emit `activated`, so one handler does not set off another.
    ui::connect(levels_, &QComboBox::activated, this, &GroupCascade::levelsChange);
    ui::connect(grades_, &QComboBox::activated, this, &GroupCascade::gradesChange);
    ui::connect(groups_, &QComboBox::activated, this, &GroupCascade::groupsChange);
}

void GroupCascade::reset()
{
    setItems(levels_, columnTexts(query_(), QStringLiteral("SELECT descripcion FROM niveles WHERE status <> 0"),
                                  QStringLiteral("descripcion")));
    setItems(grades_, {});
    setItems(groups_, {});
    id_niveles = id_grados = id_grupos = 0;
    levels_->setFocus(Qt::OtherFocusReason);
}

void GroupCascade::clearChoices()
{
    // Only the choice is dropped here; the level items stay, so no query is needed.
    clearChoice(levels_);
    setItems(grades_, {});
    setItems(groups_, {});
    id_niveles = id_grados = id_grupos = 0;
}

void GroupCascade::levelsChange(int)
{
    // The lower ids and lists are reset before the early return, so an empty level leaves the
    // whole cascade empty.
    id_grados = id_grupos = 0;
    setItems(grades_, {});
    setItems(groups_, {});
    const QString level = levels_->currentText();
    if (level.isEmpty()) {
        id_niveles = 0;
        return;
    }
    db::Query& q = query_();
    q.sql(QStringLiteral("SELECT g.idgrados, g.descripcion, n.idniveles FROM grados g "
                         "JOIN niveles n ON g.clave_nivel = n.idniveles "
                         "WHERE g.status <> 0 AND n.descripcion = :nivel"));
    q.param(QStringLiteral(":nivel"), level);
    q.open();
    // The id comes from the first grade row, as the join repeats it on each one; a level without
    // listed grades therefore gets 0. Reading it does not move the query, so the loop below still
    // starts at that first row.
    id_niveles = q.eof() ? 0 : int(q.field(QStringLiteral("idniveles")).integer());
    QStringList items;
    for (; !q.eof(); q.next()) items << q.field(QStringLiteral("descripcion")).str();
    q.close();
    setItems(grades_, items);
}

void GroupCascade::gradesChange(int)
{
    id_grupos = 0;
    setItems(groups_, {});
    const QString grade = grades_->currentText();
    if (grade.isEmpty()) {
        id_grados = 0;
        return;
    }
    db::Query& q = query_();
    q.sql(QStringLiteral("SELECT g.idgrados, gr.grupo FROM grados g JOIN grupos gr ON gr.clave_grado = g.idgrados "
                         "WHERE g.status <> 0 AND g.clave_nivel = :nivel AND g.descripcion = :grado"));
    // Grades of different levels may share a description, so the level id found by levelsChange()
    // narrows the search.
    q.param(QStringLiteral(":nivel"), id_niveles);
    q.param(QStringLiteral(":grado"), grade);
    q.open();
    // The inner join gives one row per group, so a grade without groups yields no row and the id
    // 0.
    id_grados = q.eof() ? 0 : int(q.field(QStringLiteral("idgrados")).integer());
    QStringList items;
    for (; !q.eof(); q.next()) items << q.field(QStringLiteral("grupo")).str();
    q.close();
    setItems(groups_, items);
}

void GroupCascade::groupsChange(int)
{
    db::Query& q = query_();
    q.sql(QStringLiteral("SELECT gr.idgrupos FROM grupos gr JOIN grados g ON gr.clave_grado = g.idgrados "
                         "WHERE gr.grupo = :grupo AND g.idgrados = :grado AND g.clave_nivel = :nivel "
                         "AND g.status <> 0"));
    q.param(QStringLiteral(":grupo"), groups_->currentText());
    q.param(QStringLiteral(":grado"), id_grados);
    q.param(QStringLiteral(":nivel"), id_niveles);
    q.open();
    const bool found = !q.eof();
    if (found) id_grupos = int(q.field(QStringLiteral("idgrupos")).integer());
    q.close();
    // Sent after the query is closed and the id stored, so a listener can read id_grupos and use
    // the same query.
    if (found) emit groupChosen();
}

QString GroupCascade::groupCondition(const QString& alias)
{
    // Alias "a" gives "a.id_nivel = :id_nivel AND ..." and no alias gives "id_nivel = :id_nivel
    // AND ...". The bind names stay the same, so bindGroup() fits either form.
    const QString a = alias.isEmpty() ? QString() : alias + u'.';
    return QStringLiteral("%1id_nivel = :id_nivel AND %1id_grado = :id_grado AND %1id_grupo = :id_grupo").arg(a);
}

void GroupCascade::bindGroup(db::Query& q) const
{
    q.param(QStringLiteral(":id_nivel"), id_niveles);
    q.param(QStringLiteral(":id_grado"), id_grados);
    q.param(QStringLiteral(":id_grupo"), id_grupos);
}

QString GroupCascade::studentList()
{
    // bindGroup() covers the three ids; the caller must bind :ciclo itself.
    return QStringLiteral("SELECT *, CONCAT(nombres, ' ', apellidop, ' ', apellidom) AS nombre FROM alumnos WHERE ")
           + groupCondition() + QStringLiteral(" AND ciclo_escolar = :ciclo");
}

} // namespace reports
