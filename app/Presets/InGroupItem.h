// One preset entry shown as a row: picture, name, format, frame size and codecs, and a button
// that explains the row's acceleration mark (the mark itself is painted by InGroupItemDelegate
// under the row). The group popup and the search list put one over every entry.
#pragma once

#include <QWidget>

#include <memory>

class QListWidget;
class QListWidgetItem;

namespace Ui {
class InGroupItem;
}

namespace Brenic {

class InGroupItem : public QWidget {
    Q_OBJECT

public:
    explicit InGroupItem(QWidget* parent);
    ~InGroupItem() override;

    // Appends a preset entry to a list, shown only by a new row over it with the given picture;
    // the list owns entry and row from then on.
    static InGroupItem* AddToList(QListWidget* list, QListWidgetItem* item, const QIcon& picture, QWidget* parent);

    // Copies a preset entry's texts and mark into the row (hiding the audio codec and the mark's
    // button when the entry has none); an entry without a preset id changes nothing.
    void SetGroupItem(QListWidgetItem* item);
    void SetPresetIcon(const QIcon& icon);
    void ShowTooltipButton(bool visible);

    void SetPresetName(const QString& name);
    void SetFormatName(const QString& format);
    void SetResolution(const QString& resolution);
    void SetVideoCodecName(const QString& codec);
    // An empty text hides the label.
    void SetAudioCodecName(const QString& codec);
    void SetAccelerationIcon(const QIcon& icon);

    QSize sizeHint() const override;

public slots:
    void OnTooltipButtonClicked();
    void ShowTooltip();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Codec names can be long: the two share the room the row leaves them, each elided (with its
    // full name as tool tip) only as far as needed.
    void FitCodecTexts();

    std::unique_ptr<Ui::InGroupItem> m_ui;
    int m_markRole = -1;
    QString m_videoCodec;
    QString m_audioCodec;
};

} // namespace Brenic
