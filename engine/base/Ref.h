#pragma once
// Intrusive reference counting for engine and game objects.
//
// Ownership: a RefPtr holds one reference; the object is destroyed when the last
// reference goes. Parents hold RefPtrs to their children, managers to their objects.
// Raw pointers to Ref objects are non-owning (back pointers, callback arguments).
#include <cassert>
#include <cstddef>
#include <utility>

namespace eng {

class Ref {
public:
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref() = default;

    void retain() const { ++m_refCount; }
    void release() const {
        assert(m_refCount > 0);
        if (--m_refCount == 0) delete this;
    }
    int referenceCount() const { return m_refCount; }

private:
    mutable int m_refCount = 0;
};

template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    RefPtr(T* p) : m_p(p) { if (m_p) m_p->retain(); }
    RefPtr(const RefPtr& o) : m_p(o.m_p) { if (m_p) m_p->retain(); }
    RefPtr(RefPtr&& o) noexcept : m_p(o.m_p) { o.m_p = nullptr; }
    template <class U>
    RefPtr(const RefPtr<U>& o) : m_p(o.get()) { if (m_p) m_p->retain(); }
    ~RefPtr() { if (m_p) m_p->release(); }

    RefPtr& operator=(RefPtr o) noexcept { std::swap(m_p, o.m_p); return *this; }

    T* get() const { return m_p; }
    T* operator->() const { assert(m_p); return m_p; }
    T& operator*() const { assert(m_p); return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    operator T*() const { return m_p; }
    void reset() { RefPtr().swap(*this); }
    void swap(RefPtr& o) noexcept { std::swap(m_p, o.m_p); }

private:
    T* m_p = nullptr;
};

// Creates a reference-counted object owned by the returned pointer.
template <class T, class... Args>
RefPtr<T> makeRef(Args&&... args) {
    return RefPtr<T>(new T(std::forward<Args>(args)...));
}

template <class T, class U>
RefPtr<T> refCast(const RefPtr<U>& p) {
    return RefPtr<T>(dynamic_cast<T*>(p.get()));
}

} // namespace eng
