// Vertex and index buffers. Each keeps a system-memory copy of its content,
// so that it survives a lost device and locks of the device buffer are a
// plain copy.
#pragma once

#include <cstdint>
#include <vector>

#include "DRVbuffers.h"
#include "PCStream.h"
#include "d3d9.h"

// What the three vertex buffer kinds share.
class PCVertexBufferBase : public PCStreamBuffer
{
public:
    ~PCVertexBufferBase() override;
    // Makes the device buffer; with `upload`, sends the copy at once.
    virtual void Create(bool upload) = 0;
    void ReleaseDeviceBuffer();
    // Sends what the copy holds that the device buffer does not.
    virtual void Upload() = 0;
    // One user less; the last one queues the buffer for deletion.
    virtual void ReleaseRef() = 0;

    IDirect3DVertexBuffer9* GetBuffer() const { return m_pst_Buffer; }
    uint8_t* GetCopy() { return m_auc_Copy.data(); }
    uint32_t GetCapacity() const { return m_ul_Capacity; }
    UINT GetStride() const override { return m_ul_Stride; }
    // Pending content goes to the device buffer first.
    IDirect3DVertexBuffer9* PrepareStream() override
    {
        Upload();
        return m_pst_Buffer;
    }
    uint32_t GetFVF() const { return m_ul_FVF; }
    bool IsPending() const { return m_b_Pending; }
    int32_t GetUsers() const { return m_l_Users; }
    void AddUser() { m_l_Users++; }

protected:
    PCVertexBufferBase(uint32_t capacity, uint32_t stride, uint32_t fvf);
    // Creates the device buffer with `usage`; a failure sets error 1002.
    bool CreateDeviceBuffer(DWORD usage, const char* method);

    IDirect3DVertexBuffer9* m_pst_Buffer = nullptr;
    std::vector<uint8_t> m_auc_Copy;
    uint32_t m_ul_Capacity;
    uint32_t m_ul_Stride;
    uint32_t m_ul_FVF;
    bool m_b_Pending = false;
    int32_t m_l_Users = 1;
};

// Vertices written every frame: appended with no-overwrite locks, restarted
// with a discard lock.
class PCDynVertexBuffer : public PCVertexBufferBase
{
public:
    PCDynVertexBuffer(uint32_t capacity, uint32_t stride, uint32_t fvf) : PCVertexBufferBase(capacity, stride, fvf) {}
    void Create(bool upload) override;
    void Upload() override { Flush(); }
    void ReleaseRef() override;
    // Space for n vertices in the copy; the draw's base vertex is GetStart().
    void* Lock(uint32_t n);
    void Flush();
    // The next frame starts writing at vertex 0.
    void Rewind() { m_ul_Start = m_ul_Position = m_ul_Count = 0; }

    uint32_t GetStart() const { return m_ul_Start; }
    uint32_t GetPosition() const { return m_ul_Position; }
    uint32_t GetCount() const { return m_ul_Count; }

private:
    uint32_t m_ul_Start = 0;
    uint32_t m_ul_Position = 0;
    uint32_t m_ul_Count = 0;
};

// Static vertices the graphics library fills once.
class PCVertexBuffer : public PCVertexBufferBase
{
public:
    PCVertexBuffer(uint32_t capacity, uint32_t stride, uint32_t fvf) : PCVertexBufferBase(capacity, stride, fvf) {}
    void Create(bool upload) override;
    void Upload() override;
    void ReleaseRef() override;
    // The caller wrote into the copy.
    void MarkPending() { m_b_Pending = true; }
};

// 16-bit indices.
class PCIndexBuffer
{
public:
    explicit PCIndexBuffer(uint32_t count);
    ~PCIndexBuffer();
    void Init(bool upload);
    void Upload();
    // Whether it had to grow to n indices.
    bool Grow(uint32_t n);
    void ReleaseRef();
    void ReleaseDeviceBuffer();
    void Destroy() { delete this; }

    IDirect3DIndexBuffer9* GetBuffer() const { return m_pst_Buffer; }
    uint16_t* GetCopy() { return m_auw_Copy.data(); }
    uint32_t GetCount() const { return m_ul_Count; }
    bool IsDirty() const { return m_b_Dirty; }
    void SetDirty() { m_b_Dirty = true; }
    int32_t GetUsers() const { return m_l_Users; }
    void AddUser() { m_l_Users++; }

private:
    IDirect3DIndexBuffer9* m_pst_Buffer = nullptr;
    std::vector<uint16_t> m_auw_Copy;
    uint32_t m_ul_Count;
    bool m_b_Dirty = true;
    int32_t m_l_Users = 1;
};

// The triangle list of one element, drawn from the current streams.
struct PCStaticIndexList
{
    uint32_t ul_Triangles = 0;
    PCIndexBuffer* pst_Buffer = nullptr;

    void Create(uint32_t triangles, const uint16_t* indices);
    // 1 on success, 0 when the device failed.
    int32_t Draw(IDirect3DDevice9* device);
    // Applies the vertex-shader state and the render-state cache first.
    int32_t DrawWithState(IDirect3DDevice9* device);
    void Destroy();
};
