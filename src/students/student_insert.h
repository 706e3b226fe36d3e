#pragma once
// The new-student save: the checks of the student form's data, the insert of
// the student with its bank references, delivered documents, family figures
// and first enrolment-history row, all in one transaction on the school
// connection. Also the types and checks the student update shares
// (students/updateStudent.h). Values are the texts the form shows and enter
// SQL as bound parameters. A refusal is returned before anything is written;
// database errors are thrown (db::Error) and leave nothing written; a birth
// date the calendar lacks throws std::invalid_argument before any write.
#include "core/audit_log.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "students/references.h"
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace students {

// What the student form holds when it saves.
struct StudentCapture {
    QString matricula;                     // tmatricula
    QString apellidop, apellidom, nombres; // as typed
    QString curp;                          // tcurp
    QString dia, mes, ano;                 // birth lists; empty when not chosen
    QString sexo, ciudad_nacimiento;       // empty when not chosen
    QString grupo;                         // tgrupo (the group's name shown)
    QString nivel;                         // tnivel (the level's description shown)
    QString id_grupo;                      // new student: id_grupook; update: id_grupo
    QString id_grado, id_nivel;            // the form's public fields (update)
    QString ciclo_escolar;                 // the enrolment cycle shown
    QString ciclo_reinscripcion;           // text of the re-enrolment list ("Selecciona un ciclo": none)
    QString tipo_insc, status;             // texts of the type and status lists
    QString beca_sep;                      // "SI" / "NO"
    QString descuento_beca, autoriza, descuento_empresa, descripcion;
    bool beca_inscripcion = false;
    QString id_padre;
    bool estancia = false, comedor = false;
    QString dias_recargos; // empty when none is chosen
    QString esc_procedencia, esc_publica, ult_promedio;
    QDate fecha_inscripcion, fecha_reinscripcion;
    QString observaciones;
    QString factura, cliente_fiscal, pass_fact, folio_reloj;
    QStringList delivered; // "Documentos Entregados"
    bool ahorro = false;   // savings by bank transfer
    QString banco_ahorro, clabe_ahorro, titular_ahorro;
    QString referencia, referencia_libros, referencia_uniformes; // the three edits (update)
    // The clinical page's save (update only): called with the matricula right
    // after the student's row is written, inside the same transaction, so a
    // failure leaves the student unchanged. Empty: the page is not stored.
    std::function<void(const QString& matricula)> inserta_actualiza_HClinico;
};

// The session values the saves use.
struct SaveContext {
    QString id_usuario;
    QString ciclo_sesion; // sesion.ciclo_escolar
    QString homoclave;
    QDate fecha_sistema;
    // The audit log of the new student's "ALTAS" row, written inside the
    // save's transaction (stored with the student or not at all); empty: none.
    core::AuditLog log = {};
};

// A refusal: the message (title "Alumnos"), the page to show (-1: stay) and
// the objectName of the control to focus (empty: none).
struct Rejection {
    QString content;
    int currentPage = -1;
    QString focus;
    bool activa_cliente_fiscal = false; // enable and whiten tcliente_fiscal
};

struct AddDone {
    QString matricula; // the number the database gave
    StudentReferences references;
    QString hermanos; // the family's children count now
    QString id_grado, id_nivel;
};

struct AddResult {
    std::optional<Rejection> rejection;
    AddDone alta;
    bool alreadySaved = false; // stored by an earlier press of the same token
};

// Runs under the press's save token (db::saveOnce), looked up before the
// checks: a press that meets its own earlier save (stored under an unknown
// outcome) answers that student as saved (alreadySaved), writing nothing. An
// empty token draws one (a press of its own). A save not known stored throws
// a db::Error: the lost connection (nothing stored) or of unknown outcome.
AddResult addStudent(db::Connection& conn, const StudentCapture& c, const SaveContext& s, QString token = {});
// What identifies one new student for its token: what the form captured.
QString content(const StudentCapture& c);

} // namespace students

// ---- Shared by both saves ----

inline const QString kNoReEnrolmentCycle = QStringLiteral("Selecciona un ciclo");
inline const QString kForeignCurp = QStringLiteral("EXTRANJERO");

namespace students {

// The required fields in the form's order; isNew chooses the new-student
// variants (focus on tmatricula, the CURP look-up's not-found texts refused,
// focus on tcliente_fiscal) over the update's.
std::optional<Rejection> checkRequired(const StudentCapture& c, bool isNew);

// Discounts must be numbers from 0 to 100.
std::optional<Rejection> checkDiscounts(const StudentCapture& c);

// Whether the level named level has a fee plan for the cycle.
bool hasFeePlan(db::Query& q, const QString& level, const QString& cycle);

// Whether a row with that id exists in datos_padres / cat_datos_fiscales.
bool familyExists(db::Query& q, const QString& id);
bool fiscalCustomerExists(db::Query& q, const QString& id);

// The birth date of the three lists; throws std::invalid_argument for a day
// the month lacks.
QDate fecha_nacimiento(const StudentCapture& c);

// The age rule of the level for the birth date on the working date.
std::optional<Rejection> checkAgeOnSave(const StudentCapture& c, const QString& levelId, const QDate& today);

// The family's children at school: its students not dropped ("Reactivar"
// counts) whose ciclo_escolar is the session's cycle or whose column
// cycleColumn equals listCycle; salvo (a matricula) is left out.
int countSiblings(db::Query& q, const QString& idPadre, const QString& sessionCycle, const char* cycleColumn,
                  const QString& listCycle, const QString& salvo = {});

// sorteo "1" on the student when it is itself counted as countSiblings counts.
void markRaffle(db::Query& q, const QString& enrolment, const QString& sessionCycle, const char* cycleColumn,
                const QString& listCycle);

// Locks the family row for the rest of the transaction, so that two saves
// into one family count one after the other. False when there is no such row
// (another workstation deleted the family): nothing may be saved into it.
// Taken before any plain read of the transaction, so that the transaction's
// snapshot holds what the saves of that family committed before it.
bool lockFamily(db::Query& q, const QString& idPadre);

// Text bound as NULL when empty (numeric and date columns).
db::Value textOrNull(const QString& t);

// Binds the columns the new-student insert and the update write alike from
// the form's capture (":apellidop" ... ":beca_insc").
void bindStudentData(db::Query& q, const StudentCapture& c, const QDate& birth, const QString& reinsc);

} // namespace students
