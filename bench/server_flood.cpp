// The built-in server against the hostile local client's floods at their full
// size, run by hand (see README.md): a 300 MB body for another host, 4106
// idle connections, a 1 MB domain with page=200, and 200 big answers that are
// never read. The clients are a second process (this program with --flood),
// so that the server's process measures only itself: it prints its anonymous
// memory before and at its peak, how late a 15 ms timer came at worst
// meanwhile, and whether a real request is still answered.
#include "service/batch_query_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <vector>

using namespace tarnel::service;

namespace {

qint64 anonymousKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("RssAnon:"))
            return line.mid(8).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

void spin(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void flood(quint16 port, const QByteArray &own)
{
    std::vector<std::unique_ptr<QTcpSocket>> clients;
    const auto open = [&](const QByteArray &bytes) {
        clients.push_back(std::make_unique<QTcpSocket>());
        clients.back()->setReadBufferSize(1);
        clients.back()->connectToHost(QHostAddress::LocalHost, port);
        clients.back()->write(bytes);
        return clients.back().get();
    };

    // 300 MB offered for another host, 64 KiB at a time.
    QTcpSocket *body = open("POST /seo/seo.asp?url=a/ HTTP/1.1\r\nHost: evil.test\r\n"
                            "Content-Length: 300000000\r\n\r\n");
    const QByteArray chunk(64 * 1024, 'b');
    qint64 offered = 0;
    for (int i = 0; i < 200 && body->state() != QAbstractSocket::UnconnectedState; ++i) {
        if (body->bytesToWrite() == 0 && offered < 300'000'000) {
            body->write(chunk);
            offered += chunk.size();
        }
        spin(5);
    }
    std::printf("body: %lld bytes offered before the server closed\n", offered);

    for (int i = 0; i < 4106; ++i) {
        open({});
        if (i % 200 == 0)
            spin(5);
    }
    spin(500);
    open("GET /seo/seo.asp?url=" + QByteArray(1024 * 1024, 'a')
        + "/&page=200&ttime=15 HTTP/1.1\r\n"
          "Host: "
        + own + "\r\n\r\n");
    for (int i = 0; i < 200; ++i) {
        open("GET /seo/seo.asp?url=" + QByteArray(253, 'a')
            + "/&page=500&ttime=15 HTTP/1.1\r\n"
              "Host: "
            + own + "\r\n\r\n");
    }
    spin(1500);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--flood") {
        flood(quint16(QByteArray(argv[2]).toUInt()), argv[3]);
        return 0;
    }
    BatchQueryServer server;
    QByteArray list;
    for (int i = 0; i < 52; ++i)
        list += "https://q" + QByteArray::number(i) + ".tarnel.test/site/{domain}?lang=en\n";
    server.setQueryPages(parseQueryPages(list));
    if (!server.listen())
        return 1;
    const QByteArray own = server.host().toLatin1();

    qint64 worstLateMs = 0;
    QElapsedTimer tick;
    tick.start();
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout,
        [&] { worstLateMs = std::max(worstLateMs, tick.restart() - 15); });
    ticker.start(15);
    spin(200);
    worstLateMs = 0;
    const qint64 before = anonymousKb();
    qint64 peak = before;
    int mostOpen = 0;

    QProcess clients;
    clients.setProcessChannelMode(QProcess::ForwardedChannels);
    clients.start(QCoreApplication::applicationFilePath(),
        {QStringLiteral("--flood"), QString::number(server.port()), QString::fromLatin1(own)});
    while (clients.state() != QProcess::NotRunning || !clients.waitForFinished(0)) {
        spin(20);
        peak = std::max(peak, anonymousKb());
        mostOpen = std::max(mostOpen, server.openConnections());
        if (clients.state() == QProcess::NotRunning)
            break;
    }

    QTcpSocket real;
    real.connectToHost(QHostAddress::LocalHost, server.port());
    real.write("GET /seo/walk.css HTTP/1.1\r\nHost: " + own + "\r\n\r\n");
    QByteArray answer;
    QElapsedTimer wait;
    wait.start();
    while (!answer.contains("frame-box") && wait.elapsed() < 5000) {
        spin(10);
        answer += real.readAll();
    }
    std::printf("server: at most %d connections open at once\n", mostOpen);
    std::printf("server: anonymous memory %lld KiB before, %lld KiB at the peak (+%lld KiB)\n",
        before, peak, peak - before);
    std::printf("server: a 15 ms timer came at worst %lld ms late\n", worstLateMs);
    std::printf("server: a real request afterwards was %s\n",
        answer.startsWith("HTTP/1.1 200") ? "answered" : "NOT answered");
    return 0;
}
