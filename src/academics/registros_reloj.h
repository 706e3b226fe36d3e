#pragma once
// A student's time-clock records between two dates (asistencia_movtos, written
// by the outside clock program): the selection, the weekday names and the
// time texts the viewer and its printout show. Database errors are thrown.
#include "platform/db/query.h"
#include <QDate>
#include <QDateTime>
#include <QString>
#include <vector>

namespace academics::reloj {

// "Lunes    " .. "Domingo  ", padded with blanks to nine characters.
QString nombre_dia(const QDate& d);
// Seconds as a time of day "hh:nn:ss" (a 25-hour span gives "01:00:00").
QString hora_dia(qint64 segundos);

struct Registro {
    QDateTime entrada;
    QDateTime salida;   // invalid while the record has no exit
    qint64 id = 0;      // the row's key (read by the pages)
    bool tieneSalida() const { return salida.isValid(); }
    QString horaEntrada() const { return entrada.toString(QStringLiteral("HH:mm:ss")); }
    QString horaSalida() const;   // "" without exit
    QString horas() const;        // salida - entrada as hh:nn:ss; "" without exit
};

struct Consulta {
    QString nombre;     // apellidop, apellidom, nombres joined by blanks
    std::vector<Registro> registros;
};

// The statement: records of the student's clock number whose entry lies from
// :desde at 00:00 to before :limite (the day after the end date) and whose
// exit is missing or before that same limit, ordered by entry.
QString sentencia();
// Runs it on q for the matricula (trimmed) and the two dates, inclusive.
Consulta consulta(db::Query& q, const QString& matricula, const QDate& de, const QDate& a);

// The list in pages: the student first (name and clock number), then the
// records a page at a time in the order of entry, each page after the last
// record of the one before (entry and id, the clock index's order).
struct Alumno {
    QString nombre;   // apellidop, apellidom, nombres joined by blanks
    QString folio;    // empty: no such student, or one without a clock number
};
Alumno alumno(db::Query& q, const QString& matricula);
QString sentenciaPagina();
// Up to `n` records of clock number `folio` in the range from de to a
// (inclusive), after the record with key (`entrada`, `id`) (an invalid
// `entrada`: from the first). Returns whether a full page came.
bool pagina(db::Query& q, const QString& folio, const QDate& de, const QDate& a, const QDateTime& entrada, qint64 id, int n,
            std::vector<Registro>& out);

} // namespace academics::reloj
