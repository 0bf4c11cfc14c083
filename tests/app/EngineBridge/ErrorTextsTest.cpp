// The item error texts on real engine items: the table of status, error code, codec and last-used
// acceleration; the out-of-space text with an awkward volume name; the link snapshot that other
// threads read; and the one-alert-per-run reporter through the alert-box seam.
#include "Application/Constants.h"
#include "EngineBridge/TranscoderModelGuiErrorReporter.h"

#include "TestEnvironment.h"
#include "engine/Transcoder.h"
#include "engine/TranscoderModel.h"
#include "support/TestCatalogue.h"
#include "support/WaitUntil.h"
#include "framework/AlertBox.h"
#include "framework/Application.h"
#include "framework/ICustomizationManager.h"
#include "support/ClipSuite.h"

#include <QDir>
#include <QFile>
#include <QStorageInfo>
#include <gtest/gtest.h>

#include <memory>
#include <thread>

using namespace Brenic;
using Item = ITranscoderDataItemInfo;

namespace {

// Set as the application's "linkStyle" property before each test. The expected texts below are
// built from the same constant, so style and text cannot drift apart.
const char* const kStyle = "color:#1a2b3c;";
// The addresses all differ, so a text that carries the wrong link fails the comparison instead of
// passing by chance.
const char* const kFormatsPage = "https://example.test/formats";
const char* const kLamePage = "https://example.test/lame";
const char* const kItunesPage = "https://example.test/itunes";
// An address with "%" sequences of its own, which must reach the text as they are.
const char* const kSupportPage = "file:///usr/share/reel%20smith/README.md#reporting-a-problem";

// Stands in for the product's own data. main() installs one instance for the whole run, and the
// links in the error texts come from it. Apart from GetLink the answers are fixed fillers.
class FakeCustomization : public App::ICustomizationManager {
public:
    std::string GetApplicationSettingsName() const override { return "ErrorTextsTest"; }
    std::string GetProductSettingsName() const override { return ""; }
    std::string GetProductName() const override { return "Reelsmith"; }
    std::string GetProductTitle() const override { return "Reelsmith"; }
    std::string GetVersion() const override { return "1"; }
    std::string GetIconPath() const override { return ""; }
    std::string GetLink(int key) const override
    {
        switch (key) {
        case BAD_CODECS_PAGE_other: return kFormatsPage;
        case GET_LAME_URL: return kLamePage;
        case UPLOAD_ITUNES_URL_other: return kItunesPage;
        case CONTACT_SUPPORT_menu: return kSupportPage;
        // A key that is not expected still gets an address, but one found in no expected text, so
        // asking for the wrong page shows up as a mismatch.
        default: return "https://example.test/other";
        }
    }
    void SetLocale(const std::string&) override {}
    std::string GetLocale() const override { return "en"; }
    void CustomizeWidget(QWidget*) const override {}
};

// The support link as it stands inside the longer texts. Both values go in through one arg() call,
// which does not search inserted text for placeholders, so the "%20" of the address survives. The
// quotes are single around href and double around style, and the comparison is exact.
QString Link(const QString& style)
{
    return QString("<a href='%1' style=\"%2\">Reelsmith support</a>").arg(kSupportPage, style);
}

// The general "could not open" text. It is joined with + and not with arg(), because Link() brings
// in "%20" and a later arg() could take that for a placeholder. The style is a parameter so that
// tests can expect an empty or a changed one.
QString Generic(const QString& style = kStyle)
{
    return "Could not open the file. The file may be damaged or encoded using an unsupported codec. Please see "
           "<a href=\"" + QString(kFormatsPage) + "\" style=\"" + style +
           "\">our supported formats page</a> to make sure that the video codec is supported and try again. If "
           "you continue to receive this error, please contact " + Link(style) + ".";
}

// The texts from here on are named because several table rows or tests share them. They are
// compared character by character, so a change of wording in the reporter has to be made here too.
const QString kResolution = "This codec does not support the selected resolution. Please choose another resolution "
                            "or a different format.";
const QString kMpeg = "MPEG-1 and MPEG-2 codecs do not support resolutions above 3840x2160. Please select a lower "
                      "resolution or a different format.";
// The text for codes 21, 23, 24, 25 and 44 when no acceleration hint applies. The link is built
// during static initialisation, which works because the constants it needs are plain pointers to
// literals.
const QString kUnknown = "Sorry, unknown conversion error occured. Contact " + Link(kStyle) + ", please.";
// Replaces kUnknown when the last-used features value is 4 or 5: the rows {5, 21, "", 4} and {5,
// 23, "", 5} expect it.
const QString kNvidia = "Sorry, an unknown conversion error has occurred. Try disabling NVIDIA GPU acceleration or "
                        "updating your NVIDIA driver. If you continue to receive this error, please contact " +
                        Link(kStyle) + ".";
// Expected for the features value 2. The trademark sign is written as an HTML entity, so the text
// only reads properly when shown as rich text.
const QString kIntel = "Sorry, an unknown conversion error has occurred. Try disabling Intel&reg; HD Graphics "
                       "acceleration. If you continue to receive this error, please contact " + Link(kStyle) + ".";
// Expected for the features value 1. The value 3 gives kUnknown although 1 and 2 each have a text
// of their own, so testing for single bits would pick the wrong text.
const QString kRapid = "Conversion error. Please uncheck the \"Enable Rapidcopy conversion\" option in Preferences "
                       "and try again. If you continue to see this error, contact " + Link(kStyle) + ".";
// For code 8 with codec "ac3" when the item has an enabled audio stream of another codec;
// kAc3CannotCopy covers the other AC3 cases.
const QString kAc3OnlyForAc3 = "Conversion error: output AC3 audio codec is only supported for AC3 input. Please "
                               "select a different output audio codec.";
const QString kAc3CannotCopy = "Conversion error: could not copy the AC3 audio stream. Please select a different "
                               "output audio codec.";

// Gives each test a fresh model holding two analysed clips. The clips lie in the suite's folder
// s_dir. Tests put an item into a wanted state with Prepare(), then either read its text directly
// or call Deliver() to let a reporter react.
class ErrorTextsTest : public Test::ClipSuite<ErrorTextsTest> {
public:
    // The clips differ in their audio codec, AAC against AC3, which is what the AC3 texts depend
    // on. The second is not attempted when the first fails, and the result is then false.
    static bool MakeClips(const TestClips::Folder& d)
    {
        return d.MakeClip("aac.mp4", 1, "-c:v mpeg4 -c:a aac") && d.MakeClip("ac3.mkv", 1, "-c:v mpeg4 -c:a ac3");
    }

protected:
    void SetUp() override
    {
        ClipSuite::SetUp();
        // A skip or fatal failure inside the base SetUp() returns from that function alone, so it
        // has to be asked for here; otherwise the lines below would run without their clips.
        if (NotSetUp())
            return;
        // Set again for every test, because some tests remove or change the property and the
        // application object outlives them.
        qApp->setProperty("linkStyle", kStyle);
        m_model = std::make_unique<TranscoderModel>(1);
        m_model->AddItem(s_dir->File("aac.mp4"));
        m_model->AddItem(s_dir->File("ac3.mkv"));
        // The items are read by index only after the analysis has ended. They are expected in the
        // order they were added: 0 is the AAC clip, 1 the AC3 clip.
        m_model->WaitForAnalysis();
        ASSERT_EQ(2u, m_model->GetItemCount());
        m_aac = m_model->GetItemByIndex(0).GetUid();
        m_ac3 = m_model->GetItemByIndex(1).GetUid();
        // The out-of-space tests depend on this path: the volume asked about is that of its
        // folder, "out".
        m_model->SetItemDestinationFilePath(m_aac, s_dir->File("out/aac.mkv"));
    }
    // Both providers are static and would carry over into the next test. They also hold references
    // to local variables of the test body, which are gone by now, so they must not be called
    // again.
    void TearDown() override
    {
        App::AlertBox::SetAnswerProvider({});
        TranscoderModelGuiErrorReporter::SetVolumeNameProvider({});
    }

    // Puts an item into a state without running a conversion. All three values are written on
    // every call, defaults included, so nothing is left from an earlier call. The item is fetched
    // after the writes, so the result carries them. Plain integers let the table use codes such as
    // 99 that are expected to have no text.
    TranscoderDataItemInfo Prepare(const std::string& uid, int status, int code, const std::string& codec = "",
                                   int features = 0)
    {
        m_model->SetItemStatus(uid, Item::Statuses(status));
        m_model->SetItemProcessingError(uid, Proc::ProcessingError(Proc::TranscodingErrors(code), codec));
        m_model->SetLastUsedTranscodingFeatures(uid, Item::TranscodingFeatures(features));
        return m_model->GetItem(uid);
    }

    // Lets the model deliver its events and the GUI adapters run them.
    void Deliver()
    {
        m_model->WaitForAnalysis();
        // Comes after the wait, so that events the model has posted to this thread by then are
        // already in the queue when it is emptied.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    std::unique_ptr<TranscoderModel> m_model;
    // Items are addressed by uid, taken once in SetUp(), so the tests need not rely on positions
    // in the list.
    std::string m_aac, m_ac3;
};


// Every row runs on the same AAC item. For example {5, 21, "", 4} sets status 5, code 21 and
// features 4 and expects the NVIDIA text, while {5, 21, "", 3} differs only in the features and
// expects kUnknown.
TEST_F(ErrorTextsTest, TextsFollowStatusCodeCodecAndAcceleration)
{
    struct Case {
        int status;
        int code;
        // The codec stored with the error, not the codec of the clip. Its case matters: "mp3"
        // gives the download text with a link, "MP3" the general codec text.
        std::string codec;
        int features;
        // An empty string means the item has no text; QString() compares equal to any other empty
        // string.
        QString expected;
    };
    // The same code can read differently under another status. Code 33 has its own text under
    // status 5 but gives the generic one under status 3, and code 21 gives nothing under status 2.
    // The order in which the reporter checks status and code therefore matters.
    const std::vector<Case> cases = {
        // Code 11 wins over every status, code 15 over the codec.
        {5, 11, "", 0, Generic()},
        {1, 11, "", 0, Generic()},
        {0, 11, "", 0, Generic()},
        {5, 15, "mpeg2video", 0, kResolution},
        {5, 15, "mpeg1video", 0, kResolution},
        // Ready and finished: only an error code gives a text.
        {3, 0, "", 0, QString()},
        {3, 33, "", 0, Generic()},
        {1, 0, "", 0, QString()},
        {1, 5, "", 0, Generic()},
        // Other statuses.
        {6, 0, "", 0, Generic()},
        {7, 0, "", 0, "Sorry, this file is damaged or DRM-protected."},
        {8, 0, "", 0, "Warning. This file is copyright protected and cannot be converted."},
        {10, 0, "", 0, "Warning. Cannot export file"},
        {11, 0, "", 0,
         QString("Warning. Cannot export to iTunes because the iTunes application cannot be found. Please <a "
                 "href='%1'  style=\"%2\">install it</a> first.").arg(kItunesPage, kStyle)},
        {12, 0, "", 0,
         QString::fromUtf8("Warning. Cannot use \"Upload to\xE2\x80\xA6\" option, because the Sendloft application "
                           "cannot be found.")},
        {13, 0, "", 0,
         "Warning. Cannot use \"Burn DVD\" option, because the Platterwork application cannot be found."},
        {0, 0, "", 0, QString()},
        {2, 0, "", 0, QString()},
        {4, 0, "", 0, QString()},
        {9, 0, "", 0, QString()},
        {14, 0, "", 0, QString()},
        {2, 21, "", 0, QString()},
        // Failed: by the processing error.
        {5, 0, "", 0, QString()},
        {5, 1, "", 0, "Conversion error. Audio files cannot be converted into image formats."},
        {5, 2, "", 0, "Conversion error. Invalid preset settings: unsupported stream type."},
        {5, 3, "", 0, "Conversion error. Invalid preset settings."},
        {5, 4, "", 0,
         "Conversion error. Invalid preset settings: stream type is not supported by the specified format."},
        {5, 5, "", 0, "Conversion error. Invalid preset settings: too many streams for specified format."},
        {5, 6, "", 0, "Conversion error. Invalid preset settings: unsupported codec for specified format."},
        {5, 7, "", 0, "Conversion error. Sorry, you cannot convert file without audio stream to audio format."},
        {5, 8, "mpeg2video", 0, kMpeg},
        {5, 8, "mpeg1video", 0, kMpeg},
        {5, 8, "h264", 0, kResolution},
        {5, 8, "", 0, kResolution},
        {5, 10, "amr_nb", 0, "The selected audio codec is not supported. Please choose a different audio codec."},
        {5, 10, "aac", 0, "The selected codec is not supported. Please choose a different codec."},
        {5, 10, "MP3", 0, "The selected codec is not supported. Please choose a different codec."},
        {5, 10, "mp3", 0,
         QString("The necessary MP3 codec could not be found. Please follow the <a href='%1' style=\"%2\">link</a> "
                 "to download the free MP3 codec.").arg(kLamePage, kStyle)},
        {5, 21, "", 3, kUnknown},
        {5, 23, "", 3, kUnknown},
        {5, 24, "", 3, kUnknown},
        {5, 25, "", 3, kUnknown},
        {5, 44, "", 3, kUnknown},
        {5, 21, "", 0, kUnknown},
        {5, 44, "", 7, kUnknown},
        {5, 21, "", 4, kNvidia},
        {5, 23, "", 5, kNvidia},
        {5, 24, "", 2, kIntel},
        {5, 25, "", 1, kRapid},
        {5, 26, "", 0, "Sorry, this file is copyright protected and cannot be converted."},
        {5, 27, "", 0,
         "The specified files cannot be joined, as some files are missing a video stream. Please make sure that all "
         "files contain a video stream or select an audio preset."},
        {5, 28, "", 0,
         "The specified files cannot be joined, as some files are missing an audio stream. Please make sure that "
         "all files contain an audio stream or select \"No audio\" for all of the files."},
        {5, 29, "", 0,
         "Can't join files with multiple audio tracks. Please select one audio track for each file. If you have "
         "audio tracks in different languages, check that the language matches for each file."},
        {5, 30, "", 0, "Files without a video stream cannot be joined into a video format."},
        {5, 31, "", 0, "Files without an audio stream cannot be joined into an audio format."},
        {5, 32, "", 0, "Please select two or more files for joining"},
        {5, 33, "", 0, "Can not create output file"},
        {5, 34, "", 0,
         "Your system does not have enough memory to convert this file. To free up available memory, close other "
         "programs that you aren't using, choose a lower resolution, or try converting fewer files at a time."},
        {5, 36, "", 0, "The input file is corrupted or missing from the specified location."},
        {5, 37, "", 0, "The input file is corrupted or missing from the specified location."},
        {5, 43, "", 0, QString()},
        {5, 99, "", 0, QString()},
    };
    for (const Case& c : cases) {
        const TranscoderDataItemInfo item = Prepare(m_aac, c.status, c.code, c.codec, c.features);
        // A non-fatal check, so one wrong row does not hide the rows after it; the values streamed
        // below tell which row it was.
        EXPECT_EQ(c.expected, TranscoderModelGuiErrorReporter::GetErrorMessage(item))
            << "status " << c.status << ", code " << c.code << ", codec " << c.codec << ", features " << c.features;
    }
}

// Covers a default-constructed item and a lookup with an unknown uid. Both must give an empty
// text, so a caller may ask about an item that has just been removed.
TEST_F(ErrorTextsTest, AnItemTheModelDoesNotHoldHasNoText)
{
    EXPECT_TRUE(TranscoderModelGuiErrorReporter::GetErrorMessage(TranscoderDataItemInfo()).isEmpty());
    EXPECT_TRUE(TranscoderModelGuiErrorReporter::GetErrorMessage(m_model->GetItem("no such uid")).isEmpty());
}

// Status, code and codec are the same three times; only the item's audio differs. The AAC clip
// gets the "only for AC3 input" text and the AC3 clip the "could not copy" text.
TEST_F(ErrorTextsTest, Ac3TextDependsOnTheEnabledAudioStreams)
{
    EXPECT_EQ(kAc3OnlyForAc3, TranscoderModelGuiErrorReporter::GetErrorMessage(Prepare(m_aac, 5, 8, "ac3")));
    EXPECT_EQ(kAc3CannotCopy, TranscoderModelGuiErrorReporter::GetErrorMessage(Prepare(m_ac3, 5, 8, "ac3")));
    // With no audio stream enabled, the AAC clip moves to the "could not copy" text: the answer
    // follows the enabled streams, not the streams the file contains. The item is fetched again
    // below to include this change.
    m_model->DisableAllAudioStreamsForItem(m_aac);
    EXPECT_EQ(kAc3CannotCopy, TranscoderModelGuiErrorReporter::GetErrorMessage(Prepare(m_aac, 5, 8, "ac3")));
}

TEST_F(ErrorTextsTest, UnsetLinkStyleGivesEmptyStyleAttributes)
{
    // An invalid QVariant removes a dynamic property. The links then keep a style attribute with
    // an empty value. No refresh is needed here, because a call on the GUI thread reads the
    // property itself.
    qApp->setProperty("linkStyle", QVariant());
    EXPECT_EQ(Generic(""), TranscoderModelGuiErrorReporter::GetErrorMessage(Prepare(m_aac, 6, 0)));
    EXPECT_EQ("Sorry, unknown conversion error occured. Contact " + Link("") + ", please.",
              TranscoderModelGuiErrorReporter::GetErrorMessage(Prepare(m_aac, 5, 21)));
}

TEST_F(ErrorTextsTest, PagesTheProductDoesNotHaveLeaveTheirWordsAsText)
{
    // Differs from the installed fake only in having no page for any key. An empty address must
    // drop the anchor tags and keep the words between them.
    class NoLinks : public FakeCustomization {
    public:
        std::string GetLink(int) const override { return std::string(); }
    };
    App::Application& app = *App::Application::Instance();
    // Held here so that the shared manager stays alive while it is replaced and can be put back.
    const std::shared_ptr<App::ICustomizationManager> previous = app.GetCustomizationManager();
    app.SetCustomizationManager(std::make_shared<NoLinks>());
    TranscoderModelGuiErrorReporter::RefreshLinkSnapshot();
    // The texts are collected first and checked only after the old manager is back, so a failing
    // check cannot leave the other tests without links.
    const QString generic = TranscoderModelGuiErrorReporter::GetErrorMessage(Prepare(m_aac, 6, 0));
    const QString mp3 = TranscoderModelGuiErrorReporter::GetErrorMessage(Prepare(m_aac, 5, 10, "mp3"));
    app.SetCustomizationManager(previous);
    // Brings the stored links back as well; otherwise another thread could still read the empty
    // ones.
    TranscoderModelGuiErrorReporter::RefreshLinkSnapshot();

    EXPECT_EQ("Could not open the file. The file may be damaged or encoded using an unsupported codec. Please see "
              "our supported formats page to make sure that the video codec is supported and try again. If you "
              "continue to receive this error, please contact Reelsmith support.",
              generic);
    EXPECT_EQ("The necessary MP3 codec could not be found. Please follow the link to download the free MP3 codec.", mp3);
}

// The volume name holds both placeholders and HTML characters. "Disk %1 <b>&%2" must come out as
// "Disk %1 &lt;b&gt;&amp;%2": the markup is escaped, while %1 and %2 are neither filled in nor
// lost.
TEST_F(ErrorTextsTest, OutOfSpaceNamesTheVolumeEscapedAndUnsubstituted)
{
    QString askedFolder;
    TranscoderModelGuiErrorReporter::SetVolumeNameProvider([&askedFolder](const QString& folder) {
        askedFolder = folder;
        return QString("Disk %1 <b>&%2");
    });
    const QString text = TranscoderModelGuiErrorReporter::GetErrorMessage(Prepare(m_aac, 5, 22));
    // The destination is out/aac.mkv, so the provider must be asked about the folder and not about
    // the file.
    EXPECT_EQ(QString::fromStdString(s_dir->File("out")), askedFolder);
    EXPECT_EQ("Conversion error. Out of memory on Disk %1 &lt;b&gt;&amp;%2. Try reducing the width and height for the "
              "output file. If you continue to see this error, please contact " + Link(kStyle) + ".",
              text);
}

TEST_F(ErrorTextsTest, OutOfSpaceNamesTheVolumeOfTheOutputFolder)
{
    // The folder "out" does not exist: the volume of the nearest existing folder counts.
    const QStorageInfo storage(QString::fromStdString(s_dir->Path().string()));
    ASSERT_TRUE(storage.isValid());
    // The root path is expected in place of a display name that is empty.
    const QString name = storage.displayName().isEmpty() ? storage.rootPath() : storage.displayName();
    // No provider is set in this test, so the reporter's own volume lookup is what runs.
    const QString text = TranscoderModelGuiErrorReporter::GetErrorMessage(Prepare(m_aac, 5, 22));
    // The closing ". " belongs to the check: without it a longer name that merely begins with the
    // expected one would pass.
    EXPECT_TRUE(text.startsWith("Conversion error. Out of memory on " + name.toHtmlEscaped() + ". "))
        << text.toStdString();

    // With an empty destination there is no folder to look up. The text is still given, with
    // nothing where the name would stand.
    m_model->SetItemDestinationFilePath(m_aac, ioPath());
    EXPECT_TRUE(TranscoderModelGuiErrorReporter::GetErrorMessage(Prepare(m_aac, 5, 22))
                    .startsWith("Conversion error. Out of memory on . "));
}

TEST_F(ErrorTextsTest, OtherThreadsReadTheSnapshotTheGuiThreadStored)
{
    const TranscoderDataItemInfo item = Prepare(m_aac, 6, 0);
    EXPECT_EQ(Generic(), TranscoderModelGuiErrorReporter::GetErrorMessage(item));  // stores the snapshot

    // Changed without a refresh, so the property and the stored snapshot now disagree and the next
    // reading shows which of them was used.
    qApp->setProperty("linkStyle", "color:red;");
    QString fromEngineThread;
    // Joined at once, so the captured locals outlive the thread and its result can be read here
    // without a lock.
    std::thread([&] { fromEngineThread = TranscoderModelGuiErrorReporter::GetErrorMessage(item); }).join();
    EXPECT_EQ(Generic(), fromEngineThread) << "another thread never reads the application object";

    // Called on the GUI thread, which may read the property; the next thread then sees the red
    // style.
    TranscoderModelGuiErrorReporter::RefreshLinkSnapshot();
    std::thread([&] { fromEngineThread = TranscoderModelGuiErrorReporter::GetErrorMessage(item); }).join();
    EXPECT_EQ(Generic("color:red;"), fromEngineThread);
}

// What a box was about to show, copied out while the answer provider has it, so that the checks do
// not need the box itself.
struct ShownBox {
    int level;
    QString caption;
    QString text;
    Qt::TextFormat format;
};

TEST_F(ErrorTextsTest, OneAlertPerRunForTheListedCodes)
{
    std::vector<ShownBox> shown;
    // Answers in place of the user, so no box waits for a click, and records each one.
    App::AlertBox::SetAnswerProvider([&shown](App::AlertBox& box) {
        shown.push_back({box.GetLevel(), box.windowTitle(), box.text(), box.textFormat()});
        return QMessageBox::Ok;
    });
    // Lives until the end of the test body and so goes before the model it refers to, which the
    // fixture owns. The list names the error codes that may raise a box.
    TranscoderModelGuiErrorReporter reporter(*m_model,
                                             {Proc::TE_ALL_DECODERS_DISABLED, Proc::TE_ALL_ENCODERS_DISABLED});

    // Outside a run nothing is shown.
    Prepare(m_aac, 5, 11);
    Deliver();
    EXPECT_TRUE(shown.empty());

    // First run: two failures with listed codes, one box, for the first.
    m_model->SetRunStatusBits(TranscoderModel::STATUS_RUNNING, 0);
    // The first argument of SetRunStatusBits turns bits on, the second turns them off. The start
    // is delivered before any failure is set, since failures outside a run show nothing.
    Deliver();
    Prepare(m_aac, 5, 11);
    Prepare(m_ac3, 5, 10, "aac");
    Deliver();
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ(1, shown[0].level);
    EXPECT_TRUE(shown[0].caption.isEmpty());
    // The generic text belongs to code 11 of the first item. The second item's code 10 is listed
    // too, but the run's one box was already used.
    EXPECT_EQ(Generic(), shown[0].text);
    // The texts contain links and entities, which would appear as raw markup in a plain text box.
    EXPECT_EQ(Qt::RichText, shown[0].format);

    // The next run may show one again.
    m_model->SetRunStatusBits(0, TranscoderModel::STATUS_RUNNING);
    // The end of the run is delivered separately from the next start, so the reporter gets to see
    // the boundary that arms it again.
    Deliver();
    m_model->SetRunStatusBits(TranscoderModel::STATUS_RUNNING, 0);
    Deliver();
    // The item already had this very status and code from the first run; setting them again in a
    // new run must still raise a box.
    Prepare(m_ac3, 5, 10, "aac");
    Deliver();
    ASSERT_EQ(2u, shown.size());
    EXPECT_EQ("The selected codec is not supported. Please choose a different codec.", shown[1].text);
    m_model->SetRunStatusBits(0, TranscoderModel::STATUS_RUNNING);
    Deliver();
}

TEST_F(ErrorTextsTest, UnlistedCodesShowNothingAndAListedCodeWithoutTextDisarms)
{
    int shown = 0;
    App::AlertBox::SetAnswerProvider([&shown](App::AlertBox&) {
        ++shown;
        return QMessageBox::Ok;
    });
    // Code 10 is left out of this list, although it was listed in the test before and has a text
    // of its own.
    TranscoderModelGuiErrorReporter reporter(*m_model, {Proc::TE_DVD_OPEN_FAILED, Proc::TE_ALL_DECODERS_DISABLED});
    m_model->SetRunStatusBits(TranscoderModel::STATUS_RUNNING, 0);
    Deliver();

    Prepare(m_aac, 5, 10, "aac");  // not listed
    Deliver();
    EXPECT_EQ(0, shown);
    Prepare(m_aac, 5, 43);  // listed, but no text: disarms without a box
    Deliver();
    EXPECT_EQ(0, shown);
    // This failure raised a box in the test before. Here it stays silent because the listed code
    // 43 has already used up the run's alert, even though it had nothing to show.
    Prepare(m_ac3, 5, 11);
    Deliver();
    EXPECT_EQ(0, shown) << "disarmed until the next run";
    m_model->SetRunStatusBits(0, TranscoderModel::STATUS_RUNNING);
    Deliver();
}

TEST_F(ErrorTextsTest, AWorkerErrorReachesTheRowsText)
{
    // The whole road of a failure: the worker reports it in its error line, the engine keeps its
    // code with the item, and the row's text is the one for that code.
    const std::string clip = s_dir->File("vanishing.mp4");
    ASSERT_TRUE(s_dir->MakeClip("vanishing.mp4", 1, "-c:v mpeg4 -c:a aac"));
    // A separate engine with its own model: this test needs a real run, not states set by hand
    // through Prepare().
    Transcoder engine;
    engine.SetWorkerProgram(REELSMITH_CONVERT_PATH);
    TranscoderModel& model = engine.GetModel();
    const ioPath out(s_dir->File("out"));
    ASSERT_TRUE(QDir().mkpath(out.ToQString()));
    model.SetDestinationDirectoryPath(out);
    model.AddItem(ioPath(clip), out, "", Brenic::Test::Catalogue()->GetPreset("mp4"));
    // The analysis has to succeed while the clip still exists; if the file went earlier, the
    // failure would come from the analysis and not from the worker.
    model.WaitForAnalysis();
    ASSERT_EQ(model.GetItemCount(), 1u);
    const std::string uid = model.GetItemByIndex(0).GetUid();
    model.SelectAllItems(true);
    // The input goes after it was analysed: the worker cannot read it.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(clip)));
    engine.Start();
    // Waits for the end of the run as well as for the failed status, so the item is read, and the
    // engine later destroyed, when no conversion is going on.
    ASSERT_TRUE(Brenic::Test::WaitUntil([&] {
        return model.GetItem(uid).GetStatus() == Item::STATUS_FAILED &&
               !(model.GetStatus() & TranscoderModel::STATUS_RUNNING);
    }));
    const TranscoderDataItemInfo item = model.GetItem(uid);
    EXPECT_EQ(item.GetErrorCode(), Proc::TE_CANNOT_OPEN_FILE);
    // The same text the table expects for codes 36 and 37 under status 5, reached here through a
    // real failure.
    EXPECT_EQ(TranscoderModelGuiErrorReporter::GetErrorMessage(item).toStdString(),
              "The input file is corrupted or missing from the specified location.");
}

} // namespace

int main(int argc, char** argv)
{
    // Comes before the application object is created, so that the application starts in the
    // prepared environment.
    Brenic::Test::PrepareTestEnvironment(argv[0]);
    App::Application app(argc, argv);
    // Installed before any test runs, because the links in the texts are taken from it. The tests
    // share this one application, so a test that swaps the manager has to put it back.
    app.SetCustomizationManager(std::make_shared<FakeCustomization>());
    ::testing::InitGoogleTest(&argc, argv);
    // Tests register themselves during static initialisation, so the one defined below main() runs
    // as well.
    return RUN_ALL_TESTS();
}

// What the analysis found out about a file it could not open reaches the row: an empty file and a
// text file with a video's name are told apart from a damaged video.
TEST_F(ErrorTextsTest, AnEmptyFileAndATextFileSayWhatTheyAre)
{
    s_dir->WriteText("empty.mp4", "");
    s_dir->WriteText("notes.mkv", "this is not a video, only a few words\n");
    // SetUp() has already added two clips, so this is 2 and the new items are expected at
    // positions 2 and 3.
    const size_t before = m_model->GetItemCount();
    m_model->AddItem(s_dir->File("empty.mp4"));
    m_model->AddItem(s_dir->File("notes.mkv"));
    m_model->WaitForAnalysis();
    ASSERT_EQ(m_model->GetItemCount(), before + 2);
    const TranscoderDataItemInfo empty = m_model->GetItemByIndex(before);
    const TranscoderDataItemInfo text = m_model->GetItemByIndex(before + 1);
    // Both files end in the same status, so the status alone cannot tell them apart; the different
    // texts must come from what the analysis stored. Nothing is set through Prepare() here.
    ASSERT_EQ(empty.GetStatus(), Item::STATUS_CANNOT_OPEN);
    ASSERT_EQ(text.GetStatus(), Item::STATUS_CANNOT_OPEN);
    EXPECT_EQ(TranscoderModelGuiErrorReporter::GetErrorMessage(empty), "The file is empty.");
    EXPECT_EQ(TranscoderModelGuiErrorReporter::GetErrorMessage(text),
              "The file is not a video, audio or picture file: its content is of no known media format.");
}
