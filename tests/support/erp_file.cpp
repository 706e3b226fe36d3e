#include "support/erp_file.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>
#include <stdexcept>

namespace testsupport {
namespace {

QTemporaryDir& folder()
{
    static std::unique_ptr<QTemporaryDir> dir = [] {
        auto d = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/nubra-erp-XXXXXX"));
        if (!d->isValid()) throw std::runtime_error("no temporary folder for the ERP file");
        const QString lock = d->path() + QStringLiteral("/lock");
        QDir().mkpath(lock);
        qputenv("FIREBIRD_LOCK", lock.toUtf8());
        return d;
    }();
    return *dir;
}

void isql(const QString& scriptPath)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-i"), scriptPath});
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error("isql-fb failed: " + p.readAll().toStdString());
}

QString writeScript(const QString& name, const QString& text)
{
    const QString path = folder().path() + QLatin1Char('/') + name;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("cannot write the ERP script");
    f.write(text.toUtf8());
    return path;
}

} // namespace

erp::Params erpFile(const QString& name, const QStringList& scripts)
{
    const QString file = folder().path() + QLatin1Char('/') + name + QStringLiteral(".fdb");
    QFile::remove(file);
    const QString data = QStringLiteral(NUBRA_SOURCE_DIR "/tests/data/erp/");
    QString text = QStringLiteral("SET SQL DIALECT 3;\nCREATE DATABASE '%1' USER 'SYSDBA' DEFAULT CHARACTER SET UTF8;\n"
                                  "INPUT '%2';\n")
                       .arg(file, data + QStringLiteral("erp.sql"));
    for (const QString& s : scripts) text += QStringLiteral("INPUT '%1';\n").arg(data + s);
    text += QStringLiteral("COMMIT;\n");
    isql(writeScript(name + QStringLiteral("-create.sql"), text));
    erp::Params p;
    p.database = file;
    p.user = QStringLiteral("SYSDBA");
    return p;
}

void erpSql(const erp::Params& p, const QString& sqlText)
{
    const QString text = QStringLiteral("CONNECT '%1' USER 'SYSDBA';\n%2\nCOMMIT;\n").arg(p.database, sqlText);
    isql(writeScript(QStringLiteral("extra.sql"), text));
}

} // namespace testsupport
