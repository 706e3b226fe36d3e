// The academics saves that add rows from a press, each with the answer lost
// after the server applied it (the connection cut, or 1180 in place of the
// answer) and then pressed again: stored once, told saved or of unknown
// outcome, never the lost connection or a raw code while stored. None of them
// has a natural key, so each adds its row under the press's save token (a
// transaction whose COMMIT is where the answer is lost).
#include "academics/cadena_fixture.h"
#include "academics/frm_asesorias.h"
#include "academics/frm_catalogo_calificaciones.h"
#include "academics/frm_crear_departamentos.h"
#include "academics/frm_dias_inhabiles.h"
#include "academics/frm_empleados.h"
#include "academics/frm_horarios_admin.h"
#include "academics/frm_incidencias.h"
#include "academics/frm_reloj_checador.h"
#include "academics/puestos.h"
#include "platform/ui/guard.h"
#include "support/commit_answers.h"

using namespace teaching_chain_test;
using namespace testsupport;

namespace {

// Supplies the parts from which the tables below build each save: press() for the click and its
// messages, rows() and groupRows() for what is stored, and the clearing helpers that let a case
// start from nothing.
class AcademicsSaves : public TeachingChain {
protected:
    void SetUp() override
    {
        TeachingChain::SetUp();
        // The service sheet case picks its school cycle by index 0, so at least one cycle has to
        // be stored before the employees form is opened.
        TestServer::instance().sql(QStringLiteral("INSERT INTO cat_ciclos (ciclo) VALUES ('2025-2026'), ('2026-2027')"),
                                   QStringLiteral("aulario"));
    }
    // One press of a button: what the user is told, "(nothing told)" when a
    // save that went through says nothing.
    std::function<QStringList()> press(std::function<void()> click)
    {
        // The click is only wrapped here and runs when the returned function is called, so one
        // press can be repeated. It holds a pointer to the fixture and must not outlive the test.
        // Clearing the messages first keeps the answer to a second press apart from the answer to
        // the first.
        return [this, click] {
            msgs.clear();
            ui::guarded([&] { click(); });
            return msgs.texts().isEmpty() ? QStringList{kSilent} : msgs.texts();
        };
    }
    static QStringList rows(const QString& select) { return schoolRows(select); }
    // Reads from the group connection and returns one text per row with the columns joined by a
    // bar; no rows give an empty list. Two stored copies of a record show up as two entries.
    static QStringList groupRows(const QString& select)
    {
        QStringList l;
        db::Query q(dm->CONEXION_KVR);
        q.sql(select).open();
        for (; !q.eof(); q.next()) {
            QStringList r;
            for (int c = 0; c < q.columnCount(); ++c) r << q.field(c).str();
            l << r.join(QLatin1Char('|'));
        }
        return l;
    }
    static void clearSchool(const char* table)
    {
        // The audit log and the save tokens go together with the table, so neither an old audit
        // row nor the token of an earlier press can affect the next case. The table name is put
        // into the SQL as it stands and has to be a plain identifier from the test.
        schoolSql(QStringLiteral("DELETE FROM %1; DELETE FROM log; DELETE FROM save_tokens").arg(QLatin1String(table)));
    }
    static void clearGroup(const char* table)
    {
        // The tokens are deleted in the same database as the catalogue, while the audit log is in
        // the school database and needs a separate statement.
        TestServer::instance().sql(QStringLiteral("DELETE FROM %1; DELETE FROM save_tokens").arg(QLatin1String(table)),
                                   QStringLiteral("kvr"));
        schoolSql(QStringLiteral("DELETE FROM log"));
    }
    // Appended to the stored rows in several cases, so that a single comparison covers the record
    // and its audit entry: a record stored once but logged twice fails as well.
    static QStringList audit() { return schoolRows("SELECT modulo, tipo_mov FROM log"); }
    // Stands in for an empty list of messages, so a silent save can be named in a table as its
    // expected answer.
    inline static const QString kSilent = QStringLiteral("(nothing told)");
};

TEST_F(AcademicsSaves, SchoolSavesWithoutAKeyAreStoredOnce)
{
    // The relay sits on the school connection and has to live until the end of the test, because
    // expectStoredOnceWhenAnswerLost works through it.
    ThroughRelay school(dm->CONEXION_COLEGIO);
    // The employees form is opened once, outside the table, and its pointer is copied into the
    // lambdas. The other cases open their form while they prepare.
    Tf_empleados* employees = open(f_empleados);
    // Each entry gives a name, the preparation, the press, the query for what is stored and the
    // messages of a normal save. Nothing runs while the table is built. A preparation empties the
    // tables before it opens and fills the form, so it can be repeated and leaves the same input
    // ready each time.
    const std::vector<PressedSave> saves = {
        {"an advising file",
         [this] {
             clearSchool("asesorias");
             open(f_asesorias);
             f_asesorias->Edit1->setText(QStringLiteral("ALUMNO DE PASO"));
             f_asesorias->Edit7->setText(QStringLiteral("ANA LOPEZ RUIZ"));
             f_asesorias->Edit4->setText(QStringLiteral("NO ENTREGA TAREAS"));
             f_asesorias->Edit5->setText(QStringLiteral("PSICOLOGIA"));
             // Dates are fixed values rather than today's, so the input does not change with the
             // day on which the test runs.
             f_asesorias->DateTimePicker1->setDate(QDate(2026, 9, 14));
             f_asesorias->Memo1->setPlainText(QStringLiteral("CITA CON PADRES"));
             f_asesorias->Memo2->setPlainText(QStringLiteral("MATEMATICAS"));
             f_asesorias->Memo3->setPlainText(QStringLiteral("OBSERVA"));
         },
         press([] { f_asesorias->btnAltasClick(); }),
         [] { return rows("SELECT alumno, maestro, problema, fecha, observacion FROM asesorias") + audit(); },
         {QStringLiteral("Expediente guardado !")}},
        {"a grade of the scale",
         [this] {
             clearSchool("calificaciones");
             open(f_catalogo_calificaciones)->FormShow();
             f_catalogo_calificaciones->Edit1->setText(QStringLiteral("5"));
             // The type is chosen by its text and not by a fixed position; findText gives -1 if
             // the text is absent, which would leave the box without a choice.
             f_catalogo_calificaciones->ComboBox1->setCurrentIndex(
                 f_catalogo_calificaciones->ComboBox1->findText(QStringLiteral("Reprobatoria")));
             f_catalogo_calificaciones->Edit2->setText(QStringLiteral("0"));
             f_catalogo_calificaciones->Edit3->setText(QStringLiteral("59.9"));
             f_catalogo_calificaciones->RadioButton1->setChecked(true);
         },
         press([] { f_catalogo_calificaciones->btnAltasClick(); }),
         [] { return rows("SELECT calificacion, tipo, porBajo, porAlto, asesoria FROM calificaciones") + audit(); },
         {QStringLiteral("Calificación insertada correctamente !")}},
        {"an entry of the service sheet",
         [employees] {
             clearSchool("hoja_servicio");
             // The employee is loaded first, because the new entry is stored under that employee's
             // id, which the query below reads back.
             employees->llenar_datos(QStringLiteral("2"));
             employees->pcHoja->setCurrentIndex(1);
             employees->fecha_registroH->setDate(QDate(2026, 9, 1));
             employees->cmbCicloH->setCurrentIndex(0);
             employees->cmbActividadH->setCurrentText(QStringLiteral("RECONOCIMIENTO"));
             employees->tDetalleH->setPlainText(QStringLiteral("mejor maestro"));
         },
         press([employees] { employees->btnGuardarHistorialClick(); }),
         [] {
             // Only the entry itself is compared here, without the audit log, and the save is
             // expected to say nothing when it succeeds.
             return rows("SELECT id_empleado, fecha_registro, ciclo_escolar, actividad, detalles FROM hoja_servicio");
         },
         {kSilent}},
        {"an incident",
         [this] {
             clearSchool("incidencias");
             open(Form_incidencias);
             Form_incidencias->txt_clave->setText(QStringLiteral("FJ"));
             Form_incidencias->txt_incidencia->setText(QStringLiteral("FALTA JUSTIFICADA"));
         },
         press([] { Form_incidencias->btnGuardarClick(); }),
         [] { return rows("SELECT clave, incidencia FROM incidencias"); },
         {QStringLiteral("Incidencia Registrada Exitosamente")}},
        {"a holiday",
         [this] {
             clearSchool("fechas_inhabiles");
             open(f_dias_inhabiles);
             f_dias_inhabiles->dtpFecha->setDate(QDate(2026, 12, 25));
             f_dias_inhabiles->edDescripcion->setText(QStringLiteral("NAVIDAD"));
         },
         press([] { f_dias_inhabiles->btnAltasClick(); }),
         [] { return rows("SELECT dia_festivo, descripcion FROM fechas_inhabiles") + audit(); },
         {QStringLiteral("Fecha capturada correctamente !")}},
        {"an administrative schedule",
         [this] {
             clearSchool("cat_hr_admin");
             Tf_horarios_admin* f = open(f_horarios_admin);
             f->txt_clave->setText(QStringLiteral("H1"));
             f->txt_nombre->setText(QStringLiteral("TURNO MATUTINO"));
             // The form takes hours and minutes in separate boxes, while the stored schedule is
             // read back as one entry and one exit value.
             f->cmbHrEntrada->setCurrentText(QStringLiteral("07"));
             f->cmbMinEntrada->setCurrentText(QStringLiteral("00"));
             f->cmbHrSalida->setCurrentText(QStringLiteral("15"));
             f->cmbMinSalida->setCurrentText(QStringLiteral("00"));
         },
         press([] { f_horarios_admin->btnGuardarClick(); }),
         [] { return rows("SELECT clave, nombre, hr_entrada, hr_salida FROM cat_hr_admin"); },
         {QStringLiteral("Registro Guardado Exitosamente ")}},
        {"a time clock",
         [this] {
             clearSchool("reloj_checador");
             open(f_reloj_checador);
             f_reloj_checador->Edit1->setText(QStringLiteral("ENTRADA"));
             f_reloj_checador->JvIPAddress1->setText(QStringLiteral("192.1.1.1"));
             f_reloj_checador->Edit3->setText(QStringLiteral("4370"));
         },
         press([] { f_reloj_checador->btnAltasClick(); }),
         [] { return rows("SELECT nombre, ip, puerto, tipoReloj FROM reloj_checador") + audit(); },
         {QStringLiteral("Reloj checador insertado correctamente !")}},
    };
    // The work happens in this call: it prepares, presses and reads each entry of the table, so a
    // failure here belongs to one of the named saves and not to the building of the list.
    expectStoredOnceWhenAnswerLost(school.relay, saves);
}

// The department and position catalogues live in the group database.
TEST_F(AcademicsSaves, GroupCataloguesWithoutAKeyAreStoredOnce)
{
    // The relay is placed on the group connection this time, since that is where these two
    // catalogues are stored. Their audit rows are still read from the school database, so each
    // comparison spans both databases.
    ThroughRelay group(dm->CONEXION_KVR);
    const std::vector<PressedSave> saves = {
        {"a department",
         [this] {
             // Clears the group table with its tokens and the school's log before the form is
             // opened, so the description typed below is the only one that can be found
             // afterwards.
             clearGroup("departamentos");
             open(f_crear_departamentos);
             f_crear_departamentos->edDescripcion->setText(QStringLiteral("CONTABILIDAD"));
         },
         press([] { f_crear_departamentos->btnAltasClick(); }),
         [] { return groupRows(QStringLiteral("SELECT descripcion FROM departamentos")) + audit(); },
         {QStringLiteral("Descripcion capturada correctamente !")}},
        {"a position",
         [this] {
             clearGroup("puestos");
             open(frm_puestos);
             frm_puestos->Edit1->setText(QStringLiteral("COORDINADOR"));
         },
         press([] { frm_puestos->btnAltasClick(); }),
         [] { return groupRows(QStringLiteral("SELECT descripcion FROM puestos")) + audit(); },
         {QStringLiteral("Puesto insertado correctamente !")}},
    };
    // Both saves meet the lost answer on the group connection, so the rule of storing once is
    // checked there as well as in the school database.
    expectStoredOnceWhenAnswerLost(group.relay, saves);
}

} // namespace
