/*
 * Keeps one text item in a graphics scene in step with the captions settings tree.
 * ChangeParameters reads the tree, hands the changed values to the item and then places its frame.
 * The frame is relative to the item's work rectangle, so SetWorkRect has to come first for the
 * caption to land in the right place. The last applied values are remembered in their serialised
 * form, so unchanged ones are not parsed or set again.
 */
#include "Effect/CaptionsEffectPresenter.h"

#include "core/CallStack.h"
#include "util/StringSerialization.h"
#include "widgets/SelectionFrameWidget.h"

#include <QGraphicsScene>

using namespace Brenic;

std::shared_ptr<IEffectPresenter> CaptionsEffectPresenter::CreatePresenter(QGraphicsScene* scene,
                                                                           Gui::ISelectionFrameEventHandler* handler)
{
    return std::make_shared<CaptionsEffectPresenter>(scene, handler);
}

CaptionsEffectPresenter::CaptionsEffectPresenter(QGraphicsScene* scene, Gui::ISelectionFrameEventHandler* handler)
    : m_scene(scene), m_item(new Gui::TextWatermarkItem(handler))
{
    if (m_scene)
        m_scene->addItem(m_item);
}

CaptionsEffectPresenter::~CaptionsEffectPresenter()
{
    // The item is taken out only if it still belongs to this scene. removeItem hands ownership
    // back, so the delete below is needed in either case.
    if (m_scene && m_item->scene() == m_scene)
        m_scene->removeItem(m_item);
    delete m_item;
}

GUIEffectId CaptionsEffectPresenter::GetEffectId() const
{
    return GUI_EFFECT_CAPTIONS;
}

bool CaptionsEffectPresenter::IsActive() const
{
    return !m_item->GetText().isEmpty() && m_playerMode;
}

void CaptionsEffectPresenter::SetWorkRect(const QRectF& rect)
{
    m_workRect = rect;
    m_item->SetWorkRect(rect);
}

void CaptionsEffectPresenter::SetFrameRect(const QRectF& rect)
{
    m_frameRect = rect;
    m_item->SetFrameInScene(rect);
}

void CaptionsEffectPresenter::ChangeParameters(const Core::Property& settings)
{
    // Outside player mode the tree is dropped and the remembered values stay as they were, so the
    // same tree passed again later still takes effect.
    if (!m_playerMode)
        return;
    // A missing key does not mean "unchanged": without a text key the text counts as empty, and a
    // caption "abc" shown so far is cleared.
    std::string text, font, fill, outline;
    long long transparency = 255;
    if (const Core::Property* p = settings.FindChild(GUI_EFFECT_CAPTIONS_TEXT))
        text = p->GetString();
    if (const Core::Property* p = settings.FindChild(GUI_EFFECT_CAPTIONS_FONT))
        font = p->GetString();
    if (const Core::Property* p = settings.FindChild(GUI_EFFECT_CAPTIONS_FILL_COLOR))
        fill = p->GetString();
    if (const Core::Property* p = settings.FindChild(GUI_EFFECT_CAPTIONS_OUTLINE_COLOR))
        outline = p->GetString();
    if (const Core::Property* p = settings.FindChild(GUI_EFFECT_CAPTIONS_TRANSPARENCY))
        transparency = p->GetInt64();
    // Checked before anything reaches the item, so a value such as 300 throws and leaves the
    // caption as it was.
    if (transparency < 0 || transparency > 255)
        throw AddStack(std::logic_error("Invalid transparency value"));
    ApplyParameters(text, font, fill, outline, int(transparency));
    QRectF relative;
    if (GetRectFromProperty(settings, relative))
        m_item->SetFrameInScene(FrameInWorkRect(relative, m_item->WorkRect()));
}

// Each remembered value is updated after its setter returns, so a value that fails to parse is
// tried again next time. The first call compares with empty strings and 255, the values a new
// presenter starts with.
void CaptionsEffectPresenter::ApplyParameters(const std::string& text, const std::string& font, const std::string& fill,
                                              const std::string& outline, int transparency)
{
    if (text != m_text) {
        m_item->SetText(QString::fromStdString(text));
        m_text = text;
    }
    if (font != m_font) {
        m_item->SetFont(Util::DeserializeFromString<QFont>(font));
        m_font = font;
    }
    if (fill != m_fill) {
        m_item->SetFillColor(Util::DeserializeFromString<QColor>(fill));
        m_fill = fill;
    }
    if (outline != m_outline) {
        m_item->SetOutlineColor(Util::DeserializeFromString<QColor>(outline));
        m_outline = outline;
    }
    if (transparency != m_transparency) {
        m_item->SetTransparency(transparency);
        m_transparency = transparency;
    }
}
