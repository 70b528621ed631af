// A device over the real one that records the buffers it makes, their locks
// and releases, and can be told to refuse buffer creation.
#pragma once

#include <memory>
#include <vector>

#include "ForwardingDevice.h"
#include "PCApp.h"

// Shared by a buffer and the device that made it, so a test can still read it after the buffer has
// deleted itself.
struct BufferRecord
{
    struct Lock
    {
        // As passed by the caller: a size of 0 is kept as 0, not resolved to the rest of the
        // buffer.
        UINT offset, size;
        DWORD flags;
    };
    UINT length = 0;
    DWORD usage = 0;
    bool index = false;
    bool released = false;
    std::vector<Lock> locks;
    std::vector<uint8_t> lastUnlocked; // the buffer's bytes after its last unlock
};

// Wraps a vertex or index buffer of the real device.
template <typename Interface, typename Desc>
class RecordingBuffer : public Interface
{
public:
    // Takes over the caller's single reference to the inner buffer and gives it up when the
    // wrapper's own count reaches 0.
    RecordingBuffer(Interface* inner, std::shared_ptr<BufferRecord> record) : m_inner(inner), m_record(record) {}
    HRESULT QueryInterface(REFIID iid, void** out) override { return m_inner->QueryInterface(iid, out); }
    // Counts on the wrapper alone; the inner buffer's count is not touched.
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        // Kept in a local because the members are gone after the delete.
        const ULONG left = --m_refs;
        if (left == 0)
        {
            m_record->released = true;
            m_inner->Release();
            delete this;
        }
        return left;
    }
    HRESULT GetDevice(IDirect3DDevice9** d) override { return m_inner->GetDevice(d); }
    D3DRESOURCETYPE GetType() override { return m_inner->GetType(); }
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override
    {
        // Recorded before the call is forwarded, so a lock that the inner buffer refuses is listed
        // too.
        m_record->locks.push_back({offset, size, flags});
        m_lockOffset = offset;
        // A size of 0 means up to the end: in a buffer of 112 bytes, offset 28 leaves 84.
        m_lockSize = size ? size : m_record->length - offset;
        const HRESULT hr = m_inner->Lock(offset, size, data, flags);
        m_data = static_cast<uint8_t*>(*data);
        return hr;
    }
    HRESULT Unlock() override
    {
        // The bytes must be copied before the inner unlock, after which the pointer is no longer
        // valid. Only the locked span is kept: three vertices of 28 bytes give 84 bytes, whatever
        // the buffer's length.
        if (m_data)
            m_record->lastUnlocked.assign(m_data, m_data + m_lockSize);
        m_data = nullptr;
        return m_inner->Unlock();
    }
    HRESULT GetDesc(Desc* d) override { return m_inner->GetDesc(d); }

    // Public so that BufferDevice can hand the real buffer to the real device.
    Interface* m_inner;

private:
    std::shared_ptr<BufferRecord> m_record;
    ULONG m_refs = 1;
    uint8_t* m_data = nullptr;
    UINT m_lockOffset = 0, m_lockSize = 0;
};

class BufferDevice : public ForwardingDevice
{
public:
    using ForwardingDevice::ForwardingDevice;

    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** out,
                               HANDLE* shared) override
    {
        // A refusal happens before the real device is asked, so it leaves no record and does not
        // touch the output pointer.
        if (m_refuse)
            return E_OUTOFMEMORY;
        IDirect3DVertexBuffer9* inner = nullptr;
        const HRESULT hr = m_pst_Inner->CreateVertexBuffer(length, usage, fvf, pool, &inner, shared);
        return Wrap<D3DVERTEXBUFFER_DESC>(hr, inner, length, usage, false, out);
    }
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool, IDirect3DIndexBuffer9** out,
                              HANDLE* shared) override
    {
        if (m_refuse)
            return E_OUTOFMEMORY;
        IDirect3DIndexBuffer9* inner = nullptr;
        const HRESULT hr = m_pst_Inner->CreateIndexBuffer(length, usage, format, pool, &inner, shared);
        return Wrap<D3DINDEXBUFFER_DESC>(hr, inner, length, usage, true, out);
    }
    HRESULT SetStreamSource(UINT n, IDirect3DVertexBuffer9* b, UINT offset, UINT stride) override
    {
        // The real device must be given its own buffer, not the wrapper. The cast is unchecked, so
        // a non-null buffer must have been created by this class; null is passed on to unbind the
        // stream.
        auto* w = static_cast<RecordingBuffer<IDirect3DVertexBuffer9, D3DVERTEXBUFFER_DESC>*>(b);
        return m_pst_Inner->SetStreamSource(n, w ? w->m_inner : nullptr, offset, stride);
    }
    HRESULT SetIndices(IDirect3DIndexBuffer9* b) override
    {
        // The same unwrapping, and the same precondition, as for vertex streams.
        auto* w = static_cast<RecordingBuffer<IDirect3DIndexBuffer9, D3DINDEXBUFFER_DESC>*>(b);
        return m_pst_Inner->SetIndices(w ? w->m_inner : nullptr);
    }

    // Read at each creation, so a test can switch it at any time; existing buffers are unaffected.
    bool m_refuse = false;
    // In order of creation. Releasing a buffer marks its record but does not remove it, so indexes
    // stay valid until a test clears the list.
    std::vector<std::shared_ptr<BufferRecord>> m_buffers;

private:
    template <typename Desc, typename Interface>
    HRESULT Wrap(HRESULT hr, Interface* inner, UINT length, DWORD usage, bool index, Interface** out)
    {
        // A failed creation returns the device's code and adds no record, so the list counts only
        // buffers that were really made.
        if (FAILED(hr))
            return hr;
        auto r = std::make_shared<BufferRecord>();
        r->length = length;
        r->usage = usage;
        r->index = index;
        m_buffers.push_back(r);
        *out = new RecordingBuffer<Interface, Desc>(inner, r);
        return hr;
    }
};
