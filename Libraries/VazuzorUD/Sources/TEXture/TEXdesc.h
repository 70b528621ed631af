// Texture descriptors: 64-byte records naming a base texture and how a
// surface scatters sprites of it; one shared descriptor per texture key.
#pragma once

#include <cstdint>

#include "Ptr32.h"

struct TEX_tdst_Image;

inline constexpr uint32_t TEX_C_DescMagic1 = 0xC0DE1999;
inline constexpr uint32_t TEX_C_DescMagic2 = 0xC0DE2000;
inline constexpr uint32_t TEX_C_DescSize = 64;

struct TEX_tdst_WorkRecord
{
    Ptr32<uint8_t> puc_Buffer;
    uint8_t uc_RefCount;
    uint8_t uc_Flags; // bit 0: the buffer is not owned
    uint8_t auc_Pad[2];
};

struct TEX_tdst_Descriptor
{
    uint32_t ul_Magic1;
    uint32_t ul_Magic2;
    uint32_t ul_BaseKey;
    uint16_t uw_Flags;
    int16_t w_BaseIndex;
    float f_Size;
    float f_Offset;
    uint32_t ul_Reserved24;
    float f_Jitter;
    float f_SizeVariation;
    float f_ViewDistance;
    float f_CellShapeLimit;
    int32_t l_Reserved44;
    Ptr32<TEX_tdst_WorkRecord> pst_Work;
    float f_Reserved52;
    float f_HeightFactor;
    uint32_t ul_Reserved60;
};
static_assert(sizeof(TEX_tdst_Descriptor) == 64);

struct TEX_tdst_DescriptorNode
{
    uint32_t ul_Key;
    TEX_tdst_Descriptor st_Desc;
    Ptr32<TEX_tdst_DescriptorNode> pst_Next;
};

extern Ptr32<TEX_tdst_DescriptorNode> TEX_gpst_Descriptors;

// The descriptor of a texture key, made from the 64 bytes of data (or from
// the defaults without) when the key has none yet.
TEX_tdst_Descriptor* TEX_GetDescriptor(uint32_t key, const uint8_t* data, int32_t withData);
// The descriptor that a procedural-reference texture record (flag 0x20)
// holds in its two size words; null for any other texture or a bad record.
const TEX_tdst_Descriptor* TEX_pst_DescriptorOfTexture(int32_t index);
// Drops a reference of a work record; the last one frees it.
void TEX_ReleaseWorkRecord(TEX_tdst_WorkRecord* record);
TEX_tdst_WorkRecord* TEX_NewWorkRecord(uint8_t* buffer, int32_t owned);
int32_t TEX_WorkRecordCount();

// Kind 4 of a texture resource.
int32_t TEX_ReadDescriptorImage(TEX_tdst_Image* image, const uint8_t* data, uint32_t length);
