// Offers the recommended preset of a detected USB device: one device by name, or a choice among
// several, with the preset's name and a line of its parameters. For an automatic detection the
// user can ask not to be offered the device again.
#pragma once

#include "DeviceDetection/Device.h"
#include "presets/IPreset.h"
#include "presets/PresetStorage.h"

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

namespace Ui {
class DeviceDetectionDialog;
}

namespace Brenic {
class PresetItemCreator;
}

class DeviceDetectionDialog : public QDialog {
    Q_OBJECT

public:
    DeviceDetectionDialog(Brenic::SP<Brenic::ClientAPI::PresetStorage> storage, QWidget* parent);
    ~DeviceDetectionDialog() override;

    // Shows the devices (not empty: std::logic_error) and runs modally; QDialog::Accepted when the
    // user took the settings. Only an automatic detection offers "Don't show...".
    int ShowDialog(std::vector<Device> devices, bool automatic);
    // The device chosen by the last accepted run (all fields empty otherwise).
    Device GetDevice() const { return m_chosenDevice; }

    // format, resolution, video codec and audio codec, separated by single spaces.
    std::string FillPresetParams(Brenic::SP<const Brenic::Conf::IPreset> preset);

signals:
    // Before the dialog closes, when the box is ticked; direct connections only.
    void DontShowDeviceAgain(const Device& device);

public slots:
    void Apply();
    void CurrentDeviceChanged(const QString& deviceName);

protected:
    void changeEvent(QEvent* event) override;

private:
    void FillDevicesComboBox(const std::vector<Device>& devices);
    void SetDeviceName(const std::string& name);
    // Shows the device's name and the name and parameters of its preset.
    void ShowDevice(const Device& device);
    void SetPresetParams(const std::string& params);
    void SetPresetName(const std::string& name);

    std::unique_ptr<Ui::DeviceDetectionDialog> m_ui;
    Brenic::SP<Brenic::ClientAPI::PresetStorage> m_storage;
    std::unique_ptr<Brenic::PresetItemCreator> m_describer;
    std::vector<Device> m_devices;
    Device m_chosenDevice;
    QString m_deviceName;
};
