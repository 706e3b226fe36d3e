#pragma once
// What both banks' imports share: the school that owns the file's account, the
// duplicate test by import key, and the save. The save runs on a connection of
// the import screen's own, pointed at the file's company database; the shared
// company connection is never re-pointed. Database errors throw db::Error.
#include "bank/statement_line.h"
#include "platform/db/connection.h"
#include "platform/db/save_token.h"
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace bank {

struct EscuelaEstado {
    QString idColegio;
    QString nombre;
    QString cuenta;
    QString homoclave;
    QString bdEmpresa;     // my_empresas.BD of the school's company
};

// The school (any status) whose colegios.cuenta is `cuenta`, with its company database.
std::optional<EscuelaEstado> escuelaDeCuenta(db::Connection& grupo, const QString& cuenta);
// The active schools of a bank ("SANTANDER", "BANCOMER"), by name.
std::vector<EscuelaEstado> escuelasDelBanco(db::Connection& grupo, const QString& banco);
// The one school of `escuelas` whose account ends with the digits of the file
// name (without its extension); std::nullopt when none or more than one does.
std::optional<EscuelaEstado> escuelaDeArchivo(const std::vector<EscuelaEstado>& escuelas, const QString& nombreArchivo);
// The accounts of every school whose company database is `bd`.
QStringList cuentasDeEmpresa(db::Connection& grupo, const QString& bd);

// Points `c` at the company database `bd` (checked) of the program's server.
void apuntaEmpresa(db::Connection& c, const db::ConnectionParams& base, const QString& bd);

// For each line, whether its import key is stored already (by account and key).
std::vector<bool> lineasGuardadas(db::Connection& empresa, const std::vector<LineaEstado>& lineas);

// conciliado of a line: with "Aplicar saldos en Nubra" a deposit waits (0) and a
// charge does not (1); without it nothing waits.
int conciliadoInicial(const LineaEstado& l, bool aplicarSaldos);

struct ResultadoGuardado {
    enum class Estado {
        Guardado,
        Duplicado,     // another workstation stored some of them meanwhile: nothing stored
        YaGuardado,    // this token's save was stored before (filas = its rows): nothing stored now
        NoGuardado,    // the connection was lost and nothing was stored
        Desconocido,   // lost, and the look-up failed too; saving again is safe
    };
    Estado estado = Estado::Guardado;
    int filas = 0;              // rows stored
    bool trasPerdida = false;   // the outcome was learned after a lost connection
};
// Stores the lines in one transaction (the server's bulk path, else bounded
// multi-row inserts); the key keeps a line from being stored twice. When
// another workstation stored some of them meanwhile (duplicate key), nothing
// is stored: Estado::Duplicado. Runs under `token` (db::saveOnce, the
// company database's save_tokens): a COMMIT whose answer was lost is looked
// up, and a save tried again with the same token never stores twice.
ResultadoGuardado guardaLineas(db::Connection& empresa, const std::vector<LineaEstado>& lineas, bool aplicarSaldos,
                               const QString& token = db::newSaveToken());

// Messages of the outcomes other than Guardado.
inline const QString kGuardadoPorOtro = QStringLiteral(
    "Otra estación guardó algunas de estas líneas mientras tanto; no se guardó nada. "
    "Las líneas ya guardadas se marcaron; vuelva a guardar las demás.");
inline const QString kLineasYaGuardadas = QStringLiteral("Estas líneas ya estaban guardadas; no se guardaron de nuevo.");
inline const QString kLineasNoGuardadas =
    QStringLiteral("Se perdió la conexión con el servidor y las líneas no se guardaron. Vuelva a guardarlas.");
inline const QString kLineasDesconocido =
    QStringLiteral("Se perdió la conexión con el servidor y no se pudo confirmar si las líneas se guardaron. "
                   "Vuelva a guardarlas: si ya estaban guardadas no se guardarán dos veces.");
inline const QString kLineasGuardadasTrasPerdida =
    QStringLiteral("Se perdió la conexión con el servidor, pero las líneas sí se guardaron.");

} // namespace bank
