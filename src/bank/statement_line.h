#pragma once
// One bank statement line as both banks' parsers give it, and the import key
// that tells a line already stored. Amounts are Money (cents).
#include "platform/money.h"
#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace bank {

struct LineaEstado {
    int lineaArchivo = 0;      // line of the file (1-based)
    QString cuenta;
    QDate fecha;
    QString hora;              // "HH:MM"
    QString sucursal;
    QString codigo;
    QString descripcion;
    Money cargo;
    Money abono;
    Money saldo;
    QString referencia;
    QString concepto;
    QString clave;             // import key (claveImportacion), set by the parser
};

// A refusal of the file or of one of its rows, by the line of the file.
struct ErrorLinea {
    int linea = 0;
    QString motivo;
};
// "Línea N del archivo: " followed by the reason.
QString mensajeError(const ErrorLinea& e);

// The fields of a line as parsed, without the account (the account is part of
// the stored unique key beside it): their SHA-256.
QString huellaLinea(const LineaEstado& l);
// Sets each line's key: its fingerprint, "-", and its ordinal among the lines of
// the same account and fingerprint in this file (1 for the first). Call before
// any correction of the lines.
void asignaClaves(std::vector<LineaEstado>& lineas);

// An amount of a statement: optional "-", digits, optional "." with one or two
// decimals; blanks around are ignored. Anything else is std::nullopt.
std::optional<Money> montoEstado(const QString& text);

} // namespace bank
