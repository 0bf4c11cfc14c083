// The captions page: the caption's text, its font (chosen in the font dialog), its fill and
// outline colours and its transparency, which is folded into both colours' alpha. The caption's
// place and size are edited on the video. The page fills itself from the controller's captions
// settings without sending anything back, and sends every edit as a new captions tree.
#pragma once

#include "core/Property.h"

#include <QFont>
#include <QPointer>
#include <QWidget>

#include <functional>

class QFontDialog;
class Ui_CaptionsSettingsWidget;

namespace Brenic {

class EffectController;

// The style-sheet text that shows the font: family, point size (-1 for a font sized in pixels),
// italic or normal style, bold (above Medium) or normal weight.
QString GenerateStylesheetFont(const QFont& font);

class CaptionsSettingsWidget : public QWidget {
    Q_OBJECT
public:
    explicit CaptionsSettingsWidget(QWidget* parent = nullptr);
    ~CaptionsSettingsWidget() override;

    // Runs the font dialog in place of showing it (tests): gets the dialog as set up, with its live
    // sample connected, and returns what exec() would (QDialog::Accepted or Rejected).
    using FontDialogAnswer = std::function<int(QFontDialog& dialog)>;
    static void SetFontDialogAnswer(FontDialogAnswer answer);

    const QFont& CaptionFont() const { return m_font; }

    // The page protocol's two connections.
    void setEffectController(EffectController* controller);

signals:
    void ChangeEffectSettings(const Core::Property& settings);

public slots:
    void OnEffectSettingsChanged(const Core::Property& prop);
    void TextColorSelected(QColor color);
    void OutlineColorSelected(QColor color);
    void TransparencyChanged(int value);
    void TextChanged();
    void SelectFontClicked();
    void FontChangedInDialog(const QFont& font);
    void UpdateEffectInController();

protected:
    void changeEvent(QEvent* event) override;

private:
    void OnCounterChanged(int percent);
    void UpdateControls();

    Ui_CaptionsSettingsWidget* ui;
    QFont m_font;
    // While a send runs, the controller's answer to it is not taken as a fill.
    bool m_sending = false;
};

} // namespace Brenic
