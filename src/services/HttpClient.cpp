/*
 * Sends blocking GET and form POST requests over Qt Network. Download and PostForm check the
 * address, build the request through Request and hand the reply to Run. Run spins a local event
 * loop until the reply finishes. A refused redirect, the stall timer, the overall timer or the
 * cancel poll can abort the reply early, and each records its reason in a shared refusal text that
 * outranks Qt's own error. Download streams each block through a sink that counts, writes and
 * reports it, Get collects that output in a memory buffer, and PostForm leaves the body in the
 * reply.
 */
#include "services/HttpClient.h"

#include <QBuffer>
#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace Http {

namespace {

constexpr int kMaxRedirects = 5;

const QString kStopped = QStringLiteral("stopped");

QNetworkRequest Request(const QUrl &url)
{
    QNetworkRequest request(url);
    // Every hop of a redirect is checked as the first request is.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    // A chain longer than kMaxRedirects hops ends the request with an error instead of being
    // followed.
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    return request;
}

// How long Run waits and whom it asks whether to go on; 0 is no limit.
struct TWaits
{
    int StallMs = 0; // for the next bytes in either direction
    int TotalMs = 0; // for the whole answer
    TCancelProc Cancel;
};

// Waits for reply, passing what arrives to sink (null: the body is kept in the
// reply's buffer and read at the end).
TResponse Run(QNetworkReply *reply, const std::function<bool(const QByteArray &)> &sink, const TWaits &waits)
{
    TResponse response;
    QString refusal;
    QObject::connect(reply, &QNetworkReply::redirected, reply, [&refusal, reply](const QUrl &target) {
        if (IsAllowedUrl(target)) {
            emit reply->redirectAllowed();
        } else {
            // Aborting finishes the reply with Qt's cancel error; the refusal text set just before
            // is what the response reports instead.
            refusal = QStringLiteral("redirected to a plain-text address");
            reply->abort();
        }
    });
    if (sink) {
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [&refusal, reply, &sink] {
            // A sink that returns false aborts the transfer; once any refusal is recorded, later
            // blocks are no longer passed to the sink.
            if (refusal.isEmpty() && !sink(reply->readAll()))
                reply->abort();
        });
    }
    // Every timer runs in the local loop below: none of them needs bytes to
    // arrive in order to fire, so a silent server neither holds the caller
    // forever nor keeps a stop from being seen.
    QTimer total;
    total.setSingleShot(true);
    // Only a positive TotalMs arms the overall timer; 0 or less leaves the whole answer unbounded
    // in time.
    if (waits.TotalMs > 0) {
        QObject::connect(&total, &QTimer::timeout, reply, [&refusal, reply] {
            refusal = QStringLiteral("no answer in time");
            reply->abort();
        });
        total.start(waits.TotalMs);
    }
    QTimer stall;
    stall.setSingleShot(true);
    if (waits.StallMs > 0) {
        QObject::connect(&stall, &QTimer::timeout, reply, [&refusal, reply, &waits] {
            refusal = QStringLiteral("no data for %1 ms").arg(waits.StallMs);
            reply->abort();
        });
        // Each sign of progress (headers, body bytes, upload or download progress) restarts the
        // stall timer, so it fires only after StallMs of silence; e.g. with 5000 a server that
        // stops sending for five seconds mid-body is aborted. With &stall as context these
        // connections go when the timer does.
        const auto moved = [&stall, &waits] { stall.start(waits.StallMs); };
        QObject::connect(reply, &QNetworkReply::metaDataChanged, &stall, moved);
        QObject::connect(reply, &QNetworkReply::readyRead, &stall, moved);
        QObject::connect(reply, &QNetworkReply::downloadProgress, &stall, moved);
        QObject::connect(reply, &QNetworkReply::uploadProgress, &stall, moved);
        stall.start(waits.StallMs);
    }
    QTimer poll;
    if (waits.Cancel) {
        QObject::connect(&poll, &QTimer::timeout, reply, [&refusal, reply, &waits] {
            // A refusal already recorded, or a reply that has finished, is left alone, so a stop
            // never replaces an earlier reason.
            if (refusal.isEmpty() && !reply->isFinished() && waits.Cancel()) {
                refusal = kStopped;
                reply->abort();
            }
        });
        poll.start(kCancelPollMs);
    }
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // If the reply finished before the connection was made, its finished signal has already gone
    // and exec would never return, hence the check.
    if (!reply->isFinished())
        loop.exec();
    total.stop();
    stall.stop();
    poll.stop();

    // Status is 0 when no HTTP answer arrived, e.g. when the connection was refused.
    response.Status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The order decides the reported error: an own refusal outranks Qt's cancel error, a network
    // error outranks the status, and a status such as 404 gives "HTTP status 404" even when a body
    // came with it.
    if (!refusal.isEmpty())
        response.Error = refusal;
    else if (reply->error() != QNetworkReply::NoError)
        response.Error = reply->errorString();
    else if (response.Status < 200 || response.Status > 299)
        response.Error = QStringLiteral("HTTP status %1").arg(response.Status);
    else if (sink && reply->bytesAvailable() > 0 && !sink(reply->readAll()))
        response.Error = QStringLiteral("stopped");
    else
        response.Ok = true;
    // Without a sink the body stays in the reply and is taken only for a successful answer.
    if (!sink && response.Ok)
        response.Body = reply->readAll();
    return response;
}

} // namespace

bool IsAllowedUrl(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == u"https")
        return true;
    if (url.scheme() != u"http")
        return false;
    const QHostAddress address(url.host());
    return url.host() == u"localhost" || (!address.isNull() && address.isLoopback());
}

TResponse Download(const QUrl &url, QIODevice &out, int readTimeoutMs, qint64 maxBytes,
                   const TBlockProc &onBlock, const TCancelProc &cancel)
{
    if (!IsAllowedUrl(url)) {
        TResponse refused;
        refused.Error = QStringLiteral("only HTTPS addresses are used: %1").arg(url.toDisplayString());
        return refused;
    }
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(Request(url));
    qint64 received = 0;
    QString failure;
    auto sink = [&](const QByteArray &block) {
        // The count grows before the check, so the block that crosses maxBytes is never written:
        // with maxBytes 1000 and two blocks of 600, the second fails the transfer while out holds
        // 600 bytes.
        received += block.size();
        if (received > maxBytes) {
            failure = QStringLiteral("the download is larger than %1 bytes").arg(maxBytes);
            return false;
        }
        if (out.write(block) != block.size()) {
            failure = out.errorString();
            return false;
        }
        // The announced length is -1 when the server sent no Content-Length header.
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (onBlock && !onBlock(received, length.isValid() ? length.toLongLong() : -1)) {
            failure = kStopped;
            return false;
        }
        return true;
    };
    // The read timeout becomes the stall wait; a download has no overall time limit.
    TResponse response = Run(reply, sink, TWaits{readTimeoutMs, 0, cancel});
    // A sink failure aborted the reply, so Run reported Qt's cancel error; the sink's own reason
    // replaces it.
    if (!failure.isEmpty()) {
        response.Ok = false;
        response.Error = failure;
    }
    return response;
}

TResponse Get(const QUrl &url, int readTimeoutMs, qint64 maxBytes)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // With no onBlock the sink only counts and writes.
    TResponse response = Download(url, buffer, readTimeoutMs, maxBytes, {});
    // Download leaves Body empty because it always passes a sink, so Get copies the body out of
    // the buffer.
    if (response.Ok)
        response.Body = buffer.data();
    return response;
}

TResponse PostForm(const QUrl &url, const QUrlQuery &fields, int timeoutMs)
{
    if (!IsAllowedUrl(url)) {
        TResponse refused;
        refused.Error = QStringLiteral("only HTTPS addresses are used: %1").arg(url.toDisplayString());
        return refused;
    }
    QNetworkAccessManager manager;
    QNetworkRequest request = Request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded"));
    // Every reserved character is escaped: a bare "+" would read as a space.
    QByteArray body;
    // The fully decoded items are encoded again with everything outside the unreserved set
    // escaped, e.g. the value "a+b c" goes out as "a%2Bb%20c".
    for (const auto &[name, value] : fields.queryItems(QUrl::FullyDecoded)) {
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    QNetworkReply *reply = manager.post(request, body);
    // The same timeoutMs bounds both the silence between bytes and the whole exchange.
    return Run(reply, {}, TWaits{timeoutMs, timeoutMs, {}});
}

} // namespace Http
