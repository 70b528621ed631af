// Packed vertex and index buffers a geometry carries for the driver.
#pragma once

#include <cstdint>

#include "Ptr32.h"

struct GEO_tdst_Object;
struct LOA_tdst_Cursor;
class PCVertexBuffer;
class PCIndexBuffer;

struct GEO_tdst_PackedBuffers
{
    uint32_t ul_Format; // 3: skinned on the driver
    Ptr32<PCVertexBuffer> pst_VertexBuffer;
    uint32_t ul_Software; // 1: drawn by the software path
    int32_t l_NbIndexBuffers;
    Ptr32<Ptr32<PCIndexBuffer>> dpst_IndexBuffers; // one per element, or none
};

// Reads a key's own resource whole with `read` and frees it again; a missing
// key reads nothing and counts as read.
bool GEO_ReadOwnResource(uint32_t key, bool (*read)(void* context, LOA_tdst_Cursor* cursor), void* context);
// A static driver vertex buffer filled with count x stride bytes, or null.
PCVertexBuffer* GEO_MakeVertexBuffer(const char* data, uint32_t count, uint32_t stride);

// Bone matrices the driver's vertex shader holds (capability bits 3-8).
uint32_t GEO_ul_BoneRegisters();

// Reads the packed buffers of a geometry: from the stream at the cursor, or
// outside a stream from the resource of the key (a missing key leaves the
// geometry as it is). False when the block does not fit its data.
// The packed buffers from data in memory: a resource of its own, or the
// stream at the cursor (with the element heads first when asked).
bool GEOM_ReadPackedData(GEO_tdst_Object* geometry, LOA_tdst_Cursor* cursor, bool withElements);
bool GEOM_LoadPackedBuffers(GEO_tdst_Object* geometry, LOA_tdst_Cursor* cursor, uint32_t key, bool withElements);
