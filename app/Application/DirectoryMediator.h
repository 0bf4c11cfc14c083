// Drives a folder combo box: the chosen folder, a history of folders used for conversions (stored
// in the settings under a key the derived class names), browsing, and validating and creating the
// folder before it is used.
#pragma once

#include "Application/IWidgetProvider.h"

#include <QObject>
#include <QStringList>
#include <string>

class QWidget;

class DirectoryMediator : public QObject {
    Q_OBJECT
public:
    DirectoryMediator(QWidget& dialogParent, Brenic::IWidgetProvider& provider, QObject* parent);
    ~DirectoryMediator() override;

    // Validates and creates the current folder; false after an error box.
    virtual bool CreateDestinationDirectory() const;
    // Rebuilds the combo box from the default folder and the history.
    virtual void SetDirectoriesList();
    virtual std::string KeySettingsHistory() const = 0;
    virtual std::string KeySettingsHistoryLenght() const = 0;
    virtual QString GetDefaultDestinationPath() const;
    virtual int indexOf(const QString& folder) const;
    virtual void LoadLastDirectories();
    virtual void SaveLastDirectories();
    virtual void Init(int index);
    virtual bool VerifyLoadedDirectory(const QString& folder) const;
    virtual bool VerifyLoadedIndex(int index) const;
    virtual int MaxIndex() const;

    // The current folder with native separators; empty while none (or same-as-input) is chosen.
    QString GetDestinationDirectory() const;
    void SetDestinationDirectory(const QString& folder);
    void SetDestinationDirectoryInner(const QString& folder);
    // Records the current folder in the history; call after CreateDestinationDirectory succeeded.
    void SaveCurrentDestinationDirectory();

    // The checks of CreateDestinationDirectory before the folder is created: an empty text when
    // the folder text is acceptable, else the (untranslated) message.
    static QString ValidateFolderText(const QString& folder);

public slots:
    virtual void OnComboBoxItemSelected(int index);
    virtual void OnDestinationBrowseClicked();
    virtual void OnDestinationOpenClicked();
    virtual void SetCurrentIndex(int index);

protected:
    Brenic::IWidgetProvider& m_widgetProvider;
    QWidget& m_dialogParent;
    int m_currentIndex = 1;
    QString m_currentFolder;
    QStringList m_history;
};
