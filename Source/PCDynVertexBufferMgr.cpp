// Vertex and index buffers and their manager.
#include "PCDynVertexBufferMgr.h"

#include <algorithm>
#include <cstring>
#include <list>
#include <map>

#include "PCApp.h"
#include "PCRender.h"
#include "PCDriverStatic.h"
#include "PCStaticInit.h"

namespace
{
constexpr int32_t c_l_BufferErrorCode = 1002;

// A live buffer is in a live list or the map; once its last user leaves, it moves to the matching
// deleted list and waits for EndFrame. The quad buffer is in st_IndexBuffers as well as in its own
// pointer.
struct BufferMgr
{
    IDirect3DDevice9* pst_Device = nullptr;
    bool b_Bound = false;
    std::list<PCIndexBuffer*> st_IndexBuffers;
    std::list<PCIndexBuffer*> st_IndexDeleted;
    PCIndexBuffer* pst_QuadBuffer = nullptr;
    std::list<PCVertexBuffer*> st_Static;
    std::list<PCVertexBuffer*> st_StaticDeleted;
    // Keyed by vertex format alone, so users of one format share a buffer and have to agree on its
    // stride.
    std::map<uint32_t, PCDynVertexBuffer*> st_Dynamic;
    std::list<PCDynVertexBuffer*> st_DynamicDeleted;
};

BufferMgr& Mgr()
{
    return PCStaticObject<BufferMgr, PCStatic_DynVertexBufferMgr, true>::Get();
}

void BufferFailed(const char* method, const char* call, HRESULT hr)
{
    PCApp_ErrorCode = c_l_BufferErrorCode;
    PCRender_ReportError(method, call, hr);
}

// Writes two triangles for each group of four vertices. Quad 1 starts at vertex 4 and gets 4, 5, 6
// and 4, 6, 7. Indices have 16 bits, so 16384 quads, ending at vertex 65535, is the limit.
void FillQuads(PCIndexBuffer* b)
{
    uint16_t* p = b->GetCopy();
    const uint32_t quads = b->GetCount() / 6;
    for (uint32_t i = 0; i < quads; i++, p += 6)
    {
        const auto v = static_cast<uint16_t>(4 * i);
        p[0] = v;
        p[1] = static_cast<uint16_t>(v + 1);
        p[2] = static_cast<uint16_t>(v + 2);
        p[3] = v;
        p[4] = static_cast<uint16_t>(v + 2);
        p[5] = static_cast<uint16_t>(v + 3);
    }
    b->SetDirty();
}
} // namespace

void PCDynVertexBufferMgr_Make()
{
    Mgr();
}

// ---------------------------------------------------------------- vertex buffers

PCVertexBufferBase::PCVertexBufferBase(uint32_t capacity, uint32_t stride, uint32_t fvf)
    : m_auc_Copy(static_cast<size_t>(capacity) * stride), m_ul_Capacity(capacity), m_ul_Stride(stride), m_ul_FVF(fvf)
{
}

PCVertexBufferBase::~PCVertexBufferBase()
{
    ReleaseDeviceBuffer();
}

void PCVertexBufferBase::ReleaseDeviceBuffer()
{
    if (m_pst_Buffer)
        m_pst_Buffer->Release();
    m_pst_Buffer = nullptr;
}

// Without a device this fails quietly and reports no error; the system-memory copy stays usable.
// Being in the default pool, the buffer has to be released before a device reset.
bool PCVertexBufferBase::CreateDeviceBuffer(DWORD usage, const char* method)
{
    IDirect3DDevice9* d = PCDynVertexBufferMgr::GetDevice();
    if (!d)
        return false;
    const HRESULT hr =
        d->CreateVertexBuffer(m_ul_Stride * m_ul_Capacity, usage, m_ul_FVF, D3DPOOL_DEFAULT, &m_pst_Buffer, nullptr);
    if (FAILED(hr))
    {
        m_pst_Buffer = nullptr;
        BufferFailed(method, "IDirect3DDevice9::CreateVertexBuffer", hr);
        return false;
    }
    return true;
}

void PCDynVertexBuffer::Create(bool upload)
{
    if (m_pst_Buffer)
        return;
    if (!CreateDeviceBuffer(D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, "PCDynVertexBuffer::Init"))
        return;
    // New device memory holds nothing, so the write position starts over. With a count of zero,
    // the Flush below copies no vertices: a dynamic buffer has to be locked and filled again.
    m_ul_Start = m_ul_Position = m_ul_Count = 0;
    m_b_Pending = true;
    if (upload)
        Flush();
}

// Reserves n vertices in the system-memory copy and returns where to write them. The position
// moves on in Flush, so a second Lock without a Flush between may hand out the same range.
void* PCDynVertexBuffer::Lock(uint32_t n)
{
    if (m_ul_Capacity < n)
    {
        // Growing throws the old contents away. The old device buffer must go first, because
        // Create returns at once when one exists.
        ReleaseDeviceBuffer();
        m_auc_Copy.assign(static_cast<size_t>(n) * m_ul_Stride, 0);
        m_ul_Capacity = n;
        m_ul_Start = m_ul_Position = m_ul_Count = 0;
        Create(false);
    }
    // The range has to be contiguous, so it wraps when the tail is too short. With capacity 10,
    // position 8 and n 4, the end would be 12, and the range starts at 0 instead.
    if (m_ul_Position + n > m_ul_Capacity)
        m_ul_Position = 0;
    m_ul_Start = m_ul_Position;
    m_ul_Count = n;
    m_b_Pending = true;
    return m_auc_Copy.data() + static_cast<size_t>(m_ul_Start) * m_ul_Stride;
}

void PCDynVertexBuffer::Flush()
{
    if (!m_b_Pending)
        return;
    if (m_pst_Buffer && m_ul_Count)
    {
        // Past the start, the flag promises not to touch vertices the GPU may still be reading, so
        // there is no wait. At the start, discarding lets the driver hand out fresh memory, which
        // is what makes the wrap in Lock possible.
        const DWORD flags = m_ul_Start > 0 ? D3DLOCK_NOOVERWRITE | D3DLOCK_NOSYSLOCK : D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK;
        const size_t offset = static_cast<size_t>(m_ul_Start) * m_ul_Stride;
        const size_t bytes = static_cast<size_t>(m_ul_Count) * m_ul_Stride;
        void* p = nullptr;
        if (SUCCEEDED(m_pst_Buffer->Lock(static_cast<UINT>(offset), static_cast<UINT>(bytes), &p, flags)) && p)
        {
            std::memcpy(p, m_auc_Copy.data() + offset, bytes);
            m_pst_Buffer->Unlock();
        }
    }
    // The next Lock starts behind this range, so vertices of draws already issued stay intact
    // until the wrap.
    m_ul_Position += m_ul_Count;
    m_b_Pending = false;
}

void PCDynVertexBuffer::ReleaseRef()
{
    // The last user does not delete the buffer directly: while a device is bound, it stays alive
    // until a full EndFrame.
    if (--m_l_Users <= 0)
        PCDynVertexBufferMgr::QueueDeletion(this);
}

void PCVertexBuffer::Create(bool upload)
{
    if (m_pst_Buffer)
        return;
    if (!CreateDeviceBuffer(D3DUSAGE_WRITEONLY, "PCVertexBuffer::Init"))
        return;
    // A new device buffer needs the whole copy, which makes restoring after a reset possible
    // without the geometry's help.
    m_b_Pending = true;
    if (upload)
        Upload();
}

void PCVertexBuffer::Upload()
{
    if (!m_b_Pending || !m_pst_Buffer)
        return;
    void* p = nullptr;
    // Offset and size of zero lock the whole buffer, since the full copy is written each time.
    if (SUCCEEDED(m_pst_Buffer->Lock(0, 0, &p, D3DLOCK_NOSYSLOCK)) && p)
    {
        std::memcpy(p, m_auc_Copy.data(), m_auc_Copy.size());
        m_pst_Buffer->Unlock();
    }
    m_b_Pending = false;
}

void PCVertexBuffer::ReleaseRef()
{
    if (--m_l_Users <= 0)
        PCDynVertexBufferMgr::QueueDeletion(this);
}

// ---------------------------------------------------------------- index buffers

PCIndexBuffer::PCIndexBuffer(uint32_t count) : m_auw_Copy(count), m_ul_Count(count) {}

PCIndexBuffer::~PCIndexBuffer()
{
    ReleaseDeviceBuffer();
}

void PCIndexBuffer::ReleaseDeviceBuffer()
{
    if (m_pst_Buffer)
        m_pst_Buffer->Release();
    // Cleared so that a second release does nothing and Init can create the buffer again.
    m_pst_Buffer = nullptr;
}

void PCIndexBuffer::Init(bool upload)
{
    if (m_pst_Buffer)
        return;
    IDirect3DDevice9* d = PCDynVertexBufferMgr::GetDevice();
    if (!d)
        return;
    // Indices are 16 bits wide, hence two bytes for each.
    const HRESULT hr =
        d->CreateIndexBuffer(m_ul_Count * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &m_pst_Buffer, nullptr);
    if (FAILED(hr))
    {
        m_pst_Buffer = nullptr;
        BufferFailed("PCIndexBuffer::Init", "IDirect3DDevice9::CreateIndexBuffer", hr);
        return;
    }
    m_b_Dirty = true;
    if (upload)
        Upload();
}

void PCIndexBuffer::Upload()
{
    if (!m_b_Dirty || !m_pst_Buffer)
        return;
    void* p = nullptr;
    if (SUCCEEDED(m_pst_Buffer->Lock(0, 0, &p, D3DLOCK_NOSYSLOCK)) && p)
    {
        std::memcpy(p, m_auw_Copy.data(), m_auw_Copy.size() * 2);
        m_pst_Buffer->Unlock();
    }
    m_b_Dirty = false;
}

// Returns true when the buffer was enlarged. The old indices are then gone and the copy is zero,
// so the caller has to fill it again, as GetQuadIndexBuffer does.
bool PCIndexBuffer::Grow(uint32_t n)
{
    if (n <= m_ul_Count)
        return false;
    ReleaseDeviceBuffer();
    m_auw_Copy.assign(n, 0);
    m_ul_Count = n;
    Init(false);
    // Init returns early without a device and then leaves the flag alone, so it is set here in
    // either case.
    m_b_Dirty = true;
    return true;
}

void PCIndexBuffer::ReleaseRef()
{
    if (--m_l_Users <= 0)
        PCDynVertexBufferMgr::QueueDeletion(this);
}

// ---------------------------------------------------------------- static index lists

void PCStaticIndexList::Create(uint32_t triangles, const uint16_t* indices)
{
    ul_Triangles = triangles;
    // May be null when there is no device or no source, while the triangle count is kept all the
    // same.
    pst_Buffer = PCIndexBuffer_Create(triangles, indices);
}

void PCStaticIndexList::Destroy()
{
    if (pst_Buffer)
        pst_Buffer->ReleaseRef();
    pst_Buffer = nullptr;
    ul_Triangles = 0;
}

// ---------------------------------------------------------------- the manager

void PCDynVertexBufferMgr::SetDevice(IDirect3DDevice9* device)
{
    BufferMgr& m = Mgr();
    // The first device stays until Close; later calls are ignored, even with another pointer.
    if (m.b_Bound)
        return;
    m.b_Bound = true;
    m.pst_Device = device;
}

IDirect3DDevice9* PCDynVertexBufferMgr::GetDevice()
{
    return Mgr().pst_Device;
}

bool PCDynVertexBufferMgr::IsBound()
{
    return Mgr().b_Bound;
}

// Count and stride matter just when the format is first requested. An existing buffer comes back
// with one more user and its own capacity, which Lock enlarges when needed.
PCDynVertexBuffer* PCDynVertexBufferMgr::GetDynamicBuffer(uint32_t count, uint32_t stride, uint32_t fvf)
{
    BufferMgr& m = Mgr();
    auto it = m.st_Dynamic.find(fvf);
    if (it != m.st_Dynamic.end())
    {
        it->second->AddUser();
        return it->second;
    }
    auto* b = new PCDynVertexBuffer(count, stride, fvf);
    b->Create(false);
    m.st_Dynamic[fvf] = b;
    return b;
}

PCDynVertexBuffer* PCDynVertexBufferMgr::PeekDynamicBuffer(uint32_t fvf)
{
    BufferMgr& m = Mgr();
    auto it = m.st_Dynamic.find(fvf);
    return it != m.st_Dynamic.end() ? it->second : nullptr;
}

PCVertexBuffer* PCDynVertexBufferMgr::CreateBuffer(uint32_t count, uint32_t stride, uint32_t fvf)
{
    BufferMgr& m = Mgr();
    // Unlike dynamic and index buffers, which are made without a device too, a static buffer is
    // refused here, so callers have to handle null.
    if (!m.pst_Device)
        return nullptr;
    auto* b = new PCVertexBuffer(count, stride, fvf);
    b->Create(false);
    m.st_Static.push_back(b);
    return b;
}

PCVertexBuffer* PCDynVertexBufferMgr::CreateBuffer(const PCVertexBufferDesc& desc)
{
    return CreateBuffer(desc.m_ulCount, desc.m_ulStride, desc.m_ulUsage);
}

PCIndexBuffer* PCDynVertexBufferMgr::CreateIndexBuffer(uint32_t count)
{
    auto* b = new PCIndexBuffer(count);
    b->Init(false);
    Mgr().st_IndexBuffers.push_back(b);
    return b;
}

// One shared buffer serves requests of different sizes and grows to the largest. The pattern for
// few quads is the beginning of the pattern for many, so a smaller request can use it as it is.
// The caller has to upload it before drawing.
PCIndexBuffer* PCDynVertexBufferMgr::GetQuadIndexBuffer(uint32_t quads)
{
    BufferMgr& m = Mgr();
    const uint32_t n = 6 * quads;
    if (!m.pst_QuadBuffer)
    {
        m.pst_QuadBuffer = CreateIndexBuffer(n);
        // The manager's own use, counted on top of the creation reference; OnLostDevice gives both
        // back.
        m.pst_QuadBuffer->AddUser();
        FillQuads(m.pst_QuadBuffer);
    }
    else if (m.pst_QuadBuffer->GetCount() < n)
    {
        m.pst_QuadBuffer->Grow(n);
        FillQuads(m.pst_QuadBuffer);
    }
    return m.pst_QuadBuffer;
}

void PCDynVertexBufferMgr::QueueDeletion(PCDynVertexBuffer* buffer)
{
    BufferMgr& m = Mgr();
    auto it = m.st_Dynamic.find(buffer->GetFVF());
    // The map may hold a different buffer under the same format, and that one must stay.
    if (it != m.st_Dynamic.end() && it->second == buffer)
        m.st_Dynamic.erase(it);
    if (!m.b_Bound)
        delete buffer; // no frame will end any more
    else
        m.st_DynamicDeleted.push_back(buffer);
}

void PCDynVertexBufferMgr::QueueDeletion(PCVertexBuffer* buffer)
{
    BufferMgr& m = Mgr();
    // Leaving the live list first keeps a reset from rebuilding a buffer that waits for deletion.
    m.st_Static.remove(buffer);
    if (!m.b_Bound)
        delete buffer;
    else
        m.st_StaticDeleted.push_back(buffer);
}

void PCDynVertexBufferMgr::QueueDeletion(PCIndexBuffer* buffer)
{
    BufferMgr& m = Mgr();
    m.st_IndexBuffers.remove(buffer);
    // Forgetting the pointer makes the next quad request build a new buffer instead of using a
    // dying one.
    if (m.pst_QuadBuffer == buffer)
        m.pst_QuadBuffer = nullptr;
    if (!m.b_Bound)
        buffer->Destroy();
    else
        m.st_IndexDeleted.push_back(buffer);
}

// Destroys what was queued. Dynamic buffers go just on a full call; otherwise they wait in their
// list.
void PCDynVertexBufferMgr::EndFrame(bool full)
{
    BufferMgr& m = Mgr();
    for (PCVertexBuffer* b : m.st_StaticDeleted)
        delete b;
    m.st_StaticDeleted.clear();
    for (PCIndexBuffer* b : m.st_IndexDeleted)
        b->Destroy();
    m.st_IndexDeleted.clear();
    if (full)
    {
        for (PCDynVertexBuffer* b : m.st_DynamicDeleted)
            delete b;
        m.st_DynamicDeleted.clear();
    }
}

void PCDynVertexBufferMgr::RewindDynamicBuffers()
{
    for (auto& e : Mgr().st_Dynamic)
        e.second->Rewind();
}

void PCDynVertexBufferMgr::OnLostDevice()
{
    BufferMgr& m = Mgr();
    if (!m.b_Bound)
        return;
    // The quad buffer goes whole (its creation reference and the manager's),
    // so that each reset does not leave one behind; the next request builds
    // it again.
    PCIndexBuffer* quads = m.pst_QuadBuffer;
    m.pst_QuadBuffer = nullptr;
    // The count can still be read after the last release, because a bound manager queues the
    // buffer instead of deleting it. EndFrame below then destroys it.
    while (quads && quads->GetUsers() > 0)
        quads->ReleaseRef();
    // Queued buffers have left the live lists, so the loops below would miss them and their device
    // memory would block the reset.
    EndFrame(true);
    for (PCIndexBuffer* b : m.st_IndexBuffers)
        b->ReleaseDeviceBuffer();
    for (PCVertexBuffer* b : m.st_Static)
        b->ReleaseDeviceBuffer();
    for (auto& e : m.st_Dynamic)
        e.second->ReleaseDeviceBuffer();
}

void PCDynVertexBufferMgr::OnResetDevice()
{
    BufferMgr& m = Mgr();
    if (!m.b_Bound)
        return;
    for (PCIndexBuffer* b : m.st_IndexBuffers)
        b->Init(true);
    // Static and index buffers are filled again from their copies. Dynamic ones come back empty,
    // since their vertices are written anew for drawing.
    for (PCVertexBuffer* b : m.st_Static)
        b->Create(true);
    for (auto& e : m.st_Dynamic)
        e.second->Create(false);
}

void PCDynVertexBufferMgr::Close()
{
    BufferMgr& m = Mgr();
    // Has to run while b_Bound is still true, as it returns at once otherwise and the device
    // buffers would remain.
    OnLostDevice();
    // Static and index buffers belong to the geometries that made them, which
    // may release them after the driver has closed: they stay until then,
    // without their device buffers.
    for (auto& e : m.st_Dynamic)
        delete e.second;
    m.st_Dynamic.clear();
    m.pst_QuadBuffer = nullptr;
    // From here on, a geometry that releases its last reference deletes the buffer immediately, as
    // no EndFrame is expected to do it.
    m.b_Bound = false;
    m.pst_Device = nullptr;
}

void* PCDynVertexBufferMgr::Lock(PCVertexBuffer* buffer)
{
    // Gives the system-memory copy, not device memory, so it works while the device is lost. The
    // changes reach the device at the next Upload after Unlock.
    return buffer ? buffer->GetCopy() : nullptr;
}

void PCDynVertexBufferMgr::Unlock(PCVertexBuffer* buffer)
{
    if (buffer)
        buffer->MarkPending();
}

void PCDynVertexBufferMgr::ReleaseBuffer(PCVertexBuffer* buffer)
{
    if (buffer)
        buffer->ReleaseRef();
}

PCStreamBuffer* PCVertexBuffer_Stream(PCVertexBuffer* buffer)
{
    return buffer;
}

// Copies three 16-bit indices per triangle: 2 triangles make 6 indices and 12 bytes. The source
// can be freed afterwards, since the buffer keeps its own copy.
PCIndexBuffer* PCIndexBuffer_Create(uint32_t triangles, const uint16_t* source)
{
    if (!PCDynVertexBufferMgr::GetDevice() || !source)
        return nullptr;
    PCIndexBuffer* b = PCDynVertexBufferMgr::CreateIndexBuffer(3 * triangles);
    std::memcpy(b->GetCopy(), source, static_cast<size_t>(triangles) * 6);
    b->SetDirty();
    b->Upload();
    return b;
}

void PCIndexBuffer_Release(PCIndexBuffer* buffer)
{
    if (buffer)
        buffer->ReleaseRef();
}
