// The 12 draw types: their vertex declarations over one or two streams, the
// texture sets the generated vertex shader reads, and the key bits they set.
// The current type and buffers are remembered so a saved state can be restored.
#pragma once

#include <cstdint>

#include "d3d9.h"

struct VIS_tdst_SharedRecord;
class PCVertexBuffer;

// A vertex buffer as the streams see it; the driver's vertex buffers derive from it.
class PCStreamBuffer
{
public:
    virtual ~PCStreamBuffer() = default;
    // Sends content still pending to the device buffer, then gives that buffer.
    virtual IDirect3DVertexBuffer9* PrepareStream() = 0;
    virtual UINT GetStride() const = 0;
};

// The stream view of one of the driver's vertex buffers (null: none).
PCStreamBuffer* PCVertexBuffer_Stream(PCVertexBuffer* buffer);

enum PCDrawType : uint32_t
{
    DrawType_TwoStreams = 0,
    DrawType_Lightmap = 1,
    DrawType_Lit = 2,
    DrawType_Skinned = 3,
    DrawType_LitColoured = 4,
    DrawType_LitColoured2 = 5,
    DrawType_Immediate = 6,
    DrawType_Sprite = 7,
    DrawType_ScreenColour = 8,
    DrawType_ScreenTextured = 9,
    DrawType_ScreenEffect = 10,
    DrawType_PointSprite = 11,
    DrawType_None = 12
};

class PCStream
{
public:
    static constexpr uint32_t c_ul_Types = 12;

    static void Init(IDirect3DDevice9* device);
    static void Release();
    static void SetDrawType(uint32_t type, PCStreamBuffer* b0, PCStreamBuffer* b1);
    // The graphics library's geometry: its driver object (a vertex buffer) and
    // the visual's shared record, which holds no second stream in this build.
    static void SetDrawType(uint32_t type, void* driverObject, VIS_tdst_SharedRecord* shared);
    static void Restore();
    static void ResetStreams();
    static void CopyCurrent(const PCStream& from);

    static const PCStream& Current();
    static uint32_t GetDrawType();
    static IDirect3DVertexDeclaration9* GetDeclaration(uint32_t type);
    // Bytes a vertex of the type takes in stream 0 and stream 1.
    static UINT GetStride(uint32_t type, uint32_t stream);

private:
    static PCStream& Instance();

    IDirect3DDevice9* m_pst_Device = nullptr;
    IDirect3DVertexDeclaration9* m_pst_Default = nullptr;
    IDirect3DVertexDeclaration9* m_apst_Declarations[c_ul_Types + 1] = {};
    uint32_t m_ul_Type = DrawType_None;
    PCStreamBuffer* m_pst_Stream0 = nullptr;
    PCStreamBuffer* m_pst_Stream1 = nullptr;
};
