// The state of an item's captions: text, font, fill and outline colours, transparency and the
// caption's frame relative to the picture it is laid out on (the resolution). It reads and writes
// the captions tree (named GUI_EFFECT_CAPTIONS); an empty text means no captions.
#pragma once

#include "core/Property.h"

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRectF>
#include <QString>

namespace Brenic {

class CaptionsGenerator {
public:
    CaptionsGenerator();

    // Takes the keys the tree holds; the frame only when all four of its keys are there. Keys it
    // does not know are kept and given back.
    void Initialize(const Core::Property& settings);
    Core::Property GetSettings() const;
    // The picture size the captions are laid out against.
    void SetResolution(QPoint resolution) { m_resolution = resolution; }

    const QString& GetText() const { return m_text; }
    const QFont& GetFont() const { return m_font; }
    const QColor& GetFillColor() const { return m_fill; }
    const QColor& GetOutlineColor() const { return m_outline; }
    int GetTransparency() const { return m_transparency; }
    const QRectF& GetFrame() const { return m_frame; }
    QPoint GetResolution() const { return m_resolution; }

private:
    QString m_text;
    QFont m_font;
    QColor m_fill;
    QColor m_outline;
    int m_transparency = 0;
    // Until the frame is placed on the video, the caption sits in the lower part of the picture
    // (relative to the resolution), so that a typed text is shown and converted at once.
    QRectF m_frame{0.1, 0.7, 0.8, 0.2};
    QPoint m_resolution{640, 480};
    Core::Property m_other;  // keys of other owners, given back unchanged
};

} // namespace Brenic
