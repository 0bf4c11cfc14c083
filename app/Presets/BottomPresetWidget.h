// A one-line strip of one preset entry: picture, name, format, frame size and codecs, with a button
// to customize it. It stands ready for a layout that shows the current preset outside the browser.
#pragma once

#include <QWidget>
#include <memory>

class QIcon;
class QListWidgetItem;
class Ui_BottomPresetWidget;

namespace Brenic {

class BottomPresetWidget : public QWidget {
    Q_OBJECT
public:
    explicit BottomPresetWidget(QWidget* parent = nullptr);
    ~BottomPresetWidget() override;

    // Shows the entry and remembers it; an entry without a preset id changes nothing.
    void SetCurrentPresetWidget(QListWidgetItem* item);
    void RefillCurrentPresetItem();

    void SetPresetName(const QString& text);
    void SetFormatName(const QString& text);
    void SetResolution(const QString& text);
    void SetVideoCodecName(const QString& text);
    void SetAudioCodecName(const QString& text);
    void SetPresetIcon(const QIcon& icon);

signals:
    void SettingsButtonClicked();

protected:
    void changeEvent(QEvent* event) override;

private:
    std::unique_ptr<Ui_BottomPresetWidget> m_ui;
    QListWidgetItem* m_item = nullptr;
};

} // namespace Brenic
