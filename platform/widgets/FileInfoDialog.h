// The media information of one input: its file, container, duration, size and bitrate, each
// stream's codec facts, and for an input that failed to convert the conversion's last error lines.
// Everything is shown as plain text.
#pragma once

#include "media/MediaSourceInfo.h"

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

class QTreeWidget;

namespace Brenic {
namespace Gui {

class FileInfoDialog : public QDialog {
    Q_OBJECT
public:
    FileInfoDialog(const QString& title, const SP<const ClientAPI::MediaSourceInfo>& info,
                   const std::vector<std::string>& errorLines, QWidget* parent);
    ~FileInfoDialog() override;

    // Shows the dialog modally and returns when it was closed.
    static void Show(const QString& title, const SP<const ClientAPI::MediaSourceInfo>& info, QWidget* parent,
                     const std::vector<std::string>& errorLines = {});

    // The rows as shown: one "section" row per group followed by its "name: value" rows.
    QStringList GetLines() const;

    // Tests: a function that receives each dialog Show would run, instead of running it.
    using ShowHook = std::function<void(FileInfoDialog&)>;
    static void SetShowHook(ShowHook hook);

private:
    QTreeWidget* m_tree;
};

} // namespace Gui
} // namespace Brenic
