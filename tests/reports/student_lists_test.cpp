// The student and family lists: what each prints on a small school (read from
// the Document the preview receives), which students each leaves out, their
// empty results, and the invoice requests read from the invoicing database.
#include "platform/report/error.h"
#include "platform/ui/modal.h"
#include "reportkit/report_formats.h"
#include "reportkit/report_rows.h"
#include "reports/f_detalle_solicitud.h"
#include "reports/f_reporte_alumnos_facturas.h"
#include "reports/f_reporte_correo_alumnos.h"
#include "reports/f_reporte_padres_familia.h"
#include "reports/frmAlumnoactivoFecha.h"
#include "reports/frmReporteAlumnosPre.h"
#include "student_rows.h"
#include "students/frm_padres.h"
#include "support/documents.h"
#include "support/widgets.h"
#include <QKeyEvent>

using namespace reporttest;
using testsupport::choose;
using testsupport::documentLines;

namespace {

// A student row: matricula, names, family, status, enrolment type, cycle, group
// (level 1, grade 10) and further columns.
void insertStudent(int enrolment, const char* names, int family, const char* status, const char* kind,
                   const char* cycle = "2026-2027", int group = 101, const QString& extraCols = {},
                   const QString& extraValues = {})
{
    // Each arg() call fills the lowest-numbered markers still left, so the calls must keep the
    // order of the numbers. The extra columns and values each begin with a comma, and when empty
    // they vanish from the statement. Level 1 and grade 10 are fixed, so a student of another
    // level needs an UPDATE afterwards.
    schoolSql(QStringLiteral(
                  "INSERT INTO alumnos (matricula, nombres, apellidop, apellidom, id_papa, status, tipo_insc, "
                  "ciclo_escolar, id_nivel, id_grado, id_grupo%1) VALUES (%2, '%3', 'PEREZ', 'SOTO', %4, '%5', '%6', "
                  "'%7', 1, 10, %8%9)")
                  .arg(extraCols)
                  .arg(enrolment)
                  .arg(QString::fromUtf8(names))
                  .arg(family)
                  .arg(QString::fromUtf8(status), QString::fromUtf8(kind), QString::fromUtf8(cycle))
                  .arg(group)
                  .arg(extraValues));
}

// Fixture for the student and family lists. Previews and messages are gathered by the base class,
// and the school structure is filled in before each test.
class StudentLists : public ReportScreen {
protected:
    void SetUp() override
    {
        ReportScreen::SetUp();
        structureRows();
    }
    // Checks the single waiting message but does not clear it. A test that expects a second one
    // has to empty msgs itself, or the count fails.
    void expectMessage(const QString& text, const QString& title, ui::Icon icon)
    {
        ASSERT_EQ(msgs.messages.size(), 1u);
        EXPECT_EQ(msgs.messages[0].text, text);
        EXPECT_EQ(msgs.messages[0].title, title);
        EXPECT_EQ(msgs.messages[0].icon, icon);
    }
};

TEST_F(StudentLists, FamiliesGeneralAndDetailed)
{
    // The phones cover the choice made for the one "telefono" column: family 1 has just the
    // mother's, so 555-1 is printed; family 3 has both and the father's 777 wins; family 2 has
    // none and stays blank.
    schoolSql(QStringLiteral("INSERT INTO datos_padres (id, pa_nombre, ma_nombre, pa_tel, ma_tel, hermanos) VALUES "
                             "(1, 'PEDRO', 'MARIA', '', '555-1', '2'), (2, 'JUAN', 'ROSA', '', '', '1'),"
                             "(3, 'LUIS', 'ANA', '777', '888', '1'), (4, 'SOLO', 'BAJAS', '1', '1', '1')"));
    // Family 1 has three children but one that counts: BETO is dropped and CARLA pre-enrolled.
    // Family 4 has a dropped child alone, so the whole family is missing from both reports. GABY
    // belongs to an earlier cycle and adds nothing to family 3.
    insertStudent(1, "ANA", 1, "Activo", "Inscripción");
    insertStudent(2, "BETO", 1, "Baja", "Inscripción");
    insertStudent(3, "CARLA", 1, "Activo", "Preinscripción");
    insertStudent(4, "DANI", 2, "Reactivar", "Reinscripción", "2026-2027", 103);
    insertStudent(5, "EVA", 3, "Activo", "Inscripción");
    insertStudent(6, "FER", 4, "Baja", "Inscripción");
    insertStudent(7, "GABY", 3, "Activo", "Inscripción", "2025-2026");
    // The insert helper wrote level 1 and grade 10 for DANI; this makes them agree with group 103,
    // so that the detailed report prints SECUNDARIA.
    schoolSql(QStringLiteral("UPDATE alumnos SET id_nivel = 2, id_grado = 20 WHERE matricula = 4"));

    Tf_reporte_padres_familia* f = open(f_reporte_padres_familia);
    EXPECT_TRUE(f->rbGeneral->isChecked());
    f->btnImprimirClick();
    ASSERT_EQ(previews.docs.size(), 1u);
    const report::Document& g = previews.docs[0];
    // The last column is the stored "hermanos" value, not a count of the children found: family 1
    // prints 2 with one qualifying child.
    EXPECT_EQ(documentLines(g, {"id", "pa_nombre", "ma_nombre", "telefono", "hermanos"}),
              (QStringList{"1|PEDRO|MARIA|555-1|2", "2|JUAN|ROSA||1", "3|LUIS|ANA|777|1"}));
    EXPECT_EQ(g.texts("title"), QStringList{"Reporte General de Padres de Familia Activos"});
    EXPECT_EQ(g.texts("groupName"), QStringList{"COLEGIO PRUEBA"});
    EXPECT_TRUE(g.texts("page").isEmpty());
    EXPECT_TRUE(queriesClosed());
    // After the print the form must have left its waiting state, or it would stay blocked for the
    // second report.
    EXPECT_FALSE(f->waiting());

    f->rbDetalle->setChecked(true);
    f->btnImprimirClick();
    ASSERT_EQ(previews.docs.size(), 2u);
    const report::Document& d = previews.docs[1];
    EXPECT_EQ(d.texts("id"), (QStringList{"1", "2", "3"}));
    // These lines are the children under the three families. DANI shows that status "Reactivar"
    // counts as active here.
    EXPECT_EQ(
        documentLines(d, {"matricula", "nombre", "grado_grupo"}),
        (QStringList{"1|PEREZ SOTO ANA|PRIMERO \"A\" DE PRIMARIA", "4|PEREZ SOTO DANI|PRIMERO \"A\" DE SECUNDARIA",
                     "5|PEREZ SOTO EVA|PRIMERO \"A\" DE PRIMARIA"}));
    EXPECT_EQ(d.texts("title"), QStringList{"Reporte a Detalle de Padres de Familia Activos"});
    EXPECT_EQ(d.texts("page").value(0), QStringLiteral("Página: 1"));
    EXPECT_TRUE(queriesClosed());

    // The families screen's "Imprimir" opens the report.
    QString shown;
    const ui::ModalHandler before = ui::setModalHandler([&](QDialog& dlg) {
        shown = dlg.objectName();
        return 0;
    });
    f_padres->bimprimirClick();
    ui::setModalHandler(before);
    EXPECT_EQ(shown, QStringLiteral("f_reporte_padres_familia"));
}

// One statement of children joined to their families: the first row of each
// family is the family, and all of its rows are its children, in order.
TEST(MastersWithChildren, FirstRowOfEachKeyIsTheMaster)
{
    auto rows = std::make_shared<report::Table>(QStringList{"id", "hijo"});
    // Rows with the same key stand next to each other, in groups of two, one and three, so that
    // first, middle and last children are all covered. The last key is nullopt, which stands for
    // SQL NULL.
    for (const auto& [id, child] : std::vector<std::pair<report::CellText, QString>>{{QStringLiteral("1"), "A"},
                                                                                     {QStringLiteral("1"), "B"},
                                                                                     {QStringLiteral("2"), "C"},
                                                                                     {QStringLiteral("10"), "D"},
                                                                                     {QStringLiteral("10"), "E"},
                                                                                     {QStringLiteral("10"), "F"},
                                                                                     {std::nullopt, "G"}})
        rows->add({id, child});
    const reports::MastersWithChildren m = reports::mastersWithChildren(rows, QStringLiteral("id"));
    QStringList masters, children;
    for (int r = 0; r < m.masters->rowCount(); ++r) {
        // A master is a row of the masters table, and children() looks up its rows from that row's
        // key. The master's own row is among them: A is both the family and its first child.
        const report::Row master(m.masters.get(), r);
        masters << master.field(QStringLiteral("hijo")).str();
        QStringList kids;
        // No table at all is accepted as "no children", which the NULL key needs. Otherwise c
        // keeps the child table alive while its rows are read.
        if (const auto c = m.children(master))
            for (int k = 0; k < c->rowCount(); ++k) kids << report::Row(c.get(), k).field(QStringLiteral("hijo")).str();
        children << kids.join(QString());
    }
    EXPECT_EQ(masters, (QStringList{"A", "C", "D", "G"}));
    // A NULL key is a master without children, as in the join it stands for.
    EXPECT_EQ(children, (QStringList{"AB", "C", "DEF", ""}));
    // An unknown key column is an error, not an empty result.
    EXPECT_THROW(reports::mastersWithChildren(rows, QStringLiteral("nada")), report::Error);
}

TEST_F(StudentLists, MailboxesOfAGroup)
{
    const QString cols = QStringLiteral(", correo_sistema, password");
    insertStudent(1, "ANA", 0, "Activo", "Inscripción", "2026-2027", 101, cols, QStringLiteral(", 'ana@x.mx', 'k1'"));
    insertStudent(2, "BETO", 0, "Baja", "Inscripción", "2026-2027", 101, cols, QStringLiteral(", 'beto@x.mx', 'k2'"));
    insertStudent(3, "CARLA", 0, "Activo", "Preinscripción", "2026-2027", 101, cols,
                  QStringLiteral(", 'c@x.mx', 'k3'"));
    insertStudent(4, "DANI", 0, "Activo", "Inscripción", "2026-2027", 102, cols, QStringLiteral(", 'd@x.mx', 'k4'"));
    Tf_reporte_correo_alumnos* f = open(f_reporte_correo_alumnos);
    // Printing before a group is chosen gives the no-data error and no document.
    f->btnImprimirClick();
    expectMessage(reports::kNoData, reports::kAttention, ui::Icon::Error);
    EXPECT_TRUE(previews.docs.empty());
    // The lists are chosen from the level down to the group, since a grade belongs to a level and
    // a group to a grade.
    choose(f->cmbNiveles, "PRIMARIA");
    choose(f->cmbGrados, "PRIMERO");
    choose(f->cmbGrupos, "A");
    ASSERT_EQ(f->gridAlumnos->rows(), 3);
    EXPECT_EQ(f->gridAlumnos->cell(1, 1), QStringLiteral("PEREZ SOTO"));
    EXPECT_EQ(f->gridAlumnos->cell(3, 2), QStringLiteral("beto@x.mx"));
    EXPECT_TRUE(f->gridAlumnos->isColumnHidden(0));
    f->btnImprimirClick();
    ASSERT_EQ(previews.docs.size(), 1u);
    const report::Document& d = previews.docs[0];
    // The dropped BETO is listed, so this report does not filter by status. CARLA is left out as
    // pre-enrolled and DANI as a student of another group.
    EXPECT_EQ(documentLines(d, {"matricula", "nombre", "correo_sistema", "password"}),
              (QStringList{"1|PEREZ SOTO ANA|ana@x.mx|k1", "2|PEREZ SOTO BETO|beto@x.mx|k2"}));
    EXPECT_EQ(documentLines(d, {"nivel", "grado", "grupo"}), QStringList{"PRIMARIA|PRIMERO|A"});
    EXPECT_TRUE(queriesClosed());
}

TEST_F(StudentLists, InvoiceStudentsNeedTheirFiscalCustomer)
{
    schoolSql(
        QStringLiteral("INSERT INTO cat_datos_fiscales (id, nombre, rfc) VALUES (7, 'PAPA SA', 'PAPA800101AAA')"));
    const QString cols = QStringLiteral(", factura, cliente_fiscal");
    // One student per condition: ANA wants invoices and has customer 7; BETO points to customer
    // 99, which does not exist; CARLA has the customer but 'NO'. ANA is dropped and from an old
    // cycle and is still printed, so neither of those matters here.
    insertStudent(1, "ANA", 0, "Baja", "Inscripción", "2024-2025", 101, cols, QStringLiteral(", 'SI', 7"));
    insertStudent(2, "BETO", 0, "Activo", "Inscripción", "2026-2027", 101, cols, QStringLiteral(", 'SI', 99"));
    insertStudent(3, "CARLA", 0, "Activo", "Inscripción", "2026-2027", 101, cols, QStringLiteral(", 'NO', 7"));
    Tf_reporte_alumnos_facturas* f = open(f_reporte_alumnos_facturas);
    f->btnImprimirClick();
    ASSERT_EQ(previews.docs.size(), 1u);
    EXPECT_EQ(documentLines(previews.docs[0], {"matricula", "nombre", "grado", "grupo", "nivel", "rfc"}),
              QStringList{"1|PEREZ SOTO ANA|PRIMERO|A|PRIMARIA|PAPA800101AAA"});
    // The heading shows the current cycle, not the 2024-2025 of the student listed.
    EXPECT_EQ(previews.docs[0].texts("cycle"), QStringList{"CICLO ESCOLAR: 2026-2027"});
    // Without the customer ANA fails the same condition as BETO, which leaves the list empty.
    schoolSql(QStringLiteral("DELETE FROM cat_datos_fiscales"));
    f->btnImprimirClick();
    expectMessage(QStringLiteral("No existen registros."), QString(), ui::Icon::None);
}

TEST_F(StudentLists, PreEnrolledOfAGroup)
{
    insertStudent(1, "ANA", 0, "Activo", "Preinscripción");
    insertStudent(2, "BETO", 0, "Activo", "Inscripción");
    TfrmReporteAlumnosPre* f = open(frmReporteAlumnosPre);
    f->btnImprimirClick();
    expectMessage(reports::kNoData, reports::kAttention, ui::Icon::Error);
    // The refusal also moves the focus to the level list, the first choice to make.
    EXPECT_EQ(f->focusWidget(), f->cmbNiveles);
    choose(f->cmbNiveles, "PRIMARIA");
    choose(f->cmbGrados, "PRIMERO");
    choose(f->cmbGrupos, "A");
    f->btnImprimirClick();
    ASSERT_EQ(previews.docs.size(), 1u);
    EXPECT_EQ(documentLines(previews.docs[0], {"matricula", "alumno"}), QStringList{"1|ANA PEREZ SOTO"});
    EXPECT_EQ(previews.docs[0].texts("cycle"), QStringList{"CICLO: 2026-2027"});
    // A successful print resets the form: the group id goes back to 0, the level is deselected and
    // the grades are emptied, so the next report starts from a new choice.
    EXPECT_EQ(f->cascade->id_grupos, 0);
    EXPECT_EQ(f->cmbNiveles->currentIndex(), -1);
    EXPECT_EQ(f->cmbGrados->count(), 0);
}

TEST_F(StudentLists, ActiveStudentsByDate)
{
    const QString cols = QStringLiteral(", fecha_inscripcion, fecha_reinscripcion");
    // The range is August 2026, and the date that counts goes with the enrolment type. BETO
    // enrolled in 2024 but re-enrolled on 20 August, so he is in. CARLA's 31 August shows that the
    // last day is included, and GABY's 31 July is one day too early. DANI, EVA and FER fail by
    // status, type and cycle.
    insertStudent(1, "ANA", 0, "Activo", "Inscripción", "2026-2027", 101, cols, QStringLiteral(", '2026-08-10', NULL"));
    insertStudent(2, "BETO", 0, "Reactivar", "Reinscripción", "2026-2027", 101, cols,
                  QStringLiteral(", '2024-08-01', '2026-08-20'"));
    insertStudent(3, "CARLA", 0, "Activo", "Reinscripción", "2026-2027", 101, cols,
                  QStringLiteral(", NULL, '2026-08-31'"));
    insertStudent(4, "DANI", 0, "Baja", "Inscripción", "2026-2027", 101, cols, QStringLiteral(", '2026-08-10', NULL"));
    insertStudent(5, "EVA", 0, "Activo", "Preinscripción", "2026-2027", 101, cols,
                  QStringLiteral(", '2026-08-10', NULL"));
    insertStudent(6, "FER", 0, "Activo", "Inscripción", "2025-2026", 101, cols, QStringLiteral(", '2026-08-10', NULL"));
    insertStudent(7, "GABY", 0, "Activo", "Inscripción", "2026-2027", 101, cols,
                  QStringLiteral(", '2026-07-31', NULL"));
    TfrmAlumnoactivoFecha* f = open(frmAlumnoactivoFecha);
    // Both dates are set right after this check, so the expected list does not depend on the day
    // the test runs.
    EXPECT_EQ(f->dtpDesde->date(), QDate::currentDate());
    f->dtpDesde->setDate(QDate(2026, 8, 1));
    f->dtpHasta->setDate(QDate(2026, 8, 31));
    f->btnImprimirClick();
    ASSERT_EQ(previews.docs.size(), 1u);
    const report::Document& d = previews.docs[0];
    const QString dash = reports::kNoDate;
    // Both dates are printed whichever of them qualified the student, so BETO's 2024 date appears
    // too. A NULL date prints as the dash.
    EXPECT_EQ(documentLines(d, {"matricula", "nombre", "fecha_inscripcion", "fecha_reinscripcion"}),
              (QStringList{"1|PEREZ SOTO ANA|" + platform::shortDate(QDate(2026, 8, 10)) + "|" + dash,
                           "2|PEREZ SOTO BETO|" + platform::shortDate(QDate(2024, 8, 1)) + "|"
                               + platform::shortDate(QDate(2026, 8, 20)),
                           "3|PEREZ SOTO CARLA|" + dash + "|" + platform::shortDate(QDate(2026, 8, 31))}));
    EXPECT_EQ(d.texts("total"), QStringList{"3"});
    EXPECT_EQ(d.texts("subtitulo"), QStringList{"ALUMNOS ACTIVOS"});
    EXPECT_TRUE(queriesClosed());
    f->dtpDesde->setDate(QDate(2027, 1, 1));
    f->dtpHasta->setDate(QDate(2027, 1, 31));
    f->btnImprimirClick();
    expectMessage(QStringLiteral("No hay datos para mostrar"), QString(), ui::Icon::None);
    EXPECT_TRUE(queriesClosed());
}

TEST_F(StudentLists, InvoiceRequestsFromTheInvoicingDatabase)
{
    insertStudent(5, "EVA", 0, "Activo", "Inscripción");
    // Runs a statement in the invoicing database, which is separate from the school database that
    // holds the student.
    const auto fac = [](const QString& s) { TestServer::instance().sql(s, QStringLiteral("facturacion")); };
    // The user name joins a school prefix and the student number: TST5 is student 5. TST6 is
    // registered under another "homo", and its request 5 must not be reported.
    fac(QStringLiteral("INSERT INTO registro (usuario, homo) VALUES ('TST5', 'TST'), ('TST6', 'OTRO')"));
    // One request per state from 0 to 3, entered out of order, so that the sorting and the wording
    // of every state can be seen.
    fac(QStringLiteral("INSERT INTO solicitudes (id, matricula, estado, recibo, fecha, year, mes) VALUES "
                       "(1, 'TST5', '1', 100, '2026-09-01 10:00:00', 2026, 9),"
                       "(2, 'TST5', '3', 101, '2026-10-01 10:00:00', 2026, 10),"
                       "(3, 'TST5', '0', 102, '2026-08-01 10:00:00', 2026, 8),"
                       "(4, 'TST5', '2', 103, NULL, 2026, 7),"
                       "(5, 'TST6', '1', 104, NULL, 2026, 7)"));
    fac(QStringLiteral("INSERT INTO facturas (homoclave, id_solicitud, recibo, folio, fecha) VALUES "
                       "('TST5', 1, 100, 'A-77', '2026-09-02 12:00:00')"));
    Tf_detalle_solicitud* f = open(f_detalle_solicitud);

    // A letter is refused and leaves the box as it was.
    f->txtMatricula->setText(QStringLiteral("5"));
    // The key is sent straight to the box. sendEvent returns after the event has been handled, so
    // the message and the text can be checked at once.
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QCoreApplication::sendEvent(f->txtMatricula, &letter);
    expectMessage(QStringLiteral("Introduzca solo números, por favor"), reports::request_detail::kTitle,
                  ui::Icon::Information);
    EXPECT_EQ(f->txtMatricula->text(), QStringLiteral("5"));

    msgs.clear();
    // Return in the box prints just as the button does.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(f->txtMatricula, &enter);
    ASSERT_EQ(previews.docs.size(), 1u);
    EXPECT_EQ(previews.zooms[0], report::Zoom::percentOf(100));
    const report::Document& d = previews.docs[0];
    // The lines run from state 3 down to 0. State 2 has no word and prints blank. The folio comes
    // from the invoice of request 1, so the other three have none.
    EXPECT_EQ(documentLines(d, {"estado", "recibo", "id", "folio"}),
              (QStringList{"EN PROCESO|101|2|", "2|103|4|", "EMITIDA|100|1|A-77", "CANCELADA|102|3|"}));
    // Index 2 is the issued request, the third line. value() gives an empty string when the line
    // is missing, so the check fails without stopping the test.
    EXPECT_EQ(d.texts("fechaEmision").value(2), QStringLiteral("2026-09-02 12:00:00"));
    EXPECT_EQ(d.texts("matricula"), QStringList{"5"});
    EXPECT_EQ(d.texts("nombre"), QStringList{"EVA PEREZ SOTO"});
    EXPECT_EQ(d.texts("escuela"), QStringList{"COLEGIO PRUEBA"});
    EXPECT_EQ(d.page(0).pageSize.id(), QPageSize::Letter);
    // The state words' colours.
    QStringList colours;
    // A page holds elements of several kinds in one variant, and get_if yields null for anything
    // but text. The colours are gathered in line order: green for in process, black for the blank
    // and issued states, red for cancelled.
    for (const report::Element& e : d.page(0).elements)
        if (const auto* t = std::get_if<report::TextElement>(&e); t && t->name == QLatin1String("estado"))
            colours << t->color.name();
    EXPECT_EQ(colours, (QStringList{QColor(Qt::darkGreen).name(), "#000000", "#000000", "#ff0000"}));
    EXPECT_EQ(f->matricula, QStringLiteral("TST5"));
    // The box is emptied after a print while the full key stays in f->matricula. No columns left
    // in the shared query means that its result was released.
    EXPECT_TRUE(f->txtMatricula->text().isEmpty());
    EXPECT_EQ(dm->Qf.columnCount(), 0);

    f->txtMatricula->setText(QStringLiteral("6"));
    f->btnImprimirClick();
    expectMessage(QStringLiteral("El alumno no tiene solicitudes de factura"), reports::request_detail::kTitle,
                  ui::Icon::Information);
    msgs.clear();
    // The box was emptied after the failed search as well, so printing again without typing meets
    // the check for an empty number.
    f->btnImprimirClick();
    expectMessage(QStringLiteral("La matrícula del alumno no puede estar vacía"), reports::request_detail::kTitle,
                  ui::Icon::Error);
    EXPECT_EQ(previews.docs.size(), 1u);
}

} // namespace
