// The strip at the right end of the main window's top panel that holds the product's social links;
// a fixed 48 pixels high. This product offers none, so the strip stays empty.
#pragma once

#include <QWidget>

namespace Brenic {
namespace Gui {

class SocialWidget : public QWidget {
    Q_OBJECT
public:
    explicit SocialWidget(QWidget* parent = nullptr);
};

} // namespace Gui
} // namespace Brenic
