/*
 * Each public call first checks one process-wide provider function. When it is set, the call packs
 * its arguments into a Request and returns the provider's answer without showing anything;
 * otherwise one of Qt's static QFileDialog functions runs and waits for the user. Open and folder
 * dialogs pass their start folder through StartFolder, the save dialog does not. Calls with a
 * single result take the first entry of a provider's list.
 */
#include "widgets/StandardDialogs.h"

#include <QDir>
#include <QFileInfo>

namespace Brenic {
namespace Gui {

namespace {

// The static is built on the first call, so it is ready however early a dialog is asked for. It
// starts empty, and an empty function counts as false, which is how callers choose the real
// dialog.
StandardDialogs::AnswerProvider& Provider()
{
    static StandardDialogs::AnswerProvider provider;
    return provider;
}

// Asks the tests' answer provider, carrying the chosen filter back.
QStringList AskProvider(StandardDialogs::Kind kind, QWidget* parent, const QString& caption, const QString& folder,
                        const QString& filter, QString* selectedFilter, QFileDialog::Options options)
{
    StandardDialogs::Request request;
    request.kind = kind;
    request.parent = parent;
    request.caption = caption;
    request.folder = folder;
    request.filter = filter;
    // The provider works on its own copy, because the caller's pointer may be null.
    request.selectedFilter = selectedFilter ? *selectedFilter : QString();
    request.options = options;
    // Callers test Provider() first: calling an empty std::function throws.
    const QStringList answer = Provider()(request);
    if (selectedFilter)
        *selectedFilter = request.selectedFilter;
    return answer;
}

// Where an open or folder dialog starts: the folder asked for when it exists. A missing one (a
// fresh home has no Pictures or Documents folder yet) would open its parent with its own name in
// the dialog's name field, as if it were a file to choose; such a dialog starts in the home folder.
QString StartFolder(const QString& folder)
{
    // An empty folder passes through, leaving the choice to QFileDialog. A path to an existing
    // file also counts as existing and is kept.
    if (folder.isEmpty() || QFileInfo::exists(folder))
        return folder;
    return QDir::homePath();
}

// Serves both folder dialogs. Only a provider can tell them apart by kind; the dialog shown is the
// same.
QString Folder(StandardDialogs::Kind kind, QWidget* parent, const QString& caption, const QString& folder,
               QFileDialog::Options options)
{
    if (Provider()) {
        const QStringList answer = AskProvider(kind, parent, caption, folder, QString(), nullptr, options);
        return answer.isEmpty() ? QString() : answer.first();
    }
    const QString chosen = QFileDialog::getExistingDirectory(parent, caption, StartFolder(folder), options);
    // Turns an empty text into a null one, so that callers may test for cancelling with isNull().
    return chosen.isEmpty() ? QString() : chosen;
}

} // namespace

QStringList StandardDialogs::getOpenFileNames(QWidget* parent, const QString& caption, const QString& folder,
                                              const QString& filter, QString* selectedFilter,
                                              QFileDialog::Options options)
{
    if (Provider())
        return AskProvider(Kind::OpenFiles, parent, caption, folder, filter, selectedFilter, options);
    return QFileDialog::getOpenFileNames(parent, caption, StartFolder(folder), filter, selectedFilter, options);
}

QString StandardDialogs::getOpenFileName(QWidget* parent, const QString& caption, const QString& folder,
                                         const QString& filter, QString* selectedFilter, QFileDialog::Options options)
{
    if (Provider()) {
        const QStringList answer = AskProvider(Kind::OpenFile, parent, caption, folder, filter, selectedFilter, options);
        return answer.isEmpty() ? QString() : answer.first();
    }
    const QString chosen = QFileDialog::getOpenFileName(parent, caption, StartFolder(folder), filter, selectedFilter, options);
    return chosen.isEmpty() ? QString() : chosen;
}

QString StandardDialogs::getExistingDirectory(QWidget* parent, const QString& caption, const QString& folder,
                                              QFileDialog::Options options)
{
    return Folder(Kind::ExistingDirectory, parent, caption, folder, options);
}

QString StandardDialogs::getDVDDirectory(QWidget* parent, const QString& caption, const QString& folder,
                                         QFileDialog::Options options)
{
    return Folder(Kind::DVDDirectory, parent, caption, folder, options);
}

QString StandardDialogs::getSaveFileName(QWidget* parent, const QString& caption, const QString& folder,
                                         const QString& filter, QString* selectedFilter, QFileDialog::Options options)
{
    if (Provider()) {
        const QStringList answer = AskProvider(Kind::SaveFile, parent, caption, folder, filter, selectedFilter, options);
        return answer.isEmpty() ? QString() : answer.first();
    }
    // The folder goes in unchanged: it may name a file that does not exist yet, and StartFolder
    // would replace such a path with the home folder, losing the proposed name.
    const QString chosen = QFileDialog::getSaveFileName(parent, caption, folder, filter, selectedFilter, options);
    return chosen.isEmpty() ? QString() : chosen;
}

void StandardDialogs::SetAnswerProvider(AnswerProvider provider)
{
    Provider() = std::move(provider);
}

} // namespace Gui
} // namespace Brenic
