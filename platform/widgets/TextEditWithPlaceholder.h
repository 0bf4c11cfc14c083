// A plain-text edit that shows a placeholder while it is empty. Tab moves the focus on (a caption
// is one short text, not a document).
#pragma once

#include <QPlainTextEdit>

namespace Brenic {
namespace Gui {

class TextEditWithPlaceholder : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TextEditWithPlaceholder(QWidget* parent = nullptr);
};

} // namespace Gui
} // namespace Brenic
