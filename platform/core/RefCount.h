// Self-counted engine objects held by SP (boost::intrusive_ptr). Counts are atomic: engine
// objects are made and released on worker threads too.
#pragma once

#include <atomic>
#include <boost/intrusive_ptr.hpp>

namespace Brenic {

class IRefCountable {
public:
    virtual long AddRef() const = 0;
    virtual long Release() const = 0;
    virtual long GetRefCount() const = 0;

protected:
    virtual ~IRefCountable() = default;
};

inline void intrusive_ptr_add_ref(const IRefCountable* p) { p->AddRef(); }
inline void intrusive_ptr_release(const IRefCountable* p) { p->Release(); }

// Implements the counting for an interface derived from IRefCountable; deletes itself at zero.
template <class Base = IRefCountable>
class RefCountImpl : public Base {
public:
    template <class... Args>
    explicit RefCountImpl(Args&&... args) : Base(std::forward<Args>(args)...) {}

    long AddRef() const override { return ++m_count; }
    long Release() const override
    {
        const long left = --m_count;
        if (left == 0)
            delete this;
        return left;
    }
    long GetRefCount() const override { return m_count.load(); }

private:
    mutable std::atomic<long> m_count{0};
};

template <class T>
using SP = boost::intrusive_ptr<T>;

template <class T, class... Args>
SP<T> MakeSP(Args&&... args)
{
    return SP<T>(new RefCountImpl<T>(std::forward<Args>(args)...));
}

} // namespace Brenic
