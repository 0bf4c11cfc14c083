/*
 * Fills the language and theme menus with exclusive, checkable actions and turns a chosen action
 * into a call to the manager. Each action carries its id as data, and the later selection and
 * renaming go by that id, not by the visible text. The lists have to be set first, since selecting
 * in a menu that has no group does nothing. Checking an action from code does not emit triggered,
 * so showing the current choice never calls the manager back.
 */
#include "framework/LookAndFeelHandler.h"

#include "framework/ILookAndFeelManager.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QLocale>
#include <QMenu>
#include <map>

namespace Brenic {
namespace App {

LookAndFeelHandler::LookAndFeelHandler(std::shared_ptr<ILookAndFeelManager> manager, QMenu* localeMenu,
                                       QMenu* themeMenu, QObject* parent)
    : QObject(parent), m_manager(std::move(manager)), m_localeMenu(localeMenu), m_themeMenu(themeMenu)
{
}

LookAndFeelHandler::~LookAndFeelHandler() = default;

QString LookAndFeelHandler::LocaleDisplayName(const std::string& locale)
{
    // Each language by its own name, as its speakers look for it in the menu.
    static const std::map<std::string, const char*> names = {
        {ILookAndFeelManager::English, "English"},
        {ILookAndFeelManager::Russian, "\u0420\u0443\u0441\u0441\u043a\u0438\u0439"},
        {ILookAndFeelManager::Japanese, "\u65e5\u672c\u8a9e"},
        {ILookAndFeelManager::Polish, "Polski"},
        {ILookAndFeelManager::Italian, "Italiano"},
        {ILookAndFeelManager::German, "Deutsch"},
        {ILookAndFeelManager::Turkish, "T\u00fcrk\u00e7e"},
        {ILookAndFeelManager::French, "Fran\u00e7ais"},
        {ILookAndFeelManager::Spanish, "Espa\u00f1ol"},
        {ILookAndFeelManager::Dutch, "Nederlands"},
        {ILookAndFeelManager::Brazilian, "Portugu\u00eas (Brasil)"},
        {ILookAndFeelManager::SimpChinese, "\u7b80\u4f53\u4e2d\u6587"},
        {ILookAndFeelManager::Korean, "\ud55c\uad6d\uc5b4"},
        {ILookAndFeelManager::TradChinese, "\u7e41\u9ad4\u4e2d\u6587"},
    };
    const auto found = names.find(locale);
    if (found != names.end())
        return QString::fromUtf8(found->second);
    // A code outside the table gets Qt's native name with a capital first letter, so "čeština"
    // becomes "Čeština"; if Qt has no name, the code itself is shown.
    const QString name = QLocale(QString::fromStdString(locale)).nativeLanguageName();
    return name.isEmpty() ? QString::fromStdString(locale) : name.left(1).toUpper() + name.mid(1);
}

void LookAndFeelHandler::SetLocaleList(const std::vector<std::string>& locales)
{
    Fill(m_localeMenu, m_localeGroup, locales, true);
}

void LookAndFeelHandler::SetThemeList(const std::vector<std::string>& themes)
{
    Fill(m_themeMenu, m_themeGroup, themes, false);
}

void LookAndFeelHandler::Fill(QMenu* menu, QActionGroup*& group, const std::vector<std::string>& ids, bool locales)
{
    if (!menu)
        return;
    if (group) {
        // The loop runs over a returned list, so deleting actions does not disturb it. Deletion
        // also takes them out of the menu, while entries that are not in the group stay.
        for (QAction* action : group->actions())
            delete action;
        delete group;
    }
    group = new QActionGroup(menu);
    group->setExclusive(true);
    for (const std::string& id : ids) {
        QAction* action = menu->addAction(locales ? LocaleDisplayName(id) : QString::fromStdString(id));
        action->setCheckable(true);
        action->setData(QString::fromStdString(id));
        group->addAction(action);
        // The id is captured by value because the loop variable is gone when the user clicks; this
        // as context ends the connection with the handler.
        connect(action, &QAction::triggered, this, [this, id, locales] {
            if (!m_manager)
                return;
            if (locales)
                m_manager->SetLocale(id);
            else
                m_manager->SetTheme(id);
        });
    }
}

void LookAndFeelHandler::Check(QActionGroup* group, const std::string& id)
{
    if (!group)
        return;
    // Every action is set, not just the match, so an id that no entry carries leaves the menu with
    // nothing checked.
    for (QAction* action : group->actions())
        action->setChecked(action->data().toString().toStdString() == id);
}

void LookAndFeelHandler::SelectLocale(const std::string& locale)
{
    Check(m_localeGroup, locale);
}

void LookAndFeelHandler::SelectTheme(const std::string& theme)
{
    Check(m_themeGroup, theme);
}

void LookAndFeelHandler::Refresh()
{
    if (m_localeGroup)
        for (QAction* action : m_localeGroup->actions())
            action->setText(LocaleDisplayName(action->data().toString().toStdString()));
    // Fill shows the bare theme ids; they are translated only here, so Refresh has to follow
    // SetThemeList as well as a language change.
    if (m_themeGroup)
        for (QAction* action : m_themeGroup->actions())
            action->setText(QCoreApplication::translate("LookAndFeelHandler", action->data().toString().toUtf8().constData()));
    if (m_manager) {
        SelectLocale(m_manager->GetCurrentLocale());
        SelectTheme(m_manager->GetCurrentTheme());
    }
}

} // namespace App
} // namespace Brenic
