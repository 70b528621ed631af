// Vertex and index buffers of the display driver that geometry loading
// makes for packed buffers.
#pragma once

#include <cstdint>

struct PCVertexBufferDesc
{
    uint32_t m_ulCount;
    uint32_t m_ulStride;
    uint32_t m_ulUsage;
};

class PCVertexBuffer;
class PCIndexBuffer;

class PCDynVertexBufferMgr
{
public:
    // A static buffer of count x stride bytes, or null when none could be made.
    static PCVertexBuffer* CreateBuffer(const PCVertexBufferDesc& desc);
    static void* Lock(PCVertexBuffer* buffer);
    static void Unlock(PCVertexBuffer* buffer);
    static void ReleaseBuffer(PCVertexBuffer* buffer);
};

// An index buffer of three u16 per triangle copied from the source, or null.
PCIndexBuffer* PCIndexBuffer_Create(uint32_t triangles, const uint16_t* source);
void PCIndexBuffer_Release(PCIndexBuffer* buffer);

struct VIS_tdst_Visual;
struct GEO_tdst_Object;
// Draws every element of the geometry from its packed vertex and index
// buffers with the current render state.
void PCGraphics_DrawPackedGeometry(VIS_tdst_Visual* visual, GEO_tdst_Object* geometry);
