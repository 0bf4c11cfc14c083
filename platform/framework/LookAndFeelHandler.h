// The language (and theme) menus of a window: one checkable entry per locale or theme, the current
// one checked; choosing an entry asks the look-and-feel manager to switch.
#pragma once

#include <QObject>
#include <memory>
#include <string>
#include <vector>

class QActionGroup;
class QMenu;

namespace Brenic {
namespace App {

class ILookAndFeelManager;

class LookAndFeelHandler : public QObject {
    Q_OBJECT
public:
    // Either menu may be null.
    LookAndFeelHandler(std::shared_ptr<ILookAndFeelManager> manager, QMenu* localeMenu, QMenu* themeMenu,
                       QObject* parent = nullptr);
    ~LookAndFeelHandler() override;

    void SetLocaleList(const std::vector<std::string>& locales);
    void SetThemeList(const std::vector<std::string>& themes);
    void SelectLocale(const std::string& locale);
    void SelectTheme(const std::string& theme);
    // Renames the entries in the current language and checks the manager's current choices.
    void Refresh();

    // The entry's text for a locale code: the language's own name.
    static QString LocaleDisplayName(const std::string& locale);

private:
    void Fill(QMenu* menu, QActionGroup*& group, const std::vector<std::string>& ids, bool locales);
    static void Check(QActionGroup* group, const std::string& id);

    std::shared_ptr<ILookAndFeelManager> m_manager;
    QMenu* m_localeMenu;
    QMenu* m_themeMenu;
    QActionGroup* m_localeGroup = nullptr;
    QActionGroup* m_themeGroup = nullptr;
};

} // namespace App
} // namespace Brenic
