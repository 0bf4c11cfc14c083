// What the output-folder choosers need of a window: its folder combo box and an error box.
#pragma once

class QComboBox;
class QString;

namespace Brenic {

class IWidgetProvider {
public:
    virtual ~IWidgetProvider() = default;
    // The same combo box for the provider's whole life.
    virtual QComboBox* GetDestinationComboBox() const = 0;
    // Shows the message modally and returns when the user closed it.
    virtual void ShowErrorBox(const QString& caption, const QString& message) const = 0;
};

} // namespace Brenic
