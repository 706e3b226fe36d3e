// The attendance sheets: the blank sheet's students, boxes and total, its
// empty result, and the lists after a print.
#include "student_rows.h"
#include "reports/f_reporte_lista_asistencia_alumnos.h"
#include "reports/hoja_asistencia.h"

using namespace reporttest;

namespace {

// Chooses an entry as a user would. setCurrentIndex alone does not emit activated in Qt, so the
// signal is emitted by hand for the handlers that listen to it. A text missing from the list fails
// the test but leaves just this helper, not the caller.
void pick(QComboBox* list, const QString& text)
{
    const int i = list->findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    list->setCurrentIndex(i);
    emit list->activated(i);
}

// The rectangles of one item on a page, in order.
std::vector<QRectF> boxes(const report::Page& p, const QString& name)
{
    std::vector<QRectF> out;
    for (const report::Element& e : p.elements)
        if (const auto* b = std::get_if<report::BoxElement>(&e); b && b->name == name) out.push_back(b->rect);
    return out;
}

class AttendanceSheets : public ReportScreen {
protected:
    void SetUp() override
    {
        ReportScreen::SetUp();
        structureRows();
    }
};

TEST(AttendanceBoxes, CellsFollowTheWeekAndWeekday)
{
    using hoja_asistencia::casilla;
    // Cell k: week (k - 1) / 5, weekday (k - 1) % 5; a gap between weeks.
    const double step = hoja_asistencia::kAncho, week = 5 * step + hoja_asistencia::kHueco;
    // x is the distance from the left edge passed to casilla. For k = 23 the week is 22 / 5 = 4
    // and the weekday 22 % 5 = 2, hence 4 * week + 2 * step.
    struct Case { int k; double x; };
    const Case cases[] = {{1, 0}, {2, step}, {5, 4 * step}, {6, week}, {11, 2 * week}, {23, 4 * week + 2 * step},
                          {25, 4 * week + 4 * step}};
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(casilla(c.k, 10).left(), 10 + c.x) << c.k;
        EXPECT_DOUBLE_EQ(casilla(c.k, 10).width(), step) << c.k;
    }
    // Week 2 begins at cell 6, so semana counts its weeks from 1.
    EXPECT_DOUBLE_EQ(hoja_asistencia::semana(2, 10, 0, 4).left(), casilla(6, 10).left());
}

TEST_F(AttendanceSheets, BlankSheetLinesBoxesAndTotal)
{
    // Group 101 gets five students in four kinds. The sheet must list the two plain ones and count
    // three, because the re-enrolled one adds to the total while the dropped and pre-enrolled ones
    // do not.
    alumnos({.n = 2, .grupo = 101});
    alumnos({.n = 1, .status = QStringLiteral("Baja"), .grupo = 101});
    alumnos({.n = 1, .tipo = QStringLiteral("Preinscripción"), .grupo = 101});
    // Re-enrolled for this cycle but still holding the earlier cycle: counted, not listed.
    alumnos({.n = 1, .ciclo = QStringLiteral("2025-2026"), .grupo = 101, .extraColumns = QStringLiteral(", ciclo_reinsc"),
             .extraValues = QStringLiteral(", '2026-2027'")});
    alumnos({.n = 3, .status = QStringLiteral("Baja"), .grupo = 102});

    // Printing with nothing chosen gives the same message as a group without students.
    Tf_reporte_lista_asistencia_alumnos* f = open(f_reporte_lista_asistencia_alumnos);
    f->btnImprimirClick();
    ASSERT_EQ(msgs.messages.size(), 1u);
    EXPECT_EQ(msgs.messages[0].text, reports::kSinDatos);
    msgs.clear();
    // A group whose students were all dropped.
    pick(f->cmbNiveles, QStringLiteral("PRIMARIA"));
    pick(f->cmbGrados, QStringLiteral("PRIMERO"));
    pick(f->cmbGrupos, QStringLiteral("B"));
    f->btnImprimirClick();
    ASSERT_EQ(msgs.messages.size(), 1u);
    EXPECT_EQ(msgs.messages[0].text, reports::kSinDatos);
    EXPECT_EQ(msgs.messages[0].title, reports::kAtencion);
    EXPECT_EQ(f->focusWidget(), f->cmbNiveles);
    EXPECT_TRUE(previews.docs.empty());

    // Picking just the group is enough here: the empty result left the level and grade chosen.
    pick(f->cmbGrupos, QStringLiteral("A"));
    f->btnImprimirClick();
    ASSERT_EQ(previews.docs.size(), 1u);
    const report::Document& d = previews.docs[0];
    EXPECT_EQ(d.texts("nombre"), (QStringList{"ACTI AM N1", "ACTI AM N2"}));
    EXPECT_EQ(d.texts("total"), QStringList{"TOTAL  3"});
    EXPECT_EQ(d.texts("lblLista"), QStringList{"LISTA DE ASISTENCIA DE PRIMERO \"A\" DE PRIMARIA"});
    EXPECT_EQ(d.texts("groupName"), QStringList{"COLEGIO PRUEBA"});
    EXPECT_EQ(d.texts("cycle"), QStringList{"CICLO ESCOLAR 2026-2027"});
    QStringList dias;
    for (int k = 1; k <= 25; ++k) dias += d.texts(QStringLiteral("dia%1").arg(k));
    EXPECT_EQ(dias.join(QString()), QStringLiteral("LMMJV").repeated(5));
    // 25 boxes per line, at the cells' positions.
    for (int k = 1; k <= 25; ++k) {
        // One box per listed student, so two. Offsets are taken from casilla1 to cancel the
        // sheet's own left margin, which casilla(k, 0) does not include.
        const std::vector<QRectF> b = boxes(d.page(0), QStringLiteral("casilla%1").arg(k));
        ASSERT_EQ(b.size(), 2u) << k;
        EXPECT_NEAR(b[0].left() - boxes(d.page(0), QStringLiteral("casilla1"))[0].left(),
                    hoja_asistencia::casilla(k, 0).left(), 1e-9) << k;
    }
    // The lists lose their choice after a print.
    EXPECT_EQ(f->cascada->id_grupos, 0);
    EXPECT_EQ(f->cmbNiveles->currentIndex(), -1);
    // The queries must be closed after the preview too, or the next report would start with them
    // open.
    EXPECT_TRUE(queriesClosed());
}

} // namespace
