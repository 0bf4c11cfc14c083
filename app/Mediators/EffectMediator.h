// Joins the effects panel to the effect controller and carries the subtitles conversation between
// the rows (through the conversion mediator) and the panel.
#pragma once

#include <QObject>
#include <QStringList>
#include <memory>
#include <string>

namespace Brenic {

class EffectController;

class EffectMediator : public QObject {
    Q_OBJECT
public:
    EffectMediator();
    ~EffectMediator() override;

    const std::shared_ptr<EffectController>& GetEffectController() const { return m_effectController; }

signals:
    // From the rows to the panel.
    void SubtitlesListClearRequested();
    void GotSubtitlesList(const QStringList& list);
    void SubtitlesIndexSelected(int index);
    void EncodingSelected(const QString& encoding);
    // From the panel to the rows.
    void SubtitlesIndexChangedForItem(int index, const std::string& uid);
    void EncodingChangedForItem(const QString& encoding, const std::string& uid);
    void SubtitlesUpdateRequestedForItem(const std::string& uid);

private:
    std::shared_ptr<EffectController> m_effectController;
};

} // namespace Brenic
