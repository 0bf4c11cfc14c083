// The burnt-in subtitles page. Which subtitle stream of the playing item is drawn into the video
// (or none, or a subtitle file added to the item) and the subtitles' text encoding belong to the
// item's row in the list: the page asks the row for its list, choice and encoding and reports the
// user's changes for the playing item's uid; the row's answers come in through Clear, AddItems,
// SetCurrentIndex and SetCurrentEncoding. Where and when the subtitles are drawn (alignment,
// vertical position, time offset) are the drawer settings, exchanged with the effect controller.
#pragma once

#include "core/Property.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <string>
#include <vector>

class QRadioButton;
class Ui_SubtitlesSettingsWidget;

namespace Brenic {

class EffectController;

class SubtitlesSettingsWidget : public QWidget {
    Q_OBJECT
public:
    explicit SubtitlesSettingsWidget(QWidget* parent = nullptr);
    ~SubtitlesSettingsWidget() override;

    // The page protocol's two connections and the playing item's uid.
    void setEffectController(EffectController* controller);

    // The playing item.
    void SetItem(const std::string& itemUid);
    const std::string& GetItem() const { return m_itemUid; }

    // The row's answers. The list holds one label per subtitle stream, the no-subtitles entry and
    // last the entry that adds a subtitle file; every entry but the last becomes a choice.
    void Clear();
    void AddItems(const QStringList& list);
    void SetCurrentIndex(int index);
    void SetCurrentEncoding(QString encoding);

    // The index that asks the row to add a subtitle file (the list's last entry).
    int GetAddIndex() const { return m_addIndex; }
    // The choices in the order of the list.
    std::vector<QRadioButton*> Choices() const;

signals:
    void ChangeEffectSettings(const Core::Property& settings);
    void currentIndexChangedForItem(int index, const std::string& itemUid);
    void encodingChangedForItem(const QString& encoding, const std::string& itemUid);
    void requestDataUpdateForItem(const std::string& itemUid);

public slots:
    void OnEffectSettingsChanged(const Core::Property& prop);
    void OnEncodingChanged(int index);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void OnValueChanged();
    void OnAddSubtitle();
    void OnStateChanged(bool on);
    void UpdateControls();
    int CountOfCheckedItems() const;
    void RefillEncodingCombo();
    void RefillAligmentCombo();
    void UpdateOffsetNote(double seconds);
    void FitChoicesList();

    Ui_SubtitlesSettingsWidget* ui;
    std::string m_itemUid;
    int m_addIndex = 0;
    int m_listLeastHeight = -1;
    std::vector<QPointer<QRadioButton>> m_choices;
};

} // namespace Brenic
