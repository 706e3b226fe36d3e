/*
 * Checks a captured student and stores it with everything that belongs to it: bank references,
 * delivered documents, family data, raffle mark and enrolment history. addStudent runs the checks
 * from the cheapest to those that need the database, and the first failure comes back as a
 * Rejection with its text, page and field to focus. The writes then run inside db::saveOnce under
 * a save token, so a repeated press or a rerun after a lock conflict does not store the student
 * twice. Values worked out before the writes, such as the group's level, are kept and restored at
 * the start of each run.
 */
#include "students/student_insert.h"
#include "core/check_digits.h"
#include "core/validation.h"
#include "platform/db/error.h"
#include "platform/db/retry.h"
#include "platform/db/save_token.h"
#include "platform/errors.h"
#include "platform/money.h"
#include "students/documents.h"
#include "students/frm_alumnos_comun.h"
#include "students/student_rules.h"
#include <stdexcept>

namespace {

// Shared by the check before the save and by the duplicate key met during the insert, so the user
// reads the same words in both cases.
const QString kCurpExists = QStringLiteral("El Alumno ya fue dado de alta, La CURP ya existe");
const QString kNamesExist = QStringLiteral("El Alumno ya fue dado de alta, Los nombres y apellidos ya existen");

// A CURP already stored for another student, or a foreign student of the same
// names: every stored row of that CURP is looked at.
std::optional<students::Rejection> checkDuplicate(db::Query& q, const students::StudentCapture& c)
{
    const QString curp = c.curp.trimmed();
    q.sql(QStringLiteral("SELECT curp, apellidop, apellidom, nombres FROM alumnos WHERE curp = :c"));
    q.param(":c", curp);
    q.open();
    std::optional<students::Rejection> r;
    // Several students can hold kForeignCurp, so one such row proves nothing and the loop goes on
    // until the names match too. A row with any other CURP is a duplicate at once, whatever its
    // names.
    for (; !q.eof() && !r; q.next()) {
        if (q.field("curp").str().trimmed().compare(kForeignCurp, Qt::CaseInsensitive) != 0)
            r = students::Rejection{kCurpExists, 0, QStringLiteral("tcurp")};
        else if (q.field("apellidop").str() == c.apellidop && q.field("apellidom").str() == c.apellidom
                 && q.field("nombres").str() == c.nombres)
            r = students::Rejection{kNamesExist, 0, QStringLiteral("tapellidop")};
    }
    q.close();
    return r;
}

} // namespace

namespace students {

// Turns blank text into SQL NULL and trims the rest: "  " gives NULL and " 12 " gives "12". It
// serves columns such as id_grupo and the discounts, where an empty text would not mean "none".
db::Value textOrNull(const QString& t)
{
    const QString s = t.trimmed();
    if (s.isEmpty()) return nullptr;
    return s;
}

// Binds only the values named here, after q.sql has set a statement with all these placeholders.
// The caller binds the rest; the insert in addStudent adds the CURP, level, grade, cycle, family
// and dates. A new column needs its placeholder in the statement as well as its line here.
void bindStudentData(db::Query& q, const StudentCapture& c, const QDate& birth, const QString& reinsc)
{
    q.param(":apellidop", c.apellidop);
    q.param(":apellidom", c.apellidom);
    q.param(":nombres", c.nombres);
    q.param(":sexo", c.sexo);
    q.param(":ciudad", c.ciudad_nacimiento);
    q.param(":nacimiento", birth);
    q.param(":grupo", textOrNull(c.id_grupo));
    q.param(":reinsc", reinsc);
    q.param(":beca_sep", c.beca_sep);
    q.param(":beca_emp", c.autoriza);
    q.param(":desc_sep", textOrNull(c.descuento_beca));
    q.param(":desc_emp", textOrNull(c.descuento_empresa));
    q.param(":descripcion", c.descripcion);
    q.param(":tipo", c.tipo_insc);
    q.param(":status", c.status);
    q.param(":estancia", c.estancia ? 1 : 0);
    q.param(":comedor", c.comedor ? 1 : 0);
    q.param(":procedencia", c.esc_procedencia);
    q.param(":publica", c.esc_publica);
    q.param(":factura", c.factura);
    q.param(":promedio", c.ult_promedio);
    q.param(":observaciones", c.observaciones);
    q.param(":fiscal", textOrNull(c.cliente_fiscal));
    q.param(":folio", c.folio_reloj);
    q.param(":beca_insc", c.beca_inscripcion ? 1 : 0);
}

std::optional<Rejection> checkRequired(const StudentCapture& c, bool isNew)
{
    const QString curp = c.curp.trimmed();
    // The two "CURP NO ENCONTRADO" texts count as empty only for a new student; on a change they
    // pass as a filled CURP.
    const bool curpEmpty =
        curp.isEmpty()
        || (isNew && (curp == QLatin1String("CURP NO ENCONTRADO.") || curp == QLatin1String("CURP NO ENCONTRADO!!!")));
    // The order of the rules is the order in which the user meets them, since only the first
    // failure is reported. The number is the page that goes with the field to focus, and an empty
    // focus names no field.
    const struct {
        bool failure;
        const char* content;
        int currentPage;
        const char* focus;
    } rules[] = {
        {core::isBlank(c.matricula), "La matricula del alumno no puede estar vacia", 0, isNew ? "tmatricula" : ""},
        {core::isBlank(c.apellidop), "El apellido paterno del alumno no puede estar vacio", 0, "tapellidop"},
        {core::isBlank(c.nombres), "El nombre del alumno no puede estar vacio", 0, "tnombre"},
        {curpEmpty, "La CURP del alumno no puede estar vacia", 0, "tcurp"},
        {c.dia.isEmpty() || c.mes.isEmpty() || c.ano.isEmpty(),
         "La fecha de nacimiento del alumno no puede estar vacio", 0, "Combodia"},
        {c.sexo.isEmpty(), "El sexo del alumno no puede estar vacio", 0, "ComboSexo"},
        {core::isBlank(c.grupo), "El Grupo no puede estar vacio", 0, "bbuscar_grupo"},
        {c.tipo_insc.isEmpty(), "El Tipo de inscripción no puede estar vacio", 0, "Combotipo_inscripcion"},
        {c.beca_sep == QLatin1String("SI") && core::isBlank(c.descuento_beca),
         "El descuento de la beca SEP no puede estar vacio", 0, "tdescuento_beca"},
        {!c.autoriza.isEmpty() && core::isBlank(c.descuento_empresa), "El descuento de la Empresa no puede estar vacio",
         0, "tdescuento_empresa"},
        {core::isBlank(c.id_padre), "El id del padre no puede estar vacio", 1, "tid_padre"},
        {c.factura == QLatin1String("SI") && core::isBlank(c.cliente_fiscal), "El Cliente Fiscal no puede estar vacio",
         2, isNew ? "tcliente_fiscal" : ""},
    };
    for (const auto& r : rules)
        if (r.failure) {
            Rejection x{QString::fromUtf8(r.content), r.currentPage, QString::fromLatin1(r.focus)};
            // The only rule on page 2 is the missing fiscal customer, so this flag is set for that
            // case alone, and only for a student already stored.
            x.activa_cliente_fiscal = !isNew && x.currentPage == 2;
            return x;
        }
    return std::nullopt;
}

std::optional<Rejection> checkDiscounts(const StudentCapture& c)
{
    // A discount is hundredths of a percent here: 0 to 10000.
    const auto outside = [](const QString& t) {
        // Blank passes here because checkRequired already refuses a missing discount where one is
        // needed.
        if (core::isBlank(t)) return false;
        const auto m = platform::Money::parse(t);
        // "12.50" is 1250 and passes, "100" is 10000 and is the highest accepted, and "100.01" is
        // 10001 and is refused. A comma is refused whatever the parser makes of it, because the
        // text itself, not the parsed amount, is bound to the column.
        return !m || m->cents() < 0 || m->cents() > 10000 || t.contains(QLatin1Char(','));
    };
    // Each discount is checked only while it applies: the SEP one when beca_sep is "SI", the
    // company one when autoriza is filled.
    if (c.beca_sep == QLatin1String("SI") && outside(c.descuento_beca))
        return Rejection{QStringLiteral("El descuento de la beca SEP debe estar entre 0 y 100"), 0,
                         QStringLiteral("tdescuento_beca")};
    if (!c.autoriza.isEmpty() && outside(c.descuento_empresa))
        return Rejection{QStringLiteral("El descuento de la Empresa debe estar entre 0 y 100"), 0,
                         QStringLiteral("tdescuento_empresa")};
    return std::nullopt;
}

// The level is matched by its description, not its key, so the caller passes the level's text. One
// row is enough to answer yes.
bool hasFeePlan(db::Query& q, const QString& level, const QString& cycle)
{
    q.sql(QStringLiteral("SELECT 1 FROM relacion_nivel_cuotas_concepto r JOIN niveles n ON r.id_nivel = n.idniveles "
                         "WHERE n.descripcion = :n AND r.ciclo_actual = :c LIMIT 1"));
    q.param(":n", level);
    q.param(":c", cycle);
    q.open();
    const bool any = !q.eof();
    q.close();
    return any;
}

namespace {
// Tells whether the given table has a row with that trimmed id; both callers here ask about tables
// other than alumnos. The table name goes into the text because SQL cannot bind an identifier as a
// parameter.
bool studentExistsForAdd(db::Query& q, const QString& table, const QString& id)
{
    // tabla is one of two fixed names, never user input.
    q.sql(QStringLiteral("SELECT 1 FROM %1 WHERE id = :id").arg(table));
    q.param(":id", id.trimmed());
    q.open();
    const bool any = !q.eof();
    q.close();
    return any;
}
} // namespace

bool familyExists(db::Query& q, const QString& id)
{
    return studentExistsForAdd(q, QStringLiteral("datos_padres"), id);
}
bool fiscalCustomerExists(db::Query& q, const QString& id)
{
    return studentExistsForAdd(q, QStringLiteral("cat_datos_fiscales"), id);
}

// Throws when the three parts make no valid date, instead of answering a Rejection. addStudent
// calls it after checkRequired has refused empty parts and before any write, so the exception
// leaves nothing stored.
QDate fecha_nacimiento(const StudentCapture& c)
{
    const QDate d = listsDate(c.dia, c.mes, c.ano);
    if (!d.isValid())
        throw errors::Refused<std::invalid_argument>(
            QStringLiteral("'%1/%2/%3' no es una fecha válida").arg(c.dia, c.mes, c.ano));
    return d;
}

std::optional<Rejection> checkAgeOnSave(const StudentCapture& c, const QString& levelId, const QDate& today)
{
    // A level that is empty or not a number becomes 0 here, so allowedAge decides on level 0. An
    // invalid birth date throws out of this check as well.
    if (allowedAge(fecha_nacimiento(c), today, levelId.toInt())) return std::nullopt;
    return Rejection{QStringLiteral("El alumno no puede inscribirse ya que no cuenta con la edad requerida"), 0, {}};
}

// Counts the family's students in either of the two cycles, leaving out those with status 'Baja'
// and, by the rules of SQL comparison, those whose status is NULL. The student being saved counts
// too once its row is inserted, unless salvo names its matricula.
int countSiblings(db::Query& q, const QString& idPadre, const QString& sessionCycle, const char* cycleColumn,
                  const QString& listCycle, const QString& salvo)
{
    // cycleColumn is "ciclo_escolar" or "ciclo_reinsc", never user input.
    q.sql(QStringLiteral("SELECT COUNT(*) AS n FROM alumnos WHERE id_papa = :p AND status <> 'Baja' "
                         "AND (ciclo_escolar = :cs OR %1 = :cl)")
              .arg(QLatin1String(cycleColumn))
          + (salvo.isEmpty() ? QString() : QStringLiteral(" AND matricula <> :salvo")));
    q.param(":p", idPadre.trimmed());
    q.param(":cs", sessionCycle);
    q.param(":cl", listCycle);
    // Bound only when the statement above was given the :salvo condition.
    if (!salvo.isEmpty()) q.param(":salvo", salvo);
    q.open();
    const int n = q.eof() ? 0 : int(q.field("n").integer());
    q.close();
    return n < 0 ? 0 : n;
}

// Repeats the cycle and status conditions of countSiblings, because a count of 1 does not say
// which child was counted. If the one counted child is an older sibling and this student's cycle
// matches neither value, the update touches no row.
void markRaffle(db::Query& q, const QString& enrolment, const QString& sessionCycle, const char* cycleColumn,
                const QString& listCycle)
{
    // Only when this student is the one counted child. cycleColumn is fixed text.
    q.sql(QStringLiteral("UPDATE alumnos SET sorteo = '1' WHERE matricula = :m AND status <> 'Baja' "
                         "AND (ciclo_escolar = :cs OR %1 = :cl)")
              .arg(QLatin1String(cycleColumn)));
    q.param(":m", enrolment);
    q.param(":cs", sessionCycle);
    q.param(":cl", listCycle);
    q.exec();
}

// The lock lasts until the surrounding transaction ends, not until q.close, so it has to be taken
// inside one. Saves that take it for the same family wait for each other, which keeps the sibling
// count and hermanos from being worked out by two of them at once.
bool lockFamily(db::Query& q, const QString& idPadre)
{
    q.sql(QStringLiteral("SELECT id FROM datos_padres WHERE id = :id FOR UPDATE"));
    q.param(":id", idPadre.trimmed());
    q.open();
    const bool any = !q.eof();
    q.close();
    return any;
}

// Joins the captured values into one text in a fixed order. The separators keep neighbours apart:
// "AB" and "C" give a different text from "A" and "BC", and the delivered documents have a
// separator of their own inside their field. A field added to StudentCapture shows up here only if
// it is added to the list.
QString content(const StudentCapture& c)
{
    QStringList v{c.matricula,
                  c.apellidop,
                  c.apellidom,
                  c.nombres,
                  c.curp,
                  c.dia,
                  c.mes,
                  c.ano,
                  c.sexo,
                  c.ciudad_nacimiento,
                  c.grupo,
                  c.nivel,
                  c.id_grupo,
                  c.id_grado,
                  c.id_nivel,
                  c.ciclo_escolar,
                  c.ciclo_reinscripcion,
                  c.tipo_insc,
                  c.status,
                  c.beca_sep,
                  c.descuento_beca,
                  c.autoriza,
                  c.descuento_empresa,
                  c.descripcion,
                  c.id_padre,
                  c.dias_recargos,
                  c.esc_procedencia,
                  c.esc_publica,
                  c.ult_promedio,
                  c.fecha_inscripcion.toString(Qt::ISODate),
                  c.fecha_reinscripcion.toString(Qt::ISODate),
                  c.observaciones,
                  c.factura,
                  c.cliente_fiscal,
                  c.pass_fact,
                  c.folio_reloj,
                  c.delivered.join(QChar(0x1e)),
                  c.banco_ahorro,
                  c.clabe_ahorro,
                  c.titular_ahorro};
    for (const bool b : {c.beca_inscripcion, c.estancia, c.comedor, c.ahorro}) v << QString::number(int(b));
    return v.join(QChar(0x1f));
}

namespace {
// The student an earlier press of the token stored, as its save answered it.
AddResult storedBefore(db::Query& q, const QString& enrolment)
{
    // Without a row for that number the answer is still alreadySaved, with the rest left empty.
    // The LEFT JOIN keeps the student even if the family row is gone. hermanos is the family's
    // present count, which may have changed since the save.
    AddResult r;
    r.alreadySaved = true;
    q.sql(QStringLiteral("SELECT a.matricula, a.referencia, a.referencia_libros, a.referencia_uniformes, a.id_grado, "
                         "a.id_nivel, p.hermanos FROM alumnos a LEFT JOIN datos_padres p ON p.id = a.id_papa "
                         "WHERE a.matricula = :m"));
    q.param(":m", enrolment);
    q.open();
    if (!q.eof()) {
        r.alta.matricula = q.field("matricula").str();
        r.alta.references = {q.field("referencia").str(), q.field("referencia_libros").str(),
                             q.field("referencia_uniformes").str()};
        r.alta.id_grado = q.field("id_grado").str();
        r.alta.id_nivel = q.field("id_nivel").str();
        r.alta.hermanos = q.field("hermanos").str();
    }
    q.close();
    return r;
}
} // namespace

// Answers either a rejection, with nothing stored, or the stored student's number, references,
// grade, level and sibling count. Database errors and an invalid birth date are thrown. For a
// later press to be recognised, the caller has to pass the same token again; one made here is not
// handed back.
AddResult addStudent(db::Connection& conn, const StudentCapture& c, const SaveContext& s, QString token)
{
    AddResult r;
    db::Query q(conn);
    // Records the rejection in r and returns a copy of it. The checks return that copy, while the
    // save below ignores it and relies on r itself.
    const auto rejection = [&r](Rejection x) {
        r.rejection = std::move(x);
        return r;
    };
    if (token.isEmpty()) token = db::newSaveToken();
    // A press after an unknown outcome meets its own student before the
    // checks, which would refuse it as a CURP already registered.
    if (const qint64 saved = db::savedDocument(conn, token)) return storedBefore(q, QString::number(saved));

    // This goes first because later steps count on its result: checkDiscounts lets blanks pass and
    // fecha_nacimiento throws on empty parts.
    if (auto x = checkRequired(c, true)) return rejection(*x);
    if (auto x = checkDiscounts(c)) return rejection(*x);
    if (!familyExists(q, c.id_padre))
        return rejection({QStringLiteral("El Id del Padre de familia no existe"), 1, QStringLiteral("tid_padre")});
    if (c.factura == QLatin1String("SI") && !fiscalCustomerExists(q, c.cliente_fiscal))
        return rejection({QStringLiteral("El Id del Cliente Fiscal no existe"), 2, QStringLiteral("tcliente_fiscal")});
    if (auto x = checkDuplicate(q, c)) return rejection(*x);
    if (!hasFeePlan(q, c.nivel, c.ciclo_escolar))
        return rejection({QStringLiteral("Las cuotas del nivel no han sido generadas"), -1, {}});

    // The group's own grade and level replace the captured ones when the group is found. This has
    // to precede the age check, which goes by the level, and the insert, which stores both.
    r.alta.id_grado = c.id_grado;
    r.alta.id_nivel = c.id_nivel;
    if (const auto g = readGroup(q, c.id_grupo)) {
        r.alta.id_grado = g->idgrado;
        r.alta.id_nivel = g->idnivel;
    }
    const QDate birth = fecha_nacimiento(c);
    if (auto x = checkAgeOnSave(c, r.alta.id_nivel, s.fecha_sistema)) return rejection(*x);

    // The bank rule is tried on the school code before anything is written:
    // a character it cannot weigh stops the save with the rule's own words.
    const std::optional<QString> bank = cycleBank(q, s.ciclo_sesion);
    // Number 1 stands in for the matricula, which is known only after the insert. Without a bank
    // for the session's cycle there is no trial, and the references stay empty.
    if (bank) {
        try {
            (void)studentReferences(*bank, s.homoclave, QStringLiteral("1"));
        } catch (const core::CheckDigitError& e) {
            return rejection({errors::userText(e), 0, {}});
        }
    }

    // The list's "no cycle" entry is stored as an empty text, not as its caption.
    const QString reinsc = c.ciclo_reinscripcion == kNoReEnrolmentCycle ? QString() : c.ciclo_reinscripcion;
    const QDate enrolment = c.fecha_inscripcion;

    // Run again whole when another workstation's save met this one on a lock,
    // under the same token (db::saveOnce), so the student is stored once.
    const AddResult antes = r;
    const db::SaveOutcome o = db::saveOnce(conn, token, QStringLiteral("alumno"), [&](db::Connection&) -> qint64 {
        // An earlier run that was undone may have left its number, references or rejection in r,
        // so each run starts again from the checked state.
        r = antes;
        // The family checked above may have been deleted since: the locked row decides.
        if (!lockFamily(q, c.id_padre)) {
            rejection({QStringLiteral("El Id del Padre de familia no existe"), 1, QStringLiteral("tid_padre")});
            // Returning 0 tells saveOnce that the save was refused; any stored student returns its
            // own number.
            return 0;
        }
        q.sql(QStringLiteral(
            "INSERT INTO alumnos (apellidop, apellidom, nombres, sexo, ciudad_nacimiento, fecha_nacimiento, curp, "
            "id_nivel, id_grado, id_grupo, ciclo_escolar, ciclo_reinsc, aut_beca_sep, aut_beca_emp, "
            "descuento_beca_sep, descuento_beca_emp, descripcion, tipo_insc, status, id_papa, correo_sistema, password, "
            "estancia, comedor, dias_recargos, esc_procedencia, esc_publica, factura, ult_promedio, fecha_inscripcion, "
            "fecha_reinscripcion, observaciones, cliente_fiscal, folio_reloj_checador, fecha_comedor, beca_inscripcion) "
            "VALUES (:apellidop, :apellidom, :nombres, :sexo, :ciudad, :nacimiento, :curp, :nivel, :grado, :grupo, "
            ":ciclo, :reinsc, :beca_sep, :beca_emp, :desc_sep, :desc_emp, :descripcion, :tipo, :status, :papa, '', '', "
            ":estancia, :comedor, NULL, :procedencia, :publica, :factura, :promedio, :inscripcion, :reinscripcion, "
            ":observaciones, :fiscal, :folio, :fecha_comedor, :beca_insc)"));
        bindStudentData(q, c, birth, reinsc);
        // Trimmed as in checkDuplicate, so the value stored is the value that was checked.
        q.param(":curp", c.curp.trimmed());
        q.param(":nivel", textOrNull(r.alta.id_nivel));
        q.param(":grado", textOrNull(r.alta.id_grado));
        q.param(":ciclo", c.ciclo_escolar);
        q.param(":papa", c.id_padre.trimmed());
        q.param(":inscripcion", enrolment);
        // A new student's re-enrolment date starts equal to the enrolment date.
        q.param(":reinscripcion", enrolment);
        q.param(":fecha_comedor", c.comedor ? db::Value(enrolment) : db::Value());
        try {
            q.exec();
        } catch (const db::Error& e) {
            // Another workstation stored the same CURP since the check.
            if (e.isDuplicateKey()) {
                rejection({kCurpExists, 0, QStringLiteral("tcurp")});
                return 0;
            }
            // Any other error goes on to saveOnce, which needs to see a lock conflict to run the
            // whole save again.
            throw;
        }
        // The number comes from the database; the captured matricula is required by checkRequired
        // but not stored. It is read at once, before another insert on this connection can replace
        // it.
        const QString enrolmentNo = QString::number(q.lastInsertId());
        r.alta.matricula = enrolmentNo;

        // The references are built from the new number, so they can only be written after the
        // insert, by a second statement.
        if (bank) r.alta.references = studentReferences(*bank, s.homoclave, enrolmentNo);
        saveReferences(q, enrolmentNo, r.alta.references);

        documents::writeDelivered(q, enrolmentNo, r.alta.id_nivel, c.delivered, false);

        q.sql(QStringLiteral("UPDATE datos_padres SET estatus = '' WHERE id = :id"));
        q.param(":id", c.id_padre.trimmed());
        q.exec();
        // Without an invoice the family's stored pass_fweb stays as it is.
        if (c.factura == QLatin1String("SI")) {
            q.sql(QStringLiteral("UPDATE datos_padres SET pass_fweb = :p WHERE id = :id"));
            q.param(":p", c.pass_fact.trimmed());
            q.param(":id", c.id_padre.trimmed());
            q.exec();
        }

        // Counted after the insert and without salvo, so the new student is included: a family
        // with two counted children gives 3, and an only child gives 1, the one case that tries
        // the raffle mark.
        const int siblings = countSiblings(q, c.id_padre, s.ciclo_sesion, "ciclo_escolar", c.ciclo_reinscripcion);
        if (siblings == 1) markRaffle(q, enrolmentNo, s.ciclo_sesion, "ciclo_escolar", c.ciclo_reinscripcion);
        r.alta.hermanos = QString::number(siblings);
        q.sql(QStringLiteral("UPDATE datos_padres SET hermanos = :h WHERE id = :id"));
        q.param(":h", r.alta.hermanos);
        q.param(":id", c.id_padre.trimmed());
        q.exec();

        q.sql(QStringLiteral("INSERT INTO historial_insc (matricula_alumno, status, fecha, id_usuario, ciclo_escolar) "
                             "VALUES (:m, :s, :f, :u, :c)"));
        q.param(":m", enrolmentNo);
        q.param(":s", c.status);
        // The history carries the enrolment date of the capture, which need not be the day of the
        // save.
        q.param(":f", enrolment);
        q.param(":u", textOrNull(s.id_usuario));
        q.param(":c", c.ciclo_escolar);
        q.exec();

        // Its audit row goes with it, or not at all.
        if (s.log) s.log(student_form::kStudentsTitle, enrolmentNo, QStringLiteral("ALTAS"));
        // This number is kept with the token, and savedDocument finds it there when the same press
        // is repeated.
        return enrolmentNo.toLongLong();
    });
    using State = db::SaveOutcome::State;
    switch (o.state) {
    case State::Saved: return r;
    case State::Refused: return r; // the rejection set above
    // Read back from the database, because r describes this call's attempt and not the save that
    // succeeded.
    case State::AlreadySaved: return storedBefore(q, QString::number(o.document));
    case State::NotSaved:
        // Here it is certain that nothing was stored, so the error goes out without the
        // unknown-outcome mark.
        throw db::Error(2013, QStringLiteral("HY000"), QStringLiteral("Lost connection before the student was stored"));
    case State::Unknown: break;
    }
    // The student may or may not be stored. The mark lets the caller tell this apart from a plain
    // failure, and a press with the same token settles it through savedDocument.
    throw db::Error(2013, QStringLiteral("HY000"), QStringLiteral("The new student's outcome is unknown"))
        .markOutcomeUnknown();
}

} // namespace students
