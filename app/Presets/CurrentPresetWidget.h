// A detailed panel of one preset entry: its page, name, format, frame size, codecs and
// acceleration, with buttons to customize it and to show all formats. It stands ready for a layout
// that shows the current preset outside the browser; nothing places it yet.
#pragma once

#include <QWidget>
#include <memory>

class QIcon;
class QListWidgetItem;
class Ui_CurrentPresetWidget;

namespace Brenic {

class CurrentPresetWidget : public QWidget {
    Q_OBJECT
public:
    explicit CurrentPresetWidget(QWidget* parent = nullptr);
    ~CurrentPresetWidget() override;

    // Shows the entry and remembers it; an entry without a preset id changes nothing. The entry
    // stays its owner's: hand the panel the next one before deleting this one.
    void SetCurrentPresetItem(QListWidgetItem* item);
    void RefillCurrentPresetItem();

    void SetPresetName(const QString& text);
    void SetGroupName(const QString& text);
    void SetFormatName(const QString& text);
    void SetResolution(const QString& text);
    void SetVideoCodecName(const QString& text);
    void SetAudioCodecName(const QString& text);
    void SetPresetIcon(const QIcon& icon);

    // The browser's page caption of a PresetGroupType; empty for any other value.
    QString GetPresetTypeName(int type);
    // Shows the page of the entry's acceleration mark; an entry without a mark keeps the page shown.
    void SetAccelerationDescription(QListWidgetItem* item);

signals:
    void SettingsButtonClicked();
    void AllFormatsButtonClicked();

protected:
    void changeEvent(QEvent* event) override;

private:
    void ShowTip(QWidget* button, const char* text);

    std::unique_ptr<Ui_CurrentPresetWidget> m_ui;
    QListWidgetItem* m_item = nullptr;
};

} // namespace Brenic
