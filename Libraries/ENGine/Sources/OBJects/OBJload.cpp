// Game object files (".gao"), versions 1 to 10.
//
// The reader builds the object from the identity flags of the file, then
// reads one block per component. References to other files are keys that
// the resource loader resolves later in the same pass; they are collected
// while the file is read and handed to the loader only once the whole file
// has been read, so that a file that ends too early can be dropped with
// nothing left pointing into it.
#include "OBJload.h"

#include "AIobject.h"
#include "ANImain.h"
#include "BIGfat.h"
#include "BIGread.h"
#include "COLstruct.h"
#include "Events/EVEtracks.h"
#include "GOBJtypes.h"
#include "LOAcursor.h"
#include "LOAdefs.h"
#include "MDFmodifier.h"
#include "Math/MATHmatrix.h"
#include "OBJgameobject.h"
#include "OBJprivate.h"
#include "PCApp.h"
#include "PCLog.h"
#include "VISstruct.h"
#include "WORloading.h"

#include <cstring>
#include <vector>

#define OBJLOAD_SOURCE "Libraries/ENGine/Sources/OBJects/OBJload.cpp"

namespace
{
constexpr uint32_t E = LOA_ReadFlag_EditorOnly;
constexpr uint32_t NoKey = LOA_C_NoKey;

// The mask of the file's status bits that an object keeps.
constexpr uint32_t FileStatusMask = 0x7B900080u;

struct PendingRef
{
    uint32_t ul_Key;
    uint32_t* pul_Slot;
    LOA_tdpfnul_CallbackLoad pfn_Callback;
    uint32_t ul_Flags;
};

// References of the file being read. Loader callbacks never run on two
// threads at once, and a file's references are queued before the next file
// is read.
std::vector<PendingRef>& PendingRefs()
{
    static std::vector<PendingRef> refs;
    return refs;
}

void Refer(uint32_t key, uint32_t* slot, LOA_tdpfnul_CallbackLoad callback, uint32_t flags)
{
    if (key != 0 && key != NoKey)
        PendingRefs().push_back({key, slot, callback, flags});
}

// Objects named by another object are optional: a key with no file leaves
// the slot null.
template <class T> void ReferObject(uint32_t key, Ptr32<T>* slot)
{
    Refer(key, LOA_SlotOf(slot), OBJ_ReadGao, 0);
}

// Visual keys are looked up first: a key that is not in the bigfile gives
// null instead of stopping the load.
void ReferGraphicObject(uint32_t key, Ptr32<GOBJ_tdst_Object>* slot)
{
    if (key != NoKey && BIG_KeyToPos(key) != BIG_NoPosition)
        Refer(key, LOA_SlotOf(slot), GOBJ_LoadCallback, LOA_C_MustExist);
}

void QueuePendingRefs()
{
    for (const PendingRef& r : PendingRefs())
        LOA_MakeFileRef(r.ul_Key, r.pul_Slot, r.pfn_Callback, r.ul_Flags);
    PendingRefs().clear();
}

// A matrix whose values are not numbers cannot place anything: it is taken
// as the identity, as the world file does with a matrix that fails its check.
void ReadMatrix(LOA_tdst_Cursor* c, MATH_tdst_Matrix* m)
{
    if (LOA_Cursor_Matrix(c, m) && !LOA_b_MatrixIsFinite(m))
    {
        MTX_SetIdentity(m);
        m->ul_Type = 0;
    }
}

void ReadStatusFlags(LOA_tdst_Cursor* c, OBJ_tdst_GameObject* o)
{
    const uint32_t file = LOA_Cursor_Long(c);
    uint32_t status = file & FileStatusMask;
    const COL_tdst_ObjectCollision* col = o->pst_Extended ? o->pst_Extended->pst_Col.Get() : nullptr;
    if (col && col->pst_Overlap)
        status |= OBJ_C_StatusFlag_AI;
    if (file & OBJ_C_StatusFlag_InitHidden)
        status |= OBJ_C_StatusFlag_Hidden;
    if (file & OBJ_C_StatusFlag_InitDeactivated)
        status |= OBJ_C_StatusFlag_Deactivated;
    status |= file & OBJ_C_StatusFlags_FileBits;
    o->ul_StatusFlags = status;
    if (!(status & OBJ_C_StatusFlag_AI) && (status & OBJ_C_StatusFlag_ForceAI))
    {
        o->ul_StatusFlags |= OBJ_C_StatusFlag_AI;
        COL_AllocOverlapList(o);
    }
}

void ReadHeader(LOA_tdst_Cursor* c, OBJ_tdst_GameObject* o)
{
    o->uc_ControlFlags = LOA_Cursor_Char(c) & 0xF0;
    const uint8_t second = LOA_Cursor_Char(c);
    o->uc_SecondByte = second ? second : 16;
    LOA_Cursor_Skip(c, 2, E);
    o->uc_DisplayLevel = LOA_Cursor_Char(c);
    o->uc_FileByte = LOA_Cursor_Char(c);
    o->uc_Category = LOA_Cursor_Char(c);
    const uint8_t marks = LOA_Cursor_Char(c) & 0x0C;
    o->uc_Marks = marks | (marks >> 2);

    MATH_tdst_Matrix* global = OBJ_pst_GetGlobalMatrix(o);
    ReadMatrix(c, global);
    MATH_UpdateFlags(global);
    if (MATH_tdst_Matrix* initial = OBJ_pst_GetInitialMatrix(o))
        MTX_Copy(initial, global);
    LOA_Cursor_Skip(c, 4, E);

    OBJ_tdst_BV* bv = o->pst_BV;
    LOA_Cursor_Vector(c, &bv->st_Min);
    LOA_Cursor_Vector(c, &bv->st_Max);
    bv->st_RefMin = bv->st_Min;
    bv->st_RefMax = bv->st_Max;
    if (o->ul_IdentityFlags & OBJ_C_IdentityFlag_OBBox)
    {
        LOA_Cursor_Vector(c, &bv->st_OBBMin);
        LOA_Cursor_Vector(c, &bv->st_OBBMax);
    }
}

void ReadHierarchyBlock(LOA_tdst_Cursor* c, OBJ_tdst_Hierarchy* h)
{
    const uint32_t father = LOA_Cursor_Long(c);
    ReferObject(father, &h->pst_FatherInit);
    ReferObject(father, &h->pst_Father);
    ReadMatrix(c, &h->st_LocalMatrix);
}

// The record keeps the visuals when it exists; otherwise they are read only
// to pass them, and their references are dropped with them.
void ReadAnimationVisuals(LOA_tdst_Cursor* c, ANI_tdst_Anim* anim, uint32_t version)
{
    const uint32_t count = LOA_Cursor_Long(c);
    if (count == 0 || !LOA_Cursor_Has(c, uint64_t(count) * 4))
        return;
    const size_t refsBefore = PendingRefs().size();
    std::vector<VIS_tdst_Visual*> visuals(count, nullptr);
    for (uint32_t i = 0; i < count && !c->b_Short; ++i)
        if (LOA_Cursor_Long(c) != 0)
        {
            visuals[i] = OBJ_New<VIS_tdst_Visual>();
            OBJ_ReadVisualBlock(c, visuals[i], version);
        }
    if (c->b_Short || !ANI_TakeVisuals(anim, visuals.data(), count))
    {
        PendingRefs().resize(refsBefore);
        for (VIS_tdst_Visual* v : visuals)
            OBJ_FreeVisual(v);
    }
}

void ReadAnimationBlock(LOA_tdst_Cursor* c, OBJ_tdst_GameObject* o, uint32_t version)
{
    ANI_tdst_Anim* anim = OBJ_pst_GetAnim(o);
    const uint32_t player = LOA_Cursor_Long(c);
    const uint32_t shapes = LOA_Cursor_Long(c);
    const uint32_t group = LOA_Cursor_Long(c);
    ANI_SetLoadedWords(anim, player, shapes, group);
    if (version >= 2)
        ReadAnimationVisuals(c, anim, version);
    const uint32_t kit = LOA_Cursor_Long(c);
    if (uint32_t* slot = ANI_ActionKitSlot(anim))
        Refer(kit, slot, ACT_ul_CallbackLoadActionKit, 0);
}

void ReadAddMatrixBlock(LOA_tdst_Cursor* c, OBJ_tdst_GameObject* o)
{
    OBJ_tdst_AddMatrices* am = o->pst_Base->pst_AddMatrices;
    const uint32_t count = LOA_Cursor_Long(c);
    const bool positions = o->ul_IdentityFlags & OBJ_C_IdentityFlag_AddMatArePointer;
    const uint64_t stored = positions ? 8 : sizeof(MATH_tdst_Matrix) + LOA_Cursor_FieldSize(64, E);
    if (count == 0 || !am || !LOA_Cursor_Has(c, stored * count))
        return;
    am->ul_Count = count;
    if (positions)
    {
        auto* entries = static_cast<OBJ_tdst_AddPosition*>(OBJ_p_AllocZero(count * sizeof(OBJ_tdst_AddPosition)));
        am->p_Array = reinterpret_cast<uint8_t*>(entries);
        for (uint32_t i = 0; i < count; ++i)
        {
            ReferObject(LOA_Cursor_Long(c), &entries[i].pst_Object);
            entries[i].ul_Value = LOA_Cursor_Long(c);
        }
        return;
    }
    auto* matrices = static_cast<MATH_tdst_Matrix*>(OBJ_p_AllocZero(count * sizeof(MATH_tdst_Matrix)));
    am->p_Array = reinterpret_cast<uint8_t*>(matrices);
    for (uint32_t i = 0; i < count; ++i)
    {
        ReadMatrix(c, &matrices[i]);
        LOA_Cursor_Skip(c, 64, E);
    }
}

// Blocks follow the identity flags of the file (creation may add some).
void ReadBaseBlocks(LOA_tdst_Cursor* c, OBJ_tdst_GameObject* o, uint32_t id, uint32_t version)
{
    if (VIS_tdst_Visual* v = OBJ_pst_GetVisual(o))
        OBJ_ReadVisualBlock(c, v, version);
    if (OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o))
        ReadHierarchyBlock(c, h);
    if (id & OBJ_C_IdentityFlag_Anims)
        ReadAnimationBlock(c, o, version);
    if (id & OBJ_C_IdentityFlag_AdditionalMatrix)
        ReadAddMatrixBlock(c, o);
}

void ReadParamRecord(LOA_tdst_Cursor* c, OBJ_tdst_Extended* e)
{
    LOA_Cursor_Skip(c, 4);
    auto* p = OBJ_New<OBJ_tdst_ParamRecord>();
    e->pst_Design = p;
    p->ul_MaskA = LOA_Cursor_Long(c);
    for (uint32_t& w : p->aul_Words1)
        w = LOA_Cursor_Long(c);
    for (MATH_tdst_Vector& v : p->ast_Vectors)
        LOA_Cursor_Vector(c, &v);
    // Keys for now: the world turns them into objects once it is loaded.
    for (Ptr32<OBJ_tdst_GameObject>& object : p->apst_Objects)
        object = Ptr32<OBJ_tdst_GameObject>::FromRaw(LOA_Cursor_Long(c));
    for (uint32_t& w : p->aul_Words2)
        w = LOA_Cursor_Long(c);
    p->ul_MaskB = LOA_Cursor_Long(c);
    p->ul_MaskBInit = LOA_Cursor_Long(c);
    p->ul_Last = LOA_Cursor_Long(c);
    p->ul_MaskB = p->ul_MaskBInit;
}

void ReadModifierList(LOA_tdst_Cursor* c, OBJ_tdst_GameObject* o)
{
    MDF_LoadModifierList(&o->pst_Extended->pst_Modifiers, &c->pc_Cur, c->pc_End, 1, o);
    LOA_Cursor_Skip(c, 4); // end marker
}

void ReadWindSlot(LOA_tdst_Cursor* c, OBJ_tdst_GameObject* o)
{
    OBJ_tdst_Extended* e = o->pst_Extended;
    if (o->uc_ControlFlags & OBJ_C_ControlFlag_WindFollower)
    {
        MDF_WindSlot* slot = MDF_WindSlot_CreateFollower();
        e->pst_WindSlot = slot;
        uint32_t ignored[2];
        uint32_t* item = slot ? MDF_WindSlot_FollowerItem(slot) : nullptr;
        OBJ_ReadObjectRefItem(item ? item : ignored, c);
        if (!item)
            PendingRefs().pop_back();
    }
    else if (o->uc_ControlFlags & OBJ_C_ControlFlag_WindPlain)
        e->pst_WindSlot = MDF_WindSlot_CreatePlain();
}

void ReadExtendedBlock(LOA_tdst_Cursor* c, OBJ_tdst_GameObject* o, uint32_t version)
{
    OBJ_tdst_Extended* e = o->pst_Extended;
    const uint32_t id = o->ul_IdentityFlags;

    const uint32_t group = LOA_Cursor_Long(c);
    if (id & OBJ_C_IdentityFlag_Group)
        Refer(group, LOA_SlotOf(&e->pst_Group), GRP_ul_CallbackLoadGroup, 0);
    const uint32_t modifiers = LOA_Cursor_Long(c);
    e->ul_FileWord = LOA_Cursor_Long(c);
    LOA_Cursor_Long(c);
    e->f_DisplayDistance2 = 0.0f;
    LOA_Cursor_Skip(c, 20, E);
    e->uw_FlagsA = e->uw_FlagsAInit = LOA_Cursor_Short(c);
    LOA_Cursor_Skip(c, 2, E);
    e->uc_AiPrio = LOA_Cursor_Char(c);
    e->uc_FileByte = LOA_Cursor_Char(c);
    uint16_t flagsB = LOA_Cursor_Short(c) & ~0x8u;
    if (version < 6)
        flagsB &= ~0x2u;
    if (version < 8)
        flagsB &= ~0x1u;
    e->uw_FlagsB = flagsB;

    if (id & OBJ_C_IdentityFlag_AI)
        Refer(LOA_Cursor_Long(c), LOA_SlotOf(&e->pst_Ai), AI_ul_CallbackLoadInstance, 0x11);
    if (id & OBJ_C_IdentityFlag_Events)
    {
        const uint32_t key = LOA_Cursor_Long(c);
        if (key != 0 && key != NoKey)
            if (uint32_t* slot = EVE_NewObjectListTracks(o))
                Refer(key, slot, EVE_ul_CallbackLoadListTracks, 0);
    }
    if (id & OBJ_C_IdentityFlag_DroppedWord)
        LOA_Cursor_Long(c);
    if (id & OBJ_C_IdentityFlag_SoundParam)
        OBJ_ReadSoundParam(&e->pst_SoundParam, c);
    if (id & OBJ_C_IdentityFlag_Links)
        Refer(LOA_Cursor_Long(c), LOA_SlotOf(&e->pst_Links), OBJ_ul_CallbackLoadLinkTable, 0);
    if (id & OBJ_C_IdentityFlag_Lights)
        Refer(LOA_Cursor_Long(c), LOA_SlotOf(&e->pst_Light), GOBJ_LoadCallback, 0);
    if (id & OBJ_C_IdentityFlag_DesignStruct)
        ReadParamRecord(c, e);
    if (modifiers)
        ReadModifierList(c, o);
    ReadWindSlot(c, o);
}

// The collision keys follow the blocks; without an extended record the
// object has no collision part to take them.
void ReadCollisionKeys(LOA_tdst_Cursor* c, OBJ_tdst_GameObject* o)
{
    const uint32_t id = o->ul_IdentityFlags;
    COL_tdst_ObjectCollision* col = o->pst_Extended ? o->pst_Extended->pst_Col.Get() : nullptr;
    if (id & (OBJ_C_IdentityFlag_ZDM | OBJ_C_IdentityFlag_ZDE))
    {
        const uint32_t key = LOA_Cursor_Long(c);
        if (col)
            Refer(key, LOA_SlotOf(&col->pst_Zones), COL_LoadDetectionZoneSet, 0);
    }
    if (id & OBJ_C_IdentityFlag_ColMap)
    {
        const uint32_t key = LOA_Cursor_Long(c);
        if (col && key != 0 && key != NoKey)
        {
            Refer(key, LOA_SlotOf(&col->pst_ColMap), COL_LoadColMap, 0x11);
            // Objects that name one key share the loaded map: it is counted.
            COL_CountGivenMap(col);
        }
        o->ul_StatusFlags |= OBJ_C_StatusFlag_Detection;
    }
}

[[noreturn]] void FatalVersion()
{
    PCApp_Assert(1, OBJLOAD_SOURCE, __LINE__, "ulGaoVersion <= 10",
                 "The gao file format is newer than supported by this version of the editor", nullptr, 1);
}

// Identity flags that the object cannot be built from: a visual and an
// animation record would share one slot.
bool IsBuildable(uint32_t id)
{
    return (id & (OBJ_C_IdentityFlag_Visu | OBJ_C_IdentityFlag_Anims)) !=
           (OBJ_C_IdentityFlag_Visu | OBJ_C_IdentityFlag_Anims);
}
} // namespace

void OBJ_ReferObjectKey(uint32_t key, uint32_t* slot)
{
    Refer(key, slot, OBJ_ReadGao, 0);
}

void OBJ_ReadGaoExtraBlock(LOA_tdst_Cursor* c, OBJ_tdst_GameObject*)
{
    LOA_Cursor_Skip(c, LOA_Cursor_Long(c));
}

void OBJ_ReadVisualBlock(LOA_tdst_Cursor* c, VIS_tdst_Visual* v, uint32_t version)
{
    ReferGraphicObject(LOA_Cursor_Long(c), &v->pst_Object);
    ReferGraphicObject(LOA_Cursor_Long(c), &v->pst_Material);
    uint32_t mask = LOA_Cursor_Long(c);
    if (version < 9)
        mask &= ~0x100000u;
    if (version < 10)
        mask &= 0xFFF3FDFFu;
    v->uc_Flags = version >= 3 ? LOA_Cursor_Char(c) : 0;
    v->uc_LightGroupMask = version >= 5 ? LOA_Cursor_Char(c) : 0;

    const uint32_t options = LOA_Cursor_Long(c);
    int32_t layer = (options & 0xFF) == 0xFF ? 0 : static_cast<int8_t>(options & 0xFF);
    if (layer > 10)
        layer -= 16;
    v->c_SortLayer = static_cast<int8_t>(layer);
    bool blocks[4] = {true, true, true, true};
    if (version < 4)
    {
        blocks[0] = !(options & 0x100);
        blocks[1] = !(options & 0x200);
        blocks[2] = !(options & 0x400);
        blocks[3] = !(options & 0x2000);
        if (options & 0x800)
            mask &= 0x8FFFFFFFu;
        if (options & 0x1000)
            mask ^= 0x02C1A800u;
    }
    v->ul_DrawMask = mask;

    const uint32_t words = LOA_Cursor_Long(c);
    if (words != 0 && LOA_Cursor_Has(c, uint64_t(words) * 4))
    {
        auto* array = static_cast<uint32_t*>(OBJ_p_AllocZero((words + 1) * 4));
        array[0] = words;
        for (uint32_t i = 1; i <= words; ++i)
            array[i] = LOA_Cursor_Long(c);
        v->pul_InstanceColours = array;
    }

    if (blocks[0] && LOA_Cursor_Long(c, E) == 1)
        LOA_Cursor_Skip(c, 8, E);
    v->pst_Shared = nullptr;
    v->ul_RunTime1 = 0;
    if (blocks[1])
    {
        LOA_Cursor_Long(c);
        const uint32_t key = LOA_Cursor_Long(c);
        if (key != NoKey && !c->b_Short)
        {
            v->pst_Shared = VIS_GetSharedRecord(key);
            const uint32_t groups = LOA_Cursor_Long(c, E);
            for (uint32_t i = 0; i < groups && !c->b_Short; ++i)
                LOA_Cursor_Skip(c, uint64_t(LOA_Cursor_Long(c, E)) * 24, E);
        }
    }
    if (blocks[2])
        ReferObject(LOA_Cursor_Long(c), &v->pst_AmbientSource);
    if (blocks[3])
        ReferObject(LOA_Cursor_Long(c), &v->pst_FogZone);
    if (version >= 4 && version <= 6)
        LOA_Cursor_Skip(c, 2);
    if (version >= 7)
    {
        LOA_Cursor_Skip(c, 8, E);
        const uint32_t key = LOA_Cursor_Long(c, E);
        LOA_Cursor_Skip(c, 4, E);
        if (!c->b_Short)
            VIS_LoadPackedBuffer(v, c, key);
    }
}

uint32_t OBJ_ReadSoundParam(Ptr32<OBJ_tdst_SoundParam>* slot, LOA_tdst_Cursor* c)
{
    OBJ_AllocSoundParam(slot);
    OBJ_tdst_SoundParam* s = *slot;
    const uint32_t size = LOA_Cursor_Long(c);
    s->l_Value = static_cast<int32_t>(LOA_Cursor_Long(c));
    s->ul_Word1 = LOA_Cursor_Long(c);
    s->ul_Word2 = LOA_Cursor_Long(c);
    if (size < 16)
        return 16;
    s->f_Float1 = LOA_Cursor_Float(c);
    s->f_Float2 = LOA_Cursor_Float(c);
    return 24;
}

uint32_t OBJ_ReadObjectRefItem(uint32_t* out, LOA_tdst_Cursor* c)
{
    out[0] = LOA_Cursor_Long(c);
    out[1] = 0;
    const uint32_t key = LOA_Cursor_Long(c);
    // Always one entry, so that a caller without an item can drop it again.
    PendingRefs().push_back({key, &out[1], OBJ_ReadGao, 0});
    return 8;
}

OBJ_tdst_GameObject* OBJ_ReadGaoData(void* data, uint32_t length)
{
    LOA_tdst_Cursor c = LOA_Cursor_Make(data, length);
    if (!LOA_Cursor_Has(&c, 4) || std::memcmp(c.pc_Cur, ".gao", 4) != 0)
        return nullptr;
    c.pc_Cur += 4;
    const uint32_t version = LOA_Cursor_Long(&c);
    if (version > OBJ_C_GaoMaxVersion)
        FatalVersion();
    LOA_Cursor_Long(&c);
    // An object read from a file owns its matrices: with the shared-matrix
    // bit nobody would ever free them.
    const uint32_t id = LOA_Cursor_Long(&c) & ~OBJ_C_IdentityFlag_SharedMatrix;
    if (c.b_Short || !IsBuildable(id))
    {
        PCLog_Printf("[Error] OBJ_ReadGao() - Object 0x%08X is not a game object that can be built\n",
                     LOA_GetCurrentKey());
        return nullptr;
    }

    PendingRefs().clear();
    OBJ_tdst_GameObject* o = OBJ_GameObject_Create(id);
    if (version >= 2)
        OBJ_ReadGaoExtraBlock(&c, o);
    ReadStatusFlags(&c, o);
    ReadHeader(&c, o);
    if ((id & OBJ_C_IdentityFlag_BaseObject) && o->pst_Base)
        ReadBaseBlocks(&c, o, id, version);
    // The status flags may have given the object an extended record that the
    // file has no block for.
    if ((id & OBJ_C_IdentityFlag_ExtendedObject) && o->pst_Extended)
        ReadExtendedBlock(&c, o, version);
    ReadCollisionKeys(&c, o);
    if (version == 1)
        OBJ_ReadGaoExtraBlock(&c, o);

    if (c.b_Short)
    {
        PCLog_Printf("[Error] OBJ_ReadGao() - Object 0x%08X ends before its last block\n", LOA_GetCurrentKey());
        PendingRefs().clear();
        OBJ_GameObject_Remove(o, 0);
        return nullptr;
    }
    QueuePendingRefs();
    return o;
}

uint32_t OBJ_ReadGao(uint32_t position)
{
    uint32_t length = 0;
    void* data = BIG_ReadFile(position, &length, true);
    OBJ_tdst_GameObject* o = OBJ_ReadGaoData(data, length);
    return o ? host::Addr32(o) : 0;
}

void OBJ_InitAfterLoad(OBJ_tdst_GameObject* o)
{
    OBJ_tdst_Extended* e = o->pst_Extended;
    if (e && e->pst_Ai)
    {
        AI_PrepareInstance(e->pst_Ai);
        AI_ReinitInstance(e->pst_Ai, 0);
    }
    if (e && e->pst_Events)
        EVE_InitObjectListTracks(o, 1);
    if (ANI_tdst_Anim* anim = OBJ_pst_GetAnim(o))
        ANI_ResolveTrackKeys(anim);
}
