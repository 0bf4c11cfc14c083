// MainForm::AddFiles: folder expansion, DVD recognition, dropped entries and the add signals.
#include "MainWindow/MainForm.h"

#include "TestEnvironment.h"
#include "framework/AlertBox.h"

#include <QAction>
#include <QPushButton>
#include <QComboBox>
#include <QMenu>
#include <QDir>
#include <QFile>
#include <QListView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace Brenic;

namespace {

class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString Make(const QString& relative)
    {
        const QString path = dir.path() + "/" + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("x");
        return path;
    }
    QString Folder(const QString& relative)
    {
        const QString path = dir.path() + "/" + relative;
        QDir().mkpath(path);
        return path;
    }
    static QStringList Texts(const PathList& paths)
    {
        QStringList l;
        for (const auto& p : paths)
            l << p.ToQString();
        return l;
    }

    QTemporaryDir dir;
    MainForm form;
};

TEST_F(MainFormTest, TheFormObjectsThatOthersUseExist)
{
    EXPECT_EQ("files", form.GetListView()->objectName());
    EXPECT_EQ("presetsPanel", form.GetPresetsWidget()->objectName());
    EXPECT_EQ("destination", form.GetDestinationComboBox()->objectName());
    EXPECT_FALSE(form.GetDestinationComboBox()->isEditable());
    EXPECT_EQ("m_localesMenu", form.GetLocaleMenu()->objectName());
    EXPECT_EQ(QAction::QuitRole, form.GetQuitAction()->menuRole());
}

TEST_F(MainFormTest, TheErrorBoxIsAnErrorOverTheWindowWithOk)
{
    int level = -1;
    QWidget* parent = nullptr;
    QString text, title;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    App::AlertBox::SetAnswerProvider([&](App::AlertBox& box) {
        level = box.GetLevel();
        parent = box.parentWidget();
        text = box.text();
        title = box.windowTitle();
        buttons = box.standardButtons();
        defaultButton = box.standardButton(box.defaultButton());
        return QMessageBox::Ok;
    });
    const IWidgetProvider& provider = form;
    provider.ShowErrorBox("Caption", "<b>folder</b> is not writable");
    App::AlertBox::SetAnswerProvider(nullptr);
    EXPECT_EQ(1, level);
    EXPECT_EQ(&form, parent);
    EXPECT_EQ("<b>folder</b> is not writable", text);
    EXPECT_TRUE(title.isEmpty());
    EXPECT_EQ(QMessageBox::StandardButtons(QMessageBox::Ok), buttons);
    EXPECT_EQ(QMessageBox::Ok, defaultButton);
}

TEST_F(MainFormTest, AnEmptyListIsAContractViolation)
{
    try {
        form.AddFiles({});
        FAIL() << "no exception";
    } catch (const std::logic_error& e) {
        EXPECT_EQ(0, std::string(e.what()).rfind("Add list files is empty.", 0));
    }
}

TEST_F(MainFormTest, FoldersAreExpandedFilesKeptAndTheRestDropped)
{
    const QString folder = Folder("media");
    const QString a = Make("media/a.mp4");
    const QString b = Make("media/sub/b.MKV");
    Make("media/notes.txt");
    const QString direct = Make("direct.txt");
    QSignalSpy list(&form, &MainForm::AddListItems);
    QSignalSpy item(&form, &MainForm::AddItem);

    form.AddFiles({folder, direct, dir.path() + "/missing.mp4", ""});

    ASSERT_EQ(1, list.count());
    EXPECT_EQ(0, item.count());
    // The folder's own files, then its sub-folders; a file named directly is kept whatever its type.
    EXPECT_EQ((QStringList{a, b, direct}), Texts(list.first().first().value<PathList>()));
}

TEST_F(MainFormTest, OnePathGivesAddItemAndNothingGivesNoSignal)
{
    const QString a = Make("one.mp4");
    QSignalSpy list(&form, &MainForm::AddListItems);
    QSignalSpy item(&form, &MainForm::AddItem);
    form.AddFiles({a});
    ASSERT_EQ(1, item.count());
    EXPECT_EQ(a, item.first().first().value<ioPath>().ToQString());
    form.AddFiles({dir.path() + "/nothing-here", "--watch-folder"});
    EXPECT_EQ(1, item.count());
    EXPECT_EQ(0, list.count());
}

TEST_F(MainFormTest, DvdFoldersBecomeOneAddDvdBeforeTheFiles)
{
    const QString videoTs = Folder("disc/VIDEO_TS");
    Make("disc/VIDEO_TS/VTS_01_1.VOB");
    const QString dropDvd = Folder("drop/video_ts");
    const QString vob1 = Make("drop/video_ts/VTS_01_1.vob");
    const QString vob2 = Make("drop/video_ts/VTS_01_2.vob");
    const QString ifo = Make("drop/video_ts/VTS_01_0.IFO");
    const QString loneVob = Make("loose/clip.vob");
    const QString mp4 = Make("loose/a.mp4");
    QSignalSpy dvd(&form, &MainForm::AddDVD);
    QSignalSpy list(&form, &MainForm::AddListItems);

    form.AddFiles({Folder("disc"), vob1, loneVob, vob2, ifo, mp4});

    ASSERT_EQ(2, dvd.count());
    EXPECT_EQ(videoTs, dvd.at(0).first().value<ioPath>().ToQString());
    EXPECT_EQ(QDir(dropDvd).absolutePath(), dvd.at(1).first().value<ioPath>().ToQString());
    ASSERT_EQ(1, list.count());
    // A VOB outside a DVD folder is an ordinary file, after the others.
    EXPECT_EQ((QStringList{mp4, loneVob}), Texts(list.first().first().value<PathList>()));
}

} // namespace
