// An image watermark: the image file, its frame relative to the work rect (the picture it is
// placed on), the keep-ratio flag and the transparency. The item holds the image open for reading
// while a path is set.
#pragma once

#include "Effect/EffectItem.h"

#include <QFile>
#include <QRectF>

#include <memory>

namespace Brenic {

class EffectItemWatermark : public IEffectItem {
public:
    EffectItemWatermark() = default;
    ~EffectItemWatermark() override;

    // False when the tree changes nothing (a new work-rect size is stored all the same).
    bool UpdateSettings(const Core::Property& settings) override;
    bool UpdateSettings(const Proc::Settings& settings) override;
    GUIEffectId EffectId() const override { return GUI_EFFECT_WATERMARK; }
    Core::Property GetSettings() const override;
    // No image; the work-rect size stays.
    void ResetEffect() override;
    bool operator==(const IEffectItem& other) const override;

    // Stores the path and opens the image for reading (kept even when the open fails).
    void SetFilePath(const std::string& path);

    std::string imagePath;
    QRectF frameRect{0, 0, 0, 0};
    bool keepAspectRatio = true;
    int transparency = 0;  // 0 opaque .. 255
    double frameAspectRatio = 1.0;
    std::unique_ptr<QFile> imageFile;
    int workRectWidth = 640;
    int workRectHeight = 480;
};

} // namespace Brenic
