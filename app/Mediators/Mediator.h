// The top of the object tree under the main window: restores the window's geometry on
// construction and saves it on destruction.
#pragma once

#include <QObject>
#include <memory>

namespace Brenic {

class MainForm;
class Transcoder;

class Mediator : public QObject {
    Q_OBJECT
public:
    Mediator(MainForm& mainForm, std::shared_ptr<Transcoder> transcoder);
    ~Mediator() override;
    Mediator(const Mediator&) = delete;
    Mediator& operator=(const Mediator&) = delete;

private:
    MainForm& m_mainForm;
    std::shared_ptr<Transcoder> m_transcoder;
};

} // namespace Brenic
