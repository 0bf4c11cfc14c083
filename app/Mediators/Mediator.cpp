#include "Mediators/Mediator.h"

#include "MainWindow/MainForm.h"
#include "engine/Transcoder.h"

namespace Brenic {

Mediator::Mediator(MainForm& mainForm, std::shared_ptr<Transcoder> transcoder)
    : m_mainForm(mainForm), m_transcoder(std::move(transcoder))
{
    m_mainForm.RestoreGeometry();
}

Mediator::~Mediator()
{
    m_mainForm.SaveGeometry();
}

} // namespace Brenic
