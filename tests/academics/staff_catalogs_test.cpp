// The staff catalogues and time clocks on the test school: one table over the
// catalogues' shared flow (add, duplicate, change, delete, texts, log), then
// what each screen does on its own: schedule hours and the schedule in use,
// clock address, port keys and blank names, search dialogs and the lists.
#include "academics/cadena_fixture.h"
#include "academics/frm_busqueda_departamentos.h"
#include "academics/frm_busqueda_fechas_inhabiles.h"
#include "academics/frm_busqueda_reloj_checador.h"
#include "academics/frm_crear_departamentos.h"
#include "academics/frm_dias_inhabiles.h"
#include "academics/frm_horarios_admin.h"
#include "academics/frm_incidencias.h"
#include "academics/frm_reloj_checador.h"
#include "academics/puestos.h"
#include "academics/staff_catalogs.h"
#include "platform/report/render.h"
#include "reports/frm_reporte_departamentos.h"
#include "reports/frm_reporte_dias_inhabiles.h"
#include "reports/frm_reporte_incidencias.h"
#include "reports/frm_reporte_puestos.h"
#include "reports/frm_reporte_reloj.h"
#include <QKeyEvent>
#include <functional>

using namespace teaching_chain_test;
using testsupport::ModalScript;

namespace {

// Returns the first field of every row as text, in the order the query yields. The callers compare
// whole lists or pick by index, so their selects carry an ORDER BY. A query without rows gives an
// empty list.
QStringList column(db::Connection& c, const QString& select)
{
    db::Query q(c);
    q.sql(select);
    q.open();
    QStringList r;
    for (; !q.eof(); q.next()) r << q.field(0).str();
    return r;
}

// Stands in for the report preview while it lives, so a print under test leaves its document in
// docs for the test to read. The installed handler captures this, so the object must stay at one
// address until its destructor puts the earlier handler back.
class Previews {
public:
    Previews()
    {
        // The call hands back the handler it replaces, and the destructor needs that one to
        // restore it.
        previous_ = report::setPreviewHandler([this](const report::Document& d, report::Zoom) { docs.push_back(d); });
    }
    ~Previews() { report::setPreviewHandler(previous_); }
    std::vector<report::Document> docs;

private:
    report::PreviewHandler previous_;
};

class StaffCatalogs : public TeachingChain {
public:
    // The table's lambdas get a StaffCatalogs reference and can reach public members alone through
    // it, hence this public way to open a form.
    template <class Form> Form* openForm(Form* f) { return open(f); }

protected:
    // Sends one key press per character straight to the widget. sendEvent is synchronous, so the
    // widget's reaction, message boxes included, is complete when this returns. The key code comes
    // from the upper-case character while the text keeps its case: "a" goes out as key A with text
    // "a".
    void type(QWidget* w, const QString& content)
    {
        for (const QChar ch : content) {
            QKeyEvent press(QEvent::KeyPress, ch.toUpper().unicode(), Qt::NoModifier, QString(ch));
            QCoreApplication::sendEvent(w, &press);
        }
    }
    // GoogleTest builds a new fixture object for every test, so docs starts empty and its size
    // counts the prints of one test.
    Previews previews;
};

// One catalogue as the shared flow sees it: how a value goes into its unique
// field, how a row is chosen, and the texts the flow shows.
struct Catalogue {
    const char* name;
    // The callbacks below work on the global form pointers, so this one has to run before them in
    // each pass.
    std::function<void(StaffCatalogs&)> openForm;
    std::function<void(const QString&)> fill;
    std::function<void()> add, change, remove;
    // Takes the row's key, not its value: after the change step both rows hold the same value and
    // only the key tells them apart.
    std::function<void(const QString& id)> choose;
    // Picks the connection the values are read from: CONEXION_KVR when true, CONEXION_COLEGIO when
    // false. The log is read from CONEXION_COLEGIO in either case.
    bool inGroupDb; // in the group database
    // Must keep the shape "SELECT ... FROM table ORDER BY key", because the flow rewrites it to
    // read the keys: "SELECT descripcion FROM puestos ORDER BY id" becomes "SELECT id FROM puestos
    // ORDER BY id". A select of another shape would pass through unchanged and yield values in
    // place of keys.
    QString values; // select of the unique column, by key
    // Texts are compared as they stand, spaces before the exclamation marks included. An empty
    // logModule skips the log check for that catalogue.
    QString addOk, duplicate, changeOk, removalOk, logModule;
};

// Gives the two table values two different dates, so adding "DOS" does not collide with "UNO",
// while a second "UNO" brings the same date again.
QDate dateOf(const QString& v) { return v == "UNO" ? QDate(2026, 12, 25) : QDate(2026, 12, 31); }

// Two rows are added and a third add is refused; then the second row takes the first one's value
// and the first is deleted. The counts therefore go from two to one. Adding a catalogue takes one
// more entry in the table, with no change to the loop.
TEST_F(StaffCatalogs, SharedFlowOverTheCatalogues)
{
    const Catalogue cases[] = {
        {"departamentos", [](StaffCatalogs& t) { t.openForm(f_crear_departamentos); },
         [](const QString& v) { f_crear_departamentos->edDescripcion->setText(v); },
         [] { f_crear_departamentos->btnAltasClick(); }, [] { f_crear_departamentos->btnActualizarClick(); },
         [] { f_crear_departamentos->btnBajasClick(); },
         [](const QString& id) {
             // The script must exist before the search button is pressed and live until the click
             // returns, since the dialog is answered from inside that click.
             ModalScript modal;
             modal.on("f_busqueda_departamentos", [id](QDialog& d) {
                 auto& f = static_cast<Tf_busqueda_departamentos&>(d);
                 // Row 0 is the heading, so the search for the key in column 0 starts at row 1.
                 for (int r = 1; r < f.gridBusqueda->rows(); ++r)
                     if (f.gridBusqueda->cell(0, r) == id) f.gridBusqueda->setRow(r);
                 // The double click is what takes the row over; the dialog's result then goes back
                 // to the form that opened it.
                 f.gridBusquedaDblClick();
                 return f.result();
             });
             f_crear_departamentos->btnBuscarClick();
         },
         true, "SELECT descripcion FROM departamentos ORDER BY id", "Descripcion capturada correctamente !",
         "Este Departamento ya esta dado de alta!", "Registro modificado correctamente !",
         "Departamento eliminado correctamente !", "Catalogo Departamentos"},
        {"puestos", [](StaffCatalogs& t) { t.openForm(frm_puestos); },
         [](const QString& v) { frm_puestos->Edit1->setText(v); }, [] { frm_puestos->btnAltasClick(); },
         [] { frm_puestos->btnActualizarClick(); }, [] { frm_puestos->btnBajasClick(); },
         [](const QString& id) {
             // Here the list sits on the form itself, so a row is chosen without a dialog or a
             // script.
             for (int r = 1; r < frm_puestos->gridBusqueda->rows(); ++r)
                 if (frm_puestos->gridBusqueda->cell(0, r) == id) frm_puestos->gridBusqueda->setRow(r);
             frm_puestos->gridBusquedaDblClick();
         },
         true, "SELECT descripcion FROM puestos ORDER BY id", "Puesto insertado correctamente !",
         "Ya existe el puesto, favor de corregirlo.", "Puesto modificado correctamente !",
         "Puesto eliminado correctamente !", "Catalogo Puestos"},
        {"incidencias", [](StaffCatalogs& t) { t.openForm(Form_incidencias); },
         [](const QString& v) {
             // The key box is closed once a stored row is chosen, so a change writes the
             // description alone. Filling "UNO" over the row "DOS" leaves the key DOS and sets
             // "UNO LARGA", which is why the two descriptions can end up equal.
             if (Form_incidencias->txt_clave->isEnabled()) Form_incidencias->txt_clave->setText(v);
             Form_incidencias->txt_incidencia->setText(v + " LARGA");
         },
         [] { Form_incidencias->btnGuardarClick(); }, [] { Form_incidencias->btnActualizarClick(); },
         [] { Form_incidencias->btnEliminarClick(); },
         [](const QString& id) {
             for (int r = 1; r < Form_incidencias->grid_incidencia->rows(); ++r)
                 if (Form_incidencias->grid_incidencia->cell(0, r) == id) Form_incidencias->grid_incidencia->setRow(r);
             Form_incidencias->grid_incidenciaDblClick();
         },
         false, "SELECT incidencia FROM incidencias ORDER BY id_incidencias", "Incidencia Registrada Exitosamente",
         "Ya Existe La Clave de La Incidencia", "Incidencia Actualizada Exitosamente",
         "Incidencia Eliminada Exitosamente", ""},
        {"dias inhabiles", [](StaffCatalogs& t) { t.openForm(f_dias_inhabiles); },
         [](const QString& v) {
             // Both parts follow the value, and the select joins them, so a stored row reads
             // "2026-12-25 UNO".
             f_dias_inhabiles->edDescripcion->setText(v);
             f_dias_inhabiles->dtpFecha->setDate(dateOf(v));
         },
         [] { f_dias_inhabiles->btnAltasClick(); }, [] { f_dias_inhabiles->btnActualizarClick(); },
         [] { f_dias_inhabiles->btnBajasClick(); },
         [](const QString& id) {
             ModalScript modal;
             modal.on("f_busqueda_fechas_inhabiles", [id](QDialog& d) {
                 auto& f = static_cast<Tf_busqueda_fechas_inhabiles&>(d);
                 for (int r = 1; r < f.gridBusqueda->rows(); ++r)
                     if (f.gridBusqueda->cell(0, r) == id) f.gridBusqueda->setRow(r);
                 f.gridBusquedaDblClick();
                 return f.result();
             });
             f_dias_inhabiles->btnBuscarClick();
         },
         false, "SELECT CONCAT(dia_festivo, ' ', descripcion) FROM fechas_inhabiles ORDER BY id_fecha",
         "Fecha capturada correctamente !", "Esta fecha ya esta dada de alta!", "Fecha modificada correctamente !",
         "Fecha eliminada correctamente !", "Catalogo Dias Inhabiles"},
    };
    for (const Catalogue& c : cases) {
        SCOPED_TRACE(c.name);
        // Each catalogue starts from reset data, so the row counts and the exact list of log
        // entries below concern this pass alone. The group and the rights row go in afterwards,
        // before the form opens.
        TestServer::instance().resetData();
        testsupport::addTestGroup();
        TestServer::instance().sql(QStringLiteral("INSERT INTO permisos_catalogos VALUES (1, '1', '1', '1');"),
                                   QStringLiteral("kvr"));
        db::Connection& con = c.inGroupDb ? dm->CONEXION_KVR : dm->CONEXION_COLEGIO;
        c.openForm(*this);
        for (const char* v : {"UNO", "DOS"}) {
            // Emptied before each add, so the text and icon checked below cannot come from the
            // step before.
            msgs.clear();
            c.fill(QString::fromLatin1(v));
            c.add();
            EXPECT_TRUE(msgs.last(c.addOk)) << msgs.texts().join("|").toStdString();
            EXPECT_EQ(msgs.messages.back().icon, ui::Icon::Information);
        }
        // A value already stored is refused on add.
        c.fill("UNO");
        c.add();
        EXPECT_TRUE(msgs.last(c.duplicate)) << msgs.texts().join("|").toStdString();
        EXPECT_EQ(msgs.messages.back().icon, ui::Icon::Error);
        const QStringList before = column(con, c.values);
        // Two rows show that the refused add stored nothing. The check stops the test here because
        // ids[1] and after[1] are read further down.
        ASSERT_EQ(before.size(), 2);

        // A change onto a stored value is accepted.
        const QStringList ids =
            column(con, QString(c.values).replace(QRegularExpression("^SELECT .* FROM (\\w+) ORDER BY (\\w+)$"),
                                                  "SELECT \\2 FROM \\1 ORDER BY \\2"));
        // ids[1] is the row added as "DOS", the keys being read in the same order as the values.
        c.choose(ids[1]);
        c.fill("UNO");
        // Queues a yes for the confirmation the change may ask for; the deletion below needs its
        // own.
        msgs.answers = {true};
        c.change();
        EXPECT_TRUE(msgs.last(c.changeOk)) << msgs.texts().join("|").toStdString();
        const QStringList after = column(con, c.values);
        // Equal values in both rows prove that the change reached the second row and that the
        // duplicate check of the add does not apply to it.
        EXPECT_EQ(after[0], after[1]);

        c.choose(ids[0]);
        msgs.answers = {true};
        c.remove();
        EXPECT_TRUE(msgs.last(c.removalOk)) << msgs.texts().join("|").toStdString();
        EXPECT_EQ(column(con, c.values).size(), 1);
        // The refused add leaves no entry: two adds, one deletion and one change make four. The
        // list is sorted by text, so it does not show the order in which the steps ran.
        if (!c.logModule.isEmpty()) {
            EXPECT_EQ(column(dm->CONEXION_COLEGIO,
                             "SELECT tipo_mov FROM log WHERE modulo = '" + c.logModule + "' ORDER BY 1"),
                      QStringList({"ALTAS", "ALTAS", "BAJAS", "CAMBIOS"}));
        }
    }
}

TEST_F(StaffCatalogs, ScheduleHoursAndASchedulInUse)
{
    // Hour and minute of entry, then hour and minute of exit, as picked in the four boxes, and the
    // text the form answers with.
    struct Case {
        const char* he;
        const char* me;
        const char* hs;
        const char* ms;
        const char* messageText;
    };
    // An hour of "00" counts as not chosen, even with minutes: 00:30 is refused. The hours decide
    // the comparison: 14:10 to 14:50 is refused although it lasts 40 minutes, while 08:50 to 09:10
    // is saved with 20.
    const Case cases[] = {
        {"07", "00", "15", "00", "Registro Guardado Exitosamente "},
        {"00", "30", "08", "00", "Selecciona una Hora de Entrada "},
        {"08", "00", "00", "00", "Selecciona una Hora de Salida "},
        {"14", "10", "14", "50", "La hora de entrada no puede ser mayor a la de entrada "},
        {"08", "50", "09", "10", "Registro Guardado Exitosamente "},
    };
    Tf_horarios_admin* f = open(f_horarios_admin);
    // Counts refused cases too, so the two schedules that get saved are TURNO 0 and TURNO 4, names
    // the later checks rely on.
    int n = 0;
    for (const Case& c : cases) {
        f->txt_clave->setText("H" + QString::number(n));
        f->txt_nombre->setText("TURNO " + QString::number(n++));
        f->cmbHrEntrada->setCurrentText(c.he);
        f->cmbMinEntrada->setCurrentText(c.me);
        f->cmbHrSalida->setCurrentText(c.hs);
        f->cmbMinSalida->setCurrentText(c.ms);
        f->btnGuardarClick();
        // Only the fourth text contains the replaced phrase, so the form is expected to end that
        // message in "la de salida "; the other texts pass through unchanged.
        const QString expected =
            QString::fromUtf8(c.messageText).replace("mayor a la de entrada ", "mayor a la de salida ");
        EXPECT_TRUE(msgs.last(expected)) << c.he << ":" << c.me << " " << msgs.texts().join("|").toStdString();
        EXPECT_EQ(msgs.messages.back().title, "Aviso - Nubra");
    }
    EXPECT_EQ(
        schoolValue("SELECT CONCAT(hr_entrada, '-', hr_salida) FROM cat_hr_admin WHERE nombre = 'TURNO 0'", QString()),
        "07:00:00-15:00:00");
    // Two of the five cases were saved; the three refusals left no row.
    EXPECT_EQ(schoolValue("SELECT COUNT(*) FROM cat_hr_admin", QString()), "2");
    // Arguments are column, then row. The grid shows the entry time without the seconds that the
    // table returns.
    EXPECT_EQ(f->grid_Horarios->cell(3, 1), "07:00");

    // A name already stored is refused.
    f->txt_clave->setText("X");
    // The key "X" is new and the hours are valid, so the refusal can come from the name alone.
    f->txt_nombre->setText("TURNO 0");
    f->cmbHrEntrada->setCurrentText("07");
    f->cmbHrSalida->setCurrentText("09");
    f->btnGuardarClick();
    EXPECT_TRUE(msgs.last("Ya esta registrado el nombre del horario "));

    // In use: kept, without a question; once nobody has it, deleted.
    schoolSql("UPDATE empleados SET clave_hr = 'TURNO 0' WHERE id = 5");
    // The employee refers to the schedule by its name, not its key, and TURNO 0 is the first row
    // under the heading.
    f->grid_Horarios->setRow(1);
    msgs.answers = {true};
    f->btnEliminarClick();
    EXPECT_TRUE(msgs.last("el Horario esta asignado no se puede Eliminar"));
    // The queued yes is still there, which proves that the form refused before asking anything.
    EXPECT_EQ(msgs.answers.size(), 1u);
    EXPECT_EQ(schoolValue("SELECT COUNT(*) FROM cat_hr_admin", QString()), "2");
    // Calls the deletion without the form, so the refusal has to come from the function's own
    // condition on use, not from a check made earlier on the screen.
    EXPECT_FALSE(academics::personal::deleteTimetable(dm->q1, "TURNO 0")); // the guarded statement alone
    schoolSql("UPDATE empleados SET clave_hr = '' WHERE id = 5");
    f->grid_Horarios->setRow(1);
    msgs.answers = {true};
    f->btnEliminarClick();
    EXPECT_EQ(schoolValue("SELECT GROUP_CONCAT(nombre) FROM cat_hr_admin", QString()), "TURNO 4");
    // The heading counts as a row, so two rows mean one schedule left.
    EXPECT_EQ(f->grid_Horarios->rows(), 2);

    f->btnImprimirClick();
    // Stops the test when nothing was printed, because docs[0] is read next.
    ASSERT_EQ(previews.docs.size(), 1u);
    const QStringList t = previews.docs[0].texts();
    for (const char* s : {"Reporte  Tipo Horarios Administrativos", "HR. ENTREDA", "TURNO 4", "08:50:00", "09:10:00"})
        EXPECT_TRUE(t.contains(s)) << s;
    schoolSql("DELETE FROM cat_hr_admin");
    f->btnImprimirClick();
    EXPECT_TRUE(msgs.last("NO existen registros para mostrar"));
    // Still one document: the print of the empty table gave the message and no preview.
    EXPECT_EQ(previews.docs.size(), 1u);
}

TEST_F(StaffCatalogs, ClocksAddressPortAndNames)
{
    Tf_reloj_checador* f = open(f_reloj_checador);
    EXPECT_EQ(f->JvIPAddress1->text(), "0.0.0.0");
    EXPECT_FALSE(f->btnActualizar->isEnabled());
    f->Edit1->setText("ENTRADA");
    f->Edit3->setText("4370");
    f->btnAltasClick();
    EXPECT_TRUE(msgs.last("Introducir IP !"));
    EXPECT_EQ(msgs.messages.back().title, "Reloj checador");
    // With the address now given, a name of blanks alone is refused on add; the change further
    // down treats it differently.
    f->Edit1->setText("   ");
    f->JvIPAddress1->setText("192.1.1.1");
    f->btnAltasClick();
    EXPECT_TRUE(msgs.last("Introducir nombre de reloj !"));

    // Port keys: letters refused key by key with a box; digits taken.
    f->Edit3->clear();
    msgs.clear();
    // Five keys are sent and the third is refused: 8, 0, 8, 0 remain, and the single box shows
    // that the digits raised none.
    type(f->Edit3, "80a80");
    EXPECT_EQ(f->Edit3->text(), "8080");
    EXPECT_EQ(msgs.texts(), QStringList({"No puedes escribir letras !"}));

    // Two clocks of one address and port, one for staff.
    for (int kind : {0, 1}) {
        f->Edit1->setText(kind ? "PERSONAL" : "ALUMNOS");
        f->JvIPAddress1->setText("192.1.1.1");
        f->Edit3->setText("4370");
        // The list index is what gets stored as tipoReloj: 0 reads "Alumnos" and 1 reads
        // "Empleados" in the dialog.
        f->ComboBox1->setCurrentIndex(kind);
        f->btnAltasClick();
        EXPECT_TRUE(msgs.last("Reloj checador insertado correctamente !"));
    }
    EXPECT_EQ(schoolValue("SELECT GROUP_CONCAT(CONCAT(nombre, ':', ip, ':', puerto, ':', tipoReloj) ORDER BY id) "
                          "FROM reloj_checador",
                          QString()),
              "ALUMNOS:192.1.1.1:4370:0,PERSONAL:192.1.1.1:4370:1");

    // The dialog lists both, kind as words, and loads the chosen one.
    ModalScript modal;
    QStringList kinds;
    modal.on("f_busqueda_reloj_checador", [&](QDialog& d) {
        auto& b = static_cast<Tf_busqueda_reloj_checador&>(d);
        // The kinds are collected before the filter is typed, while both clocks are still listed.
        for (int r = 1; r < b.gridBusqueda->rows(); ++r) kinds << b.gridBusqueda->cell(2, r);
        b.Edit1->setText("PERS");
        // The filter acts as the text is set: heading plus PERSONAL makes two rows, so row 1 is
        // now the staff clock.
        EXPECT_EQ(b.gridBusqueda->rows(), 2);
        b.gridBusqueda->setRow(1);
        b.gridBusquedaDblClick();
        return b.result();
    });
    f->btnBuscarClick();
    EXPECT_EQ(kinds, QStringList({"Alumnos", "Empleados"}));
    EXPECT_EQ(f->Edit1->text(), "PERSONAL");
    EXPECT_EQ(f->ComboBox1->currentText(), "Empleados");
    // Loading a stored clock swaps the buttons: change opens and add closes, so the loaded row
    // cannot be added a second time.
    EXPECT_TRUE(f->btnActualizar->isEnabled());
    EXPECT_FALSE(f->btnAltas->isEnabled());

    // A change keeps a name of blanks; "no" leaves the row and empties the form.
    const QString id = f->Edit4->text();
    f->Edit1->setText("  ");
    msgs.answers = {true};
    f->btnActualizarClick();
    EXPECT_TRUE(msgs.last("Reloj checador modificado correctamente !"));
    EXPECT_EQ(schoolValue("SELECT nombre FROM reloj_checador WHERE id = " + id, QString()), "  ");
    // The key is put back by hand, which stands for choosing the row again, so the change gets as
    // far as the address check.
    f->Edit4->setText(id);
    f->JvIPAddress1->setText("0.0.0.0");
    msgs.answers = {true};
    f->btnActualizarClick();
    EXPECT_TRUE(msgs.last("Introducir IP !"));
    msgs.answers = {false};
    f->btnBajasClick();
    EXPECT_EQ(f->Edit4->text(), "");
    // Neither the refused change nor the declined deletion took a row away.
    EXPECT_EQ(schoolValue("SELECT COUNT(*) FROM reloj_checador", QString()), "2");

    // The printed list.
    open(f_reporte_reloj)->btnImprimirClick();
    ASSERT_EQ(previews.docs.size(), 1u);
    EXPECT_EQ(previews.docs[0].texts("tipoReloj"), QStringList({"Alumnos", "Empleados"}));
    EXPECT_EQ(previews.docs[0].texts("puerto"), QStringList({"4370", "4370"}));
}

TEST_F(StaffCatalogs, RightsSearchKeysAndEmptyChoices)
{
    // Withdraws the right to delete and leaves the others, so the change further down still goes
    // through.
    TestServer::instance().sql(QStringLiteral("UPDATE permisos_catalogos SET eliminar = '0'"), QStringLiteral("kvr"));
    schoolSql("INSERT INTO incidencias (clave, incidencia) VALUES ('F', 'FALTA')");
    TForm_incidencias* f = open(Form_incidencias);
    f->grid_incidencia->setRow(1);
    f->grid_incidenciaDblClick();
    // The closed key box is what keeps the key fixed during a change.
    EXPECT_FALSE(f->txt_clave->isEnabled());
    f->btnEliminarClick();
    EXPECT_TRUE(msgs.last("No tiene permiso para dar de baja"));
    EXPECT_EQ(schoolValue("SELECT COUNT(*) FROM incidencias", QString()), "1");
    // The key stays as it was on a change.
    f->txt_incidencia->setText("FALTA INJUSTIFICADA");
    // The refused deletion kept the row chosen, so this change needs no new selection. It also
    // goes through with no answer queued.
    f->btnActualizarClick();
    EXPECT_EQ(schoolValue("SELECT CONCAT(clave, '/', incidencia) FROM incidencias", QString()),
              "F/FALTA INJUSTIFICADA");
    // The change before this one let go of the chosen row, so a second press finds nothing to
    // modify.
    f->btnActualizarClick();
    EXPECT_TRUE(msgs.last("Selecciona Incidencia a Modificar"));

    // The department search refuses digits; the empty row chooses nothing.
    ModalScript modal;
    modal.on("f_busqueda_departamentos", [&](QDialog& d) {
        auto& b = static_cast<Tf_busqueda_departamentos&>(d);
        // The accepted letter ends up in upper case; the digit raises the box and leaves the text
        // as it was.
        type(b.edBuscar, "a1");
        EXPECT_EQ(b.edBuscar->text(), "A");
        EXPECT_TRUE(msgs.last("No puedes escribir numeros !"));
        // With no departments to list, the grid still has its heading and one blank row.
        EXPECT_EQ(b.gridBusqueda->rows(), 2);
        b.gridBusqueda->setRow(1);
        b.gridBusquedaDblClick();
        EXPECT_TRUE(b.isVisible());
        // The double click on the blank row left the dialog open, so the script has to close it
        // for the search click to return.
        b.close();
        return b.result();
    });
    open(f_crear_departamentos)->btnBuscarClick();
    // The form is still ready to add, with no key loaded.
    EXPECT_TRUE(f_crear_departamentos->btnAltas->isEnabled());
    EXPECT_EQ(f_crear_departamentos->Edit3->text(), "");

    // Answering no to a department change still clears; to a position change, nothing changes.
    f_crear_departamentos->choose("9", "VENTAS");
    f_crear_departamentos->btnActualizarClick();
    EXPECT_EQ(f_crear_departamentos->edDescripcion->text(), "");
    Tfrm_puestos* p = open(frm_puestos);
    p->Edit1->setText("CHOFER");
    // The key is typed into its box to put the form in the state of a chosen position.
    p->Edit3->setText("9");
    p->btnActualizarClick();
    EXPECT_EQ(p->Edit1->text(), "CHOFER");
}

TEST_F(StaffCatalogs, DateSearchRefusesLetters)
{
    schoolSql("INSERT INTO fechas_inhabiles (dia_festivo, descripcion) VALUES ('2026-12-25', 'NAVIDAD')");
    ModalScript modal;
    modal.on("f_busqueda_fechas_inhabiles", [&](QDialog& d) {
        auto& b = static_cast<Tf_busqueda_fechas_inhabiles&>(d);
        // Kept to show below that refused letters do not move the date.
        const QDate before = b.dtpFecha->date();
        // A letter typed into the box, or into its text part, is refused once.
        for (QWidget* w :
             {static_cast<QWidget*>(b.dtpFecha), static_cast<QWidget*>(b.dtpFecha->findChild<QLineEdit*>())}) {
            // The ASSERT macros return void and cannot be used in a lambda that returns a result,
            // so a missing text part is reported here and then skipped.
            EXPECT_NE(w, nullptr);
            if (!w) continue;
            msgs.clear();
            type(w, "a");
            // The list must hold exactly one text. A key handled by the text part and again by the
            // box around it would show the message twice.
            EXPECT_EQ(msgs.texts(), QStringList({"No puedes escribir letras !"}));
            for (const ui::Message& m : msgs.messages) {
                EXPECT_EQ(m.title, "Aviso");
                EXPECT_EQ(m.icon, ui::Icon::Error);
            }
        }
        msgs.clear();
        type(b.dtpFecha, "Z");
        EXPECT_EQ(msgs.texts(), QStringList({"No puedes escribir letras !"}));
        EXPECT_EQ(b.dtpFecha->date(), before);
        // Digits are the date's own keys: no box.
        msgs.clear();
        // Checks just the absence of a box; what the digit does to the date is not examined.
        type(b.dtpFecha, "1");
        EXPECT_TRUE(msgs.messages.empty());
        b.close();
        return b.result();
    });
    open(f_dias_inhabiles)->btnBuscarClick();
}

TEST_F(StaffCatalogs, CatalogueLists)
{
    // Empty tables print nothing; only the incidents say so.
    for (reports::ReportForm* r : std::initializer_list<reports::ReportForm*>{
             f_reporte_departamentos, f_reporte_puestos, f_reporte_dias_inhabiles, f_reporte_reloj}) {
        // The forms are held by their base type, so the slot is called by name at run time.
        // Renaming it would not stop this line from compiling.
        QMetaObject::invokeMethod(open(r), "btnImprimirClick");
    }
    EXPECT_TRUE(previews.docs.empty());
    EXPECT_TRUE(msgs.messages.empty());
    open(f_reporte_incidencias)->btnImprimirClick();
    EXPECT_TRUE(msgs.last("No se encontraron datos"));
    EXPECT_EQ(msgs.messages.back().title, "Incidencias");
    EXPECT_EQ(msgs.messages.back().icon, ui::Icon::Information);

    // Rows go in out of alphabetical order, so the sorted lists expected below cannot be mere
    // insertion order.
    TestServer::instance().sql(
        QStringLiteral("INSERT INTO departamentos (descripcion) VALUES ('VENTAS'), ('ADMINISTRACION');"
                       "INSERT INTO puestos (descripcion) VALUES ('DIRECTOR'), ('CHOFER');"),
        QStringLiteral("kvr"));
    schoolSql(
        "INSERT INTO incidencias (id_incidencias, clave, incidencia) VALUES (2, 'R', 'RETARDO'), (1, 'F', 'FALTA');"
        "INSERT INTO fechas_inhabiles (dia_festivo, descripcion) VALUES ('2026-12-25', 'NAVIDAD'), "
        "('2026-11-16', 'REVOLUCION');");
    f_reporte_departamentos->btnImprimirClick();
    f_reporte_puestos->btnImprimirClick();
    f_reporte_incidencias->btnImprimirClick();
    open(f_reporte_dias_inhabiles)->btnImprimirClick();
    // Documents stand in the order of the four prints: departments, positions, incidents, days.
    // The earlier prints of empty tables added none, so the indexes start at 0.
    ASSERT_EQ(previews.docs.size(), 4u);
    EXPECT_EQ(previews.docs[0].texts("descripcion"), QStringList({"ADMINISTRACION", "VENTAS"}));
    EXPECT_TRUE(previews.docs[0].texts().contains("REPORTE DE DEPARTAMENTOS"));
    EXPECT_EQ(previews.docs[1].texts("descripcion"), QStringList({"CHOFER", "DIRECTOR"}));
    EXPECT_TRUE(previews.docs[1].texts().contains("Puesto"));
    // F has id 1 and R has id 2, though R was inserted first.
    EXPECT_EQ(previews.docs[2].texts("clave"), QStringList({"F", "R"}));
    // Sorted by date: 16 November comes before 25 December although it was stored second.
    EXPECT_EQ(previews.docs[3].texts("descripcion"), QStringList({"REVOLUCION", "NAVIDAD"}));
    // The expected text goes through the same short date format as the program, so the check does
    // not fix one spelling of the date.
    EXPECT_EQ(previews.docs[3].texts("dia_festivo").first(), platform::shortDate(QDate(2026, 11, 16)));
}

} // namespace
