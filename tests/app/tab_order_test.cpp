// Tab through every form as a person does: from its first field, page by page,
// the focus follows the fields as they stand on the screen, never lands on
// a search button ("...") from the field beside it, and reaches a panel's
// buttons only after the fields they act on.
#include "bank/frm_cafeteria.h"
#include "billing/frm_cob_recibos.h"
#include "billing/frm_cuotas_relacion_nivel.h"
#include "billing/frm_movimientos_estado_de_cuenta.h"
#include "core/Colegios.h"
#include "core/frm_menu_principal.h"
#include "core/frm_usuarios.h"
#include "platform/ui/focus.h"
#include "platform/ui/tab_order.h"
#include "students/alumnos_fixture.h"
#include "students/frm_alumnos.h"
#include "students/frm_padres.h"
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

using namespace studenttest;

namespace {

// What the Tab key calls on a window.
struct Tabber : QWidget {
    using QWidget::focusNextPrevChild;
};

// The fields Tab visits from the window's first one, until it comes round.
QWidgetList walk(QWidget* form)
{
    if (QWidget* f = form->focusWidget()) f->clearFocus();
    bool (QWidget::*next)(bool) = &Tabber::focusNextPrevChild;
    QWidgetList seen;
    for (int i = 0; i < 500; ++i) {
        (form->*next)(true);
        QWidget* f = form->focusWidget();
        if (!f || seen.contains(f)) break;
        seen << f;
    }
    return seen;
}

QRect place(QWidget* w, QWidget* form) { return {w->mapTo(form, QPoint(0, 0)), w->size()}; }
bool sameRow(const QRect& a, const QRect& b) { return a.top() <= b.bottom() && b.top() <= a.bottom(); }
bool sameColumn(const QRect& a, const QRect& b) { return a.left() <= b.right() && b.left() <= a.right(); }

QString name(QWidget* w)
{
    // A compound field's inner edit is named after the field.
    while (w->objectName().startsWith(QLatin1String("qt_")) && w->parentWidget() && !w->parentWidget()->isWindow()
           && !w->objectName().contains(QLatin1String("tabbar")))
        w = w->parentWidget();
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// The field a focus widget belongs to (a date box for its inner edit) and the
// panel that holds it.
QWidget* field(QWidget* w)
{
    while (w->parentWidget() && !w->parentWidget()->isWindow()
           && (qobject_cast<QAbstractSpinBox*>(w->parentWidget()) || qobject_cast<QComboBox*>(w->parentWidget())))
        w = w->parentWidget();
    return w;
}
QWidget* panel(QWidget* w) { return field(w)->parentWidget(); }
bool pushButton(QWidget* w)
{
    return (qobject_cast<QPushButton*>(w) || qobject_cast<QToolButton*>(w)) && !ui::isSearchButton(w);
}

// The faults of one walk: a step back to the left on the same row or up the
// same column, a search button right after the field beside it, or a button
// before a field of its own panel (a button after its panel's fields may stand
// anywhere in it).
QStringList faults(QWidget* form, const QWidgetList& chain)
{
    QStringList out;
    // A button that stands before fields of its panel on the screen and is
    // visited after them: the steps to and from it go back on purpose.
    std::vector<bool> afterFields(size_t(chain.size()), false);
    for (qsizetype i = 0; i < chain.size(); ++i) {
        if (!pushButton(chain[i])) continue;
        for (qsizetype j = i + 1; j < chain.size(); ++j)
            if (panel(chain[j]) == panel(chain[i]) && ui::isEditableField(field(chain[j]))) {
                out << name(chain[i]) + " -> ... " + name(chain[j]) + " (button before a field of its panel)";
                break;
            }
        const QRect rb = place(chain[i], form);
        for (qsizetype k = 0; k < i; ++k) {
            const QRect rk = place(chain[k], form);
            if (panel(chain[k]) == panel(chain[i]) && ui::isEditableField(field(chain[k]))
                && (rk.top() > rb.bottom() || (sameRow(rk, rb) && rk.left() > rb.right())))
                afterFields[size_t(i)] = true;
        }
    }
    for (qsizetype i = 1; i < chain.size(); ++i) {
        QWidget* a = chain[i - 1];
        QWidget* b = chain[i];
        const QRect ra = place(a, form), rb = place(b, form);
        const bool search = ui::isSearchButton(b);
        // A field one types into (a read-only one is filled by its search).
        auto* edit = qobject_cast<QLineEdit*>(a);
        auto* combo = qobject_cast<QComboBox*>(a);
        const bool typed = (edit && !edit->isReadOnly()) || (combo && combo->isEditable());
        const bool free = afterFields[size_t(i)] || afterFields[size_t(i - 1)];
        if (search && typed && sameRow(ra, rb) && ra.right() < rb.left())
            out << name(a) + " -> " + name(b) + " (search button after its field)";
        else if (!search && !free && sameRow(ra, rb) && rb.right() < ra.left())
            out << name(a) + " -> " + name(b) + " (back to the left)";
        else if (!search && !free && sameColumn(ra, rb) && rb.bottom() < ra.top())
            out << name(a) + " -> " + name(b) + " (back up)";
    }
    return out;
}

class TabOrder : public School {
protected:
    testsupport::ModalScript modals;
};

TEST_F(TabOrder, EveryFormTabsThroughItsFieldsInTheirOrder)
{
    const QWidgetList allForms = testsupport::programForms();
    // The screens an office worker types into most, among them.
    for (QWidget* w :
         std::initializer_list<QWidget*>{f_alumnos, f_padres, F_cob_recibos, f_movimientos_estado_de_cuenta})
        EXPECT_TRUE(allForms.contains(w)) << name(w).toStdString();

    int pages = 0;
    for (QWidget* form : allForms) {
        form->show();
        QCoreApplication::processEvents();
        std::vector<std::pair<QString, QWidget*>> tabPages{{QStringLiteral("(form)"), nullptr}};
        for (QTabWidget* t : form->findChildren<QTabWidget*>())
            for (int i = 0; i < t->count(); ++i) tabPages.emplace_back(t->tabText(i), t->widget(i));
        for (const auto& [titleText, currentPage] : tabPages) {
            if (currentPage) {
                ui::revealAndFocus(currentPage);
                QCoreApplication::processEvents();
            }
            const QWidgetList chain = walk(form);
            ++pages;
            const QStringList f = faults(form, chain);
            EXPECT_TRUE(f.isEmpty()) << name(form).toStdString() << " / " << titleText.toStdString() << ": "
                                     << f.join(QStringLiteral("; ")).toStdString();
        }
        form->hide();
    }
    EXPECT_GT(pages, 100);
}

// The forms whose fields read down columns, and one that reads across rows:
// a run of the walk, field after field.
TEST_F(TabOrder, ColumnsAndRowsAsTheFormReads)
{
    struct Case {
        const char* name;
        QWidget* form;
        int page; // of the form's tabs; -1 without tabs
        QStringList run;
    };
    const Case cases[] = {
        {"the charge, then its surcharge",
         f_cuotas_relacion_nivel,
         -1,
         {"cmbCiclo", "cmbConcepto", "cmbNivel", "rdCuotaSI", "tCantidad", "chkRecargo", "cmbDiaAplicar"}},
        {"the user's fields, then the user search",
         f_usuarios,
         -1,
         {"cmbEscuela", "rdbActivado", "txtBuscar", "g", "btnGuardar"}},
        {"the student's column, then its buttons and the grant",
         f_alumnos,
         0,
         {"tfolio_reloj_checador", "bbuscar_alumno", "bbuscar_grupo", "Combobeca"}},
        {"the father's column, then the mother's", f_alumnos, 1, {"TPass", "bbuscar", "bllama_padre", "tnombrem"}},
        {"a school's address across its rows",
         frmColegios,
         -1,
         {"Edit1", "Edit16", "Edit2", "Edit3", "Edit4", "Edit5"}},
        {"the family's search after the father's fields", f_padres, 0, {"ttel_trabajop", "bbuscar", "bguardar"}},
    };
    for (const Case& c : cases) {
        c.form->show();
        QCoreApplication::processEvents();
        if (c.page >= 0) {
            ui::revealAndFocus(c.form->findChild<QTabWidget*>()->widget(c.page));
            QCoreApplication::processEvents();
        }
        QStringList names;
        for (QWidget* w : walk(c.form)) names << name(w);
        const qsizetype at = names.indexOf(c.run.first());
        EXPECT_EQ(names.mid(at, c.run.size()), c.run) << c.name << ": " << names.join(' ').toStdString();
        c.form->hide();
    }
}

// Presses a key on the form's field that has the focus, as the keyboard does.
void pressKey(QWidget* form, int key, Qt::KeyboardModifiers m = Qt::NoModifier, const QString& content = {})
{
    QWidget* f = form->focusWidget();
    if (!f) return;
    QKeyEvent press(QEvent::KeyPress, key, m, content), release(QEvent::KeyRelease, key, m, content);
    QApplication::sendEvent(f, &press);
    QApplication::sendEvent(f, &release);
}

bool inside(QWidget* w, QWidget* box) { return w && (w == box || box->isAncestorOf(w)); }

// Tab and Shift+Tab leave every date box of every form for the next and the
// previous field; the arrows still move between day, month and year.
TEST_F(TabOrder, TabLeavesEveryDateBox)
{
    int boxes = 0;
    for (QWidget* form : testsupport::programForms()) {
        form->show();
        QCoreApplication::processEvents();
        for (QDateTimeEdit* box : form->findChildren<QDateTimeEdit*>()) {
            if (box->isHidden() || !box->isEnabled() || box->isReadOnly() || box->window() != form) continue;
            ui::revealAndFocus(box);
            QCoreApplication::processEvents();
            if (!box->isVisible() || !inside(form->focusWidget(), box)) continue;
            ++boxes;
            const std::string cashDesk = name(form).toStdString() + " / " + name(box).toStdString();
            const QDateTime before = box->dateTime();
            box->setCurrentSectionIndex(0);
            for (int i = 0; i < 12 && box->currentSectionIndex() == 0; ++i) pressKey(form, Qt::Key_Right);
            EXPECT_TRUE(inside(form->focusWidget(), box)) << cashDesk << ": the arrows move inside the box";
            if (box->sectionCount() > 1) {
                EXPECT_EQ(box->currentSectionIndex(), 1) << cashDesk;
            }
            pressKey(form, Qt::Key_Tab);
            EXPECT_FALSE(inside(form->focusWidget(), box)) << cashDesk << ": Tab stays in the box";
            ui::revealAndFocus(box);
            box->setCurrentSectionIndex(box->sectionCount() - 1);
            pressKey(form, Qt::Key_Backtab, Qt::ShiftModifier);
            EXPECT_FALSE(inside(form->focusWidget(), box)) << cashDesk << ": Shift+Tab stays in the box";
            EXPECT_EQ(box->dateTime(), before) << cashDesk;
        }
        form->hide();
    }
    EXPECT_GT(boxes, 20);
}

// The cafeteria's income typed after Tab from the date goes to the amount,
// and the date stays as it was.
TEST_F(TabOrder, AnAmountTypedAfterTheDateGoesToItsField)
{
    frmCaptCafe->show();
    QCoreApplication::processEvents();
    const QDate day = frmCaptCafe->dtp->date();
    ui::revealAndFocus(frmCaptCafe->dtp);
    pressKey(frmCaptCafe, Qt::Key_Tab);
    for (QChar ch : QStringLiteral("1250.50")) pressKey(frmCaptCafe, Qt::Key_unknown, Qt::NoModifier, QString(ch));
    EXPECT_EQ(frmCaptCafe->txtIngreso->text(), QStringLiteral("1250.50"));
    EXPECT_EQ(frmCaptCafe->dtp->date(), day);
    frmCaptCafe->hide();
}

} // namespace
