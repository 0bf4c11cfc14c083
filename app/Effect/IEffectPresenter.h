// The frame of one effect over the video picture (crop, image watermark, captions): it keeps its
// graphics item in the overlay scene in step with the effect's settings tree.
#pragma once

#include "Application/Constants.h"
#include "core/Property.h"

#include <QRectF>

#include <memory>

class IEffectPresenter {
public:
    virtual ~IEffectPresenter() = default;
    virtual Brenic::GUIEffectId GetEffectId() const = 0;
    // Whether an overlay is to be shown now.
    virtual bool IsActive() const = 0;
    // Takes the effect's settings tree (a tree named by the effect id).
    virtual void ChangeParameters(const Brenic::Core::Property& settings) = 0;
    // The picture's rectangle in scene coordinates.
    virtual void SetWorkRect(const QRectF& rect) = 0;
    virtual QRectF GetWorkRect() const = 0;
    // Places the frame (scene coordinates).
    virtual void SetFrameRect(const QRectF& rect) = 0;
    virtual QRectF GetFrameRect() const = 0;
    // True while the player shows the converted result.
    virtual void SetPlayerMode(bool outputView) = 0;
    virtual bool GetPlayerMode() const = 0;
};

// The common state of the presenters: the work rect, the frame rect and the player mode.
class EffectPresenter : public IEffectPresenter {
public:
    QRectF GetWorkRect() const override { return m_workRect; }
    QRectF GetFrameRect() const override { return m_frameRect; }
    void SetPlayerMode(bool outputView) override { m_playerMode = outputView; }
    bool GetPlayerMode() const override { return m_playerMode; }

protected:
    QRectF m_workRect{0, 0, 0, 0};
    QRectF m_frameRect{0, 0, 0, 0};
    bool m_playerMode = true;
};

namespace Brenic {

// The tree a user's move or resize of a frame writes back: the frame relative to the work rect
// and the work rect's size and aspect ratio.
Core::Property PropertyFromSelectionFrameParameters(const std::string& effectId, const QRectF& frame, const QRectF& workRect);

// The relative frame of a settings tree, when it carries all four frame keys.
bool GetRectFromProperty(const Core::Property& settings, QRectF& rect);

// A relative frame in the work rect, in scene coordinates.
QRectF FrameInWorkRect(const QRectF& relative, const QRectF& workRect);

} // namespace Brenic
