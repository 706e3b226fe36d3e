/*
 * Fills the ERP connection's settings from the application settings when a data module is
 * constructed. DMM starts out null and the constructor does not set it, so it has to be assigned
 * before anything uses it.
 */
#include "billing/dmm.h"
#include "platform/settings.h"

TDMM* DMM = nullptr;

TDMM::TDMM(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DMM"));
    ZConnection1.setParams(parameters());
}

erp::Params TDMM::parameters()
{
    const platform::Settings& s = platform::appSettings();
    erp::Params p;
    p.host = s.value(QStringLiteral("erp_servidor")).toString();
    p.port = s.value(QStringLiteral("erp_puerto"), 0).toInt();
    p.database = s.value(QStringLiteral("erp_base")).toString();
    p.user = s.value(QStringLiteral("erp_usuario"), QStringLiteral("SYSDBA")).toString();
    p.password = s.value(QStringLiteral("erp_password")).toString();
    // The fallback is the value erp::Params starts with, so an absent setting leaves that default.
    p.readTimeoutSec = s.value(QStringLiteral("erp_tiempo_lectura_s"), p.readTimeoutSec).toInt();
    p.keepAliveSec = s.value(QStringLiteral("erp_keepalive_s"), p.keepAliveSec).toInt();
    p.encryptionRequired = s.value(QStringLiteral("erp_cifrado_requerido"), false).toBool();
    return p;
}
