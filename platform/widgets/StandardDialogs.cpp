#include "widgets/StandardDialogs.h"

namespace Brenic {
namespace Gui {

namespace {

StandardDialogs::AnswerProvider& Provider()
{
    static StandardDialogs::AnswerProvider provider;
    return provider;
}

QString Folder(StandardDialogs::Kind kind, QWidget* parent, const QString& caption, const QString& folder,
               QFileDialog::Options options)
{
    if (Provider()) {
        StandardDialogs::Request request;
        request.kind = kind;
        request.parent = parent;
        request.caption = caption;
        request.folder = folder;
        request.options = options;
        const QStringList answer = Provider()(request);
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
    if (Provider()) {
        Request request;
        request.kind = Kind::OpenFiles;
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
    return QFileDialog::getOpenFileNames(parent, caption, folder, filter, selectedFilter, options);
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
        Request request;
        request.kind = Kind::SaveFile;
        request.parent = parent;
        request.caption = caption;
        request.folder = folder;
        request.filter = filter;
        request.selectedFilter = selectedFilter ? *selectedFilter : QString();
        request.options = options;
        const QStringList answer = Provider()(request);
        if (selectedFilter)
            *selectedFilter = request.selectedFilter;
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
