/*
 * Fills the output-folder combo box and turns the user's choice into a folder plus a "same as
 * input" flag. Entry 0 means beside the input, entry 1 is the default folder and the history
 * starts at entry 2; indexOf, MaxIndex and SetDirectoriesList must agree on that layout. Both
 * public constructors hand a connecting function to the private one, which loads the history,
 * fills the list, connects the receiver and then announces the first folder.
 */
#include "Mediators/DestinationDirectoryMediator.h"

#include "MainWindow/MainForm.h"
#include "engine/EngineSettings.h"
#include "framework/Application.h"
#include "framework/ISettingsManager.h"
#include "util/SystemServices.h"

#include <QComboBox>
#include <QCoreApplication>

namespace Brenic {

namespace {
// The current folder while each output goes beside its input.
const QString SAME_AS_INPUT_PATH;
}

DestinationDirectoryMediator::DestinationDirectoryMediator(MainForm& mainWindow, QObject* parent)
    : DestinationDirectoryMediator(mainWindow, mainWindow, parent, [&mainWindow](DestinationDirectoryMediator& self) {
          connect(&self, &DestinationDirectoryMediator::DestinationDirectoryChanged, &mainWindow,
                  &MainForm::OnDestinationDirectoryChanged);
      }, 0)
{
}

// An empty onChanged is accepted and leaves the signal unconnected. The mediator is the
// connection's context, so the callback is dropped with it.
DestinationDirectoryMediator::DestinationDirectoryMediator(QWidget& window, IWidgetProvider& provider, QObject* parent,
                                                           const std::function<void(const QString&, bool)>& onChanged)
    : DestinationDirectoryMediator(window, provider, parent, [onChanged](DestinationDirectoryMediator& self) {
          if (onChanged)
              connect(&self, &DestinationDirectoryMediator::DestinationDirectoryChanged, &self, onChanged);
      }, 0)
{
}

// The unused int tells this overload from the public one, whose last parameter is a std::function
// too. The base is complete by the time the body runs, so virtual calls from here reach this
// class's overrides.
DestinationDirectoryMediator::DestinationDirectoryMediator(QWidget& window, IWidgetProvider& provider, QObject* parent,
                                                           const Connector& connectReceiver, int)
    : DirectoryMediator(window, provider, parent)
{
    m_sameAsInput = false;
    LoadLastDirectories();
    SetDirectoriesList();
    // Connected before the initial folder is announced.
    connectReceiver(*this);
    Init(m_currentIndex);
}

DestinationDirectoryMediator::~DestinationDirectoryMediator()
{
    // Saved here and not left to the base destructor, where virtual calls would no longer reach
    // this class's settings keys.
    SaveLastDirectories();
}

bool DestinationDirectoryMediator::CreateDestinationDirectory() const
{
    if (m_sameAsInput)
        return true;
    return DirectoryMediator::CreateDestinationDirectory();
}

std::string DestinationDirectoryMediator::KeySettingsHistory() const
{
    return Settings::targetHistory;
}

std::string DestinationDirectoryMediator::KeySettingsHistoryLenght() const
{
    return Settings::targetHistoryLength;
}

QString DestinationDirectoryMediator::GetDefaultDestinationPath() const
{
    // The built-in name stays in use when there is no application or no settings manager.
    std::string name = Settings::brenicLibraryDefault;
    if (App::Application* app = App::Application::Instance())
        if (auto store = app->GetSettingsManager())
            name = store->GetString(Settings::brenicLibrary, Settings::brenicLibraryDefault);
    return Util::GetBrenicLibraryPath(QString::fromUtf8(name.c_str()));
}

int DestinationDirectoryMediator::indexOf(const QString& folder) const
{
    if (folder.isEmpty())
        return 0;
    if (folder == GetDefaultDestinationPath())
        return 1;
    // With a history of A and B, A gives 2 and B gives 3. A folder that is not in the history
    // gives 2 - 1 = 1, the default folder's entry.
    return 2 + int(m_history.indexOf(folder));
}

bool DestinationDirectoryMediator::VerifyLoadedDirectory(const QString&) const
{
    return true;
}

bool DestinationDirectoryMediator::VerifyLoadedIndex(int index) const
{
    return index >= 0 && index <= MaxIndex();
}

int DestinationDirectoryMediator::MaxIndex() const
{
    // The two fixed entries take 0 and 1, so a history of two folders ends at index 3.
    return int(m_history.size()) + 1;
}

void DestinationDirectoryMediator::SetDirectoriesList()
{
    const QString current = GetDestinationDirectory();
    QComboBox* combo = m_widgetProvider.GetDestinationComboBox();
    // Clearing and refilling the combo box changes its current index. With its signals on, that
    // would look like a choice made by the user. The earlier blocking state is put back at the
    // end.
    const bool blocked = combo->blockSignals(true);
    combo->clear();
    combo->addItem(QCoreApplication::translate("DirectoryMediator", "The output folder is the same as input"));
    combo->addItem(GetDefaultDestinationPath());
    combo->addItems(m_history);
    combo->setCurrentIndex(std::clamp(indexOf(current), 0, combo->count() - 1));
    combo->blockSignals(blocked);
}

void DestinationDirectoryMediator::OnComboBoxItemSelected(int index)
{
    // The flag is set before the signal goes out, so a receiver that calls IsSameAsInput sees the
    // value it was sent.
    m_sameAsInput = index == 0;
    if (m_sameAsInput)
        m_currentFolder = SAME_AS_INPUT_PATH;
    else
        DirectoryMediator::OnComboBoxItemSelected(index);
    emit DestinationDirectoryChanged(GetDestinationDirectory(), m_sameAsInput);
}

void DestinationDirectoryMediator::OnComboBoxTextChanged(const QString& path)
{
    // A path given as text is a real folder, so the flag is dropped even if entry 0 was chosen
    // before.
    SetDestinationDirectoryInner(path);
    m_sameAsInput = false;
    emit DestinationDirectoryChanged(GetDestinationDirectory(), false);
}

} // namespace Brenic
