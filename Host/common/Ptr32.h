// A 4-byte address field. Engine records keep object addresses in 32 bits;
// every engine address lives below 4 GB, so a field converts to and from a
// real pointer, and refuses any address that does not fit.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <type_traits>

namespace host
{
[[noreturn]] inline void Ptr32_Overflow(const void* p)
{
    std::fprintf(stderr, "Address %p does not fit a 4-byte field\n", p);
    std::abort();
}

// Converts an address to its 4-byte form; aborts when it lies above 4 GB.
inline uint32_t Addr32(const void* p)
{
    const uintptr_t u = reinterpret_cast<uintptr_t>(p);
    if (u > 0xFFFFFFFFu)
        Ptr32_Overflow(p);
    return static_cast<uint32_t>(u);
}

template <class T> inline T* FromAddr32(uint32_t value)
{
    return reinterpret_cast<T*>(static_cast<uintptr_t>(value));
}
} // namespace host

template <class T> class Ptr32
{
public:
    // Values with a meaning of their own instead of an address.
    static constexpr uint32_t None = 0;
    static constexpr uint32_t MainActor = 1;
    static constexpr uint32_t SecondActor = 2;
    static constexpr uint32_t Invalid = 0xFFFFFFFFu;

    Ptr32() = default;
    Ptr32(std::nullptr_t) {}
    Ptr32(T* p) : m_value(host::Addr32(p)) {}

    static Ptr32 FromRaw(uint32_t value)
    {
        Ptr32 r;
        r.m_value = value;
        return r;
    }

    uint32_t Raw() const { return m_value; }
    bool IsNull() const { return m_value == None; }
    // 1, 2 and -1 stand for something other than an address.
    bool IsSpecial() const { return m_value == MainActor || m_value == SecondActor || m_value == Invalid; }

    T* Get() const { return host::FromAddr32<T>(m_value); }
    T* operator->() const { return Get(); }
    // A template so that Ptr32<void> stays usable for untyped slots.
    template <class U = T>
        requires(!std::is_void_v<U>)
    U& operator*() const
    {
        return *Get();
    }
    operator T*() const { return Get(); }
    explicit operator bool() const { return m_value != None; }

    Ptr32& operator=(T* p)
    {
        m_value = host::Addr32(p);
        return *this;
    }

    friend bool operator==(Ptr32 a, Ptr32 b) { return a.m_value == b.m_value; }

private:
    uint32_t m_value = 0;
};

static_assert(sizeof(Ptr32<int>) == 4);
static_assert(sizeof(Ptr32<void>) == 4);
static_assert(std::is_trivially_copyable_v<Ptr32<int>>);
