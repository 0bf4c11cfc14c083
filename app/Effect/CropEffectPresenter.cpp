/*
 * Keeps one selection frame item in a graphics scene in step with the crop settings. It is active
 * outside player mode and drops new work rectangles while inactive. ChangeParameters first places
 * the frame relative to the item's work rectangle and then settles the aspect ratio, which may
 * reshape the frame just placed.
 */
#include "Effect/CropEffectPresenter.h"

#include "widgets/SelectionFrameWidget.h"

#include <QGraphicsScene>
#include <QtGlobal>

using namespace Brenic;

std::shared_ptr<IEffectPresenter> CropEffectPresenter::CreatePresenter(QGraphicsScene* scene,
                                                                       Gui::ISelectionFrameEventHandler* handler)
{
    return std::make_shared<CropEffectPresenter>(scene, handler);
}

CropEffectPresenter::CropEffectPresenter(QGraphicsScene* scene, Gui::ISelectionFrameEventHandler* handler)
    : m_item(new Gui::SelectionFrameItem(handler)), m_scene(scene)
{
    if (m_scene)
        m_scene->addItem(m_item);
    // Starts out active, so that the first SetWorkRect is accepted.
    SetPlayerMode(false);
}

CropEffectPresenter::~CropEffectPresenter()
{
    // The item may have left this scene by now; it is deleted below either way.
    if (m_scene && m_item->scene() == m_scene)
        m_scene->removeItem(m_item);
    delete m_item;
}

GUIEffectId CropEffectPresenter::GetEffectId() const
{
    return GUI_EFFECT_CROP;
}

bool CropEffectPresenter::IsActive() const
{
    return !m_playerMode;
}

void CropEffectPresenter::SetWorkRect(const QRectF& rect)
{
    if (!IsActive())
        return;
    m_workRect = rect;
    m_item->SetWorkRect(rect);
}

void CropEffectPresenter::SetFrameRect(const QRectF& rect)
{
    m_frameRect = rect;
    m_item->SetFrameInScene(rect);
}

void CropEffectPresenter::ChangeParameters(const Core::Property& settings)
{
    QRectF relative;
    if (GetRectFromProperty(settings, relative))
        m_item->SetFrameInScene(FrameInWorkRect(relative, m_item->WorkRect()));
    const Core::Property* keepChild = settings.FindChild(GUI_EFFECT_WATERMARK_KEEP_ASPECT_RATIO);
    const bool keep = keepChild && keepChild->GetBool();
    const Core::Property* ratioChild = settings.FindChild(GUI_EFFECT_WORK_RECT_ASPECT_RATIO);
    // Without a ratio the keep flag is not looked at either, so the item holds on to its present
    // mode.
    if (!ratioChild)
        return;
    const double ratio = ratioChild->GetDouble();
    // Written as a negation so that NaN is turned away too, which a test for ratio <= 0 would let
    // through.
    if (!(ratio > 0))
        return;
    // The ratio goes in before the flag, so that switching the flag on below fits the frame to the
    // new ratio and not to the previous one.
    if (!qFuzzyCompare(ratio, m_item->AspectRatio())) {
        m_item->SetAspectRatio(ratio);
        if (m_item->KeepAspectRatio())
            m_item->RestoreAspectRatio();
    }
    if (keep != m_item->KeepAspectRatio()) {
        m_item->SetKeepAspectRatio(keep);
        if (keep)
            m_item->RestoreAspectRatio();
    }
}
