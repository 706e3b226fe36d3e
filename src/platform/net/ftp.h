#pragma once
// FTP transfers on libcurl: download into a callback, upload, rename, delete.
// Every call is bounded by time-outs; TLS is asked for and used when the server
// offers it, or required (FtpConfig::tlsRequired), and its certificate must then verify. Paths are relative to the
// account's login folder, segments separated by "/". Account secrets never
// appear in error texts.
#include <QString>
#include <functional>

namespace net {

struct FtpConfig {
    QString host;
    int port = 21;
    QString user;
    QString password;
    bool active = true;    // active mode (the server connects back: PORT/EPRT)
    int connectMs = 10000; // connecting, and the server's connection back in active mode
    int answerS = 30;      // each reply of the server
    int stalledS = 30;     // a transfer below 1 byte/s this long is abandoned
    QString ca;            // CA file for TLS; empty: the system's
    // TLS on every connection, or nothing is sent (the login included);
    // without it TLS is used when the server offers it, else plain FTP.
    bool tlsRequired = false;
};

struct FtpResult {
    bool ok = false;
    bool stopped = false; // stopped by the caller's sink or progress
    QString error;        // what failed, without secrets
    explicit operator bool() const { return ok; }
};

// One object keeps its control connection open between calls.
class Ftp {
public:
    explicit Ftp(FtpConfig c);
    ~Ftp();
    Ftp(const Ftp&) = delete;
    Ftp& operator=(const Ftp&) = delete;

    // Receives each piece of the file; answer false to stop the transfer.
    using Sink = std::function<bool(const char*, size_t)>;
    // Bytes done and total (-1 when unknown); answer false to cancel.
    using Progress = std::function<bool(qint64, qint64)>;

    FtpResult download(const QString& path, const Sink& sink, const Progress& progress = {});
    // Uploads a local file, replacing the remote one.
    FtpResult upload(const QString& path, const QString& localFile, const Progress& progress = {});
    FtpResult rename(const QString& de, const QString& a);
    FtpResult remove(const QString& path);

    const FtpConfig& config() const { return c_; }

private:
    FtpResult commands(const QStringList& lines);
    FtpConfig c_;
    void* curl_ = nullptr;
};

} // namespace net
