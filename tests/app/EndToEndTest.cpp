// The main road as a user walks it, on the real program under a display: the whole start-up and
// main window (RunApplication with its default steps, in a private home folder), driven only by
// synthesised input on the real widgets: files dropped on the window, a preset chosen in the
// browser, one row renamed and its quality changed through the row's popups, Convert clicked. The
// outputs are then opened with libavformat and decoded to the end.
//
// This executable is built beside the program, so it finds the conversion worker as the program does.
#include "StartUp.h"

#include "List/MediaFileItemRole.h"
#include "MainWindow/MainForm.h"
#include "framework/AlertBox.h"
#include "platform/conversion/ConversionTestSupport.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

using namespace Brenic;

namespace {

// Runs the event loop until the condition holds; false after a limit that only a fault reaches
// (a conversion of short clips on a loaded machine takes seconds, not minutes).
bool WaitFor(const std::function<bool()>& condition, int limitMs = 60000)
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

// A row nobody uses is painted from its item; the pointer over it gives it its form, as it does for
// a user. The row's widget of that name, with the pointer over the row (it keeps its form while the
// pointer stays there, or while a popup it opened is shown).
QWidget* HoveredRow(QAbstractItemView* list, int row)
{
    if (!list->model() || row >= list->model()->rowCount())
        return nullptr;
    QWidget* rowWidget = list->indexWidget(list->model()->index(row, 0));
    if (!rowWidget || !rowWidget->isVisible())
        return nullptr;
    QTest::mouseMove(rowWidget, rowWidget->rect().center());
    QCoreApplication::processEvents();
    return rowWidget;
}

QWidget* InRow(QAbstractItemView* list, int row, const QString& name)
{
    QWidget* rowWidget = HoveredRow(list, row);
    if (!rowWidget)
        return nullptr;
    for (QWidget* w : rowWidget->findChildren<QWidget*>(name)) {
        if (w->isVisible())
            return w;
    }
    return nullptr;
}

// Whether every row shows a widget of that name passing the check, the pointer visiting each row.
bool EveryRowShows(QAbstractItemView* list, int rows, const QString& name,
                   const std::function<bool(QWidget*)>& check = [](QWidget*) { return true; })
{
    if (!list->model() || list->model()->rowCount() != rows)
        return false;
    for (int row = 0; row < rows; ++row) {
        QWidget* w = InRow(list, row, name);
        if (!w || !check(w))
            return false;
    }
    return true;
}

template <class T>
T* Visible(QWidget* root, const QString& name = QString())
{
    for (T* w : root->findChildren<T*>(name)) {
        if (w->isVisible())
            return w;
    }
    return nullptr;
}

// A widget of that class name shown on screen anywhere in the program (popups are top-level).
QWidget* ShownWidgetOfClass(const char* className)
{
    for (QWidget* w : QApplication::allWidgets()) {
        if (w->isVisible() && w->inherits(className))
            return w;
    }
    return nullptr;
}

QAbstractButton* ButtonWithText(QWidget* root, const QStringList& texts)
{
    for (QAbstractButton* b : root->findChildren<QAbstractButton*>()) {
        if (b->isVisible() && texts.contains(b->text().remove('&'), Qt::CaseInsensitive))
            return b;
    }
    return nullptr;
}

// What the visible preset lists hold, for a failure message.
std::string DescribeLists(QWidget* root)
{
    QStringList lines;
    for (QListWidget* l : root->findChildren<QListWidget*>()) {
        QStringList items;
        for (int i = 0; i < l->count(); ++i)
            items << l->item(i)->data(Qt::UserRole + 1).toString() + "/" + l->item(i)->data(Qt::UserRole + 2).toString() + "/"
                         + l->item(i)->data(Qt::UserRole + 6).toString();
        lines << QString("%1 %2: %3").arg(l->objectName()).arg(l->isVisible()).arg(items.join(", "));
    }
    return lines.join("\n").toStdString();
}

// A popup left open (a tip, say) takes the next click for itself; a user closes it first.
void CloseOpenPopups()
{
    for (int i = 0; i < 5 && QApplication::activePopupWidget(); ++i) {
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        QCoreApplication::processEvents();
    }
}

// Clicks the control once it can be used, as a user would: a row disables its controls while the
// engine updates its item (after a preset change or a rename), and a click meanwhile does nothing.
void Click(QWidget* w)
{
    ASSERT_TRUE(WaitFor([w] { return w->isEnabled(); })) << w->metaObject()->className() << " "
                                                         << w->objectName().toStdString() << " stays disabled";
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
}

// A drop of local files from a file manager onto the widget: enter, move, drop.
void DropFiles(QWidget* target, const QStringList& files)
{
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& f : files)
        urls << QUrl::fromLocalFile(f);
    mime.setUrls(urls);
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

// Decodes every packet of every stream; returns the end time of the last decoded frame (seconds),
// or a negative value when the file cannot be opened or a decoder fails.
double DecodeToTheEnd(const std::string& path)
{
    const Media::InputFormatPtr fmt = ConversionTest::OpenOutput(path);
    if (!fmt)
        return -1;
    std::vector<Media::CodecContextPtr> decoders(fmt->nb_streams);
    for (unsigned i = 0; i < fmt->nb_streams; ++i) {
        const AVCodec* codec = avcodec_find_decoder(fmt->streams[i]->codecpar->codec_id);
        if (!codec)
            continue;
        decoders[i].reset(avcodec_alloc_context3(codec));
        avcodec_parameters_to_context(decoders[i].get(), fmt->streams[i]->codecpar);
        if (avcodec_open2(decoders[i].get(), codec, nullptr) < 0)
            decoders[i].reset();
    }
    const Media::PacketPtr packet = Media::MakePacket();
    const Media::FramePtr frame = Media::MakeFrame();
    double end = 0;
    bool failed = false;
    auto drain = [&](unsigned index) {
        while (avcodec_receive_frame(decoders[index].get(), frame.get()) == 0) {
            const AVStream* st = fmt->streams[index];
            if (frame->best_effort_timestamp != AV_NOPTS_VALUE)
                end = std::max(end, (frame->best_effort_timestamp + frame->pkt_duration) * av_q2d(st->time_base));
            av_frame_unref(frame.get());
        }
    };
    while (!failed && av_read_frame(fmt.get(), packet.get()) >= 0) {
        const unsigned index = unsigned(packet->stream_index);
        if (index < decoders.size() && decoders[index]) {
            if (avcodec_send_packet(decoders[index].get(), packet.get()) < 0)
                failed = true;
            drain(index);
        }
        av_packet_unref(packet.get());
    }
    for (unsigned i = 0; i < decoders.size(); ++i) {
        if (decoders[i]) {
            avcodec_send_packet(decoders[i].get(), nullptr);
            drain(i);
        }
    }
    return failed ? -1 : end;
}

TEST(EndToEndTest, DropChoosePresetRenameChangeQualityConvert)
{
    QTemporaryDir home;
    QTemporaryDir media;
    ASSERT_TRUE(home.isValid() && media.isValid());
    for (const char* var : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qunsetenv(var);
    qputenv("HOME", home.path().toUtf8());
    // The output folder the program offers first lies in the user's Videos folder.
    qputenv("XDG_VIDEOS_DIR", (home.path() + "/Videos").toUtf8());
    QDir().mkpath(home.path() + "/Videos");

    const QString first = media.filePath("first clip.mp4");
    const QString second = media.filePath("second.mp4");
    {
        int argc = 1;
        char name[] = "clips";
        char* argv[] = {name, nullptr};
        QCoreApplication maker(argc, argv);
        ConversionTest::MakeClip(first, "320x240", 2.0);
        ConversionTest::MakeClip(second, "352x288", 1.0);
    }
    ASSERT_TRUE(QFile::exists(first) && QFile::exists(second));

    // Anything the program would ask in a message box is answered "Yes"/"OK" and recorded.
    QStringList boxes;
    App::AlertBox::SetAnswerProvider([&boxes](App::AlertBox& box) {
        boxes << box.text();
        return QMessageBox::Yes;
    });

    QString outputFolder;
    std::vector<int> rowStatuses;
    StartUpSteps steps = StartUpSteps::Default();
    steps.beforeEventLoop = [&](MainForm& form) {
        QTimer::singleShot(0, &form, [&] {
            // However the walk ends, the program is then closed.
            struct QuitAtEnd {
                ~QuitAtEnd() { QTimer::singleShot(0, qApp, &QCoreApplication::quit); }
            } quitAtEnd;
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
            form.activateWindow();

            // Drop the two clips on the empty window.
            auto* panel = form.findChild<QStackedWidget*>("filePanel");
            ASSERT_NE(nullptr, panel);
            QWidget* dropArea = form.findChild<QWidget*>("dragAndDropLabel");
            ASSERT_NE(nullptr, dropArea);
            DropFiles(dropArea, {first, second});
            auto* list = form.findChild<QAbstractItemView*>("files");
            ASSERT_NE(nullptr, list);
            // Both rows analysed: each shows its output control.
            ASSERT_TRUE(WaitFor([&] {
                return EveryRowShows(list, 2, "outputicon");
            }));

            // Choose "MKV H.264 Same as source" in the browser: the Video tab, the MKV group tile, the entry.
            QWidget* presets = form.findChild<QWidget*>("presetsPanel");
            ASSERT_NE(nullptr, presets);
            auto* videoTab = presets->findChild<QAbstractButton*>("videoTabButton");
            ASSERT_NE(nullptr, videoTab);
            CloseOpenPopups();
            Click(videoTab);
            QListWidget* page = nullptr;
            QListWidgetItem* tile = nullptr;
            ASSERT_TRUE(WaitFor([&] {
                for (QListWidget* l : presets->findChildren<QListWidget*>()) {
                    if (!l->isVisible())
                        continue;
                    for (int i = 0; i < l->count(); ++i) {
                        if (l->item(i)->data(Qt::UserRole + 2).toString() == "format_mkv") {
                            page = l;
                            tile = l->item(i);
                            return true;
                        }
                    }
                }
                return false;
            })) << DescribeLists(presets);
            page->scrollToItem(tile);
            QTest::mouseClick(page->viewport(), Qt::LeftButton, Qt::NoModifier, page->visualItemRect(tile).center());
            QListWidget* popup = nullptr;
            QListWidgetItem* entry = nullptr;
            ASSERT_TRUE(WaitFor([&] {
                for (QWidget* w : QApplication::topLevelWidgets()) {
                    auto* l = qobject_cast<QListWidget*>(w);
                    if (!l || !l->isVisible())
                        continue;
                    for (int i = 0; i < l->count(); ++i) {
                        if (l->item(i)->data(Qt::UserRole + 1).toString() == "mkv_h264_original") {
                            popup = l;
                            entry = l->item(i);
                            return true;
                        }
                    }
                }
                return false;
            }));
            popup->scrollToItem(entry);
            QTest::mouseClick(popup->viewport(), Qt::LeftButton, Qt::NoModifier, popup->visualItemRect(entry).center());
            auto* presetName = form.findChild<QWidget*>("startPage")->findChild<QLabel*>("presetNameLabel");
            ASSERT_NE(nullptr, presetName);
            ASSERT_TRUE(WaitFor([&] { return presetName->text().contains("MKV"); }))
                << presetName->text().toStdString() << " popup visible " << popup->isVisible() << " rect "
                << popup->visualItemRect(entry).x() << "," << popup->visualItemRect(entry).y() << " "
                << popup->visualItemRect(entry).width() << "x" << popup->visualItemRect(entry).height();

            // Both rows show the new preset's output names before the user goes on.
            ASSERT_TRUE(WaitFor([&] {
                return EveryRowShows(list, 2, "filename",
                                     [](QWidget* w) { return w->property("originalText").toString().endsWith(".mkv"); });
            }));

            // Rename the first row's output: its output button opens the name popup.
            // The names may show the new preset while the row still analyses; a user waits for the
            // button to be usable.
            QWidget* outputButton = nullptr;
            ASSERT_TRUE(WaitFor([&] {
                outputButton = InRow(list, 0, "outputicon");
                return outputButton && outputButton->isEnabled();
            }));
            CloseOpenPopups();
            Click(outputButton);
            QWidget* nameEditor = nullptr;
            ASSERT_TRUE(WaitFor([&] { return (nameEditor = ShownWidgetOfClass("Brenic::OutputPathEditor")) != nullptr; }))
                << "button enabled " << outputButton->isEnabled() << " visible " << outputButton->isVisible()
                << " popup " << (QApplication::activePopupWidget() ? QApplication::activePopupWidget()->metaObject()->className() : "none")
                << " modal " << (QApplication::activeModalWidget() ? QApplication::activeModalWidget()->metaObject()->className() : "none");
            auto* nameField = Visible<QLineEdit>(nameEditor);
            ASSERT_NE(nullptr, nameField);
            nameField->setFocus();
            QTest::keyClick(nameField, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(nameField, "renamed by user");
            QAbstractButton* ok = ButtonWithText(nameEditor, {"OK", "Ok", "Apply", "Save"});
            ASSERT_NE(nullptr, ok);
            Click(ok);
            ASSERT_TRUE(WaitFor([&] { return !nameEditor->isVisible(); }));

            // Lower the second row's quality: its quality button opens the size popup. The quality
            // text, "(Good)" and the like, is the part of the button a user clicks.
            const auto qualityTextOfSecondRow = [&]() -> QLabel* {
                QWidget* row = HoveredRow(list, 1);
                QWidget* button = nullptr;
                for (QWidget* w : row ? row->findChildren<QWidget*>() : QList<QWidget*>()) {
                    if (w->isVisible() && w->inherits("Brenic::QualityWidget"))
                        button = w;
                }
                for (QLabel* l : button ? button->findChildren<QLabel*>() : QList<QLabel*>()) {
                    if (l->isVisible() && l->text().startsWith('('))
                        return l;
                }
                return nullptr;
            };
            QLabel* qualityText = nullptr;
            ASSERT_TRUE(WaitFor([&] { return (qualityText = qualityTextOfSecondRow()) != nullptr; }));
            ASSERT_TRUE(WaitFor([&] { return qualityText->isEnabled(); }));
            const QString qualityBefore = qualityText->text();
            CloseOpenPopups();
            Click(qualityText);
            QWidget* sizePopup = nullptr;
            ASSERT_TRUE(WaitFor([&] { return (sizePopup = ShownWidgetOfClass("Brenic::OutputSizeSlider")) != nullptr; }));
            auto* slider = Visible<QSlider>(sizePopup);
            ASSERT_NE(nullptr, slider);
            const int before = slider->value();
            slider->setFocus();
            QTest::keyClick(slider, Qt::Key_Home);
            EXPECT_LT(slider->value(), before);
            QAbstractButton* apply = ButtonWithText(sizePopup, {"Apply", "OK", "Ok"});
            ASSERT_NE(nullptr, apply);
            Click(apply);
            ASSERT_TRUE(WaitFor([&] { return !sizePopup->isVisible(); }));
            // The row tells the lower quality.
            ASSERT_TRUE(WaitFor([&] {
                QLabel* text = qualityTextOfSecondRow();
                return text && text->text() != qualityBefore;
            })) << qualityBefore.toStdString();

            // Convert, and wait for the run's end: the start page comes back.
            auto* destination = form.findChild<QComboBox*>("destination");
            ASSERT_NE(nullptr, destination);
            outputFolder = destination->currentData().toString();
            if (outputFolder.isEmpty())
                outputFolder = destination->currentText();
            auto* start = form.findChild<QPushButton*>("start");
            ASSERT_NE(nullptr, start);
            ASSERT_TRUE(start->isEnabled());
            CloseOpenPopups();
            Click(start);
            auto* bottom = form.findChild<QStackedWidget*>("bottomPanel");
            ASSERT_NE(nullptr, bottom);
            ASSERT_TRUE(WaitFor([&] { return bottom->currentWidget()->objectName() == "stopPage"; }));
            ASSERT_TRUE(WaitFor([&] { return bottom->currentWidget()->objectName() == "startPage"; }, 300000));
            for (int r = 0; r < list->model()->rowCount(); ++r)
                rowStatuses.push_back(int(list->model()->index(r, 0).data(StatusRole).value<ITranscoderDataItemInfo::Statuses>()));
            // A picture of the window after the run, for looking at.
            const QString shot = qEnvironmentVariable("REELSMITH_E2E_SCREENSHOT");
            if (!shot.isEmpty())
                form.grab().save(shot);
        });
    };

    std::string program = "reelsmith";
    std::vector<char*> argv{program.data(), nullptr};
    int argc = 1;
    const int code = RunApplication(argc, argv.data(), steps);
    App::AlertBox::SetAnswerProvider(nullptr);
    EXPECT_EQ(0, code);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();

    EXPECT_EQ((std::vector<int>{ITranscoderDataItemInfo::STATUS_FINISHED, ITranscoderDataItemInfo::STATUS_FINISHED}),
              rowStatuses);
    ASSERT_FALSE(outputFolder.isEmpty());
    const QDir out(outputFolder);
    const QStringList made = out.entryList(QDir::Files | QDir::NoDotAndDotDot);
    ASSERT_EQ(2, made.size()) << made.join(", ").toStdString();
    EXPECT_TRUE(made.contains("renamed by user.mkv")) << made.join(", ").toStdString();
    EXPECT_TRUE(made.contains("second.mkv")) << made.join(", ").toStdString();
    for (const auto& [name, seconds, width] : {std::tuple<QString, double, int>{"renamed by user.mkv", 2.0, 320},
                                               std::tuple<QString, double, int>{"second.mkv", 1.0, 352}}) {
        SCOPED_TRACE(name.toStdString());
        const std::string path = out.filePath(name).toStdString();
        const ConversionTest::FileFacts facts = ConversionTest::Probe(path);
        ASSERT_TRUE(facts.opened);
        EXPECT_EQ("matroska,webm", facts.container);
        ASSERT_NE(nullptr, facts.First(AVMEDIA_TYPE_VIDEO));
        EXPECT_EQ("h264", facts.First(AVMEDIA_TYPE_VIDEO)->codec);
        EXPECT_EQ(width, facts.First(AVMEDIA_TYPE_VIDEO)->width);
        ASSERT_NE(nullptr, facts.First(AVMEDIA_TYPE_AUDIO));
        EXPECT_NEAR(seconds, DecodeToTheEnd(path), 0.1);
    }
}

} // namespace
