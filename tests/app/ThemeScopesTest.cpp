// The dialogs and panels that carry their share of the dark theme as their own style sheet look
// exactly as they did when the whole theme was the application's sheet: each is drawn, on every
// page of its tabs and stacks, as made, with its buttons checked, its check boxes half checked,
// and all of that disabled, once under the theme's whole sheet on the application and once under
// the parted arrangement, and the pictures are compared pixel for pixel.
#include "Application/ThemeScopes.h"
#include "EffectPanels/ApplyEffectsDialog.h"
#include "EffectPanels/EffectsToolBar.h"
#include "EffectPanels/EffectsWidget.h"
#include "MainWindow/CloseConformationDialog.h"
#include "Preferences/SettingsDialog.h"
#include "WatchFolder/WatchFolder.h"
#include "WatchFolder/WatchFolderLogViewer.h"
#include "WatchFolder/WatchFolderSettingsDialog.h"
#include "WatchFolderCore/WatchFolderLog.h"
#include "framework/Application.h"
#include "framework/LookAndFeelManager.h"
#include "framework/ResourcePaths.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Brenic;

namespace {

std::shared_ptr<App::LookAndFeelManager> Manager(std::vector<App::ThemeScope> scopes)
{
    auto manager = std::make_shared<App::LookAndFeelManager>(App::GetPathToResources(), "ThemeName",
                                                             std::vector<std::string>{},
                                                             std::vector<std::string>{}, std::move(scopes));
    manager->Initialize(App::ILookAndFeelManager::English, App::ILookAndFeelManager::themeDark);
    return manager;
}

// The theme of a manager on the application: its application part, its scopes for the widgets made
// afterwards. A manager without scopes gives the whole theme to the application, as before.
void Arrange(const std::shared_ptr<App::LookAndFeelManager>& manager)
{
    App::Application::Instance()->SetLookAndFeel(manager);
    qApp->setStyleSheet(QString::fromLatin1(manager->GetStyleSheet().c_str()));
}

QImage Picture(QWidget& widget)
{
    QCoreApplication::processEvents();
    return widget.grab().toImage();
}

// Every page of every stack (tab widgets hold one), one stack at a time, the stacks around it showing
// the page it is on.
void EachPage(QWidget& widget, std::vector<QImage>& pictures)
{
    pictures.push_back(Picture(widget));
    for (QStackedWidget* stack : widget.findChildren<QStackedWidget*>()) {
        std::vector<std::pair<QStackedWidget*, int>> outer;
        for (QWidget* page = stack; page && page != &widget; page = page->parentWidget()) {
            if (auto* around = qobject_cast<QStackedWidget*>(page->parentWidget())) {
                outer.emplace_back(around, around->currentIndex());
                around->setCurrentWidget(page);
            }
        }
        const int current = stack->currentIndex();
        for (int i = 0; i < stack->count(); ++i) {
            if (i == current && outer.empty())
                continue;
            stack->setCurrentIndex(i);
            pictures.push_back(Picture(widget));
        }
        stack->setCurrentIndex(current);
        for (auto it = outer.rbegin(); it != outer.rend(); ++it)
            it->first->setCurrentIndex(it->second);
    }
}

// The open window in each state its rules tell apart.
std::vector<QImage> States(QWidget& widget)
{
    std::vector<QImage> pictures;
    const auto buttons = widget.findChildren<QAbstractButton*>();
    for (bool disabled : {false, true}) {
        widget.setEnabled(!disabled);
        EachPage(widget, pictures);
        for (QAbstractButton* button : buttons) {
            if (button->isCheckable())
                button->setChecked(!button->isChecked());
        }
        EachPage(widget, pictures);
        for (QCheckBox* box : widget.findChildren<QCheckBox*>())
            box->setCheckState(Qt::PartiallyChecked);
        EachPage(widget, pictures);
    }
    widget.setEnabled(true);
    return pictures;
}

void ShowAndDraw(QWidget& widget, std::vector<QImage>& pictures)
{
    widget.show();
    pictures = States(widget);
    widget.hide();
}

struct Case {
    const char* name;
    std::function<std::vector<QImage>()> draw;
};

void WriteLog()
{
    const QString path = WatchFolder::WatchFolder::GetLogFilename();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const QDateTime when(QDate(2024, 4, 20), QTime(9, 5, 7));
    for (const char* level : {"Success", "Error", "Info"})
        file.write(WatchFolder::WatchFolderLog::FormatLine(QString("converted as ") + level, level, when).toUtf8());
    file.write(WatchFolder::WatchFolderLog::FormatLine("long ago", "Success", when.addDays(-10)).toUtf8());
}

std::vector<Case> Cases()
{
    const auto shown = [](auto make) {
        return [make] {
            std::vector<QImage> pictures;
            auto widget = make();
            widget->resize(widget->sizeHint().expandedTo(QSize(400, 300)));
            ShowAndDraw(*widget, pictures);
            return pictures;
        };
    };
    return {
        {"preferences", shown([] { return std::make_unique<SettingsDialog>(nullptr); })},
        {"close question", shown([] { return std::make_unique<CloseConformationDialog>(nullptr); })},
        {"watch folder settings", shown([] { return std::make_unique<WatchFolderSettingsDialog>(nullptr); })},
        {"watch folder log",
         shown([] {
             WriteLog();
             return std::make_unique<WatchFolderLogViewer>(&WatchFolder::WatchFolder::GetInstance(), nullptr,
                                                           QDate(2024, 4, 20));
         })},
        {"effects panel",
         shown([] {
             auto panel = std::make_unique<EffectsWidget>(nullptr);
             // The stabiliser's mark of changed advanced values.
             for (QToolButton* advanced : panel->findChildren<QToolButton*>("advancedSettingsButton")) {
                 advanced->setProperty("isChanged", true);
                 advanced->style()->unpolish(advanced);
                 advanced->style()->polish(advanced);
             }
             return panel;
         })},
        {"effects tool bar", shown([] { return std::make_unique<EffectsToolBar>(nullptr); })},
        {"apply effects", shown([] { return std::make_unique<ApplyEffectsDialog>(nullptr); })},
    };
}

// The number of pictures that differ between two drawings of a case.
int Differing(const std::vector<QImage>& a, const std::vector<QImage>& b)
{
    EXPECT_EQ(a.size(), b.size());
    int differing = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (a[i].convertToFormat(QImage::Format_ARGB32) != b[i].convertToFormat(QImage::Format_ARGB32))
            ++differing;
    }
    return differing;
}

class ThemeScopesTest : public ::testing::Test {
protected:
    ~ThemeScopesTest() override
    {
        App::Application::Instance()->SetLookAndFeel(nullptr);
        qApp->setStyleSheet(QString());
    }
};

TEST_F(ThemeScopesTest, EveryScopedDialogAndPanelLooksAsUnderTheWholeSheet)
{
    const auto single = Manager({});
    ASSERT_NE(std::string::npos, single->GetStyleSheet().find("Brenic--SettingsDialog QCheckBox::indicator:checked"));
    const auto parted = Manager(ThemeScopes::All());
    for (const Case& c : Cases()) {
        Arrange(single);
        const std::vector<QImage> whole = c.draw();
        Arrange(parted);
        const std::vector<QImage> scoped = c.draw();
        ASSERT_FALSE(whole.empty()) << c.name;
        EXPECT_EQ(0, Differing(whole, scoped)) << c.name << ": of " << whole.size() << " pictures";
    }
}

// The comparison sees the scopes' rules: each scoped window drawn with the application part alone
// (its scope's rules lost) differs from its drawing under the whole sheet.
TEST_F(ThemeScopesTest, AWindowThatLosesItsScopesRulesLooksOtherwise)
{
    std::vector<App::ThemeScope> lost = ThemeScopes::All();
    for (App::ThemeScope& scope : lost)
        scope.name += " (not applied)";
    const auto single = Manager({});
    const auto wrong = Manager(lost);
    for (const Case& c : Cases()) {
        Arrange(single);
        const std::vector<QImage> whole = c.draw();
        Arrange(wrong);
        const std::vector<QImage> scoped = c.draw();
        EXPECT_LT(0, Differing(whole, scoped)) << c.name;
    }
}

// A theme change sets the scoped windows' parts anew (here the same theme's, after the part was lost).
TEST_F(ThemeScopesTest, AThemeChangeGivesTheOpenScopedWindowsTheirPartAgain)
{
    const auto parted = Manager(ThemeScopes::All());
    Arrange(parted);
    EffectsToolBar bar;
    const QString own = bar.styleSheet();
    EXPECT_FALSE(own.isEmpty());
    EXPECT_TRUE(own.contains("Brenic--EffectsToolBar QToolButton:checked"));
    EXPECT_FALSE(QString::fromLatin1(parted->GetStyleSheet().c_str()).contains("Brenic--EffectsToolBar"));
    bar.setStyleSheet(QString());
    App::ReapplyThemeScopes(*parted);
    EXPECT_EQ(own, bar.styleSheet());
}

} // namespace
