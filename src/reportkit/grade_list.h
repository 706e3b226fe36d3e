#pragma once
// The grade list of the report filters: one item per grade, its description
// and its level's description joined by one blank, in the server's order; a
// chosen item is turned back into the id of the first grade of that label.
#include "platform/db/query.h"
#include <QComboBox>
#include <QString>

namespace reports {

// Refills the list from `q` (closed afterwards); nothing is chosen.
void fillGradeList(QComboBox* list, db::Query& q);
// The idgrados of the first grade labelled as the chosen item; "" without a choice.
QString chosenGradeId(const QComboBox* list);
// Refills the list with the `descripcion` of every level (closed afterwards).
void fillLevelList(QComboBox* list, db::Query& q);

} // namespace reports

#include <QLineEdit>
#include <QObject>
#include <functional>

namespace reports {

// The grade and group lists of the SEP and monthly attendance reports: the
// grade list holds "<grade> <level>" for every grade of a level with status 1;
// choosing a grade keeps its id in the hidden box `gradeId` and fills the group
// list with its groups; choosing a group keeps its id in `groupId`. The lists
// are pick-only, or editable where typed text counts (looked up as a bound
// value when the person edits it); an unknown text leaves the id empty.
class ReportForm;

class GradeGroupLists : public QObject {
    Q_OBJECT
public:
    using QueryFn = std::function<db::Query&()>;
    GradeGroupLists(QComboBox* grades, QComboBox* groups, QLineEdit* gradeId, QLineEdit* groupId, QueryFn query,
                    bool typed, QObject* parent = nullptr);
    // Makes the form's lists "Grado :" (cmbGrado) and "Grupo :" (cmbGrupo),
    // next in its filter panel, and the hidden boxes txtIdGrado and txtIdGrupo.
    static GradeGroupLists* addTo(ReportForm& form, QueryFn query, bool typed);
    QComboBox* grados() const { return grades_; }
    QComboBox* grupos() const { return groups_; }
    QLineEdit* gradeId() const { return gradeId_; }
    QLineEdit* groupId() const { return groupId_; }
    // Refills the grade list and shows `prompt`; the group list and ids emptied.
    void reset(const QString& prompt);
    // The grade list shows `prompt` (no choice), the group list and ids emptied.
    void clear(const QString& prompt);
    bool gradeShowsPrompt() const;

public slots:
    void gradeChange();
    void groupChange();

private:
    void showPrompt(const QString& prompt);
    QComboBox* grades_;
    QComboBox* groups_;
    QLineEdit* gradeId_;
    QLineEdit* groupId_;
    QueryFn query_;
    bool typed_;
    QString prompt_;
};

} // namespace reports
