#pragma once
// The campus deposits (savings, votes, books, uniforms, cafeteria) of one
// service taken over in one transaction on the school connection: each line
// still pending is claimed, gets its movbancos row (dated the working date at
// 00:00:00) and, for books and uniforms, its conciliacion_libros_uniformes row
// "NC". A line another workstation took already is skipped. It runs under
// the save's token (db::saveOnce): a COMMIT whose answer was lost is looked
// up, and a try again with the same token never writes twice.
#include "bank/deposito_lineas.h"
#include "platform/db/save_token.h"

namespace bank {

enum class Servicio { Ahorros, Votos, Libros, Uniformes, Cafeteria };

struct ResultadoServicio {
    enum class Estado {
        Guardado,       // the lines still pending were taken (perhaps none)
        YaGuardado,     // this token's save was written before: nothing written now
        NoGuardado,     // the connection was lost and nothing was written
        Desconocido,    // lost, and the look-up failed too; saving again is safe
    };
    Estado estado = Estado::Guardado;
    int tomadas = 0;
    int omitidas = 0;      // taken by someone else before
    Money total;           // of the lines taken
};

ResultadoServicio guardaDepositosServicio(db::Connection& escuela, const QString& bdEmpresa, Servicio servicio,
                                          const std::vector<LineaConciliar>& lineas, const QDate& fechaSistema,
                                          const QString& token = db::newSaveToken());

} // namespace bank
