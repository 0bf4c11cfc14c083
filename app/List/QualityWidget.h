// A row's size-and-quality button: an icon, the estimated size, the quality text and a drop-down mark.
#pragma once

#include "List/StateTaggedWidget.h"

class Ui_QualityWidget;

namespace Brenic {
namespace Gui {
class ClickableLabel;
class ExtendedLabel;
}

class QualityWidget : public StateTaggedWidget {
    Q_OBJECT

public:
    explicit QualityWidget(QWidget* parent = nullptr);
    ~QualityWidget() override;

    Gui::ExtendedLabel* GetQualityLabel() const;
    Gui::ClickableLabel* GetOutputFilesize() const;
    Gui::ExtendedLabel* GetQualityDropDown() const;
    Gui::ExtendedLabel* GetOutputSizeIcon() const;

protected:
    bool IsReferenceLabelAvailable() const override;

private:
    Ui_QualityWidget* m_ui;
};

} // namespace Brenic
