// The folder chooser behind the watch-folder settings dialog's folder box: the folders watched
// before (their own history), browsing, and validating and creating the chosen folder. Unlike the
// main window's output-folder box it has no "same as input" and no default entry.
#pragma once

#include "Application/DirectoryMediator.h"

class WatchFolderDirectoryMediator : public DirectoryMediator {
    Q_OBJECT
public:
    WatchFolderDirectoryMediator(QWidget& dialogParent, Brenic::IWidgetProvider& provider, QObject* parent);

    void SetDirectoriesList() override;
    std::string KeySettingsHistory() const override;
    std::string KeySettingsHistoryLenght() const override;
    QString GetDefaultDestinationPath() const override;
};
