/*
 * Maps a caught exception to a Spanish sentence for the user or to a log line with codes and the
 * error's own words. userText probes the types in turn with dynamic_cast; detail rethrows the
 * pointer and lets the catch clauses choose. A type neither one knows still gets a text, while a
 * null pointer gives the unexpected-error sentence in userText and an empty string in detail.
 */
#include "platform/errors.h"
#include "platform/db/error.h"
#include "platform/db/retry.h"
#include "platform/erp/database.h"
#include "platform/net/error.h"
#include "platform/report/error.h"
#include "platform/sheet/xls_writer.h"

namespace errors {

namespace {

QString reportText(const report::Error& e)
{
    switch (e.kind()) {
    case report::Error::Kind::File:
        return QStringLiteral("No se pudo escribir el archivo PDF \"%1\". Revise que la carpeta exista y se pueda "
                              "escribir en ella.")
            .arg(e.file());
    case report::Error::Kind::Printer:
        return QStringLiteral("No se pudo iniciar la impresora. Revise que esté encendida y disponible.");
    case report::Error::Kind::NoPages: return QStringLiteral("El reporte no tiene páginas que imprimir.");
    case report::Error::Kind::Layout: break;
    }
    return QStringLiteral("No se pudo preparar el reporte. Avise al administrador.");
}

QString unexpectedText()
{
    return QStringLiteral("Ocurrió un error inesperado en el programa. Avise al administrador.");
}

} // namespace

QString userText(const std::exception& e)
{
    if (auto x = dynamic_cast<const db::Error*>(&e)) return db::userText(*x);
    // Refusal does not derive from std::exception; the cast goes sideways and works because a
    // Refused object has both as public bases, whichever standard kind it was thrown as.
    if (auto x = dynamic_cast<const Refusal*>(&e)) return x->text();
    if (auto x = dynamic_cast<const report::Error*>(&e)) return reportText(*x);
    if (dynamic_cast<const sheet::Error*>(&e)) return QString::fromUtf8(e.what());
    if (auto x = dynamic_cast<const net::Error*>(&e)) return x->message();
    if (auto x = dynamic_cast<const erp::Error*>(&e)) {
        // The ERP's connection is told as the database connections are.
        switch (x->kind()) {
        case erp::Error::Kind::LostConnection: return db::lostConnectionText();
        case erp::Error::Kind::TimedOut: return db::timeOutText();
        case erp::Error::Kind::Other: break;
        }
        return QStringLiteral(
            "No se pudo leer la base de datos de Microsip. Intente de nuevo o avise al administrador.");
    }
    // Its what() carries the technical detail, so the user gets a fixed sentence and only detail()
    // passes those words on.
    if (dynamic_cast<const UpdateError*>(&e))
        return QStringLiteral("No se pudo actualizar el sistema. Intente de nuevo o avise al administrador.");
    if (dynamic_cast<const std::bad_alloc*>(&e))
        return QStringLiteral("La memoria del equipo no alcanzó para esta operación.");
    return unexpectedText();
}

QString userText(const std::exception_ptr& e)
{
    try {
        // Rethrowing is how the object behind an exception_ptr is reached. A null pointer, or
        // something thrown that is no std::exception, falls through to the last return.
        if (e) std::rethrow_exception(e);
    } catch (const std::exception& x) {
        return userText(x);
    } catch (...) { }
    return unexpectedText();
}

QString detail(const std::exception_ptr& e)
{
    try {
        // The first matching clause wins, so std::exception has to stay after the types derived
        // from it. A Refused has no clause here and is logged there, under its type name.
        if (e) std::rethrow_exception(e);
    } catch (const db::Error& x) {
        // The two texts go into one arg() call after the number: a "%1" inside the server's
        // message is then not taken for a placeholder.
        return QStringLiteral("database error %1 (%2): %3").arg(x.code()).arg(x.sqlState(), x.message());
    } catch (const report::Error& x) {
        return QStringLiteral("report: ") + x.message();
    } catch (const sheet::Error& x) {
        return QStringLiteral("spreadsheet: %1 %2").arg(QString::fromUtf8(x.what()), x.detail());
    } catch (const net::Error& x) {
        return QStringLiteral("network: %1 %2").arg(x.message(), x.detail());
    } catch (const erp::Error& x) {
        return QStringLiteral("ERP %1: %2").arg(x.sqlCode()).arg(QString::fromUtf8(x.what()));
    } catch (const UpdateError& x) {
        return QStringLiteral("update: ") + QString::fromUtf8(x.what());
    } catch (const std::exception& x) {
        return QString::fromUtf8(typeid(x).name()) + QStringLiteral(": ") + QString::fromUtf8(x.what());
    } catch (...) {
        return QStringLiteral("unknown exception");
    }
    return QString();
}

} // namespace errors
