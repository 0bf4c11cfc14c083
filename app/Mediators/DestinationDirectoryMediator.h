// The main window's output-folder chooser: "same as input", the default folder, then the history.
// Every change of folder is announced to the main window, which hands it to the engine's model.
#pragma once

#include "Application/DirectoryMediator.h"

#include <functional>

namespace Brenic {

class MainForm;

class DestinationDirectoryMediator : public DirectoryMediator {
    Q_OBJECT
public:
    // The main window's chooser: announces every folder to MainForm::OnDestinationDirectoryChanged.
    DestinationDirectoryMediator(MainForm& mainWindow, QObject* parent);
    // The provider is the main window (its combo box and error box); the window is also the
    // parent of the folder dialog. onChanged is connected to DestinationDirectoryChanged before
    // the initial folder is announced.
    DestinationDirectoryMediator(QWidget& window, IWidgetProvider& provider, QObject* parent,
                                 const std::function<void(const QString&, bool)>& onChanged);
    ~DestinationDirectoryMediator() override;

    bool CreateDestinationDirectory() const override;
    std::string KeySettingsHistory() const override;
    std::string KeySettingsHistoryLenght() const override;
    QString GetDefaultDestinationPath() const override;
    int indexOf(const QString& folder) const override;
    bool VerifyLoadedDirectory(const QString& folder) const override;
    bool VerifyLoadedIndex(int index) const override;
    int MaxIndex() const override;
    void SetDirectoriesList() override;

    bool IsSameAsInput() const { return m_sameAsInput; }

public slots:
    void OnComboBoxItemSelected(int index) override;
    virtual void OnComboBoxTextChanged(const QString& path);

signals:
    void DestinationDirectoryChanged(const QString& folder, bool destinationTheSameAsInput);

private:
    using Connector = std::function<void(DestinationDirectoryMediator&)>;
    DestinationDirectoryMediator(QWidget& window, IWidgetProvider& provider, QObject* parent, const Connector& connect,
                                 int);

    bool m_sameAsInput = false;
};

} // namespace Brenic
