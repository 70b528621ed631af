// Procedural textures: textures whose pixels are computed every frame (water,
// fire, a video decoded from an MPEG stream of the bigfile).
#pragma once

#include <cstdint>

#include "Ptr32.h"

struct DISP_tdst_DisplayData;
struct PROC_tdst_Kind;

// Entry flag: the driver owns the pixel buffer (it is neither freed nor
// uploaded by the library).
inline constexpr uint16_t PROC_C_DriverBuffer = 0x0001;
// Texture-settings flag of the alternative load path, on which the driver may
// hand out pixel buffers of its own.
inline constexpr uint32_t PROC_C_SettingsDriverBuffers = 0x200000;

inline constexpr uint32_t PROC_C_KindNone = 0;
inline constexpr uint32_t PROC_C_KindWater = 1;
inline constexpr uint32_t PROC_C_KindFire = 2;
inline constexpr uint32_t PROC_C_KindVideo = 3;
inline constexpr uint32_t PROC_C_KindCount = 4;

struct PROC_tdst_Entry
{
    uint16_t uw_Texture;
    uint16_t uw_Flags;
    Ptr32<uint32_t> pul_Pixels;
    uint16_t uw_Width;
    uint16_t uw_Height;
    Ptr32<PROC_tdst_Kind> pst_Kind;
    Ptr32<void> p_Data;
};
static_assert(sizeof(PROC_tdst_Entry) == 20);

struct PROC_tdst_Kind
{
    uint32_t ul_Kind;
    // The kind data from the parameters that follow the texture's procedural
    // header (the texture's key is what a video's first word must match).
    void* (*pfnp_Create)(const uint8_t* params, uint32_t length, uint32_t textureKey, uint16_t width, uint16_t height);
    void (*pfnv_Release)(PROC_tdst_Entry* entry);
    void (*pfnv_Step)(PROC_tdst_Entry* entry);
    // Nonzero when the pixels changed.
    int32_t (*pfni_Render)(PROC_tdst_Entry* entry);
};

struct PROC_tdst_List
{
    Ptr32<PROC_tdst_Entry> dst_Entries;
    uint32_t ul_Count;
};

// The argument of the upload request: the pixels and the texture they go to.
struct PROC_tdst_Upload
{
    Ptr32<uint32_t> pul_Pixels;
    uint16_t uw_Texture;
};

extern PROC_tdst_Kind PROC_gast_Kinds[PROC_C_KindCount];
extern PROC_tdst_List PROC_gst_List;

void PROC_RegisterKinds();
// Appends an entry with the texture's current size; the pixel buffer comes
// with PROC_AllocBuffers. Kinds outside the table register nothing.
void PROC_Register(int16_t texture, uint32_t kind, uint16_t flags, void* data);
// Creates the kind's data from the texture's procedural parameters and
// registers it (image flag bit 0, the alternative path, asks for a driver
// buffer).
void PROC_RegisterTexture(int16_t texture, uint32_t textureKey, uint32_t kind, uint16_t imageFlags,
                          const uint8_t* params, uint32_t length, uint16_t width, uint16_t height);
PROC_tdst_Entry* PROC_Find(int16_t texture);
void PROC_AllocBuffers(DISP_tdst_DisplayData* display);
// Once a frame: steps and renders every entry and sends changed pixels that
// the library owns to the driver.
void PROC_UpdateAll(DISP_tdst_DisplayData* display);
void PROC_ReleaseAll(DISP_tdst_DisplayData* display);

// Water: two height buffers and a colour table read by a signed index.
struct PROC_tdst_Water
{
    uint16_t uw_Width;
    uint16_t uw_Height;
    uint32_t ul_Current; // buffer that holds the latest heights
    Ptr32<int16_t> apw_Heights[2];
    uint32_t aul_Colours[256];
    uint32_t ul_Frame;
    float af_Angle[2]; // the two wandering drops
    float af_X[2];
    float af_Y[2];
};

// Fire: two heat buffers, a colour table and the propagation mode.
struct PROC_tdst_Fire
{
    uint16_t uw_Width;
    uint16_t uw_Height;
    uint32_t ul_Current;
    Ptr32<uint8_t> apuc_Heat[2];
    uint32_t aul_Colours[256];
    uint32_t ul_Mode; // 0 cooling blur into the other buffer, 1 in place
};

inline constexpr int32_t PROC_C_WaterMaxHeight = 8192;

void* PROC_CreateWater(const uint8_t* params, uint32_t length, uint32_t textureKey, uint16_t width, uint16_t height);
void* PROC_CreateFire(const uint8_t* params, uint32_t length, uint32_t textureKey, uint16_t width, uint16_t height);
void PROC_FreeTwoBuffers(PROC_tdst_Entry* entry);
void PROC_WaterDrops(PROC_tdst_Entry* entry);
int32_t PROC_WaterRender(PROC_tdst_Entry* entry);
int32_t PROC_FireRender(PROC_tdst_Entry* entry);

// Video: the stream key and the read window over the stream's file in the
// bigfile. The stream is looked up on the first render, since textures load
// while the bigfile may stream a world in (positions mean nothing then).
inline constexpr uint32_t PROC_C_VideoChunk = 2048;
inline constexpr uint32_t PROC_C_VideoMaxSide = 2048;
struct PROC_tdst_Video
{
    uint32_t ul_StreamKey; // 0xFFFFFFFF: none
    int32_t l_Position;    // of the stream file; -1 none
    uint32_t ul_ReadPos;
    uint32_t ul_EndPos;
    uint32_t ul_State; // PROC_C_Video* below
    void* p_Decoder;
    uint16_t uw_PictureWidth;
    uint16_t uw_PictureHeight;
    uint32_t ul_EndFed;   // the end code that gives out the last picture was fed this pass
    uint32_t ul_Pictures; // pictures begun since the decoder last made its buffers
    uint32_t (*pfnul_Read)(PROC_tdst_Video* video, uint8_t* buffer);
    void (*pfnv_Rewind)(PROC_tdst_Video* video);
    uint8_t auc_Chunk[PROC_C_VideoChunk];
};
inline constexpr uint32_t PROC_C_VideoUnresolved = 0;
inline constexpr uint32_t PROC_C_VideoPlaying = 1;
inline constexpr uint32_t PROC_C_VideoNone = 2; // no stream, or one that never gave a picture

void* PROC_CreateVideo(const uint8_t* params, uint32_t length, uint32_t textureKey, uint16_t width, uint16_t height);
void PROC_FreeVideo(PROC_tdst_Entry* entry);
// Starts the decoder on a record whose read callbacks are set (the stream's
// file was found, or the callbacks read from elsewhere).
void PROC_VideoStartDecoder(PROC_tdst_Video* video);
int32_t PROC_VideoRender(PROC_tdst_Entry* entry);
