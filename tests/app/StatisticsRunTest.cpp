// Usage statistics as the whole program records them: the start-up and main window (RunApplication
// with its default steps, offscreen, in a private home folder), a clip named on the command line,
// Convert clicked, the run waited for and the program quit. Each case runs in its own process (see
// tests.cmake), as a start of the program does. While the program runs, it holds no network socket.
//
// This executable is built beside the program, so it finds the conversion worker as the program does.
#include "StartUp.h"

#include "List/MediaFileItemRole.h"
#include "MainWindow/MainForm.h"
#include "engine/ITranscoderDataItemInfo.h"
#include "engine/EngineSettings.h"
#include "framework/AlertBox.h"
#include "framework/Application.h"
#include "framework/ISettingsManager.h"
#include "platform/conversion/ConversionTestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDirIterator>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <iostream>
#include <set>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Brenic;

namespace {

bool WaitFor(const std::function<bool()>& condition, int limitMs = 120000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

// The socket inodes of a process's open descriptors.
std::set<QString> SocketInodes(const QString& pid)
{
    std::set<QString> inodes;
    const QDir fds("/proc/" + pid + "/fd");
    for (const QString& fd : fds.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        const QString target = QFile::symLinkTarget(fds.filePath(fd));
        const QString name = QFileInfo(target).fileName();
        if (name.startsWith("socket:["))
            inodes.insert(name.mid(8, name.size() - 9));
    }
    // symLinkTarget resolves relative to the folder; read the raw link as well.
    for (const QString& fd : fds.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        char buffer[256] = {};
        const QByteArray path = QFile::encodeName(fds.filePath(fd));
        const ssize_t n = ::readlink(path.constData(), buffer, sizeof(buffer) - 1);
        const QString link = n > 0 ? QString::fromLatin1(buffer, int(n)) : QString();
        if (link.startsWith("socket:["))
            inodes.insert(link.mid(8, link.size() - 9));
    }
    return inodes;
}

// The inodes of every TCP, UDP and raw socket (IPv4 and IPv6) of this network namespace.
std::set<QString> NetworkSocketInodes()
{
    std::set<QString> inodes;
    for (const char* table : {"tcp", "tcp6", "udp", "udp6", "raw", "raw6", "udplite", "udplite6"}) {
        QFile f(QString("/proc/self/net/") + table);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> lines = f.readAll().split('\n');
        for (int i = 1; i < lines.size(); ++i) {
            const QList<QByteArray> fields = lines[i].simplified().split(' ');
            if (fields.size() > 9)
                inodes.insert(QString::fromLatin1(fields[9]));
        }
    }
    return inodes;
}

// This process and its children (helpers, the conversion worker).
QStringList ProgramProcesses()
{
    QStringList pids{QString::number(::getpid())};
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat("/proc/" + pid + "/stat");
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const int close = text.lastIndexOf(')');
        const QList<QByteArray> fields = text.mid(close + 2).split(' ');
        if (fields.size() > 1 && fields[1].toLongLong() == ::getpid())
            pids << pid;
    }
    return pids;
}

// Network sockets the program holds, as "pid:inode".
QStringList OpenNetworkSockets()
{
    const std::set<QString> network = NetworkSocketInodes();
    QStringList found;
    for (const QString& pid : ProgramProcesses()) {
        for (const QString& inode : SocketInodes(pid)) {
            if (network.count(inode))
                found << pid + ":" + inode;
        }
    }
    return found;
}

struct Recorded {
    std::string name;
    QJsonObject parameters;
};

class StatisticsRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid() && media.isValid());
        for (const char* var : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            qunsetenv(var);
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_VIDEOS_DIR", (home.path() + "/Videos").toUtf8());
        QDir().mkpath(home.path() + "/Videos");
        clip = media.filePath("clip.mp4");
        {
            int argc = 1;
            char name[] = "clips";
            char* argv[] = {name, nullptr};
            QCoreApplication maker(argc, argv);
            ConversionTest::MakeClip(clip, "320x240", 1.0);
        }
        ASSERT_TRUE(QFile::exists(clip));
        App::AlertBox::SetAnswerProvider([this](App::AlertBox& box) {
            boxes << box.text();
            return QMessageBox::Yes;
        });
    }
    void TearDown() override { App::AlertBox::SetAnswerProvider(nullptr); }

    // The local event file in the application data folder (named by the application's name).
    QString EventFile() const
    {
        QDirIterator it(home.path() + "/.local/share", {"usage-events.jsonl"}, QDir::Files, QDirIterator::Subdirectories);
        return it.hasNext() ? it.next() : home.path() + "/.local/share/Brenic/reelsmith/usage-events.jsonl";
    }

    // What the stores hold before the start: an earlier start, and the user's consent. No sound
    // after the run: a sound effect whose sound server never answers can hold the quit.
    void StoreBeforeStart(bool launchedBefore, const char* consent)
    {
        const QString config = home.path() + "/.config/Brenic/";
        {
            QSettings main(config + "Reelsmith.ini", QSettings::IniFormat);
            main.setValue(QString::fromStdString(Settings::playSoundAfterConversion), false);
            // The clip fits the default preset; a packet copy would build no encoder to report.
            main.setValue(QString::fromStdString(Settings::losslessConversion), false);
            if (launchedBefore)
                main.setValue("launchedBefore", true);
        }
        if (consent) {
            QSettings product(config + "ReelsmithProduct.ini", QSettings::IniFormat);
            product.setValue(QString::fromStdString(App::ISettingsManager::KEY_STATISTICS), QString(consent));
        }
    }

    std::vector<Recorded> Events() const
    {
        std::vector<Recorded> events;
        QFile f(EventFile());
        if (!f.open(QIODevice::ReadOnly))
            return events;
        for (const QByteArray& line : f.readAll().split('\n')) {
            if (line.trimmed().isEmpty())
                continue;
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            events.push_back({o.value("event").toString().toStdString(), o.value("parameters").toObject()});
        }
        return events;
    }

    // Starts the program with the clip, runs `beforeConvert` once the window shows the analysed
    // row, clicks Convert, waits for the run's end, runs `afterRun`, and quits.
    int RunOneConversion(const std::function<void()>& beforeConvert = {}, const std::function<void()>& afterRun = {})
    {
        StartUpSteps steps = StartUpSteps::Default();
        steps.beforeEventLoop = [&](MainForm& form) {
            QTimer::singleShot(0, &form, [&] {
                struct QuitAtEnd {
                    ~QuitAtEnd() { QTimer::singleShot(0, qApp, &QCoreApplication::quit); }
                } quitAtEnd;
                auto* start = form.findChild<QPushButton*>("start");
                ASSERT_NE(nullptr, start);
                // The clip's row is analysed and ready.
                auto* list = form.findChild<QAbstractItemView*>("files");
                ASSERT_NE(nullptr, list);
                ASSERT_TRUE(WaitFor([&] {
                    return list->model() && list->model()->rowCount() == 1 &&
                           list->model()->index(0, 0).data(StatusRole).value<ITranscoderDataItemInfo::Statuses>() ==
                               ITranscoderDataItemInfo::STATUS_READY &&
                           start->isEnabled();
                }));
                // The statistics hear of the analysed file on the model's event thread, which may
                // come after the window has shown the row: a run that records waits for the record.
                if (waitForAddedRecord) {
                    ASSERT_TRUE(WaitFor([&] {
                        for (const Recorded& e : Events())
                            if (e.name == "FILE_ADDED")
                                return true;
                        return false;
                    }));
                }
                if (beforeConvert)
                    beforeConvert();
                start->click();
                auto* bottom = form.findChild<QStackedWidget*>("bottomPanel");
                ASSERT_NE(nullptr, bottom);
                ASSERT_TRUE(WaitFor([&] { return bottom->currentWidget()->objectName() == "stopPage"; }));
                ASSERT_TRUE(WaitFor([&] { return bottom->currentWidget()->objectName() == "startPage"; }, 300000));
                converted = QDir(home.path() + "/Videos").entryList({"*.*"}, QDir::Files).size() +
                            QDir(home.path() + "/Videos/Reelsmith").entryList({"*.*"}, QDir::Files).size();
                if (afterRun)
                    afterRun();
            });
        };
        std::string program = "reelsmith";
        std::string file = clip.toStdString();
        std::vector<char*> argv{program.data(), file.data(), nullptr};
        int argc = 2;
        return RunApplication(argc, argv.data(), steps);
    }

    QTemporaryDir home;
    QTemporaryDir media;
    QString clip;
    QStringList boxes;
    int converted = 0;
    // Whether RunOneConversion waits until the added file is recorded before it clicks Convert.
    bool waitForAddedRecord = false;
};

TEST_F(StatisticsRunTest, WithConsentOneConversionIsRecordedInOrder)
{
    StoreBeforeStart(true, "true");
    waitForAddedRecord = true;
    {
        // The check sees a network socket where there is one (bound to the loopback, never used).
        const int probe = ::socket(AF_INET, SOCK_DGRAM, 0);
        ASSERT_GE(probe, 0);
        sockaddr_in loopback{};
        loopback.sin_family = AF_INET;
        loopback.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(0, ::bind(probe, reinterpret_cast<sockaddr*>(&loopback), sizeof(loopback)));
        EXPECT_EQ(1, OpenNetworkSockets().size());
        ::close(probe);
        EXPECT_TRUE(OpenNetworkSockets().isEmpty());
    }
    QStringList sockets{"not checked"};
    EXPECT_EQ(0, RunOneConversion({}, [&] { sockets = OpenNetworkSockets(); }));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
    EXPECT_EQ(1, converted);
    EXPECT_TRUE(sockets.isEmpty()) << "network sockets: " << sockets.join(", ").toStdString();

    const std::vector<Recorded> events = Events();
    if (events.empty()) {
        // Where the program wrote its files, for the failure message.
        QDirIterator it(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            std::cerr << it.next().toStdString() << "\n";
    }
    std::vector<std::string> names;
    for (const Recorded& e : events)
        names.push_back(e.name);
    std::string all;
    for (const std::string& n : names)
        all += n + " ";
    // The expected events, in this order (others may come between them).
    size_t at = 0;
    for (const char* expected :
         {"APP_EVERY_START", "FILE_ADDED", "CONVERT_STARTED", "ENCODER_CREATED", "CONVERTING_SUCCESS", "APP_EXIT"}) {
        while (at < names.size() && names[at] != expected)
            ++at;
        ASSERT_LT(at, names.size()) << expected << " missing or out of order in: " << all;
        const QJsonObject& p = events[at].parameters;
        if (names[at] == "FILE_ADDED") {
            EXPECT_EQ("1", p.value("INPUT_VIDEO_TRACK_COUNT").toString().toStdString());
            EXPECT_EQ("1", p.value("INPUT_AUDIO_TRACK_COUNT").toString().toStdString());
            EXPECT_EQ("h264", p.value("INPUT_VIDEO_CODEC_0").toString().toStdString());
            EXPECT_EQ("aac", p.value("INPUT_AUDIO_CODEC_1").toString().toStdString());
            EXPECT_FALSE(p.value("INPUT_FORMAT").toString().isEmpty());
        }
        if (names[at] == "ENCODER_CREATED") {
            EXPECT_FALSE(p.value("ENCODER_ID").toString().isEmpty());
        }
        if (names[at] == "CONVERTING_SUCCESS") {
            int effects = 0;
            for (auto it = p.begin(); it != p.end(); ++it)
                effects += it.key().startsWith("EFFECT_") ? 1 : 0;
            EXPECT_EQ(14, effects) << all;
            EXPECT_EQ("NO", p.value("EFFECT_CUT").toString().toStdString());
            EXPECT_FALSE(p.value("PRESET_ID").toString().isEmpty());
        }
        ++at;
    }
    EXPECT_EQ("APP_EXIT", names.back());
}

TEST_F(StatisticsRunTest, OnAFirstStartWithFreshSettingsTheFileGetsNothing)
{
    StoreBeforeStart(false, nullptr);
    EXPECT_EQ(0, RunOneConversion());
    EXPECT_EQ(1, converted);
    EXPECT_FALSE(QFile::exists(EventFile()));
    // The box was never ticked: the store holds no consent.
    QSettings product(home.path() + "/.config/Brenic/ReelsmithProduct.ini", QSettings::IniFormat);
    EXPECT_FALSE(product.value(QString::fromStdString(App::ISettingsManager::KEY_STATISTICS)).toBool());
}

TEST_F(StatisticsRunTest, WithConsentOffTheFileGetsNothing)
{
    StoreBeforeStart(true, "false");
    EXPECT_EQ(0, RunOneConversion());
    EXPECT_EQ(1, converted);
    EXPECT_FALSE(QFile::exists(EventFile()));
}

TEST_F(StatisticsRunTest, SwitchingStatisticsOffMidRunStopsRecordingAtOnce)
{
    StoreBeforeStart(true, "true");
    waitForAddedRecord = true;
    size_t beforeSwitch = 0;
    EXPECT_EQ(0, RunOneConversion([&] {
        beforeSwitch = Events().size();
        // What the preferences box writes when the user unticks the box.
        App::Application::Instance()->GetProductSettingsManager()->SetBool(App::ISettingsManager::KEY_STATISTICS, false);
    }));
    EXPECT_EQ(1, converted);
    const std::vector<Recorded> events = Events();
    ASSERT_GE(beforeSwitch, 2u) << "the start and the added file were recorded";
    EXPECT_EQ(beforeSwitch, events.size()) << "nothing after the switch, not even the exit";
    EXPECT_EQ("APP_EVERY_START", events.front().name);
}

} // namespace
