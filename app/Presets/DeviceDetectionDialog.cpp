/*
 * Offers the detected devices in a modal dialog and records the one the user takes. ShowDialog
 * stores the list, picks the page for one or several devices and shows the first; a change in the
 * combo box then leads through CurrentDeviceChanged to ShowDevice, which looks up the device's
 * preset and describes it. Apply finds the chosen device again by its display name, so that name
 * is what ties the controls to the stored list.
 */
#include "Presets/DeviceDetectionDialog.h"

#include "Application/ApplicationResources.h"
#include "Presets/PresetItemCreator.h"
#include "Presets/PresetPictures.h"
#include "core/CallStack.h"
#include "media/Localization.h"
#include "media/CoreManager.h"
#include "presets/IFormatCodec.h"
#include "ui_DeviceDetectionDialog.h"
#include "widgets/WidgetStyle.h"

#include <QEvent>

#include <boost/exception/diagnostic_information.hpp>
#include <boost/throw_exception.hpp>
#include <glog/logging.h>

#include <stdexcept>

using namespace Brenic;

DeviceDetectionDialog::DeviceDetectionDialog(SP<ClientAPI::PresetStorage> storage, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::DeviceDetectionDialog>()), m_storage(std::move(storage)),
      m_describer(std::make_unique<PresetItemCreator>())
{
    // The style sheet's check box and device pictures.
    InitializeApplicationResources();
    InitializePresetPictures();
    m_ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // Names come from the device table and presets: never rendered as markup.
    for (QLabel* label : {m_ui->deviceLabel, m_ui->presetNameLabel, m_ui->presetParamsLabel})
        label->setTextFormat(Qt::PlainText);
    // Codec names can be long: the line wraps inside the fixed width rather than being cut off.
    m_ui->presetParamsLabel->setWordWrap(true);
    Util::ApplyWidgetStyle(m_ui->okButton, "styleHint", "activeButton");
    Util::ApplyWidgetStyle(m_ui->closeButton, "styleHint", "rejectButton");
    // The signal carries an index, while the devices are searched by name. Index -1, sent when the
    // box is emptied, gives an empty text.
    connect(m_ui->devicesComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int index) { CurrentDeviceChanged(m_ui->devicesComboBox->itemText(index)); });
    connect(m_ui->okButton, &QPushButton::clicked, this, &DeviceDetectionDialog::Apply);
    connect(m_ui->closeButton, &QPushButton::clicked, this, &QDialog::reject);
}

DeviceDetectionDialog::~DeviceDetectionDialog() = default;

// Throws std::logic_error on an empty list, since the code below relies on a first device. The
// result is that of exec: accepted through Apply, rejected through the close button.
int DeviceDetectionDialog::ShowDialog(std::vector<Device> devices, bool automatic)
{
    if (devices.empty())
        BOOST_THROW_EXCEPTION(AddStack(std::logic_error("The list of devices is empty")));
    // Forgets the choice of an earlier showing, so a rejected dialog leaves an empty device
    // behind.
    m_chosenDevice = Device();
    // Must be stored before the combo box is filled: adding the first row changes the current
    // index, and the slot for that searches m_devices.
    m_devices = std::move(devices);
    if (m_devices.size() == 1) {
        m_ui->stackedWidget->setCurrentWidget(m_ui->oneDevicePage);
    } else {
        m_ui->stackedWidget->setCurrentWidget(m_ui->multipleDevicePage);
        FillDevicesComboBox(m_devices);
    }
    // Also needed for a single device, where the combo box is not filled and so triggers nothing.
    ShowDevice(m_devices.front());
    m_ui->dontShowCheckBox->setVisible(automatic);
    // A tick from an earlier showing must not carry over to other devices.
    m_ui->dontShowCheckBox->setChecked(false);
    // Comes after the page, the texts and the check box are settled, as they decide the size
    // needed.
    adjustSize();
    return exec();
}

void DeviceDetectionDialog::FillDevicesComboBox(const std::vector<Device>& devices)
{
    m_ui->devicesComboBox->clear();
    for (const Device& device : devices) {
        const QString name = QString::fromStdString(device.displayName);
        // Gives each display name one row. The comparison is exact and heeds case, so "Tablet" and
        // "tablet" get separate rows.
        if (m_ui->devicesComboBox->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
            m_ui->devicesComboBox->addItem(name);
    }
}

void DeviceDetectionDialog::SetDeviceName(const std::string& name)
{
    // Kept apart from the label, whose text carries a translated prefix; Apply compares this bare
    // name on the page for one device.
    m_deviceName = QString::fromStdString(name);
    m_ui->deviceLabel->setText(tr("Device: %1").arg(m_deviceName));
}

void DeviceDetectionDialog::ShowDevice(const Device& device)
{
    SetDeviceName(device.displayName);
    // The controller offers only devices whose preset the store has; a stale table shows no preset.
    const SP<const Conf::IPreset> preset = m_storage ? m_storage->GetPreset(device.presetID) : nullptr;
    std::string params;
    // A preset that can not be described must not stop the dialog: the failure is logged, the
    // parameter line stays empty and the name is still shown.
    try {
        params = FillPresetParams(preset);
    } catch (const std::exception& e) {
        LOG(ERROR) << "The parameters of preset " << device.presetID << " can not be shown. Details: "
                   << boost::diagnostic_information(e);
    }
    SetPresetParams(params);
    SetPresetName(preset ? preset->GetName() : std::string());
}

void DeviceDetectionDialog::SetPresetParams(const std::string& params)
{
    m_ui->presetParamsLabel->setText(QString::fromStdString(params));
}

void DeviceDetectionDialog::SetPresetName(const std::string& name)
{
    m_ui->presetNameLabel->setText(QString::fromStdString(name));
}

// Builds one line from format, frame size, video codec and audio codec, in that order, for example
// "MP4 1280x720 H.264 AAC". If a preset has several streams of one type, the last one is
// described. A null preset gives an empty string.
std::string DeviceDetectionDialog::FillPresetParams(SP<const Conf::IPreset> preset)
{
    if (!preset)
        return std::string();
    const std::string format = preset->GetFormat();
    const Core::Property* video = nullptr;
    const Core::Property* audio = nullptr;
    // All streams are collected before pointers to them are taken, because a growing vector may
    // move its elements and leave such pointers dangling.
    std::vector<Core::Property> streams;
    for (size_t i = 0; i < preset->GetStreamCount(); ++i)
        streams.push_back(preset->GetStream(i));
    for (const Core::Property& stream : streams) {
        const Core::Property* type = stream.FindChild(Conf::IPreset::KEY_TYPE_ID);
        // A stream without a textual type can not be assigned to video or audio and is passed
        // over.
        if (!type || !type->IsString())
            continue;
        if (type->GetString() == Conf::IPreset::STREAM_TYPE_VIDEO)
            video = &stream;
        else if (type->GetString() == Conf::IPreset::STREAM_TYPE_AUDIO)
            audio = &stream;
    }
    const Core::DomainLocalizationManager& translator = Core::GetLocalizationManagerForDomain(Core::CoreManager::MESSAGE_DOMAIN);
    std::string audioText;
    if (audio && !audio->IsEmpty())
        audioText = translator.Translate((*audio)[Conf::IPreset::KEY_FILTER_AUDIO_CODEC][Conf::IFormatCodec::TAG_CODEC_ID].GetString());
    QString videoText;
    QString resolution;
    if (video)
        m_describer->FillVideoStreamDescription(*video, videoText, resolution);
    // Reached without a video stream, or when the describer left the text empty. The text is
    // translated under the context "PresetItemCreator".
    if (videoText.isEmpty())
        videoText = QCoreApplication::translate("PresetItemCreator", "No video");
    return format + " " + resolution.toStdString() + " " + videoText.toStdString() + " " + audioText;
}

// A name that matches no stored device leaves the shown one in place, which covers the empty text
// sent while the box is being cleared.
void DeviceDetectionDialog::CurrentDeviceChanged(const QString& deviceName)
{
    const Device* shown = nullptr;
    for (const Device& device : m_devices)
        if (device.displayName == deviceName.toStdString())
            shown = &device;
    if (shown)
        ShowDevice(*shown);
}

// The visible page tells where the chosen name comes from. If no device matches, the dialog stays
// open.
void DeviceDetectionDialog::Apply()
{
    const std::string chosen = m_ui->stackedWidget->currentWidget() == m_ui->oneDevicePage
                                   ? m_deviceName.toStdString()
                                   : m_ui->devicesComboBox->currentText().toStdString();
    const Device* match = nullptr;
    for (const Device& device : m_devices)
        if (device.displayName == chosen)
            match = &device;
    // Nothing offered matches: neither a device to disable nor one to take.
    if (!match) {
        LOG(WARNING) << "No offered device is named \"" << chosen << "\"";
        return;
    }
    m_chosenDevice = *match;
    // The box is offered for automatic detection only; hidden, it says nothing.
    if (m_ui->dontShowCheckBox->isChecked() && !m_ui->dontShowCheckBox->isHidden())
        emit DontShowDeviceAgain(m_chosenDevice);
    accept();
}

void DeviceDetectionDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        m_ui->retranslateUi(this);
    QDialog::changeEvent(event);
}
