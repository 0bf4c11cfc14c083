/*
 * Edits the watermark's image, transparency and aspect choice, with the controls themselves
 * holding the values. Edits end in UpdateEffectInController, which sends one complete property
 * tree made from the controls; a new image goes through CheckFilename and UseImage first. In the
 * other direction OnEffectSettingsChanged fills the controls with the page's signals blocked.
 * imageValid decides whether transparency and aspect can be edited, and canceledLast whether an
 * empty path is shown as the remembered folder.
 */
#include "EffectPanels/WatermarkSettingsWidget.h"

#include "Application/Constants.h"
#include "Effect/EffectController.h"
#include "engine/EngineSettings.h"
#include "framework/AlertBox.h"
#include "framework/Application.h"
#include "framework/ISettingsManager.h"
#include "media/SafeInput.h"
#include "util/Pictures.h"
#include "widgets/StandardDialogs.h"

#include "ui_WatermarkSettingsWidget.h"

#include <QEvent>
#include <QFileInfo>
#include <QIcon>
#include <QStandardPaths>

#include <glog/logging.h>

#include <cmath>
#include <stdexcept>

// Q_INIT_RESOURCE must be used outside any namespace.
static void InitEffectPanelPictures()
{
    // Registers the compiled-in pictures; the constructor calls it before it loads one of them.
    Q_INIT_RESOURCE(effectpanels);
}

namespace Brenic {

namespace {

std::shared_ptr<App::ISettingsManager> SettingsStore()
{
    App::Application* app = App::Application::Instance();
    // Null without an application instance; the callers then use the default folder or leave the
    // folder unsaved.
    return app ? app->GetSettingsManager() : nullptr;
}

} // namespace

WatermarkSettingsWidget::WatermarkSettingsWidget(QWidget* parent)
    : QWidget(parent), ui(new Ui_WatermarkSettingsWidget)
{
    imageValid = false;
    canceledLast = false;
    ui->setupUi(this);
    // The button has no text: the folder picture says what it does.
    InitEffectPanelPictures();
    ui->browse->setIcon(Util::PictureIcon(":/EffectPanels/browse.svg"));
    connect(ui->browse, &QToolButton::clicked, this, &WatermarkSettingsWidget::BrowseClicked);
    connect(ui->transparencySlider, &QSlider::valueChanged, this, &WatermarkSettingsWidget::TransparencyChanged);
    connect(ui->keepAspectRatioCheckbox, &QCheckBox::toggled, this, &WatermarkSettingsWidget::KeepAspectChecked);
    connect(ui->filePathEdit, &QLineEdit::returnPressed, this, &WatermarkSettingsWidget::OnFilenameEditFinished);
    connect(ui->transparencyCounter, &QSpinBox::editingFinished, this,
            &WatermarkSettingsWidget::OnCounterEditingFinished);
    ui->transparencySlider->setFocusPolicy(Qt::StrongFocus);
    // No image yet: the counter is off with the slider (it shows its value from the first fill).
    ui->transparencyCounter->setEnabled(false);
}

WatermarkSettingsWidget::~WatermarkSettingsWidget()
{
    delete ui;
}

void WatermarkSettingsWidget::setEffectController(EffectController* controller)
{
    connect(controller, &EffectController::EffectSettingsChanged, this, &WatermarkSettingsWidget::OnEffectSettingsChanged);
    connect(this, &WatermarkSettingsWidget::ChangeEffectSettings, controller,
            QOverload<const Core::Property&>::of(&EffectController::ChangeEffectSettings));
    connect(this, &WatermarkSettingsWidget::ResetEffect, controller, QOverload<>::of(&EffectController::ResetEffect));
    connect(controller, &EffectController::ActiveEffectApplyed, this, &WatermarkSettingsWidget::EffectWasApplyed);
    connect(controller, &EffectController::ActiveEffectCanceled, this, &WatermarkSettingsWidget::EffectWasCanceled);
    connect(controller, &EffectController::ActiveEffectReseted, this, &WatermarkSettingsWidget::EffectWasReseted);
}

int WatermarkSettingsWidget::SliderToPercent(int slider)
{
    // Cut, not rounded: 254 gives 99.6 and shows 99, so within the slider's range 100 is shown for
    // 255 alone.
    return int(std::trunc(double(slider) * 100.0 / 255.0));
}

int WatermarkSettingsWidget::PercentToSlider(int percent)
{
    // Not an exact inverse of SliderToPercent: 99 % gives 252, and 252 shows as 98.
    return int(std::trunc(double(percent) * 255.0 / 100.0));
}

bool WatermarkSettingsWidget::CheckFilename(const QString& path)
{
    if (path.isEmpty())
        return false;
    ioPath file;
    file.innerFrom(path);
    // The same test as the one the conversion and the preview make before they read the image: a
    // plain local file that opens as a picture, by a reader that opens no other file.
    if (Media::SafePictureFormat(file).empty()) {
        LOG(INFO) << "Not an image for a watermark: " << path.toStdString();
        return false;
    }
    return true;
}

void WatermarkSettingsWidget::EffectWasApplyed()
{
    canceledLast = false;
}

void WatermarkSettingsWidget::EffectWasCanceled()
{
    // Stays set until an apply or a reset; until then OnEffectSettingsChanged shows the remembered
    // folder in place of an empty path.
    canceledLast = true;
}

void WatermarkSettingsWidget::EffectWasReseted()
{
    canceledLast = false;
}

std::string WatermarkSettingsWidget::RememberedFolder() const
{
    const auto settings = SettingsStore();
    return settings ? settings->GetString(Settings::lastWatermarkPath, Settings::lastWatermarkPathDefault)
                    : Settings::lastWatermarkPathDefault;
}

void WatermarkSettingsWidget::RememberFolder(const QString& folder)
{
    if (const auto settings = SettingsStore())
        settings->SetString(Settings::lastWatermarkPath, folder.toStdString());
}

void WatermarkSettingsWidget::BrowseClicked()
{
    QString folder = QString::fromStdString(RememberedFolder());
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    const QString chosen = Gui::StandardDialogs::getOpenFileName(
        this, tr("Open File"), folder, tr("Images (*.BMP *.GIF *.JPG *.JPEG *.PNG *.PBM *.PGM *.PPM *.TIFF *.TIF)"));
    if (chosen.isEmpty())
        return;
    // Remembered before the check, so the next dialog starts from this folder even when the file
    // is refused.
    RememberFolder(QFileInfo(chosen).absolutePath());
    if (!CheckFilename(chosen)) {
        imageValid = false;
        ShowInvalidImage();
        return;
    }
    UseImage(chosen);
}

void WatermarkSettingsWidget::UseImage(const QString& path)
{
    // The reset goes first: if it makes the controller send settings back, OnEffectSettingsChanged
    // overwrites the path and imageValid, so both are set after it and before the send that reads
    // them.
    emit ResetEffect();
    imageValid = true;
    ui->filePathEdit->setText(path);
    // With page and controller in one thread the signal calls the controller's slot directly, so
    // an exception thrown there comes up through the emit to this call; a std::logic_error is
    // taken as a refusal.
    try {
        UpdateEffectInController();
    } catch (const std::logic_error& e) {
        LOG(WARNING) << "The watermark image was refused: " << e.what();
        ShowInvalidImage();
        emit ResetEffect();
    }
}

void WatermarkSettingsWidget::ShowInvalidImage()
{
    App::AlertBox::Exec(1, tr("Invalid watermark image"), tr("Invalid watermark image"), QMessageBox::NoButton,
                        nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
}

void WatermarkSettingsWidget::TransparencyChanged(int)
{
    UpdateEffectInController();
}

void WatermarkSettingsWidget::KeepAspectChecked(bool)
{
    UpdateEffectInController();
}

void WatermarkSettingsWidget::OnCounterEditingFinished()
{
    // A percentage that maps onto the slider's present value sends nothing and stays as typed.
    // The counter also finishes its editing when it loses the focus: the percentage it shows for
    // the slider then stands for the slider's value as it is, and mapping it back (49 % is 124, not
    // 127) would move the transparency and leave an edit the user never made.
    const int percent = ui->transparencyCounter->value();
    if (percent == SliderToPercent(ui->transparencySlider->value()))
        return;
    // Moving the slider runs TransparencyChanged, which sends the settings and rewrites the
    // counter.
    ui->transparencySlider->setValue(PercentToSlider(percent));
}

void WatermarkSettingsWidget::OnFilenameEditFinished()
{
    const QString text = ui->filePathEdit->text();
    // An empty path is sent as it stands, without the image check.
    if (text.isEmpty()) {
        UpdateEffectInController();
        return;
    }
    const QFileInfo info(text);
    // A folder cannot be the image; it leads to the file dialog instead of an error.
    if (info.isDir()) {
        RememberFolder(info.absolutePath());
        BrowseClicked();
        return;
    }
    if (CheckFilename(text)) {
        // The same as a chosen image: a refused send is reported here too, never thrown out of
        // the slot.
        UseImage(text);
        return;
    }
    imageValid = false;
    ShowInvalidImage();
}

void WatermarkSettingsWidget::UpdateEffectInController()
{
    Core::Property settings(GUI_EFFECT_WATERMARK);
    settings.SetChildT(GUI_EFFECT_WATERMARK_IMAGE_PATH, ui->filePathEdit->text().toStdString());
    settings.SetChildT(GUI_EFFECT_WATERMARK_KEEP_ASPECT_RATIO, ui->keepAspectRatioCheckbox->isChecked());
    settings.SetChildT(GUI_EFFECT_WATERMARK_TRANSPARENCY, (long long)ui->transparencySlider->value());
    // Comes before the send, so the counter and the enabled state are already up to date when the
    // controller answers or throws.
    UpdateUiState();
    emit ChangeEffectSettings(settings);
}

void WatermarkSettingsWidget::OnEffectSettingsChanged(const Core::Property& prop)
{
    if (prop.GetName() != GUI_EFFECT_WATERMARK)
        return;
    const bool keep = prop.GetChild(GUI_EFFECT_WATERMARK_KEEP_ASPECT_RATIO).GetBool();
    const QString path = QString::fromStdString(prop.GetChild(GUI_EFFECT_WATERMARK_IMAGE_PATH).GetString());
    const int transparency = int(prop.GetChild(GUI_EFFECT_WATERMARK_TRANSPARENCY).GetInt64());

    // The controls still emit, so TransparencyChanged and KeepAspectChecked run while the page is
    // being filled; blocking the page's own signals keeps their half-filled tree from reaching the
    // controller.
    const bool wasBlocked = blockSignals(true);
    ui->keepAspectRatioCheckbox->setChecked(keep);
    imageValid = false;
    // The folder is shown as text alone: imageValid depends on path, which is empty here, so
    // transparency and aspect stay disabled until an image is chosen. Pressing Enter on an
    // existing folder opens the file dialog.
    if (path.isEmpty() && canceledLast)
        ui->filePathEdit->setText(QString::fromStdString(RememberedFolder()));
    else
        ui->filePathEdit->setText(path);
    imageValid = !path.isEmpty() && CheckFilename(path);
    ui->transparencySlider->setValue(transparency);
    blockSignals(wasBlocked);
    // Runs last, when imageValid is final; runs set off during the fill saw an earlier state of
    // it.
    UpdateUiState();
}

void WatermarkSettingsWidget::UpdateUiState()
{
    // Setting the counter from code does not move the slider, since the page listens to its
    // editingFinished and not to valueChanged; that keeps the two from driving each other in a
    // loop.
    ui->transparencyCounter->setValue(SliderToPercent(ui->transparencySlider->value()));
    // The path and the browse button are left alone, as they are the way to get a valid image.
    ui->keepAspectRatioCheckbox->setEnabled(imageValid);
    ui->transparencySlider->setEnabled(imageValid);
    ui->transparencyCounter->setEnabled(imageValid);
}

void WatermarkSettingsWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        UpdateUiState();
    }
    QWidget::changeEvent(event);
}

} // namespace Brenic
