// The graphic-object type table, the common header and the loader callback.
#include <cstring>
#include <initializer_list>

#include "BIGread.h"
#include "DISplay/DISdata.h"
#include "GEOmetric/GEOstruct.h"
#include "GOBJtypes.h"
#include "LOAcursor.h"
#include "LOAdefs.h"
#include "OBJstruct.h"
#include "TEXture/TEXlist.h"
#include "TEXture/TEXprivate.h"
#include "VISstruct.h"

// Routes the create, load, reference and release calls of graphic objects through one row of
// function pointers per type, and supplies the rows for types 6, 7, 8, 12 and 13. A resource
// enters at GOBJ_LoadCallback, which reads its header, picks the row by type and lets that row's
// load build an object with reference count 0. The rows must hold their defaults before the types
// register, which GOBJ_EnsureTable arranges on first use. Level-of-detail sets and overrides load
// their sub-objects through the same callback, pass references and releases on to them, and swap
// them into the visual while drawing.
GOBJ_tdst_TypeRow GOBJ_TypeTable[GOBJ_C_NbTypes];
GOBJ_tdst_Object GOBJ_gst_EmptyObject;
// Length of the last graphic-object resource read.
uint32_t GOBJ_gul_ResourceLength;

// An out-of-range type falls back to row 0, so pst_Type is never null afterwards. The count starts
// at 0: whoever keeps the object has to add the first reference.
void GOBJ_Init(GOBJ_tdst_Object* object, uint32_t type)
{
    object->pst_Type = &GOBJ_TypeTable[type < GOBJ_C_NbTypes ? type : 0];
    object->l_RefCount = 0;
}

// The cast in each typed load relies on the header being the first member of the larger record.
// The block comes zeroed, so fields that a load skips read as 0 or null.
static GOBJ_tdst_Object* GOBJ_New(uint32_t size, uint32_t type)
{
    auto* o = static_cast<GOBJ_tdst_Object*>(TEX_p_AllocZero(size));
    GOBJ_Init(o, type);
    return o;
}

GOBJ_tdst_Object* GOBJ_DefaultCreate(uint32_t)
{
    return GOBJ_New(sizeof(GOBJ_tdst_Object), 0);
}

static GOBJ_tdst_Object* GOBJ_DefaultLoad(GOBJ_tdst_Object*, LOA_tdst_Cursor*, WOR_tdst_World*, uint32_t)
{
    return GOBJ_New(sizeof(GOBJ_tdst_Object), 0);
}

static GOBJ_tdst_Object* GOBJ_NoDuplicate(GOBJ_tdst_Object*)
{
    return nullptr;
}

// The loader is told about the address while the block still exists; once freed, the same address
// could belong to another allocation.
static void GOBJ_Free(GOBJ_tdst_Object* object)
{
    LOA_DeleteAddress(host::Addr32(object));
    nok::Free(object);
}

void GOBJ_DefaultRelease(GOBJ_tdst_Object* object)
{
    // The test uses the count before the decrement, so both 0 and 1 free the object. One that was
    // loaded but never referenced is therefore destroyed by a single release.
    if (object->l_RefCount-- <= 1)
        GOBJ_Free(object);
}

GOBJ_tdst_Object* GOBJ_DefaultAddRef(GOBJ_tdst_Object* object)
{
    object->l_RefCount++;
    return object;
}

uint32_t GOBJ_DefaultPreDraw(VIS_tdst_Visual*, GOBJ_tdst_Object** standIn)
{
    if (!DISP_gpst_Current || !(DISP_gpst_Current->ul_DisplayFlags & DISP_C_DefaultPass))
        return 0;
    *standIn = nullptr;
    return 1;
}

static void GOBJ_Nothing(GOBJ_tdst_Object*) {}
static uint32_t GOBJ_NoFlags(GOBJ_tdst_Object*, int32_t)
{
    return 0;
}

// The values follow the field order of GOBJ_tdst_TypeRow. The two nulls are pfn_MarkTextures and
// pfn_Draw, so callers test those before use. Running this again wipes every registered operation,
// so the registrations have to follow it.
void GOBJ_InitTypeTable()
{
    for (uint32_t i = 0; i < GOBJ_C_NbTypes; i++)
        GOBJ_TypeTable[i] = {
            i,           GOBJ_DefaultCreate,  GOBJ_DefaultLoad, GOBJ_NoDuplicate,   GOBJ_DefaultRelease,
            nullptr,     GOBJ_DefaultPreDraw, nullptr,          GOBJ_DefaultAddRef, GOBJ_Nothing,
            GOBJ_NoFlags};
}

// Objects made or read before the graphics module starts still get the
// table's rows.
static void GOBJ_EnsureTable()
{
    // Static storage starts zeroed and the defaults set pfn_Load in every row, so a null in row 0
    // means that the table has not been filled yet.
    if (!GOBJ_TypeTable[0].pfn_Load)
    {
        GOBJ_InitTypeTable();
        GOBJ_RegisterTypes();
    }
}

// The range test comes before the table is indexed: type 14 gives null here, whereas GOBJ_Init
// would turn it into type 0. A row that keeps GOBJ_DefaultCreate yields a type 0 object, since
// that function ignores its argument.
GOBJ_tdst_Object* GOBJ_CreateOfType(uint32_t type)
{
    GOBJ_EnsureTable();
    if (type >= GOBJ_C_NbTypes)
        return nullptr;
    return GOBJ_TypeTable[type].pfn_Create(type);
}

// No type has work left after its load callback: keys, textures and
// sub-objects are taken while it is read. The world attach calls this for
// lights, visuals and materials all the same.
void GOBJ_AfterLoad(GOBJ_tdst_Object*) {}

// An object whose row is not set yet is handled as the default row does.
GOBJ_tdst_Object* GOBJ_AddRef(GOBJ_tdst_Object* object)
{
    if (!object)
        return nullptr;
    return object->pst_Type && object->pst_Type->pfn_AddRef ? object->pst_Type->pfn_AddRef(object)
                                                            : GOBJ_DefaultAddRef(object);
}

// Null is accepted, so owners can release empty slots without testing them, as the level-of-detail
// and override releases do.
void GOBJ_Release(GOBJ_tdst_Object* object)
{
    if (!object)
        return;
    if (object->pst_Type && object->pst_Type->pfn_Release)
        object->pst_Type->pfn_Release(object);
    else
        GOBJ_DefaultRelease(object);
}

// The header is two 32-bit words, type then version, copied bytewise because the buffer need not
// be aligned. An unknown type such as 14 becomes 0 and so loads through row 0. With fewer than 8
// bytes neither header nor version is written.
uint32_t GOBJ_ReadHeader(GOBJ_tdst_Object* header, const char* buffer, uint32_t length, uint32_t* version)
{
    if (length < 8)
        return 0;
    uint32_t type, v;
    std::memcpy(&type, buffer, 4);
    std::memcpy(&v, buffer + 4, 4);
    type = LOA_ToHostLong(type);
    *version = LOA_ToHostLong(v);
    GOBJ_Init(header, type < GOBJ_C_NbTypes ? type : 0);
    return 8;
}

uint32_t GOBJ_LoadCallback(uint32_t position)
{
    uint32_t length = 0;
    char* data = static_cast<char*>(BIG_ReadFile(position, &length, true));
    // Stored before any check, so it also describes a resource that is then rejected.
    GOBJ_gul_ResourceLength = length;
    GOBJ_EnsureTable();
    // This header is a temporary that only carries the row to pfn_Load; the load allocates the
    // object that is returned.
    GOBJ_tdst_Object header;
    uint32_t version = 0;
    if (!data || !GOBJ_ReadHeader(&header, data, length, &version))
        return 0;
    // GOBJ_ReadHeader has already proved that length is at least 8, so the subtraction cannot
    // wrap. The cursor starts at the type's own data.
    LOA_tdst_Cursor c = LOA_Cursor_Make(data + 8, length - 8);
    GOBJ_tdst_Object* o = header.pst_Type->pfn_Load(&header, &c, nullptr, version);
    return o ? host::Addr32(o) : 0;
}

// ---- type 6: four values ----------------------------------------------------

static GOBJ_tdst_Object* GOBJ_FourValueLoad(GOBJ_tdst_Object*, LOA_tdst_Cursor* c, WOR_tdst_World*, uint32_t)
{
    auto* o = reinterpret_cast<GOBJ_tdst_FourValue*>(GOBJ_New(sizeof(GOBJ_tdst_FourValue), GOBJ_C_Type_FourValue));
    for (uint32_t& v : o->aul_Value)
        v = static_cast<uint32_t>(LOA_Cursor_Long(c));
    return &o->st_Header;
}

// An object whose row reports another type is left alone and its count does not change.
static void GOBJ_OwnRelease(GOBJ_tdst_Object* o, uint32_t type)
{
    if (GOBJ_ul_GetType(o) == type)
        GOBJ_DefaultRelease(o);
}

static void GOBJ_FourValueRelease(GOBJ_tdst_Object* o)
{
    GOBJ_OwnRelease(o, GOBJ_C_Type_FourValue);
}

static uint32_t GOBJ_PassOnFlag(uint32_t flag, GOBJ_tdst_Object** standIn)
{
    *standIn = nullptr;
    return DISP_gpst_Current && (DISP_gpst_Current->ul_DisplayFlags & flag) ? 1 : 0;
}

static uint32_t GOBJ_FourValuePreDraw(VIS_tdst_Visual*, GOBJ_tdst_Object** standIn)
{
    return GOBJ_PassOnFlag(DISP_C_Type6Pass, standIn);
}

// ---- type 7: the static empty object -----------------------------------------

static void GOBJ_EmptyRelease(GOBJ_tdst_Object*) {}

// ---- type 8: level-of-detail sets --------------------------------------------

GOBJ_tdst_Object* GOBJ_LodChoose(const GOBJ_tdst_LodSet* set, uint8_t distance)
{
    if (!set->uc_NbLevels)
        return nullptr;
    uint32_t i = 0;
    // The loop stops at the last level without reading its threshold, and an equal threshold still
    // moves on. With three levels and thresholds 200, 100, 50, distance 120 passes 200 and picks
    // level 1; distance 200 also picks level 1; distance 10 picks level 2.
    while (i < set->uc_NbLevels - 1u && set->auc_Threshold[i] >= distance)
        i++;
    return set->apst_Level[i];
}

GOBJ_tdst_Object* GOBJ_GetFirstLevel(const GOBJ_tdst_Object* lodSet)
{
    auto* set = reinterpret_cast<const GOBJ_tdst_LodSet*>(lodSet);
    return set->uc_NbLevels ? set->apst_Level[0].Get() : nullptr;
}

static GOBJ_tdst_Object* GOBJ_LodLoad(GOBJ_tdst_Object*, LOA_tdst_Cursor* c, WOR_tdst_World*, uint32_t)
{
    auto* s = reinterpret_cast<GOBJ_tdst_LodSet*>(GOBJ_New(sizeof(GOBJ_tdst_LodSet), GOBJ_C_Type_Lod));
    uint8_t n = LOA_Cursor_Char(c);
    // The set has room for six levels, so a stored count of 9 is cut to 6 and the later loops over
    // uc_NbLevels stay inside the arrays.
    s->uc_NbLevels = n > 6 ? 6 : n;
    LOA_Cursor_Char(c, LOA_ReadFlag_EditorOnly);
    // All six thresholds are read whatever the level count, because the keys start after the full
    // array.
    for (uint8_t& t : s->auc_Threshold)
        t = LOA_Cursor_Char(c);
    for (uint32_t i = 0; i < s->uc_NbLevels; i++)
    {
        // A key of 0 or 0xFFFFFFFF names no level and leaves the slot null. When the data runs
        // out, the remaining slots stay null too, while uc_NbLevels keeps its value, so users of
        // the levels must expect null.
        uint32_t key = static_cast<uint32_t>(LOA_Cursor_Long(c));
        if (c->b_Short)
            break;
        if (key && key != 0xFFFFFFFFu)
            LOA_MakeFileRef(key, LOA_SlotOf(&s->apst_Level[i]), GOBJ_LoadCallback, 0);
    }
    return &s->st_Header;
}

// Every release of the set releases each level once, not just the last one. This mirrors
// GOBJ_LodAddRef, and the two must stay paired or the levels' counts drift from the set's.
static void GOBJ_LodRelease(GOBJ_tdst_Object* o)
{
    if (GOBJ_ul_GetType(o) != GOBJ_C_Type_Lod)
        return;
    auto* s = reinterpret_cast<GOBJ_tdst_LodSet*>(o);
    for (uint32_t i = 0; i < s->uc_NbLevels; i++)
        GOBJ_Release(s->apst_Level[i]);
    // Comes last because it may free the set, whose level slots are read above.
    GOBJ_DefaultRelease(o);
}

static GOBJ_tdst_Object* GOBJ_LodAddRef(GOBJ_tdst_Object* o)
{
    auto* s = reinterpret_cast<GOBJ_tdst_LodSet*>(o);
    for (uint32_t i = 0; i < s->uc_NbLevels; i++)
        GOBJ_AddRef(s->apst_Level[i]);
    return GOBJ_DefaultAddRef(o);
}

// The set has no textures of its own to mark; it forwards the call, with the same marks and
// material, to each level whose type can mark.
static void GOBJ_LodMarkTextures(GOBJ_tdst_Object* o, uint8_t* marks, GOBJ_tdst_Object* material)
{
    auto* s = reinterpret_cast<GOBJ_tdst_LodSet*>(o);
    for (uint32_t i = 0; i < s->uc_NbLevels; i++)
        if (GOBJ_tdst_Object* l = s->apst_Level[i]; l && l->pst_Type->pfn_MarkTextures)
            l->pst_Type->pfn_MarkTextures(l, marks, material);
}

// Without a current game object the distance is 0. No threshold is below 0, so GOBJ_LodChoose then
// ends at the last level.
static uint8_t GOBJ_CurrentDistance()
{
    auto* go = static_cast<OBJ_tdst_GameObject*>(DISP_gpst_Current->pst_CurrentGameObject.Get());
    return go ? go->uc_DisplayLevel : 0;
}

static uint32_t GOBJ_LodPreDraw(VIS_tdst_Visual* visual, GOBJ_tdst_Object** standIn)
{
    DISP_tdst_DisplayData* d = DISP_gpst_Current;
    auto* s = reinterpret_cast<GOBJ_tdst_LodSet*>(visual->pst_Object.Get());
    // The current mask is worked out from the global mask and this visual's mask before bit 0x8 is
    // tested below. GOBJ_OverridePreDraw reads the same field without computing it.
    d->ul_CurrentDrawMask = d->ul_GlobalDrawMask & visual->ul_DrawMask;
    s->uc_Distance = GOBJ_CurrentDistance();
    *standIn = GOBJ_LodChoose(s, s->uc_Distance);
    return *standIn ? (d->ul_CurrentDrawMask & 0x8) : 0;
}

static void GOBJ_LodDraw(OBJ_tdst_GameObject* object)
{
    DISP_tdst_DisplayData* d = DISP_gpst_Current;
    auto* visual = reinterpret_cast<VIS_tdst_Visual*>(object->pst_Base->p_VisuOrAnim.Get());
    auto* s = reinterpret_cast<GOBJ_tdst_LodSet*>(visual->pst_Object.Get());
    // Recorded before the early return, so it is updated even when the chosen level cannot be
    // drawn.
    d->pst_LastLodLevel = s->uc_NbLevels ? s->apst_Level[s->uc_NbLevels - 1].Get() : nullptr;
    GOBJ_tdst_Object* level = GOBJ_LodChoose(s, GOBJ_CurrentDistance());
    if (!level || !level->pst_Type->pfn_Draw)
        return;
    // Draw functions find their object through the visual, so the level takes the set's place for
    // this one call. Without the restore afterwards the visual would stay on that level and never
    // choose again.
    visual->pst_Object = level;
    level->pst_Type->pfn_Draw(object);
    visual->pst_Object = &s->st_Header;
}

// ---- type 12: element overrides -------------------------------------------------

static GOBJ_tdst_Object* GOBJ_OverrideLoad(GOBJ_tdst_Object*, LOA_tdst_Cursor* c, WOR_tdst_World*, uint32_t version)
{
    auto* o = reinterpret_cast<GOBJ_tdst_Override*>(GOBJ_New(sizeof(GOBJ_tdst_Override), GOBJ_C_Type_Override));
    o->ul_Value = static_cast<uint32_t>(LOA_Cursor_Long(c));
    uint32_t key = static_cast<uint32_t>(LOA_Cursor_Long(c));
    uint32_t count = static_cast<uint32_t>(LOA_Cursor_Long(c));
    // The count has been read by now, so data that ends within these three words starts no
    // geometry load.
    if (key && key != 0xFFFFFFFFu && !c->b_Short)
        LOA_MakeFileRef(key, LOA_SlotOf(&o->pst_Geometry), GOBJ_LoadCallback, 0);
    // Each element takes at least its triangle count: a count the data cannot hold is corrupt.
    if (c->b_Short || static_cast<uint64_t>(count) * 4 > LOA_Cursor_Left(c))
        return &o->st_Header;
    o->dst_Element =
        static_cast<GOBJ_tdst_OverrideElement*>(TEX_p_AllocZero(count * sizeof(GOBJ_tdst_OverrideElement)));
    for (uint32_t i = 0; i < count && !c->b_Short; i++)
    {
        GOBJ_tdst_OverrideElement* e = &o->dst_Element.Get()[i];
        // Version 0 data has no sub-material; the field then stays 0 from the zeroed allocation.
        if (version >= 1)
            e->l_SubMaterial = LOA_Cursor_Long(c);
        uint32_t n = static_cast<uint32_t>(LOA_Cursor_Long(c));
        // The size is computed in 64 bits: a count of 0x10000000 times 16 would wrap to 0 in 32
        // bits and pass. After this check the 32-bit product in the allocation below is known to
        // fit.
        if (!LOA_Cursor_Has(c, static_cast<uint64_t>(n) * 16))
            break;
        e->l_NbTriangles = static_cast<int32_t>(n);
        e->dst_Triangles = static_cast<uint8_t*>(TEX_p_AllocZero(n * 16));
        for (uint32_t t = 0; t < n; t++)
        {
            auto* tri = e->dst_Triangles.Get() + t * 16;
            // Each 16-byte triangle holds six 16-bit values at offsets 0 to 10 and one 32-bit word
            // at 12. They are read one by one through the cursor and copied into the byte array.
            for (int k = 0; k < 6; k++)
            {
                uint16_t v = static_cast<uint16_t>(LOA_Cursor_Short(c));
                std::memcpy(tri + 2 * k, &v, 2);
            }
            uint32_t w = static_cast<uint32_t>(LOA_Cursor_Long(c));
            std::memcpy(tri + 12, &w, 4);
        }
        LOA_Cursor_Long(c, LOA_ReadFlag_EditorOnly);
        // The count grows only once an element's triangles are in place. If the third of five
        // elements is cut off, it stays at 2, and drawing and release never touch the unfinished
        // one.
        o->l_NbElements = static_cast<int32_t>(i + 1);
    }
    return &o->st_Header;
}

// The geometry is a referrer's like a level of a level-of-detail set: each
// reference to the override is one to its geometry.
static GOBJ_tdst_Object* GOBJ_OverrideAddRef(GOBJ_tdst_Object* obj)
{
    GOBJ_AddRef(reinterpret_cast<GOBJ_tdst_Override*>(obj)->pst_Geometry);
    return GOBJ_DefaultAddRef(obj);
}

// The geometry loses one reference on every release, matching GOBJ_OverrideAddRef, while the
// elements go only with the last one.
static void GOBJ_OverrideRelease(GOBJ_tdst_Object* obj)
{
    if (GOBJ_ul_GetType(obj) != GOBJ_C_Type_Override)
        return;
    auto* o = reinterpret_cast<GOBJ_tdst_Override*>(obj);
    GOBJ_Release(o->pst_Geometry);
    // The same condition as in GOBJ_DefaultRelease, tested before that call lowers the count. The
    // arrays must go first, as the call then frees the record that points to them.
    if (obj->l_RefCount <= 1)
    {
        for (int32_t i = 0; i < o->l_NbElements; i++)
            nok::Free(o->dst_Element.Get()[i].dst_Triangles.Get());
        nok::Free(o->dst_Element.Get());
        o->dst_Element = nullptr;
        o->l_NbElements = 0;
    }
    GOBJ_DefaultRelease(obj);
}

static uint32_t GOBJ_OverridePreDraw(VIS_tdst_Visual*, GOBJ_tdst_Object** standIn)
{
    *standIn = nullptr;
    return DISP_gpst_Current && (DISP_gpst_Current->ul_CurrentDrawMask & 0x8) ? 1 : 0;
}

// The override's elements stand in for its geometry's while the geometry
// draws; the geometry row says 12 meanwhile so that the draw knows.
static void GOBJ_OverrideDraw(OBJ_tdst_GameObject* object)
{
    VIS_tdst_Visual* visual = OBJ_pst_GetVisual(object);
    if (!visual)
        return;
    auto* o = reinterpret_cast<GOBJ_tdst_Override*>(visual->pst_Object.Get());
    GOBJ_tdst_Object* geometry = o->pst_Geometry;
    if (!o->l_NbElements || !geometry || GOBJ_ul_GetType(geometry) != GOBJ_C_Type_Geometry ||
        !geometry->pst_Type->pfn_Draw)
        return;
    // The override's element array is handed to the geometry by a pointer cast below, so both
    // records must keep the same layout; this catches a change in size.
    static_assert(sizeof(GOBJ_tdst_OverrideElement) == sizeof(GEO_tdst_Element));
    auto* g = reinterpret_cast<GEO_tdst_Object*>(geometry);
    // The row is shared by all geometries, so for the length of the draw each of them reports type
    // 12. Nothing may leave between the swap and the restore, or the changed type, elements and
    // visual would persist.
    GOBJ_tdst_TypeRow* row = geometry->pst_Type;
    const int32_t count = g->l_NbElements;
    GEO_tdst_Element* elements = g->dst_Element;
    g->l_NbElements = o->l_NbElements;
    g->dst_Element = reinterpret_cast<GEO_tdst_Element*>(o->dst_Element.Get());
    visual->pst_Object = geometry;
    row->ul_Type = GOBJ_C_Type_Override;
    row->pfn_Draw(object);
    row->ul_Type = GOBJ_C_Type_Geometry;
    g->l_NbElements = count;
    g->dst_Element = elements;
    visual->pst_Object = &o->st_Header;
}

// ---- type 13: two textures ------------------------------------------------------

static uint16_t GOBJ_TextureOfKey(uint32_t key)
{
    // Key 0xFFFFFFFF means no texture and becomes index 0xFFFF through the cast of -1.
    return static_cast<uint16_t>(key == 0xFFFFFFFFu ? -1 : TEX_AddTexture(key, 0, 0));
}

static GOBJ_tdst_Object* GOBJ_TwoTextureLoad(GOBJ_tdst_Object*, LOA_tdst_Cursor* c, WOR_tdst_World*, uint32_t version)
{
    auto* o = reinterpret_cast<GOBJ_tdst_TwoTexture*>(GOBJ_New(sizeof(GOBJ_tdst_TwoTexture), GOBJ_C_Type_TwoTexture));
    auto word = [c] { return static_cast<uint32_t>(LOA_Cursor_Long(c)); };
    if (version >= 1)
    {
        o->ul_W1 = word();
        for (uint32_t& w : o->aul_W4)
            w = word();
        for (uint32_t& w : o->aul_W5)
            w = word();
        o->f_F2 = LOA_Cursor_Float(c);
        o->f_F3 = LOA_Cursor_Float(c);
        for (uint32_t& w : o->aul_W2)
            w = word();
        o->f_F1 = LOA_Cursor_Float(c);
        o->f_F4 = LOA_Cursor_Float(c);
        o->ul_W6 = word();
        // Both keys are read ahead of the last word but resolved after it, so data that ends
        // anywhere in the record leaves both textures at 0xFFFF and adds none.
        uint32_t k1 = word();
        uint32_t k2 = word();
        o->ul_W3 = word();
        o->uw_Texture1 = c->b_Short ? 0xFFFF : GOBJ_TextureOfKey(k1);
        o->uw_Texture2 = c->b_Short ? 0xFFFF : GOBJ_TextureOfKey(k2);
        return &o->st_Header;
    }
    // Version 0 stores only these four words and ul_W6. The rest gets the fixed values below, and
    // ul_W1, ul_W3 and aul_W5 stay 0 from the allocation.
    for (uint32_t& w : o->aul_W4)
        w = word();
    o->ul_W6 = word();
    for (uint32_t& w : o->aul_W2)
        w = 1;
    o->f_F1 = 0.5f;
    o->f_F2 = 1.0f;
    o->f_F3 = 1.0f;
    o->f_F4 = 0.5f;
    o->uw_Texture1 = o->uw_Texture2 = 0xFFFF;
    return &o->st_Header;
}

static void GOBJ_TwoTextureRelease(GOBJ_tdst_Object* o)
{
    GOBJ_OwnRelease(o, GOBJ_C_Type_TwoTexture);
}

static void GOBJ_TwoTextureMark(GOBJ_tdst_Object* obj, uint8_t* marks, GOBJ_tdst_Object*)
{
    auto* o = reinterpret_cast<GOBJ_tdst_TwoTexture*>(obj);
    // An index at or past TEX_C_MaxTextures is skipped, since marks holds one byte per texture
    // slot.
    for (uint16_t t : {o->uw_Texture1, o->uw_Texture2})
        if (t < TEX_C_MaxTextures)
            marks[t] = 1;
}

static uint32_t GOBJ_AlwaysNone(VIS_tdst_Visual*, GOBJ_tdst_Object** standIn)
{
    *standIn = nullptr;
    return 1;
}

static void GOBJ_DrawNothing(OBJ_tdst_GameObject*) {}

// Needs the defaults of GOBJ_InitTypeTable in place, as each registration replaces only some
// operations of its row and relies on the defaults for the others.
void GOBJ_RegisterTypes()
{
    GOBJ_RegisterMaterialTypes();
    GOBJ_RegisterLight();
    GOBJ_RegisterGeometry();
    GOBJ_TypeTable[GOBJ_C_Type_Lod].pfn_Load = GOBJ_LodLoad;
    GOBJ_TypeTable[GOBJ_C_Type_Lod].pfn_Release = GOBJ_LodRelease;
    GOBJ_TypeTable[GOBJ_C_Type_Lod].pfn_MarkTextures = GOBJ_LodMarkTextures;
    GOBJ_TypeTable[GOBJ_C_Type_Lod].pfn_PreDraw = GOBJ_LodPreDraw;
    GOBJ_TypeTable[GOBJ_C_Type_Lod].pfn_Draw = GOBJ_LodDraw;
    GOBJ_TypeTable[GOBJ_C_Type_Lod].pfn_AddRef = GOBJ_LodAddRef;
    GOBJ_TypeTable[GOBJ_C_Type_FourValue].pfn_Load = GOBJ_FourValueLoad;
    GOBJ_TypeTable[GOBJ_C_Type_FourValue].pfn_Release = GOBJ_FourValueRelease;
    GOBJ_TypeTable[GOBJ_C_Type_FourValue].pfn_PreDraw = GOBJ_FourValuePreDraw;
    // The empty object is a static variable, so its release must do nothing; the default one would
    // hand it to nok::Free.
    GOBJ_TypeTable[GOBJ_C_Type_Empty].pfn_Release = GOBJ_EmptyRelease;
    GOBJ_Init(&GOBJ_gst_EmptyObject, GOBJ_C_Type_Empty);
    GOBJ_RegisterText();
    GOBJ_RegisterParticles();
    GOBJ_TypeTable[GOBJ_C_Type_Override].pfn_Load = GOBJ_OverrideLoad;
    GOBJ_TypeTable[GOBJ_C_Type_Override].pfn_Release = GOBJ_OverrideRelease;
    GOBJ_TypeTable[GOBJ_C_Type_Override].pfn_AddRef = GOBJ_OverrideAddRef;
    GOBJ_TypeTable[GOBJ_C_Type_Override].pfn_PreDraw = GOBJ_OverridePreDraw;
    GOBJ_TypeTable[GOBJ_C_Type_Override].pfn_Draw = GOBJ_OverrideDraw;
    GOBJ_TypeTable[GOBJ_C_Type_TwoTexture].pfn_Load = GOBJ_TwoTextureLoad;
    GOBJ_TypeTable[GOBJ_C_Type_TwoTexture].pfn_Release = GOBJ_TwoTextureRelease;
    GOBJ_TypeTable[GOBJ_C_Type_TwoTexture].pfn_MarkTextures = GOBJ_TwoTextureMark;
    GOBJ_TypeTable[GOBJ_C_Type_TwoTexture].pfn_PreDraw = GOBJ_AlwaysNone;
    GOBJ_TypeTable[GOBJ_C_Type_TwoTexture].pfn_Draw = GOBJ_DrawNothing;
}
