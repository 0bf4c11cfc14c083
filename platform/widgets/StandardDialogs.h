// The application's file and folder dialogs. Every file dialog of the program opens through here,
// so that tests install an answer provider that answers each dialog instead of showing it.
#pragma once

#include <QFileDialog>
#include <QString>
#include <QStringList>
#include <functional>

namespace Brenic {
namespace Gui {

class StandardDialogs {
public:
    enum class Kind { OpenFiles, ExistingDirectory, DVDDirectory, SaveFile, OpenFile };

    // What a dialog was asked to show; the provider may change selectedFilter (the filter the
    // user ended on).
    struct Request {
        Kind kind = Kind::OpenFiles;
        QWidget* parent = nullptr;
        QString caption;
        QString folder;
        QString filter;
        QString selectedFilter;
        QFileDialog::Options options;
    };
    // Answers a dialog: the chosen files, the one chosen folder or the one file to save to; an
    // empty list cancels.
    using AnswerProvider = std::function<QStringList(Request& request)>;

    // The chosen files, empty when cancelled. selectedFilter (may be null) preselects a filter
    // entry and receives the one the user ended on.
    static QStringList getOpenFileNames(QWidget* parent, const QString& caption, const QString& folder,
                                        const QString& filter, QString* selectedFilter,
                                        QFileDialog::Options options);
    // One chosen file, a null text when cancelled (a provider's answer of several files gives the first).
    static QString getOpenFileName(QWidget* parent, const QString& caption, const QString& folder,
                                   const QString& filter, QString* selectedFilter = nullptr,
                                   QFileDialog::Options options = QFileDialog::Options());
    // The chosen folder, a null text when cancelled.
    static QString getExistingDirectory(QWidget* parent, const QString& caption, const QString& folder,
                                        QFileDialog::Options options);
    // A DVD's folder (its VIDEO_TS folder or the folder above it), a null text when cancelled.
    static QString getDVDDirectory(QWidget* parent, const QString& caption, const QString& folder,
                                   QFileDialog::Options options);

    // The file to save to (folder may name a proposed file), a null text when cancelled.
    // selectedFilter (may be null) preselects a filter entry and receives the one the user ended on.
    static QString getSaveFileName(QWidget* parent, const QString& caption, const QString& folder,
                                   const QString& filter, QString* selectedFilter, QFileDialog::Options options);

    // Replaces showing with a function that answers each dialog; an empty function restores showing.
    static void SetAnswerProvider(AnswerProvider provider);
};

} // namespace Gui
} // namespace Brenic
