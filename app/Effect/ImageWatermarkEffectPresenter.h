// The frame of the image watermark over the video: the image in its frame, shown in the output
// view while a watermark image is set.
#pragma once

#include "Effect/IEffectPresenter.h"

#include <string>

class QGraphicsScene;

namespace Brenic {
namespace Gui {
class ImageWatermarkItem;
class ISelectionFrameEventHandler;
}
}

class ImageWatermarkEffectPresenter : public EffectPresenter {
public:
    static std::shared_ptr<IEffectPresenter> CreatePresenter(QGraphicsScene* scene, Brenic::Gui::ISelectionFrameEventHandler* handler);
    ImageWatermarkEffectPresenter(QGraphicsScene* scene, Brenic::Gui::ISelectionFrameEventHandler* handler);
    ~ImageWatermarkEffectPresenter() override;

    Brenic::GUIEffectId GetEffectId() const override;
    bool IsActive() const override;
    void ChangeParameters(const Brenic::Core::Property& settings) override;
    void SetWorkRect(const QRectF& rect) override;
    void SetFrameRect(const QRectF& rect) override;

    Brenic::Gui::ImageWatermarkItem* Item() const { return m_item; }

private:
    void ApplyParameters(const std::string& path, bool keepAspect, int transparency, const QRectF& relativeFrame);

    QGraphicsScene* m_scene;
    Brenic::Gui::ImageWatermarkItem* m_item;
    std::string m_path;
    bool m_keepAspect = true;
    int m_transparency = 255;
};

namespace Brenic {
// Where a watermark image of that size goes without a stored frame: at its own size, or scaled
// down to fit half the work rect, in the middle.
QRectF CalculateFrameRect(int width, int height, const QRectF& workRect);
}
