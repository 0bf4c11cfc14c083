// The trim page: how to trim with the player's cut markers. It holds no settings.
#pragma once

#include <QWidget>

class Ui_TrimSettingsWidget;

namespace Brenic {

class TrimSettingsWidget : public QWidget {
    Q_OBJECT
public:
    explicit TrimSettingsWidget(QWidget* parent = nullptr);
    ~TrimSettingsWidget() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    Ui_TrimSettingsWidget* m_ui;
};

} // namespace Brenic
