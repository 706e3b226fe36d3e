// Self-update: a verified update of a 64 MB program file from a loopback FTP
// server (signed record, streamed SHA-256, temporary file, ".001" link, rename)
// against a plain libcurl download of the same file into the same folder, in
// the same run, and how much
// the resident memory grew at its peak during each kind of transfer. Prints
// medians and bests of the runs and the ratio of the medians.
//
// The published version is read from the group database, as the updater
// does: the bench starts its own private database server (and its FTP peer),
// as the tests do, and both end with it.
//
// Run: build/bench/bench_self_update [MB] [runs]
#include "core/conexiones.h"
#include "core/release_record.h"
#include "core/system_update.h"
#include "platform/net/ftp.h"
#include "platform/settings.h"
#include "support/ftp_peer.h"
#include "support/test_server.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <curl/curl.h>
#include <fstream>
#include <string>
#include <vector>

using Clock = std::chrono::steady_clock;
using namespace core::release;

namespace {

long kib(const char* key)
{
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::string(key).size()));
    return -1;
}

// Resets the peak so VmHWM reports the peak of what follows.
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

size_t toFile(char* d, size_t s, size_t n, void* f) { return std::fwrite(d, s, n, static_cast<FILE*>(f)); }

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int mb = argc > 1 ? std::atoi(argv[1]) : 64;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 7;

    QTemporaryDir base;
    const QString ftpRoot = base.filePath(QStringLiteral("ftp"));
    const QString folder = base.filePath(QStringLiteral("programa"));
    QDir().mkpath(ftpRoot + QStringLiteral("/brezal"));
    QDir().mkpath(folder);

    // The published program: random bytes, written in pieces.
    const QString published = ftpRoot + QStringLiteral("/brezal/nubra");
    {
        QFile f(published);
        f.open(QIODevice::WriteOnly);
        QByteArray chunk(1 << 20, Qt::Uninitialized);
        for (int i = 0; i < mb; ++i) {
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(chunk.data()), chunk.size() / 4);
            f.write(chunk);
        }
    }
    QByteArray seed(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(seed.data()), 8);
    Record r;
    r.version = QStringLiteral("bench");
    Entry e;
    e.name = QStringLiteral("nubra");
    e.sha256 = fileSha256(published, &e.size);
    r.files.push_back(e);
    const QByteArray content = writeRecord(r);
    QFile rf(ftpRoot + QStringLiteral("/brezal/release.txt"));
    rf.open(QIODevice::WriteOnly);
    rf.write(content);
    rf.close();
    QFile sf(ftpRoot + QStringLiteral("/brezal/release.sig"));
    sf.open(QIODevice::WriteOnly);
    sf.write(signature(content, seed));
    sf.close();
    const QString program = folder + QStringLiteral("/nubra");
    QFile p(program);
    p.open(QIODevice::WriteOnly);
    p.write("#!/bin/sh\n");
    p.close();

    testsupport::FtpPeer peer(ftpRoot);
    const net::FtpConfig cfg = peer.writable();
    // The settings of the private server, with the update folder's.
    auto& server = testsupport::TestServer::instance();
    server.writeSettings(
        {QStringLiteral("servidor_ftp_lan=127.0.0.1"), QStringLiteral("puerto_ftp=%1").arg(cfg.port),
         QStringLiteral("clave_publica_actualizacion=") + QString::fromLatin1(publicKeyOfSeed(seed).toHex()),
         QStringLiteral("[cuenta_ftp]"), QStringLiteral("usuario=") + cfg.user,
         QStringLiteral("password=") + cfg.password});
    server.sql(QStringLiteral("DELETE FROM versionsis; INSERT INTO versionsis (app, version, urgent, fecha) "
                              "VALUES ('nubra', 'bench', 0, '')"),
               QStringLiteral("kvr"));
    dm = new Tdm;
    core::setProgramPath(program);

    std::vector<double> plain, verified;
    long growPlain = 0, growVerified = 0;
    for (int i = 0; i < runs; ++i) {
        // Plain: libcurl straight into a file of the same folder.
        {
            const long before = kib("VmRSS:");
            resetPeak();
            const auto t0 = Clock::now();
            const QString destination = folder + QStringLiteral("/plain.bin");
            FILE* out = std::fopen(QFile::encodeName(destination).constData(), "wb");
            CURL* h = curl_easy_init();
            const QByteArray url = QStringLiteral("ftp://127.0.0.1:%1/brezal/nubra").arg(cfg.port).toUtf8();
            curl_easy_setopt(h, CURLOPT_URL, url.constData());
            curl_easy_setopt(h, CURLOPT_USERNAME, cfg.user.toUtf8().constData());
            curl_easy_setopt(h, CURLOPT_PASSWORD, cfg.password.toUtf8().constData());
            curl_easy_setopt(h, CURLOPT_FTPPORT, "-");
            curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, toFile);
            curl_easy_setopt(h, CURLOPT_WRITEDATA, out);
            const CURLcode rc = curl_easy_perform(h);
            curl_easy_cleanup(h);
            std::fclose(out);
            const double t = ms(Clock::now() - t0);
            if (rc != CURLE_OK) {
                std::fprintf(stderr, "plain download failed\n");
                return 1;
            }
            plain.push_back(t);
            growPlain = std::max(growPlain, kib("VmHWM:") - before);
            QFile::remove(destination);
        }
        // Verified, as the updater does it: record and signature, streamed
        // check into a temporary file, flushed to disk, ".001" link, rename.
        {
            const long before = kib("VmRSS:");
            resetPeak();
            const auto t0 = Clock::now();
            net::Ftp ftp(core::ftpDownloads(QString()));
            std::unique_ptr<VerifiedFile> ready;
            const Outcome res = core::verifiedDownload(ftp, dm->query_kvr1, QStringLiteral("nubra"), folder, ready);
            const bool ok = res == Outcome::Done && ready->install(true);
            const double t = ms(Clock::now() - t0);
            if (!ok) {
                std::fprintf(stderr, "verified update failed\n");
                return 1;
            }
            verified.push_back(t);
            growVerified = std::max(growVerified, kib("VmHWM:") - before);
        }
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::printf("file: %d MB, %d runs each, interleaved\n", mb, runs);
    std::printf("plain libcurl download: median %.0f ms, best %.0f ms, peak RSS growth %ld KiB\n", median(plain),
                *std::min_element(plain.begin(), plain.end()), growPlain);
    std::printf("verified update:        median %.0f ms, best %.0f ms, peak RSS growth %ld KiB\n", median(verified),
                *std::min_element(verified.begin(), verified.end()), growVerified);
    std::printf("ratio of medians verified/plain: %.2f (target <= 1.5); RSS growth target < 16384 KiB\n",
                median(verified) / median(plain));
    return 0;
}
