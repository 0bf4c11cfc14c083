// The time editor of the player's panels (hours, minutes, seconds). The main window steps the
// focused editor by the mouse wheel when the editor takes wheel focus.
#pragma once

#include <QTimeEdit>

namespace Brenic {
namespace Gui {

class TimeEdit : public QTimeEdit {
    Q_OBJECT
public:
    explicit TimeEdit(QWidget* parent = nullptr);
};

} // namespace Gui
} // namespace Brenic
