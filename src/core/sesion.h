#pragma once
// The session: program-wide values read directly by every form. Filled by the
// data module (servidor), the login ("Validar", "Entrar") and the main window.
#include "platform/dates.h" // shortDate, which the session's screens show
#include <QDate>
#include <QString>

namespace core {

struct Session {
    QString id_usuario;
    QString nombre_usuario;
    QString username;
    QString password_usuario; // stored password hash of the user; never shown or logged
    QString id_tipo_usuario;
    QString id_colegio;
    QString nombre_colegio;
    QString homoclave;
    QString empresa;
    QString bd_empresa;
    QString almacen_microsip;
    QString ciclo_escolar;
    QString dominio_correo;
    QString modo_cobro;
    QString referencia_ahorro;
    QString referencia_votos;
    QString referencia_cafeteria;
    QString servidor;
    QString version_sistema;
    QDate fecha_sistema; // working date; shown with shortDate(), never parsed back
    int duracion_clase = 50;
};

} // namespace core

extern core::Session sesion;
