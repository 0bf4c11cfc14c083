// The output name popup over the real engine: the shown names, Ok and Cancel, names that are not
// one file name, an item that is gone, and the engine's handling of the name it is given.
#include "Presets/OutputPathEditor.h"
#include "app/List/RowFixtures.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace Brenic;
using RowFixtures::CataloguePreset;

namespace {

class OutputPathEditorTest : public RowFixtures::ModelFixture {
protected:
    void SetUp() override
    {
        RowFixtures::ModelFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_uid = AddAndWait("clip.mp4", CataloguePreset("mp4"));
        m_editor = std::make_unique<OutputPathEditor>(*m_model, nullptr);
        m_name = m_editor->findChild<QLineEdit*>("outputFilename");
        m_input = m_editor->findChild<QLabel*>("inputFilename");
        auto* box = m_editor->findChild<QDialogButtonBox*>("buttonBox");
        m_ok = box->button(QDialogButtonBox::Ok);
        m_cancel = box->button(QDialogButtonBox::Cancel);
    }
    void TearDown() override
    {
        m_editor.reset();
        RowFixtures::ModelFixture::TearDown();
    }
    QString OutputFile() const
    {
        return QString::fromStdString(m_model->GetItem(m_uid).GetDestinationFilePath().filename().utf8string());
    }

    std::string m_uid;
    std::unique_ptr<OutputPathEditor> m_editor;
    QLineEdit* m_name = nullptr;
    QLabel* m_input = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace

TEST_F(OutputPathEditorTest, ShowsTheNamesAndOkWithoutAnEditKeepsTheName)
{
    ASSERT_TRUE(m_editor->SetItemUid(m_uid));
    EXPECT_EQ(m_input->text(), "clip");
    EXPECT_EQ(m_name->text(), "clip.mp4");
    m_editor->show();
    m_ok->click();
    EXPECT_FALSE(m_editor->isVisible());
    // The name as shown, extension included, is the same output file, not "clip.mp4.mp4".
    EXPECT_EQ(OutputFile(), "clip.mp4");
}

TEST_F(OutputPathEditorTest, OkGivesTheTypedNameAndCancelGivesNothing)
{
    ASSERT_TRUE(m_editor->SetItemUid(m_uid));
    m_name->setText("Holiday.mp4");
    m_cancel->click();
    EXPECT_EQ(OutputFile(), "clip.mp4");

    ASSERT_TRUE(m_editor->SetItemUid(m_uid));
    m_name->setText("Holiday");
    m_ok->click();
    EXPECT_EQ(OutputFile(), "Holiday.mp4");
    m_name->setText("Sea.MP4");
    m_ok->click();
    EXPECT_EQ(OutputFile(), "Sea.mp4");
}

TEST_F(OutputPathEditorTest, NamesThatAreNotOneFileNameAreRefused)
{
    ASSERT_TRUE(m_editor->SetItemUid(m_uid));
    // The field takes no separator at all.
    m_name->setText("");
    QTest::keyClicks(m_name, "a/b");
    EXPECT_EQ(m_name->text(), "ab");
    for (const char* name : {"", ".", "..", "....", " ", "   "}) {
        m_name->setText(name);
        EXPECT_FALSE(m_ok->isEnabled()) << name;
        m_editor->show();
        QMetaObject::invokeMethod(m_editor.get(), "Accept");
        EXPECT_EQ(OutputFile(), "clip.mp4") << name;
    }
    m_name->setText("fine");
    EXPECT_TRUE(m_ok->isEnabled());

    // The engine keeps a single file name whoever asks.
    for (const char* name : {"../escape", "sub/dir", "/tmp/abs", "..", "..."}) {
        m_model->SetDestinationFileNameForItem(m_uid, ioPath(std::string(name)));
        EXPECT_EQ(OutputFile(), "clip.mp4") << name;
        EXPECT_EQ(m_model->GetItem(m_uid).GetDestinationFilePath().parent_path(),
                  m_model->GetDestinationDirectoryPath()) << name;
    }
}

// A name of blanks only is no name: the output takes the source's name, as with an empty name,
// never " .mp4".
TEST_F(OutputPathEditorTest, ABlankNameGivesTheSourcesName)
{
    for (const char* name : {"", " ", "   ", " .mp4", "\t"}) {
        m_model->SetDestinationFileNameForItem(m_uid, ioPath("Holiday"));
        ASSERT_EQ(OutputFile(), "Holiday.mp4");
        m_model->SetDestinationFileNameForItem(m_uid, ioPath(std::string(name)));
        EXPECT_EQ(OutputFile(), "clip.mp4") << "'" << name << "'";
    }
    // Blanks inside a name are the user's.
    m_model->SetDestinationFileNameForItem(m_uid, ioPath("Sea side"));
    EXPECT_EQ(OutputFile(), "Sea side.mp4");
}

TEST_F(OutputPathEditorTest, AnItemThatIsGoneGetsNothing)
{
    ASSERT_TRUE(m_editor->SetItemUid(m_uid));
    m_name->setText("Elsewhere");
    m_editor->show();
    EXPECT_FALSE(m_editor->SetItemUid("not-held"));
    EXPECT_FALSE(m_editor->isVisible());
    QMetaObject::invokeMethod(m_editor.get(), "Accept");
    EXPECT_EQ(OutputFile(), "clip.mp4");
}

// A title made of markup is shown as text.
TEST_F(OutputPathEditorTest, TheTitleIsPlainText)
{
    EXPECT_EQ(m_input->textFormat(), Qt::PlainText);
}

TEST_F(OutputPathEditorTest, EnterInTheNameFieldActsAsOkAndEscapeAsCancel)
{
    ASSERT_TRUE(m_editor->SetItemUid(m_uid));
    m_editor->setWindowFlags(Qt::Popup);
    m_editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_editor.get()));
    m_name->setText("Typed");
    QTest::keyClick(m_name, Qt::Key_Return);
    EXPECT_FALSE(m_editor->isVisible());
    EXPECT_EQ(OutputFile(), "Typed.mp4");

    ASSERT_TRUE(m_editor->SetItemUid(m_uid));
    m_editor->show();
    m_name->setText("Keypad");
    QTest::keyClick(m_name, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(OutputFile(), "Keypad.mp4");

    // A name Ok refuses is refused on Enter too: the popup stays open.
    ASSERT_TRUE(m_editor->SetItemUid(m_uid));
    m_editor->show();
    m_name->setText("");
    QTest::keyClick(m_name, Qt::Key_Return);
    EXPECT_TRUE(m_editor->isVisible());
    EXPECT_EQ(OutputFile(), "Keypad.mp4");

    m_name->setText("Escaped");
    QTest::keyClick(m_name, Qt::Key_Escape);
    EXPECT_FALSE(m_editor->isVisible());
    EXPECT_EQ(OutputFile(), "Keypad.mp4");
}
