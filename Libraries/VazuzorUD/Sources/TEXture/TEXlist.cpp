// The global texture and palette list.
#include "TEXlist.h"

#include <cstring>

#include "DISplay/DISdata.h"
#include "PCApp.h"
#include "TEXprivate.h"

// Keeps two fixed arrays of slots, one for textures and one for palettes, in which a record's slot
// number is its index. An add call finds a record by key or takes a slot, and puts new shared
// records on a waiting list; the loaders walk that list and mark each record loaded, which takes
// it off again. The state word carries a reference count that starts at zero, so users take
// references after adding, and the last release unloads the record and frees its slot. A
// palettised texture also holds a reference on a palette and on an image texture.
// TEX_InitGlobalList must run before records are added.
TEX_tdst_List TEX_gst_GlobalTexList;

// Passed to PCApp_Assert when a list is full, as is the message below, which palettes share with
// textures.
static const char TEX_C_SourcePath[] = "Libraries/VazuzorUD/Sources/TEXture/TEXlist";
static const char TEX_C_TooMany[] = "Too many referenced textures, check your multi-materials for unused textures";

// The records hold the key in their first word, textures and palettes alike.
static int32_t TEX_CompareKeys(const LST_tdst_Node* newNode, const LST_tdst_Node* node)
{
    // Works for both record types because ul_Key is the first member of each; moving it would
    // break the order of both waiting lists. Equal keys give 0, the same answer as a smaller new
    // key.
    uint32_t a = *host::FromAddr32<uint32_t>(newNode->ul_Value);
    uint32_t b = *host::FromAddr32<uint32_t>(node->ul_Value);
    return a <= b ? 0 : 1;
}

// List nodes store a record as a 32-bit address, so insertion and removal must both go through
// this same conversion to match.
static uint32_t TEX_Bits(const void* record)
{
    return host::Addr32(record);
}

void TEX_InitGlobalList()
{
    // The list is overwritten without freeing what it held, so a second call needs
    // TEX_CloseGlobalList first. The reset also sets both first-free hints to slot 0.
    TEX_tdst_List& l = TEX_gst_GlobalTexList;
    l = TEX_tdst_List{};
    l.dst_Texture =
        static_cast<TEX_tdst_TextureRecord*>(TEX_p_AllocZero(TEX_C_MaxTextures * sizeof(TEX_tdst_TextureRecord)));
    l.dst_Palette = static_cast<TEX_tdst_Palette*>(TEX_p_AllocZero(TEX_C_MaxPalettes * sizeof(TEX_tdst_Palette)));
    l.l_NumberMaxOfTextures = TEX_C_MaxTextures;
    l.l_NumberMaxOfPalettes = TEX_C_MaxPalettes;
    LST_Init(&l.st_WaitingTextures, TEX_CompareKeys);
    LST_Init(&l.st_WaitingPalettes, TEX_CompareKeys);
}

void TEX_CloseGlobalList()
{
    TEX_tdst_List& l = TEX_gst_GlobalTexList;
    if (l.dst_Palette)
    {
        // The colour blocks have to go before the palette array, since the pointers to them are
        // stored in its records.
        for (int32_t i = 0; i < l.l_NumberMaxOfPalettes; i++)
            if (l.dst_Palette.Get()[i].ul_State & TEX_C_InUse)
                nok::Free(l.dst_Palette.Get()[i].pul_Colours.Get());
    }
    LST_Free(&l.st_WaitingTextures);
    LST_Free(&l.st_WaitingPalettes);
    nok::Free(l.dst_Texture.Get());
    nok::Free(l.dst_Palette.Get());
    // With the array pointers back to null, later lookups by index or key find nothing instead of
    // reading freed memory.
    l = TEX_tdst_List{};
}

static bool TEX_InUse(uint32_t state)
{
    return (state & TEX_C_InUse) != 0;
}

// A record taken into use gets its slot as its own index and keeps it until
// the slot is freed, so an index whose slot is not in use is in use nowhere:
// a miss costs no walk through the list.
template <class R> static R* TEX_InUseAt(R* records, int32_t max, int32_t index)
{
    // Turns away both forms of "none": -1, and 0xFFFF read back from a 16-bit field, which is
    // 65535 and so above either maximum.
    if (index < 0 || index >= max || !records)
        return nullptr;
    R* r = &records[index];
    return r->w_Index == index && TEX_InUse(r->ul_State) ? r : nullptr;
}

TEX_tdst_TextureRecord* TEX_GetTexture(int32_t index)
{
    return TEX_InUseAt(TEX_gst_GlobalTexList.dst_Texture.Get(), TEX_C_MaxTextures, index);
}

TEX_tdst_Palette* TEX_GetPalette(int32_t index)
{
    return TEX_InUseAt(TEX_gst_GlobalTexList.dst_Palette.Get(), TEX_C_MaxPalettes, index);
}

// Walks the slots upwards, so when several records carry one key, as duplicates do, the lowest
// slot wins. Takes no reference.
TEX_tdst_TextureRecord* TEX_FindByKey(uint32_t key)
{
    TEX_tdst_List& l = TEX_gst_GlobalTexList;
    for (int32_t i = 0; l.dst_Texture && i < l.l_NumberMaxOfTextures; i++)
    {
        TEX_tdst_TextureRecord* t = &l.dst_Texture.Get()[i];
        if (TEX_InUse(t->ul_State) && t->ul_Key == key)
            return t;
    }
    return nullptr;
}

TEX_tdst_Palette* TEX_FindPaletteByKey(uint32_t key)
{
    TEX_tdst_List& l = TEX_gst_GlobalTexList;
    for (int32_t i = 0; l.dst_Palette && i < l.l_NumberMaxOfPalettes; i++)
    {
        TEX_tdst_Palette* p = &l.dst_Palette.Get()[i];
        if (TEX_InUse(p->ul_State) && p->ul_Key == key)
            return p;
    }
    return nullptr;
}

bool TEX_TextureExists(int32_t index)
{
    return TEX_GetTexture(index) != nullptr;
}
int32_t TEX_GetMaxTextures()
{
    return TEX_C_MaxTextures;
}
int32_t TEX_GetMaxPalettes()
{
    return TEX_C_MaxPalettes;
}
// Nonzero once TEX_AddTexture has been called for a shared texture, even if the key was already
// listed; stays so until TEX_ClearPending.
uint32_t TEX_IsPending()
{
    return TEX_gst_GlobalTexList.ul_Pending;
}
void TEX_ClearPending()
{
    TEX_gst_GlobalTexList.ul_Pending = 0;
}

// Takes the slot at the hint and moves the hint to the next free slot after it.
template <class R> static int32_t TEX_TakeSlot(R* records, int32_t max, int32_t* hint, int32_t* count)
{
    // The caller must have checked that a slot is left. The search starts above the slot taken
    // because a release lowers the hint when it frees an earlier one. With slots 0 to 4 used and 5
    // to 7 free, slot 5 is returned and the hint becomes 6.
    int32_t slot = *hint;
    (*count)++;
    for (int32_t i = slot + 1; i < max; i++)
    {
        if (!TEX_InUse(records[i].ul_State))
        {
            *hint = i;
            break;
        }
    }
    return slot;
}

// Returns the index for a key, reusing a listed record unless `noShare` is set. A `noShare` record
// gets its own slot even if the key is known, and neither raises the pending flag nor joins the
// waiting list. The reference count isn't touched: a new record has count 0, and
// TEX_ReleaseTexture ignores it until someone takes a reference.
int16_t TEX_AddTexture(uint32_t key, int32_t, int32_t noShare)
{
    TEX_tdst_List& l = TEX_gst_GlobalTexList;
    if (key == 0xFFFFFFFFu)
        return -1;
    if (!noShare)
    {
        l.ul_Pending = 1;
        if (l.l_NumberOfTextures > 0)
            if (TEX_tdst_TextureRecord* t = TEX_FindByKey(key))
                return static_cast<int16_t>(t->w_Index);
    }
    if (l.l_NumberOfTextures >= l.l_NumberMaxOfTextures)
        PCApp_Assert(0, TEX_C_SourcePath, 218,
                     "(TEX_gst_GlobalTexList.l_NumberOfTextures < TEX_gst_GlobalTexList.l_NumberMaxOfTextures)",
                     TEX_C_TooMany, nullptr, 1);
    TEX_tdst_TextureRecord* records = l.dst_Texture.Get();
    int32_t slot = TEX_TakeSlot(records, l.l_NumberMaxOfTextures, &l.l_FirstFreeTexture, &l.l_NumberOfTextures);
    TEX_tdst_TextureRecord* t = &records[slot];
    // Clears what the slot's former texture left behind, such as its flags, palette index and
    // shared-image index. The index set next is what TEX_InUseAt checks.
    std::memset(t, 0, sizeof(*t));
    t->w_Index = static_cast<uint16_t>(slot);
    t->ul_Key = key;
    t->ul_State = TEX_C_InUse;
    if (!noShare)
        LST_Insert(&l.st_WaitingTextures, TEX_Bits(t));
    return static_cast<int16_t>(slot);
}

TEX_tdst_TextureRecord* TEX_AddTextureRef(int32_t index)
{
    TEX_tdst_TextureRecord* t = TEX_GetTexture(index);
    // The count is raised inside its mask so that it can't carry into the state bits: 0x20000002
    // becomes 0x20000003, still in use.
    if (t)
        t->ul_State = (t->ul_State & ~TEX_C_CountMask) | ((t->ul_State + 1) & TEX_C_CountMask);
    return t;
}

// Drops one reference; when the last goes, the texture leaves the driver or the waiting list, its
// slot is freed, and a palettised one releases its palette and image texture in turn. Unknown
// indexes and zero counts are ignored.
void TEX_ReleaseTexture(int32_t index)
{
    TEX_tdst_List& l = TEX_gst_GlobalTexList;
    TEX_tdst_TextureRecord* t = TEX_GetTexture(index);
    if (!t || (t->ul_State & TEX_C_CountMask) == 0)
        return;
    // The count is known to be above zero here, so the subtraction can't borrow from the state
    // bits.
    t->ul_State--;
    uint32_t count = t->ul_State & TEX_C_CountMask;
    // A palettised texture that is its own shared image holds a reference on itself, so a count of
    // 1 means no outside user is left. With one user the count is 2, and that user's release
    // brings it to 1 and frees the slot.
    bool selfShared = (t->uw_Flags & TEX_C_Palettised) && t->w_Height == t->w_Index;
    if (count != 0 && !(count == 1 && selfShared))
        return;

    // Keeps the hint at the lowest free slot when this one lies below it.
    if (t->w_Index < l.l_FirstFreeTexture)
        l.l_FirstFreeTexture = t->w_Index;
    // A loaded texture already left the waiting list in TEX_MarkTextureLoaded; one not yet loaded
    // has to be taken off, or the list would go on pointing at a freed slot.
    if (t->ul_State & TEX_C_Loaded)
    {
        if (DISP_gpst_Current && DISP_gpst_Current->st_Driver.pfnl_UnloadTexture)
            DISP_gpst_Current->st_Driver.pfnl_UnloadTexture(DISP_gpst_Current, t->w_Index);
    }
    else
        LST_RemoveValue(&l.st_WaitingTextures, TEX_Bits(t));
    t->ul_State &= ~TEX_C_Loaded;
    if (t->uw_Flags & TEX_C_Animated)
        TEX_RemoveAnimated(t->w_Index);
    // The slot is given up before the shared image is released, so that a
    // texture showing its own image frees its slot once.
    t->ul_State &= ~(TEX_C_InUse | TEX_C_CountMask);
    l.l_NumberOfTextures--;
    if (t->uw_Flags & TEX_C_Palettised)
    {
        // The record's fields remain readable after the slot is given up, as they are cleared only
        // on reuse. A texture shown through its replacement has 0xFFFF here, which
        // TEX_ReleasePalette ignores.
        TEX_ReleasePalette(t->w_Width);
        if (!selfShared)
            TEX_ReleaseTexture(t->w_Height);
    }
}

void TEX_IterBegin(uint16_t* cursor)
{
    *cursor = 0;
}

// The cursor is moved past the slot before returning, so the caller may release the returned
// texture and carry on. At the end it stays at the maximum and further calls give null.
TEX_tdst_TextureRecord* TEX_IterNextTexture(uint16_t* cursor)
{
    TEX_tdst_List& l = TEX_gst_GlobalTexList;
    for (; *cursor < l.l_NumberMaxOfTextures; (*cursor)++)
    {
        TEX_tdst_TextureRecord* t = &l.dst_Texture.Get()[*cursor];
        if (TEX_InUse(t->ul_State))
        {
            (*cursor)++;
            return t;
        }
    }
    return nullptr;
}

void TEX_WaitingIterBegin(LST_tdst_Node** cursor)
{
    *cursor = nullptr;
}

// The cursor is the node last returned, and its link is read on the next call, so that node must
// stay valid in between; marking its record loaded removes it from the list. At the end the cursor
// is null again, and another call would start over from the first node.
static void* TEX_NextWaiting(LST_tdst_List* list, LST_tdst_Node** cursor)
{
    *cursor = *cursor ? (*cursor)->pst_Next.Get() : list->pst_First.Get();
    return *cursor ? host::FromAddr32<void>((*cursor)->ul_Value) : nullptr;
}

TEX_tdst_TextureRecord* TEX_NextWaitingTexture(LST_tdst_Node** cursor)
{
    return static_cast<TEX_tdst_TextureRecord*>(TEX_NextWaiting(&TEX_gst_GlobalTexList.st_WaitingTextures, cursor));
}

TEX_tdst_Palette* TEX_NextWaitingPalette(LST_tdst_Node** cursor)
{
    return static_cast<TEX_tdst_Palette*>(TEX_NextWaiting(&TEX_gst_GlobalTexList.st_WaitingPalettes, cursor));
}

void TEX_MarkHeaderRead(int32_t index)
{
    if (TEX_tdst_TextureRecord* t = TEX_GetTexture(index))
        t->ul_State |= TEX_C_HeaderRead;
}

void TEX_MarkPaletteHeaderRead(int32_t index)
{
    if (TEX_tdst_Palette* p = TEX_GetPalette(index))
        p->ul_State |= TEX_C_HeaderRead;
}

// Sets the bit that makes the final release call the driver's unload, and takes the texture off
// the waiting list.
void TEX_MarkTextureLoaded(int32_t index)
{
    if (TEX_tdst_TextureRecord* t = TEX_GetTexture(index))
    {
        t->ul_State |= TEX_C_Loaded;
        LST_RemoveValue(&TEX_gst_GlobalTexList.st_WaitingTextures, TEX_Bits(t));
    }
}

void TEX_MarkPaletteLoaded(int32_t index)
{
    if (TEX_tdst_Palette* p = TEX_GetPalette(index))
    {
        p->ul_State |= TEX_C_Loaded;
        LST_RemoveValue(&TEX_gst_GlobalTexList.st_WaitingPalettes, TEX_Bits(p));
    }
}

// Stores the image index and takes a reference on that image, which TEX_ReleaseTexture gives back.
// If either index is not in use, nothing changes.
void TEX_SetSharedImage(int32_t index, int32_t imageIndex)
{
    TEX_tdst_TextureRecord* t = TEX_GetTexture(index);
    if (t && TEX_GetTexture(imageIndex))
    {
        t->w_Height = static_cast<uint16_t>(imageIndex);
        TEX_AddTextureRef(imageIndex);
    }
}

// The palette counterpart of TEX_SetSharedImage: the reference taken here is returned through
// TEX_ReleasePalette when the texture's slot is freed.
void TEX_SetPalette(int32_t index, int32_t paletteIndex)
{
    TEX_tdst_TextureRecord* t = TEX_GetTexture(index);
    TEX_tdst_Palette* p = TEX_GetPalette(paletteIndex);
    if (t && p)
    {
        t->w_Width = static_cast<uint16_t>(paletteIndex);
        p->ul_State = (p->ul_State & ~TEX_C_CountMask) | ((p->ul_State + 1) & TEX_C_CountMask);
    }
}

// Works like TEX_AddTexture, with `noSort` in the part of `noShare`: it skips both the key lookup
// and the waiting list. The pending flag is not raised for palettes.
int16_t TEX_AddPalette(uint32_t key, int32_t noSort)
{
    TEX_tdst_List& l = TEX_gst_GlobalTexList;
    if (key == 0xFFFFFFFFu)
        return -1;
    if (!noSort)
        if (TEX_tdst_Palette* p = TEX_FindPaletteByKey(key))
            return static_cast<int16_t>(p->w_Index);
    if (l.l_NumberOfPalettes >= l.l_NumberMaxOfPalettes)
        PCApp_Assert(0, TEX_C_SourcePath, 506,
                     "(TEX_gst_GlobalTexList.l_NumberOfPalettes < TEX_gst_GlobalTexList.l_NumberMaxOfPalettes)",
                     TEX_C_TooMany, nullptr, 1);
    TEX_tdst_Palette* records = l.dst_Palette.Get();
    int32_t slot = TEX_TakeSlot(records, l.l_NumberMaxOfPalettes, &l.l_FirstFreePalette, &l.l_NumberOfPalettes);
    TEX_tdst_Palette* p = &records[slot];
    *p = TEX_tdst_Palette{};
    p->ul_Key = key;
    p->w_Index = static_cast<uint16_t>(slot);
    p->ul_State = TEX_C_InUse;
    if (!noSort)
        LST_Insert(&l.st_WaitingPalettes, TEX_Bits(p));
    return static_cast<int16_t>(slot);
}

void TEX_ReleasePalette(int32_t index)
{
    TEX_tdst_List& l = TEX_gst_GlobalTexList;
    TEX_tdst_Palette* p = TEX_GetPalette(index);
    if (!p || (p->ul_State & TEX_C_CountMask) == 0)
        return;
    // As with textures, the zero check above keeps this from borrowing into the state bits.
    p->ul_State--;
    if (p->ul_State & TEX_C_CountMask)
        return;
    if (p->w_Index < l.l_FirstFreePalette)
        l.l_FirstFreePalette = p->w_Index;
    if (p->ul_State & TEX_C_Loaded)
    {
        if (DISP_gpst_Current && DISP_gpst_Current->st_Driver.pfnl_UnloadPalette)
            DISP_gpst_Current->st_Driver.pfnl_UnloadPalette(DISP_gpst_Current, p->w_Index);
    }
    else
        LST_RemoveValue(&l.st_WaitingPalettes, TEX_Bits(p));
    if (p->uw_Flags & TEX_C_PaletteKeep)
    {
        nok::Free(p->pul_Colours.Get());
        p->pul_Colours = nullptr;
    }
    p->ul_State &= ~(TEX_C_InUse | TEX_C_Loaded);
    l.l_NumberOfPalettes--;
}

// Size in bytes: 256 colours of 4 bytes make 1024, 16 make 64, and TEX_C_PaletteExtra adds 128 to
// either, giving 1152 or 192. Callers wanting entries divide by 4.
uint32_t TEX_PaletteSize(const TEX_tdst_Palette* palette)
{
    switch (palette->uw_Flags & (TEX_C_Palette16 | TEX_C_PaletteExtra))
    {
    case 0:
        return 1024;
    case TEX_C_PaletteExtra:
        return 1152;
    case TEX_C_Palette16 | TEX_C_PaletteExtra:
        return 192;
    default:
        return 64;
    }
}

// Gives a palettised texture a twin with its own copy of the palette, so the copy's colours can
// differ from the source's. Takes two texture slots, the twin and its image, and one palette slot.
// The given index comes back unchanged when the texture is not palettised or room is short, so the
// result may be the source itself.
int16_t TEX_DuplicateTexture(int32_t index)
{
    TEX_tdst_List& l = TEX_gst_GlobalTexList;
    TEX_tdst_TextureRecord* src = TEX_GetTexture(index);
    // The test stops short of filling the lists: with 500 textures it refuses from 498 on, and
    // with 150 palettes from 149 on.
    if (!src || !(src->uw_Flags & TEX_C_Palettised) || l.l_NumberOfTextures + 2 >= l.l_NumberMaxOfTextures ||
        l.l_NumberOfPalettes + 1 >= l.l_NumberMaxOfPalettes)
        return static_cast<int16_t>(index);
    uint32_t key = src->ul_Key;
    uint16_t flags = src->uw_Flags;
    int32_t srcShared = src->w_Height;
    TEX_tdst_Palette* srcPalette = TEX_GetPalette(src->w_Width);

    int16_t dup = TEX_AddTexture(key, 0, 1);
    int16_t image = TEX_AddTexture(key, 0, 1);
    TEX_GetTexture(dup)->uw_Flags = static_cast<uint16_t>(flags | TEX_C_Duplicated);
    int16_t pal = TEX_AddPalette(srcPalette ? srcPalette->ul_Key : 0, 1);
    // The new palette and image get their single references from the twin, so releasing it frees
    // all three. The twin itself still has count 0 and needs a reference from the caller.
    TEX_SetPalette(dup, pal);
    TEX_SetSharedImage(dup, image);

    TEX_tdst_Palette* p = TEX_GetPalette(pal);
    if (srcPalette)
    {
        p->uw_Flags = srcPalette->uw_Flags;
        if (srcPalette->pul_Colours)
        {
            // The flags were copied first, so TEX_PaletteSize gives the same size for the copy as
            // for the source.
            uint32_t size = TEX_PaletteSize(srcPalette);
            p->pul_Colours = static_cast<uint32_t*>(TEX_p_Alloc(size));
            std::memcpy(p->pul_Colours.Get(), srcPalette->pul_Colours.Get(), size);
        }
    }
    if (DISP_tdst_DisplayData* d = DISP_gpst_Current)
    {
        // The palette is handed to the driver before the call that ties it to the twin and its
        // image; that call also gets the source's shared-image index.
        if (d->st_Driver.pfnl_LoadPalette)
            d->st_Driver.pfnl_LoadPalette(d, p, pal);
        if (d->st_Driver.pfnl_SetTexturePalette)
            d->st_Driver.pfnl_SetTexturePalette(d, dup, image, pal, srcShared);
    }
    // Neither record was put on a waiting list; the loaded bit makes their release go through the
    // driver's unload calls.
    TEX_MarkPaletteLoaded(pal);
    TEX_MarkTextureLoaded(image);
    return dup;
}
