// The frame of the captions over the video: the caption text in its frame, shown in the output view
// while there is a text.
#pragma once

#include "Effect/IEffectPresenter.h"

#include <string>

class QGraphicsScene;

namespace Brenic {
namespace Gui {
class TextWatermarkItem;
class ISelectionFrameEventHandler;
}
}

class CaptionsEffectPresenter : public EffectPresenter {
public:
    static std::shared_ptr<IEffectPresenter> CreatePresenter(QGraphicsScene* scene, Brenic::Gui::ISelectionFrameEventHandler* handler);
    CaptionsEffectPresenter(QGraphicsScene* scene, Brenic::Gui::ISelectionFrameEventHandler* handler);
    ~CaptionsEffectPresenter() override;

    Brenic::GUIEffectId GetEffectId() const override;
    bool IsActive() const override;
    void ChangeParameters(const Brenic::Core::Property& settings) override;
    void SetWorkRect(const QRectF& rect) override;
    void SetFrameRect(const QRectF& rect) override;

    Brenic::Gui::TextWatermarkItem* Item() const { return m_item; }

private:
    void ApplyParameters(const std::string& text, const std::string& font, const std::string& fill,
                         const std::string& outline, int transparency);

    QGraphicsScene* m_scene;
    Brenic::Gui::TextWatermarkItem* m_item;
    std::string m_text, m_font, m_fill, m_outline;
    int m_transparency = 255;
};
