// The process's QApplication: keeps the conversion engine alive, remembers the after-conversion
// mode, and gives code without a path to the mediators (the IPC engine) the presets controller.
#pragma once

#include "Application/Constants.h"
#include "framework/Application.h"

#include <memory>

namespace Brenic {
class Transcoder;
class PresetsController;
}

class ConverterApplication : public Brenic::App::Application {
    Q_OBJECT
public:
    ConverterApplication(int& argc, char** argv, const std::shared_ptr<Brenic::Transcoder>& transcoder);
    ~ConverterApplication() override;

    static ConverterApplication* Instance();

    std::shared_ptr<Brenic::Transcoder> GetTranscoder() const { return m_transcoder; }

    void SetCurrentWhenCompleteMode(Brenic::WhenCompleteMode mode) { m_whenCompleteMode = mode; }
    Brenic::WhenCompleteMode GetCurrentWhenCompleteMode() const { return m_whenCompleteMode; }

    // Held weakly: the controller belongs to the conversion mediator and must not outlive the
    // widgets it works on; after the mediator is gone this gives an empty pointer.
    void SetPresetsController(const std::shared_ptr<Brenic::PresetsController>& controller) { m_presetsController = controller; }
    std::shared_ptr<Brenic::PresetsController> GetPresetsController() const { return m_presetsController.lock(); }

private:
    std::shared_ptr<Brenic::Transcoder> m_transcoder;
    Brenic::WhenCompleteMode m_whenCompleteMode = Brenic::WHEN_COMPLETE_DO_NOTHING;
    std::weak_ptr<Brenic::PresetsController> m_presetsController;
};
