// Every screen, opened on a 1366x768 workstation over names as long as their
// columns hold (and with a record loaded where the screen shows one), stays
// inside the screen: no window wider or taller than its available area, nor
// held larger by its fields; every button inside the window; every column of
// a grid in view at once (a grid named for having too many columns scrolls to
// them, each column keeping its room); a list, box, label or grid cell too
// narrow for its text shows it whole as its tooltip, and a read-only box shows
// the start of its text.
#include "academics/frm_asignar_horarios_grupo_materia.h"
#include "academics/frm_asistencia_alumnos_mes.h"
#include "academics/frm_captura_calificaciones.h"
#include "academics/frm_empleados.h"
#include "bank/frm_referencia_excel.h"
#include "billing/frm_cancelaciones.h"
#include "billing/frm_cob_recibos.h"
#include "billing/frm_genera_recargos.h"
#include "billing/frm_movimientos_estado_de_cuenta.h"
#include "core/Colegios.h"
#include "core/conexiones.h"
#include "core/frm_login.h"
#include "core/frm_usuarios.h"
#include "core/razon_social.h"
#include "core/sesion.h"
#include "platform/db/column_widths.h"
#include "platform/ui/fit.h"
#include "students/frm_alumnos.h"
#include "students/frm_bitacora_de_eventos.h"
#include "students/frm_catalogo_fiscal.h"
#include "students/frm_padres.h"
#include "support/app_fixture.h"
#include "support/layout_requests.h"
#include "support/recorder.h"
#include "support/rows.h"
#include "support/widgets.h"
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <ctime>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

using namespace testsupport;

namespace {

QString nameOf(const QWidget* w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// The texts a user meets on the screens, each as long as its column: people's
// names, the school's catalogues, concepts and the event log.
struct FullWidth {
    const char* table;
    const char* column;
};
const FullWidth kFullWidth[] = {
    {"alumnos", "apellidop"},
    {"alumnos", "apellidom"},
    {"alumnos", "nombres"},
    {"empleados", "nombre"},
    {"empleados", "ap_paterno"},
    {"empleados", "ap_materno"},
    {"datos_padres", "pa_nombre"},
    {"datos_padres", "ma_nombre"},
    {"niveles", "descripcion"},
    {"grados", "descripcion"},
    {"grupos", "grupo"},
    {"materias", "materia"},
    {"cuotas_concepto", "concepto"},
    {"movimientos_edocuenta", "ec_concepto"},
    {"bitacora_eventos", "area"},
    {"bitacora_eventos", "persona_reporta"},
    {"documentos", "documento"},
    {"maestros_tutorias", "tutor"},
    {"maestros_tutorias", "asesor"},
};

// Wide capitals, accents and Ñ, so a text takes the most room its letters can.
const char* const kFiller = "MÁRQUEZ WÜRTEMBERG NÚÑEZ MONTEMAYOR GUADALUPE MAXIMILIANO WENCESLAO ECHEVERRÍA "
                            "VILLASEÑOR DE LOS ÁNGELES MADRIGAL HERNÁNDEZ SANTIBÁÑEZ BOHÓRQUEZ WOLFGANG";

void widenTexts()
{
    QString sql;
    for (const FullWidth& t : kFullWidth) {
        const int width = db::columnWidth(QString::fromLatin1(t.table), QString::fromLatin1(t.column));
        ASSERT_GT(width, 0) << t.table << "." << t.column;
        // The row's own text first keeps distinct values distinct; no blank at the end.
        sql +=
            QStringLiteral("UPDATE `%1` SET `%2` = TRIM(LEFT(CONCAT_WS(' ', NULLIF(`%2`, ''), '%3', '%3', '%3'), %4)) "
                           "WHERE `%2` IS NOT NULL;\n")
                .arg(QLatin1String(t.table), QLatin1String(t.column), QString::fromUtf8(kFiller))
                .arg(width);
    }
    TestServer::instance().sql(sql, QStringLiteral("aulario_MCE"));
    // The group's companies: names, streets, neighbourhoods and localities as
    // long as their columns, the longest state of the country and a
    // municipality of it as long as the catalogue names them.
    QString group;
    for (const char* column : {"Empresa", "calle", "numext", "numint", "colonia", "localidad"}) {
        const int width = db::columnWidth(QStringLiteral("my_empresas"), QString::fromLatin1(column));
        ASSERT_GT(width, 0) << column;
        group += QStringLiteral("UPDATE my_empresas SET `%1` = TRIM(LEFT(CONCAT_WS(' ', NULLIF(`%1`, ''), '%2', '%2'), "
                                "%3));\n")
                     .arg(QLatin1String(column), QString::fromUtf8(kFiller))
                     .arg(width);
    }
    group += QStringLiteral(
        "INSERT INTO cat_estados (ESTADO, NOMBRE) VALUES ('30', 'VERACRUZ DE IGNACIO DE LA LLAVE');\n"
        "INSERT INTO cat_municipios (ESTADO, NOMBRE) VALUES ('30', 'ZONTECOMATLÁN DE LÓPEZ Y FUENTES');\n"
        "UPDATE my_empresas SET estado = 'VERACRUZ DE IGNACIO DE LA LLAVE', "
        "municipio = 'ZONTECOMATLÁN DE LÓPEZ Y FUENTES', pais = 'MÉXICO';\n");
    TestServer::instance().sql(group, QStringLiteral("kvr"));
}

// The room a window has on its screen once the window manager framed it: a
// title bar of 32 px and borders of 8 px.
QSize roomOnScreen(const QWidget* form)
{
    const QRect a = form->screen()->availableGeometry();
    return {a.width() - 16, a.height() - 40};
}

// What keeps part of a shown form out of a user's reach.
QStringList outOfReach(QWidget* form)
{
    QStringList out;
    const QSize room = roomOnScreen(form);
    const auto larger = [&room](QSize s) { return s.width() > room.width() || s.height() > room.height(); };
    // A maximised window takes the screen: only its least size can pass it.
    if (!(form->windowState() & Qt::WindowMaximized) && larger(form->size()))
        out << QStringLiteral("opens %1x%2 on a room of %3x%4")
                   .arg(form->width())
                   .arg(form->height())
                   .arg(room.width())
                   .arg(room.height());
    const QSize least = form->minimumSizeHint().expandedTo(form->minimumSize());
    if (larger(least))
        out << QStringLiteral("cannot be made smaller than %1x%2").arg(least.width()).arg(least.height());
    const QRect inside = form->rect();
    for (QAbstractButton* b : form->findChildren<QAbstractButton*>()) {
        if (!b->isVisibleTo(form) || b->window() != form || qobject_cast<QHeaderView*>(b->parentWidget())
            || qobject_cast<QComboBox*>(b->parentWidget()))
            continue;
        if (!inside.contains(QRect(b->mapTo(form, QPoint(0, 0)), b->size())))
            out << "button " + nameOf(b) + " outside the window";
    }
    // A text narrower than its box shows whole as its tooltip; a box shows its start.
    const auto tipFault = [&out](const QWidget* w, const QString& text, int need, int room) {
        if (need > room && w->toolTip() != text) out << "cut without a tooltip: " + nameOf(w) + " \"" + text + "\"";
    };
    // A cut text shows its start and "…" where it is cut.
    const auto markFault = [&out](const QWidget* w, const QString& text, bool cut) {
        if (cut && ui::cutMark(w).isEmpty()) out << "cut without \"…\": " + nameOf(w) + " \"" + text + "\"";
    };
    for (QComboBox* c : form->findChildren<QComboBox*>()) {
        if (!c->isVisibleTo(form) || c->currentText().isEmpty()) continue;
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        const QRect field = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
        const int need = c->fontMetrics().horizontalAdvance(c->currentText());
        tipFault(c, c->currentText(), need, field.width());
        markFault(c, c->currentText(), need > field.width());
        if (need > field.width() && c->lineEdit() && c->lineEdit()->cursorPosition() != 0)
            out << "list " + nameOf(c) + " shows the end of \"" + c->currentText() + "\"";
    }
    for (QLineEdit* e : form->findChildren<QLineEdit*>()) {
        if (!e->isVisibleTo(form) || !e->isReadOnly() || e->text().isEmpty()
            || qobject_cast<QComboBox*>(e->parentWidget()))
            continue;
        const int advance = e->fontMetrics().horizontalAdvance(e->text());
        tipFault(e, e->text(), advance + 12, e->width());
        if (advance + 12 > e->width() && e->cursorPosition() != 0)
            out << "box " + nameOf(e) + " shows the end of \"" + e->text() + "\"";
        // The room QLineEdit draws in: inside its frame and margins, 2 px from each side.
        const QMargins m = e->textMargins();
        const int frame = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, e) : 0;
        markFault(e, e->text(), advance > e->width() - 2 * frame - 4 - m.left() - m.right());
    }
    for (QLabel* l : form->findChildren<QLabel*>()) {
        if (!l->isVisibleTo(form) || l->wordWrap() || l->text().isEmpty() || !l->pixmap().isNull()
            || Qt::mightBeRichText(l->text()))
            continue;
        tipFault(l, l->text(), l->fontMetrics().size(0, l->text()).width(), l->contentsRect().width());
    }
    for (QTableView* g : form->findChildren<QTableView*>()) {
        if (!g->isVisibleTo(form) || g->window() != form) continue;
        const QHeaderView* h = g->horizontalHeader();
        // Scrolled to its end, the grid shows its last column.
        const int width = g->viewport()->width();
        if (h->length() > width) {
            int last = -1;
            for (int v = h->count() - 1; v >= 0 && last < 0; --v)
                if (const int c = h->logicalIndex(v); !h->isSectionHidden(c) && h->sectionSize(c) > 0) last = c;
            QScrollBar* bar = g->horizontalScrollBar();
            const int was = bar->value();
            bar->setValue(bar->maximum());
            const int left = h->sectionViewportPosition(last), right = left + h->sectionSize(last);
            if (g->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff || (right > width && left > 0))
                out << QStringLiteral("grid %1: its last column out of reach (%2 px of %3)")
                           .arg(nameOf(g))
                           .arg(h->length())
                           .arg(width);
            bar->setValue(was);
        }
        for (int c = 0; c < h->count(); ++c) {
            if (h->isSectionHidden(c) || h->sectionSize(c) == 0) continue;
            const int need = std::max(h->isHidden() ? 0 : h->sectionSizeHint(c),
                                      static_cast<const QAbstractItemView*>(g)->sizeHintForColumn(c));
            if (h->sectionSize(c) < std::min(need, 60))
                out << QStringLiteral("grid %1: column %2 squeezed to %3 px")
                           .arg(nameOf(g))
                           .arg(c)
                           .arg(h->sectionSize(c));
        }
    }
    return out;
}

// Grids whose columns cannot all stand in view at once, even with their text
// columns cut to the least they keep: they scroll sideways.
struct ScrollingGrid {
    const char* form;
    const char* grid;
    const char* reason;
};
const std::vector<ScrollingGrid> kScrollingGrids = {
    {"F_Conciliacion", "GridMovto", "the bank statement's nine columns in a grid 395 px wide"},
    {"F_Conciliacion", "gridconcil", "the receipts' eight columns in a grid 395 px wide"},
    {"fImportBancomer", "stg1", "the imported statement's thirteen columns in a grid 711 px wide"},
    {"f_lista_asesorias", "gridBusqueda",
     "the date and seven text columns of the advising list, each text at its least of 120 px, need 908 px in a grid "
     "876 px wide"},
};

bool scrolls(const QWidget* form, const QTableView* g)
{
    return std::any_of(std::begin(kScrollingGrids), std::end(kScrollingGrids), [&](const ScrollingGrid& s) {
        return nameOf(form) == QLatin1String(s.form) && nameOf(g) == QLatin1String(s.grid);
    });
}

// Every column of every grid in view at once, so no column is reached only by
// losing another; a cell too narrow for its text shows it whole as its tooltip.
QStringList columnsOutOfView(QWidget* form)
{
    QStringList out;
    for (QTableView* g : form->findChildren<QTableView*>()) {
        if (!g->isVisibleTo(form) || g->window() != form) continue;
        const QHeaderView* h = g->horizontalHeader();
        QScrollBar* bar = g->horizontalScrollBar();
        const int was = bar->value();
        bar->setValue(bar->minimum());
        const int width = g->viewport()->width();
        QStringList beyond;
        for (int c = 0; c < h->count(); ++c) {
            if (h->isSectionHidden(c) || h->sectionSize(c) == 0) continue;
            const int left = h->sectionViewportPosition(c), right = left + h->sectionSize(c);
            if (left < 0 || right > width)
                beyond << QStringLiteral("\"%1\" at %2-%3")
                              .arg(g->model()->headerData(c, Qt::Horizontal).toString())
                              .arg(left)
                              .arg(right);
        }
        if (!beyond.isEmpty() && !scrolls(form, g))
            out << QStringLiteral("grid %1 of %2 px: columns out of view: %3")
                       .arg(nameOf(g))
                       .arg(width)
                       .arg(beyond.join(QStringLiteral(", ")));
        // The text a cell draws: its letters and the item's margins at each side.
        const int margins = 2 * (g->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, g) + 1);
        const QAbstractItemModel* m = g->model();
        const int top = std::max(0, g->rowAt(0));
        const int bottom =
            g->rowAt(g->viewport()->height() - 1) < 0 ? m->rowCount() - 1 : g->rowAt(g->viewport()->height() - 1);
        for (int r = top; r <= bottom; ++r)
            for (int c = 0; c < h->count(); ++c) {
                if (h->isSectionHidden(c) || h->sectionSize(c) == 0) continue;
                const QModelIndex i = m->index(r, c);
                const QString text = i.data().toString();
                if (text.isEmpty() || i.data(Qt::CheckStateRole).isValid()) continue;
                const int need = g->fontMetrics().horizontalAdvance(text) + margins + (g->showGrid() ? 1 : 0);
                const QStringList tip = i.data(Qt::ToolTipRole).toString().split(QLatin1Char('\n'));
                if (need > h->sectionSize(c) && !tip.contains(text))
                    out << QStringLiteral("grid %1: cell (%2, %3) cut without a tooltip: \"%4\"")
                               .arg(nameOf(g))
                               .arg(c)
                               .arg(r)
                               .arg(text);
            }
        bar->setValue(was);
    }
    return out;
}

// Each list's entries, opened, as wide as the popup shows them (or the popup
// as wide as the screen): entries alike at their start are told apart there.
QStringList narrowPopups(QWidget* form)
{
    QStringList out;
    for (QComboBox* c : form->findChildren<QComboBox*>()) {
        if (!c->isVisibleTo(form) || c->count() == 0 || !c->isEnabled()) continue;
        c->showPopup();
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        const auto* v = static_cast<const QAbstractItemView*>(c->view());
        const int need = v->sizeHintForColumn(0), room = v->viewport()->width();
        const int screen = c->screen()->availableGeometry().width();
        if (need > room && v->window()->width() < screen)
            out << QStringLiteral("list %1: entries of %2 px in a popup of %3").arg(nameOf(c)).arg(need).arg(room);
        c->hidePopup();
    }
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    return out;
}

void settle()
{
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// What the program does while nobody types: the layout requests its event
// loop delivers and the processor time the process takes.
struct Idle {
    int layoutRequests = 0;
    double cpuMs = 0;
};

double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// The event loop left to itself for `ms` milliseconds, as a workstation waits for its user.
Idle idleFor(int ms)
{
    const LayoutRequestCount requests;
    const double cpu = processCpuMs();
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return {requests.count(), processCpuMs() - cpu};
}

class ScreenBounds : public ::testing::Test {
protected:
    void SetUp() override
    {
        createProgramForms();
        loadDemoGroup(QDate(2026, 11, 16));
        widenTexts();
        enterDemoAsAdministrator(modals);
    }
    MessageRecorder msgs;
    ModalScript modals;
};

TEST_F(ScreenBounds, TheTestWorkstationIsOf1366x768)
{
    EXPECT_EQ(QGuiApplication::primaryScreen()->availableGeometry().size(), QSize(1366, 768));
}

// Every form as it opens over the long names.
TEST_F(ScreenBounds, EveryFormOpensInsideTheScreen)
{
    ASSERT_EQ(sesion.homoclave, QStringLiteral("MCE")) << msgs.texts().join('|').toStdString();
    const QWidgetList forms = programForms();
    EXPECT_GT(forms.size(), 100);
    for (QWidget* form : forms) {
        form->show();
        settle();
        const QStringList f = outOfReach(form);
        EXPECT_TRUE(f.isEmpty()) << nameOf(form).toStdString() << ": " << f.join(QStringLiteral("; ")).toStdString();
        const QStringList v = columnsOutOfView(form);
        EXPECT_TRUE(v.isEmpty()) << nameOf(form).toStdString() << " (" << form->width() << "x" << form->height()
                                 << "): " << v.join(QStringLiteral("; ")).toStdString();
        form->hide();
    }
}

// A form shown and left alone, and closed, leaves the program idle: its
// fitting ran when its texts and size changed and never asks for its own next
// run. Each form's layout requests over an idle spell, shown and closed, are
// as few as the student record's; the processor time of an idle second, with
// the cashier's or the surcharge screen open and after every form was closed,
// is as low as with the student record open.
TEST_F(ScreenBounds, EveryFormShownAndClosedLeavesTheProgramIdle)
{
    ASSERT_EQ(sesion.homoclave, QStringLiteral("MCE")) << msgs.texts().join('|').toStdString();
    // A form shown (or closed) settles first: its queued fittings and lists
    // run once; what follows is the program at rest.
    const auto rest = [](QWidget* form, bool shown) {
        form->setVisible(shown);
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
        return layoutRequestsOver(50);
    };
    // A request that posts the next shows in each of the 50 turns; a late
    // timer of a form (a list filled after its show) in one or two.
    const int few = rest(f_alumnos, true) + 2;
    const Idle studentIdle = idleFor(1000);
    rest(f_alumnos, false);
    for (QWidget* form : programForms()) {
        EXPECT_LE(rest(form, true), few) << nameOf(form).toStdString() << " shown";
        EXPECT_LE(rest(form, false), few) << nameOf(form).toStdString() << " closed";
    }
    // The processor time of an idle second, as a cashier's workstation spends
    // it: a program at rest takes a few milliseconds of it, a window that
    // lays itself out again and again most of a core.
    EXPECT_LT(studentIdle.cpuMs, 250) << "the student record open: " << studentIdle.layoutRequests
                                      << " layout requests";
    const double low = studentIdle.cpuMs + 100;
    const auto report = [&studentIdle](const Idle& idle) {
        return QStringLiteral("%1 ms and %2 layout requests in an idle second; with the student record open %3 ms "
                              "and %4")
            .arg(idle.cpuMs, 0, 'f', 1)
            .arg(idle.layoutRequests)
            .arg(studentIdle.cpuMs, 0, 'f', 1)
            .arg(studentIdle.layoutRequests)
            .toStdString();
    };
    for (QWidget* form : std::initializer_list<QWidget*>{F_cob_recibos, f_genera_recargos}) {
        rest(form, true);
        const Idle shown = idleFor(1000);
        rest(form, false);
        EXPECT_LE(shown.cpuMs, low) << nameOf(form).toStdString() << " open: " << report(shown);
    }
    const Idle closed = idleFor(1000);
    EXPECT_LE(closed.cpuMs, low) << "every form closed: " << report(closed);
}

// The screens that show a record or a list, filled with the longest names.
TEST_F(ScreenBounds, FilledScreensStayInsideTheScreen)
{
    ASSERT_EQ(sesion.homoclave, QStringLiteral("MCE")) << msgs.texts().join('|').toStdString();
    db::Connection& school = dm->CONEXION_COLEGIO;
    const QString owing = queryValue(school, QStringLiteral("SELECT ec_matricula FROM movimientos_edocuenta WHERE "
                                                            "diferencia <> 0 GROUP BY ec_matricula ORDER BY COUNT(*) "
                                                            "DESC, ec_matricula LIMIT 1"));
    ASSERT_FALSE(owing.isEmpty());
    struct Case {
        const char* name;
        QWidget* form;
        std::function<void()> fill;
        std::function<bool()> filled; // so that the case checks a loaded screen
    };
    const Case cases[] = {
        {"student record", f_alumnos,
         [] {
             f_alumnos->tmatricula->setText(QStringLiteral("1"));
             f_alumnos->tmatriculaKeyPress();
         },
         [] { return !f_alumnos->tgrado->text().isEmpty(); }},
        {"event log of the student held", f_bitacora_de_eventos, [] {},
         [] { return f_bitacora_de_eventos->combopersona_que_reporta->count() > 0; }},
        {"cancellations", f_cancelaciones,
         [&owing] {
             f_cancelaciones->tmatricula->setText(owing);
             f_cancelaciones->tmatriculaKeyPress();
         },
         [] { return f_cancelaciones->g->rows() > 1; }},
        {"account statement", f_movimientos_estado_de_cuenta,
         [&owing] {
             f_movimientos_estado_de_cuenta->tmatricula->setText(owing);
             f_movimientos_estado_de_cuenta->tmatriculaKeyPress();
         },
         [] { return !f_movimientos_estado_de_cuenta->tmatricula->text().isEmpty(); }},
        {"grade capture", f_captura_calificaciones,
         [] { f_captura_calificaciones->llenar_datos_alumno(QStringLiteral("1")); },
         [] { return f_captura_calificaciones->g1->rows() > 1; }},
        {"monthly attendance", f_asistencia_alumnos_mes,
         [&school] { searchMonthlyAttendance(school, 4, QStringLiteral("Septiembre")); },
         [] { return f_asistencia_alumnos_mes->gridBusqueda->rows() > 1; }},
        {"references to a spreadsheet", frmReferenciaExcel,
         [] {
             for (QComboBox* c :
                  {frmReferenciaExcel->comboniveles, frmReferenciaExcel->Combogrados, frmReferenciaExcel->Combogrupos})
                 if (c->count() > 0) chooseIndex(c, 0);
             frmReferenciaExcel->BtnBuscarClick();
         },
         [] { return frmReferenciaExcel->g1->rows() > 2; }},
        {"timetable of a group's subjects", f_asignar_horarios_grupo_materia, [] {}, [] { return true; }},
        {"companies", frmRazonSocial, [] {}, [] { return frmRazonSocial->gridRazonSocial->rows() > 2; }},
        {"staff record 825 px wide, an employee found by the filter", f_empleados,
         [] {
             // As the program opens it on the workstation's screen when no
             // window manager places it: its list about 300 px wide.
             f_empleados->resize(825, f_empleados->height());
             settle();
             f_empleados->tFiltro->setText(QStringLiteral("MÁRQUEZ"));
             f_empleados->g->setRow(1);
             f_empleados->gDblClickCell();
         },
         [] { return f_empleados->g->rows() > 2 && !f_empleados->tNombre->text().isEmpty(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.form->show();
        settle();
        c.fill();
        settle();
        EXPECT_TRUE(c.filled()) << msgs.texts().join('|').toStdString();
        const QStringList f = outOfReach(c.form);
        EXPECT_TRUE(f.isEmpty()) << c.form->width() << "x" << c.form->height() << ": "
                                 << f.join(QStringLiteral("; ")).toStdString();
        const QStringList v = columnsOutOfView(c.form);
        EXPECT_TRUE(v.isEmpty()) << v.join(QStringLiteral("; ")).toStdString();
        const QStringList p = narrowPopups(c.form);
        EXPECT_TRUE(p.isEmpty()) << p.join(QStringLiteral("; ")).toStdString();
        // To look at them as a user does: NUBRA_SCREENSHOTS names a folder for their pictures.
        if (const QString dir = qEnvironmentVariable("NUBRA_SCREENSHOTS"); !dir.isEmpty()) {
            EXPECT_TRUE(c.form->grab().save(QDir(dir).filePath(nameOf(c.form) + QStringLiteral(".png"))));
        }
        c.form->hide();
    }
}

// The record texts widened for the boxes that show them, beyond kFullWidth:
// the fiscal customers', the parents' homes, the employees' fiscal data, the
// schools' addresses and the users' names, each as long as its column holds.
void widenRecordTexts()
{
    const auto widen = [](const char* table, std::initializer_list<const char*> columns, const char* database) {
        QString sql;
        for (const char* column : columns) {
            const int width = db::columnWidth(QString::fromLatin1(table), QString::fromLatin1(column));
            ASSERT_GT(width, 0) << table << "." << column;
            sql += QStringLiteral("UPDATE `%1` SET `%2` = TRIM(LEFT(CONCAT_WS(' ', NULLIF(`%2`, ''), '%3', '%3', "
                                  "'%3'), %4));\n")
                       .arg(QLatin1String(table), QLatin1String(column), QString::fromUtf8(kFiller))
                       .arg(width);
        }
        TestServer::instance().sql(sql, QString::fromLatin1(database));
    };
    widen("cat_datos_fiscales", {"nombre", "calle", "colonia"}, "aulario_MCE");
    widen("datos_padres", {"pa_dom", "ma_dom", "otro_nombre"}, "aulario_MCE");
    widen("empleados_fiscal", {"nombre_fiscal", "calle", "colonia"}, "aulario_MCE");
    widen("colegios", {"calle", "colonia", "localidad"}, "kvr");
    widen("coordinacion", {"apellido_paterno", "apellido_materno", "nombre"}, "kvr");
}

// Each box a user types in, of a shown form (each page of its tabs in turn),
// whose text is wider than the box and does not show its start (`wide`
// counts the boxes wider than their text). A form's tabs are left at their
// first page.
QStringList boxesShowingTheirEnd(QWidget* form, int* wide = nullptr)
{
    QStringList out;
    QSet<const QLineEdit*> seen;
    const auto check = [&] {
        for (QLineEdit* e : form->findChildren<QLineEdit*>()) {
            if (seen.contains(e) || !e->isVisibleTo(form) || e->isReadOnly() || e->text().isEmpty()
                || qobject_cast<QComboBox*>(e->parentWidget()) || qobject_cast<QAbstractSpinBox*>(e->parentWidget()))
                continue;
            const QMargins m = e->textMargins();
            if (e->fontMetrics().horizontalAdvance(e->displayText()) + m.left() + m.right() + 12 <= e->width())
                continue;
            seen.insert(e);
            if (wide) ++*wide;
            if (e->cursorPosition() != 0)
                out << QStringLiteral("%1 shows the end of \"%2\" (cursor at %3)")
                           .arg(nameOf(e), e->text())
                           .arg(e->cursorPosition());
        }
    };
    check();
    for (QTabWidget* t : form->findChildren<QTabWidget*>()) {
        if (!t->isVisibleTo(form)) continue;
        for (int i = 0; i < t->count(); ++i) {
            t->setCurrentIndex(i);
            settle();
            check();
        }
        t->setCurrentIndex(0);
        settle();
    }
    return out;
}

// Every form that loads a record, over texts as long as their columns: each
// box a user types in shows the start of what was loaded into it, as a
// read-only box does, so the first word (the one that tells two families or
// two companies apart) is in view. The forms as they open (a form that loads
// its record as it shows: the group's company, the school), then the records
// a user loads.
TEST_F(ScreenBounds, LoadedRecordsShowTheStartOfEachBox)
{
    ASSERT_EQ(sesion.homoclave, QStringLiteral("MCE")) << msgs.texts().join('|').toStdString();
    widenRecordTexts();
    int cut = 0;
    for (QWidget* form : programForms()) {
        form->show();
        settle();
        const QStringList f = boxesShowingTheirEnd(form);
        cut += int(f.size());
        EXPECT_TRUE(f.isEmpty()) << nameOf(form).toStdString()
                                 << " as it opens: " << f.join(QStringLiteral("; ")).toStdString();
        form->hide();
    }
    db::Connection& school = dm->CONEXION_COLEGIO;
    const QString fiscal = queryValue(school, QStringLiteral("SELECT MIN(id) FROM cat_datos_fiscales"));
    const QString family = queryValue(school, QStringLiteral("SELECT MIN(id) FROM datos_padres"));
    const QString company = queryValue(dm->CONEXION_KVR, QStringLiteral("SELECT MAX(ID) FROM my_empresas"));
    ASSERT_FALSE(fiscal.isEmpty());
    ASSERT_FALSE(family.isEmpty());
    struct Case {
        const char* name;
        QWidget* form;
        std::function<void()> load;
        std::function<bool()> loaded;
    };
    const Case cases[] = {
        {"student record", f_alumnos,
         [] {
             f_alumnos->tmatricula->setText(QStringLiteral("1"));
             f_alumnos->tmatriculaKeyPress();
         },
         [] { return !f_alumnos->tapellidop->text().isEmpty(); }},
        {"staff record, an employee found by the filter", f_empleados,
         [] {
             f_empleados->tFiltro->setText(QStringLiteral("MÁRQUEZ"));
             f_empleados->g->setRow(1);
             f_empleados->gDblClickCell();
         },
         [] { return !f_empleados->tNombre->text().isEmpty(); }},
        {"companies, another company chosen in the list", frmRazonSocial,
         [&company] {
             for (int r = frmRazonSocial->gridRazonSocial->fixedRows(); r < frmRazonSocial->gridRazonSocial->rows();
                  ++r)
                 if (frmRazonSocial->gridRazonSocial->cell(0, r) == company)
                     frmRazonSocial->gridRazonSocialDblClickCell(0, r);
         },
         [&company] { return frmRazonSocial->id_empresa == company.toInt(); }},
        {"fiscal customers", f_catalogo_fiscal,
         [&fiscal] {
             f_catalogo_fiscal->limpiar();
             f_catalogo_fiscal->id_fiscal = fiscal;
             f_catalogo_fiscal->llenar_datos();
         },
         [] { return !f_catalogo_fiscal->tnombre->text().isEmpty(); }},
        {"parents", f_padres,
         [&family] {
             f_padres->id_padres = family;
             f_padres->AdvSmoothButton1Click();
         },
         [] { return !f_padres->tnombrep->text().isEmpty(); }},
        {"schools", frmColegios, [] {}, [] { return !frmColegios->Edit2->text().isEmpty(); }},
        {"users, the first chosen in the list", f_usuarios,
         [] { f_usuarios->gDblClick(1, f_usuarios->g->fixedRows()); },
         [] { return !f_usuarios->txtNombre->text().isEmpty(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.form->show();
        settle();
        c.load();
        settle();
        EXPECT_TRUE(c.loaded()) << msgs.texts().join('|').toStdString();
        int wide = 0;
        const QStringList f = boxesShowingTheirEnd(c.form, &wide);
        cut += int(f.size());
        EXPECT_TRUE(f.isEmpty()) << f.join(QStringLiteral("; ")).toStdString();
        EXPECT_GT(wide, 0) << "a text wider than its box";
        if (const QString dir = qEnvironmentVariable("NUBRA_SCREENSHOTS"); !dir.isEmpty()) {
            EXPECT_TRUE(c.form->grab().save(QDir(dir).filePath(nameOf(c.form) + QStringLiteral("-loaded.png"))));
        }
        c.form->hide();
    }
    EXPECT_EQ(cut, 0) << "boxes that show the end of a loaded text";
}

} // namespace
