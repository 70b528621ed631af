// The little of COM that the platform stand-ins share: result codes, GUIDs
// and the IUnknown base with its reference count.
#pragma once

#include <cstdint>
#include <cstring>

#ifndef VAREK_COM_BASICS
#define VAREK_COM_BASICS

// Signed, so that codes with the top bit set are negative, which is what SUCCEEDED and FAILED
// test.
typedef int32_t HRESULT;

#ifndef S_OK
#define S_OK static_cast<HRESULT>(0)
#define S_FALSE static_cast<HRESULT>(1)
#define E_NOINTERFACE static_cast<HRESULT>(0x80004002u)
#define E_POINTER static_cast<HRESULT>(0x80004003u)
#define E_FAIL static_cast<HRESULT>(0x80004005u)
#define E_OUTOFMEMORY static_cast<HRESULT>(0x8007000Eu)
#define E_INVALIDARG static_cast<HRESULT>(0x80070057u)
#define E_NOTIMPL static_cast<HRESULT>(0x80004001u)
#define CLASS_E_NOAGGREGATION static_cast<HRESULT>(0x80040110u)
#endif

// S_FALSE is 1 and so counts as success; E_FAIL, 0x80004005, turns negative in the cast and counts
// as failure.
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)

typedef struct _GUID
{
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
} GUID;
typedef GUID IID;
typedef const GUID& REFGUID;
typedef const IID& REFIID;
typedef GUID* LPGUID;
typedef const GUID* LPCGUID;

// Comparing bytes works because the fields take 4 + 2 + 2 + 8 = 16 bytes and leave no padding.
inline bool operator==(const GUID& a, const GUID& b)
{
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}
inline bool operator!=(const GUID& a, const GUID& b)
{
    return !(a == b);
}

struct IUnknown
{
    virtual HRESULT QueryInterface(REFIID riid, void** object) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

protected:
    // Being protected, it keeps outside code from deleting through an IUnknown pointer; references
    // are given up with Release.
    virtual ~IUnknown() = default;
};
typedef IUnknown* LPUNKNOWN;

inline constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

#endif
