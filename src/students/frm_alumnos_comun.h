#pragma once
// What the files of the student form (frm_alumnos*.cpp, one per page) share:
// its texts, the number lists and the signal blocker of its fill routines.
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <vector>

namespace students::student_form {

inline const QString kStudentsTitle = QStringLiteral("Alumnos");
inline const QString kChooseCycle = QStringLiteral("Selecciona un ciclo");
inline const QString kPreinscripcion = QStringLiteral("Preinscripción");
inline const QString kReinscripcion = QStringLiteral("Reinscripción");
inline const QString kForeign = QStringLiteral("EXTRANJERO");

inline QStringList studentNumbers(int since, int upTo, int colWidth)
{
    QStringList l;
    for (int i = since; i <= upTo; ++i) l << QStringLiteral("%1").arg(i, colWidth, 10, QLatin1Char('0'));
    return l;
}

// Selects the entry equal to the text; without one the list keeps what it shows.
inline void selectStudents(QComboBox* c, const QString& content)
{
    const int i = c->findText(content, Qt::MatchExactly);
    if (i >= 0) c->setCurrentIndex(i);
}

// Blocks the change signals of every edit, list and box of the form while a
// routine fills or clears it, so that only a person's change fires a rule.
class StudentsLock {
public:
    explicit StudentsLock(QWidget* form)
    {
        for (QWidget* w : form->findChildren<QWidget*>()) {
            // The editors inside lists and date pickers belong to those controls.
            QWidget* padre = w->parentWidget();
            if (qobject_cast<QAbstractSpinBox*>(padre) || qobject_cast<QComboBox*>(padre)) continue;
            if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QCheckBox*>(w)
                || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QPlainTextEdit*>(w))
                locks_.push_back(std::make_unique<QSignalBlocker>(w));
        }
    }

private:
    std::vector<std::unique_ptr<QSignalBlocker>> locks_;
};

} // namespace students::student_form
