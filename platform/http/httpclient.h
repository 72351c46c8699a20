#pragma once
// A small blocking HTTP client for posting one request body and reading the
// answer. The body goes out byte for byte; only the headers named here are
// added. Nothing is logged (the proxy password passes through here).

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace platform::http {

struct Proxy {
    QString host;
    int port = 0;
    // Basic authentication towards the proxy.
    bool basicAuth = false;
    QString user;
    QString password;
};

struct PostRequest {
    QString url;                       // "http://host:port/path"
    QByteArray body;
    QByteArray contentType = "application/octet-stream";
    QByteArray userAgent;              // empty: none sent
    std::optional<Proxy> proxy;        // none: direct, environment proxies ignored
    int connectTimeoutMs = 50000;
    int totalTimeoutMs = 0;            // 0: no limit on the whole transfer
    // Called while waiting; return false to give up the transfer.
    std::function<bool()> pump;
};

enum class Outcome {
    Ok,             // an answer with a 2xx status
    ConnectFailed,  // no connection to the server or proxy
    HttpError,      // an answer with an error status
    TransferFailed, // connection broken, no answer, timed out, cancelled
};

struct PostResult {
    Outcome outcome = Outcome::TransferFailed;
    int status = 0;           // HTTP status when an answer came
    QByteArray body;          // answer body (also for error statuses)
    QString error;            // readable error text, empty on Ok
    bool ok() const { return outcome == Outcome::Ok; }
};

PostResult post(const PostRequest &request);

} // namespace platform::http
