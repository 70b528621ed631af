// Game objects: create, duplicate and remove.
#include "OBJgameobject.h"
#include "WORsectors.h"

#include "AIobject.h"
#include "ANImain.h"
#include "COLlineevt.h"
#include "COLstruct.h"
#include "CVCRManager.h"
#include "ENGloop.h"
#include "Events/EVEtracks.h"
#include "GOBJtypes.h"
#include "LOAdefs.h"
#include "LOAhandle.h"
#include "MDFmodifier.h"
#include "Math/MATHmatrix.h"
#include "OBJBoundingvolume.h"
#include "OBJprivate.h"
#include "PRT/PRT.h"
#include "SOUNDbinding.h"
#include "VISstruct.h"
#include "WORobjects.h"
#include "WORstruct.h"
#include "cLoader.h"

namespace
{
// The same value as in OBJflags.cpp, so a dynamics record starts alike whether it comes with the
// object or is added later.
constexpr float DynaLimit = 3.4028220e38f;

// Set while a removal runs, so that nested removals defer their visuals too.
int32_t OBJ_gi_RemovalRunning = 0;

VIS_tdst_Visual* NewVisual()
{
    auto* v = OBJ_New<VIS_tdst_Visual>();
    v->ul_DrawMask = VIS_C_DefaultDrawMask;
    return v;
}

// Needs the base record and the matrix block to exist, because the dynamics record is given the
// address of the global translation.
void InitDynaOf(OBJ_tdst_GameObject* o)
{
    DYN_tdst_Dyna* d = DYN_AllocDyna();
    const MATH_tdst_Vector zero = {0.0f, 0.0f, 0.0f};
    DYN_InitDyna(d, 0x80000041u, 1.0f, DynaLimit, DynaLimit, &zero, &OBJ_pst_GetGlobalMatrix(o)->st_T);
    o->pst_Base->pst_Dyna = d;
}

uint32_t* CopyWordArray(const uint32_t* words)
{
    if (!words)
        return nullptr;
    // Word 0 holds the number of words after it, so the size includes itself: a count of 3 means 4
    // words, 16 bytes.
    return OBJ_Clone(words, (words[0] + 1) * 4u);
}

// Does nothing unless the removal runs for the loader; there the step number tells the time check
// how far it has come.
void Checkpoint(int32_t onLoaderThread, uint32_t step)
{
    if (onLoaderThread)
        cLoader::CheckTimeSlice("OBJ_GameObject_Remove", step);
}
} // namespace

// Builds an object with the records its flags ask for, empty or at their defaults. Some bits, such
// as those for events, sound or light, make no record here; OBJ_GameObject_Duplicate fills those
// from its source.
OBJ_tdst_GameObject* OBJ_GameObject_Create(uint32_t id)
{
    auto* o = OBJ_New<OBJ_tdst_GameObject>();
    o->ul_IdentityFlags = id;
    // Marks the object as standing in no broad phase; 0 would already be a valid slot.
    o->w_BroadPhaseSlot = -1;
    o->uc_SecondByte = 16;

    const uint32_t nbMatrices = OBJ_ul_MatrixCount(id);
    auto* m = static_cast<MATH_tdst_Matrix*>(OBJ_p_AllocZero(nbMatrices * sizeof(MATH_tdst_Matrix)));
    for (uint32_t i = 0; i < nbMatrices; i++)
        MTX_SetIdentity(m + i);
    o->pst_Matrices = m;

    // Base components are made only if the base bit itself is given. Unlike
    // OBJ_ChangeIdentityFlags, nothing here adds that bit on their behalf.
    if (id & OBJ_C_IdentityFlag_BaseObject)
    {
        o->pst_Base = OBJ_New<OBJ_tdst_Base>();
        if (id & OBJ_C_IdentityFlag_Visu)
        {
            VIS_tdst_Visual* v = NewVisual();
            v->ul_AmbientFlags |= VIS_C_AmbientResetOnNextUse;
            o->pst_Base->p_VisuOrAnim = reinterpret_cast<uint8_t*>(v);
        }
        if (id & OBJ_C_IdentityFlag_Anims)
        {
            ANI_tdst_Anim* a = ANI_Create();
            o->pst_Base->p_VisuOrAnim = reinterpret_cast<uint8_t*>(a);
            if (a && (id & OBJ_C_IdentityFlag_SecondAnim))
                ANI_InitSecondaryPlayer(a);
        }
        if (id & OBJ_C_IdentityFlag_Dyna)
            InitDynaOf(o);
        if (id & OBJ_C_IdentityFlag_Hierarchy)
        {
            auto* h = OBJ_New<OBJ_tdst_Hierarchy>();
            MTX_SetIdentity(&h->st_LocalMatrix);
            o->pst_Base->pst_Hierarchy = h;
        }
        // Positions are a form of the additional matrices, so the bit is added to the object and
        // to the local id, which the next test reads.
        if (id & OBJ_C_IdentityFlag_AddMatArePointer)
            o->ul_IdentityFlags = id = id | OBJ_C_IdentityFlag_AdditionalMatrix;
        if (id & OBJ_C_IdentityFlag_AdditionalMatrix)
            o->pst_Base->pst_AddMatrices = OBJ_New<OBJ_tdst_AddMatrices>();
    }

    // The size must agree with the OBBox bit, as that bit is what tells the two forms apart later.
    o->pst_BV = static_cast<OBJ_tdst_BV*>(
        OBJ_p_AllocZero((id & OBJ_C_IdentityFlag_OBBox) ? OBJ_C_BV_LongSize : OBJ_C_BV_ShortSize));

    if (id & OBJ_C_IdentityFlag_ExtendedObject)
    {
        OBJ_AllocExtended(o);
        // Only the empty collision part is made. The zone set and the map come from their own
        // functions, such as the copy functions of a duplicate.
        if (id & (OBJ_C_IdentityFlag_ColMap | OBJ_C_IdentityFlag_ZDM | OBJ_C_IdentityFlag_ZDE))
            o->pst_Extended->pst_Col = OBJ_New<COL_tdst_ObjectCollision>();
        if (id & OBJ_C_IdentityFlag_AI)
        {
            o->ul_StatusFlags |= OBJ_C_StatusFlag_AI;
            // The extended record and its bit are already there, so the ensuring step inside does
            // not allocate a second one.
            COL_AllocOverlapList(o);
        }
        if (id & OBJ_C_IdentityFlag_Msg)
            o->pst_Extended->pst_Msg = OBJ_New<OBJ_tdst_MessageBox>();
    }
    return o;
}

// Allocates without looking: an earlier record would be overwritten, and the identity bit is left
// to the caller. OBJ_EnsureExtended is the form that checks and sets the bit.
void OBJ_AllocExtended(OBJ_tdst_GameObject* o)
{
    auto* e = OBJ_New<OBJ_tdst_Extended>();
    e->uc_AiPrio = 127;
    e->f_TimeFactor = 1.0f;
    o->pst_Extended = e;
}

void OBJ_EnsureExtended(OBJ_tdst_GameObject* o)
{
    // The bit, not the pointer, decides, so the two have to be kept in step.
    if (o->ul_IdentityFlags & OBJ_C_IdentityFlag_ExtendedObject)
        return;
    OBJ_AllocExtended(o);
    o->ul_IdentityFlags |= OBJ_C_IdentityFlag_ExtendedObject;
}

GOBJ_tdst_Object* OBJ_GetGraphicObject(const OBJ_tdst_GameObject* o)
{
    if (!o)
        return nullptr;
    VIS_tdst_Visual* v = OBJ_pst_GetVisual(o);
    return v ? v->pst_Object.Get() : nullptr;
}

int32_t OBJ_HasFather(const OBJ_tdst_GameObject* o)
{
    const OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o);
    return (h && h->pst_Father) ? 1 : 0;
}

// Replaces any additional matrices with a new zeroed array of the given count and form. Old
// entries are not carried over.
void OBJ_SetAdditionalMatrices(OBJ_tdst_GameObject* o, uint32_t count, int32_t positions)
{
    if (o->pst_Base && o->pst_Base->pst_AddMatrices)
    {
        nok::Free(o->pst_Base->pst_AddMatrices->p_Array.Get());
        nok::Free(o->pst_Base->pst_AddMatrices.Get());
        o->pst_Base->pst_AddMatrices = nullptr;
    }
    // With both bits gone OBJ_ChangeIdentityFlags sees the component as new and makes a fresh
    // record. Left set, they would count as unchanged and the record just freed would be missing.
    const uint32_t cleared =
        o->ul_IdentityFlags & ~(OBJ_C_IdentityFlag_AdditionalMatrix | OBJ_C_IdentityFlag_AddMatArePointer);
    o->ul_IdentityFlags = cleared;
    OBJ_ChangeIdentityFlags(
        o, cleared | OBJ_C_IdentityFlag_AdditionalMatrix | (positions ? OBJ_C_IdentityFlag_AddMatArePointer : 0u),
        0xFFFFFFFFu);
    OBJ_tdst_AddMatrices* am = o->pst_Base->pst_AddMatrices;
    am->ul_Count = count;
    am->p_Array = static_cast<uint8_t*>(
        OBJ_p_AllocZero(count * (positions ? sizeof(OBJ_tdst_AddPosition) : sizeof(MATH_tdst_Matrix))));
}

// Frees a visual and gives up its references. Object, material and shared record may have other
// users, so they are released, while the instance colours belong to this visual and are freed
// outright.
void OBJ_FreeVisual(VIS_tdst_Visual* v)
{
    if (!v)
        return;
    PRT_FreeInstance(v);
    GOBJ_Release(v->pst_Object);
    GOBJ_Release(v->pst_Material);
    nok::Free(v->pul_InstanceColours.Get());
    VIS_ReleaseKeyedTextures(v);
    VIS_ReleaseSharedRecord(v->pst_Shared);
    VIS_FreePackedBuffer(v);
    nok::Free(v);
}

// Makes a second object from the source's flags, then fills record by record. What is owned is
// cloned, what is shared gains a reference, so either object can be removed first.
OBJ_tdst_GameObject* OBJ_GameObject_Duplicate(WOR_tdst_World* world, OBJ_tdst_GameObject* src, int32_t attach,
                                              int32_t keepInitialState, const MATH_tdst_Vector* position)
{
    const uint32_t id = src->ul_IdentityFlags;
    // The Generated bit marks the copy as made at run time; OBJ_GameObject_Remove looks at it when
    // deciding whether the visual's release may be deferred.
    OBJ_tdst_GameObject* c = OBJ_GameObject_Create(id | OBJ_C_IdentityFlag_Generated);

    c->uc_Marks = src->uc_Marks & static_cast<uint8_t>(~OBJ_C_Mark_Merged);
    c->uc_Category = src->uc_Category;
    c->uc_SecondByte = src->uc_SecondByte;

    // The masks complement each other: bits 8 to 15 and bit 23 come from the source, all others
    // stay as creation left them.
    c->ul_StatusFlags =
        (c->ul_StatusFlags & 0xFF7F00FFu) | (src->ul_StatusFlags & 0x0080FF00u) | OBJ_C_StatusFlag_Present;
    // The link table is not copied, so its bit must not be either.
    c->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_Links;
    if (keepInitialState)
        c->ul_StatusFlags |= src->ul_StatusFlags & (OBJ_C_StatusFlag_InitDeactivated | OBJ_C_StatusFlag_InitHidden);
    c->ul_StatusFlags |= src->ul_StatusFlags &
                         (OBJ_C_StatusFlag_CopiedOnDuplicate | OBJ_C_StatusFlag_FrozenBV | OBJ_C_StatusFlag_Detection);

    OBJ_tdst_Extended* ce = c->pst_Extended;
    const OBJ_tdst_Extended* se = src->pst_Extended;
    if (ce && se)
    {
        ce->uw_FlagsB = se->uw_FlagsB;
        // The source's place in an object list is not inherited; 0xFFFF in both words replaces it.
        ce->uw_ObjectList = 0xFFFF;
        ce->uw_ObjectListSlot = 0xFFFF;
    }

    // Matrices, moved to the given position.
    MATH_tdst_Matrix* copied[3] = {OBJ_pst_GetGlobalMatrix(c), OBJ_pst_GetInitialMatrix(c), OBJ_pst_GetThirdMatrix(c)};
    const MATH_tdst_Matrix* from[3] = {OBJ_pst_GetGlobalMatrix(src), OBJ_pst_GetInitialMatrix(src),
                                       OBJ_pst_GetThirdMatrix(src)};
    for (int i = 0; i < 3; i++)
    {
        // The pairs match because both objects have the same layout bits; a matrix the layout
        // lacks is null and skipped.
        if (!copied[i] || !from[i])
            continue;
        MTX_Copy(copied[i], from[i]);
        if (position)
        {
            copied[i]->st_T = *position;
            // The source may have had no translation, so the type word has to declare the one just
            // written.
            copied[i]->ul_Type |= MATH_Cul_Translation;
        }
    }

    OBJ_tdst_Base* cb = c->pst_Base;
    const OBJ_tdst_Base* sb = src->pst_Base;
    if (cb && sb)
    {
        const VIS_tdst_Visual* sv = OBJ_pst_GetVisual(src);
        if (sv)
        {
            auto* cv = reinterpret_cast<VIS_tdst_Visual*>(cb->p_VisuOrAnim.Get());
            *cv = *sv;
            // The copy holds references of its own.
            GOBJ_AddRef(cv->pst_Object);
            // OBJ_FreeVisual releases these for each visual, so without a reference of its own the
            // copy would use up the source's.
            GOBJ_AddRef(cv->pst_Material);
            if (sv->pst_Object && GOBJ_ul_GetType(sv->pst_Object) == GOBJ_C_Type_ParticleGenerator)
                cv->af_AmbientStart[0] = 0.0f;
            // Cloned rather than shared, since each visual frees its colour array.
            cv->pul_InstanceColours = CopyWordArray(sv->pul_InstanceColours);
            // The driver's vertex buffer stays the source's.
            cv->pst_VertexBuffer = nullptr;
            if (cv->pst_Shared)
                cv->pst_Shared->l_UseCount++;
        }
        // The whole record is copied, father links included, so the copy hangs under the same
        // father as the source.
        if (sb->pst_Hierarchy && cb->pst_Hierarchy)
            *cb->pst_Hierarchy.Get() = *sb->pst_Hierarchy.Get();
        if (sb->pst_AddMatrices && cb->pst_AddMatrices)
        {
            const OBJ_tdst_AddMatrices* sam = sb->pst_AddMatrices;
            // The entry size follows the source's flags and must match the form its array was
            // allocated in.
            const uint32_t entry =
                (id & OBJ_C_IdentityFlag_AddMatArePointer) ? sizeof(OBJ_tdst_AddPosition) : sizeof(MATH_tdst_Matrix);
            cb->pst_AddMatrices->ul_Count = sam->ul_Count;
            cb->pst_AddMatrices->p_Array =
                sam->p_Array ? OBJ_Clone(sam->p_Array.Get(), sam->ul_Count * entry) : nullptr;
        }
    }

    OBJ_CopyBV(src, c);
    if (ce && se)
    {
        ce->pst_Group = se->pst_Group;
        ce->uw_FlagsAInit = se->uw_FlagsAInit;
        ce->uc_AiPrio = se->uc_AiPrio;
        MDF_CopyModifierList(c, src);
    }

    if (id & OBJ_C_IdentityFlag_Anims)
        ANI_CopyAnimation(c, src);
    if (ce && se)
    {
        if (se->pst_Ai)
            ce->pst_Ai = AI_DuplicateInstance(se->pst_Ai, c);
        if (id & OBJ_C_IdentityFlag_Events)
            EVE_CopyObjectListTracks(c, src);
        if (se->pst_SoundParam)
            OBJ_CopySoundParam(se->pst_SoundParam, &ce->pst_SoundParam);
        // The light object is shared; the extra reference is the one released when the copy is
        // removed.
        ce->pst_Light = GOBJ_AddRef(se->pst_Light);
        if (id & (OBJ_C_IdentityFlag_ZDM | OBJ_C_IdentityFlag_ZDE))
            COL_CopyZoneSet(c, src);
        if (id & OBJ_C_IdentityFlag_ColMap)
            COL_CopyColMap(c, src);
        if (se->pst_Design)
            ce->pst_Design = OBJ_Clone(se->pst_Design.Get());
    }

    // Attached only now, with all records filled, so the world does not receive a half-built
    // object.
    if (attach)
        WOR_AttachObject(world, c);
    CVCRManager::AddObjectTrack(c);
    return c;
}

// Takes the object out of everything that may still refer to it, then frees its records and
// finally the object. The pointer is dead afterwards; null is accepted.
void OBJ_GameObject_Remove(OBJ_tdst_GameObject* o, int32_t onLoader)
{
    if (!o)
        return;
    int32_t raisedMark = 0;
    if (ENG_gi_DeferredReleaseOn && (OBJ_gi_RemovalRunning || (o->ul_IdentityFlags & OBJ_C_IdentityFlag_Generated)))
    {
        VIS_tdst_Visual* v = OBJ_pst_GetVisual(o);
        // Once the visual has been accepted for later release, bit and pointer are cleared so that
        // the steps below do not free it as well.
        if (v && ENG_DeferVisualRelease(v))
        {
            o->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_Visu;
            o->pst_Base->p_VisuOrAnim = nullptr;
        }
        // Only the outermost removal remembers that it raised the mark. A nested one finds it at
        // 1, gets 0 here and leaves the lowering to the outer call.
        raisedMark = !OBJ_gi_RemovalRunning;
        OBJ_gi_RemovalRunning = 1;
    }

    for (OBJ_tdst_GameObject*& actor : AI_gapst_MainActors)
        if (actor == o)
            actor = nullptr;

    // The loader may not yield while the object's script takes its leave.
    cLoader* loader = cLoader::GetCurrent();
    if (loader)
        loader->SetSlicingAllowedNow(false);
    // The callback runs while all records still exist, since a script may look at its own object.
    AI_RunCallback(o, 6);
    if (loader)
        loader->SetSlicingAllowedNow(true);
    Checkpoint(onLoader, 0);
    AI_RemoveDelayedMessages(o);
    COL_RemoveObjectReports(WOR_gpst_CurrentWorld, o);
    // A freed object left in a broad phase would be read by the next sort.
    if (o->w_BroadPhaseSlot >= 0 && WOR_gpst_CurrentWorld)
        COL_BroadPhase_Remove(WOR_gpst_CurrentWorld->pst_BroadPhase, o);
    // The slot is tested again because the removal above may already have cleared it.
    if (o->w_BroadPhaseSlot >= 0 && WOR_gpst_SuperWorld)
        COL_BroadPhase_Remove(WOR_gpst_SuperWorld->pst_BroadPhase, o);
    COL_LineEvtQuery_ForgetObject(WOR_gpst_CurrentWorld, o);
    // The two worlds can be the same one, which then needs to be asked only once.
    if (WOR_gpst_SuperWorld != WOR_gpst_CurrentWorld)
        COL_LineEvtQuery_ForgetObject(WOR_gpst_SuperWorld, o);
    SECT_ForgetObject(o);
    // A view filming it would read its matrix in the next frame.
    WOR_ForgetCamera(o);
    Checkpoint(onLoader, 1);
    SOUND_StopObject(o);
    OBJ_tdst_Extended* e = o->pst_Extended;
    if (e && (e->uw_FlagsB & 0xFFE3))
        CVCRManager::RemoveObject(o);
    Checkpoint(onLoader, 2);
    AI_RemoveFromObjectList(o);
    Checkpoint(onLoader, 3);

    const uint32_t id = o->ul_IdentityFlags;
    // With shared matrices the block belongs to someone else. The same bit spares the hierarchy
    // record further down.
    if (!(id & OBJ_C_IdentityFlag_SharedMatrix))
        nok::Free(o->pst_Matrices.Get());
    o->pst_Matrices = nullptr;

    if (OBJ_tdst_Base* b = o->pst_Base)
    {
        // The shared pointer holds a visual or an animation. Each is fetched through its own
        // getter, so the record is freed as the kind it is.
        OBJ_FreeVisual(OBJ_pst_GetVisual(o));
        Checkpoint(onLoader, 4);
        if (ANI_tdst_Anim* a = OBJ_pst_GetAnim(o))
            ANI_Free(a);
        b->p_VisuOrAnim = nullptr;
        Checkpoint(onLoader, 5);
        if (b->pst_Dyna)
        {
            DYN_FreeDyna(b->pst_Dyna);
            Checkpoint(onLoader, 6);
        }
        if (!(id & OBJ_C_IdentityFlag_SharedMatrix))
            nok::Free(b->pst_Hierarchy.Get());
        if (b->pst_AddMatrices)
        {
            nok::Free(b->pst_AddMatrices->p_Array.Get());
            nok::Free(b->pst_AddMatrices.Get());
        }
        nok::Free(b);
        o->pst_Base = nullptr;
        Checkpoint(onLoader, 7);
    }

    if (e)
    {
        // Leaving the group needs the extended record, so it happens before that record is taken
        // apart.
        GRP_ObjDetachGroup(o);
        e->pst_Group = nullptr;
        Checkpoint(onLoader, 8);
        AI_FreeInstance(e->pst_Ai);
        e->pst_Ai = nullptr;
        Checkpoint(onLoader, 9);
        EVE_FreeObjectListTracks(o);
        OBJ_FreeLinkTable(e->pst_Links);
        e->pst_Links = nullptr;
        Checkpoint(onLoader, 10);
        GOBJ_Release(e->pst_Light);
        e->pst_Light = nullptr;
        nok::Free(e->pst_Design.Get());
        e->pst_Design = nullptr;
        nok::Free(e->pst_Msg.Get());
        e->pst_Msg = nullptr;
        // Released with delete, unlike its neighbours, so whatever fills this field has to create
        // it with new.
        delete e->pst_WindSlot.Get();
        e->pst_WindSlot = nullptr;
        COL_FreeObjectCollision(e);
        Checkpoint(onLoader, 11);
        MDF_DestroyModifierList(o);
        if (e->pst_SoundParam)
            SOUND_FreeSoundParam(e->pst_SoundParam);
        // Freed after its parts, as every one of them was reached through it.
        nok::Free(e);
        o->pst_Extended = nullptr;
    }

    nok::Free(o->pst_BV.Get());
    // Handles and the address entry are cleared before the memory goes, so none of them is left
    // naming a block that can be handed out again.
    LOA_Handle_ClearAddress(host::Addr32(o));
    LOA_DeleteAddress(host::Addr32(o));
    nok::Free(o);
    if (raisedMark)
        OBJ_gi_RemovalRunning = 0;
}

// All three values start at -1 instead of the zero a plain allocation would give. The slot is
// overwritten, so it should hold no record.
void OBJ_AllocSoundParam(Ptr32<OBJ_tdst_SoundParam>* slot)
{
    auto* s = OBJ_New<OBJ_tdst_SoundParam>();
    s->l_Value = -1;
    s->f_Float1 = -1.0f;
    s->f_Float2 = -1.0f;
    *slot = s;
}

void OBJ_CopySoundParam(const OBJ_tdst_SoundParam* source, Ptr32<OBJ_tdst_SoundParam>* slot)
{
    OBJ_tdst_SoundParam* s = OBJ_Clone(source);
    // The settings are taken over, but this field restarts at 0 for the copy instead of continuing
    // from the source's value.
    s->ul_Last = 0;
    *slot = s;
}
