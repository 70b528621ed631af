// Vertex and index buffers of the display driver: what geometry loading makes
// for packed buffers, and the manager the driver draws through.
#pragma once

#include <cstdint>

struct IDirect3DDevice9;

struct PCVertexBufferDesc
{
    uint32_t m_ulCount;
    uint32_t m_ulStride;
    uint32_t m_ulUsage;
};

class PCVertexBufferBase;
class PCDynVertexBuffer;
class PCVertexBuffer;
class PCIndexBuffer;

// One dynamic buffer per vertex format shared by every caller, static buffers,
// index buffers and the shared quad index buffer; deletions wait for the end
// of a frame.
class PCDynVertexBufferMgr
{
public:
    // Only the first call counts.
    static void SetDevice(IDirect3DDevice9* device);
    static IDirect3DDevice9* GetDevice();
    static bool IsBound();
    // The dynamic buffer of that format, made on the first request with that
    // count and stride; later requests share it, whatever they ask for.
    static PCDynVertexBuffer* GetDynamicBuffer(uint32_t count, uint32_t stride, uint32_t fvf);
    // The format's buffer when it exists, without a user more.
    static PCDynVertexBuffer* PeekDynamicBuffer(uint32_t fvf);
    // A static buffer of count x stride bytes, or null when none could be made.
    static PCVertexBuffer* CreateBuffer(uint32_t count, uint32_t stride, uint32_t fvf);
    static PCVertexBuffer* CreateBuffer(const PCVertexBufferDesc& desc);
    static PCIndexBuffer* CreateIndexBuffer(uint32_t count);
    // Large enough for that many quads: 4i, 4i+1, 4i+2, 4i, 4i+2, 4i+3.
    static PCIndexBuffer* GetQuadIndexBuffer(uint32_t quads);
    // Deletes what was released; `full` also the dynamic buffers.
    static void EndFrame(bool full);
    // Every dynamic buffer starts the next frame at vertex 0.
    static void RewindDynamicBuffers();
    static void OnLostDevice();
    static void OnResetDevice();
    static void Close();

    // The library's packed buffers: the copy to fill, then its upload at the
    // next bind.
    static void* Lock(PCVertexBuffer* buffer);
    static void Unlock(PCVertexBuffer* buffer);
    static void ReleaseBuffer(PCVertexBuffer* buffer);

    // Used by the buffers themselves.
    static void QueueDeletion(PCDynVertexBuffer* buffer);
    static void QueueDeletion(PCVertexBuffer* buffer);
    static void QueueDeletion(PCIndexBuffer* buffer);
};

// An index buffer of three u16 per triangle copied from the source, or null.
PCIndexBuffer* PCIndexBuffer_Create(uint32_t triangles, const uint16_t* source);
void PCIndexBuffer_Release(PCIndexBuffer* buffer);

struct VIS_tdst_Visual;
struct GEO_tdst_Object;
// Draws every element of the geometry from its packed vertex and index
// buffers with the current render state.
void PCGraphics_DrawPackedGeometry(VIS_tdst_Visual* visual, GEO_tdst_Object* geometry);
