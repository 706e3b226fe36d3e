// Every form at its opening size, filled from the demo school as a user meets
// it, shows its texts whole: no heading, cell, label, button or list item is
// elided or cut, and every field lies inside its form; a grid's columns fit
// it, stand under their headings and letters, and a column of check boxes
// shows a box on every row. The demo's reports print no text over another.
#include "academics/frm_asignacion_maestros_grupos.h"
#include "academics/frm_asistencia_alumnos_mes.h"
#include "academics/frm_captura_calificaciones.h"
#include "academics/frm_empleados.h"
#include "billing/frm_cancelaciones.h"
#include "core/conexiones.h"
#include "core/frm_login.h"
#include "core/razon_social.h"
#include "core/sesion.h"
#include "platform/dates.h"
#include "platform/db/column_widths.h"
#include "platform/report/fonts.h"
#include "platform/ui/grid.h"
#include "reportkit/report_form.h"
#include "students/frm_alumnos.h"
#include "support/app_fixture.h"
#include "support/documents.h"
#include "support/previews.h"
#include "support/recorder.h"
#include "support/rows.h"
#include "support/widgets.h"
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QMultiHash>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QTextDocument>
#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <string_view>

using namespace testsupport;

namespace {

// The day the demo's rows are dated from, so that its reports print alike on any day.
const QDate kDemoDay(2026, 11, 16);

QString widgetName(const QWidget* w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

QString withoutAccelerator(QString t)
{
    return t.replace(QLatin1String("&&"), QLatin1String("\x01")).remove('&').replace('\x01', '&');
}

// The left edge and width of a grid's column, in the form's coordinates.
std::pair<int, int> columnSpan(QWidget* form, const QTableView* g, int c)
{
    const QHeaderView* h = g->horizontalHeader();
    return {g->viewport()->mapTo(form, QPoint(h->sectionViewportPosition(c), 0)).x(), h->sectionSize(c)};
}

bool isShown(const QHeaderView* h, int c) { return !h->isSectionHidden(c) && h->sectionSize(c) > 0; }

// What stands over a grid's columns away from them: a heading grid (titles,
// no rows) over a data grid without titles, or a row of letters
// ("L   M   M   J   V") over the columns that carry no title of their own.
QStringList outsideColumn(QWidget* form)
{
    QStringList out;
    auto visible = [form](const QWidget* w) { return w->isVisibleTo(form) && w->width() > 0; };
    QList<QTableView*> grids;
    for (QTableView* g : form->findChildren<QTableView*>())
        if (visible(g) && g->window() == form) grids << g;
    for (QTableView* headerGrid : grids) {
        const QHeaderView* h = headerGrid->horizontalHeader();
        if (h->isHidden() || headerGrid->model()->rowCount() > 0) continue;
        const QRect ra(headerGrid->mapTo(form, QPoint(0, 0)), headerGrid->size());
        for (QTableView* details : grids) {
            if (details == headerGrid || !details->horizontalHeader()->isHidden()
                || details->model()->columnCount() != h->count())
                continue;
            const QRect rb(details->mapTo(form, QPoint(0, 0)), details->size());
            if (rb.top() < ra.bottom() - 2 || rb.left() > ra.right() || ra.left() > rb.right()) continue;
            for (int c = 0; c < h->count(); ++c) {
                if (!isShown(h, c) || !isShown(details->horizontalHeader(), c)) continue;
                const auto [xa, wa] = columnSpan(form, headerGrid, c);
                const auto [xb, wb] = columnSpan(form, details, c);
                if (std::abs(xa - xb) > 2 || std::abs(wa - wb) > 2)
                    out << QStringLiteral("heading %1 \"%2\" at x %3-%4 over %5's column at %6-%7")
                               .arg(widgetName(headerGrid),
                                    headerGrid->model()->headerData(c, Qt::Horizontal).toString())
                               .arg(xa)
                               .arg(xa + wa)
                               .arg(widgetName(details))
                               .arg(xb)
                               .arg(xb + wb);
            }
        }
    }
    static const QRegularExpression letters(QStringLiteral("^\\S( +\\S)+$"));
    for (QTableView* g : grids) {
        const QRect rg(g->mapTo(form, QPoint(0, 0)), g->size());
        // The letters over the grid, left to right, each at its centre.
        std::vector<std::pair<int, QString>> centres;
        for (QLabel* l : form->findChildren<QLabel*>()) {
            if (!visible(l) || !letters.match(l->text()).hasMatch()) continue;
            const QRect rl(l->mapTo(form, QPoint(0, 0)), l->size());
            if (rg.top() - rl.bottom() > 30 || rl.bottom() > rg.top() + 2 || rl.right() < rg.left()
                || rl.left() > rg.right())
                continue;
            const QString t = l->text();
            const QStringList words = t.split(' ', Qt::SkipEmptyParts);
            if (l->property("_nubra_spread").toBool()) {
                for (int i = 0; i < int(words.size()); ++i)
                    centres.emplace_back(rl.left() + l->width() * (2 * i + 1) / (2 * int(words.size())), words[i]);
                continue;
            }
            const QFontMetrics fm = l->fontMetrics();
            const QRect cr = l->contentsRect();
            int x0 = cr.left();
            if (l->alignment() & Qt::AlignHCenter)
                x0 += (cr.width() - fm.horizontalAdvance(t)) / 2;
            else if (l->alignment() & Qt::AlignRight)
                x0 += cr.width() - fm.horizontalAdvance(t);
            for (int i = 0; i < int(t.size()); ++i)
                if (!t[i].isSpace())
                    centres.emplace_back(rl.left() + x0 + fm.horizontalAdvance(t.left(i))
                                             + fm.horizontalAdvance(t[i]) / 2,
                                         QString(t[i]));
        }
        if (centres.empty()) continue;
        std::sort(centres.begin(), centres.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        const QHeaderView* h = g->horizontalHeader();
        std::vector<int> untitled;
        for (int v = 0; v < h->count(); ++v) {
            const int c = h->logicalIndex(v);
            if (isShown(h, c) && g->model()->headerData(c, Qt::Horizontal).toString().trimmed().isEmpty())
                untitled.push_back(c);
        }
        if (untitled.size() != centres.size()) {
            out << QStringLiteral("%1 letters over %2 columns without a title of %3")
                       .arg(centres.size())
                       .arg(untitled.size())
                       .arg(widgetName(g));
            continue;
        }
        for (size_t i = 0; i < centres.size(); ++i) {
            const auto [x, w] = columnSpan(form, g, untitled[i]);
            if (centres[i].first < x || centres[i].first >= x + w)
                out << QStringLiteral("letter %1 at x %2 over %3's column %4 at %5-%6")
                           .arg(centres[i].second)
                           .arg(centres[i].first)
                           .arg(widgetName(g))
                           .arg(untitled[i])
                           .arg(x)
                           .arg(x + w);
        }
    }
    return out;
}

// A grid's columns wider than the grid (a sideways scroll bar), and a column
// of check boxes with a row that shows none.
QStringList extraColumns(QWidget* form)
{
    QStringList out;
    for (QTableView* g : form->findChildren<QTableView*>()) {
        if (!g->isVisibleTo(form) || g->width() == 0 || g->window() != form) continue;
        const QHeaderView* h = g->horizontalHeader();
        // Wider than the grid while a column is wider than its texts: the
        // columns could have fitted. Texts that need more than the grid
        // holds are left to the scroll bar.
        int right = 0, slack = 0;
        for (int c = 0; c < h->count(); ++c) {
            if (!isShown(h, c)) continue;
            right = std::max(right, h->sectionPosition(c) + h->sectionSize(c));
            const int need =
                std::max(static_cast<const QAbstractItemView*>(g)->sizeHintForColumn(c), h->sectionSizeHint(c));
            slack += std::max(0, h->sectionSize(c) - need);
        }
        if (right > g->viewport()->width() + 1 && slack > 1)
            out << QStringLiteral("columns of %1 %2 px wider than the grid, %3 px wider than their texts")
                       .arg(widgetName(g))
                       .arg(right - g->viewport()->width())
                       .arg(slack);
        for (const QVariant& v : g->property("_nubra_check_columns").toList())
            for (int r = 0; r < g->model()->rowCount(); ++r)
                if (!g->model()->index(r, v.toInt()).data(Qt::CheckStateRole).isValid()) {
                    out << QStringLiteral("no check box in column \"%1\" of %2, row %3")
                               .arg(g->model()->headerData(v.toInt(), Qt::Horizontal).toString(), widgetName(g))
                               .arg(r);
                    break;
                }
    }
    return out;
}

// A column cut so that the columns beside it stay in view: each cut cell on
// screen shows its whole text as its tooltip.
bool cutCellsShowTheirText(const QTableView* g, int c)
{
    const QAbstractItemModel* m = g->model();
    const int last = g->rowAt(g->viewport()->height() - 1);
    for (int r = std::max(0, g->rowAt(0)); r <= (last < 0 ? m->rowCount() - 1 : last); ++r) {
        const QModelIndex i = m->index(r, c);
        const int need = g->sizeHintForIndex(i).width() + (g->showGrid() ? 1 : 0);
        if (need > g->columnWidth(c)
            && i.data(Qt::ToolTipRole).toString().split(QLatin1Char('\n')).value(0) != i.data().toString())
            return false;
    }
    return true;
}

// What one form cuts: each text wider than the room it is drawn in.
QStringList cutTexts(QWidget* form)
{
    QStringList out;
    auto visible = [form](const QWidget* w) { return w->isVisibleTo(form) && w->width() > 0; };
    for (QLabel* l : form->findChildren<QLabel*>()) {
        if (!visible(l) || l->wordWrap() || l->text().isEmpty() || !l->pixmap().isNull()) continue;
        if (l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text())))
            continue;
        const QString t = l->buddy() ? withoutAccelerator(l->text()) : l->text();
        const int room = l->contentsRect().width() - 2 * l->margin() - std::max(0, l->indent());
        if (l->fontMetrics().size(0, t).width() > room) out << "label " + widgetName(l) + " \"" + t + "\"";
    }
    for (QAbstractButton* b : form->findChildren<QAbstractButton*>()) {
        if (!visible(b) || b->text().isEmpty() || qobject_cast<QHeaderView*>(b->parentWidget())) continue;
        int need = b->fontMetrics().horizontalAdvance(withoutAccelerator(b->text()));
        int room = b->width();
        if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b)) {
            need += b->style()->pixelMetric(QStyle::PM_IndicatorWidth)
                    + b->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
        } else {
            QStyleOptionButton opt;
            opt.initFrom(b);
            room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b).width();
        }
        if (!b->icon().isNull()) need += b->iconSize().width() + 4;
        if (need > room) out << "button " + widgetName(b) + " \"" + b->text() + "\"";
    }
    for (QComboBox* c : form->findChildren<QComboBox*>()) {
        if (!visible(c)) continue;
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        opt.editable = c->isEditable();
        const int room = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c).width();
        QStringList texts{c->placeholderText()};
        for (int i = 0; i < c->count(); ++i) texts << c->itemText(i);
        for (const QString& t : texts)
            if (c->fontMetrics().horizontalAdvance(t) > room) {
                out << "list " + widgetName(c) + " \"" + t + "\"";
                break;
            }
    }
    for (QLineEdit* e : form->findChildren<QLineEdit*>()) {
        if (!visible(e) || !e->isReadOnly() || e->text().isEmpty() || qobject_cast<QComboBox*>(e->parentWidget()))
            continue;
        const QMargins m = e->textMargins();
        const int frame = 2 * e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
        if (e->fontMetrics().horizontalAdvance(e->displayText()) + m.left() + m.right() + frame + 4 > e->width())
            out << "box " + widgetName(e) + " \"" + e->text() + "\"";
    }
    for (QTableView* g : form->findChildren<QTableView*>()) {
        if (!visible(g)) continue;
        const QHeaderView* h = g->horizontalHeader();
        for (int c = 0; c < h->count(); ++c) {
            if (h->isSectionHidden(c) || h->sectionSize(c) == 0) continue;
            const QString titleText = g->model()->headerData(c, Qt::Horizontal).toString();
            if (h->isVisible() && h->sectionSize(c) < h->sectionSizeHint(c))
                out << "heading " + widgetName(g) + " \"" + titleText + "\"";
            else if (h->sectionSize(c) < static_cast<QAbstractItemView*>(g)->sizeHintForColumn(c)
                     && !cutCellsShowTheirText(g, c))
                out << "cells of " + widgetName(g) + " \"" + titleText + "\"";
        }
    }
    for (QListView* l : form->findChildren<QListView*>()) {
        if (!visible(l) || qobject_cast<QComboBox*>(l->parentWidget()) || l->window() != form) continue;
        if (static_cast<QAbstractItemView*>(l)->sizeHintForColumn(0) > l->viewport()->width())
            out << "list " + widgetName(l);
    }
    // No empty band: a form with nothing to take extra height is as tall as its fields.
    if (QLayout* l = form->layout(); l && !(l->expandingDirections() & Qt::Vertical) && !l->hasHeightForWidth()
                                     && !(form->windowState() & Qt::WindowMaximized)
                                     && form->height() > std::max(l->sizeHint().height(), form->minimumHeight()) + 8)
        out << QStringLiteral("an empty band: %1 high for fields of %2")
                   .arg(form->height())
                   .arg(l->sizeHint().height());
    // Every field inside its form.
    const QRect frame = form->rect();
    for (QWidget* w : form->findChildren<QWidget*>()) {
        if (!visible(w) || w->isWindow()
            || !(qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractButton*>(w)
                 || qobject_cast<QTableView*>(w)))
            continue;
        if (qobject_cast<QComboBox*>(w->parentWidget()) || qobject_cast<QHeaderView*>(w->parentWidget())) continue;
        const QRect r(w->mapTo(form, QPoint(0, 0)), w->size());
        if (!frame.contains(r)) out << "outside the form: " + widgetName(w);
    }
    return out + outsideColumn(form) + extraColumns(form);
}

// A window as a window manager frames it on a 1366×768 screen: its caption
// drawn in a bold title font (the application's, at least 10 pt) beside 180 px
// for the window's icon, its three buttons and their margins; a title bar of
// 32 px and borders of 8 px around it, all inside the screen. A maximised
// window fills the screen: its fields must fit there.
QStringList windowFrameFaults(QWidget* form)
{
    constexpr int kButtons = 180, kBar = 32, kBorder = 8;
    const QSize screen(1366, 768);
    QStringList out;
    const bool maximized = form->windowState() & Qt::WindowMaximized;
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    if (titleFont.pointSizeF() < 10) titleFont.setPointSizeF(10);
    const int caption = QFontMetrics(titleFont).horizontalAdvance(form->windowTitle()) + kButtons;
    if (!maximized && !form->windowTitle().isEmpty() && form->width() < caption)
        out << QStringLiteral("caption \"%1\" cut: %2 px wide for %3")
                   .arg(form->windowTitle())
                   .arg(form->width())
                   .arg(caption);
    const QSize body = maximized ? form->minimumSizeHint().expandedTo(form->minimumSize()) : form->size();
    const QSize frame(body.width() + 2 * kBorder, body.height() + kBar + kBorder);
    if (frame.width() > screen.width() || frame.height() > screen.height())
        out << QStringLiteral("%1x%2 with its frame, larger than the screen's %3x%4")
                   .arg(frame.width())
                   .arg(frame.height())
                   .arg(screen.width())
                   .arg(screen.height());
    // A title strip's text ends before its right edge, with at least the room
    // its leading blanks give it on the left.
    for (QLabel* l : form->findChildren<QLabel*>(QStringLiteral("Shader1"))) {
        if (!l->isVisibleTo(form) || l->text().trimmed().isEmpty()) continue;
        const QString t = l->text();
        qsizetype lead = 0;
        while (lead < t.size() && t.at(lead).isSpace()) ++lead;
        const QFontMetrics fm = l->fontMetrics();
        const int start = l->contentsRect().left() + l->margin() + std::max(0, l->indent());
        const int gap = l->width() - start - fm.horizontalAdvance(t);
        const int missing = std::max(6, fm.horizontalAdvance(t.left(lead)));
        if (gap < missing) out << QStringLiteral("strip \"%1\" ends %2 px before its edge").arg(t.trimmed()).arg(gap);
    }
    return out;
}

// The fields a user types or picks in without a caption: no label before it
// on its row or right above it, no title of a box of its own, no prompt.
QStringList withoutLabel(QWidget* form)
{
    QStringList out;
    QList<QRect> labels;
    for (QLabel* l : form->findChildren<QLabel*>())
        if (l->isVisibleTo(form) && !l->text().trimmed().isEmpty())
            labels << QRect(l->mapTo(form, QPoint(0, 0)), l->size());
    // A choice before a field names it ("Separado por" [list]).
    for (QAbstractButton* b : form->findChildren<QAbstractButton*>())
        if ((qobject_cast<QRadioButton*>(b) || qobject_cast<QCheckBox*>(b)) && b->isVisibleTo(form)
            && !b->text().isEmpty())
            labels << QRect(b->mapTo(form, QPoint(0, 0)), b->size());
    QWidgetList campos;
    for (QWidget* w : form->findChildren<QWidget*>()) {
        auto* e = qobject_cast<QLineEdit*>(w);
        auto* c = qobject_cast<QComboBox*>(w);
        auto* s = qobject_cast<QAbstractSpinBox*>(w);
        if (!(e || c || s) || !w->isVisibleTo(form) || w->window() != form) continue;
        if (qobject_cast<QComboBox*>(w->parentWidget()) || qobject_cast<QAbstractSpinBox*>(w->parentWidget())) continue;
        if ((e && !e->placeholderText().isEmpty()) || (c && !c->placeholderText().isEmpty())) continue;
        const QRect r(w->mapTo(form, QPoint(0, 0)), w->size());
        bool con = false;
        for (const QRect& l : labels) {
            const bool row = l.top() <= r.bottom() && r.top() <= l.bottom() && l.right() <= r.left() + 4;
            const bool above = l.bottom() <= r.top() + 4 && r.top() - l.bottom() < 30 && l.left() <= r.right()
                               && r.left() <= l.right();
            if (row || above) con = true;
        }
        for (QWidget* p = w->parentWidget(); p && p != form && !con; p = p->parentWidget())
            if (auto* g = qobject_cast<QGroupBox*>(p); g && !g->title().isEmpty()) con = true;
        if (!con) campos << w;
    }
    // A dialog of one field is named by its caption ("Cantidad").
    int visibleCount = 0;
    for (QWidget* w : form->findChildren<QWidget*>())
        if ((qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)) && w->isVisibleTo(form)
            && !qobject_cast<QComboBox*>(w->parentWidget()) && !qobject_cast<QAbstractSpinBox*>(w->parentWidget()))
            ++visibleCount;
    for (QWidget* w : campos)
        if (campos.size() > 1 || visibleCount > 1 || form->windowTitle().isEmpty()) out << widgetName(w);
    return out;
}

class TextsFit : public ::testing::Test {
protected:
    void SetUp() override
    {
        createProgramForms();
        loadDemoGroup(kDemoDay);
        enterDemoAsAdministrator(modals);
    }
    MessageRecorder msgs;
    ModalScript modals;
};

TEST_F(TextsFit, EveryFormShowsItsTextsWholeAtItsOpeningSize)
{
    ASSERT_EQ(sesion.homoclave, QStringLiteral("MCE")) << msgs.texts().join('|').toStdString();
    const QWidgetList allForms = testsupport::programForms();
    EXPECT_GT(allForms.size(), 100);
    for (QWidget* form : allForms) {
        form->show();
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        const QStringList c = cutTexts(form);
        EXPECT_TRUE(c.isEmpty()) << widgetName(form).toStdString() << " (" << form->width() << "x" << form->height()
                                 << "): " << c.join(QStringLiteral("; ")).toStdString();
        const QStringList v = windowFrameFaults(form);
        EXPECT_TRUE(v.isEmpty()) << widgetName(form).toStdString() << " (" << form->width() << "x" << form->height()
                                 << "): " << v.join(QStringLiteral("; ")).toStdString();
        const QStringList e = withoutLabel(form);
        EXPECT_TRUE(e.isEmpty()) << widgetName(form).toStdString()
                                 << ": fields without a caption: " << e.join(QStringLiteral(", ")).toStdString();
        form->hide();
    }
}

} // namespace

namespace {

// The screens of a list as a user fills them from the demo school: each
// heading, letter and check box over its column, the columns within the grid.
TEST_F(TextsFit, FilledScreensKeepEveryHeadingOverItsColumn)
{
    ASSERT_EQ(sesion.homoclave, QStringLiteral("MCE"));
    db::Connection& school = dm->CONEXION_COLEGIO;
    struct Case {
        const char* name;
        QWidget* form;
        std::function<void()> fill;
        std::function<int()> shownRows; // the data rows shown, so the case checks something
    };
    const auto grades = [](const char* enrolment) {
        return [enrolment] { f_captura_calificaciones->llenar_datos_alumno(QString::fromLatin1(enrolment)); };
    };
    const Case cases[] = {
        {"grade capture, bimester scale", f_captura_calificaciones, grades("1"),
         [] { return f_captura_calificaciones->g1->rows(); }},
        {"grade capture, semester scale", f_captura_calificaciones, grades("47"),
         [] { return f_captura_calificaciones->g1->rows(); }},
        {"monthly attendance", f_asistencia_alumnos_mes,
         [&school] { searchMonthlyAttendance(school, 4, QStringLiteral("Septiembre")); },
         [] { return f_asistencia_alumnos_mes->gridBusqueda->rows() - 1; }},
        {"cancellations", f_cancelaciones,
         [&school] {
             f_cancelaciones->tmatricula->setText(queryValue(
                 school, QStringLiteral("SELECT ec_matricula FROM movimientos_edocuenta WHERE diferencia <> 0 "
                                        "GROUP BY ec_matricula ORDER BY COUNT(*) DESC, ec_matricula LIMIT 1")));
             f_cancelaciones->tmatriculaKeyPress();
         },
         [] { return f_cancelaciones->g->rows() - 1; }},
        {"companies", frmRazonSocial, [] {}, [] { return frmRazonSocial->gridRazonSocial->rows() - 1; }},
        {"staff list filtered", f_empleados, [] { f_empleados->tFiltro->setText(QStringLiteral("A")); },
         [] { return f_empleados->g->rows() - 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.form->show();
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        c.fill();
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        EXPECT_GT(c.shownRows(), 0) << msgs.texts().join('|').toStdString();
        const QStringList cut = cutTexts(c.form);
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral("; ")).toStdString();
        c.form->hide();
    }
}

// The student record: its rows of fields stand one under another without
// empty bands, and stay in place between a new and a loaded student; shown
// again after a student was loaded it is in new mode, its matricula open.
TEST_F(TextsFit, TheStudentRecordKeepsItsRowsStillAndOpensInNewMode)
{
    Tf_alumnos* f = f_alumnos;
    const std::vector<QWidget*> fieldWidgets = {f->tmatricula,
                                                f->tapellidop,
                                                f->tapellidom,
                                                f->tnombre,
                                                f->ComboSexo,
                                                f->Combodia,
                                                f->Combociudad_nacimiento,
                                                f->tcurp,
                                                f->tgrupo,
                                                f->tgrado,
                                                f->tnivel,
                                                f->Combociclo_escolar,
                                                f->Combociclo_reinscripcion,
                                                f->Combotipo_inscripcion,
                                                f->ComboEstatus,
                                                f->Datealumnos};
    const auto rowHeights = [&] {
        std::vector<int> y;
        for (QWidget* w : fieldWidgets) y.push_back(w->mapTo(f, QPoint(0, 0)).y());
        return y;
    };
    f->show();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    const std::vector<int> newValue = rowHeights();
    int smaller = 1 << 20, larger = 0;
    for (size_t i = 1; i < newValue.size(); ++i) {
        smaller = std::min(smaller, newValue[i] - newValue[i - 1]);
        larger = std::max(larger, newValue[i] - newValue[i - 1]);
    }
    EXPECT_LE(larger - smaller, 8) << "rows from " << smaller << " to " << larger << " px apart";

    f->tmatricula->setText(QStringLiteral("1"));
    f->tmatriculaKeyPress();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    ASSERT_FALSE(f->tapellidop->text().isEmpty()) << msgs.texts().join('|').toStdString();
    EXPECT_FALSE(f->tmatricula->isEnabled()) << "loaded mode";
    const std::vector<int> loaded = rowHeights();
    for (size_t i = 0; i < fieldWidgets.size(); ++i)
        EXPECT_EQ(loaded[i], newValue[i]) << widgetName(fieldWidgets[i]).toStdString() << " moved";
    f->hide();

    f->show();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(f->tmatricula->isEnabled()) << "new mode: the matricula may be typed";
    EXPECT_TRUE(f->tapellidop->text().isEmpty());
    f->hide();
}

// A report printed by the report screens' walk: the form, the choices it was
// printed with, the document.
using PrintedReport = std::function<void(QWidget*, const QString& choice, const report::Document&)>;

bool usableList(reports::ReportForm* r, QComboBox* c) { return c->isVisibleTo(r) && c->isEnabled() && c->count() > 0; }

// A list's first entry that is neither blank nor a call to choose
// ("SELECCIONA UN CICLO", ".::SELECCIONAR::.").
int firstEntry(QComboBox* c)
{
    const auto callToChoose = [](const QString& t) {
        qsizetype k = 0;
        while (k < t.size() && !t[k].isLetter()) ++k;
        return k == t.size() || t.mid(k).startsWith(QLatin1String("selec"), Qt::CaseInsensitive);
    };
    int i = 0;
    while (i + 1 < c->count() && callToChoose(c->itemText(i))) ++i;
    return i;
}

// Shows the form as the menu does, its dates spanning the year up to the day
// the demo's rows are dated from (the first date a year before, the others on it).
void showReport(reports::ReportForm* r)
{
    r->show();
    for (int i = 0; i < 2; ++i) QCoreApplication::processEvents();
    const QList<QDateEdit*> dates = r->panelFiltros->findChildren<QDateEdit*>();
    for (int i = 0; i < int(dates.size()); ++i)
        dates[i]->setDate(i == 0 && dates.size() > 1 ? kDemoDay.addYears(-1) : kDemoDay);
}

QList<reports::ReportForm*> reportScreens()
{
    QList<reports::ReportForm*> out;
    for (QWidget* w : testsupport::programForms())
        if (auto* r = qobject_cast<reports::ReportForm*>(w)) out << r;
    return out;
}

// The report screens that print one student's rows once a matricula is
// typed (or the student picked in a grid): the kind of report chosen, the box
// typed in or the grid picked in, the student.
struct TypedStudent {
    const char* screen;
    const char* option;
    const char* field;
    const char* select;
};
const TypedStudent kTypedStudents[] = {
    {"fr_reporte_saldo_vencido", "Alumno", "txt_matricula",
     "SELECT ec_matricula FROM movimientos_edocuenta WHERE diferencia > 0 AND ec_fecha < CURDATE() "
     "GROUP BY ec_matricula ORDER BY COUNT(*) DESC, ec_matricula LIMIT 1"},
    {"frmReporteCancelaciones", "Matricula/Nombre alumno", "txtMatricula",
     "SELECT matricula FROM cancela_recibo ORDER BY matricula LIMIT 1"},
    // The demo's invoice requests are those of matricula 1 (MCE1).
    {"f_detalle_solicitud", "", "txtMatricula", "SELECT matricula FROM alumnos WHERE matricula = 1"},
    {"f_reporte_historial_clinico", "", "gridAlumnos", "SELECT MIN(matricula) FROM historial_clinico"},
};

// Shows the screen with a student's matricula of kTypedStudents typed or
// picked in it, ready to print; false when the screen has none.
bool typeStudent(reports::ReportForm* r, QString* made)
{
    for (const TypedStudent& t : kTypedStudents) {
        if (widgetName(r) != QLatin1String(t.screen)) continue;
        showReport(r);
        for (QRadioButton* b : r->panelFiltros->findChildren<QRadioButton*>())
            if (b->text() == QString::fromUtf8(t.option)) clickAsUser(b);
        const QString enrolment = queryValue(dm->CONEXION_COLEGIO, QString::fromUtf8(t.select));
        auto* edit = r->findChild<QLineEdit*>(QLatin1String(t.field));
        auto* grid = r->findChild<ui::Grid*>(QLatin1String(t.field));
        EXPECT_TRUE(edit || grid) << t.screen << " has no " << t.field;
        if (edit) edit->setText(enrolment);
        if (grid)
            for (int row = 1; row < grid->rows(); ++row)
                if (grid->cell(0, row) == enrolment) grid->setRow(row);
        *made = (QString::fromUtf8(t.option) + " " + enrolment).trimmed();
        return edit || grid;
    }
    return false;
}

// The reports that screens other than the report screens print: the grades
// of each demo student who has them (a bimester and a semester scale) from
// the grade capture screen, the teachers and subjects of each group from the
// assignments screen. Returns how many documents were printed.
int printScreensReports(const PrintedReport& each)
{
    PreviewCapture previews;
    int printed = 0;
    const auto take = [&](QWidget* w, const QString& choice) {
        for (const report::Document& d : previews.docs) {
            ++printed;
            each(w, choice, d);
        }
        previews.docs.clear();
    };
    Tf_captura_calificaciones* grades = f_captura_calificaciones;
    grades->show();
    for (int i = 0; i < 2; ++i) QCoreApplication::processEvents();
    const QStringList students =
        queryRows(dm->CONEXION_COLEGIO, QStringLiteral("SELECT DISTINCT matricula FROM captura_calificaciones "
                                                       "WHERE ciclo = '2026-2027' ORDER BY matricula"));
    EXPECT_FALSE(students.isEmpty());
    for (const QString& enrolment : students) {
        {
            const QSignalBlocker block(grades->cmbCiclo);
            grades->cmbCiclo->setCurrentIndex(grades->cmbCiclo->findText(QStringLiteral("2026-2027")));
        }
        grades->tMatricula->setText(enrolment);
        emit grades->tMatricula->textEdited(enrolment);
        grades->tMatriculaEnter();
        grades->btnImprimirClick();
        take(grades, QStringLiteral("matricula ") + enrolment);
    }
    grades->hide();
    Tf_asignacion_maestros_grupos* groups = f_asignacion_maestros_grupos;
    groups->show();
    for (int i = 0; i < 2; ++i) QCoreApplication::processEvents();
    for (int i = 0; i < groups->lstGrupos->count(); ++i) {
        groups->lstGrupos->setCurrentRow(i);
        groups->lstGruposClick();
        groups->btnImprimirClick();
        take(groups, QStringLiteral("grupo \"%1\"").arg(groups->lstGrupos->item(i)->text()));
    }
    groups->hide();
    return printed;
}

// Every report screen printed with each entry of each of its lists in turn
// (every level, grade, cycle, concept...), the lists before it at their first
// entry and those after it at the first entry they then offer, and with each
// of its choices of a kind of report, and a student's report with a matricula
// typed; then the SEP report of each level, and the reports other screens
// print (printScreensReports). Returns how many documents were printed.
int printEveryReport(const PrintedReport& each)
{
    PreviewCapture previews;
    int printed = 0;
    const auto print = [&](reports::ReportForm* r, const QString& choice) {
        if (r->btnImprimir->isEnabled()) clickAsUser(r->btnImprimir);
        for (const report::Document& d : previews.docs) {
            ++printed;
            each(r, choice, d);
        }
        previews.docs.clear();
    };
    for (reports::ReportForm* r : reportScreens()) {
        showReport(r);
        const QList<QComboBox*> lists = r->panelFiltros->findChildren<QComboBox*>();
        bool any = false;
        for (QComboBox* c : lists) any = any || usableList(r, c);
        if (!any) print(r, QString());
        r->hide();
        for (int k = 0; k < int(lists.size()); ++k)
            for (int i = 0;; ++i) {
                showReport(r);
                for (int j = 0; j < k; ++j)
                    if (usableList(r, lists[j])) chooseIndex(lists[j], firstEntry(lists[j]));
                QComboBox* c = lists[k];
                const bool found = usableList(r, c) && i < c->count();
                if (found) {
                    chooseIndex(c, i);
                    for (int j = k + 1; j < int(lists.size()); ++j)
                        if (usableList(r, lists[j])) chooseIndex(lists[j], firstEntry(lists[j]));
                    print(r, widgetName(c) + " \"" + c->itemText(i) + "\"");
                }
                r->hide();
                if (!found) break;
            }
        // Each check box of the form ticked ("Todos los maestros."), its lists
        // at their first entry.
        showReport(r);
        const QList<QCheckBox*> ticks = r->panelFiltros->findChildren<QCheckBox*>();
        r->hide();
        for (QCheckBox* b : ticks) {
            showReport(r);
            if (b->isVisibleTo(r) && b->isEnabled() && !b->isChecked()) {
                clickAsUser(b);
                for (int i = 0; i < 2; ++i) QCoreApplication::processEvents();
                for (QComboBox* c : lists)
                    if (usableList(r, c)) chooseIndex(c, firstEntry(c));
                print(r, b->text());
            }
            r->hide();
        }
        // Each kind of report a choice of the form offers ("Alumno", "Grupo"),
        // its lists at their first entry.
        showReport(r);
        const QList<QRadioButton*> options = r->panelFiltros->findChildren<QRadioButton*>();
        r->hide();
        for (QRadioButton* b : options) {
            showReport(r);
            if (b->isVisibleTo(r) && b->isEnabled()) {
                clickAsUser(b);
                for (int i = 0; i < 2; ++i) QCoreApplication::processEvents();
                for (QComboBox* c : lists)
                    if (usableList(r, c)) chooseIndex(c, firstEntry(c));
                print(r, b->text());
            }
            r->hide();
        }
        // A student's report, its matricula typed: a demo student who has rows.
        if (QString typed; typeStudent(r, &typed)) print(r, typed);
        r->hide();
    }
    // The SEP report of each level.
    reports::ReportForm* level = nullptr;
    for (reports::ReportForm* r : reportScreens())
        if (r->objectName() == QLatin1String("f_reporte_activos_nivel")) level = r;
    EXPECT_NE(level, nullptr);
    if (!level) return printed;
    auto* list = level->panelFiltros->findChild<QComboBox*>(QStringLiteral("cmbNivel"));
    EXPECT_NE(list, nullptr);
    if (!list) return printed;
    showReport(level);
    const int levels = list->count();
    level->hide();
    int sep = 0;
    for (int i = 0; i < levels; ++i) {
        showReport(level);
        chooseIndex(list, i);
        const QString choice = widgetName(list) + " \"" + list->itemText(i) + "\"";
        const int before = printed;
        print(level, choice);
        sep += printed - before;
        level->hide();
    }
    EXPECT_GT(sep, 0) << "no level printed its SEP report";
    const int others = printScreensReports(each);
    EXPECT_GE(others, 2) << "the grades and the teachers' subjects of the demo";
    return printed + others;
}

// The demo's reports: no text of a page is drawn over another or outside
// the printable area, and the demo's longest texts, every level and every
// concept of its fee plan, are printed whole.
TEST_F(TextsFit, TheDemosReportsPrintNoTextOverAnother)
{
    ASSERT_EQ(sesion.homoclave, QStringLiteral("MCE"));
    QSet<QString> textList;
    const int printed = printEveryReport([&](QWidget* r, const QString& choice, const report::Document& d) {
        EXPECT_EQ(testsupport::faultList(testsupport::overprints(d)), QString())
            << widgetName(r).toStdString() << " " << choice.toStdString();
        EXPECT_EQ(testsupport::faultList(testsupport::pastPrintable(d)), QString())
            << widgetName(r).toStdString() << " " << choice.toStdString();
        for (const QString& t : d.texts()) textList.insert(t.trimmed());
    });
    EXPECT_GT(printed, 10);
    db::Connection& school = dm->CONEXION_COLEGIO;
    const QStringList longTexts =
        queryRows(school, QStringLiteral("SELECT descripcion FROM niveles WHERE status <> 0"))
        + queryRows(school, QStringLiteral("SELECT DISTINCT k.concepto FROM relacion_nivel_cuotas_concepto r "
                                           "JOIN cuotas_concepto k ON k.id = r.id_cuotas_concepto"));
    ASSERT_FALSE(longTexts.isEmpty());
    for (const QString& t : longTexts) EXPECT_TRUE(textList.contains(t)) << t.toStdString() << " is not printed whole";
}

// Real-looking texts, each to the width of its column: a name part, a whole
// name, a subject, a level, grade or group, a concept, an address, a place of
// work, a town, a mail address (the address's end kept).
struct LongText {
    const char* table;
    const char* column;
    const char* tail; // what follows the demo's text
    bool mail = false;
    const char* keep = "FALSE"; // the rows left as they are: names the program looks for
};
const char* const kGivenNames = "MARÍA GUADALUPE DE LOS ÁNGELES XIMENA MONTSERRAT ALEJANDRA DEL CARMEN ESPERANZA "
                                "ROSARIO CONCEPCIÓN MAGDALENA";
const char* const kSurnames = "DE LA GARZA SANTIBÁÑEZ MONTEMAYOR Y ZUBIRÍA ECHEVERRÍA VILLASEÑOR";
const char* const kWholeName = "JOSÉ FRANCISCO DE ASÍS HERNÁNDEZ DE LA GARZA SANTIBÁÑEZ MONTEMAYOR Y ZUBIRÍA "
                               "ECHEVERRÍA VILLASEÑOR DE LA PEÑA MALDONADO BUSTAMANTE GUTIÉRREZ DE VELASCO "
                               "MARÍA GUADALUPE DE LOS ÁNGELES XIMENA MONTSERRAT";
const char* const kSubject = "Y SU ENSEÑANZA EN EL CONTEXTO SOCIOCULTURAL, HISTÓRICO Y AMBIENTAL DEL MÉXICO "
                             "CONTEMPORÁNEO";
const char* const kConcept = "MENSUAL DEL CICLO ESCOLAR CON SERVICIO DE COMEDOR, TRANSPORTE ESCOLAR Y ACTIVIDADES "
                             "EXTRAESCOLARES DE LA TARDE, MATERIALES Y UNIFORMES";
const char* const kAddress = "No. 1234 INT. 5, COL. JARDINES DE LA MONTAÑA, ALCALDÍA ÁLVARO OBREGÓN, C.P. 01710, "
                             "CIUDAD DE MÉXICO, MÉXICO, ENTRE LAS CALLES DE GUADALUPE VICTORIA Y VENUSTIANO CARRANZA";
const char* const kWork = "CORPORATIVO INTERNACIONAL DE SERVICIOS FINANCIEROS, ADMINISTRATIVOS Y DE CONSULTORÍA "
                          "EMPRESARIAL DEL BAJÍO S.A. DE C.V.";
const char* const kTown = "DE LOS MONTES DE OCA Y SAN JUAN BAUTISTA DE LAS CUMBRES DEL AJUSCO";
const char* const kMail = "maria.guadalupe.de.los.angeles.hernandez.santibanez.montemayor.echeverria.villasenor.";
const char* const kLevel = "GENERAL INCORPORADA A LA SECRETARÍA DE EDUCACIÓN PÚBLICA";
const char* const kGrade = "GRADO DE EDUCACIÓN BÁSICA CON ORIENTACIÓN BILINGÜE";
const char* const kGroup = "MATUTINO BILINGÜE INTERNACIONAL";

const LongText kLongTexts[] = {
    {"alumnos", "nombres", kGivenNames},
    {"alumnos", "apellidop", kSurnames},
    {"alumnos", "apellidom", kSurnames},
    {"alumnos", "ciudad_nacimiento", kTown},
    {"alumnos", "esc_procedencia", kWork},
    {"alumnos", "titular_ahorro", kWholeName},
    {"alumnos", "banco_ahorro", kWork},
    {"alumnos", "correo_sistema", kMail, true},
    {"datos_padres", "pa_nombre", kWholeName},
    {"datos_padres", "ma_nombre", kWholeName},
    {"datos_padres", "otro_nombre", kWholeName},
    {"datos_padres", "pa_dom", kAddress},
    {"datos_padres", "ma_dom", kAddress},
    {"datos_padres", "pa_trabajo", kWork},
    {"datos_padres", "ma_trabajo", kWork},
    {"datos_padres", "pa_puesto", kWork},
    {"datos_padres", "ma_puesto", kWork},
    {"datos_padres", "pa_correo", kMail, true},
    {"datos_padres", "ma_correo", kMail, true},
    {"materias", "materia", kSubject},
    {"captura_calificaciones", "materia", kSubject},
    {"maestros_tutorias", "asignatura", kSubject},
    {"maestros_tutorias", "tutor", kWholeName},
    {"maestros_tutorias", "asesor", kWholeName},
    {"asesorias", "alumno", kWholeName},
    {"asesorias", "maestro", kWholeName},
    {"asesorias", "problema", kConcept},
    {"asesorias", "canalizacion", kConcept},
    {"niveles", "descripcion", kLevel},
    {"captura_calificaciones", "nivel", kLevel},
    {"grados", "descripcion", kGrade},
    {"captura_calificaciones", "grado", kGrade},
    {"grupos", "grupo", kGroup},
    {"captura_calificaciones", "grupo", kGroup},
    {"cuotas_concepto", "concepto", kConcept, false, "concepto = 'INSCRIPCIÓN'"},
    {"movimientos_edocuenta", "ec_concepto", kConcept},
    {"recibos", "r_concepto", kConcept},
    {"ahorro_tmp", "concepto", kConcept},
    {"documentos", "documento", kConcept},
    {"incidencias", "incidencia", kConcept},
    {"fechas_inhabiles", "descripcion", kConcept},
    {"empleados", "nombre", kGivenNames},
    {"empleados", "ap_paterno", kSurnames},
    {"empleados", "ap_materno", kSurnames},
    {"empleados", "ciudad", kTown},
    {"empleados", "estado", kTown},
    {"empleados", "profesion", kWork},
    {"empleados", "egresado", kWork},
    {"empleados", "email", kMail, true},
    {"candidatos", "nombre", kWholeName},
    {"votos", "nombre", kWholeName},
    {"suplencias", "suplente", kWholeName},
    {"reloj_checador", "nombre", kWholeName},
    {"cat_datos_fiscales", "nombre", kWholeName},
    {"cat_datos_fiscales", "calle", kAddress},
    {"cat_datos_fiscales", "colonia", kTown},
    {"historial_clinico", "llamar_a", kWholeName},
    {"historial_clinico", "alergias", kConcept},
    {"bitacora_eventos", "persona_reporta", kWholeName},
    {"bitacora_eventos", "area", kWork},
};

// The demo school with every text above as long as its column allows, and
// its amounts; the session's school name too.
void lengthenTexts()
{
    QString sql;
    for (const LongText& t : kLongTexts) {
        const int width = db::columnWidth(QString::fromLatin1(t.table), QString::fromLatin1(t.column));
        ASSERT_GT(width, 0) << t.table << "." << t.column;
        const QString tail = QString::fromUtf8(t.tail);
        const QString value =
            t.mail ? QStringLiteral("RIGHT(CONCAT('%1', `%2`), %3)").arg(tail, QLatin1String(t.column)).arg(width)
                   : QStringLiteral("LEFT(CONCAT_WS(' ', NULLIF(`%2`, ''), '%1', '%1'), %3)")
                         .arg(tail, QLatin1String(t.column))
                         .arg(width);
        sql += QStringLiteral("UPDATE `%1` SET `%2` = %3 WHERE NOT (%4);\n")
                   .arg(QLatin1String(t.table), QLatin1String(t.column), value, QString::fromUtf8(t.keep));
    }
    // The amounts as wide as the money columns, 9,999,999,999.99, the bank
    // lines too (a few of their widest, 999,999,999,999.99, would sum past
    // what a report's total holds).
    sql += QStringLiteral(
        "UPDATE movimientos_edocuenta SET ec_cargo = IF(ec_cargo <> 0, 9999999999.99, 0),"
        " ec_abono = IF(ec_abono <> 0, 9999999999.99, 0), diferencia = IF(diferencia > 0, 9999999999.99, diferencia);\n"
        "UPDATE recibos SET r_abono = 9999999999.99, r_precio = 9999999999.99;\n"
        "UPDATE cancela_recibo SET saldo_cancelado = 9999999999.99;\n"
        "UPDATE relacion_nivel_cuotas_concepto SET precio = 9999999999.99;\n"
        "UPDATE conciliacion_libros_uniformes SET total_deposito = 9999999999.99;\n"
        "UPDATE ahorro_captura SET cantidad = 9999999999.99;\n"
        "UPDATE votos SET cantidad = 9999999999.99;\n"
        "UPDATE cafe_captura SET cantidad = 9999999999.99;\n"
        "UPDATE movbancos SET abono = IF(abono <> 0, 9999999999.99, 0);\n");
    TestServer::instance().sql(sql, QStringLiteral("aulario_MCE"));
    sesion.nombre_colegio = QStringLiteral("COLEGIO MONTALBO CENTRO DE EDUCACIÓN INTEGRAL BILINGÜE SAN JUAN BAUTISTA "
                                           "DE LA SALLE DEL VALLE DE MÉXICO A.C.")
                                .left(db::columnWidth(QStringLiteral("colegios"), QStringLiteral("nombre_colegio")));
}

// The names of the demo school at real lengths: each part 25 letters (the
// given names and each surname of students and staff), a whole name of 50
// where one column holds it.
void fiftyLetterNames()
{
    const auto part = [](const char* column, const char* tail, int width) {
        return QStringLiteral("`%1` = TRIM(LEFT(CONCAT_WS(' ', NULLIF(`%1`, ''), '%2', '%2'), %3))")
            .arg(QLatin1String(column), QString::fromUtf8(tail))
            .arg(width);
    };
    const auto set = [](const char* table, const QStringList& parts) {
        return QStringLiteral("UPDATE `%1` SET %2;\n").arg(QLatin1String(table), parts.join(QStringLiteral(", ")));
    };
    const QString sql =
        set("alumnos",
            {part("nombres", kGivenNames, 25), part("apellidop", kSurnames, 25), part("apellidom", kSurnames, 25)})
        + set("empleados",
              {part("nombre", kGivenNames, 25), part("ap_paterno", kSurnames, 25), part("ap_materno", kSurnames, 25)})
        + set("datos_padres", {part("pa_nombre", kWholeName, 50), part("ma_nombre", kWholeName, 50)})
        + set("suplencias", {part("suplente", kWholeName, 50)}) + set("candidatos", {part("nombre", kWholeName, 50)})
        + set("votos", {part("nombre", kWholeName, 50)}) + set("cat_datos_fiscales", {part("nombre", kWholeName, 50)})
        + set("maestros_tutorias", {part("tutor", kWholeName, 50), part("asesor", kWholeName, 50)})
        + set("asesorias", {part("alumno", kWholeName, 50), part("maestro", kWholeName, 50)});
    TestServer::instance().sql(sql, QStringLiteral("aulario_MCE"));
}

// A text's letters without its blanks: a wrapped line ends where a blank was,
// or inside a word too long for its line.
QString withoutBlanks(QString t)
{
    t.remove(QLatin1Char(' '));
    return t;
}

// The values that must print whole, looked for in the printed texts: a text
// that ends within one of them (and holds none whole from there) cut it. A
// catalogue's label (a level, a grade, a group, a subject) begins with a word
// reports print of their own ("PRIMERO", "PREESCOLAR"): a text ending with
// that word alone did not cut the label.
class WholeValues {
public:
    explicit WholeValues(const QStringList& values, const QStringList& labels = {})
    {
        for (const QString& v : values) add(v, 0);
        for (const QString& v : labels) add(v, v.simplified().section(QLatin1Char(' '), 0, 0).size());
    }
    bool isEmpty() const { return byStart_.isEmpty(); }
    // The first value the text holds only a beginning of, from one of its
    // words on, or "": a text that ends where a value ends (one value's start
    // inside another) holds it whole.
    QString cutIn(const QString& text) const
    {
        const QString t = withoutBlanks(text);
        if (t.size() < kLeast) return QString();
        const auto endsWhole = [&] {
            return std::any_of(all_.begin(), all_.end(), [&](const QString& v) { return t.endsWith(v); });
        };
        qsizetype p = 0; // where the word starts in t
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == QLatin1Char(' ')) continue;
            if (i > 0 && text[i - 1] != QLatin1Char(' ')) {
                ++p;
                continue;
            }
            const QString rest = t.mid(p++);
            if (rest.size() < kKey) break;
            const QList<QString> values = byStart_.values(rest.left(kKey));
            if (values.isEmpty()) continue;
            if (std::any_of(values.begin(), values.end(), [&](const QString& v) { return rest.startsWith(v); }))
                continue;
            for (const QString& v : values)
                if (v.startsWith(rest) && rest.size() > ownWord_.value(v)) return endsWhole() ? QString() : v;
        }
        return QString();
    }

private:
    void add(const QString& v, qsizetype firstWord)
    {
        const QString l = withoutBlanks(v);
        if (l.size() < kLeast || byStart_.contains(l.left(kKey), l)) return;
        byStart_.insert(l.left(kKey), l);
        if (firstWord > 0) ownWord_.insert(l, firstWord);
        all_ << l;
    }
    // The letters a value is looked up by: a cut leaves at least these of it
    // (fewer would take a word's start for a cut value).
    static constexpr qsizetype kKey = 5;
    static constexpr qsizetype kLeast = 10; // shorter values and texts are not looked at
    QMultiHash<QString, QString> byStart_;
    QHash<QString, qsizetype> ownWord_; // a label's first word's letters
    QStringList all_;
};

// The names (as the reports join them), mail and postal addresses,
// concepts, subjects, levels, grades and groups of the demo school as they
// stand, and the school's own name.
WholeValues wholeValues()
{
    db::Connection& school = dm->CONEXION_COLEGIO;
    QStringList selects = {
        QStringLiteral("SELECT CONCAT_WS(' ', NULLIF(nombres, ''), NULLIF(apellidop, ''), NULLIF(apellidom, '')) "
                       "FROM alumnos"),
        QStringLiteral("SELECT CONCAT_WS(' ', NULLIF(apellidop, ''), NULLIF(apellidom, ''), NULLIF(nombres, '')) "
                       "FROM alumnos"),
        QStringLiteral("SELECT CONCAT_WS(' ', NULLIF(nombre, ''), NULLIF(ap_paterno, ''), NULLIF(ap_materno, '')) "
                       "FROM empleados"),
        QStringLiteral("SELECT CONCAT_WS(' ', NULLIF(ap_paterno, ''), NULLIF(ap_materno, ''), NULLIF(nombre, '')) "
                       "FROM empleados"),
    };
    QStringList labelSelects;
    for (const LongText& t : kLongTexts) {
        const std::string_view tail = t.tail;
        const QString select =
            QStringLiteral("SELECT `%1` FROM `%2`").arg(QLatin1String(t.column), QLatin1String(t.table));
        if (tail == kGivenNames || tail == kSurnames || tail == kWholeName || tail == kMail || tail == kAddress
            || tail == kConcept)
            selects << select;
        else if (tail == kSubject || tail == kLevel || tail == kGrade || tail == kGroup)
            labelSelects << select;
    }
    // The school's name, in every page header.
    QStringList values{sesion.nombre_colegio}, labels;
    for (const QString& q : selects) values += queryRows(school, q, QChar(0x1f));
    for (const QString& q : labelSelects) labels += queryRows(school, q, QChar(0x1f));
    return WholeValues(values, labels);
}

// The texts of a page as its items print them, each with its item's name:
// the lines of a wrapped text (an item's elements each right under the one
// before) joined.
std::vector<std::pair<QString, QString>> printedTexts(const report::Page& page)
{
    std::vector<std::pair<QString, QString>> out;
    const report::TextElement* last = nullptr;
    for (const report::Element& e : page.elements) {
        const auto* t = std::get_if<report::TextElement>(&e);
        if (!t) continue;
        if (last && last->name == t->name && std::abs(last->rect.left() - t->rect.left()) < 0.01
            && std::abs(last->rect.bottom() - t->rect.top()) < 0.01 && !out.empty())
            out.back().second += ' ' + t->text;
        else
            out.emplace_back(t->name, t->text);
        last = t;
    }
    return out;
}

// An amount that lost its last digits: it ends inside a group of thousands
// or inside its decimals ("1,234,5", "1,234.").
bool cutAmount(const QString& text)
{
    static const QRegularExpression cut(QStringLiteral("^[-$ ]*\\d{1,3}(,\\d{3})*(,\\d{0,2}|\\.\\d?)$"));
    return cut.match(text.trimmed()).hasMatch();
}

// Every report screen printed over the school as it stands: each fault once
// per screen and items, whatever the page, row and choices: texts over
// another, outside the printable area, a name, address or concept that lost
// letters, an amount cut.
QString faultsOfEveryReport(const WholeValues& whole)
{
    QStringList faults;
    QSet<QString> seen, screens;
    int overCount = 0, pastCount = 0, cutCount = 0;
    const int printed = printEveryReport([&](QWidget* r, const QString& choice, const report::Document& d) {
        const auto note = [&](const QString& items, const QString& detail, int& count) {
            const QString key = widgetName(r) + ": " + items;
            if (seen.contains(key)) return;
            seen.insert(key);
            screens.insert(widgetName(r));
            ++count;
            faults << key + ": " + detail + " (" + choice + ")";
        };
        for (const testsupport::PageFault& f : testsupport::overprints(d)) note(f.items, f.detail, overCount);
        for (const testsupport::PageFault& f : testsupport::pastPrintable(d)) note(f.items, f.detail, pastCount);
        for (const report::Page& page : d.pages)
            for (const auto& [item, t] : printedTexts(page)) {
                if (const QString v = whole.cutIn(t); !v.isEmpty())
                    note(item + " cut", QStringLiteral("\"%1\" of %2").arg(t, v), cutCount);
                else if (cutAmount(t))
                    note(item + " cut", QStringLiteral("amount \"%1\"").arg(t), cutCount);
            }
    });
    EXPECT_GT(printed, 10);
    if (faults.isEmpty()) return QString();
    return QStringLiteral("%1 texts over another, %2 outside the printable area, %3 cut, in %4 screens:\n%5")
        .arg(overCount)
        .arg(pastCount)
        .arg(cutCount)
        .arg(screens.size())
        .arg(faults.join('\n'));
}

// Every report screen over a school whose texts are as long as the schema
// allows: no text of a page is drawn over another or outside the printable
// area, no name, address or concept loses a letter, no amount is cut.
TEST_F(TextsFit, ReportsOfTextsAsLongAsTheirColumnsPrintNoTextOverAnother)
{
    ASSERT_EQ(sesion.homoclave, QStringLiteral("MCE"));
    lengthenTexts();
    const WholeValues whole = wholeValues();
    ASSERT_FALSE(whole.isEmpty());
    EXPECT_EQ(faultsOfEveryReport(whole).toStdString(), "");
}

// The same over names of 25 letters a part, whole names of 50, as real ones are.
TEST_F(TextsFit, ReportsOfRealLengthNamesPrintEveryLetter)
{
    ASSERT_EQ(sesion.homoclave, QStringLiteral("MCE"));
    fiftyLetterNames();
    const WholeValues whole = wholeValues();
    ASSERT_FALSE(whole.isEmpty());
    EXPECT_EQ(faultsOfEveryReport(whole).toStdString(), "");
}

// What a printed text holds that changes by the day the test runs: the
// workstation's date, in the forms the reports print it.
QString withoutToday(QString text)
{
    const QDate today = QDate::currentDate();
    for (const QString& f : {platform::shortDate(today), today.toString(QStringLiteral("dd/MM/yyyy")),
                             today.toString(QStringLiteral("yyyy-MM-dd"))})
        text.replace(f, QStringLiteral("<hoy>"));
    return text;
}

// Lines that differ between two texts, "-" for the reference's, "+" for the
// fresh one's, with their line numbers: the shortest edit of the two.
QString lineDiff(const QString& expected, const QString& actual)
{
    const QStringList a = expected.split('\n'), b = actual.split('\n');
    const int n = int(a.size()), m = int(b.size());
    std::vector<std::vector<int>> common(size_t(n + 1), std::vector<int>(size_t(m + 1), 0));
    for (int i = n - 1; i >= 0; --i)
        for (int j = m - 1; j >= 0; --j)
            common[size_t(i)][size_t(j)] =
                a[i] == b[j] ? common[size_t(i + 1)][size_t(j + 1)] + 1
                             : std::max(common[size_t(i + 1)][size_t(j)], common[size_t(i)][size_t(j + 1)]);
    QStringList out;
    int i = 0, j = 0;
    while (i < n || j < m) {
        if (i < n && j < m && a[i] == b[j]) {
            ++i;
            ++j;
        } else if (j < m && (i == n || common[size_t(i)][size_t(j + 1)] >= common[size_t(i + 1)][size_t(j)])) {
            out << QStringLiteral("%1 + %2").arg(j + 1).arg(b[j]);
            ++j;
        } else {
            out << QStringLiteral("%1 - %2").arg(i + 1).arg(a[i]);
            ++i;
        }
    }
    return out.join('\n');
}

// The report screens that print nothing over the demo school whatever is
// chosen in them, each with its reason. The reference walk checks that each
// still prints nothing, so that a screen that starts to print leaves the list.
struct NothingToPrint {
    const char* screen;
    const char* reason;
};
const NothingToPrint kNothingToPrint[] = {
    {"f_reporte_ingresos_mensualidades",
     "the demo's payments are of the inscription and the insurance: no monthly fee is paid"},
    {"fm_hrtrabajadas", "no kind of report the walk chooses (each option alone) finds hours worked over the demo's "
                        "year; one teacher's hours need a row picked in its grid"},
};

// Prints the screen with one set of choices: each radio group at its first
// button (whatever an earlier print left chosen), then the option `radio`
// (an index among the form's radio buttons, -1 none), the box `tick` ticked
// (-1 none), the lists at their first entry but those `entries` names (list
// index, entry), in the form's order. Returns the choices as a text, empty
// when one of them is not there to make.
QString printWith(reports::ReportForm* r, int radio, int tick, const std::vector<std::pair<int, int>>& entries)
{
    showReport(r);
    QStringList made;
    for (reports::RadioGroup* g : r->panelFiltros->findChildren<reports::RadioGroup*>())
        if (g->isVisibleTo(r) && g->isEnabled() && g->count() > 0) clickAsUser(g->button(0));
    const QList<QRadioButton*> options = r->panelFiltros->findChildren<QRadioButton*>();
    if (radio < 0 && std::none_of(options.begin(), options.end(), [](QRadioButton* b) { return b->isChecked(); }))
        for (QRadioButton* b : options)
            if (b->isVisibleTo(r) && b->isEnabled()) {
                clickAsUser(b);
                break;
            }
    if (radio >= 0) {
        QRadioButton* b = options.value(radio);
        if (!b || !b->isVisibleTo(r) || !b->isEnabled()) return QString();
        clickAsUser(b);
        made << b->text();
    }
    if (tick >= 0) {
        QCheckBox* b = r->panelFiltros->findChildren<QCheckBox*>().value(tick);
        if (!b || !b->isVisibleTo(r) || !b->isEnabled() || b->isChecked()) return QString();
        clickAsUser(b);
        made << b->text();
    }
    for (int i = 0; i < 2; ++i) QCoreApplication::processEvents();
    const QList<QComboBox*> lists = r->panelFiltros->findChildren<QComboBox*>();
    for (int k = 0; k < int(lists.size()); ++k) {
        QComboBox* c = lists[k];
        const auto named = std::find_if(entries.begin(), entries.end(), [k](const auto& e) { return e.first == k; });
        if (!usableList(r, c)) {
            if (named != entries.end()) return QString();
            continue;
        }
        if (named == entries.end()) {
            chooseIndex(c, firstEntry(c));
            continue;
        }
        const int entry = named->second;
        if (entry >= c->count()) return QString();
        chooseIndex(c, entry);
        made << widgetName(c) + " \"" + c->itemText(entry) + "\"";
    }
    if (r->btnImprimir->isEnabled()) clickAsUser(r->btnImprimir);
    r->hide();
    return made.isEmpty() ? QStringLiteral("-") : made.join(QStringLiteral(", "));
}

// The first page of each report screen over the demo, printed with its dates
// on the demo's year and the first choices that print a page: the lists at
// their first entry and the first kind of report, else each kind of report,
// each box ticked and each entry of one or two lists in turn, else a
// student's matricula typed. Item by item against
// the reference kept in tests/app/reference/<screen>.txt: a change of layout
// shows as a change of those files. NUBRA_UPDATE_REFERENCES=1 writes them afresh.
TEST_F(TextsFit, TheFirstPageOfEachReportIsItsReference)
{
    ASSERT_EQ(sesion.homoclave, QStringLiteral("MCE"));
    sesion.fecha_sistema = kDemoDay;
    const bool update = qEnvironmentVariableIntValue("NUBRA_UPDATE_REFERENCES") == 1;
    const QDir dir(QStringLiteral(NUBRA_SOURCE_DIR "/tests/app/reference"));
    if (update) {
        ASSERT_TRUE(dir.mkpath(QStringLiteral(".")));
    }
    QHash<QString, QString> nothing;
    for (const NothingToPrint& n : kNothingToPrint) nothing.insert(QLatin1String(n.screen), QLatin1String(n.reason));
    PreviewCapture previews;
    QSet<QString> written;
    for (reports::ReportForm* r : reportScreens()) {
        const QString screen = widgetName(r);
        SCOPED_TRACE(screen.toStdString());
        showReport(r);
        const int radios = int(r->panelFiltros->findChildren<QRadioButton*>().size());
        const int ticks = int(r->panelFiltros->findChildren<QCheckBox*>().size());
        const int lists = int(r->panelFiltros->findChildren<QComboBox*>().size());
        r->hide();
        QString firstMessages, chosen;
        // 1: a page printed; 0: nothing printed; -1: those choices are not there to make.
        const auto attempt = [&](int radio, int tick, const std::vector<std::pair<int, int>>& entries) {
            msgs.clear();
            previews.docs.clear();
            const QString made = printWith(r, radio, tick, entries);
            if (made.isEmpty()) return -1;
            if (radio < 0 && tick < 0 && entries.empty()) firstMessages = msgs.texts().join(QStringLiteral(" | "));
            chosen = made;
            return !previews.docs.empty() && previews.docs.front().pageCount() > 0 ? 1 : 0;
        };
        // The choices in turn: none, then each entry of one list, then of two
        // (a month of a group), for each kind of report and ticked box.
        bool found = false;
        for (int radio = -1; radio < radios && !found; ++radio)
            for (int tick = -1; tick < ticks && !found; ++tick) {
                const int plain = attempt(radio, tick, {});
                found = plain == 1;
                for (int a = 0; plain == 0 && a < lists && !found; ++a)
                    for (int i = 0; !found; ++i) {
                        const int one = attempt(radio, tick, {{a, i}});
                        if (one < 0) break;
                        found = one == 1;
                        for (int b = a + 1; one == 0 && b < lists && !found; ++b)
                            for (int j = 0; !found; ++j) {
                                const int two = attempt(radio, tick, {{a, i}, {b, j}});
                                if (two < 0) break;
                                found = two == 1;
                            }
                    }
            }
        if (!found) {
            msgs.clear();
            previews.docs.clear();
            if (QString typed; typeStudent(r, &typed)) {
                if (r->btnImprimir->isEnabled()) clickAsUser(r->btnImprimir);
                chosen = typed;
                found = !previews.docs.empty() && previews.docs.front().pageCount() > 0;
            }
            r->hide();
        }
        QString fresh;
        if (!found) {
            EXPECT_TRUE(nothing.contains(screen))
                << screen.toStdString() << " prints no page over the demo (\"" << firstMessages.toStdString()
                << "\"); choose an entry that prints, or name it with its reason";
            fresh = QStringLiteral("no page: ") + withoutToday(firstMessages) + '\n';
        } else {
            EXPECT_FALSE(nothing.contains(screen))
                << screen.toStdString() << " prints a page (" << chosen.toStdString()
                << ") but is named as printing nothing: " << nothing.value(screen).toStdString();
            fresh = testsupport::pageItems(previews.docs.front(), 0, withoutToday);
        }
        const QString name = screen + QStringLiteral(".txt");
        EXPECT_FALSE(written.contains(name)) << "two report screens are named " << name.toStdString();
        written.insert(name);
        QFile file(dir.filePath(name));
        if (update) {
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << file.fileName().toStdString();
            file.write(fresh.toUtf8());
            continue;
        }
        ASSERT_TRUE(file.open(QIODevice::ReadOnly))
            << name.toStdString() << " has no reference; NUBRA_UPDATE_REFERENCES=1 writes it";
        const QString kept = QString::fromUtf8(file.readAll());
        EXPECT_TRUE(kept == fresh) << name.toStdString()
                                   << " differs from its reference (NUBRA_UPDATE_REFERENCES=1 rewrites it):\n"
                                   << lineDiff(kept, fresh).toStdString();
    }
    EXPECT_GT(written.size(), 10);
    // A reference whose screen went away is a mistake too.
    for (const QString& f : dir.entryList({QStringLiteral("*.txt")}, QDir::Files))
        if (!written.contains(f)) {
            if (update)
                QFile::remove(dir.filePath(f));
            else
                ADD_FAILURE() << f.toStdString() << " is the reference of no report screen";
        }
}

} // namespace
