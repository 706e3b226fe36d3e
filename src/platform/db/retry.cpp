/*
 * Turns a database error into the Spanish text a user sees, and decides whether a save that met
 * another session's locks runs again. The loops in inTransaction and saveOnce ask isConflict
 * first, then runAgain, and sleep in pauseBeforeRerun before the next try. Once runAgain refuses,
 * they throw a new Error with the same code and state but conflictText as its message.
 */
#include "platform/db/retry.h"
#include <QRandomGenerator>
#include <chrono>
#include <thread>

namespace db {

bool isConflict(const Error& e) { return !e.isOutcomeUnknown() && (e.code() == 1213 || e.code() == 1205); }

QString conflictText()
{
    return QStringLiteral("Otra estación de trabajo estaba guardando al mismo tiempo. Intente guardar de nuevo.");
}

QString unknownOutcomeText()
{
    return QStringLiteral("El servidor no confirmó si los datos se guardaron. "
                          "Vuelva a guardarlos: si ya estaban guardados no se guardarán dos veces.");
}

QString lostConnectionText()
{
    return QStringLiteral("Se perdió la conexión con el servidor de base de datos. Intente de nuevo.");
}

QString timeOutText()
{
    return QStringLiteral("El servidor de base de datos tardó demasiado en responder. Intente de nuevo.");
}

QString userText(const Error& e)
{
    // Texts of our own procedures and triggers (SIGNAL '45000') are the system's words.
    if (e.sqlState() == QLatin1String("45000")) return e.message();
    // Tested before the conflict and connection cases because the mark can sit on an ordinary
    // code: insertOnce throws 2013 with it, and the plain lost-connection text would hide that the
    // data may be stored.
    if (e.isOutcomeUnknown()) return unknownOutcomeText();
    if (isConflict(e)) return conflictText();
    if (e.isTimeOut()) return timeOutText();
    if (e.isLostConnection()) return lostConnectionText();
    if (e.isConnectFailure()) return QStringLiteral("No se pudo conectar con el servidor de base de datos.");
    switch (e.code()) {
    case 0:    // the program's own checks
    case 1406: // already in Spanish, naming the column
        return e.message();
    case 1045: return QStringLiteral("El servidor de base de datos rechazó la cuenta de acceso configurada.");
    case 1044:
    case 1142:
    case 1143:
    case 1227:
    case 1370: return QStringLiteral("La cuenta de la base de datos no tiene permiso para esta operación.");
    case 1049:
    case 1146: return QStringLiteral("La base de datos de la unidad no está completa o no existe.");
    case 1062:
    case 1586: return QStringLiteral("Ya existe un registro con esos datos.");
    case 1451: return QStringLiteral("No se puede eliminar el registro: otros registros dependen de él.");
    case 1452: return QStringLiteral("El registro relacionado ya no existe.");
    case 1048:
    case 1364: return QStringLiteral("Falta un dato requerido por la base de datos.");
    case 1264:
    case 1265:
    case 1292:
    case 1366:
    case 1367: return QStringLiteral("Un valor capturado no es válido para la base de datos.");
    case 1114: return QStringLiteral("El servidor de base de datos no tiene espacio para guardar.");
    case 1969:
    case 3024: return timeOutText();
    case 1047: // a cluster node still joining its cluster (WSREP not ready)
        return QStringLiteral(
            "El servidor de base de datos todavía no está listo para trabajar. Espere unos segundos e "
            "intente de nuevo.");
    default: break;
    }
    return QStringLiteral("Error de la base de datos (código %1). Intente de nuevo o avise al administrador.")
        .arg(e.code());
}

namespace detail {

bool runAgain(const Error& e, int attempt, std::chrono::steady_clock::time_point firstTry)
{
    // attempt counts from 1 and is the try that just failed: with 5 tries, failures 1 to 4 may run
    // again and the fifth may not.
    if (attempt >= kConflictTries) return false;
    // Any code but 1205 passes here, so callers must have checked isConflict. Twelve seconds after
    // the first try began, a 1205 is refused even on try 1, while a 1213 still runs again.
    return e.code() != 1205 || std::chrono::steady_clock::now() - firstTry < kRerunWindow;
}

void pauseBeforeRerun(int attempt)
{
    // The upper bound is exclusive: 5 to 24 ms after try 1, 20 to 96 ms after try 4.
    const int ms = int(QRandomGenerator::global()->bounded(5, 25)) * attempt;
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace detail

} // namespace db
