// Tab through every form as a person does: from its first field, page by page,
// the focus follows the fields as they stand on the screen and never lands on
// a search button ("...") from the field beside it.
#include "platform/ui/focus.h"
#include "platform/ui/tab_order.h"
#include "students/alumnos_fixture.h"
#include "students/frm_alumnos.h"
#include "students/frm_padres.h"
#include "billing/frm_cob_recibos.h"
#include "billing/frm_movimientos_estado_de_cuenta.h"
#include "billing/frm_cuotas_relacion_nivel.h"
#include "core/Colegios.h"
#include "core/frm_menu_principal.h"
#include "core/frm_usuarios.h"
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTabWidget>

using namespace alumnostest;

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

// The faults of one walk: a step back to the left on the same row or up the
// same column, or a search button right after the field beside it.
QStringList faults(QWidget* form, const QWidgetList& chain)
{
    QStringList out;
    for (qsizetype i = 1; i < chain.size(); ++i) {
        QWidget* a = chain[i - 1];
        QWidget* b = chain[i];
        const QRect ra = place(a, form), rb = place(b, form);
        const bool search = ui::isSearchButton(b);
        // A field one types into (a read-only one is filled by its search).
        auto* edit = qobject_cast<QLineEdit*>(a);
        auto* combo = qobject_cast<QComboBox*>(a);
        const bool field = (edit && !edit->isReadOnly()) || (combo && combo->isEditable());
        if (search && field && sameRow(ra, rb) && ra.right() < rb.left())
            out << name(a) + " -> " + name(b) + " (search button after its field)";
        else if (!search && sameRow(ra, rb) && rb.right() < ra.left())
            out << name(a) + " -> " + name(b) + " (back to the left)";
        else if (!search && sameColumn(ra, rb) && rb.bottom() < ra.top())
            out << name(a) + " -> " + name(b) + " (back up)";
    }
    return out;
}

// Our forms: every window the program created, but the main window.
QWidgetList forms()
{
    QWidgetList out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != f_menu_principal && w->metaObject()->className()[0] != 'Q'
            && (w->windowType() == Qt::Dialog || w->windowType() == Qt::Window))
            out << w;
    return out;
}

class OrdenTabulacion : public Escuela {
protected:
    testsupport::ModalScript modales;
};

TEST_F(OrdenTabulacion, EveryFormTabsThroughItsFieldsInTheirOrder)
{
    const QWidgetList todas = forms();
    // The screens an office worker types into most, among them.
    for (QWidget* w : std::initializer_list<QWidget*>{f_alumnos, f_padres, F_cob_recibos, f_movimientos_estado_de_cuenta})
        EXPECT_TRUE(todas.contains(w)) << name(w).toStdString();

    int paginas = 0;
    for (QWidget* form : todas) {
        form->show();
        QCoreApplication::processEvents();
        std::vector<std::pair<QString, QWidget*>> vistas{{QStringLiteral("(form)"), nullptr}};
        for (QTabWidget* t : form->findChildren<QTabWidget*>())
            for (int i = 0; i < t->count(); ++i) vistas.emplace_back(t->tabText(i), t->widget(i));
        for (const auto& [titulo, pagina] : vistas) {
            if (pagina) {
                ui::revealAndFocus(pagina);
                QCoreApplication::processEvents();
            }
            const QWidgetList chain = walk(form);
            ++paginas;
            const QStringList f = faults(form, chain);
            EXPECT_TRUE(f.isEmpty()) << name(form).toStdString() << " / " << titulo.toStdString() << ": "
                                     << f.join(QStringLiteral("; ")).toStdString();
        }
        form->hide();
    }
    EXPECT_GT(paginas, 100);
}

// The forms whose fields read down columns, and one that reads across rows:
// a run of the walk, field after field.
TEST_F(OrdenTabulacion, ColumnsAndRowsAsTheFormReads)
{
    struct Case {
        const char* name;
        QWidget* form;
        int page;   // of the form's tabs; -1 without tabs
        QStringList run;
    };
    const Case cases[] = {
        {"the charge, then its surcharge", f_cuotas_relacion_nivel, -1,
         {"cmbCiclo", "cmbConcepto", "cmbNivel", "rdCuotaSI", "tCantidad", "chkRecargo", "cmbDiaAplicar"}},
        {"the user's fields, then the user search", f_usuarios, -1, {"cmbEscuela", "rdbActivado", "txtBuscar", "g", "btnGuardar"}},
        {"the student's column, then its buttons and the grant", f_alumnos, 0,
         {"tfolio_reloj_checador", "bbuscar_alumno", "bbuscar_grupo", "Combobeca"}},
        {"the father's column, then the mother's", f_alumnos, 1, {"TPass", "bbuscar", "bllama_padre", "tnombrem"}},
        {"a school's address across its rows", frmColegios, -1, {"Edit1", "Edit16", "Edit2", "Edit3", "Edit4", "Edit5"}},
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

} // namespace
