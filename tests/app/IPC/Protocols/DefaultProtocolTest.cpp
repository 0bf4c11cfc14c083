// The text commands: what the builders write, and what the parser makes of well-formed, malformed and
// hostile messages (one table), with the observer list's rules.
#include "IPC/Protocols/DefaultProtocol/DefaultProtocol.h"
#include "support/LogCapture.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace Brenic::App;
using Brenic::Test::LogCapture;

namespace {

// Every call as "Operation(value)"; lists joined with "|".
class Recorder : public DefaultProtocolEvents {
public:
    void OnRequestAvailability(const QString& v) override { calls << "RequestAvailability(" + v + ")"; }
    void OnAvailableState(const QString& v) override { calls << "AvailableState(" + v + ")"; }
    void OnNewApplication(const QString& v) override { calls << "NewApplication(" + v + ")"; }
    void OnApplicationQuit(const QString& v) override { calls << "ApplicationQuit(" + v + ")"; }
    void OnOpenProject(const QString& v) override { calls << "OpenProject(" + v + ")"; }
    void OnAddFiles(const QStringList& v) override
    {
        // The count tells apart what joining hides: an empty list and a list of one empty path
        // both join to nothing.
        calls << QString("AddFiles(%1:").arg(v.size()) + v.join('|') + ")";
    }
    void OnChangedLocale(const QString& v) override { calls << "ChangedLocale(" + v + ")"; }
    void OnStartFrom(const QString& v) override { calls << "StartFrom(" + v + ")"; }
    // Written as hex so that zero bytes, line breaks and broken UTF-8 in a refused message are
    // compared exactly.
    void OnErrorMessage(const QByteArray& v) override { calls << "Error(" + QString::fromUtf8(v.toHex()) + ")"; }
    void OnPrepareToCapture(const QString& v) override { calls << "PrepareToCapture(" + v + ")"; }
    void OnSwitchPresetsTab(const QString& v) override { calls << "SwitchPresetsTab(" + v + ")"; }
    QStringList calls;
};

// Uses the same hex form as Recorder::OnErrorMessage; the two have to change together.
QString ErrorOf(const QByteArray& message)
{
    return "Error(" + QString::fromUtf8(message.toHex()) + ")";
}

} // namespace

TEST(DefaultProtocol, BuildersWriteTheCommandForm)
{
    EXPECT_EQ(DefaultProtocol::RequestAvailability("peer"), QByteArray("<REQUEST_AVAILABILITY:peer>"));
    EXPECT_EQ(DefaultProtocol::AvailableState("me"), QByteArray("<AVAILABLE_STATE:me>"));
    EXPECT_EQ(DefaultProtocol::SwitchPresetTab("AudioTab"), QByteArray("<SWITCH_PRESET_TAB:AudioTab>"));
    EXPECT_EQ(DefaultProtocol::PrepareToStartCapture("x"), QByteArray("<PREPARE_TO_CAPTURE:x>"));
    EXPECT_EQ(DefaultProtocol::ChangeLocale("de"), QByteArray("<LOCALES_CHANGED:de>"));
    // Values are written as UTF-8, so this one letter takes two bytes.
    EXPECT_EQ(DefaultProtocol::StartFrom(QString::fromUtf8("é")), QByteArray("<START_FROM:\xc3\xa9>"));
    EXPECT_EQ(DefaultProtocol::OpenProject("p"), QByteArray("<OPEN_PROJECT:p>"));
    // Empty paths are left out, and a ";" inside a path is written as it is.
    EXPECT_EQ(DefaultProtocol::AddFiles({"/a", "", "/b;c"}), QByteArray("<ADD_FILES:/a;/b;c>"));
    // With all paths left out the value is empty, which the parser table below reads as a list of
    // one empty path.
    EXPECT_EQ(DefaultProtocol::AddFiles({"", ""}), QByteArray("<ADD_FILES:>"));
}

TEST(DefaultProtocol, ParserTable)
{
    // The two lengths lie on either side of the size limit: a value of 60000 bytes is still
    // delivered, one of 70000 is refused.
    const QByteArray longValue(60000, 'v');
    const QByteArray overLong = "<SWITCH_PRESET_TAB:" + QByteArray(70000, 'A') + ">";
    // The calls and the error lines are independent. A value that contains another command's
    // opening is delivered and still logs one line for that opening, while lower-case or plain
    // text reaches the error callback without a line, as it opens no known command. In the 23-byte
    // row the text ends at the zero byte after the 14 bytes of the command, so the rest is
    // ignored.
    struct Case {
        QByteArray message;
        QStringList calls;
        int errorLines;
    } cases[] = {
        // Well-formed.
        {"<SWITCH_PRESET_TAB:VideoTab>", {"SwitchPresetsTab(VideoTab)"}, 0},
        {"<REQUEST_AVAILABILITY:peer>", {"RequestAvailability(peer)"}, 0},
        {"<AVAILABLE_STATE:a:b:1.0.0.0:c>", {"AvailableState(a:b:1.0.0.0:c)"}, 0},
        {"<START_FROM:>", {"StartFrom()"}, 0},
        {"<START_FROM:a>b>", {"StartFrom(a>b)"}, 0},
        {"<LOCALES_CHANGED:fr>", {"ChangedLocale(fr)"}, 0},
        {"<OPEN_PROJECT:x>", {"OpenProject(x)"}, 0},
        {"<PREPARE_TO_CAPTURE:cam>", {"PrepareToCapture(cam)"}, 0},
        {"<ADD_FILES:/a;/b>", {"AddFiles(2:/a|/b)"}, 0},
        {"<ADD_FILES:/a;;/b>", {"AddFiles(3:/a||/b)"}, 0},
        {"<ADD_FILES:>", {"AddFiles(1:)"}, 0},
        {"<START_FROM:\xc3\xa9t\xc3\xa9>", {QString::fromUtf8("StartFrom(été)")}, 0},
        {QByteArray("<START_FROM:x>\0trailing", 23), {"StartFrom(x)"}, 0},
        {"<OPEN_PROJECT:" + longValue + ">", {"OpenProject(" + QString::fromLatin1(longValue) + ")"}, 0},
        // Malformed: an opening without the exact form logs one line per command it opens.
        {"<START_FROM:x>\n", {ErrorOf("<START_FROM:x>\n")}, 1},
        {"<START_FROM:a\rb>", {ErrorOf("<START_FROM:a\rb>")}, 1},
        {"<START_FROM>", {ErrorOf("<START_FROM>")}, 1},
        {" <START_FROM:x>", {ErrorOf(" <START_FROM:x>")}, 1},
        {"<START_FROM:x", {ErrorOf("<START_FROM:x")}, 1},
        {"<ADD_FILES:<START_FROM:x>", {"AddFiles(1:<START_FROM:x)"}, 1},
        // The value runs to the last ">", so a second command inside it is part of the value.
        {"<SWITCH_PRESET_TAB:AudioTab><START_FROM:x>", {"SwitchPresetsTab(AudioTab><START_FROM:x)"}, 1},
        {"<switch_preset_tab:AudioTab>", {ErrorOf("<switch_preset_tab:AudioTab>")}, 0},
        {"no command", {ErrorOf("no command")}, 0},
        {"", {ErrorOf("")}, 0},
        {QByteArray("\0<START_FROM:x>", 15), {ErrorOf(QByteArray("\0<START_FROM:x>", 15))}, 1},
        // Hostile: far over the size of a command.
        {overLong, {ErrorOf(overLong)}, 1},
    };
    for (const Case& c : cases) {
        // A new protocol and recorder for each row, so that the calls compared come from this
        // message alone.
        DefaultProtocol protocol;
        Recorder recorder;
        protocol.RegisterEventHandler(&recorder);
        // Captures from the error level, and is in place before the parsing that may log.
        LogCapture errors(google::GLOG_ERROR);
        protocol.ParseMessageAndExecCallBack(c.message);
        // Only the first 80 bytes are printed, as some rows are tens of thousands of bytes long.
        EXPECT_EQ(recorder.calls, c.calls) << c.message.left(80).toStdString();
        const std::string lines = errors.Text();
        // Lines are counted by their line breaks. The message that ends in "\n" must also count as
        // one, so the log may not write a message's own line break as it is.
        EXPECT_EQ(int(std::count(lines.begin(), lines.end(), '\n')), c.errorLines)
            << c.message.left(80).toStdString() << "\n" << lines;
    }
}

TEST(DefaultProtocol, ObserversAreCalledOnceEachInOrderAndLocalNoticesOnlyReachThem)
{
    DefaultProtocol protocol;
    Recorder first, second;
    protocol.RegisterEventHandler(&first);
    // A second registration of the same observer has no effect: the calls checked below appear
    // once each.
    protocol.RegisterEventHandler(&first);
    protocol.RegisterEventHandler(&second);
    protocol.RegisterEventHandler(nullptr);
    // These two are called directly on the protocol and reach the observers without a text command
    // being parsed.
    protocol.NewApplication("a");
    protocol.ApplicationQuit("a");
    EXPECT_EQ(first.calls, (QStringList{"NewApplication(a)", "ApplicationQuit(a)"}));
    // The null registered above is ignored, so both notices pass through the whole list without a
    // crash.
    EXPECT_EQ(second.calls, first.calls);
    protocol.UnregisterEventHandler(&first);
    protocol.UnregisterEventHandler(nullptr);
    protocol.ParseMessageAndExecCallBack("<OPEN_PROJECT:p>");
    // Still the two calls from before: an observer that was taken out gets nothing more, while the
    // one that stays receives the parsed command.
    EXPECT_EQ(first.calls.size(), 2);
    EXPECT_EQ(second.calls.last(), "OpenProject(p)");
}
