// Crop: the kept frame of the picture, as a size in source pixels and a centre relative to the
// source, with the rectangle that follows from them.
#pragma once

#include "Effect/EffectItem.h"

#include <QRectF>

namespace Brenic {

class EffectItemCrop : public IEffectItem {
public:
    inline static const std::string FRAME_WIDTH = "frameWidth";
    inline static const std::string FRAME_HEIGHT = "frameHeight";
    inline static const std::string FRAME_CENTER_X = "frameCenterX";
    inline static const std::string FRAME_CENTER_Y = "frameCenterY";
    inline static const std::string ASPECT_RATIO_MODE = "aspectRatioMode";
    // Aspect-ratio modes; any other value keeps the source's own ratio.
    enum AspectRatioMode { RATIO_16_9 = 0, RATIO_4_3 = 1, RATIO_3_2 = 2, RATIO_SOURCE = 3 };

    EffectItemCrop() { ResetEffect(); }

    bool UpdateSettings(const Core::Property& settings) override;
    bool UpdateSettings(const Proc::Settings& settings) override;
    GUIEffectId EffectId() const override { return GUI_EFFECT_CROP; }
    Core::Property GetSettings() const override;
    // The whole picture, waiting for its first use.
    void ResetEffect() override;
    // Compares size, centre (within 1e-12), mode and keep flag.
    bool operator==(const IEffectItem& other) const override;

    // First use: half the source's size around the middle. False when already used.
    bool InitializeEffect();
    // The rectangle around the centre for the frame size.
    void RecalculateRect();
    QRectF GetFrameRect() const { return frameRect; }
    // The overlay moved or resized the frame (relative to the source).
    void SetFrameRect(const QRectF& rect);
    // Margins in source pixels.
    void SetCutSize(int left, int top, int right, int bottom);
    // The margins to cut, with the frame moved back inside the picture where it sticks out.
    void GetCutSize(int& left, int& top, int& right, int& bottom) const;
    // The target ratio of the aspect mode.
    double AspectRatio() const;

    int frameWidth = 640;
    int frameHeight = 480;
    int sourceWidth = 640;
    int sourceHeight = 480;
    double frameCenterX = 0.5;
    double frameCenterY = 0.5;
    QRectF frameRect;
    bool keepAspectRatio = true;
    bool needsInitialization = true;
    int aspectRatioMode = RATIO_SOURCE;
};

} // namespace Brenic
