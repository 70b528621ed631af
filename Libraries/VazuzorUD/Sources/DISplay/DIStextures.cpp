// Bringing the textures and palettes of a world into the driver.
#include <cstring>
#include <new>

#include "ANImain.h"
#include "BIGio.h"
#include "BIGread.h"
#include "DISdata.h"
#include "DISpending.h"
#include "GOBJtypes.h"
#include "LOAdefs.h"
#include "LOAread.h"
#include "MDFmodifier.h"
#include "OBJstruct.h"
#include "PROC/PROC.h"
#include "TEXture/TEXdesc.h"
#include "TEXture/TEXfile.h"
#include "TEXture/TEXlist.h"
#include "TEXture/TEXprivate.h"
#include "TEXture/TXOfont.h"
#include "VISstruct.h"
#include "WORstruct.h"

// First word of the file that ends a world's textures in a speed-mode stream.
inline constexpr uint32_t TEX_C_StreamMarker = 0x0FF7C0DE;

// Slot 5 of the graphic object the object shows, with its visual's material.
static void TEX_MarkObject(OBJ_tdst_GameObject* o, uint8_t* marks, bool needMaterial)
{
    // Both flags are required: the visual is reached through the base object.
    const uint32_t need = OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu;
    if (!o || (o->ul_IdentityFlags & need) != need || !o->pst_Base)
        return;
    auto* v = reinterpret_cast<VIS_tdst_Visual*>(o->pst_Base->p_VisuOrAnim.Get());
    GOBJ_tdst_Object* g = v ? v->pst_Object.Get() : nullptr;
    // A material with no graphic object of its own is drawn by the object's
    // effects (an overlay's or a panel's cells): its textures are needed too.
    GOBJ_tdst_Object* m = v && !g ? v->pst_Material.Get() : nullptr;
    if (m && m->pst_Type && m->pst_Type->pfn_MarkTextures)
        m->pst_Type->pfn_MarkTextures(m, marks, nullptr);
    if (!g || !g->pst_Type || !g->pst_Type->pfn_MarkTextures)
        return;
    // Without a material, only a two-texture object is marked, and only when the caller does not
    // insist on one; skeleton members do insist.
    if (v->pst_Material || (!needMaterial && GOBJ_ul_GetType(g) == GOBJ_C_Type_TwoTexture))
        g->pst_Type->pfn_MarkTextures(g, marks, v->pst_Material);
}

// The textures the object's modifiers draw with.
static void TEX_MarkModifiers(OBJ_tdst_GameObject* o, uint8_t* marks)
{
    if (o && (o->ul_IdentityFlags & OBJ_C_IdentityFlag_ExtendedObject) && o->pst_Extended)
        MDF_CollectTextures(o->pst_Extended->pst_Modifiers.Get(), marks);
}

// Sets one byte per texture index for what the world's objects, their modifiers and the shadows
// draw with. The array must hold TEX_C_MaxTextures bytes and is cleared first, so a null world
// leaves it all zero.
void TEX_MarkWorldTextures(WOR_tdst_World* world, uint8_t* marks)
{
    std::memset(marks, 0, TEX_C_MaxTextures);
    if (!world)
        return;
    const TAB_tdst_Table* t = &world->st_AllWorldObjects;
    for (TAB_tdst_PairElem* e = TAB_PairTable_First(t); e && e < TAB_PairTable_End(t); e++)
    {
        // Removed entries stay in the table as free slots, whose value is not an object address.
        if (TAB_IsFreeOrEmpty(e->ul_Ptr))
            continue;
        auto* o = host::FromAddr32<OBJ_tdst_GameObject>(e->ul_Ptr);
        if (o->ul_IdentityFlags & OBJ_C_IdentityFlag_Anims)
        {
            // The parts of a skeleton show through their own visuals.
            OBJ_tdst_GameObject** members = nullptr;
            unsigned n = ANI_GetSkeletonMembers(o, &members);
            for (unsigned i = 0; i < n; i++)
            {
                TEX_MarkObject(members[i], marks, true);
                TEX_MarkModifiers(members[i], marks);
            }
        }
        else
            TEX_MarkObject(o, marks, false);
        TEX_MarkModifiers(o, marks);
    }
    MDF_Shadow_CollectTextures(marks);
}

// Reads on through the stream until the file that starts with the marker has been consumed, so
// that the next read begins after this world's textures. Outside speed-mode streaming it does
// nothing.
void TEX_SkipToStreamMarker()
{
    if (!BIG_gb_SpeedModeAllowed || !BIG_IsStreaming())
        return;
    LOA_SetFetchAnyKey(true);
    for (;;)
    {
        uint32_t length = 0;
        void* data = BIG_ReadFile(0, &length, true);
        // A failed read or a file too short for the marker word also ends the search, which keeps
        // the loop from running on at the end of the data.
        if (!data || length < 4)
            break;
        uint32_t first;
        std::memcpy(&first, data, 4);
        if (LOA_ToHostLong(first) == TEX_C_StreamMarker)
            break;
    }
    LOA_SetFetchAnyKey(false);
}

namespace
{
// Working state of one load. The two lists hold indices in load order, while the marks and images
// are indexed by texture index, not by list position.
struct TEX_tdst_Load
{
    int32_t l_Count = 0;
    int16_t aw_Texture[TEX_C_MaxTextures];
    int32_t l_NbPalettes = 0;
    int16_t aw_Palette[TEX_C_MaxPalettes];
    uint8_t auc_Marks[TEX_C_MaxTextures];
    TEX_tdst_Image ast_Image[TEX_C_MaxTextures];

    void Append(int32_t index);
};

// A linear search of the load list.
bool TEX_ListContains(const TEX_tdst_Load* L, int32_t index)
{
    for (int32_t i = 0; i < L->l_Count; i++)
        if (L->aw_Texture[i] == index)
            return true;
    return false;
}

// The arrays are as long as the texture list's maximum from the start: the
// list can never outgrow them.
void TEX_tdst_Load::Append(int32_t index)
{
    // A negative, out-of-range or already listed index is ignored, so callers may pass the result
    // of a failed lookup.
    if (index >= 0 && index < TEX_C_MaxTextures && !TEX_ListContains(this, index) && l_Count < TEX_C_MaxTextures)
        aw_Texture[l_Count++] = static_cast<int16_t>(index);
}
} // namespace

// Reads one texture's header and acts on its kind. It may append further textures that this one
// depends on; the caller's loop then reaches them. The settled flag, set by the caller, is lifted
// only at the end, so a texture whose header cannot be read never gets that far.
static void TEX_PrepareTextureLoad(DISP_tdst_DisplayData* d, TEX_tdst_Load* L, TEX_tdst_TextureRecord* t)
{
    TEX_tdst_Image* im = &L->ast_Image[t->w_Index];
    if (!TEX_ReadImageHeader(t->ul_Key, im, 1))
        return;
    uint8_t kind = im->st_Header.uc_Kind;
    switch (kind)
    {
    case TEX_C_KindDescriptor:
    {
        // The base texture is loaded in this one's place; the record's two
        // words hold the descriptor's address.
        auto* desc = reinterpret_cast<TEX_tdst_Descriptor*>(im->puc_Source.Get());
        // Taken out of the image, because the record refers to the descriptor from here on and
        // TEX_FreeImage runs over the images when the load ends.
        im->puc_Source = nullptr;
        if (!desc)
            break;
        t->uw_Flags |= TEX_C_Procedural;
        uint32_t address = host::Addr32(desc);
        std::memcpy(&t->w_Width, &address, 4);
        if (desc->w_BaseIndex >= 0)
        {
            // Mark and list entry go together: the header loop prepares only listed textures that
            // are also marked.
            L->auc_Marks[desc->w_BaseIndex] = 1;
            L->Append(desc->w_BaseIndex);
        }
        // Nothing of its own goes to the driver: it is done with.
        TEX_MarkTextureLoaded(t->w_Index);
        break;
    }
    case TEX_C_KindProcedural:
        t->w_Width = im->uw_Width;
        t->w_Height = im->uw_Height;
        PROC_RegisterTexture(t->w_Index, t->ul_Key, im->ul_LinkKind, im->uw_Flags & TEX_C_ImgAlternative ? 1 : 0,
                             im->puc_SecondPixels.Get(), im->ul_MipCount, im->uw_Width, im->uw_Height);
        // The parameters are the kind's now: the upload sees a plain image.
        nok::Free(im->puc_SecondPixels.Get());
        // Cleared after the free so that TEX_FreeImage does not meet the old pointer.
        im->puc_SecondPixels = nullptr;
        im->ul_MipCount = 0;
        break;
    case TEX_C_KindAnimated:
    {
        t->uw_Flags |= TEX_C_Animated;
        // For this kind the second pixel block is an array of frames and the mip count is its
        // length. The array is handed to TEX_AddAnimated below, hence the pointer is removed from
        // the image.
        auto* frames = reinterpret_cast<TEX_tdst_AnimFrame*>(im->puc_SecondPixels.Get());
        im->puc_SecondPixels = nullptr;
        for (uint32_t i = 0; i < im->ul_MipCount; i++)
        {
            // Each frame is a texture of its own, found or added by key and referenced. A negative
            // index is not marked, and Append turns it away.
            frames[i].w_Texture = TEX_AddTexture(frames[i].ul_Key, 0, 0);
            TEX_AddTextureRef(frames[i].w_Texture);
            if (frames[i].w_Texture >= 0)
                L->auc_Marks[frames[i].w_Texture] = 1;
            L->Append(frames[i].w_Texture);
        }
        TEX_AddAnimated(t->w_Index, static_cast<int32_t>(im->ul_MipCount), static_cast<uint16_t>(im->ul_LinkKind),
                        frames);
        break;
    }
    case TEX_C_KindPaletteRef:
    {
        t->uw_Flags |= TEX_C_Palettised;
        TEX_PrepareIndexedImage(&d->st_TexSettings, im, t->w_Index);
        // The texture's own image is preferred, and the replacement is used when there is none. An
        // image already in the driver is not queued again.
        int16_t image = im->w_ImageIndex >= 0 ? im->w_ImageIndex : im->w_ReplacementIndex;
        TEX_tdst_TextureRecord* it = TEX_GetTexture(image);
        if (it && !(it->ul_State & TEX_C_Loaded))
        {
            L->auc_Marks[image] = 1;
            L->Append(image);
        }
        break;
    }
    default:
        break;
    }
    // Lifting the settled flag makes the texture a candidate for upload. A descriptor keeps it,
    // having no pixels of its own to send. Mip maps survive only when bit 0x8 of the settings is
    // set.
    if (kind != TEX_C_KindDescriptor)
    {
        im->uw_Flags &= static_cast<uint16_t>(~TEX_C_ImgSettled);
        if (!(d->st_TexSettings.ul_Flags & 0x8))
            im->uw_Flags &= static_cast<uint16_t>(~TEX_C_ImgMipMaps);
    }
}

// Palettised textures: those shown through a replacement or bound to their
// palette in the driver are settled; those the driver cannot take with a
// palette take over their image texture's format and size, to be expanded.
static void TEX_LinkIndexedImages(TEX_tdst_Load* L)
{
    for (int32_t i = 0; i < L->l_Count; i++)
    {
        TEX_tdst_TextureRecord* t = TEX_GetTexture(L->aw_Texture[i]);
        TEX_tdst_Image* im = &L->ast_Image[L->aw_Texture[i]];
        if (!t || (im->uw_Flags & TEX_C_ImgSettled) || im->st_Header.uc_Kind != TEX_C_KindPaletteRef)
            continue;
        if (im->uw_Flags & TEX_C_ImgReplaced)
        {
            im->uw_Flags |= TEX_C_ImgSettled;
            continue;
        }
        TEX_tdst_TextureRecord* other = TEX_GetTexture(im->w_ImageIndex);
        // With no image to reuse there is nothing to expand, so the texture is left to be bound to
        // its palette later.
        if (!(im->uw_Flags & TEX_C_ImgReuseImage) || !other)
        {
            im->uw_Flags |= TEX_C_ImgSettled;
            continue;
        }
        TEX_tdst_Image* src = &L->ast_Image[other->w_Index];
        // An image texture already in the driver was not read this time.
        if (!src->uw_Width && !TEX_ReadImageHeader(other->ul_Key, src, 1))
        {
            im->uw_Flags |= TEX_C_ImgSettled;
            continue;
        }
        // The image now serves as the source for expansion and is not uploaded in its own right.
        src->uw_Flags |= TEX_C_ImgSettled;
        im->st_Header.uc_Format = src->st_Header.uc_Format;
        im->uc_Bpp = im->uc_TargetBpp = src->uc_Bpp;
        im->uw_Width = im->uw_TargetWidth = src->uw_Width;
        im->uw_Height = im->uw_TargetHeight = src->uw_Height;
    }
}

// Loads what the world needs in fixed stages: mark, list, read headers, load palettes, link
// indexed images, compute budgets, upload, then bind palettes. Each stage relies on flags and
// sizes left in the image table by the earlier ones.
void TEX_LoadDisplayTextures(DISP_tdst_DisplayData* d, WOR_tdst_World* world)
{
    DISP_gpst_Current = d;
    auto* L = new (TEX_p_AllocZero(sizeof(TEX_tdst_Load))) TEX_tdst_Load;
    TEX_MarkWorldTextures(world, L->auc_Marks);
    bool any = false;
    for (uint8_t m : L->auc_Marks)
        any = any || m;
    if (any)
    {
        LST_tdst_Node* cur;
        TEX_WaitingIterBegin(&cur);
        // Only textures that are both waiting and marked by the world enter the list.
        while (TEX_tdst_TextureRecord* t = TEX_NextWaitingTexture(&cur))
            if (L->auc_Marks[t->w_Index])
                L->Append(t->w_Index);
        // The count is read again on each turn because preparing a texture can append more. With
        // three listed textures, one of them animated with two new frames, the loop goes on to
        // positions 3 and 4.
        for (int32_t i = 0; i < L->l_Count; i++)
        {
            TEX_tdst_TextureRecord* t = TEX_GetTexture(L->aw_Texture[i]);
            TEX_tdst_Image* im = &L->ast_Image[L->aw_Texture[i]];
            im->uw_Flags |= TEX_C_ImgSettled;
            if (t && L->auc_Marks[t->w_Index])
            {
                TEX_PrepareTextureLoad(d, L, t);
                TEX_MarkHeaderRead(t->w_Index);
            }
        }
        const int32_t swap = (d->st_TexSettings.ul_Flags & 0x100000) ? 1 : 0;
        TEX_WaitingIterBegin(&cur);
        // Waiting palettes are taken whether or not the world uses them, since the marks cover
        // textures only.
        while (TEX_tdst_Palette* p = TEX_NextWaitingPalette(&cur))
        {
            if (L->l_NbPalettes < TEX_C_MaxPalettes)
                L->aw_Palette[L->l_NbPalettes++] = static_cast<int16_t>(p->w_Index);
            TEX_LoadPalette(p, swap);
            TEX_MarkPaletteHeaderRead(p->w_Index);
        }
        TEX_ClearPending();
        // Comes before the budgets because it changes the target sizes and settled flags in the
        // image table they are given.
        TEX_LinkIndexedImages(L);
        TEX_ComputeMemoryBudget(&d->st_TexSettings, L->ast_Image, TEX_C_MaxTextures, 0);
        TEX_ComputeMemoryBudget(&d->st_TexSettings, L->ast_Image, TEX_C_MaxTextures, 1);
        // Animated textures are passed over here, as their frames have list entries of their own.
        // The size recorded after an upload is in bytes: 256 by 128 at 16 bits gives 65536.
        for (int32_t i = 0; i < L->l_Count; i++)
        {
            TEX_tdst_TextureRecord* t = TEX_GetTexture(L->aw_Texture[i]);
            TEX_tdst_Image* im = &L->ast_Image[L->aw_Texture[i]];
            if (!t || (im->uw_Flags & TEX_C_ImgSettled) || (t->uw_Flags & TEX_C_Animated))
                continue;
            bool alt = (im->uw_Flags & TEX_C_ImgAlternative) && (d->st_TexSettings.ul_Flags & 0x200000);
            d->al_TexturesUploaded[alt ? 1 : 0]++;
            // An indexed image has to be expanded first, from the image texture whose index is in
            // the record's height word. If that fails, nothing is uploaded.
            if (im->st_Header.uc_Kind == TEX_C_KindPaletteRef &&
                !TEX_ExpandIndexedImage(d, t, im, &L->ast_Image[t->w_Height]))
                continue;
            // The size comes from the image: a palettised record's two words
            // hold its links, not its size.
            if (TEX_PrepareAndUpload(d, t, im, t->w_Index))
                t->ul_Size = static_cast<uint32_t>(static_cast<uint64_t>(im->uc_TargetBpp) * im->uw_TargetWidth *
                                                   im->uw_TargetHeight / 8);
        }
        // Palettes go to the driver before the next loop binds textures to them.
        for (int32_t i = 0; i < L->l_NbPalettes; i++)
        {
            TEX_tdst_Palette* p = TEX_GetPalette(L->aw_Palette[i]);
            if (p && d->st_Driver.pfnl_LoadPalette)
                d->st_Driver.pfnl_LoadPalette(d, p, p->w_Index);
            TEX_MarkPaletteLoaded(L->aw_Palette[i]);
        }
        for (int32_t i = 0; i < L->l_Count; i++)
        {
            TEX_tdst_TextureRecord* t = TEX_GetTexture(L->aw_Texture[i]);
            // Only images of at most 8 bits per pixel are bound to a palette; deeper ones have no
            // indices to look up.
            if (!t || !(t->uw_Flags & TEX_C_Palettised) || L->ast_Image[t->w_Index].uc_Bpp > 8)
                continue;
            if (d->st_Driver.pfnl_SetTexturePalette)
                d->st_Driver.pfnl_SetTexturePalette(d, t->w_Index, t->w_Height, static_cast<int16_t>(t->w_Width), -1);
            // Bound to its palette and image, it is in the driver: it waits no more.
            TEX_MarkTextureLoaded(t->w_Index);
        }
        PROC_AllocBuffers(d);
        TXO_ApplyFontAliases();
        for (int32_t i = 0; i < L->l_NbPalettes; i++)
        {
            TEX_tdst_Palette* p = TEX_GetPalette(L->aw_Palette[i]);
            // The colours can go only now, after expansion and the driver's palette load. The keep
            // flag or settings bit 0x800000 retains them.
            if (p && !(p->uw_Flags & TEX_C_PaletteKeep) && !(d->st_TexSettings.ul_Flags & 0x800000))
            {
                nok::Free(p->pul_Colours.Get());
                p->pul_Colours = nullptr;
            }
        }
    }
    else
        TEX_ClearPending();
    // Covers the whole table and not just the list, because linking can read the header of an
    // image texture that was never listed.
    for (TEX_tdst_Image& im : L->ast_Image)
        TEX_FreeImage(&im);
    nok::Free(L);
    // Runs even when no texture was marked, since the stream must still be moved past the marker.
    TEX_SkipToStreamMarker();

    // Counted afresh over all records, so textures from earlier loads are included and those no
    // longer loaded drop out. Animated and procedural records are left out unless they are
    // palettised.
    uint32_t total = 0;
    uint16_t it;
    TEX_IterBegin(&it);
    while (TEX_tdst_TextureRecord* t = TEX_IterNextTexture(&it))
        if ((t->ul_State & TEX_C_Loaded) &&
            ((t->uw_Flags & TEX_C_Palettised) || !(t->uw_Flags & (TEX_C_Animated | TEX_C_Procedural))))
            total += t->ul_Size;
    DISP_gul_TextureMemory = total;
}

void TEX_LoadDisplayTextures(WOR_tdst_World* world)
{
    if (DISP_gpst_Current)
        TEX_LoadDisplayTextures(DISP_gpst_Current, world);
}
