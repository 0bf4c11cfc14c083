// The conversion engine: owns the item model and runs the conversion of its selected items.
#pragma once

#include "core/RefCount.h"

#include <memory>

namespace Brenic {

namespace ClientAPI {
class MediaInfoExtractorQueue;
}
class TranscoderModel;

class Transcoder {
public:
    Transcoder();
    ~Transcoder();
    Transcoder(const Transcoder&) = delete;
    Transcoder& operator=(const Transcoder&) = delete;

    TranscoderModel& GetModel();
    const TranscoderModel& GetModel() const;
    // The extractor the model analyses new files with.
    void SetMediaInfoExtractionQueue(const SP<ClientAPI::MediaInfoExtractorQueue>& queue);

    // True unless a run is in progress.
    bool ReadyToStart() const;
    // Converts the selected items. Throws std::runtime_error("No files to convert") when no
    // item is selected.
    void Start();
    void Stop();
    void Pause();
    void Resume();

private:
    std::unique_ptr<TranscoderModel> m_model;
};

} // namespace Brenic
