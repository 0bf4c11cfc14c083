/*
 * Keeps the combo box's selection, the current folder and the stored history in step. A change of
 * selection calls two slots: the first copies the item's text into m_currentFolder, the second
 * stores the index together with the whole history. The history must therefore be loaded before
 * the selection changes with signals on, or the stored one is overwritten. Recording a folder
 * reorders the history, rebuilds the list without signals and saves. Derived classes supply the
 * settings keys and may replace the default folder, the loading checks and the slots.
 */
#include "Application/DirectoryMediator.h"

#include "core/PropertySerializer.h"
#include "engine/EngineSettings.h"
#include "framework/Application.h"
#include "framework/ISettingsManager.h"
#include "util/SystemServices.h"
#include "widgets/StandardDialogs.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <boost/exception/diagnostic_information.hpp>
#include <glog/logging.h>
#include <vector>

using namespace Brenic;

namespace {

// Loading finds entries by the path and index keys, so changing either makes histories already
// stored unreadable; the root's name is written but not compared.
const char* const HISTORY_ROOT = "lastDestinationDirectories";
const char* const PATH_KEY = "path";
const char* const INDEX_KEY = "currentIndex";
const char* const CONTEXT = "DirectoryMediator";

// Also takes texts chosen at run time, such as the messages of ValidateFolderText; a text without
// a translation comes back unchanged.
QString Tr(const char* text)
{
    return QCoreApplication::translate(CONTEXT, text);
}

// Null without an application object, so each caller checks the result before using it.
std::shared_ptr<App::ISettingsManager> Store()
{
    App::Application* app = App::Application::Instance();
    return app ? app->GetSettingsManager() : nullptr;
}

// The entries of a stored history that cannot be read whole, read one at a time: the elements of
// the root's list are cut apart at the commas between them (outside any text), each is read on its
// own, and one that cannot be (a number typed wrong) is left out alone.
std::vector<Core::Property> ReadEntriesOneByOne(const std::string& text)
{
    std::vector<Core::Property> entries;
    const auto take = [&](size_t from, size_t to) {
        const std::string element = text.substr(from, to - from);
        // A blank element, as in an empty list or after a trailing comma, is no entry and needs no
        // warning.
        if (element.find_first_not_of(" \t\r\n") == std::string::npos)
            return;
        try {
            // The wrapping makes the bare element a complete document that the serializer can
            // read.
            entries.push_back(Core::PropertySerializer::FromString("{\"entry\":" + element + "}"));
        } catch (const std::exception& e) {
            LOG(WARNING) << "An entry of the stored folder history is left out: " << e.what();
        }
    };
    // Depth 1 is the root object and depth 2 its list. In {"r":[1,[2,3],4]} the cuts give 1, [2,3]
    // and 4, as the inner comma is met at depth 3.
    int depth = 0;
    bool inText = false, escaped = false;
    size_t start = std::string::npos;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Brackets and commas in a folder's name must not cut an entry; after a backslash the next
        // character is skipped, so that an escaped quote does not end the text.
        if (inText) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inText = false;
            continue;
        }
        if (c == '"') {
            inText = true;
        } else if (c == '[' || c == '{') {
            if (++depth == 2 && c == '[')
                start = i + 1;  // the root's list
        } else if (c == ']' || c == '}') {
            // Compares the depth before the step down, so the bracket that closes the list ends
            // its last element. If the text breaks off earlier, the element after the last comma
            // is not taken.
            if (depth-- == 2 && start != std::string::npos) {
                take(start, i);
                start = std::string::npos;
            }
        } else if (c == ',' && depth == 2 && start != std::string::npos) {
            take(start, i);
            start = i + 1;
        }
    }
    return entries;
}

} // namespace

// The history is not loaded here: its settings key comes from a pure virtual method, which a base
// constructor cannot call. Both references must outlive this object.
DirectoryMediator::DirectoryMediator(QWidget& dialogParent, IWidgetProvider& provider, QObject* parent)
    : QObject(parent), m_widgetProvider(provider), m_dialogParent(dialogParent)
{
    QComboBox* combo = m_widgetProvider.GetDestinationComboBox();
    // The folder is taken over before the index is stored.
    connect(combo, qOverload<int>(&QComboBox::currentIndexChanged), this, &DirectoryMediator::OnComboBoxItemSelected,
            Qt::DirectConnection);
    // Qt calls slots in the order they were connected, so this connection has to stay second.
    connect(combo, qOverload<int>(&QComboBox::currentIndexChanged), this, &DirectoryMediator::SetCurrentIndex,
            Qt::DirectConnection);
}

DirectoryMediator::~DirectoryMediator() = default;

QString DirectoryMediator::ValidateFolderText(const QString& folder)
{
    // Tested first because an empty path also counts as relative and would get the less exact
    // message.
    if (folder.isEmpty())
        return "Invalid destination path. The path can't be empty";
    const QDir dir(folder);
    if (dir.isRelative() || dir.isRoot())
        return "Invalid destination path. Can't access the specified output folder";
    // Besides the listed characters, a space at the start or end of a part is refused: "/home/a b"
    // passes, "/home/ a" does not. The empty part before a leading separator matches nothing.
    static const QRegularExpression bad(R"([:*?"<>|]|^ | $)");
    const QStringList parts = folder.split(QDir::separator(), Qt::KeepEmptyParts);
    for (const QString& part : parts) {
        if (!bad.match(part).hasMatch())
            continue;
        // A bad part at the very start (a drive name) is tolerated once.
        const bool tolerated = folder.startsWith(part) && folder.indexOf(part, 1) < 0;
        if (!tolerated)
            return "Invalid destination path. The path can't contain the following characters: *?\"<>|";
    }
    return QString();
}

bool DirectoryMediator::CreateDestinationDirectory() const
{
    const QString folder = GetDestinationDirectory();
    const QString caption = Tr("Cannot open folder");
    const QString problem = ValidateFolderText(folder);
    if (!problem.isEmpty()) {
        // The message is returned untranslated because its text is the key for the translation.
        m_widgetProvider.ShowErrorBox(caption, Tr(problem.toUtf8().constData()));
        return false;
    }
    // mkpath also succeeds for a folder that already exists, so the second check is what refuses
    // one that cannot be written to.
    if (!QDir().mkpath(folder) || !Util::CanCreateFileIn(folder)) {
        m_widgetProvider.ShowErrorBox(caption, Tr("Invalid destination path. Can't access the specified output folder"));
        return false;
    }
    return true;
}

void DirectoryMediator::SetDirectoriesList()
{
    const QString current = GetDestinationDirectory();
    QComboBox* combo = m_widgetProvider.GetDestinationComboBox();
    // With signals on, clearing and refilling would replace m_currentFolder and save passing
    // indexes.
    const bool blocked = combo->blockSignals(true);
    combo->clear();
    combo->addItems(m_history);
    // A folder not in the list gives -1 and becomes 0. The inner max keeps the upper bound from
    // falling to -1 on an empty list, which std::clamp does not allow.
    combo->setCurrentIndex(std::clamp(indexOf(current), 0, std::max(0, combo->count() - 1)));
    combo->blockSignals(blocked);
}

QString DirectoryMediator::GetDefaultDestinationPath() const
{
    // Empty here, so SaveCurrentDestinationDirectory keeps no folder out unless a derived class
    // names a default.
    return QString();
}

int DirectoryMediator::indexOf(const QString& folder) const
{
    return int(m_history.indexOf(folder));
}

void DirectoryMediator::LoadLastDirectories()
{
    m_history.clear();
    auto store = Store();
    if (!store)
        return;
    const std::string text = store->GetString(KeySettingsHistory(), std::string());
    if (text.empty())
        return;
    std::vector<Core::Property> entries;
    try {
        Core::Property root;
        Core::PropertySerializer::Deserialize(root, Core::DataInputString::Create(text), true);
        entries = root.GetChildren();
    } catch (const std::exception& e) {
        // A damaged value must not stop the program, nor cost the entries around it: the readable
        // ones are kept, and the next save rewrites the whole history.
        LOG(ERROR) << "The stored folder history could not be read whole; its readable entries are kept: "
                   << boost::diagnostic_information(e);
        // Holds unless a readable index entry replaces it below.
        m_currentIndex = 1;
        entries = ReadEntriesOneByOne(text);
    }
    for (const Core::Property& child : entries) {
        if (const Core::Property* path = child.FindChild(PATH_KEY)) {
            if (!path->IsString())
                continue;
            const QString folder = QString::fromUtf8(path->GetString().c_str());
            if (VerifyLoadedDirectory(folder))
                m_history.append(folder);
        } else if (const Core::Property* index = child.FindChild(INDEX_KEY)) {
            if (!index->IsInt64())
                continue;
            const int64_t value = index->GetInt64();
            // The range is checked before the cast, which could otherwise turn 4294967296 into a
            // valid-looking 0.
            if (value >= INT_MIN && value <= INT_MAX && VerifyLoadedIndex(int(value)))
                m_currentIndex = int(value);
        }
    }
    // With two folders MaxIndex() is 1, so a stored index of 2 falls back to 0.
    if (MaxIndex() < m_currentIndex)
        m_currentIndex = 0;
}

// Folders and index go into one list, each as an entry of its own, and loading tells them apart by
// their key.
void DirectoryMediator::SaveLastDirectories()
{
    auto store = Store();
    if (!store)
        return;
    Core::Property root(HISTORY_ROOT);
    root.SetArrayType(true);
    for (const QString& folder : m_history) {
        Core::Property entry;
        entry.SetArrayType(true);
        entry.SetChildT<std::string>(PATH_KEY, folder.toUtf8().toStdString());
        root.Add(entry);
    }
    Core::Property index;
    index.SetArrayType(true);
    index.SetChildT<long long>(INDEX_KEY, m_currentIndex);
    root.Add(index);
    store->SetString(KeySettingsHistory(), Core::PropertySerializer::ToString(root, true));
}

void DirectoryMediator::Init(int index)
{
    // Call this after the history is loaded and the list filled: a changed selection saves at
    // once.
    m_currentIndex = index;
    QComboBox* combo = m_widgetProvider.GetDestinationComboBox();
    combo->setCurrentIndex(index);
    // Called directly because the combo box sends no signal when the index is already the current
    // one, and the folder must be taken over then too.
    OnComboBoxItemSelected(combo->currentIndex());
}

bool DirectoryMediator::VerifyLoadedDirectory(const QString&) const
{
    // Accepts every stored folder, even one that no longer exists; a derived class can refuse
    // some.
    return true;
}

bool DirectoryMediator::VerifyLoadedIndex(int) const
{
    return true;
}

int DirectoryMediator::MaxIndex() const
{
    // An empty history gives -1. A derived class whose list has further entries has to count them
    // here.
    return int(m_history.size()) - 1;
}

QString DirectoryMediator::GetDestinationDirectory() const
{
    return QDir::toNativeSeparators(m_currentFolder);
}

void DirectoryMediator::SetDestinationDirectory(const QString& folder)
{
    const QString native = QDir::toNativeSeparators(folder);
    QComboBox* combo = m_widgetProvider.GetDestinationComboBox();
    const int found = combo->findText(native, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (found >= 0) {
        combo->setCurrentIndex(found);
    } else {
        // The new folder joins only the combo box; it enters the history when
        // SaveCurrentDestinationDirectory records it.
        combo->addItem(native);
        combo->setCurrentIndex(combo->count() - 1);
    }
    // Set again because an unchanged selection calls no slot.
    m_currentFolder = native;
}

void DirectoryMediator::SetDestinationDirectoryInner(const QString& folder)
{
    // Leaves the combo box alone, so no slot runs and nothing is saved.
    m_currentFolder = QDir::toNativeSeparators(folder);
}

void DirectoryMediator::SaveCurrentDestinationDirectory()
{
    const QString folder = GetDestinationDirectory();
    if (folder.isEmpty())
        return;
    // The default folder has its own entry. Only that folder itself is kept out: comparing the
    // parent folders would also keep out every folder beside it (another folder in Videos).
    if (QDir::cleanPath(folder) == QDir::cleanPath(GetDefaultDestinationPath()))
        return;
    // The newest folder stands last and appears once: with a limit of 3, A, B, C becomes B, C, A
    // when A is used again, and B, C, D when D is new. A limit of zero or less empties the
    // history.
    m_history.removeAll(folder);
    m_history.append(folder);
    auto store = Store();
    const int maxLength = store ? store->GetInt(KeySettingsHistoryLenght(), Settings::targetHistoryLengthDefault)
                               : Settings::targetHistoryLengthDefault;
    while (m_history.size() > std::max(0, maxLength))
        m_history.removeFirst();
    SetDirectoriesList();
    // Store the index the current folder has in the rebuilt list, so that the next start picks
    // the same folder even when the history moved or shrank.
    m_currentIndex = m_widgetProvider.GetDestinationComboBox()->currentIndex();
    SaveLastDirectories();
}

void DirectoryMediator::OnComboBoxItemSelected(int)
{
    // Reads the text from the combo box and ignores the index, so Init can call it too.
    m_currentFolder = QDir::toNativeSeparators(m_widgetProvider.GetDestinationComboBox()->currentText());
}

void DirectoryMediator::OnDestinationBrowseClicked()
{
    QString start = GetDestinationDirectory();
    if (start.isEmpty())
        start = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString chosen =
        Gui::StandardDialogs::getExistingDirectory(&m_dialogParent, Tr("Choose Directory"), start, QFileDialog::ShowDirsOnly);
    // An empty result means the dialog was cancelled; the current folder stays.
    if (!chosen.isEmpty())
        SetDestinationDirectory(chosen);
}

void DirectoryMediator::OnDestinationOpenClicked()
{
    // The folder is created first, so that there is something to show; on failure the user has
    // already seen the error box.
    if (CreateDestinationDirectory())
        Util::ExploreFile(ioPath().innerFrom(GetDestinationDirectory()), {});
}

void DirectoryMediator::SetCurrentIndex(int index)
{
    // The index must be set before saving, which writes m_currentIndex.
    m_currentIndex = index;
    SaveLastDirectories();
}
