#pragma once
// A student's time-clock records between two dates (asistencia_movtos, written
// by the outside clock program): the selection, the weekday names and the
// time texts the viewer and its printout show. Database errors are thrown.
#include "platform/db/query.h"
#include <QDate>
#include <QDateTime>
#include <QString>
#include <vector>

namespace reloj {

// "Lunes    " .. "Domingo  ", padded with blanks to nine characters.
QString nombre_dia(const QDate& d);
// Seconds as a time of day "hh:nn:ss" (a 25-hour span gives "01:00:00").
QString hora_dia(qint64 segundos);

struct Registro {
    QDateTime entrada;
    QDateTime salida;   // invalid while the record has no exit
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

} // namespace reloj
