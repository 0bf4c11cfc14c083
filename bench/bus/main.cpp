// Request-and-answer round trips between two processes: over the message bus (this process hosts the
// bus and says each payload to the echoing member, which says it back) against a bare QLocalSocket
// ping-pong of the same payloads (the echo process writes back what it reads). Both run in paired,
// alternating rounds; the report gives each one's median, minimum and maximum per round and the ratio
// of the medians.
//
//   bench_bus [--trips N] [--rounds N] [--only bus|bare]
//
// --only runs one side alone (for profiling it); it prints no ratio.
#include "IPC/Bazaar/Bazaar.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>
#include <algorithm>
#include <cstdio>
#include <glog/logging.h>
#include <memory>
#include <vector>

using namespace Brenic::Bazaar;

namespace {

// Payloads of varied sizes, from a short text command to a few kilobytes.
std::vector<QByteArray> Payloads()
{
    std::vector<QByteArray> payloads;
    // This text is 28 bytes long, the lower bound that the report in main prints; change both
    // together.
    payloads.push_back("<REQUEST_AVAILABILITY:bench>");
    for (int size : {64, 300, 1000, 4000}) {
        QByteArray payload(size, '\0');
        // Fills the payload with a repeating run of the 26 letters, shifted by its size. For size
        // 64 the first offsets are 64 % 26 = 12, then 19, then 0, giving "mta".
        for (int i = 0; i < size; ++i)
            payload[i] = char('a' + (i * 7 + size) % 26);
        payloads.push_back(payload);
    }
    return payloads;
}

class Echo : public Listener {
public:
    // Set after the Context is built, since the Context takes the listener in its constructor;
    // OnMessage needs it to answer.
    Context* context = nullptr;
    void OnMessage(const QString& from, const QByteArray& what) override { context->Say(from, what); }
    void OnResult(MessageId, ErrorCode, const QString&) override {}
    void OnNewMember(const QString&) override {}
    void OnMemberQuit(const QString&) override {}
};

class Driver : public Listener {
public:
    Context* context = nullptr;
    std::vector<QByteArray> payloads;
    int trips = 0;
    // Answers received in the current run, and so also the index of the payload now awaited.
    int done = 0;
    // Not reset by Start: it adds up over all runs, the bare socket's included, and decides the
    // exit code.
    int failures = 0;
    // Points at a loop local to runBus, so it is valid during a run and is set anew for the next.
    QEventLoop* loop = nullptr;
    // Sends the first payload; OnMessage sends the rest, one per answer, so a single request is
    // under way at a time.
    void Start()
    {
        done = 0;
        context->Say("echo", payloads[0]);
    }
    void OnMessage(const QString&, const QByteArray& what) override
    {
        // Compared before done is raised, because done still names the payload that was sent. With
        // five payloads and done at 6, the answer must equal payload 1, the 64-byte one.
        if (what != payloads[size_t(done) % payloads.size()])
            ++failures;
        if (++done == trips) {
            loop->quit();
            return;
        }
        context->Say("echo", payloads[size_t(done) % payloads.size()]);
    }
    void OnResult(MessageId, ErrorCode code, const QString&) override
    {
        // Shares the counter with wrong answers, so one trip can add two.
        if (code != NoError)
            ++failures;
    }
    void OnNewMember(const QString&) override {}
    void OnMemberQuit(const QString&) override {}
};

int RunBusEcho(const QString& contextName)
{
    // Declared before the Context, so it is destroyed after it.
    auto echo = std::make_shared<Echo>();
    Context context(contextName, "echo", echo);
    echo->context = &context;
    return QCoreApplication::exec();
}

int RunBareEcho(const QString& path)
{
    QLocalSocket socket;
    // Returns bytes as they come, without waiting for a whole payload; runBare puts the pieces
    // together by length.
    QObject::connect(&socket, &QLocalSocket::readyRead, [&] {
        socket.write(socket.readAll());
        socket.flush();
    });
    // Ends this process when the benchmark closes its side of the connection.
    QObject::connect(&socket, &QLocalSocket::disconnected, qApp, &QCoreApplication::quit);
    socket.connectToServer(path);
    if (!socket.waitForConnected(5000))
        return 1;
    return QCoreApplication::exec();
}

struct Figures {
    double median, min, max;
};

// Takes a copy because it sorts. Needs at least one value; an even count gives the upper middle,
// so eight values yield the fifth smallest.
Figures Summary(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.front(), values.back()};
}

} // namespace

int main(int argc, char** argv)
{
    FLAGS_logtostderr = true;
    FLAGS_minloglevel = google::GLOG_WARNING;
    google::InitGoogleLogging(argv[0]);
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The benchmark starts its own executable again for both echo processes, so these roles are
    // settled before the options are read.
    if (args.size() == 3 && args[1] == "--bus-echo")
        return RunBusEcho(args[2]);
    if (args.size() == 3 && args[1] == "--bare-echo")
        return RunBareEcho(args[2]);
    int trips = 10000;
    int rounds = 7;
    QString only;
    // Reads names and values in pairs; a last name without a value is passed over.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == "--trips")
            trips = args[i + 1].toInt();
        else if (args[i] == "--rounds")
            rounds = args[i + 1].toInt();
        else if (args[i] == "--only")
            only = args[i + 1];
    }

    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Must come before the Context and the child processes: the children inherit the variable, so
    // both sides of the bus see the same runtime folder.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const std::vector<QByteArray> payloads = Payloads();

    // The bus: this process hosts it; the echo is a member in another process.
    const QString contextName = "bench-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    auto driver = std::make_shared<Driver>();
    Context context(contextName, "driver", driver);
    driver->context = &context;
    driver->payloads = payloads;
    driver->trips = trips;
    if (!context.WaitMember("driver", 10000)) {
        std::fprintf(stderr, "the bus did not start\n");
        return 1;
    }
    QProcess busEcho;
    busEcho.setProcessChannelMode(QProcess::ForwardedChannels);
    busEcho.start(app.applicationFilePath(), {"--bus-echo", contextName});
    // The first Say goes to "echo", so the member has to be present before a run starts.
    if (!context.WaitMember("echo", 10000)) {
        std::fprintf(stderr, "the echo member did not join\n");
        return 1;
    }

    // The bare socket: the echo process connects to this process's server.
    QLocalServer server;
    const QString barePath = runtime.path() + "/bare";
    // Listens before the child starts, so that its connection attempt finds the server.
    server.listen(barePath);
    QProcess bareEcho;
    bareEcho.setProcessChannelMode(QProcess::ForwardedChannels);
    bareEcho.start(app.applicationFilePath(), {"--bare-echo", barePath});
    if (!server.waitForNewConnection(10000)) {
        std::fprintf(stderr, "the bare echo did not connect\n");
        return 1;
    }
    // The server owns this socket, so it must not be deleted here.
    QLocalSocket* bare = server.nextPendingConnection();

    const auto runBus = [&] {
        QEventLoop loop;
        driver->loop = &loop;
        QElapsedTimer timer;
        timer.start();
        driver->Start();
        loop.exec();
        return double(timer.nsecsElapsed()) / 1e6;
    };
    const auto runBare = [&] {
        QEventLoop loop;
        int done = 0;
        QByteArray received;
        // The handler captures this run's locals by reference, hence the disconnect before runBare
        // returns.
        const auto connection = QObject::connect(bare, &QLocalSocket::readyRead, [&] {
            received += bare->readAll();
            const QByteArray& expected = payloads[size_t(done) % payloads.size()];
            // A payload may arrive in parts, say 1500 and then 2500 bytes of 4000. With one
            // payload under way, its length is enough to tell when it is complete.
            if (received.size() < expected.size())
                return;
            if (received != expected)
                ++driver->failures;
            received.clear();
            if (++done == trips) {
                loop.quit();
                return;
            }
            bare->write(payloads[size_t(done) % payloads.size()]);
            bare->flush();
        });
        QElapsedTimer timer;
        timer.start();
        bare->write(payloads[0]);
        bare->flush();
        loop.exec();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        QObject::disconnect(connection);
        return ms;
    };

    std::vector<double> busTimes, bareTimes;
    if (!only.isEmpty()) {
        std::vector<double>& times = only == "bus" ? busTimes : bareTimes;
        // Runs one round more than asked, as no warm-up is left out here: 7 rounds give 8 timings.
        for (int round = 0; round <= rounds; ++round)
            times.push_back(only == "bus" ? runBus() : runBare());
        const Figures figures = Summary(times);
        std::printf("%s alone, %d runs of %d round trips: median %.1f ms  min %.1f ms  max %.1f ms\n",
                    only.toUtf8().constData(), rounds + 1, trips, figures.median, figures.min, figures.max);
        bare->disconnectFromServer();
        busEcho.terminate();
        busEcho.waitForFinished(5000);
        bareEcho.waitForFinished(5000);
        return driver->failures ? 1 : 0;
    }
    // One round of each, not counted, to warm both paths.
    runBus();
    runBare();
    for (int round = 0; round < rounds; ++round) {
        // Swaps which side goes first, so that neither gains from its place in the pair.
        if (round % 2 == 0) {
            busTimes.push_back(runBus());
            bareTimes.push_back(runBare());
        } else {
            bareTimes.push_back(runBare());
            busTimes.push_back(runBus());
        }
    }
    const Figures busFigures = Summary(busTimes);
    const Figures bareFigures = Summary(bareTimes);
    std::printf("%d round trips per run, %d paired runs, payloads of 28 to 4000 bytes\n", trips, rounds);
    // Milliseconds times 1000 over the trips: 450 ms for 10000 trips is 45 us each.
    std::printf("bus:         median %8.1f ms  min %8.1f ms  max %8.1f ms  (%.1f us per round trip)\n",
                busFigures.median, busFigures.min, busFigures.max, busFigures.median * 1000 / trips);
    std::printf("bare socket: median %8.1f ms  min %8.1f ms  max %8.1f ms  (%.1f us per round trip)\n",
                bareFigures.median, bareFigures.min, bareFigures.max, bareFigures.median * 1000 / trips);
    std::printf("bus / bare socket (medians): %.2f\n", busFigures.median / bareFigures.median);
    if (driver->failures)
        std::printf("%d answers or results were wrong\n", driver->failures);

    // Closing the socket makes the bare echo quit by itself; the bus echo has no such signal and
    // is terminated.
    bare->disconnectFromServer();
    busEcho.terminate();
    busEcho.waitForFinished(5000);
    bareEcho.waitForFinished(5000);
    return driver->failures ? 1 : 0;
}
