// The joined-output row's size button: an icon, the estimated size and a drop-down mark.
#pragma once

#include "List/StateTaggedWidget.h"

class Ui_OutputSizeWidget;

namespace Brenic {
namespace Gui {
class ExtendedLabel;
}

class OutputSizeWidget : public StateTaggedWidget {
    Q_OBJECT

public:
    explicit OutputSizeWidget(QWidget* parent = nullptr);
    ~OutputSizeWidget() override;

    Gui::ExtendedLabel* GetOutputFilesize() const;
    Gui::ExtendedLabel* GetOutputDropDown() const;
    Gui::ExtendedLabel* GetOutputSizeIcon() const;

protected:
    bool IsReferenceLabelAvailable() const override;

private:
    Ui_OutputSizeWidget* m_ui;
};

} // namespace Brenic
