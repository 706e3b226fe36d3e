#pragma once
// The school's configuration row (configuracion_sistema) and the receipt
// counter's start value. Database errors are thrown (db::Error).
#include "platform/db/query.h"
#include <QString>
#include <optional>

namespace core {

struct Configuration {
    QString homoclave, nombre, direccion, id_estado, id_municipio, rfc, telefono, cp, ciclo, dominio_correo, banco,
        modo_cobro, ahorro, votos, cafeteria;
};

struct ServiceReferences {
    QString ahorro, votos, cafeteria;
};

// The savings, votes and cafeteria references of a school code under a cycle
// ("2014-2015" gives the year "14") and the school's bank: code + "a"/"v"/"c" +
// year, in capitals, completed by the bank's check-digit rule (20 characters,
// blanks kept, for any bank but "SANTANDER"). Throws CheckDigitError.
ServiceReferences serviceReferences(const QString& homoclave, const QString& cycle, const QString& bank);

// The first configuration row, if any.
std::optional<Configuration> readConfiguration(db::Query& q);

// The receipt counter as stored: no value when there is no "Recibo" row, an
// empty text when its folio is empty.
std::optional<QString> configuredFolio(db::Query& q);

struct ConfigurationSave {
    bool saved = false;
    int folioActual = 0; // when refused: the number the counter holds
};

// In one transaction on conn: inserts the row (fresh) or updates every row, and
// when folio is given sets the counter to it (creating the "Recibo" row when
// there is none). A folio below the number the counter already holds would
// number two receipts alike: then nothing is written and saved is false.
ConfigurationSave saveConfiguration(db::Connection& conn, const Configuration& c, bool fresh, std::optional<int> folio);

// Deletes every configuration row; the receipt counter stays.
void deleteConfiguration(db::Query& q);

} // namespace core
