// The HTTP helper's waits: a server that stops sending is given up after the
// stall time, a slow but steady one is not, and a stop asked for while nothing
// arrives is seen at once.

#include "http_server_helpers.h"
#include "services/HttpClient.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

QCoreApplication &App()
{
    static int argc = 1;
    static char name[] = "vantorel-http-tests";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = new QCoreApplication(argc, argv);
    return *app;
}

class HttpWaitTest : public ::testing::Test
{
protected:
    Http::TResponse Fetch(int stallMs, const Http::TCancelProc &cancel = {})
    {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        Http::TResponse response =
            Http::Download(QUrl(Server.Url() + QStringLiteral("/file")), out, stallMs, 1 << 20, {}, cancel);
        Received = out.data();
        return response;
    }
    // Until the server has seen count connections closed early, at most a second.
    void WaitForClosed(int count)
    {
        for (int i = 0; i < 50 && Server.ClosedEarly() < count; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    // First: the server's socket needs the application's event dispatcher.
    QCoreApplication &Application = App();
    TLoopbackHttpServer Server;
    const QByteArray Body = QByteArray("0123456789").repeated(100);
    QByteArray Received;
};

TEST_F(HttpWaitTest, AServerThatStopsSendingIsGivenUpAfterTheStallTime)
{
    struct Case
    {
        const char *what;
        qsizetype sent;
    } cases[] = {{"nothing after the head", 0}, {"part of the body", 300}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TLoopbackHttpServer::TAnswer answer(200, Body);
        answer.StallAfter = c.sent;
        Server.Answer(QStringLiteral("/file"), answer);
        const Http::TResponse response = Fetch(200);
        EXPECT_FALSE(response.Ok);
        EXPECT_TRUE(response.Error.startsWith(QStringLiteral("no data for"))) << response.Error.toStdString();
        EXPECT_EQ(Received, Body.left(c.sent));
    }
    WaitForClosed(2);
    EXPECT_EQ(Server.ClosedEarly(), 2);
}

TEST_F(HttpWaitTest, ASlowButSteadyServerIsWaitedFor)
{
    // Ten blocks, one every 50 ms: far longer in all than the stall time, never
    // that long between two blocks.
    TLoopbackHttpServer::TAnswer answer = TLoopbackHttpServer::TAnswer::Slow(Body.size() / 10, 50);
    answer.Body = Body;
    Server.Answer(QStringLiteral("/file"), answer);
    const Http::TResponse response = Fetch(400);
    EXPECT_TRUE(response.Ok) << response.Error.toStdString();
    EXPECT_EQ(Received, Body);
}

TEST_F(HttpWaitTest, AStopIsSeenWhileNothingArrives)
{
    TLoopbackHttpServer::TAnswer answer(200, Body);
    answer.StallAfter = 10;
    Server.Answer(QStringLiteral("/file"), answer);
    bool stop = false;
    int asked = 0;
    QTimer::singleShot(150, [&stop] { stop = true; });
    QElapsedTimer clock;
    clock.start();
    // The stall time is far away: only the stop can end this transfer soon.
    const Http::TResponse response = Fetch(60000, [&] {
        ++asked;
        return stop;
    });
    EXPECT_LT(clock.elapsed(), 30000);
    EXPECT_FALSE(response.Ok);
    EXPECT_EQ(response.Error, QStringLiteral("stopped"));
    EXPECT_GE(asked, 1);
    WaitForClosed(1);
    EXPECT_EQ(Server.ClosedEarly(), 1);
}

TEST_F(HttpWaitTest, ATransferThatIsNotStoppedEndsNormally)
{
    Server.Answer(QStringLiteral("/file"), {200, Body});
    int asked = 0;
    const Http::TResponse response = Fetch(1000, [&] {
        ++asked;
        return false;
    });
    EXPECT_TRUE(response.Ok) << response.Error.toStdString();
    EXPECT_EQ(Received, Body);
}

} // namespace
