/*
 * Converts the captions settings tree into typed values and back. Initialize lays the keys it
 * finds over the present state, so a partial tree changes just those parts. GetSettings writes the
 * full set of caption keys on top of the foreign keys gathered earlier. The resolution takes no
 * part in either direction and has to be set separately.
 */
#include "Effect/CaptionsGenerator.h"

#include "Application/Constants.h"
#include "util/StringSerialization.h"

namespace Brenic {

namespace {

// Has to name the same keys that Initialize reads and GetSettings writes; a key left out here
// would be carried along in m_other as a foreign one.
bool IsCaptionKey(const std::string& name)
{
    for (const std::string* key :
         {&GUI_EFFECT_CAPTIONS_TEXT, &GUI_EFFECT_CAPTIONS_FONT, &GUI_EFFECT_CAPTIONS_FILL_COLOR,
          &GUI_EFFECT_CAPTIONS_OUTLINE_COLOR, &GUI_EFFECT_CAPTIONS_TRANSPARENCY, &GUI_EFFECT_SELECTION_FRAME_X,
          &GUI_EFFECT_SELECTION_FRAME_Y, &GUI_EFFECT_SELECTION_FRAME_WIDTH, &GUI_EFFECT_SELECTION_FRAME_HEIGHT}) {
        if (name == *key)
            return true;
    }
    return false;
}

} // namespace

CaptionsGenerator::CaptionsGenerator() : m_fill(Qt::white), m_outline(Qt::black), m_other(GUI_EFFECT_CAPTIONS) {}

void CaptionsGenerator::Initialize(const Core::Property& settings)
{
    // A property that is not a node has no keys to offer, so a fresh generator keeps its defaults
    // and its empty text.
    if (!settings.IsNode())
        return;
    // An absent key leaves its member alone. EffectController::ApplyRotationEffect relies on this
    // when it passes a tree with nothing but the frame.
    if (const Core::Property* p = settings.FindChild(GUI_EFFECT_CAPTIONS_TEXT))
        m_text = QString::fromStdString(p->GetString());
    if (const Core::Property* p = settings.FindChild(GUI_EFFECT_CAPTIONS_FONT))
        m_font = Util::DeserializeFromString<QFont>(p->GetString());
    if (const Core::Property* p = settings.FindChild(GUI_EFFECT_CAPTIONS_FILL_COLOR))
        m_fill = Util::DeserializeFromString<QColor>(p->GetString());
    if (const Core::Property* p = settings.FindChild(GUI_EFFECT_CAPTIONS_OUTLINE_COLOR))
        m_outline = Util::DeserializeFromString<QColor>(p->GetString());
    if (const Core::Property* p = settings.FindChild(GUI_EFFECT_CAPTIONS_TRANSPARENCY))
        m_transparency = int(p->GetInt64());
    const Core::Property* x = settings.FindChild(GUI_EFFECT_SELECTION_FRAME_X);
    const Core::Property* y = settings.FindChild(GUI_EFFECT_SELECTION_FRAME_Y);
    const Core::Property* w = settings.FindChild(GUI_EFFECT_SELECTION_FRAME_WIDTH);
    const Core::Property* h = settings.FindChild(GUI_EFFECT_SELECTION_FRAME_HEIGHT);
    // A partial frame is ignored as a whole: with x, y and width but no height, a fresh generator
    // stays at 0.1, 0.7, 0.8, 0.2.
    if (x && y && w && h)
        m_frame = QRectF(x->GetDouble(), y->GetDouble(), w->GetDouble(), h->GetDouble());
    for (const Core::Property& child : settings.GetChildren()) {
        if (!IsCaptionKey(child.GetName()))
            m_other.SetChild(child);
    }
}

Core::Property CaptionsGenerator::GetSettings() const
{
    // Starts from the foreign keys and writes the caption keys afterwards, so the current state
    // wins.
    Core::Property p = m_other;
    p.SetName(GUI_EFFECT_CAPTIONS);
    p.SetChildT(GUI_EFFECT_CAPTIONS_TEXT, m_text.toStdString());
    p.SetChildT(GUI_EFFECT_CAPTIONS_FONT, Util::SerializeToString(m_font));
    p.SetChildT(GUI_EFFECT_CAPTIONS_FILL_COLOR, Util::SerializeToString(m_fill));
    p.SetChildT(GUI_EFFECT_CAPTIONS_OUTLINE_COLOR, Util::SerializeToString(m_outline));
    p.SetChildT(GUI_EFFECT_CAPTIONS_TRANSPARENCY, (long long)m_transparency);
    p.SetChildT(GUI_EFFECT_SELECTION_FRAME_X, m_frame.x());
    p.SetChildT(GUI_EFFECT_SELECTION_FRAME_Y, m_frame.y());
    p.SetChildT(GUI_EFFECT_SELECTION_FRAME_WIDTH, m_frame.width());
    p.SetChildT(GUI_EFFECT_SELECTION_FRAME_HEIGHT, m_frame.height());
    return p;
}

} // namespace Brenic
