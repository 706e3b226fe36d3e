// The catalogue list reports on a small fixture: what each prints per choice
// (read from the Document the preview receives), their refusals and empty
// results, the filters after a print, and the menu items that open them.
#include "core/frm_menu_principal.h"
#include "fixtures.h"
#include "platform/report/render.h"
#include "reportkit/report_rows.h"
#include "reports/frm_reporte_documentos_por_nivel.h"
#include "reports/frm_reporte_fiscal.h"
#include "reports/frm_reporte_grado.h"
#include "reports/frm_reporte_grupos.h"
#include "reports/frm_reporte_materia.h"
#include "reports/frm_reporte_nivel.h"
#include "support/documents.h"
#include "support/widgets.h"
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>

using namespace reporttest;
using testsupport::choose;
using testsupport::chooseIndex;
using testsupport::comboItems;
using testsupport::documentLines;

namespace {

// Takes the list by value, so the caller's order is left as it was. Use it where a statement does
// not fix the row order, and write the expected list in sorted order too.
QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

// The texts of a column on every page.
QStringList column(const report::Document& doc, const QString& item) { return doc.texts(item); }

// Checks the first page. Comparing whole lists means each header item must occur exactly once
// there. Headings are read by number, heading0 upwards, for as many as the caller passes, so a
// further column would go unnoticed.
void expectCommonHeader(const report::Document& doc, const QString& title, const QStringList& headings)
{
    const report::Page& p = doc.page(0);
    EXPECT_EQ(p.texts("groupName"), QStringList{"SISTEMA EDUCATIVO MONTALBO"});
    EXPECT_EQ(p.texts("title"), QStringList{title});
    EXPECT_EQ(p.texts("school"), QStringList{"ESCUELA: COLEGIO PRUEBA"});
    EXPECT_EQ(p.texts("cycle"), QStringList{"CICLO ESCOLAR : 2026-2027"});
    EXPECT_EQ(p.texts("date"), QStringList{"Fecha: " + platform::shortDate(QDate::currentDate())});
    QStringList h;
    for (int i = 0; i < headings.size(); ++i) h += p.texts(QStringLiteral("heading%1").arg(i));
    EXPECT_EQ(h, headings);
    EXPECT_EQ(p.texts("page"), QStringList{"Página: 1"});
}

// Base for the catalogue tests: the shared structure rows are in place before a form opens,
// because the forms fill their lists on opening.
class CatalogueReports : public ReportScreen {
protected:
    void SetUp() override
    {
        ReportScreen::SetUp();
        structureRows();
    }
    // Expects exactly one message since the last clear, with the error icon. Call msgs.clear()
    // before provoking the next message, or the count will be two. A wrong count leaves this
    // helper early, so the message is not read when there is none.
    void expectOneMessage(const QString& text, const QString& title)
    {
        ASSERT_EQ(msgs.messages.size(), 1u);
        EXPECT_EQ(msgs.messages[0].text, text);
        EXPECT_EQ(msgs.messages[0].title, title);
        EXPECT_EQ(msgs.messages[0].icon, ui::Icon::Error);
    }
};

// ---- levels

TEST_F(CatalogueReports, LevelsByKindAndChoice)
{
    Tf_reporte_nivel* f = open(f_reporte_nivel);
    EXPECT_EQ(f->cmbTipo->currentIndex(), -1);
    EXPECT_EQ(f->cmbTipo->placeholderText(), QStringLiteral("Seleccione una opción"));
    EXPECT_EQ(comboItems(f->cmbTipo), (QStringList{"Todos", "Status", "Semestral"}));
    // kind is the index in cmbTipo; status and semestral are radio indexes, with -1 for no choice.
    // lines holds the expected rows, their columns joined by a bar.
    struct Case {
        const char* name;
        int kind;
        int status;
        int semestral;
        QStringList lines;
    };
    // In both radio groups index 0 is the positive answer: Activo or Si. The rows come in table
    // order and the report keeps it, so these lists are compared unsorted.
    const Case cases[] = {
        {"Todos", 0, -1, -1, {"PRIMARIA|Activo|No", "SECUNDARIA|Activo|Si", "PREPARATORIA|No activo|Si"}},
        {"Status Activo", 1, 0, -1, {"PRIMARIA|Activo|No", "SECUNDARIA|Activo|Si"}},
        {"Status No activo", 1, 1, -1, {"PREPARATORIA|No activo|Si"}},
        {"Semestral Si", 2, -1, 0, {"SECUNDARIA|Activo|Si", "PREPARATORIA|No activo|Si"}},
        {"Semestral No", 2, -1, 1, {"PRIMARIA|Activo|No"}},
        // The other group's choice does not count.
        {"Semestral No with a status chosen before", 2, 0, 1, {"PRIMARIA|Activo|No"}},
    };
    for (const Case& c : cases) {
        // Cleared per case so that a size of one means this print. After the loop docs[0] is the
        // last case's document.
        previews.docs.clear();
        chooseIndex(f->cmbTipo, c.kind);
        EXPECT_EQ(f->rgStatus->isHidden(), c.kind != 1) << c.name;
        EXPECT_EQ(f->rgSemestral->isHidden(), c.kind != 2) << c.name;
        // Both groups are set in every case, even while hidden, so that a choice in the group that
        // is not in use can be shown to have no effect.
        f->rgStatus->setItemIndex(c.status);
        f->rgSemestral->setItemIndex(c.semestral);
        f->btnImprimirClick();
        ASSERT_EQ(previews.docs.size(), 1u) << c.name;
        EXPECT_EQ(documentLines(previews.docs[0], {"descripcion", "status", "semestral"}), c.lines) << c.name;
        // The filters are back as at the show, the query closed.
        EXPECT_EQ(f->cmbTipo->currentIndex(), -1) << c.name;
        EXPECT_EQ(f->rgStatus->itemIndex(), -1) << c.name;
        EXPECT_TRUE(f->rgStatus->isHidden() && f->rgSemestral->isHidden()) << c.name;
        EXPECT_TRUE(queriesClosed()) << c.name;
    }
    EXPECT_TRUE(msgs.messages.empty());
    expectCommonHeader(previews.docs[0], "Reporte de Niveles", {"NIVEL", "STATUS", "SEMESTRAL"});
}

TEST_F(CatalogueReports, LevelsRefusalsAndEmptyResult)
{
    Tf_reporte_nivel* f = open(f_reporte_nivel);
    f->btnImprimirClick();
    expectOneMessage("Seleccione una opción !", "Reportes por Nivel");
    EXPECT_EQ(f->focusWidget(), f->cmbTipo);

    // A kind without its radio choice prints nothing and says nothing.
    msgs.clear();
    // The statement counter shows that the form gives up before it reaches the database, which an
    // empty message list alone would not prove.
    const uint64_t sent = db::Connection::statementsSent();
    chooseIndex(f->cmbTipo, 1);
    f->btnImprimirClick();
    EXPECT_TRUE(msgs.messages.empty());
    EXPECT_EQ(db::Connection::statementsSent(), sent);

    // No level is semestral any more, so the choice Si finds nothing.
    schoolSql("UPDATE niveles SET semestral = '0';");
    chooseIndex(f->cmbTipo, 2);
    f->rgSemestral->setItemIndex(0);
    f->btnImprimirClick();
    expectOneMessage("No existen datos para imprimir.", "Atención");
    // The filters are reset after an empty result as well as after a print.
    EXPECT_EQ(f->cmbTipo->currentIndex(), -1);
    EXPECT_EQ(f->rgSemestral->itemIndex(), -1);
    EXPECT_TRUE(queriesClosed());
    EXPECT_TRUE(previews.docs.empty());
}

// ---- grades

TEST_F(CatalogueReports, GradesByKind)
{
    Tf_reporte_grado* f = open(f_reporte_grado);
    EXPECT_EQ(f->focusWidget(), f->cmbTipo);
    EXPECT_EQ(comboItems(f->cmbTipo), (QStringList{"Todos", "Status"}));
    // Same scheme as for the levels: kind is the list index, status the radio index or -1.
    struct Case {
        const char* name;
        int kind;
        int status;
        QStringList lines;
    };
    const Case cases[] = {
        {"Todos", 0, -1, {"PRIMERO|PRIMARIA|Activo", "SEGUNDO|PRIMARIA|No activo", "PRIMERO|SECUNDARIA|Activo"}},
        {"Status Activo", 1, 0, {"PRIMERO|PRIMARIA|Activo", "PRIMERO|SECUNDARIA|Activo"}},
        {"Status No activo", 1, 1, {"SEGUNDO|PRIMARIA|No activo"}},
    };
    for (const Case& c : cases) {
        previews.docs.clear();
        chooseIndex(f->cmbTipo, c.kind);
        EXPECT_EQ(f->rgStatus->isHidden(), c.kind != 1) << c.name;
        f->rgStatus->setItemIndex(c.status);
        f->btnImprimirClick();
        ASSERT_EQ(previews.docs.size(), 1u) << c.name;
        EXPECT_EQ(documentLines(previews.docs[0], {"grado", "nivel", "status"}), c.lines) << c.name;
        EXPECT_EQ(f->cmbTipo->currentIndex(), -1) << c.name;
        EXPECT_TRUE(f->rgStatus->isHidden()) << c.name;
        EXPECT_TRUE(queriesClosed()) << c.name;
    }
    expectCommonHeader(previews.docs[0], "Reporte de Grados", {"GRADO", "NIVEL", "STATUS"});

    // The last case's document has to go first, since the refusals below are judged by an empty
    // list.
    previews.docs.clear();
    f->btnImprimirClick();
    expectOneMessage("Seleccione una opción !", "Reportes por Nivel");
    msgs.clear();
    // Status without a radio choice is dropped silently, unlike a print without any kind, which
    // gives a message.
    chooseIndex(f->cmbTipo, 1);
    f->btnImprimirClick();
    EXPECT_TRUE(msgs.messages.empty());
    EXPECT_TRUE(previews.docs.empty());
}

// ---- groups

TEST_F(CatalogueReports, GroupsOfEveryGradeOrderedByGrade)
{
    Tf_reporte_grupos* f = open(f_reporte_grupos);
    // In the server's order, which the statement does not fix.
    EXPECT_EQ(sorted(comboItems(f->cmbGrado)),
              (QStringList{"PRIMERO PRIMARIA", "PRIMERO SECUNDARIA", "SEGUNDO PRIMARIA"}));
    EXPECT_EQ(f->cmbGrado->currentIndex(), -1);
    EXPECT_EQ(f->cmbGrado->placeholderText(), QStringLiteral("Seleccione un grado"));
    // The grade list stays locked until the radio choice for one grade is clicked.
    EXPECT_FALSE(f->cmbGrado->isEnabled());
    EXPECT_EQ(f->rgTipo->title(), QStringLiteral("Tipo "));

    // click() goes through the button as a user would, so the handler that enables or locks the
    // grade list runs as well.
    f->rgTipo->button(0)->click();
    f->btnImprimirClick();
    ASSERT_EQ(previews.docs.size(), 1u);
    EXPECT_TRUE(msgs.messages.empty());
    const report::Document& doc = previews.docs[0];
    // Just the grade order is fixed by the report. Rows within one grade may come in any order, so
    // the full lines are sorted before they are compared.
    EXPECT_EQ(column(doc, "grado"), (QStringList{"PRIMERO", "PRIMERO", "PRIMERO", "SEGUNDO"}));
    EXPECT_EQ(sorted(documentLines(doc, {"grado", "nivel", "grupo"})),
              (QStringList{"PRIMERO|PRIMARIA|A", "PRIMERO|PRIMARIA|B", "PRIMERO|SECUNDARIA|A", "SEGUNDO|PRIMARIA|A"}));
    expectCommonHeader(doc, "Reporte de Grupos", {"GRADO", "NIVEL", "GRUPO"});
    EXPECT_EQ(f->rgTipo->itemIndex(), -1);
    EXPECT_TRUE(queriesClosed());
}

TEST_F(CatalogueReports, GroupsOfOneGrade)
{
    Tf_reporte_grupos* f = open(f_reporte_grupos);
    f->rgTipo->button(1)->click();
    EXPECT_TRUE(f->cmbGrado->isEnabled());
    choose(f->cmbGrado, "PRIMERO PRIMARIA");
    // The chosen grade's id is kept in this field. PRIMERO occurs in two levels, so the caption
    // alone would not be a sure key.
    EXPECT_EQ(f->txtIdGrado->text(), QStringLiteral("10"));
    f->btnImprimirClick();
    ASSERT_EQ(previews.docs.size(), 1u);
    EXPECT_EQ(sorted(documentLines(previews.docs[0], {"grado", "nivel", "grupo"})),
              (QStringList{"PRIMERO|PRIMARIA|A", "PRIMERO|PRIMARIA|B"}));
    // A successful print resets everything: list, id, radio choice and the lock on the list.
    EXPECT_EQ(f->cmbGrado->currentIndex(), -1);
    EXPECT_EQ(f->txtIdGrado->text(), QString());
    EXPECT_EQ(f->rgTipo->itemIndex(), -1);
    EXPECT_FALSE(f->cmbGrado->isEnabled());
    EXPECT_TRUE(queriesClosed());

    // "Grado" without a grade: the empty result, the list back to its placeholder.
    previews.docs.clear();
    f->rgTipo->button(1)->click();
    f->btnImprimirClick();
    expectOneMessage("No existen datos para imprimir.", "Atención");
    EXPECT_TRUE(previews.docs.empty());
    // After an empty result the radio choice stays on one grade, unlike after a print. That keeps
    // the list enabled, so the next step can choose a grade without clicking the radio again.
    EXPECT_EQ(f->rgTipo->itemIndex(), 1);
    EXPECT_EQ(f->cmbGrado->currentIndex(), -1);

    // A grade without groups ends the same way, and its id is not kept.
    msgs.clear();
    // The grade itself remains and the form was filled before, so it can still be chosen although
    // its groups are gone.
    schoolSql("DELETE FROM grupos WHERE clave_grado = 20;");
    choose(f->cmbGrado, "PRIMERO SECUNDARIA");
    EXPECT_EQ(f->txtIdGrado->text(), QStringLiteral("20"));
    f->btnImprimirClick();
    expectOneMessage("No existen datos para imprimir.", "Atención");
    EXPECT_EQ(f->cmbGrado->currentIndex(), -1);
    // An id left here would make a later print search for a grade that the list no longer shows.
    EXPECT_EQ(f->txtIdGrado->text(), QString());
    EXPECT_TRUE(queriesClosed());
}

// ---- subjects

TEST_F(CatalogueReports, SubjectsByKind)
{
    // ESPAÑOL is taught in two grades, so a search by name must return two rows. HISTORIA is
    // inactive and belongs to the inactive grade 11, and is expected all the same: this report
    // does not filter by status.
    schoolSql("INSERT INTO materias (idmaterias, clave, materia, clave_grado, status, tipo, horas) VALUES "
              "(1, 'ESP1', 'ESPAÑOL', 10, '1', '1', '5'), (2, 'MAT1', 'MATEMATICAS', 10, '1', '1', '5'),"
              "(3, 'ESP2', 'ESPAÑOL', 20, '1', '1', '4'), (4, 'HIS2', 'HISTORIA', 11, '0', '0', '2');");
    Tf_reporte_materia* f = open(f_reporte_materia);
    EXPECT_EQ(f->Shader1->text(), QStringLiteral("   Reporte de Asignatura"));
    // Despite its name the list holds grades with their level, the same captions as in the groups
    // report.
    EXPECT_EQ(sorted(comboItems(f->cmbGrupo)),
              (QStringList{"PRIMERO PRIMARIA", "PRIMERO SECUNDARIA", "SEGUNDO PRIMARIA"}));
    // PREPARATORIA is inactive but offered, in contrast to the raffle report, whose list has
    // active levels only.
    EXPECT_EQ(sorted(comboItems(f->cmbNivel)), (QStringList{"PREPARATORIA", "PRIMARIA", "SECUNDARIA"}));
    EXPECT_EQ(f->cmbGrupo->placeholderText(), QStringLiteral("Selecciona un grupo"));
    EXPECT_EQ(f->cmbNivel->placeholderText(), QStringLiteral("Selecciona un nivel"));
    // Nothing can be entered until a kind is clicked.
    for (QWidget* w : std::initializer_list<QWidget*>{f->txtAsignatura, f->lblAsignatura, f->cmbGrupo, f->lblGrupo,
                                                      f->cmbNivel, f->lblNivel})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();

    // choose makes the input that the kind needs, and enabled is the one control that the kind
    // unlocks, or nullptr for none. The lambdas call testsupport::choose, not this member.
    struct Case {
        const char* name;
        int kind;
        std::function<void()> choose;
        QWidget* enabled;
        QStringList lines;
    };
    const Case cases[] = {
        {"Todas",
         0,
         [] {},
         nullptr,
         {"PRIMERO|PRIMARIA|ESPAÑOL", "PRIMERO|PRIMARIA|MATEMATICAS", "PRIMERO|SECUNDARIA|ESPAÑOL",
          "SEGUNDO|PRIMARIA|HISTORIA"}},
        {"Asignatura",
         1,
         [f] { f->txtAsignatura->setText("ESPAÑOL"); },
         f->txtAsignatura,
         {"PRIMERO|PRIMARIA|ESPAÑOL", "PRIMERO|SECUNDARIA|ESPAÑOL"}},
        {"Grupo", 2, [f] { choose(f->cmbGrupo, "SEGUNDO PRIMARIA"); }, f->cmbGrupo, {"SEGUNDO|PRIMARIA|HISTORIA"}},
        {"Nivel", 3, [f] { choose(f->cmbNivel, "SECUNDARIA"); }, f->cmbNivel, {"PRIMERO|SECUNDARIA|ESPAÑOL"}},
    };
    for (const Case& c : cases) {
        previews.docs.clear();
        // The kind is clicked before the input is made, because its control is locked until then.
        f->rgTipo->button(c.kind)->click();
        // For Todas enabled is nullptr, which equals none of the three, so all of them must stay
        // locked.
        for (QWidget* w : std::initializer_list<QWidget*>{f->txtAsignatura, f->cmbGrupo, f->cmbNivel})
            EXPECT_EQ(w->isEnabled(), w == c.enabled) << c.name << " " << w->objectName().toStdString();
        c.choose();
        f->btnImprimirClick();
        ASSERT_EQ(previews.docs.size(), 1u) << c.name;
        // The rows are sorted here, so the lists in the table above must be written in sorted
        // order.
        EXPECT_EQ(sorted(documentLines(previews.docs[0], {"grado", "nivel", "materia"})), c.lines) << c.name;
        // Reset, the lists kept.
        EXPECT_EQ(f->rgTipo->itemIndex(), -1) << c.name;
        EXPECT_TRUE(f->txtAsignatura->text().isEmpty() && f->txtIdGrado->text().isEmpty()) << c.name;
        EXPECT_EQ(f->cmbGrupo->currentIndex(), -1) << c.name;
        EXPECT_EQ(f->cmbNivel->currentIndex(), -1) << c.name;
        // Counting the entries shows that the reset clears the choice but does not empty the list;
        // otherwise the next case could not choose from it.
        EXPECT_EQ(f->cmbNivel->count(), 3) << c.name;
        EXPECT_FALSE(f->cmbGrupo->isEnabled() || f->cmbNivel->isEnabled() || f->txtAsignatura->isEnabled()) << c.name;
        EXPECT_TRUE(queriesClosed()) << c.name;
    }
    EXPECT_TRUE(msgs.messages.empty());
    expectCommonHeader(previews.docs[0], "Reporte de Asignaturas", {"GRADO", "NIVEL", "ASIGNATURA"});
}

TEST_F(CatalogueReports, SubjectsWithoutKindOrMatch)
{
    schoolSql("INSERT INTO materias (clave, materia, clave_grado) VALUES ('ESP1', 'ESPAÑOL', 10);");
    Tf_reporte_materia* f = open(f_reporte_materia);
    // Without a kind the form neither asks for one nor queries, so the counter must not move.
    const uint64_t sent = db::Connection::statementsSent();
    f->btnImprimirClick();
    EXPECT_TRUE(msgs.messages.empty());
    EXPECT_EQ(db::Connection::statementsSent(), sent);

    struct Case {
        const char* name;
        int kind;
        const char* text;
    };
    // ESPAÑO is a prefix of the stored name, so a result would mean that the search matches parts
    // of names. The other two leave the id or the level unset, which must give no rows rather than
    // all of them.
    const Case cases[] = {
        {"a name that is only part of one", 1, "ESPAÑO"},
        {"a grade search without a grade", 2, ""},
        {"a level search without a level", 3, ""},
    };
    for (const Case& c : cases) {
        msgs.clear();
        f->rgTipo->button(c.kind)->click();
        f->txtAsignatura->setText(QString::fromUtf8(c.text));
        f->btnImprimirClick();
        expectOneMessage("No existen datos para imprimir.", "Atención");
        // The kind is cleared after an empty result too, unlike in the groups report, so each case
        // has to click it again.
        EXPECT_EQ(f->rgTipo->itemIndex(), -1) << c.name;
        EXPECT_TRUE(queriesClosed()) << c.name;
    }
    EXPECT_TRUE(previews.docs.empty());
}

// ---- fiscal customers

TEST_F(CatalogueReports, FiscalCustomersOrderedByNameWithTheirAddressLine)
{
    Tf_reporte_fiscal* f = open(f_reporte_fiscal);
    EXPECT_TRUE(f->btnSalir->isHidden());
    EXPECT_EQ(f->lblTodos->text(), QStringLiteral("Impresión de todos los clientes fiscales."));
    f->btnImprimirClick();
    // Checked by hand rather than with expectOneMessage, because this message has neither title
    // nor error icon.
    ASSERT_EQ(msgs.messages.size(), 1u);
    EXPECT_EQ(msgs.messages[0].text, QStringLiteral("No se encontraron registros."));
    EXPECT_EQ(msgs.messages[0].title, QString());
    EXPECT_EQ(msgs.messages[0].icon, ui::Icon::None);
    EXPECT_TRUE(previews.docs.empty());
    EXPECT_TRUE(queriesClosed());

    msgs.clear();
    // The four customers cover both numbers, neither, the outer one alone and the inner one alone.
    // They are inserted out of name order so that the sort shows.
    schoolSql("INSERT INTO cat_datos_fiscales (nombre, rfc, calle, num_int, num_ext, colonia, cp, municipio) VALUES "
              "('ZAPATA RUIZ JUAN', 'ZARJ800101AB1', 'AV. DOS', '3', '12', 'PITIC', '83150', '1'),"
              "('ALVAREZ SOTO ANA', 'AASA900202CD2', 'CALLE UNO', '', '', 'CENTRO', '83000', '1'),"
              "('MORA LUNA LUIS', 'MOLL850303EF3', 'CALLE TRES', '', '7', 'NORTE', '83000', '1'),"
              "('BRAVO PAZ EVA', 'BAPE700404GH4', 'CALLE CUATRO', '2', '', 'SUR', '83000', '1');");
    f->btnImprimirClick();
    EXPECT_TRUE(msgs.messages.empty());
    ASSERT_EQ(previews.docs.size(), 1u);
    const report::Document& doc = previews.docs[0];
    // The separators stay when a part is missing. Without either number three spaces stand between
    // CALLE UNO and CENTRO, and with the outer number alone two follow EXT. 7. Trimming the line
    // would change these texts.
    EXPECT_EQ(documentLines(doc, {"nombre", "rfc", "domicilio"}),
              (QStringList{"ALVAREZ SOTO ANA|AASA900202CD2|CALLE UNO   CENTRO",
                           "BRAVO PAZ EVA|BAPE700404GH4|CALLE CUATRO   # INT. 2 SUR",
                           "MORA LUNA LUIS|MOLL850303EF3|CALLE TRES # EXT. 7  NORTE",
                           "ZAPATA RUIZ JUAN|ZARJ800101AB1|AV. DOS # EXT. 12  # INT. 3 PITIC"}));
    expectCommonHeader(doc, "Reporte de catálogo de clientes fiscales", {"NOMBRE", "RFC", "DOMICILIO"});
    EXPECT_TRUE(queriesClosed());
}

// ---- documents by level

class DocumentsByLevel : public CatalogueReports {
protected:
    // KINDER is active but has no documents, and CERTIFICADO belongs to the inactive level 3.
    // Together they test a level without lines and a document that must stay out.
    void SetUp() override
    {
        CatalogueReports::SetUp();
        schoolSql(
            "INSERT INTO niveles (idniveles, descripcion, status, semestral) VALUES (4, 'KINDER', '1', '0');"
            "INSERT INTO documentos (id, documento, id_nivel) VALUES "
            "(1, 'ACTA DE NACIMIENTO', 1), (2, 'CURP', 2), (3, 'BOLETA', 1), (4, 'CERTIFICADO', 3), (5, 'FOTOGRAFIAS', 1);");
    }
    // The report's own lines: what lies between the page header and the footer.
    static QStringList bodyTexts(const report::Document& doc)
    {
        // Texts are left out by item name, so a new header or footer item has to be added here or
        // it will show up among the body lines.
        static const QStringList frame{"groupName", "title", "school", "cycle", "date", "page"};
        QStringList out;
        for (const report::Page& p : doc.pages)
            for (const report::Element& e : p.elements)
                if (const auto* t = std::get_if<report::TextElement>(&e))
                    if (!frame.contains(t->name)) out << t->text;
        return out;
    }
    // Row 0 holds the headings, so reading starts at row 1. cell takes the column first and then
    // the row.
    static QStringList gridRows(const ui::Grid* g)
    {
        QStringList out;
        for (int r = 1; r < g->rows(); ++r) out << g->cell(0, r) + "|" + g->cell(1, r) + "|" + g->cell(2, r);
        return out;
    }
};

TEST_F(DocumentsByLevel, ListAndGridFollowTheChosenLevel)
{
    Tf_reporte_documentos_por_nivel* f = open(f_reporte_documentos_por_nivel);
    EXPECT_EQ(comboItems(f->cmbNiveles), (QStringList{"TODOS", "PRIMARIA", "SECUNDARIA", "KINDER"}));
    EXPECT_EQ(f->cmbNiveles->currentText(), QStringLiteral("TODOS"));
    EXPECT_EQ(f->gridDocumentos->cell(0, 0), QStringLiteral("Código"));
    EXPECT_EQ(sorted(gridRows(f->gridDocumentos)), (QStringList{"1|ACTA DE NACIMIENTO|PRIMARIA", "2|CURP|SECUNDARIA",
                                                                "3|BOLETA|PRIMARIA", "5|FOTOGRAFIAS|PRIMARIA"}));
    choose(f->cmbNiveles, "SECUNDARIA");
    EXPECT_EQ(gridRows(f->gridDocumentos), QStringList{"2|CURP|SECUNDARIA"});
    choose(f->cmbNiveles, "KINDER");
    // A level without documents must clear the rows of the level shown before.
    EXPECT_TRUE(gridRows(f->gridDocumentos).isEmpty());
    choose(f->cmbNiveles, "TODOS");
    EXPECT_EQ(gridRows(f->gridDocumentos).size(), 4);
    EXPECT_TRUE(queriesClosed());
}

TEST_F(DocumentsByLevel, EveryActiveLevelFollowedByItsDocumentsInTwoStatements)
{
    Tf_reporte_documentos_por_nivel* f = open(f_reporte_documentos_por_nivel);
    bool waitingDuring = false;
    // Runs while the preview is being shown, the one moment at which the waiting state can be
    // seen, since it has ended again when btnImprimirClick returns.
    previews.during = [&] { waitingDuring = f->waiting(); };
    const uint64_t sent = db::Connection::statementsSent();
    f->btnImprimirClick();
    // One statement for the levels and one for all their documents, however many levels there are.
    EXPECT_EQ(db::Connection::statementsSent() - sent, 2u);
    EXPECT_TRUE(msgs.messages.empty());
    ASSERT_EQ(previews.docs.size(), 1u);
    const report::Document& doc = previews.docs[0];
    // KINDER keeps its level line and column headings although no document follows.
    EXPECT_EQ(
        bodyTexts(doc),
        (QStringList{"Nivel", "PRIMARIA",    "Código", "Descripción", "1",      "ACTA DE NACIMIENTO", "3", "BOLETA",
                     "5",     "FOTOGRAFIAS", "Nivel",  "SECUNDARIA",  "Código", "Descripción",        "2", "CURP",
                     "Nivel", "KINDER",      "Código", "Descripción"}));
    // The second header style.
    const report::Page& p = doc.page(0);
    // In this header groupName carries the school's name and there is no separate school line, so
    // expectCommonHeader does not fit.
    EXPECT_EQ(p.texts("groupName"), QStringList{"COLEGIO PRUEBA"});
    EXPECT_EQ(p.texts("title"), QStringList{"Reporte de Documentos por Nivel"});
    EXPECT_EQ(p.texts("cycle"), QStringList{"CICLO ESCOLAR 2026-2027"});
    EXPECT_EQ(p.texts("date"), QStringList{platform::shortDate(QDate::currentDate())});
    EXPECT_TRUE(p.texts("school").isEmpty());
    EXPECT_EQ(p.texts("page"), QStringList{"Página: 1"});
    EXPECT_TRUE(waitingDuring);
    EXPECT_FALSE(f->waiting());
    EXPECT_TRUE(queriesClosed());

    // One level.
    previews.docs.clear();
    // The docs were cleared just above, so doc and p refer to a document that is gone and must not
    // be used from here on.
    choose(f->cmbNiveles, "SECUNDARIA");
    f->btnImprimirClick();
    ASSERT_EQ(previews.docs.size(), 1u);
    EXPECT_EQ(bodyTexts(previews.docs[0]), (QStringList{"Nivel", "SECUNDARIA", "Código", "Descripción", "2", "CURP"}));
}

TEST_F(DocumentsByLevel, NoActiveLevelSaysSoAndFocusesTheList)
{
    Tf_reporte_documentos_por_nivel* f = open(f_reporte_documentos_por_nivel);
    // Changed after the form has opened, so its list still offers the levels while the print finds
    // none.
    schoolSql("UPDATE niveles SET status = '0';");
    // Focus is moved away first; otherwise the check that it lands on the list could pass without
    // the form doing anything.
    f->btnSalir->setFocus();
    f->btnImprimirClick();
    expectOneMessage("No existen datos para imprimir.", "Atención");
    EXPECT_EQ(f->focusWidget(), f->cmbNiveles);
    EXPECT_TRUE(previews.docs.empty());
    EXPECT_FALSE(f->waiting());
    EXPECT_TRUE(queriesClosed());
}

TEST_F(DocumentsByLevel, OneKeyedChildStatementPrintsWhatOneStatementPerLevelPrints)
{
    namespace dpn = reports::documents_by_level;
    // Documents that the level table's order and the document ids would put
    // in different orders, and one of a level that is not printed.
    schoolSql(
        "INSERT INTO documentos (id, documento, id_nivel) VALUES (9, 'CARTA', 4), (6, 'CONSTANCIA', 2), (7, 'OTRO', 99);");
    // The laid-out document of one run and the number of statements it took.
    struct Run {
        report::Document doc;
        uint64_t statements;
    };
    // Prints the same layout from either source of child rows. keyed reads the documents of all
    // levels in one statement and assigns them by matching id_nivel to idniveles; otherwise the
    // statement is run per level with that level's id as its parameter. Both use dm->q1 and
    // dm->q2, which are closed before returning so that the second run starts afresh.
    const auto print = [](bool keyed) {
        const uint64_t before = db::Connection::statementsSent();
        dm->q1.sql(dpn::niveles(false)).open();
        report::ChildRows children;
        if (keyed) {
            dm->q2.sql(dpn::documentsOfLevels(false)).open();
            children = reports::childrenByKey(dm->q2, "id_nivel", "idniveles");
        } else {
            children = reports::childrenPerMaster(dm->q2, dpn::documentsOfLevel(), ":idniveles", "idniveles");
        }
        // The count starts at 0 and is filled in after the layout, so statements sent while the
        // child rows are being fetched are included.
        Run r{report::layOut(dpn::layout(reports::rowsOf(dm->q1), children, sesion)), 0};
        r.statements = db::Connection::statementsSent() - before;
        dm->q1.close();
        dm->q2.close();
        return r;
    };
    const Run perLevel = print(false);
    const Run keyed = print(true);
    // The texts must agree in content and order. OTRO belongs to level 99, which is not printed,
    // so the keyed run has to drop a row that the per-level run does not even read.
    EXPECT_EQ(keyed.doc.texts(), perLevel.doc.texts());
    // The active levels are PRIMARIA, SECUNDARIA and KINDER.
    EXPECT_EQ(perLevel.statements, 1u + 3u); // the levels, then one per active level
    EXPECT_EQ(keyed.statements, 2u);
    // Checks the start against fixed texts too, since two equally empty documents would also have
    // compared as equal.
    EXPECT_EQ(bodyTexts(keyed.doc).mid(0, 12),
              (QStringList{"Nivel", "PRIMARIA", "Código", "Descripción", "1", "ACTA DE NACIMIENTO", "3", "BOLETA", "5",
                           "FOTOGRAFIAS", "Nivel", "SECUNDARIA"}));
}

// ---- a catalogue report on paper

TEST_F(CatalogueReports, GroupsReportRendersToPdf)
{
    // 70 groups, G00 to G69, join the four of the fixture: 74 rows, enough to run onto a second
    // page. The number is padded to two digits, so 7 becomes G07.
    QStringList more;
    for (int i = 0; i < 70; ++i) more << QStringLiteral("('G%1', 20)").arg(i, 2, 10, QLatin1Char('0'));
    schoolSql("INSERT INTO grupos (grupo, clave_grado) VALUES " + more.join(u',') + ";");
    Tf_reporte_grupos* f = open(f_reporte_grupos);
    f->rgTipo->button(0)->click();
    f->btnImprimirClick();
    ASSERT_EQ(previews.docs.size(), 1u);
    const report::Document& doc = previews.docs[0];
    // Must hold before going on, because the loop below expects exactly these two pages.
    ASSERT_EQ(doc.pageCount(), 2);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("grupos.pdf");
    report::writePdf(doc, pdf);
    QProcess p;
    // Needs the pdftotext tool on the machine that runs the tests. The dash sends the text to
    // standard output, where it is read below.
    p.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // pdftotext ends each page with a form feed, so the empty piece after the last one is skipped.
    const QStringList pages = text.split(u'\f', Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 2);
    // Header and column headings must be repeated on each page, with the page number counting on.
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(pages[i].contains("SISTEMA EDUCATIVO MONTALBO")) << i;
        EXPECT_TRUE(pages[i].contains("Reporte de Grupos")) << i;
        EXPECT_TRUE(pages[i].contains("ESCUELA: COLEGIO PRUEBA")) << i;
        EXPECT_TRUE(pages[i].contains("CICLO ESCOLAR : 2026-2027")) << i;
        EXPECT_TRUE(pages[i].contains("GRADO")) << i;
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Página: %1").arg(i + 1))) << i;
    }
    EXPECT_TRUE(pages[0].contains("PRIMARIA"));
    // Looked for in the whole text, because the order of groups within a grade is not fixed and
    // G69 may stand on either page.
    EXPECT_TRUE(text.contains("G69"));
}

// ---- opened from the main menu

TEST_F(CatalogueReports, MenuItemsOpenTheirReports)
{
    // Has to exist before the first item is triggered, as it records the name of each form that is
    // shown.
    testsupport::ModalScript script;
    struct Case {
        QStringList path;
        const char* form;
    };
    // The path must match the menu captions exactly, including the space at the end of the billing
    // submenu's caption.
    const Case cases[] = {
        {{"Reportes", "Reportes Catálogos", "Nivel"}, "f_reporte_nivel"},
        {{"Reportes", "Reportes Catálogos", "Grados"}, "f_reporte_grado"},
        {{"Reportes", "Reportes Catálogos", "Grupos"}, "f_reporte_grupos"},
        {{"Reportes", "Reportes Catálogos", "Asignaturas"}, "f_reporte_materia"},
        {{"Reportes", "Reportes Catálogos", "Documentos por nivel"}, "f_reporte_documentos_por_nivel"},
        {{"Reportes", "Reportes Facturación ", "Clientes"}, "f_reporte_fiscal"},
    };
    for (const Case& c : cases) {
        QAction* a = f_menu_principal->itemByPath(c.path);
        ASSERT_NE(a, nullptr) << c.form;
        const bool enabled = a->isEnabled();
        // A disabled action ignores trigger(), so the item is enabled for the call and then put
        // back, which keeps the shared menu as it was for later tests.
        a->setEnabled(true);
        a->trigger();
        a->setEnabled(enabled);
        // value() returns an empty string when nothing was shown, so a menu item without effect
        // fails here instead of reading outside the list.
        EXPECT_EQ(script.shown.value(script.shown.size() - 1), QString::fromUtf8(c.form));
    }
    // Six items and six forms: no item opened a second one.
    EXPECT_EQ(script.shown.size(), 6);
}

} // namespace
