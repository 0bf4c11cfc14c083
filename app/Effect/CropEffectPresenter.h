// The frame of the crop over the video: the rectangle kept of the source picture, shown in the
// input view (the output view shows the cropped result).
#pragma once

#include "Effect/IEffectPresenter.h"

class QGraphicsScene;

namespace Brenic {
namespace Gui {
class SelectionFrameItem;
class ISelectionFrameEventHandler;
}
}

class CropEffectPresenter : public EffectPresenter {
public:
    static std::shared_ptr<IEffectPresenter> CreatePresenter(QGraphicsScene* scene, Brenic::Gui::ISelectionFrameEventHandler* handler);
    CropEffectPresenter(QGraphicsScene* scene, Brenic::Gui::ISelectionFrameEventHandler* handler);
    ~CropEffectPresenter() override;

    Brenic::GUIEffectId GetEffectId() const override;
    bool IsActive() const override;
    void ChangeParameters(const Brenic::Core::Property& settings) override;
    void SetWorkRect(const QRectF& rect) override;
    void SetFrameRect(const QRectF& rect) override;

    Brenic::Gui::SelectionFrameItem* Item() const { return m_item; }

private:
    Brenic::Gui::SelectionFrameItem* m_item;
    QGraphicsScene* m_scene;
};
