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

namespace reports::hours_worked {

enum class Report {
    TeachersByDates, // teachers with class-log rows in the range, each with its rows
    UnMaestro,       // one teacher's class-log rows
    StaffByDates,    // administrative staff with clock records in the range
    OneEmployee,     // one employee's clock records
};

// The ticked buttons of the screen.
struct Choice {
    bool honorarios = false, payroll = false;
    bool administrative = false, maestro = false;
    bool dates = false, nombre = false;
};

// The report to run, or the refusal to show (in this order: no employee
// group, under "Nomina" no employee type, no report type, dates reversed).
struct Decision {
    std::optional<Report> reporte;
    QString messageText;
    bool error = false; // error icon; the others are information boxes
};
Decision decide(const Choice& e, const QDate& since, const QDate& upTo);

inline const QString kNoticeTitle = QStringLiteral("Aviso - Nubra");
inline const QString kNoInformation = QStringLiteral("No existe información para mostrar");

// Statements. The date range is ":Fecha1" and ":Fecha2" (dates, both days
// included); ":honorarios" is the fee-paid selector (1 or 0); ":id" the
// chosen employee. The rows of one person keep the order of the per-person
// statement, so the keyed statements print what it would.
QString teachersOfDates();  // id_maestro, nombre
QString lessonsOfDates();   // class rows of those teachers, keyed by id_maestro
QString lessonsOfTeacher(); // class rows of :id, with nombre
QString staffOfDates();     // id_empleado, nombre
QString recordsOfDates();   // clock records of those employees, keyed by id_empleado
QString employeeRecords();  // clock records of :id, with nombre

// Layouts. The one-person layouts print the name of their first row.
report::Layout byDates(Report r, std::shared_ptr<const report::RowSource> people, report::ChildRows entries,
                       const core::Session& s);
report::Layout dePersona(Report r, std::shared_ptr<const report::RowSource> rows, const core::Session& s);

} // namespace reports::hours_worked
