/*
 * Holds a rotation and two flip flags and folds incoming trees into them: a rotation is added to
 * the present one, while flips replace the old ones. GetSettings writes the rotation reached so
 * far, so feeding its output back into the same item turns the picture further. Only an item still
 * at 0 reproduces a stored rotation this way.
 */
#include "Effect/EffectItemRotate.h"

namespace Brenic {

EffectItemRotate::EffectItemRotate(Proc::SettingsEffectTranspose::Rotation rotation)
{
    // The remainder takes the sign of the dividend, so 4 is added and the remainder taken again:
    // -1 stays -1, then becomes 3, and 6 becomes 2.
    transposeSettings.rotation = (rotation % 4 + 4) % 4;
}

bool EffectItemRotate::UpdateSettings(const Core::Property& settings)
{
    // The rotation in a tree is a step on from the present one, not an angle.
    if (const Core::Property* transpose = settings.FindChild(Proc::SettingsEffectTranspose::CLASS_ID)) {
        const int steps = Proc::Property2SettingsTranspose(*transpose).rotation;
        for (int i = 0; i < steps; ++i)
            transposeSettings.AddAngle90();
    }
    // Without a flip child the present flips stay.
    if (const Core::Property* flip = settings.FindChild(Proc::SettingsEffectFlip::CLASS_ID))
        flipSettings = Proc::Property2SettingsFlip(*flip);
    return true;
}

bool EffectItemRotate::UpdateSettings(const Proc::Settings&)
{
    ThrowNotImplemented();
}

Core::Property EffectItemRotate::GetSettings() const
{
    Core::Property p(GUI_EFFECT_ROTATE);
    p.SetChild(Proc::Settings2Property(transposeSettings));
    p.SetChild(Proc::Settings2Property(flipSettings));
    return p;
}

void EffectItemRotate::ResetEffect()
{
    transposeSettings = Proc::SettingsEffectTranspose();
    flipSettings = Proc::SettingsEffectFlip();
}

bool EffectItemRotate::operator==(const IEffectItem& other) const
{
    if (other.EffectId() != EffectId())
        return false;
    const auto& b = dynamic_cast<const EffectItemRotate&>(other);
    return flipSettings == b.flipSettings && transposeSettings == b.transposeSettings;
}

} // namespace Brenic
