/*
 * Fills the grade, group and level lists of the report filters and turns a chosen or typed label
 * back into an id. The free functions serve plain lists, where the id travels as item data.
 * GradeGroupLists instead looks the grade's text up in the database, keeps the id in a hidden box
 * and uses it to read the groups and then the group's id. Its lookups share the query that query_
 * returns, so each one is closed before the next statement is set.
 */
#include "reportkit/grade_list.h"
#include "platform/ui/guard.h"
#include "platform/ui/input_rules.h"
#include "reportkit/report_form.h"
#include <QSignalBlocker>

namespace reports {

void fillGradeList(QComboBox* list, db::Query& q)
{
    q.sql(QStringLiteral("SELECT g.idgrados, g.descripcion, n.descripcion AS nivel "
                         "FROM grados g LEFT JOIN niveles n ON g.clave_nivel = n.idniveles"));
    q.open();
    // Clearing and refilling change the current index; with signals blocked, no listener takes
    // that for a choice.
    const QSignalBlocker block(list);
    list->clear();
    for (; !q.eof(); q.next())
        list->addItem(q.field(QStringLiteral("descripcion")).str() + u' ' + q.field(QStringLiteral("nivel")).str(),
                      q.field(QStringLiteral("idgrados")).str());
    q.close();
    list->setCurrentIndex(-1);
}

QString chosenGradeId(const QComboBox* list)
{
    const int chosen = list->currentIndex();
    if (chosen < 0) return QString();
    // Two grades may carry the same label. If items 2 and 5 read alike and 5 is chosen, findText
    // returns 2 and the id of item 2 is the result.
    const int first = list->findText(list->itemText(chosen), Qt::MatchExactly | Qt::MatchCaseSensitive);
    return list->itemData(first >= 0 ? first : chosen).toString();
}

void fillLevelList(QComboBox* list, db::Query& q)
{
    q.sql(QStringLiteral("SELECT descripcion FROM niveles"));
    q.open();
    QStringList items;
    for (; !q.eof(); q.next()) items << q.field(QStringLiteral("descripcion")).str();
    // The texts are gathered and the query closed before the list is touched.
    q.close();
    setItems(list, items);
}

} // namespace reports

namespace reports {

GradeGroupLists::GradeGroupLists(QComboBox* grades, QComboBox* groups, QLineEdit* gradeId, QLineEdit* groupId,
                                 QueryFn query, bool typed, QObject* parent)
    : QObject(parent), grades_(grades), groups_(groups), gradeId_(gradeId), groupId_(groupId), query_(std::move(query)),
      typed_(typed)
{
    // The boxes only store the ids for the form and for the lookups here; the person never sees or
    // edits them.
    gradeId_->hide();
    groupId_->hide();
    ui::writesNoColumn(gradeId_);
    ui::writesNoColumn(groupId_);
    for (QComboBox* l : {grades_, groups_}) {
        if (typed_) {
            l->setEditable(true);
            l->setInsertPolicy(QComboBox::NoInsert);
        } else {
            pickOnly(l);
        }
    }
    // `activated` and `textEdited` come from the person and not from setCurrentIndex or
    // setEditText, so filling the lists from code starts no lookup.
    ui::connect(grades_, &QComboBox::activated, this, &GradeGroupLists::gradeChange);
    ui::connect(groups_, &QComboBox::activated, this, &GradeGroupLists::groupChange);
    // A combo box has a line edit only once it is editable, so these connections must follow the
    // loop above.
    if (typed_) {
        ui::connect(grades_->lineEdit(), &QLineEdit::textEdited, this, &GradeGroupLists::gradeChange);
        ui::connect(groups_->lineEdit(), &QLineEdit::textEdited, this, &GradeGroupLists::groupChange);
    }
}

GradeGroupLists* GradeGroupLists::addTo(ReportForm& form, QueryFn query, bool typed)
{
    const auto named = [](auto* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    QComboBox* grades = named(new QComboBox, "cmbGrado");
    QComboBox* groups = named(new QComboBox, "cmbGrupo");
    form.addFilter(QStringLiteral("Grado :"), grades);
    form.addFilter(QStringLiteral("Grupo :"), groups);
    // The form is parent to the hidden boxes and to the returned object, so they live as long as
    // it does.
    return new GradeGroupLists(grades, groups, named(new QLineEdit(&form), "txtIdGrado"),
                               named(new QLineEdit(&form), "txtIdGrupo"), std::move(query), typed, &form);
}

void GradeGroupLists::showPrompt(const QString& prompt)
{
    // Kept because gradeShowsPrompt() compares an editable list's text with it.
    prompt_ = prompt;
    const QSignalBlocker block(grades_);
    // This comes before the prompt is written: on an editable list, index -1 also empties the
    // text.
    grades_->setCurrentIndex(-1);
    if (typed_)
        grades_->setEditText(prompt);
    else
        grades_->setPlaceholderText(prompt);
}

void GradeGroupLists::reset(const QString& prompt)
{
    db::Query& q = query_();
    q.sql(QStringLiteral("SELECT g.idgrados, g.descripcion, n.descripcion AS nivel FROM grados g "
                         "JOIN niveles n ON g.clave_nivel = n.idniveles WHERE n.status = 1"));
    q.open();
    {
        // The block ends before clear() runs, which then takes back any choice that adding the
        // first item made.
        const QSignalBlocker block(grades_);
        grades_->clear();
        for (; !q.eof(); q.next())
            grades_->addItem(q.field(QStringLiteral("descripcion")).str() + u' '
                                 + q.field(QStringLiteral("nivel")).str(),
                             q.field(QStringLiteral("idgrados")).str());
    }
    q.close();
    clear(prompt);
}

void GradeGroupLists::clear(const QString& prompt)
{
    showPrompt(prompt);
    setItems(groups_, {});
    // An editable list can hold typed text that belongs to no item, so it is emptied explicitly.
    if (typed_) {
        const QSignalBlocker block(groups_);
        groups_->setEditText(QString());
    }
    gradeId_->clear();
    groupId_->clear();
}

bool GradeGroupLists::gradeShowsPrompt() const
{
    // An editable list shows the prompt as ordinary text, so typing that very text counts as no
    // choice; a pick-only list has it as placeholder, where index -1 tells.
    return typed_ ? grades_->currentText() == prompt_ : grades_->currentIndex() < 0;
}

void GradeGroupLists::gradeChange()
{
    // The group list and both ids are emptied before the lookup, so a text that matches no grade
    // leaves nothing from the earlier one. On an editable list this runs at each edit, so
    // half-typed text passes through here too.
    setItems(groups_, {});
    gradeId_->clear();
    groupId_->clear();
    db::Query& q = query_();
    // The label is rebuilt in SQL the way reset() joins it, description, blank, level, so the two
    // must change together. ORDER BY makes the lowest id win when several grades share a label.
    q.sql(QStringLiteral(
        "SELECT g.idgrados FROM grados g JOIN niveles n ON g.clave_nivel = n.idniveles "
        "WHERE n.status = 1 AND CONCAT(g.descripcion, ' ', n.descripcion) = :texto ORDER BY g.idgrados"));
    q.param(QStringLiteral(":texto"), grades_->currentText());
    q.open();
    if (!q.eof()) gradeId_->setText(q.field(QStringLiteral("idgrados")).str());
    q.close();
    if (gradeId_->text().isEmpty()) return;
    q.sql(QStringLiteral("SELECT grupo FROM grupos WHERE clave_grado = :grado"));
    // The box holds the id as text; it is bound as a number.
    q.param(QStringLiteral(":grado"), gradeId_->text().toInt());
    q.open();
    QStringList items;
    for (; !q.eof(); q.next()) items << q.field(QStringLiteral("grupo")).str();
    q.close();
    setItems(groups_, items);
}

void GradeGroupLists::groupChange()
{
    groupId_->clear();
    // Without a grade there is nothing to look up: the statement needs the grade's id, since
    // several grades may have a group of the same name.
    if (gradeId_->text().isEmpty()) return;
    db::Query& q = query_();
    q.sql(QStringLiteral("SELECT idgrupos FROM grupos WHERE clave_grado = :grado AND grupo = :grupo"));
    q.param(QStringLiteral(":grado"), gradeId_->text().toInt());
    q.param(QStringLiteral(":grupo"), groups_->currentText());
    q.open();
    if (!q.eof()) groupId_->setText(q.field(QStringLiteral("idgrupos")).str());
    q.close();
}

} // namespace reports
