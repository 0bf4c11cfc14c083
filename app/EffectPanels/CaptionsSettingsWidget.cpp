/*
 * Keeps the captions page and the controller's captions tree in step in both directions. Edits of
 * text, colours, transparency or font end in UpdateEffectInController, which builds a complete
 * tree from the controls and m_font and emits it. OnEffectSettingsChanged goes the other way and
 * fills the controls with their signals blocked. Two guards stop loops: m_sending drops the
 * controller's answer to a send that is still running, and the blockers keep a fill from looking
 * like an edit.
 */
#include "EffectPanels/CaptionsSettingsWidget.h"

#include "Application/Constants.h"
#include "Effect/EffectController.h"
#include "util/StringSerialization.h"
#include "widgets/WidgetStyle.h"

#include "ui_CaptionsSettingsWidget.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFontDialog>
#include <QPushButton>
#include <QSignalBlocker>

#include <glog/logging.h>

#include <cmath>
#include <exception>

namespace Brenic {

namespace {

// One function shared by all pages, created on first use. While it is empty, SelectFontClicked
// shows the real dialog.
CaptionsSettingsWidget::FontDialogAnswer& DialogAnswer()
{
    static CaptionsSettingsWidget::FontDialogAnswer answer;
    return answer;
}

// Maps 0..255 to 0..100 and cuts the fraction: 128 gives 50.19, so 50.
int SliderToPercent(int slider)
{
    return int(std::trunc(double(slider) * 100.0 / 255.0));
}

// Not an exact inverse of SliderToPercent, as both cut: 50 percent gives 127.5, so 127, and 127
// reads back as 49.
int PercentToSlider(int percent)
{
    return int(std::trunc(double(percent) * 255.0 / 100.0));
}

// A font or colour text that does not decode keeps what the page shows (stored settings come from
// files); it is logged.
template <class T>
bool Decode(const std::string& text, T& value, const char* what)
{
    try {
        // The assignment happens only after decoding has succeeded, so a throw leaves the caller's
        // value as it was.
        value = Util::DeserializeFromString<T>(text);
        return true;
    } catch (const std::exception& e) {
        LOG(WARNING) << "The captions' " << what << " does not decode, the page keeps its own: " << e.what();
        return false;
    }
}

} // namespace

// Slant and weight are reduced to two steps each: oblique counts as italic, and DemiBold or Black
// both come out as bold.
QString GenerateStylesheetFont(const QFont& font)
{
    return QString("font-family: \"%1\"; font-size: %2pt; font-style: %3; font-weight: %4;")
        .arg(font.family())
        .arg(font.pointSize())
        .arg(font.style() != QFont::StyleNormal ? "italic" : "normal")
        .arg(font.weight() > QFont::Medium ? "bold" : "normal");
}

CaptionsSettingsWidget::CaptionsSettingsWidget(QWidget* parent)
    : QWidget(parent), ui(new Ui_CaptionsSettingsWidget)
{
    m_font = QFont();
    ui->setupUi(this);
    // Strong focus takes Tab and clicks but not the wheel, so scrolling over the slider does not
    // move the focus to it.
    ui->transparencySlider->setFocusPolicy(Qt::StrongFocus);
    setProperty("platform", "mac");
    // The font button has no text: a letter picture says what it does.
    ui->selectFont->setText(QStringLiteral("Aa"));
    connect(ui->textColorPicker, &Gui::RColorPicker::changedColor, this, &CaptionsSettingsWidget::TextColorSelected);
    connect(ui->outlineColorPicker, &Gui::RColorPicker::changedColor, this,
            &CaptionsSettingsWidget::OutlineColorSelected);
    connect(ui->captionsTextEdit, &QPlainTextEdit::textChanged, this, &CaptionsSettingsWidget::TextChanged);
    connect(ui->selectFont, &QToolButton::clicked, this, &CaptionsSettingsWidget::SelectFontClicked);
    connect(ui->transparencySlider, &QSlider::valueChanged, this, &CaptionsSettingsWidget::TransparencyChanged);
    connect(ui->transparencyCounter, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &CaptionsSettingsWidget::OnCounterChanged);
    UpdateControls();
}

CaptionsSettingsWidget::~CaptionsSettingsWidget()
{
    delete ui;
}

// Call it once per controller: a second call would add the same connections again, and each
// message would arrive twice.
void CaptionsSettingsWidget::setEffectController(EffectController* controller)
{
    connect(controller, &EffectController::EffectSettingsChanged, this, &CaptionsSettingsWidget::OnEffectSettingsChanged);
    connect(this, &CaptionsSettingsWidget::ChangeEffectSettings, controller,
            QOverload<const Core::Property&>::of(&EffectController::ChangeEffectSettings));
}

void CaptionsSettingsWidget::SetFontDialogAnswer(FontDialogAnswer answer)
{
    DialogAnswer() = std::move(answer);
}

// The text is not trimmed, so a single space already enables the controls. The text box itself
// stays out of this, or an empty caption could not be typed into.
void CaptionsSettingsWidget::UpdateControls()
{
    const bool hasText = !ui->captionsTextEdit->toPlainText().isEmpty();
    ui->textColorPicker->setEnabled(hasText);
    ui->outlineColorPicker->setEnabled(hasText);
    ui->transparencySlider->setEnabled(hasText);
    ui->transparencyCounter->setEnabled(hasText);
    ui->selectFont->setEnabled(hasText);
}

void CaptionsSettingsWidget::TextColorSelected(QColor)
{
    UpdateEffectInController();
}

void CaptionsSettingsWidget::OutlineColorSelected(QColor)
{
    UpdateEffectInController();
}

void CaptionsSettingsWidget::TransparencyChanged(int value)
{
    ui->transparencyCounter->setValue(SliderToPercent(value));
    UpdateEffectInController();
}

void CaptionsSettingsWidget::OnCounterChanged(int percent)
{
    {
        // The slider must stay silent here. For 50 percent it moves to 127, and its handler would
        // write 49 back into the counter the user is editing.
        const QSignalBlocker blocker(ui->transparencySlider);
        ui->transparencySlider->setValue(PercentToSlider(percent));
    }
    UpdateEffectInController();
}

void CaptionsSettingsWidget::TextChanged()
{
    UpdateControls();
    UpdateEffectInController();
}

void CaptionsSettingsWidget::SelectFontClicked()
{
    QFontDialog dialog(m_font, this);
    QDialogButtonBox* box = dialog.findChild<QDialogButtonBox*>();
    // Qt's own dialog is made of widgets, which the button styles and the sample's style sheet can
    // reach; a native one would ignore them.
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    dialog.setWindowFlags(dialog.windowFlags() | Qt::WindowCloseButtonHint);
    if (box) {
        if (QPushButton* ok = box->button(QDialogButtonBox::Ok))
            Util::ApplyWidgetStyle(ok, "styleHint", "activeButton");
        if (QPushButton* cancel = box->button(QDialogButtonBox::Cancel))
            Util::ApplyWidgetStyle(cancel, "styleHint", "rejectButton");
    }
    connect(&dialog, &QFontDialog::currentFontChanged, this, &CaptionsSettingsWidget::FontChangedInDialog);
    const int result = DialogAnswer() ? DialogAnswer()(dialog) : dialog.exec();
    // A cancelled dialog changes nothing: until here the choice only restyled the dialog, and
    // m_font still holds the former font.
    if (result != QDialog::Accepted)
        return;
    m_font = dialog.selectedFont();
    UpdateEffectInController();
}

// Works only as a slot: sender() is the dialog while its signal is being delivered and null on a
// plain call, which then does nothing. The selector limits the font to line edits directly inside
// a group box, so the rest of the dialog keeps its look.
void CaptionsSettingsWidget::FontChangedInDialog(const QFont& font)
{
    if (QWidget* dialog = qobject_cast<QWidget*>(sender()))
        dialog->setStyleSheet(QString("QGroupBox>QLineEdit{ %1}").arg(GenerateStylesheetFont(font)));
}

void CaptionsSettingsWidget::UpdateEffectInController()
{
    QColor fill = ui->textColorPicker->color();
    QColor outline = ui->outlineColorPicker->color();
    const int transparency = ui->transparencySlider->value();
    // Transparency is the reverse of alpha: 0 is opaque, 255 invisible, and 100 gives an alpha of
    // 155. It replaces the alpha the pickers hold.
    fill.setAlpha(255 - transparency);
    outline.setAlpha(255 - transparency);

    Core::Property settings(GUI_EFFECT_CAPTIONS);
    settings.SetChildT(GUI_EFFECT_CAPTIONS_TEXT, ui->captionsTextEdit->toPlainText().toStdString());
    settings.SetChildT(GUI_EFFECT_CAPTIONS_FONT, Util::SerializeToString(m_font));
    settings.SetChildT(GUI_EFFECT_CAPTIONS_FILL_COLOR, Util::SerializeToString(fill));
    settings.SetChildT(GUI_EFFECT_CAPTIONS_OUTLINE_COLOR, Util::SerializeToString(outline));
    settings.SetChildT(GUI_EFFECT_CAPTIONS_TRANSPARENCY, (long long)transparency);
    // The controller's answer to this send is its own working copy of what was sent: the page
    // does not take it back (it would replace the text being typed).
    struct Sending {
        explicit Sending(bool& flag) : flag(flag) { flag = true; }
        // Cleared by the destructor so that the flag also falls when a slot throws; left set, it
        // would make the page ignore later fills.
        ~Sending() { flag = false; }
        bool& flag;
    } sending(m_sending);
    // The guard covers only answers that arrive before emit returns, as they do over direct
    // connections.
    emit ChangeEffectSettings(settings);
}

void CaptionsSettingsWidget::OnEffectSettingsChanged(const Core::Property& prop)
{
    if (m_sending || prop.GetName() != GUI_EFFECT_CAPTIONS)
        return;
    const QString text = QString::fromStdString(prop.GetChild(GUI_EFFECT_CAPTIONS_TEXT).GetString());
    const std::string fontText = prop.GetChild(GUI_EFFECT_CAPTIONS_FONT).GetString();
    const std::string fillText = prop.GetChild(GUI_EFFECT_CAPTIONS_FILL_COLOR).GetString();
    const std::string outlineText = prop.GetChild(GUI_EFFECT_CAPTIONS_OUTLINE_COLOR).GetString();
    const int transparency = int(prop.GetChild(GUI_EFFECT_CAPTIONS_TRANSPARENCY).GetInt64());

    // Decoding starts from what the page shows, so a text that fails to decode leaves that one
    // value unchanged while the others are still taken.
    QFont font = m_font;
    QColor fill = ui->textColorPicker->color();
    QColor outline = ui->outlineColorPicker->color();
    Decode(fontText, font, "font");
    Decode(fillText, fill, "fill colour");
    Decode(outlineText, outline, "outline colour");

    // What a fill sets is not an edit: nothing of it goes back to the controller.
    {
        const QSignalBlocker sliderBlocker(ui->transparencySlider);
        const QSignalBlocker counterBlocker(ui->transparencyCounter);
        const QSignalBlocker textBlocker(ui->captionsTextEdit);
        const QSignalBlocker fillBlocker(ui->textColorPicker);
        const QSignalBlocker outlineBlocker(ui->outlineColorPicker);
        ui->transparencySlider->setValue(transparency);
        // Read back from the slider, which clamps to its range, so the counter matches what is
        // shown: 51 gives 20.
        ui->transparencyCounter->setValue(SliderToPercent(ui->transparencySlider->value()));
        ui->textColorPicker->setColor(fill);
        ui->outlineColorPicker->setColor(outline);
        m_font = font;
        // Setting equal text would still reset the cursor and the undo history.
        if (ui->captionsTextEdit->toPlainText() != text)
            ui->captionsTextEdit->setPlainText(text);
    }
    // The blocked text box did not run TextChanged, so the enabled states are brought up to date
    // here.
    UpdateControls();
}

void CaptionsSettingsWidget::changeEvent(QEvent* event)
{
    // Retranslating can rewrite the button's text, so the letter picture is set again afterwards.
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        ui->selectFont->setText(QStringLiteral("Aa"));
    }
    QWidget::changeEvent(event);
}

} // namespace Brenic
