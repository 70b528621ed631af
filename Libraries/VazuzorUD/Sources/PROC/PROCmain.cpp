// The list of procedural textures: registration, pixel buffers, the frame
// update and the release with the world.
#include <cstring>

#include "DISdata.h"
#include "PROC.h"
#include "TEXture/TEXlist.h"
#include "TEXture/TEXprivate.h"

// Keeps a list of procedural textures and drives each through the function table of its kind.
// PROC_RegisterKinds has to fill that table first, because registration calls through it. Entries
// then get pixels from PROC_AllocBuffers, are stepped, rendered and uploaded by PROC_UpdateAll,
// and are dropped together by PROC_ReleaseAll. The driver-buffer flag of an entry decides who
// uploads and frees its pixels.
PROC_tdst_Kind PROC_gast_Kinds[PROC_C_KindCount];
PROC_tdst_List PROC_gst_List;
// The upload request keeps a pointer to this until it answers.
static PROC_tdst_Upload PROC_gst_Upload;

static void* PROC_CreateNone(const uint8_t*, uint32_t, uint32_t, uint16_t, uint16_t)
{
    return nullptr;
}
static void PROC_Nothing(PROC_tdst_Entry*) {}
static int32_t PROC_RenderNothing(PROC_tdst_Entry*)
{
    return 0;
}

void PROC_RegisterKinds()
{
    // Each kind sits in the slot of its own number, which is how registration finds it.
    PROC_gast_Kinds[PROC_C_KindNone] = {PROC_C_KindNone, PROC_CreateNone, PROC_Nothing, PROC_Nothing,
                                        PROC_RenderNothing};
    PROC_gast_Kinds[PROC_C_KindWater] = {PROC_C_KindWater, PROC_CreateWater, PROC_FreeTwoBuffers, PROC_WaterDrops,
                                         PROC_WaterRender};
    PROC_gast_Kinds[PROC_C_KindFire] = {PROC_C_KindFire, PROC_CreateFire, PROC_FreeTwoBuffers, PROC_Nothing,
                                        PROC_FireRender};
    PROC_gast_Kinds[PROC_C_KindVideo] = {PROC_C_KindVideo, PROC_CreateVideo, PROC_FreeVideo, PROC_Nothing,
                                         PROC_VideoRender};
}

void PROC_Register(int16_t texture, uint32_t kind, uint16_t flags, void* data)
{
    if (kind >= PROC_C_KindCount)
        return;
    uint32_t n = PROC_gst_List.ul_Count;
    // The list moves with each registration, so entry pointers obtained earlier, such as from
    // PROC_Find, go stale. Zeroed memory leaves the new entry's pixels null, which marks it as
    // waiting for a buffer.
    auto* grown = static_cast<PROC_tdst_Entry*>(TEX_p_AllocZero((n + 1) * sizeof(PROC_tdst_Entry)));
    if (n)
        std::memcpy(grown, PROC_gst_List.dst_Entries.Get(), n * sizeof(PROC_tdst_Entry));
    nok::Free(PROC_gst_List.dst_Entries.Get());
    PROC_gst_List.dst_Entries = grown;
    PROC_gst_List.ul_Count = n + 1;
    PROC_tdst_Entry* e = &grown[n];
    e->uw_Texture = static_cast<uint16_t>(texture);
    e->uw_Flags = flags;
    // Without a texture record the size stays 0 until PROC_AllocBuffers looks again.
    if (TEX_tdst_TextureRecord* t = TEX_GetTexture(texture))
    {
        e->uw_Width = t->w_Width;
        e->uw_Height = t->w_Height;
    }
    e->pst_Kind = &PROC_gast_Kinds[kind];
    // The entry now owns the data; the kind's release function gets it back through the entry.
    e->p_Data = data;
}

void PROC_RegisterTexture(int16_t texture, uint32_t textureKey, uint32_t kind, uint16_t imageFlags,
                          const uint8_t* params, uint32_t length, uint16_t width, uint16_t height)
{
    // PROC_Register makes the same test, but the table is indexed here before that call.
    if (kind >= PROC_C_KindCount)
        return;
    void* data = PROC_gast_Kinds[kind].pfnp_Create(params, length, textureKey, width, height);
    // The flag is only a request at this point; PROC_AllocBuffers clears it if the driver gives no
    // buffer.
    PROC_Register(texture, kind, (imageFlags & 1) ? PROC_C_DriverBuffer : 0, data);
}

PROC_tdst_Entry* PROC_Find(int16_t texture)
{
    PROC_tdst_Entry* e = PROC_gst_List.dst_Entries.Get();
    // The first match wins if a texture was registered twice.
    for (uint32_t i = 0; i < PROC_gst_List.ul_Count; i++)
        if (e[i].uw_Texture == static_cast<uint16_t>(texture))
            return &e[i];
    return nullptr;
}

// Once the buffers are made the entry flag tells whose the buffer is.
static bool PROC_DriverOwns(const PROC_tdst_Entry* e)
{
    return (e->uw_Flags & PROC_C_DriverBuffer) != 0;
}

void PROC_AllocBuffers(DISP_tdst_DisplayData* d)
{
    PROC_tdst_Entry* e = PROC_gst_List.dst_Entries.Get();
    for (uint32_t i = 0; i < PROC_gst_List.ul_Count; i++)
    {
        // Entries of an earlier load keep the buffer and the size they have.
        if (e[i].pul_Pixels)
            continue;
        if (TEX_tdst_TextureRecord* t = TEX_GetTexture(e[i].uw_Texture))
        {
            // The size is read again because it may differ from the one seen at registration.
            e[i].uw_Width = t->w_Width;
            e[i].uw_Height = t->w_Height;
            // Both the display setting and the entry must ask for a driver buffer.
            if ((d->st_TexSettings.ul_Flags & PROC_C_SettingsDriverBuffers) && PROC_DriverOwns(&e[i]))
                e[i].pul_Pixels = host::FromAddr32<uint32_t>(
                    static_cast<uint32_t>(d->st_Driver.pfnl_Request(DISP_C_Request_ProceduralBuffer, t->ul_Key)));
        }
        if (!e[i].pul_Pixels)
        {
            // A buffer of our own is ours to upload and free, whatever the
            // entry asked for.
            e[i].uw_Flags &= static_cast<uint16_t>(~PROC_C_DriverBuffer);
            // Four bytes a pixel: 64 x 32 takes 8192 bytes.
            e[i].pul_Pixels =
                static_cast<uint32_t*>(TEX_p_AllocZero(static_cast<uint32_t>(e[i].uw_Width) * e[i].uw_Height * 4));
        }
    }
}

void PROC_UpdateAll(DISP_tdst_DisplayData* d)
{
    if (!d)
        return;
    DISP_gpst_Current = d;
    PROC_tdst_Entry* e = PROC_gst_List.dst_Entries.Get();
    for (uint32_t i = 0; i < PROC_gst_List.ul_Count; i++)
    {
        // Registered by a load whose buffers are not made yet.
        if (!e[i].pul_Pixels)
            continue;
        PROC_tdst_Kind* k = e[i].pst_Kind.Get();
        k->pfnv_Step(&e[i]);
        // Unchanged pixels need no upload, and a driver's buffer was rendered into directly.
        if (!k->pfni_Render(&e[i]) || PROC_DriverOwns(&e[i]))
            continue;
        // One record serves all entries and is refilled before each request, so the driver must be
        // done with it when the call returns.
        PROC_gst_Upload.pul_Pixels = e[i].pul_Pixels;
        PROC_gst_Upload.uw_Texture = e[i].uw_Texture;
        d->st_Driver.pfnl_Request(DISP_C_Request_ProceduralUpload, reinterpret_cast<uintptr_t>(&PROC_gst_Upload));
    }
}

void PROC_ReleaseAll(DISP_tdst_DisplayData* d)
{
    if (d)
        DISP_gpst_Current = d;
    PROC_tdst_Entry* e = PROC_gst_List.dst_Entries.Get();
    for (uint32_t i = 0; i < PROC_gst_List.ul_Count; i++)
    {
        // The kind's data goes first, while the entry it is reached through still exists.
        e[i].pst_Kind.Get()->pfnv_Release(&e[i]);
        if (!PROC_DriverOwns(&e[i]))
            nok::Free(e[i].pul_Pixels.Get());
        // A driver's buffer is only forgotten here, not freed.
        e[i].pul_Pixels = nullptr;
    }
    nok::Free(e);
    // Leaves an empty list, so the next world can register from zero.
    PROC_gst_List.dst_Entries = nullptr;
    PROC_gst_List.ul_Count = 0;
}
