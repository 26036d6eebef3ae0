#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QTcpServer>

#include <memory>

class QTcpSocket;

// A small HTTP/1.1 server on 127.0.0.1 for the network tests: each path has one
// canned answer; every request is recorded. It runs in the test's thread, served
// by whatever event loop the code under test runs.
class TLoopbackHttpServer
{
public:
    struct TAnswer
    {
        TAnswer(int status = 200, QByteArray body = {}) : Status(status), Body(std::move(body)) {}
        // The body in blocks of blockSize, one every delayMs.
        static TAnswer Slow(qsizetype blockSize, int delayMs, bool noLength = false)
        {
            TAnswer answer;
            answer.BlockSize = blockSize;
            answer.DelayMs = delayMs;
            answer.NoLength = noLength;
            return answer;
        }

        int Status = 200;
        QByteArray Body;
        // Sent in blocks of this size, one every DelayMs; 0 sends it at once.
        qsizetype BlockSize = 0;
        int DelayMs = 0;
        // Announces no length and ends the body by closing the connection.
        bool NoLength = false;
        // Never answers at all.
        bool Silent = false;
        // When 0 or more: sends the head, announcing the whole body, and this
        // many bytes of it, then nothing more while the connection stays open.
        qsizetype StallAfter = -1;
        // Extra header lines, each ending with "\r\n".
        QByteArray Headers;
    };
    struct TRequest
    {
        QByteArray Method;
        QString Path;
        QString Query;
        QByteArray ContentType;
        QByteArray Body;
    };

    TLoopbackHttpServer();
    ~TLoopbackHttpServer();

    void Answer(const QString &path, const TAnswer &answer) { FAnswers[path] = answer; }
    // "http://127.0.0.1:<port>".
    QString Url() const;
    const QList<TRequest> &Requests() const { return FRequests; }
    // How many connections the client closed before the answer was all sent.
    int ClosedEarly() const { return FClosedEarly; }

private:
    void Serve(QTcpSocket *socket);

    QTcpServer FServer;
    QMap<QString, TAnswer> FAnswers;
    QList<TRequest> FRequests;
    int FClosedEarly = 0;
};
