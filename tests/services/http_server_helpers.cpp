/*
 * A small HTTP/1.1 server on the loopback interface, for tests. The constructor listens and hands
 * each new connection to Serve. Serve buffers bytes until the header block and the Content-Length
 * body are complete, records the request in FRequests, and answers from FAnswers by path, or with
 * 404 "not here". An answer can be silent, leave out Content-Length, stall after some body bytes,
 * or send its body in timed blocks. FClosedEarly counts connections that closed after a request
 * was recorded but before the answer was finished.
 */
#include "http_server_helpers.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

TLoopbackHttpServer::TLoopbackHttpServer()
{
    // No port is given, so the system picks a free one; Url reads it back through serverPort.
    FServer.listen(QHostAddress::LocalHost);
    QObject::connect(&FServer, &QTcpServer::newConnection, &FServer, [this] {
        // A single newConnection signal can stand for several pending sockets, so the loop drains
        // all of them.
        while (QTcpSocket *socket = FServer.nextPendingConnection())
            Serve(socket);
    });
}

TLoopbackHttpServer::~TLoopbackHttpServer() = default;

QString TLoopbackHttpServer::Url() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(FServer.serverPort());
}

void TLoopbackHttpServer::Serve(QTcpSocket *socket)
{
    // The three flags are shared pointers so that both lambdas see the same per-connection state
    // after Serve returns.
    auto buffer = std::make_shared<QByteArray>();
    auto answered = std::make_shared<bool>(false);
    auto done = std::make_shared<bool>(false);
    // readyRead may deliver any part of the request, so bytes are added to the buffer and parsing
    // waits for the blank line that ends the header.
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer, answered, done] {
        *buffer += socket->readAll();
        const qsizetype headEnd = buffer->indexOf("\r\n\r\n");
        // Once answered, later bytes are still buffered but never parsed again.
        if (*answered || headEnd < 0)
            return;
        const QList<QByteArray> lines = buffer->left(headEnd).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        TRequest request;
        request.Method = first.value(0);
        const QUrl target(QString::fromLatin1(first.value(1)));
        request.Path = target.path();
        // The query stays percent-encoded as it came in.
        request.Query = target.query(QUrl::FullyEncoded);
        qsizetype length = 0;
        for (const QByteArray &line : lines.mid(1)) {
            const qsizetype colon = line.indexOf(':');
            // Header names are lower-cased, so "Content-Length" is found whatever its case.
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-length")
                length = value.toLongLong();
            else if (name == "content-type")
                request.ContentType = value;
        }
        // Waits for the full body: with the header ending at 100 and length 10, at least 114 bytes
        // must be buffered.
        if (buffer->size() - headEnd - 4 < length)
            return;
        request.Body = buffer->mid(headEnd + 4, length);
        *answered = true;
        FRequests.append(request);

        const TAnswer answer = FAnswers.value(request.Path, TAnswer(404, "not here"));
        // A silent answer writes nothing and never sets done, so if the client closes,
        // FClosedEarly counts it.
        if (answer.Silent)
            return;
        QByteArray head =
            "HTTP/1.1 " + QByteArray::number(answer.Status) + " Status\r\nConnection: close\r\n";
        if (!answer.NoLength)
            head += "Content-Length: " + QByteArray::number(answer.Body.size()) + "\r\n";
        // answer.Headers is added raw and must bring its own CRLFs; the final CRLF ends the header
        // block.
        head += answer.Headers + "\r\n";
        socket->write(head);
        // Stalling sends only the first StallAfter body bytes and leaves the connection open with
        // done false.
        if (answer.StallAfter >= 0) {
            socket->write(answer.Body.left(answer.StallAfter));
            return;
        }
        if (answer.BlockSize <= 0) {
            socket->write(answer.Body);
            *done = true;
            socket->disconnectFromHost();
            return;
        }
        // The timer is parented to the socket, so it is deleted with it.
        auto *timer = new QTimer(socket);
        auto sent = std::make_shared<qsizetype>(0);
        // Each tick sends the next BlockSize bytes: a 10-byte body in blocks of 4 goes out as 4, 4
        // and 2, and then sent reaches 12, which stops the timer and closes.
        QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, sent, answer, done] {
            if (socket->state() != QAbstractSocket::ConnectedState)
                return;
            socket->write(answer.Body.mid(*sent, answer.BlockSize));
            *sent += answer.BlockSize;
            if (*sent >= answer.Body.size()) {
                timer->stop();
                *done = true;
                socket->disconnectFromHost();
            }
        });
        // The first block goes out only after one DelayMs interval, not at once.
        timer->start(answer.DelayMs);
    });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket, answered, done] {
        if (*answered && !*done)
            ++FClosedEarly;
        // deleteLater, because this runs inside the socket's own signal.
        socket->deleteLater();
    });
}
