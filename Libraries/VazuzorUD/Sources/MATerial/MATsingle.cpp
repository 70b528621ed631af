// Single materials: create, load, copy, release and the summary flags.
#include <cstring>

#include "BIGread.h"
#include "LOAcursor.h"
#include "LOAdefs.h"
#include "MATstruct.h"
#include "TEXture/TEXdesc.h"
#include "TEXture/TEXlist.h"
#include "TEXture/TEXprivate.h"

// Builds, loads, copies and frees materials, each owning a singly linked list of layers, and wires
// these steps into the material row of the type table. Loading fills a zeroed material from the
// cursor, lifts older versions to the current flag layout, then derives the summary word from the
// finished layers. Each layer with a texture index of 0 or more stands for one texture reference,
// taken on load or copy and given back when the layers are freed. The static default material
// below is shared and stays out of reference counting.
MTL_tdst_Material MTL_gst_DefaultMaterial = {{&GOBJ_TypeTable[GOBJ_C_Type_Material], 0}, 0xFFFFFFFFu, 0, nullptr, 0x10};

// Must run after the layers are in place, since the word is gathered from them. It also writes to
// the layers: an identity transform gets its U word cleared, so later identity tests succeed on
// that word alone.
void MTL_ComputeSummaryFlags(MTL_tdst_Material* m)
{
    MTL_tdst_Layer* l = m->pst_FirstLayer;
    if (!l)
    {
        m->ul_Summary = 0x10;
        return;
    }
    uint32_t s = 0;
    if (m->ul_Flags & MTL_C_Decal)
        s |= 0x600;
    // Only the first layer is asked here, as it is the one that meets what is already on screen;
    // the loop below gathers from the whole list.
    if (MTL_ul_BlendMode(l->ul_Flags) || (l->ul_Flags & MTL_C_Layer_First))
        s |= 0xC0;
    for (; l; l = l->pst_Next)
    {
        if (MTL_IsLayerUVIdentity(l))
            l->ul_UWord = 0;
        switch (MTL_ul_ColorSource(l->ul_Flags))
        {
        case 1:
            s |= 0x22;
            break;
        case 2:
            s |= 0x04;
            break;
        case 3:
            s |= 0x10;
            break;
        case 4:
            s |= 0x08;
            break;
        case 7:
            break;
        default:
            s |= 0x01;
            break;
        }
        const bool transparent = (l->ul_Flags & MTL_C_Layer_Transparency) != 0;
        // One layer without transparency and with blend mode 0 or 1 is enough to set 0x10;
        // MTL_C_Layer_Summary10 sets it for higher blend modes too, but not past the transparency
        // flag.
        if (!transparent && (MTL_ul_BlendMode(l->ul_Flags) <= 1 || (l->ul_Flags & MTL_C_Layer_Summary10)))
            s |= 0x10;
        const uint32_t uv = MTL_ul_UVSource(l->ul_Flags);
        if (uv == 3 || uv == 4)
            s |= 0x20;
        if (l->ul_Flags & MTL_C_Layer_Summary100)
            s |= 0x100;
    }
    m->ul_Summary = s;
}

// The summary is still 0 here, so a caller has to compute or copy it before handing the material
// out.
static MTL_tdst_Material* MTL_New()
{
    auto* m = static_cast<MTL_tdst_Material*>(TEX_p_AllocZero(sizeof(MTL_tdst_Material)));
    GOBJ_Init(&m->st_Header, GOBJ_C_Type_Material);
    return m;
}

MTL_tdst_Material* MTL_Create()
{
    MTL_tdst_Material* m = MTL_New();
    MTL_ComputeSummaryFlags(m);
    return m;
}

static GOBJ_tdst_Object* MTL_CreateSlot(uint32_t)
{
    return &MTL_Create()->st_Header;
}

// Versions 4 and below: blending modes above 2 move down one and the colour
// source moves from bits 12-15 to bits 13-15.
static uint32_t MTL_UpgradeOldFlags(uint32_t f)
{
    // Old modes 2 and 3 both end as 2, and 4 becomes 3.
    uint32_t blend = MTL_ul_BlendMode(f);
    if (blend > 2)
        blend--;
    uint32_t source = (f >> 12) & 15;
    if (source == 9)
        source = 7;
    // Clearing bits 12-19 also empties bit 12, which now means MTL_C_Layer_SecondStage and would
    // otherwise be set by odd old sources. For example 0x00059000 (blend 5, source 9) becomes
    // 0x0004E000 (blend 4, source 7).
    f = (f & ~0x000FF000u) | (blend << 16) | ((source & 7) << 13);
    return f;
}

// Appends through a pointer to the last link, which keeps file order. The material's own flags
// must already be read, because the decal bit is passed down to each layer.
static void MTL_ReadLayers(MTL_tdst_Material* m, LOA_tdst_Cursor* c, uint32_t version)
{
    Ptr32<MTL_tdst_Layer>* link = &m->pst_FirstLayer;
    for (bool more = true; more;)
    {
        // A cut layer record ends the list.
        if (!LOA_Cursor_Has(c, version >= 3 ? 24 : 20))
            break;
        more = LOA_Cursor_Short(c) != 0;
        auto* l = static_cast<MTL_tdst_Layer*>(TEX_p_AllocZero(sizeof(MTL_tdst_Layer)));
        // Zero is a valid texture index, so the zeroed record needs an explicit "none".
        l->w_Texture = -1;
        l->uw_GenParams = LOA_Cursor_Short(c);
        l->ul_Flags = LOA_Cursor_Long(c);
        l->ul_UWord = LOA_Cursor_Long(c);
        l->ul_VWord = LOA_Cursor_Long(c);
        // The stored frame stamp is dropped, as it belongs to another run's frame counter.
        l->ul_Anim = version >= 3 ? LOA_Cursor_Long(c) & ~MTL_C_Anim_Stamp : 0;
        if (version <= 4)
            l->ul_Flags = MTL_UpgradeOldFlags(l->ul_Flags);
        if (version <= 5)
        {
            // Older layers keep a six-bit alpha reference in flag bits 24-29, which the upgrade
            // above leaves alone. It is widened to eight bits: 32 gives 128, scaled to 129.5 and
            // cut to 129.
            const uint32_t ref = static_cast<uint32_t>(static_cast<float>((l->ul_Flags >> 22) & 0xFC) * 1.0119047f);
            l->ul_Anim = (l->ul_Anim & 0x00FFFFFFu) | ((ref & 0xFF) << 24);
        }
        if (m->ul_Flags & MTL_C_Decal)
            l->ul_Flags |= MTL_C_Layer_Decal;
        *link = l;
        link = &l->pst_Next;
        const uint32_t key = LOA_Cursor_Long(c);
        // The layer is already linked, so it stays in the list untextured and is freed with the
        // others.
        if (c->b_Short)
            break;
        const int16_t index = TEX_AddTexture(key, 0, 0);
        // The index is kept only once a reference is held, because MTL_FreeLayers releases every
        // index it finds.
        if (TEX_AddTextureRef(index))
            l->w_Texture = index;
    }
}

static GOBJ_tdst_Object* MTL_Load(GOBJ_tdst_Object*, LOA_tdst_Cursor* c, WOR_tdst_World*, uint32_t version)
{
    // The whole resource, its 8-byte header included.
    const uint64_t fileLength = 8 + static_cast<uint64_t>(c->pc_End - c->pc_Cur);
    MTL_tdst_Material* m = MTL_New();
    LOA_Cursor_Skip(c, 8, LOA_ReadFlag_EditorOnly);
    m->ul_Color = LOA_Cursor_Long(c);
    // Halves each channel; the mask drops the bit shifted in from the channel above, so 0xFF8040FF
    // becomes 0x7F40207F.
    if (version <= 3)
        m->ul_Color = (m->ul_Color >> 1) & 0x7F7F7F7Fu;
    LOA_Cursor_Skip(c, 8, LOA_ReadFlag_EditorOnly);
    m->ul_Flags = LOA_Cursor_Long(c);
    // The stored word is still read to keep the cursor in step, then replaced.
    if (version <= 1)
        m->ul_Flags = 26;
    const bool layers = LOA_Cursor_Long(c) != 0;
    LOA_Cursor_Long(c); // summary, recomputed below
    // Version 1 exists in two layouts told apart only by total length, which is why the length is
    // taken before the first read.
    if (version > 1 || (version == 1 && fileLength == 64))
        LOA_Cursor_Skip(c, 4, LOA_ReadFlag_EditorOnly);
    if (layers && !c->b_Short)
        MTL_ReadLayers(m, c, version);
    MTL_ComputeSummaryFlags(m);
    return &m->st_Header;
}

static void MTL_FreeLayers(MTL_tdst_Material* m)
{
    for (MTL_tdst_Layer* l = m->pst_FirstLayer; l;)
    {
        // The link has to be read before the layer is freed.
        MTL_tdst_Layer* next = l->pst_Next;
        if (l->w_Texture >= 0)
            TEX_ReleaseTexture(l->w_Texture);
        nok::Free(l);
        l = next;
    }
    m->pst_FirstLayer = nullptr;
}

static void MTL_Release(GOBJ_tdst_Object* o)
{
    if (o == &MTL_gst_DefaultMaterial.st_Header)
        return;
    // A count of 2 drops to 1 and the material lives on; a count of 1 or less goes on to be freed.
    if (o->l_RefCount-- > 1)
        return;
    MTL_FreeLayers(reinterpret_cast<MTL_tdst_Material*>(o));
    LOA_DeleteAddress(host::Addr32(o));
    nok::Free(o);
}

MTL_tdst_Material* MTL_Duplicate(const MTL_tdst_Material* src)
{
    MTL_tdst_Material* m = MTL_New();
    m->ul_Color = src->ul_Color;
    m->ul_Flags = src->ul_Flags;
    m->ul_Summary = src->ul_Summary;
    Ptr32<MTL_tdst_Layer>* link = &m->pst_FirstLayer;
    for (const MTL_tdst_Layer* l = src->pst_FirstLayer; l; l = l->pst_Next)
    {
        auto* copy = static_cast<MTL_tdst_Layer*>(TEX_p_AllocZero(sizeof(MTL_tdst_Layer)));
        *copy = *l;
        // The structure copy brings the source's link along; clearing it keeps the two lists
        // separate. Scroll, angle and stamp are kept, so the copy's animation goes on from the
        // same point.
        copy->pst_Next = nullptr;
        if (copy->w_Texture >= 0)
            TEX_AddTextureRef(copy->w_Texture);
        *link = copy;
        link = &copy->pst_Next;
    }
    return m;
}

void MTL_MarkUsedTextures(GOBJ_tdst_Object* material, uint8_t* marks)
{
    if (!material)
        return;
    if (GOBJ_ul_GetType(material) == GOBJ_C_Type_MultiMaterial)
    {
        auto* m = reinterpret_cast<MTL_tdst_MultiMaterial*>(material);
        // Nested multi-materials are skipped, which limits the recursion to one level.
        for (int32_t i = 0; m->dpst_Material && i < m->l_NbMaterials; i++)
            if (MTL_tdst_Material* s = m->dpst_Material[i];
                s && GOBJ_ul_GetType(&s->st_Header) != GOBJ_C_Type_MultiMaterial)
                MTL_MarkUsedTextures(&s->st_Header, marks);
        return;
    }
    for (const MTL_tdst_Layer* l = reinterpret_cast<MTL_tdst_Material*>(material)->pst_FirstLayer; l; l = l->pst_Next)
    {
        // Keeps -1 and out-of-range indices from writing outside the array, which needs
        // TEX_C_MaxTextures bytes. Marks are only set, so calls for several materials add up.
        if (l->w_Texture < 0 || l->w_Texture >= TEX_C_MaxTextures)
            continue;
        marks[l->w_Texture] = 1;
        // A procedural reference draws its base texture.
        if (const TEX_tdst_Descriptor* desc = TEX_pst_DescriptorOfTexture(l->w_Texture);
            desc && desc->w_BaseIndex >= 0 && desc->w_BaseIndex < TEX_C_MaxTextures)
            marks[desc->w_BaseIndex] = 1;
    }
}

static void MTL_MarkTextures(GOBJ_tdst_Object* o, uint8_t* marks, GOBJ_tdst_Object*)
{
    MTL_MarkUsedTextures(o, marks);
}

void MTL_RegisterSingle()
{
    GOBJ_tdst_TypeRow* r = &GOBJ_TypeTable[GOBJ_C_Type_Material];
    r->pfn_Create = MTL_CreateSlot;
    r->pfn_Load = MTL_Load;
    r->pfn_Release = MTL_Release;
    r->pfn_MarkTextures = MTL_MarkTextures;
    r->pfn_MaterialQuery = MTL_GetSummaryFlags;
}
