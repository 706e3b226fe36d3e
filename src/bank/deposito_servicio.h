#pragma once
// The campus deposits (savings, votes, books, uniforms, cafeteria) of one
// service taken over in one transaction on the school connection: each line
// still pending is claimed, gets its movbancos row (dated the working date at
// 00:00:00) and, for books and uniforms, its conciliacion_libros_uniformes row
// "NC". A line another workstation took already is skipped.
#include "bank/deposito_lineas.h"

namespace bank {

enum class Servicio { Ahorros, Votos, Libros, Uniformes, Cafeteria };

struct ResultadoServicio {
    int tomadas = 0;
    int omitidas = 0;      // taken by someone else before
    Money total;           // of the lines taken
};

ResultadoServicio guardaDepositosServicio(db::Connection& escuela, const QString& bdEmpresa, Servicio servicio,
                                          const std::vector<LineaConciliar>& lineas, const QDate& fechaSistema);

} // namespace bank
