/*
 * Checks a captured student and stores it together with its payment references, documents, family
 * data and enrolment history. alta_alumno() runs the form and database checks first, then does its
 * writing in one transaction that may be repeated. Expected refusals come back as a Rechazo with a
 * message, a page and a field to focus, while an invalid birth date and other database errors are
 * thrown. The family row is locked at the start of the transaction, so saves for one family take
 * turns and the sibling count stays right. The smaller functions keep no state and reuse the query
 * they are given, closing it after reading.
 */
#include "students/alta_alumno.h"
#include "platform/db/retry.h"
#include "core/validacion.h"
#include "core/check_digits.h"
#include "platform/db/error.h"
#include "platform/errors.h"
#include "platform/money.h"
#include "students/documentos.h"
#include "students/reglas_alumno.h"
#include <stdexcept>

namespace {

// Used both by the check before saving and when the insert itself meets a duplicate key.
const QString kCurpExiste = QStringLiteral("El Alumno ya fue dado de alta, La CURP ya existe");
const QString kNombresExisten = QStringLiteral("El Alumno ya fue dado de alta, Los nombres y apellidos ya existen");

// A CURP already stored for another student, or a foreign student of the same
// names: every stored row of that CURP is looked at.
std::optional<Rechazo> revisa_duplicado(db::Query& q, const CapturaAlumno& c)
{
    // Trimmed as it is when stored, so the search and the insert use the same text.
    const QString curp = c.curp.trimmed();
    q.sql(QStringLiteral("SELECT curp, apellidop, apellidom, nombres FROM alumnos WHERE curp = :c"));
    q.param(":c", curp);
    q.open();
    std::optional<Rechazo> r;
    for (; !q.eof() && !r; q.next()) {
        // Foreign students share the value kCurpExtranjero, so for such a row the names decide.
        // They are compared as typed, which is also how liga_datos_alumno() binds them. Any other
        // stored CURP is a duplicate at once.
        if (q.field("curp").str().trimmed().compare(kCurpExtranjero, Qt::CaseInsensitive) != 0)
            r = Rechazo{kCurpExiste, 0, QStringLiteral("tcurp")};
        else if (q.field("apellidop").str() == c.apellidop && q.field("apellidom").str() == c.apellidom &&
                 q.field("nombres").str() == c.nombres)
            r = Rechazo{kNombresExisten, 0, QStringLiteral("tapellidop")};
    }
    q.close();
    return r;
}

} // namespace

namespace students {

// Blank text becomes NULL and other text loses its outer spaces: "  " gives NULL, " 12 " gives
// "12".
db::Value texto_o_nulo(const QString& t)
{
    const QString s = t.trimmed();
    if (s.isEmpty()) return nullptr;
    return s;
}

// Binds the values taken from the form. The statement must already be set in q and contain these
// names; the caller binds the rest, such as :curp, :nivel, :grado, :ciclo and :papa.
void liga_datos_alumno(db::Query& q, const CapturaAlumno& c, const QDate& nacimiento, const QString& reinsc)
{
    q.param(":apellidop", c.apellidop);
    q.param(":apellidom", c.apellidom);
    q.param(":nombres", c.nombres);
    q.param(":sexo", c.sexo);
    q.param(":ciudad", c.ciudad_nacimiento);
    q.param(":nacimiento", nacimiento);
    // Group, discounts and fiscal client are stored as NULL when left blank; the other texts are
    // bound as they are.
    q.param(":grupo", texto_o_nulo(c.id_grupo));
    q.param(":reinsc", reinsc);
    q.param(":beca_sep", c.beca_sep);
    q.param(":beca_emp", c.autoriza);
    q.param(":desc_sep", texto_o_nulo(c.descuento_beca));
    q.param(":desc_emp", texto_o_nulo(c.descuento_empresa));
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
    q.param(":fiscal", texto_o_nulo(c.cliente_fiscal));
    q.param(":folio", c.folio_reloj);
    q.param(":beca_insc", c.beca_inscripcion ? 1 : 0);
}

// Returns the first missing field in table order, or nothing when the form is complete. It looks
// only at the form, so whether an id exists is checked later.
std::optional<Rechazo> revisa_requeridos(const CapturaAlumno& c, bool nuevo)
{
    const QString curp = c.curp.trimmed();
    // For a new student the two "not found" texts count as an empty CURP; otherwise they would
    // pass as a value.
    const bool curpVacia = curp.isEmpty() ||
                           (nuevo && (curp == QLatin1String("CURP NO ENCONTRADO.") ||
                                      curp == QLatin1String("CURP NO ENCONTRADO!!!")));
    // Each condition is worked out when the table is built; the order of entries then decides
    // which message is shown first. An empty foco names no field.
    const struct {
        bool falla;
        const char* texto;
        int pagina;
        const char* foco;
    } reglas[] = {
        {core::vacio(c.matricula), "La matricula del alumno no puede estar vacia", 0, nuevo ? "tmatricula" : ""},
        {core::vacio(c.apellidop), "El apellido paterno del alumno no puede estar vacio", 0, "tapellidop"},
        {core::vacio(c.nombres), "El nombre del alumno no puede estar vacio", 0, "tnombre"},
        {curpVacia, "La CURP del alumno no puede estar vacia", 0, "tcurp"},
        {c.dia.isEmpty() || c.mes.isEmpty() || c.ano.isEmpty(),
         "La fecha de nacimiento del alumno no puede estar vacio", 0, "Combodia"},
        {c.sexo.isEmpty(), "El sexo del alumno no puede estar vacio", 0, "ComboSexo"},
        {core::vacio(c.grupo), "El Grupo no puede estar vacio", 0, "bbuscar_grupo"},
        {c.tipo_insc.isEmpty(), "El Tipo de inscripción no puede estar vacio", 0, "Combotipo_inscripcion"},
        {c.beca_sep == QLatin1String("SI") && core::vacio(c.descuento_beca),
         "El descuento de la beca SEP no puede estar vacio", 0, "tdescuento_beca"},
        {!c.autoriza.isEmpty() && core::vacio(c.descuento_empresa), "El descuento de la Empresa no puede estar vacio", 0,
         "tdescuento_empresa"},
        {core::vacio(c.id_padre), "El id del padre no puede estar vacio", 1, "tid_padre"},
        {c.factura == QLatin1String("SI") && core::vacio(c.cliente_fiscal), "El Cliente Fiscal no puede estar vacio", 2,
         nuevo ? "tcliente_fiscal" : ""},
    };
    for (const auto& r : reglas)
        if (r.falla) {
            Rechazo x{QString::fromUtf8(r.texto), r.pagina, QString::fromLatin1(r.foco)};
            // Set only outside a new enrolment, and only for the fiscal client rule, the one on
            // page 2.
            x.activa_cliente_fiscal = !nuevo && x.pagina == 2;
            return x;
        }
    return std::nullopt;
}

std::optional<Rechazo> revisa_descuentos(const CapturaAlumno& c)
{
    // A discount is hundredths of a percent here: 0 to 10000.
    const auto fuera = [](const QString& t) {
        // Blank passes here, because revisa_requeridos() already refuses it where a discount is
        // required.
        if (core::vacio(t)) return false;
        const auto m = Money::parse(t);
        // "100" is 10000 and passes, "100.01" is 10001 and is refused. A comma is refused whatever
        // the parser makes of it.
        return !m || m->cents() < 0 || m->cents() > 10000 || t.contains(QLatin1Char(','));
    };
    if (c.beca_sep == QLatin1String("SI") && fuera(c.descuento_beca))
        return Rechazo{QStringLiteral("El descuento de la beca SEP debe estar entre 0 y 100"), 0,
                       QStringLiteral("tdescuento_beca")};
    if (!c.autoriza.isEmpty() && fuera(c.descuento_empresa))
        return Rechazo{QStringLiteral("El descuento de la Empresa debe estar entre 0 y 100"), 0,
                       QStringLiteral("tdescuento_empresa")};
    return std::nullopt;
}

// Finds the level by its description, not its id, and asks only whether one fee row exists for
// that cycle.
bool hay_plan_cuotas(db::Query& q, const QString& nivel, const QString& ciclo)
{
    q.sql(QStringLiteral("SELECT 1 FROM relacion_nivel_cuotas_concepto r JOIN niveles n ON r.id_nivel = n.idniveles "
                         "WHERE n.descripcion = :n AND r.ciclo_actual = :c LIMIT 1"));
    q.param(":n", nivel);
    q.param(":c", ciclo);
    q.open();
    const bool hay = !q.eof();
    q.close();
    return hay;
}

namespace {
// A table name can't be a bound parameter, so it is put into the text; the id is bound, without
// outer spaces.
bool existeAltaAlumno(db::Query& q, const QString& tabla, const QString& id)
{
    // tabla is one of two fixed names, never user input.
    q.sql(QStringLiteral("SELECT 1 FROM %1 WHERE id = :id").arg(tabla));
    q.param(":id", id.trimmed());
    q.open();
    const bool hay = !q.eof();
    q.close();
    return hay;
}
} // namespace

bool existe_familia(db::Query& q, const QString& id) { return existeAltaAlumno(q, QStringLiteral("datos_padres"), id); }
bool existe_cliente_fiscal(db::Query& q, const QString& id)
{
    return existeAltaAlumno(q, QStringLiteral("cat_datos_fiscales"), id);
}

// revisa_requeridos() only makes sure that day, month and year are filled in. A combination that
// is no real date is thrown from here as a refusal, not returned as a Rechazo.
QDate fecha_nacimiento(const CapturaAlumno& c)
{
    const QDate d = fecha_de_listas(c.dia, c.mes, c.ano);
    if (!d.isValid())
        throw errors::Refused<std::invalid_argument>(QStringLiteral("'%1/%2/%3' no es una fecha válida").arg(c.dia, c.mes, c.ano));
    return d;
}

// Throws like fecha_nacimiento() when the date is invalid. An idNivel that is not a number is
// passed on as level 0.
std::optional<Rechazo> revisa_edad_guardado(const CapturaAlumno& c, const QString& idNivel, const QDate& hoy)
{
    if (edad_permitida(fecha_nacimiento(c), hoy, idNivel.toInt())) return std::nullopt;
    return Rechazo{QStringLiteral("El alumno no puede inscribirse ya que no cuenta con la edad requerida"), 0, {}};
}

// Counts the family's children not marked 'Baja' who match either cycle. The student being saved
// is counted too if already stored, unless its matricula is given in `salvo`; an empty `salvo`
// leaves that condition and its parameter out together.
int cuenta_hermanos(db::Query& q, const QString& idPadre, const QString& cicloSesion, const char* columnaCiclo,
                    const QString& cicloLista, const QString& salvo)
{
    // columnaCiclo is "ciclo_escolar" or "ciclo_reinsc", never user input.
    q.sql(QStringLiteral("SELECT COUNT(*) AS n FROM alumnos WHERE id_papa = :p AND status <> 'Baja' "
                         "AND (ciclo_escolar = :cs OR %1 = :cl)")
              .arg(QLatin1String(columnaCiclo)) +
          (salvo.isEmpty() ? QString() : QStringLiteral(" AND matricula <> :salvo")));
    q.param(":p", idPadre.trimmed());
    q.param(":cs", cicloSesion);
    q.param(":cl", cicloLista);
    if (!salvo.isEmpty()) q.param(":salvo", salvo);
    q.open();
    const int n = q.eof() ? 0 : int(q.field("n").integer());
    q.close();
    return n < 0 ? 0 : n;
}

// Repeats the status and cycle conditions of cuenta_hermanos(). If the one counted child is a
// sibling and this student is 'Baja', no row matches and nothing is marked.
void marca_sorteo(db::Query& q, const QString& matricula, const QString& cicloSesion, const char* columnaCiclo,
                  const QString& cicloLista)
{
    // Only when this student is the one counted child. columnaCiclo is fixed text.
    q.sql(QStringLiteral("UPDATE alumnos SET sorteo = '1' WHERE matricula = :m AND status <> 'Baja' "
                         "AND (ciclo_escolar = :cs OR %1 = :cl)")
              .arg(QLatin1String(columnaCiclo)));
    q.param(":m", matricula);
    q.param(":cs", cicloSesion);
    q.param(":cl", cicloLista);
    q.exec();
}

// FOR UPDATE holds the row until the transaction ends, not until q.close(), so this must be called
// inside one. False means the family no longer exists.
bool bloquea_familia(db::Query& q, const QString& idPadre)
{
    q.sql(QStringLiteral("SELECT id FROM datos_padres WHERE id = :id FOR UPDATE"));
    q.param(":id", idPadre.trimmed());
    q.open();
    const bool hay = !q.eof();
    q.close();
    return hay;
}

ResultadoAlta alta_alumno(db::Connection& conn, const CapturaAlumno& c, const ContextoGuardado& s)
{
    ResultadoAlta r;
    db::Query q(conn);
    // Puts the refusal in the shared result and returns a copy, so every exit can be a single
    // return.
    const auto rechazo = [&r](Rechazo x) {
        r.rechazo = std::move(x);
        return r;
    };

    // The form checks come first because they need no database; the duplicate and fee plan checks
    // follow once the family and fiscal client are known to exist.
    if (auto x = revisa_requeridos(c, true)) return rechazo(*x);
    if (auto x = revisa_descuentos(c)) return rechazo(*x);
    if (!existe_familia(q, c.id_padre))
        return rechazo({QStringLiteral("El Id del Padre de familia no existe"), 1, QStringLiteral("tid_padre")});
    if (c.factura == QLatin1String("SI") && !existe_cliente_fiscal(q, c.cliente_fiscal))
        return rechazo(
            {QStringLiteral("El Id del Cliente Fiscal no existe"), 2, QStringLiteral("tcliente_fiscal")});
    if (auto x = revisa_duplicado(q, c)) return rechazo(*x);
    if (!hay_plan_cuotas(q, c.nivel, c.ciclo_escolar))
        return rechazo({QStringLiteral("Las cuotas del nivel no han sido generadas"), -1, {}});

    // The ids from the form are only a fallback: when the group is found, its own grade and level
    // replace them. The age check and the insert below use the result.
    r.alta.id_grado = c.id_grado;
    r.alta.id_nivel = c.id_nivel;
    if (const auto g = lee_grupo(q, c.id_grupo)) {
        r.alta.id_grado = g->idgrado;
        r.alta.id_nivel = g->idnivel;
    }
    const QDate nacimiento = fecha_nacimiento(c);
    if (auto x = revisa_edad_guardado(c, r.alta.id_nivel, s.fecha_sistema)) return rechazo(*x);

    // The bank rule is tried on the school code before anything is written:
    // a character it cannot weigh stops the save with the rule's own words.
    const std::optional<QString> banco = banco_del_ciclo(q, s.ciclo_sesion);
    // The matricula doesn't exist until the insert, so "1" stands in for it and the result is
    // dropped. Without a bank for the cycle there is nothing to try.
    if (banco) {
        try {
            (void)referencias_alumno(*banco, s.homoclave, QStringLiteral("1"));
        } catch (const CheckDigitError& e) {
            return rechazo({errors::userText(e), 0, {}});
        }
    }

    // The choice that means no re-enrolment cycle is stored as empty text.
    const QString reinsc = c.ciclo_reinscripcion == kSinCicloReinsc ? QString() : c.ciclo_reinscripcion;
    const QDate inscripcion = c.fecha_inscripcion;

    // Run again whole when another workstation's save met this one on a lock.
    const ResultadoAlta antes = r;
    return db::inTransaction(conn, [&](db::Transaction& tx) -> ResultadoAlta {
        // A repeated run must start from the result before the first one, or the matricula and
        // references of an undone attempt would remain in it.
        r = antes;
        // The family checked above may have been deleted since: the locked row decides.
        if (!bloquea_familia(q, c.id_padre))
            return rechazo({QStringLiteral("El Id del Padre de familia no existe"), 1, QStringLiteral("tid_padre")});
        // The statement leaves matricula out, as the database assigns it. Mail and password start
        // as empty text and dias_recargos as NULL.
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
        liga_datos_alumno(q, c, nacimiento, reinsc);
        q.param(":curp", c.curp.trimmed());
        q.param(":nivel", texto_o_nulo(r.alta.id_nivel));
        q.param(":grado", texto_o_nulo(r.alta.id_grado));
        q.param(":ciclo", c.ciclo_escolar);
        q.param(":papa", c.id_padre.trimmed());
        // Both dates get the enrolment date, so a new student starts with a re-enrolment date
        // equal to it.
        q.param(":inscripcion", inscripcion);
        q.param(":reinscripcion", inscripcion);
        // The dining date is the enrolment date when comedor is ticked, otherwise NULL.
        q.param(":fecha_comedor", c.comedor ? db::Value(inscripcion) : db::Value());
        // Only a duplicate key becomes a refusal, and it returns before the commit. Other errors
        // are thrown on, so inTransaction() can see a lock conflict and run the work again.
        try {
            q.exec();
        } catch (const db::Error& e) {
            // Another workstation stored the same CURP since the check.
            if (e.isDuplicateKey()) return rechazo({kCurpExiste, 0, QStringLiteral("tcurp")});
            throw;
        }
        // Read straight after the insert, before q runs another statement. This number, not the
        // one in the form, identifies the student in the steps below.
        const QString matricula = QString::number(q.lastInsertId());
        r.alta.matricula = matricula;

        // Worked out again with the real matricula, since the earlier trial used "1". Without a
        // bank the references stay as they were before the transaction.
        if (banco) r.alta.referencias = referencias_alumno(*banco, s.homoclave, matricula);
        guarda_referencias(q, matricula, r.alta.referencias);

        documentos::escribe_entregados(q, matricula, r.alta.id_nivel, c.entregados, false);

        q.sql(QStringLiteral("UPDATE datos_padres SET estatus = '' WHERE id = :id"));
        q.param(":id", c.id_padre.trimmed());
        q.exec();
        // Without an invoice request the family's stored pass_fweb is left as it is.
        if (c.factura == QLatin1String("SI")) {
            q.sql(QStringLiteral("UPDATE datos_padres SET pass_fweb = :p WHERE id = :id"));
            q.param(":p", c.pass_fact.trimmed());
            q.param(":id", c.id_padre.trimmed());
            q.exec();
        }

        // Counted after the insert, so the new student is included: a first child gives 1 and is
        // marked, a second gives 2 and is not. The lock taken above keeps another save for this
        // family from changing the count before it is stored.
        const int hermanos = cuenta_hermanos(q, c.id_padre, s.ciclo_sesion, "ciclo_escolar", c.ciclo_reinscripcion);
        if (hermanos == 1) marca_sorteo(q, matricula, s.ciclo_sesion, "ciclo_escolar", c.ciclo_reinscripcion);
        r.alta.hermanos = QString::number(hermanos);
        q.sql(QStringLiteral("UPDATE datos_padres SET hermanos = :h WHERE id = :id"));
        q.param(":h", r.alta.hermanos);
        q.param(":id", c.id_padre.trimmed());
        q.exec();

        // Records the first status with the enrolment date and the user; a blank user id is stored
        // as NULL.
        q.sql(QStringLiteral("INSERT INTO historial_insc (matricula_alumno, status, fecha, id_usuario, ciclo_escolar) "
                             "VALUES (:m, :s, :f, :u, :c)"));
        q.param(":m", matricula);
        q.param(":s", c.status);
        q.param(":f", inscripcion);
        q.param(":u", texto_o_nulo(s.id_usuario));
        q.param(":c", c.ciclo_escolar);
        q.exec();

        // Must stay last: the student, references, documents, family data and history are kept
        // together or not at all.
        tx.commit();
        return r;
    });
}

} // namespace students
