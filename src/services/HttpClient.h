#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <functional>

class QIODevice;

// Blocking HTTP over Qt Network: each call runs a local event loop until the
// answer is in, so the caller's windows keep being drawn. Only HTTPS leaves the
// machine; plain HTTP is allowed to a loopback address alone (the tests' server).
namespace Http {

struct TResponse
{
    bool Ok = false; // the whole body arrived with a 2xx status
    int Status = 0;  // the HTTP status, 0 when none arrived
    QString Error;   // why Ok is false
    QByteArray Body; // Get and PostForm only
};

// Whether a request may go to url, also after a redirect.
bool IsAllowedUrl(const QUrl &url);

// Called after each received block with the bytes so far and the announced
// length (-1 when none); false stops the transfer and closes the connection.
using TBlockProc = std::function<bool(qint64 received, qint64 announced)>;
// Asked every kCancelPollMs while a transfer runs, whether bytes arrive or not;
// true stops the transfer and closes the connection.
using TCancelProc = std::function<bool()>;

// A stop asked for while the server sends nothing is seen within this time.
constexpr int kCancelPollMs = 100;

// GETs url into out. readTimeoutMs is the longest wait for the next bytes (0: no
// limit); more than maxBytes fails the transfer. A transfer stopped by onBlock
// or cancel fails with the error "stopped".
TResponse Download(const QUrl &url, QIODevice &out, int readTimeoutMs, qint64 maxBytes,
                   const TBlockProc &onBlock, const TCancelProc &cancel = {});
TResponse Get(const QUrl &url, int readTimeoutMs, qint64 maxBytes);
// POSTs the fields as "application/x-www-form-urlencoded" (UTF-8) and waits at
// most timeoutMs for the whole answer.
TResponse PostForm(const QUrl &url, const QUrlQuery &fields, int timeoutMs);

} // namespace Http
