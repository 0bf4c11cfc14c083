// The model of one effect while it is edited: a small self-counted object per effect kind, held by
// IEffectItem::SP. Each item turns its state into a Core::Property tree named by its effect id
// (GetSettings) and takes such trees back (UpdateSettings): full trees of its own, the partial
// trees of a settings page, and the trees made from an item's stored filters.
#pragma once

#include "Application/Constants.h"
#include "core/Property.h"
#include "core/RefCount.h"
#include "proc/FilterSettings.h"

#include <atomic>
#include <string>

namespace Brenic {

class IEffectItem : public virtual IRefCountable {
public:
    using SP = boost::intrusive_ptr<IEffectItem>;

    // A new item for the effect id (compared byte for byte); an unknown id gives EffectItemNone.
    static SP Create(std::string effectId);

    ~IEffectItem() override = default;
    IEffectItem(const IEffectItem&) = delete;
    IEffectItem& operator=(const IEffectItem&) = delete;

    long AddRef() const final { return ++m_refCount; }
    long GetRefCount() const final { return m_refCount.load(); }
    // Deletes the item when the last reference goes; returns the count left.
    long Release() const final
    {
        const long left = --m_refCount;
        if (left == 0)
            delete this;
        return left;
    }

    virtual bool UpdateSettings(const Core::Property& settings) = 0;
    // Only the trim and the subtitles items take a settings record; the others throw
    // std::logic_error "not implemented" (EffectItemNone answers false).
    virtual bool UpdateSettings(const Proc::Settings& settings) = 0;
    virtual GUIEffectId EffectId() const = 0;
    virtual Core::Property GetSettings() const = 0;
    virtual void ResetEffect() = 0;
    virtual bool operator==(const IEffectItem& other) const = 0;
    bool operator!=(const IEffectItem& other) const { return !(*this == other); }

protected:
    IEffectItem() = default;
    // The "not implemented" answer of items that take no settings records.
    [[noreturn]] static void ThrowNotImplemented();

private:
    mutable std::atomic<long> m_refCount{0};
};

namespace EffectGeometry {

// p and q are equal within the doubles' precision: |p - q| * 1e12 <= min(|p|, |q|), so two zeros
// are equal and a zero never equals a non-zero.
bool FuzzyEqual(double p, double q);
// Reads an int64 (or a double, as the overlay writes sizes) child.
long long ReadInteger(const Core::Property& child);

} // namespace EffectGeometry

} // namespace Brenic
