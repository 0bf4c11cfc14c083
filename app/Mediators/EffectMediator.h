// Joins the effects panel to the effect controller and holds the panel's end of the subtitles
// conversation with the rows (the conversion mediator joins it to the list's delegate).
#pragma once

#include "List/SubtitlesRelay.h"

#include <QObject>
#include <memory>

namespace Brenic {

class EffectController;
class TranscoderModel;

class EffectMediator : public QObject {
    Q_OBJECT
public:
    // The controller edits the effects of the model's items (none without a model).
    explicit EffectMediator(TranscoderModel* model = nullptr);
    ~EffectMediator() override;

    const std::shared_ptr<EffectController>& GetEffectController() const { return m_effectController; }

    // The panel's end of the subtitles conversation.
    SubtitlesRelay& Subtitles() { return m_subtitles; }

private:
    std::shared_ptr<EffectController> m_effectController;
    SubtitlesRelay m_subtitles;
};

} // namespace Brenic
