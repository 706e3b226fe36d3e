#include "support/test_server.h"
#include "platform/settings.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

int freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sa.sin_port = 0;
    ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    socklen_t len = sizeof sa;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    const int port = ntohs(sa.sin_port);
    ::close(fd);
    return port;
}

TestServer& TestServer::instance()
{
    static TestServer s;
    return s;
}

TestServer::TestServer()
{
    dir_ = QStringLiteral("/tmp/nubra-test-%1-%2").arg(::getpid()).arg(QRandomGenerator::global()->bounded(1000000));
    QDir().mkpath(dir_);
    password_ = QString::number(QRandomGenerator::system()->generate64(), 36);
    // A port picked free can be taken by another binary before our server binds it.
    for (int attempt = 1;; ++attempt) {
        port_ = freePort();
        try {
            start();
            break;
        } catch (const std::exception&) {
            if (attempt == 3) throw;
            stop();
        }
    }
    recreate();
}

TestServer::~TestServer()
{
    stop();
    QDir(dir_).removeRecursively();
}

QString TestServer::script(const QStringList& args, const QByteArray& input)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("NUBRA_DB_USER"), user());
    env.insert(QStringLiteral("NUBRA_DB_PASSWORD"), password_);
    env.insert(QStringLiteral("NUBRA_SURVEY_USER"), surveyUser());
    env.insert(QStringLiteral("NUBRA_SURVEY_PASSWORD"), password_);
    env.insert(QStringLiteral("NUBRA_INVOICING_USER"), invoicingUser());
    env.insert(QStringLiteral("NUBRA_INVOICING_PASSWORD"), password_);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(NUBRA_SOURCE_DIR "/scripts/dbserver"), args);
    if (!input.isEmpty()) p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(300000);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error(("dbserver " + args.join(' ') + " failed: " + err).toStdString());
    return QString::fromUtf8(p.readAllStandardOutput());
}

void TestServer::start(const QStringList& extraOptions)
{
    if (running_) return;
    options_ = extraOptions;
    script(QStringList{QStringLiteral("start"), dir_, QString::number(port_)} + extraOptions);
    running_ = true;
}

void TestServer::stop()
{
    if (!running_) return;
    script({QStringLiteral("stop"), dir_});
    running_ = false;
}

void TestServer::restart(const QStringList& extraOptions)
{
    stop();
    start(extraOptions.isEmpty() ? options_ : extraOptions);
}

void TestServer::sql(const QString& text, const QString& database)
{
    QStringList args{QStringLiteral("sql"), dir_};
    if (!database.isEmpty()) args << database;
    script(args, text.toUtf8());
}

void TestServer::recreate()
{
    script(QStringList{QStringLiteral("create"), dir_} + schools());
}

void TestServer::resetData()
{
    // One pass of the client: a procedure that empties every base table of our databases.
    sql(QStringLiteral(R"SQL(
SET FOREIGN_KEY_CHECKS = 0;
DROP PROCEDURE IF EXISTS mysql.nubra_reset;
DELIMITER //
CREATE PROCEDURE mysql.nubra_reset()
BEGIN
  DECLARE done INT DEFAULT 0;
  DECLARE s VARCHAR(300);
  DECLARE c CURSOR FOR
    SELECT CONCAT('DELETE FROM `', table_schema, '`.`', table_name, '`')
    FROM information_schema.tables
    WHERE table_type = 'BASE TABLE'
      AND table_schema NOT IN ('mysql', 'information_schema', 'performance_schema', 'sys');
  DECLARE a CURSOR FOR
    SELECT CONCAT('ALTER TABLE `', table_schema, '`.`', table_name, '` AUTO_INCREMENT = 1')
    FROM information_schema.tables
    WHERE table_type = 'BASE TABLE' AND auto_increment > 1
      AND table_schema NOT IN ('mysql', 'information_schema', 'performance_schema', 'sys');
  DECLARE CONTINUE HANDLER FOR NOT FOUND SET done = 1;
  OPEN c;
  l: LOOP FETCH c INTO s; IF done THEN LEAVE l; END IF;
    SET @s = s; PREPARE st FROM @s; EXECUTE st; DEALLOCATE PREPARE st; END LOOP;
  CLOSE c;
  SET done = 0;
  OPEN a;
  m: LOOP FETCH a INTO s; IF done THEN LEAVE m; END IF;
    SET @s = s; PREPARE st FROM @s; EXECUTE st; DEALLOCATE PREPARE st; END LOOP;
  CLOSE a;
END //
DELIMITER ;
CALL mysql.nubra_reset();
)SQL"));
}

db::ConnectionParams TestServer::params(const QString& database) const
{
    db::ConnectionParams p;
    p.host = QStringLiteral("127.0.0.1");
    p.port = port_;
    p.database = database;
    p.user = user();
    p.password = password_;
    p.connectTimeoutSec = 5;
    return p;
}

QString TestServer::writeSettings(const QStringList& extra, const QString& lanAddress)
{
    const QString path = dir_ + QStringLiteral("/nubra.ini");
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QStringList lines{
        QStringLiteral("servidor_lan=%1").arg(lanAddress),
        QStringLiteral("servidor_internet=127.0.0.9"),
        QStringLiteral("puerto_bd=%1").arg(port_),
        QStringLiteral("tiempo_conexion_ms=500"),
        QStringLiteral("[cuenta_bd]"),
        QStringLiteral("usuario=%1").arg(user()),
        QStringLiteral("password=%1").arg(password_),
        QStringLiteral("[cuenta_encuesta]"),
        QStringLiteral("usuario=%1").arg(surveyUser()),
        QStringLiteral("password=%1").arg(password_),
        QStringLiteral("[cuenta_facturacion]"),
        QStringLiteral("usuario=%1").arg(invoicingUser()),
        QStringLiteral("password=%1").arg(password_),
    };
    // Top-level keys must come before the first group.
    QStringList top, groups;
    for (const QString& e : extra) (e.startsWith('[') || !groups.isEmpty() ? groups : top) << e;
    lines = QStringList{lines.mid(0, 4)} + top + lines.mid(4) + groups;
    f.write(lines.join('\n').toUtf8() + "\n");
    f.close();
    qputenv("NUBRA_SETTINGS", path.toLocal8Bit());
    reloadSettings();
    return path;
}

} // namespace testsupport
