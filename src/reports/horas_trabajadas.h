#pragma once
// The worked-hours reports over the clock tables: which report the screen's
// choices ask for (or why none), their statements and their four layouts.
// The by-dates reports take two statements whatever the number of people: the
// employees, then every row of the range keyed by employee (childrenByKey).
// People are told apart by their id, never by their name.
#include "core/sesion.h"
#include "platform/report/layout.h"
#include <QDate>
#include <optional>

namespace reports::horas_trabajadas {

enum class Reporte {
    MaestrosPorFechas,   // teachers with class-log rows in the range, each with its rows
    UnMaestro,           // one teacher's class-log rows
    PersonalPorFechas,   // administrative staff with clock records in the range
    UnEmpleado,          // one employee's clock records
};

// The ticked buttons of the screen.
struct Eleccion {
    bool honorarios = false, nomina = false;
    bool administrativo = false, maestro = false;
    bool fechas = false, nombre = false;
};

// The report to run, or the refusal to show (in this order: no employee
// group, under "Nomina" no employee type, no report type, dates reversed).
struct Decision {
    std::optional<Reporte> reporte;
    QString mensaje;
    bool error = false;   // error icon; the others are information boxes
};
Decision elige(const Eleccion& e, const QDate& desde, const QDate& hasta);

inline const QString kTituloAviso = QStringLiteral("Aviso - Nubra");
inline const QString kSinInformacion = QStringLiteral("No existe información para mostrar");

// Statements. The date range is ":Fecha1" and ":Fecha2" (dates, both days
// included); ":honorarios" is the fee-paid selector (1 or 0); ":id" the
// chosen employee. The rows of one person keep the order of the per-person
// statement, so the keyed statements print what it would.
QString maestrosDeFechas();      // id_maestro, nombre
QString clasesDeFechas();        // class rows of those teachers, keyed by id_maestro
QString clasesDeMaestro();       // class rows of :id, with nombre
QString personalDeFechas();      // id_empleado, nombre
QString registrosDeFechas();     // clock records of those employees, keyed by id_empleado
QString registrosDeEmpleado();   // clock records of :id, with nombre

// Layouts. The one-person layouts print the name of their first row.
report::Layout porFechas(Reporte r, std::shared_ptr<const report::RowSource> personas, report::ChildRows filas,
                         const Sesion& s);
report::Layout dePersona(Reporte r, std::shared_ptr<const report::RowSource> filas, const Sesion& s);

} // namespace reports::horas_trabajadas
