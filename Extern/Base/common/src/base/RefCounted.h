// Intrusive reference counting: mounts and devices of the file system, the
// outputs of the error manager. A device is counted by the files it opened,
// which live on any thread, so counts are atomic.
#pragma once

#include <atomic>
#include <cstdint>

class RefCounted
{
public:
    RefCounted() = default;
    RefCounted(const RefCounted&) : m_i32_RefCount(0) {}
    RefCounted& operator=(const RefCounted&) { return *this; }
    virtual ~RefCounted() = default;

    void AddRef() { m_i32_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Drops one reference; the last one destroys the object.
    void Release()
    {
        if (m_i32_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    int32_t GetRefCount() const { return m_i32_RefCount.load(std::memory_order_relaxed); }

private:
    std::atomic<int32_t> m_i32_RefCount{0};
};

// Like RefCounted, but the object is deleted at count 0 only when its flag is
// set, so it may also live embedded in another object.
class FlaggedRefCounted
{
public:
    explicit FlaggedRefCounted(bool deleteWhenUnreferenced) : m_bDeleteWhenUnreferenced(deleteWhenUnreferenced) {}
    FlaggedRefCounted(const FlaggedRefCounted&) = delete;
    FlaggedRefCounted& operator=(const FlaggedRefCounted&) = delete;
    virtual ~FlaggedRefCounted() = default;

    void AddRef() { ++m_i32_RefCount; }
    void Release()
    {
        if (--m_i32_RefCount == 0 && m_bDeleteWhenUnreferenced)
            delete this;
    }
    int32_t GetRefCount() const { return m_i32_RefCount; }

private:
    int32_t m_i32_RefCount = 0;
    uint8_t m_bDeleteWhenUnreferenced;
};

// Holds one reference to a RefCounted object while it is not null.
template <class T> class RefPtr
{
public:
    RefPtr() = default;
    RefPtr(T* p) : m_p(p)
    {
        if (m_p)
            m_p->AddRef();
    }
    RefPtr(const RefPtr& other) : RefPtr(other.m_p) {}
    RefPtr(RefPtr&& other) noexcept : m_p(other.m_p) { other.m_p = nullptr; }
    ~RefPtr() { Release(); }

    RefPtr& operator=(T* p)
    {
        if (p != m_p)
        {
            // Take the new reference first: p may be kept alive only through the old one.
            if (p)
                p->AddRef();
            T* old = m_p;
            m_p = p;
            if (old)
                old->Release();
        }
        return *this;
    }
    RefPtr& operator=(const RefPtr& other) { return *this = other.m_p; }
    RefPtr& operator=(RefPtr&& other) noexcept
    {
        if (this != &other)
        {
            T* old = m_p;
            m_p = other.m_p;
            other.m_p = nullptr;
            if (old)
                old->Release();
        }
        return *this;
    }

    void Release()
    {
        T* old = m_p;
        m_p = nullptr;
        if (old)
            old->Release();
    }

    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    T* m_p = nullptr;
};
