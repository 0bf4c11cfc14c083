#include "engine/Transcoder.h"

#include "engine/TranscoderModel.h"

#include <stdexcept>

namespace Brenic {

Transcoder::Transcoder() : m_model(std::make_unique<TranscoderModel>()) {}

Transcoder::~Transcoder()
{
    Stop();
}

TranscoderModel& Transcoder::GetModel() { return *m_model; }
const TranscoderModel& Transcoder::GetModel() const { return *m_model; }

void Transcoder::SetMediaInfoExtractionQueue(const SP<ClientAPI::MediaInfoExtractorQueue>& queue)
{
    m_model->SetMediaInfoExtractionQueue(queue);
}

bool Transcoder::ReadyToStart() const
{
    return (m_model->GetStatus() & TranscoderModel::STATUS_RUNNING) == 0;
}

void Transcoder::Start()
{
    if (m_model->GetSelectedItemCount() == 0)
        throw std::runtime_error("No files to convert");
}

void Transcoder::Stop() {}
void Transcoder::Pause() {}
void Transcoder::Resume() {}

} // namespace Brenic
