#pragma once
// A student's time-clock records between two dates (asistencia_movtos, written
// by the outside clock program): the selection, the weekday names and the
// time texts the viewer and its printout show. Database errors are thrown.
#include "platform/db/query.h"
#include <QDate>
#include <QDateTime>
#include <QString>
#include <vector>

namespace academics::clock_records {

// "Lunes    " .. "Domingo  ", padded with blanks to nine characters.
QString dayName(const QDate& d);
// Seconds as a time of day "hh:nn:ss" (a 25-hour span gives "01:00:00").
QString dayHour(qint64 seconds);

struct Record {
    QDateTime entrada;
    QDateTime salida; // invalid while the record has no exit
    qint64 id = 0;    // the row's key (read by the pages)
    bool hasExit() const { return salida.isValid(); }
    QString entryTime() const { return entrada.toString(QStringLiteral("HH:mm:ss")); }
    QString exitTime() const; // "" without exit
    QString horas() const;    // salida - entrada as hh:nn:ss; "" without exit
};

struct Query {
    QString nombre; // apellidop, apellidom, nombres joined by blanks
    std::vector<Record> records;
};

// The statement: records of the student's clock number whose entry lies from
// :desde at 00:00 to before :limite (the day after the end date) and whose
// exit is missing or before that same limit, ordered by entry.
QString statement();
// Runs it on q for the matricula (trimmed) and the two dates, inclusive.
Query consulta(db::Query& q, const QString& enrolment, const QDate& de, const QDate& a);

// The list in pages: the student first (name and clock number), then the
// records a page at a time in the order of entry, each page after the last
// record of the one before (entry and id, the clock index's order).
struct Student {
    QString nombre; // apellidop, apellidom, nombres joined by blanks
    QString folio;  // empty: no such student, or one without a clock number
};
Student alumno(db::Query& q, const QString& enrolment);
QString pageStatement();
// Up to `n` records of clock number `folio` in the range from de to a
// (inclusive), after the record with key (`input`, `id`) (an invalid
// `input`: from the first). Returns whether a full page came.
bool currentPage(db::Query& q, const QString& folio, const QDate& de, const QDate& a, const QDateTime& input, qint64 id,
                 int n, std::vector<Record>& out);

} // namespace academics::clock_records
