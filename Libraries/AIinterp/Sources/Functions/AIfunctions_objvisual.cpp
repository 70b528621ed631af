// Object built-ins of the graphics part and the modifiers: visual
// references, shared graphic objects and materials, material overrides,
// modifiers disabled by type, water references and the wind.
#include "AIfunctions.h"
#include "AIfunctions_eval.h"
#include "AIfunctions_list.h"
#include "AIfunctions_objvisual.h"

#include "ANImain.h"
#include "ANIstruct.h"
#include "GOBJtypes.h"
#include "MATstruct.h"
#include "MDFmodifier.h"
#include "MDFsound.h"
#include "MDFwater.h"
#include "MDFwind.h"
#include "OBJstruct.h"
#include "VISstruct.h"

namespace
{
// Modifier type numbers, compared with ul_Type of a modifier's type record; they must match the
// numbers the modifiers register under.
enum : uint32_t
{
    c_Water = 11,
    c_SoundZone = 15,
    c_Particles = 23,
};

// Chains of fathers are walked at most this far.
constexpr int c_MaxDepth = 256;

VIS_tdst_Visual* VisualOf(const OBJ_tdst_GameObject* o)
{
    return o ? OBJ_pst_GetVisual(o) : nullptr;
}

// The visual's reference, else the animation record's.
VIS_tdst_Reference* ReferenceOf(const OBJ_tdst_GameObject* o)
{
    // The visual wins even when its reference holds no object; the animation record is looked at
    // only for an object without a visual.
    if (VIS_tdst_Visual* v = VisualOf(o))
        return &v->st_Reference;
    ANI_tdst_Anim* a = o ? OBJ_pst_GetAnim(o) : nullptr;
    return a ? &a->st_Reference : nullptr;
}

// The object goes on unchecked: both callers have already ruled out null.
OBJ_tdst_GameObject* FatherOf(const OBJ_tdst_GameObject* o)
{
    const OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o);
    return h ? h->pst_Father.Get() : nullptr;
}

// Only the top animated object of a chain takes a reference: false when an
// animated ancestor comes before an object without a hierarchy record.
bool IsTopAnimated(const OBJ_tdst_GameObject* o)
{
    // Only the fathers are tested, not the object itself. With an unanimated father and an
    // animated grandfather, the first turn passes the father and the second returns false. The
    // depth limit ends the walk should a chain loop back on itself, and then the answer is true.
    for (int depth = 0; depth < c_MaxDepth && OBJ_pst_GetHierarchy(o); depth++)
    {
        o = FatherOf(o);
        if (!o)
            return true;
        if (o->ul_IdentityFlags & OBJ_C_IdentityFlag_Anims)
            return false;
    }
    return true;
}

void TakeReference(VIS_tdst_Reference* r, OBJ_tdst_GameObject* reference)
{
    // An object set without the replaceable flag is fixed and stays. One taken here gets the flag,
    // so a later call can replace it; a null reference is stored in the same way.
    if (r->pst_Object && !(r->uc_Flags & VIS_C_Ref_Replaceable))
        return;
    r->pst_Object = reference;
    r->uc_Flags |= VIS_C_Ref_Changed | VIS_C_Ref_Replaceable;
}

void TakeReference2(VIS_tdst_Reference* r, OBJ_tdst_GameObject* reference)
{
    // The second object has its own flag, which both marks it as set here and allows the next
    // replacement. The changed flag is left alone, unlike in TakeReference.
    if (r->pst_Object2 && !(r->uc_Flags & VIS_C_Ref_Second))
        return;
    r->pst_Object2 = reference;
    r->uc_Flags |= VIS_C_Ref_Second;
}

// Every bone of the object's skeleton that has a visual.
template <class Fn> void ForEachBoneVisual(const OBJ_tdst_GameObject* o, Fn fn)
{
    OBJ_tdst_GameObject** bones = nullptr;
    // The list stays owned by the skeleton lookup and is only read here. The loop tests the
    // pointer as well as the count, so an object without a list calls nothing.
    const unsigned count = ANI_GetSkeletonMembers(o, &bones);
    for (unsigned i = 0; bones && i < count; i++)
        if (VIS_tdst_Visual* v = VisualOf(bones[i]))
            fn(v);
}

void AI_OBJSetVisualRefValues(OBJ_tdst_GameObject* o, int32_t value)
{
    VIS_tdst_Reference* r = ReferenceOf(o);
    if (!r)
        return;
    // Each word of block B gets the same value, while block A keeps its contents.
    for (uint32_t& w : r->aul_BlockB)
        w = static_cast<uint32_t>(value);
    r->uc_Flags = static_cast<uint8_t>((r->uc_Flags | VIS_C_Ref_Changed) & ~VIS_C_Ref_Held);
}

// An index of -1 drops the override.
void AI_OBJSetMaterialFromObject(OBJ_tdst_GameObject* o, OBJ_tdst_GameObject* source, int32_t index)
{
    VIS_tdst_Visual* v = o && o->pst_Base ? VisualOf(o) : nullptr;
    const VIS_tdst_Visual* s = VisualOf(source);
    if (!v || !s)
        return;
    // Tested before the wrap below, which would otherwise turn -1 into the last sub-material.
    if (index == -1)
    {
        v->pst_MaterialOverride = nullptr;
        return;
    }
    GOBJ_tdst_Object* m = s->pst_Material;
    if (m && GOBJ_ul_GetType(m) == GOBJ_C_Type_MultiMaterial)
    {
        const int32_t count = reinterpret_cast<MTL_tdst_MultiMaterial*>(m)->l_NbMaterials;
        // The double modulo wraps negative indexes too: with 3 materials, 4 gives 1, and -2 gives
        // (-2 + 3) % 3 = 1. An empty multi-material gives null, which also drops the override.
        m = count > 0 ? GOBJ_GetSubMaterial(m, ((index % count) + count) % count) : nullptr;
    }
    v->pst_MaterialOverride = m;
}

int32_t AI_OBJTakeStringPushOne(const char*)
{
    return 1;
}

int32_t AI_OBJPushMinusOne()
{
    return -1;
}

void Disable(MDF_tdst_Modifier* m, int32_t disable)
{
    if (!disable)
    {
        m->ul_Flags &= ~MDF_C_Flag_Disabled;
        return;
    }
    // The sound zone is refreshed before the flag goes up, so the refresh still sees the modifier
    // as it was. Enabling does no refresh.
    if (m->pst_Type->ul_Type == c_SoundZone)
        MDF_SoundZone_Refresh(m);
    m->ul_Flags |= MDF_C_Flag_Disabled;
}
} // namespace

void AI_OBJSetVisualRefObject(OBJ_tdst_GameObject* o, OBJ_tdst_GameObject* reference)
{
    if (VIS_tdst_Visual* v = VisualOf(o))
    {
        TakeReference(&v->st_Reference, reference);
        return;
    }
    ANI_tdst_Anim* a = o ? OBJ_pst_GetAnim(o) : nullptr;
    if (!a || !IsTopAnimated(o))
        return;
    // The record's own reference decides for the whole skeleton: when it is fixed, no bone is
    // touched. This has to be tested before TakeReference, which returns nothing to tell whether
    // it took the object.
    if (a->st_Reference.pst_Object && !(a->st_Reference.uc_Flags & VIS_C_Ref_Replaceable))
        return;
    TakeReference(&a->st_Reference, reference);
    // Each bone applies the same rule again, so a bone with a fixed reference keeps it while the
    // others change.
    ForEachBoneVisual(o, [&](VIS_tdst_Visual* bone) { TakeReference(&bone->st_Reference, reference); });
}

OBJ_tdst_GameObject* AI_OBJGetVisualRefObject(OBJ_tdst_GameObject* o)
{
    const VIS_tdst_Reference* r = ReferenceOf(o);
    return r ? r->pst_Object.Get() : nullptr;
}

void AI_OBJReleaseVisualRefObject(OBJ_tdst_GameObject* o)
{
    if (VIS_tdst_Reference* r = ReferenceOf(o))
        r->uc_Flags = static_cast<uint8_t>((r->uc_Flags | VIS_C_Ref_Changed) & ~VIS_C_Ref_Held);
}

void AI_OBJCopyVisualRefBlock(OBJ_tdst_GameObject* o, OBJ_tdst_GameObject* s)
{
    // Both chains climb in step, one father per turn. If the object has two fathers and the source
    // one, two pairs are copied and the upper father of the object is left as it was.
    for (int depth = 0; depth < c_MaxDepth; depth++)
    {
        VIS_tdst_Reference* to = ReferenceOf(o);
        const VIS_tdst_Reference* from = ReferenceOf(s);
        if (!to || !from)
            return;
        // A visual's fixed reference keeps its block.
        if (VisualOf(o) && to->pst_Object && !(to->uc_Flags & VIS_C_Ref_Replaceable))
            return;
        // The copied flag is cleared first so that it ends up exactly as in the source, set or
        // not; the other flags of the target stay, with replaceable added.
        to->uc_Flags = static_cast<uint8_t>(((to->uc_Flags | VIS_C_Ref_Replaceable) & ~VIS_C_Ref_Copied) |
                                            (from->uc_Flags & VIS_C_Ref_Copied));
        for (int i = 0; i < 3; i++)
        {
            to->aul_BlockB[i] = from->aul_BlockB[i];
            to->aul_BlockA[i] = from->aul_BlockA[i];
        }
        // A father of the target without a reference ends the walk here; one missing on the source
        // side ends it at the top of the next turn.
        OBJ_tdst_GameObject* of = FatherOf(o);
        OBJ_tdst_GameObject* sf = FatherOf(s);
        if (!of || !sf || !ReferenceOf(of))
            return;
        o = of;
        s = sf;
    }
}

void AI_OBJSetVisualRefObject2(OBJ_tdst_GameObject* o, OBJ_tdst_GameObject* reference)
{
    if (VIS_tdst_Visual* v = VisualOf(o))
    {
        TakeReference2(&v->st_Reference, reference);
        return;
    }
    ANI_tdst_Anim* a = o ? OBJ_pst_GetAnim(o) : nullptr;
    if (!a || !IsTopAnimated(o))
        return;
    // The record's second object is replaced without a test, and only the bones go through the
    // check in TakeReference2.
    a->st_Reference.pst_Object2 = reference;
    a->st_Reference.uc_Flags |= VIS_C_Ref_Second;
    ForEachBoneVisual(o, [&](VIS_tdst_Visual* bone) { TakeReference2(&bone->st_Reference, reference); });
}

OBJ_tdst_GameObject* AI_OBJGetVisualRefObject2(OBJ_tdst_GameObject* o)
{
    const VIS_tdst_Reference* r = ReferenceOf(o);
    return r ? r->pst_Object2.Get() : nullptr;
}

void AI_OBJShareGraphicObject(OBJ_tdst_GameObject* o, OBJ_tdst_GameObject* source)
{
    VIS_tdst_Visual* v = VisualOf(o);
    if (!v)
        return;
    if (!source)
    {
        // Both references are given back before the pointers are cleared, since the pointers are
        // the only way to reach them here.
        GOBJ_Release(v->pst_Object.Get());
        GOBJ_Release(v->pst_Material.Get());
        v->pst_Object = nullptr;
        v->pst_Material = nullptr;
        return;
    }
    const VIS_tdst_Visual* s = VisualOf(source);
    if (!s)
        return;
    // The reference is taken first: the two may already share it.
    GOBJ_tdst_Object* shared = GOBJ_AddRef(s->pst_Object.Get());
    // The old object goes only after the new one is held. The material is handled differently: one
    // already present is kept.
    GOBJ_Release(v->pst_Object.Get());
    v->pst_Object = shared;
    if (!v->pst_Material)
        v->pst_Material = GOBJ_AddRef(s->pst_Material.Get());
}

void* AI_OBJDisableModifiers(OBJ_tdst_GameObject* o, int32_t type, int32_t instance, int32_t disable)
{
    // A negative type is refused here, before the cast would turn it into a huge unsigned number.
    if (!o || !o->pst_Extended || !o->pst_Extended->pst_Modifiers || type < 0)
        return nullptr;
    const uint32_t t = static_cast<uint32_t>(type);
    if (instance == -1)
    {
        // The ordinal rises until the search finds nothing, so the call needs no count of the
        // modifiers.
        for (uint32_t n = 0; MDF_tdst_Modifier* m = MDF_FindModifier(o, t, MDF_C_Find_ByOrdinal, n); n++)
            Disable(m, disable);
        return nullptr;
    }
    // Only particle generators carry instance ids.
    MDF_tdst_Modifier* m =
        t == c_Particles ? MDF_FindModifier(o, t, MDF_C_Find_ById, static_cast<uint32_t>(instance)) : nullptr;
    // For types other than particle generators an instance other than -1 ends here: type 11 with
    // instance 0 changes nothing.
    if (!m)
        return nullptr;
    Disable(m, disable);
    // Enabling returns null even when a modifier was found, so null does not mean that nothing
    // happened.
    return disable ? m->p_Data : nullptr;
}

void AI_OBJSetWaterReference(OBJ_tdst_GameObject* o, OBJ_tdst_GameObject* reference)
{
    if (!o || !o->pst_Extended)
        return;
    // The type is tested before the cast, as p_Data has the water layout only for that type. Every
    // water modifier in the list gets the reference, null included.
    for (MDF_tdst_Modifier* m = o->pst_Extended->pst_Modifiers.Get(); m; m = m->pst_Next)
        if (m->pst_Type && m->pst_Type->ul_Type == c_Water && m->p_Data)
            static_cast<MDF_tdst_Water*>(m->p_Data)->pst_Reference = reference;
}

MATH_tdst_Vector* AI_OBJGetWind(OBJ_tdst_GameObject* o, MATH_tdst_Vector* out)
{
    *out = {0.0f, 0.0f, 0.0f};
    // The vector is cleared again when the lookup fails, so nothing it may have written on the way
    // reaches the caller.
    if (MDF_WindSlot* slot = AI_OBJGetWindSlots(o))
        if (!MDF_WindSources_GetWind(MDF_WindSources_GetTable(), o, slot, out))
            *out = {0.0f, 0.0f, 0.0f};
    return out;
}

MDF_WindSlot* AI_OBJGetWindSlots(const OBJ_tdst_GameObject* o)
{
    return o && o->pst_Extended ? o->pst_Extended->pst_WindSlot.Get() : nullptr;
}

AI_FUNCTIONS_OBJVISUAL(AI_DEFINE_EVALUATOR, AI_NO_ROW)
