#include "widgets/StandardDialogs.h"

namespace Brenic {
namespace Gui {

namespace {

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
    request.selectedFilter = selectedFilter ? *selectedFilter : QString();
    request.options = options;
    const QStringList answer = Provider()(request);
    if (selectedFilter)
        *selectedFilter = request.selectedFilter;
    return answer;
}

QString Folder(StandardDialogs::Kind kind, QWidget* parent, const QString& caption, const QString& folder,
               QFileDialog::Options options)
{
    if (Provider()) {
        const QStringList answer = AskProvider(kind, parent, caption, folder, QString(), nullptr, options);
        return answer.isEmpty() ? QString() : answer.first();
    }
    const QString chosen = QFileDialog::getExistingDirectory(parent, caption, folder, options);
    return chosen.isEmpty() ? QString() : chosen;
}

} // namespace

QStringList StandardDialogs::getOpenFileNames(QWidget* parent, const QString& caption, const QString& folder,
                                              const QString& filter, QString* selectedFilter,
                                              QFileDialog::Options options)
{
    if (Provider())
        return AskProvider(Kind::OpenFiles, parent, caption, folder, filter, selectedFilter, options);
    return QFileDialog::getOpenFileNames(parent, caption, folder, filter, selectedFilter, options);
}

QString StandardDialogs::getOpenFileName(QWidget* parent, const QString& caption, const QString& folder,
                                         const QString& filter, QString* selectedFilter, QFileDialog::Options options)
{
    if (Provider()) {
        const QStringList answer = AskProvider(Kind::OpenFile, parent, caption, folder, filter, selectedFilter, options);
        return answer.isEmpty() ? QString() : answer.first();
    }
    const QString chosen = QFileDialog::getOpenFileName(parent, caption, folder, filter, selectedFilter, options);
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
    const QString chosen = QFileDialog::getSaveFileName(parent, caption, folder, filter, selectedFilter, options);
    return chosen.isEmpty() ? QString() : chosen;
}

void StandardDialogs::SetAnswerProvider(AnswerProvider provider)
{
    Provider() = std::move(provider);
}

} // namespace Gui
} // namespace Brenic
