// Effect records: creation, removal, the three lists, the lookup cache and
// the parameters by identifier.
#include "GFXprivate.h"
#include "OBJstruct.h"
#include "TEXture/TEXprivate.h"
#include "base/Exception.h"

// Creates, finds, changes and destroys effects held in linked lists that the caller passes in. A
// creation runs the type's constructor, gives the new record an identifier and links it.
// Identifiers chosen by the caller stay below 1024 and sorted downwards; counted ones start at
// 1024 or 2048 and go to the head. Flag, material and parameter access find the effect through a
// one-entry cache, and parameters then go through the type's descriptors, which give an offset
// into the effect's data or call for a setter. Destroying the cached effect empties the cache.
uint16_t GFX_guw_NextDynamicId = 1024;
uint16_t GFX_guw_NextHighId = 2048;
GFX_tdst_Effect* GFX_gpst_CurrentEffect;
// The list the cached effect belongs to: an identifier is unique only within
// its list, so the cache answers only for that list.
static GFX_tdst_List* GFX_gpst_CurrentList;

// The size arrives as 64 bits so that an oversized product reaches the check whole: 4294967296 cut
// straight to 32 bits would ask for 0 bytes.
void* GFX_p_AllocZero(uint64_t size)
{
    // Nothing of that size fits below 4 GB: the same answer as a full heap.
    if (size > 0xFFFFFFFFu)
        throw nok::MemoryException("There is not enough memory!");
    return TEX_p_AllocZero(static_cast<uint32_t>(size));
}

void GFX_Free(void* p)
{
    if (p)
        nok::Free(p);
}

void GFX_SetCurrent(GFX_tdst_List* list, GFX_tdst_Effect* effect)
{
    GFX_gpst_CurrentEffect = effect;
    GFX_gpst_CurrentList = effect ? list : nullptr;
}

// Starting value of uw_Flags, a bit mask: 9 is bits 0 and 3, 13 is bits 0, 2 and 3. GFX_SetFlagBit
// can change single bits later.
uint16_t GFX_InitialFlags(int32_t type)
{
    switch (type)
    {
    case 17:
    case 18:
        return 1;
    case 3:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 13:
    case 14:
    case 15:
    case 22:
        return 8;
    case 19:
    case 25:
    case 26:
        return 9;
    case 20:
    case 21:
        return 13;
    default:
        return 0;
    }
}

static const GFX_tdst_Type* GFX_TypeOf(int32_t type)
{
    // Type 0 counts as unknown, and the lower bound also keeps a negative type from indexing the
    // table.
    return type > 0 && type < GFX_C_NbTypes ? GFX_gapst_Types[type] : nullptr;
}

// The type's record, or null for an unknown type or a failing constructor.
static GFX_tdst_Effect* GFX_Build(int32_t type, OBJ_tdst_GameObject* owner)
{
    // Room for one quad: 4 vertices, 4 UVs, 1 element and 2 triangles, with colours. It comes
    // before the constructor call, so a constructor finds the shared object in place.
    if (!GFX_gpst_SharedObject)
        GFX_ReserveSharedGeometry(4, 4, 1, 2, 1);
    const GFX_tdst_Type* t = GFX_TypeOf(type);
    if (!t || !t->pfnp_Create)
        return nullptr;
    // Data first, record second: a constructor that returns null leaves no record to undo.
    // GFX_Destroy later hands this block to GFX_Free, so a constructor must return memory that
    // GFX_Free can release.
    void* data = t->pfnp_Create(owner);
    if (!data)
        return nullptr;
    auto* e = GFX_New<GFX_tdst_Effect>();
    e->c_Type = static_cast<int8_t>(type);
    e->uw_Flags = GFX_InitialFlags(type);
    e->p_Data = data;
    e->pst_Owner = owner;
    e->f_Life = GFX_C_EndlessLife;
    return e;
}

int32_t GFX_Create(GFX_tdst_List* list, int32_t type, int32_t id, OBJ_tdst_GameObject* owner)
{
    if (!GFX_gpst_SharedObject)
        GFX_ReserveSharedGeometry(4, 4, 1, 2, 1);
    // The cut to 16 bits comes before the range check: -1 becomes 65535 and is refused, while
    // 65541 becomes 5 and is accepted as 5.
    const uint16_t w = static_cast<uint16_t>(id);
    if (w >= 1024)
        return -1;
    // link is the address of the pointer to change, so the head needs no special case. With 1024,
    // 7, 3 in the list, 5 passes 1024 and 7, stops at 3 and goes in between. The walk can stop
    // there because no duplicate follows a smaller identifier.
    GFX_tdst_List* link = list;
    while (GFX_tdst_Effect* cur = *link)
    {
        if (cur->uw_Id < w)
            break;
        if (cur->uw_Id == w)
            return -1;
        link = &cur->pst_Next;
    }
    GFX_tdst_Effect* e = GFX_Build(type, owner);
    if (!e)
        return -1;
    e->uw_Id = w;
    e->pst_Next = *link;
    *link = e;
    GFX_SetCurrent(list, e);
    return w;
}

// The counter's next identifier that no effect of the list holds; the
// counter is raised back to its base when it is below (after a wrap).
static uint16_t GFX_TakeId(GFX_tdst_List* list, uint16_t* counter, uint16_t base)
{
    for (;;)
    {
        if (*counter < base)
            *counter = base;
        // The counter moves past identifiers in use as well. After 65535 it wraps to 0, and the
        // next pass or call raises it to base again.
        const uint16_t id = (*counter)++;
        if (!GFX_FindById(list, id))
            return id;
    }
}

static int32_t GFX_CreateCounted(GFX_tdst_List* list, int32_t type, OBJ_tdst_GameObject* owner, uint16_t* counter,
                                 uint16_t base)
{
    // These two types get no counted identifier. GFX_Create has no such test, so they can be made
    // there under a fixed one.
    if (type == GFX_C_Panel || type == GFX_C_Overlay)
        return -1;
    GFX_tdst_Effect* e = GFX_Build(type, owner);
    if (!e)
        return -1;
    // The identifier is taken only once the build has succeeded, so a failed creation uses none
    // up. Linking at the head keeps counted identifiers in front of the fixed ones, which the
    // sorted walk in GFX_Create relies on.
    e->uw_Id = GFX_TakeId(list, counter, base);
    e->pst_Next = *list;
    *list = e;
    GFX_SetCurrent(list, e);
    return e->uw_Id;
}

int32_t GFX_CreateDynamic(GFX_tdst_List* list, int32_t type, OBJ_tdst_GameObject* owner)
{
    return GFX_CreateCounted(list, type, owner, &GFX_guw_NextDynamicId, 1024);
}

int32_t GFX_CreateDynamicHigh(GFX_tdst_List* list, int32_t type, OBJ_tdst_GameObject* owner)
{
    // The other counter can climb past 2048 too; the list search in GFX_TakeId is what keeps the
    // two from giving out the same identifier.
    return GFX_CreateCounted(list, type, owner, &GFX_guw_NextHighId, 2048);
}

// The caller must have unlinked the effect already, or the list would keep a pointer to freed
// memory.
void GFX_Destroy(GFX_tdst_Effect* e)
{
    if (!e)
        return;
    if (GFX_gpst_CurrentEffect == e)
        GFX_SetCurrent(nullptr, nullptr);
    const GFX_tdst_Type* t = GFX_TypeOf(e->c_Type);
    // The release hook runs while the record and its data both still exist. The data goes before
    // the record, because the record holds the pointer to it.
    if (t && t->pfnv_Release)
        t->pfnv_Release(e);
    GFX_Free(e->p_Data.Get());
    GFX_Free(e);
}

GFX_tdst_Effect* GFX_RemoveById(GFX_tdst_List* list, int32_t id)
{
    GFX_SetCurrent(nullptr, nullptr);
    const uint16_t w = static_cast<uint16_t>(id);
    for (GFX_tdst_List* link = list; *link; link = &(*link)->pst_Next)
    {
        GFX_tdst_Effect* e = *link;
        if (e->uw_Id != w)
            continue;
        *link = e->pst_Next;
        GFX_Destroy(e);
        return e;
    }
    return nullptr;
}

// Returns 1 when a fading glow is told to start dying and stays in the list, otherwise 0. The
// removal goes by identifier, so e must belong to the given list: another list may hold a
// different effect under the same number.
int32_t GFX_Delete(GFX_tdst_List* list, GFX_tdst_Effect* e)
{
    if (!e)
        return 0;
    if (GFX_GlowIsFading(e))
    {
        GFX_GlowStartDying(e);
        return 1;
    }
    GFX_RemoveById(list, e->uw_Id);
    return 0;
}

void GFX_ClearList(GFX_tdst_List* list, int32_t code)
{
    GFX_tdst_List* link = list;
    while (GFX_tdst_Effect* e = *link)
    {
        const OBJ_tdst_GameObject* owner = e->pst_Owner;
        // Code 20 spares an effect whose owner exists and lacks the ExcludedUntilReset flag;
        // effects without an owner still go. With another code the list is emptied.
        if (code == 20 && owner && !(owner->ul_StatusFlags & OBJ_C_StatusFlag_ExcludedUntilReset))
        {
            link = &e->pst_Next;
            continue;
        }
        *link = e->pst_Next;
        GFX_Destroy(e);
    }
}

void GFX_RemoveOwned(GFX_tdst_List* list, const OBJ_tdst_GameObject* owner)
{
    // Without this test a null owner would match the effects that have no owner and remove them.
    if (!owner)
        return;
    GFX_tdst_List* link = list;
    while (GFX_tdst_Effect* e = *link)
    {
        if (e->pst_Owner.Get() != owner)
        {
            link = &e->pst_Next;
            continue;
        }
        *link = e->pst_Next;
        GFX_Destroy(e);
    }
}

GFX_tdst_Effect* GFX_FindById(GFX_tdst_List* list, int32_t id)
{
    const uint16_t w = static_cast<uint16_t>(id);
    for (GFX_tdst_Effect* e = *list; e; e = e->pst_Next)
        if (e->uw_Id == w)
            return e;
    return nullptr;
}

// Through the cache, which is left on the effect found (or empty).
static GFX_tdst_Effect* GFX_Lookup(GFX_tdst_List* list, int32_t id)
{
    GFX_tdst_Effect* c = GFX_gpst_CurrentEffect;
    if (c && GFX_gpst_CurrentList == list && c->uw_Id == static_cast<uint16_t>(id))
        return c;
    GFX_tdst_Effect* e = GFX_FindById(list, id);
    GFX_SetCurrent(list, e);
    return e;
}

GFX_tdst_Effect* GFX_Select(GFX_tdst_List* list, int32_t id)
{
    return GFX_Lookup(list, id);
}

GFX_tdst_Effect* GFX_SetFlagBit(GFX_tdst_List* list, int32_t id, int32_t bit, int32_t on)
{
    GFX_tdst_Effect* e = GFX_Lookup(list, id);
    // A bit outside 0 to 15 changes nothing, yet the effect is still returned, so a non-null
    // result does not prove that a flag was written.
    if (!e || bit < 0 || bit > 15)
        return e;
    // Bit 3 gives the mask 8: flags 1 become 9 when it is set, and 9 goes back to 1 when it is
    // cleared.
    const uint16_t m = static_cast<uint16_t>(1u << bit);
    e->uw_Flags = static_cast<uint16_t>(on ? (e->uw_Flags | m) : (e->uw_Flags & ~m));
    return e;
}

void GFX_SetMaterial(GFX_tdst_List* list, int32_t id, GOBJ_tdst_Object* material)
{
    if (GFX_tdst_Effect* e = GFX_Lookup(list, id))
        e->pst_Material = material;
}

// A parameter of an effect: its field, descriptor and type.
struct GFX_tdst_ParamRef
{
    // Start of the effect's data; setters receive this and the parameter number instead of
    // p_Field.
    uint8_t* p_Record;
    uint8_t* p_Field;
    // Holds the field's byte offset together with the setter, byte and word bits.
    uint16_t uw_Desc;
    const GFX_tdst_Type* pst_Type;
    bool b_Setter;
};

// False when the effect or the parameter does not exist.
static bool GFX_Param(GFX_tdst_List* list, int32_t id, int32_t param, int32_t kind, GFX_tdst_ParamRef* r)
{
    GFX_tdst_Effect* e = GFX_Lookup(list, id);
    const GFX_tdst_Type* t = e ? GFX_TypeOf(e->c_Type) : nullptr;
    if (!t)
        return false;
    // Each kind numbers its parameters from its own l_First: with l_First 5 and l_Count 3,
    // parameter 6 is index 1 and parameter 8 is refused. kind itself is not checked and must be a
    // valid index.
    const GFX_tdst_ParamKind& k = t->ast_Kind[kind];
    const int32_t i = param - k.l_First;
    if (i < 0 || i >= k.l_Count)
        return false;
    r->uw_Desc = k.puw_Desc[i];
    r->pst_Type = t;
    r->p_Record = static_cast<uint8_t*>(e->p_Data.Get());
    r->p_Field = r->p_Record + (r->uw_Desc & GFX_C_ParamOffset);
    r->b_Setter = (r->uw_Desc & GFX_C_ParamSetter) != 0;
    return true;
}

float GFX_GetFloatParam(GFX_tdst_List* list, int32_t id, int32_t param)
{
    GFX_tdst_ParamRef r;
    float f = 0.0f;
    // A parameter with a setter cannot be read back: it gives 0, just like a missing effect or
    // parameter.
    if (GFX_Param(list, id, param, GFX_C_KindFloat, &r) && !r.b_Setter)
        __builtin_memcpy(&f, r.p_Field, 4);
    return f;
}

void GFX_SetFloatParam(GFX_tdst_List* list, int32_t id, int32_t param, float value)
{
    GFX_tdst_ParamRef r;
    if (!GFX_Param(list, id, param, GFX_C_KindFloat, &r))
        return;
    if (!r.b_Setter)
        __builtin_memcpy(r.p_Field, &value, 4);
    else if (r.pst_Type->pfnv_SetFloat)
        r.pst_Type->pfnv_SetFloat(r.p_Record, param, value);
}

int32_t GFX_GetIntParam(GFX_tdst_List* list, int32_t id, int32_t param)
{
    GFX_tdst_ParamRef r;
    if (!GFX_Param(list, id, param, GFX_C_KindInt, &r) || r.b_Setter)
        return 0;
    // Narrow fields are sign-extended, so a byte of 0xFF reads as -1.
    if (r.uw_Desc & GFX_C_ParamByte)
        return static_cast<int8_t>(*r.p_Field);
    if (r.uw_Desc & GFX_C_ParamWord)
    {
        int16_t w;
        __builtin_memcpy(&w, r.p_Field, 2);
        return w;
    }
    int32_t l;
    __builtin_memcpy(&l, r.p_Field, 4);
    return l;
}

// Byte and word fields keep only the low bits: 300 written to a byte reads back as 44, and 200 as
// -56. A setter parameter is ignored when its type has no integer setter.
void GFX_SetIntParam(GFX_tdst_List* list, int32_t id, int32_t param, int32_t value)
{
    GFX_tdst_ParamRef r;
    if (!GFX_Param(list, id, param, GFX_C_KindInt, &r))
        return;
    if (r.b_Setter)
    {
        if (r.pst_Type->pfnv_SetInt)
            r.pst_Type->pfnv_SetInt(r.p_Record, param, value);
    }
    else if (r.uw_Desc & GFX_C_ParamByte)
        *r.p_Field = static_cast<uint8_t>(value);
    else if (r.uw_Desc & GFX_C_ParamWord)
    {
        const uint16_t w = static_cast<uint16_t>(value);
        __builtin_memcpy(r.p_Field, &w, 2);
    }
    else
        __builtin_memcpy(r.p_Field, &value, 4);
}

// The result points into the effect's data and is no copy: writing through it changes the effect,
// and it must not be used once the effect is destroyed.
MATH_tdst_Vector* GFX_GetVectorParam(GFX_tdst_List* list, int32_t id, int32_t param)
{
    GFX_tdst_ParamRef r;
    if (!GFX_Param(list, id, param, GFX_C_KindVector, &r) || r.b_Setter)
        return nullptr;
    return reinterpret_cast<MATH_tdst_Vector*>(r.p_Field);
}

void GFX_SetVectorParam(GFX_tdst_List* list, int32_t id, int32_t param, const MATH_tdst_Vector* value)
{
    GFX_tdst_ParamRef r;
    if (!value || !GFX_Param(list, id, param, GFX_C_KindVector, &r))
        return;
    if (!r.b_Setter)
        __builtin_memcpy(r.p_Field, value, sizeof(MATH_tdst_Vector));
    else if (r.pst_Type->pfnv_SetVector)
        r.pst_Type->pfnv_SetVector(r.p_Record, param, value);
}

void GFX_SetObjectParam(GFX_tdst_List* list, int32_t id, int32_t param, OBJ_tdst_GameObject* object)
{
    GFX_tdst_ParamRef r;
    if (!GFX_Param(list, id, param, GFX_C_KindObject, &r) || r.b_Setter)
        return;
    // The field stores a Ptr32, so the pointer is converted before its bytes are copied.
    const Ptr32<OBJ_tdst_GameObject> p = object;
    __builtin_memcpy(r.p_Field, &p, sizeof(p));
}

int32_t GFX_QueryStub(int32_t, int32_t, int32_t, int32_t)
{
    return 0;
}
