#include "WatchFolder/WatchFolderDirectoryMediator.h"

#include "engine/EngineSettings.h"

#include <QComboBox>
#include <algorithm>

using namespace Brenic;

WatchFolderDirectoryMediator::WatchFolderDirectoryMediator(QWidget& dialogParent, IWidgetProvider& provider,
                                                           QObject* parent)
    : DirectoryMediator(dialogParent, provider, parent)
{
    // Called here, not by the base, so that this chooser's own history keys are used.
    LoadLastDirectories();
    SetDirectoriesList();
    Init(m_currentIndex);
}

void WatchFolderDirectoryMediator::SetDirectoriesList()
{
    QComboBox* combo = m_widgetProvider.GetDestinationComboBox();
    const QString current = GetDestinationDirectory();
    const bool blocked = combo->blockSignals(true);
    combo->clear();
    for (const QString& folder : m_history)
        combo->addItem(folder);
    // A folder missing from the history selects the first entry; an empty list selects nothing.
    combo->setCurrentIndex(std::min(std::max(indexOf(current), 0), combo->count() - 1));
    combo->blockSignals(blocked);
}

std::string WatchFolderDirectoryMediator::KeySettingsHistory() const
{
    return Settings::watchFolderTargetHistory;
}

std::string WatchFolderDirectoryMediator::KeySettingsHistoryLenght() const
{
    return Settings::watchFolderTargetHistoryLength;
}

QString WatchFolderDirectoryMediator::GetDefaultDestinationPath() const
{
    return QString();
}
