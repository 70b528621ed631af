// The IO manager's model: its init, removal listener and relay track, the
// kind registry, the keyed table and the link slots.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_arr.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIlog.h"
#include "IOManager.h"
#include "IOManagerPrivate.h"
#include "ObjectsKeys.h"
#include "ObjectsPrivate.h"
#include "SCRguard.h"
#include "SCRresolve.h"

#include <cmath>
#include <cstring>

namespace
{
// Keeps three tables in the manager's variables and passes event messages on. The registry is a
// packed array with a count, searched by object or for the nearest match of a kind; the keyed
// table and the link row are fixed slots that may have gaps. Init empties the registry, raises the
// present flag and installs the relay track, and OnRemove lowers the flag. The fn_ methods open a
// guard on the manager and work on that instance's variables. RelayEvents drains the message box
// and sends event runs to the linked objects through fn_RelayMessage.
constexpr int32_t ExtFlagMessages = 0x4000;
constexpr int32_t RemovalCallback = 6;

void SetManagerPresent(int32_t present)
{
    // The flag lives in the game state object at a fixed offset; when no address comes back for
    // it, the write is skipped.
    if (char* p = IO_pc_ObjectVar(SCR_pst_ObjectOfKey(IO_C_GameStateKey), IO_C_ManagerPresentOffset, 4))
        std::memcpy(p, &present, sizeof present);
}

// Index of the registry entry holding the object, -1 when none. Entries
// are compared as stored with the resolved argument.
int32_t RegistryIndex(char* v, OBJ_tdst_GameObject* object)
{
    OBJ_tdst_GameObject* o = AI_ActorCodeToObject(object);
    const int32_t count = IO_i_RegisteredCount(v);
    for (int32_t i = 0; i < count; i++)
        if (IO_Obj(v, IOVar("mo_RegisteredObjects"), i).Get() == o)
            return i;
    return -1;
}

// Index of the first slot of the row whose resolved object is the resolved
// argument, -1 when none.
int32_t SlotOf(char* v, const SCR_tdst_Var& row, OBJ_tdst_GameObject* object)
{
    // An argument that resolves to none matches the first free slot, since both sides are null.
    // The keyed and link methods then take it as already present and store nothing.
    OBJ_tdst_GameObject* o = AI_ActorCodeToObject(object);
    for (uint32_t i = 0; i < row.ul_Elements; i++)
        if (AI_ActorCodeToObject(IO_Obj(v, row, i).Get()) == o)
            return static_cast<int32_t>(i);
    return -1;
}

// The first free slot of the row (its object none, or an absent actor).
int32_t FreeSlot(char* v, const SCR_tdst_Var& row)
{
    for (uint32_t i = 0; i < row.ul_Elements; i++)
        if (!AI_ActorCodeToObject(IO_Obj(v, row, i).Get()))
            return static_cast<int32_t>(i);
    return -1;
}

float Dot(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

bool IsZero(const MATH_tdst_Vector* v)
{
    return v->x == 0.0f && v->y == 0.0f && v->z == 0.0f;
}
} // namespace

int32_t IO_Manager_Init()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = IO_pc_ManagerVars(AI_gpst_CurrentInstance);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    AI_MSGAddMessageBox(self);
    AI_OBJSetExtFlagsA(self, ExtFlagMessages, 0);
    for (int32_t i = 0; i < IO_C_RegistrySize; i++)
    {
        IO_Int(v, IOVar("mi_RegisteredKinds"), i) = 0;
        IO_Obj(v, IOVar("mo_RegisteredObjects"), i) = nullptr;
    }
    IO_Int(v, IOVar("mi_RegisteredCount")) = 0;
    // Only reported: the setup goes on for whichever object runs it.
    if (self != SCR_pst_ObjectOfKey(IO_C_ManagerKey))
        EmptyRoutine("IO_Manager : the current object is not the IO manager 0x%08x",
                     static_cast<uint32_t>(IO_C_ManagerKey));
    SetManagerPresent(1);
    // Runs OnRemove, which lowers the flag raised just above, so the two lines belong together.
    AI_AIAddListener(self, self, RemovalCallback, AI_pst_FunctionOfKey(Objects_C_Key_IO_Manager_OnRemove));
    AI_AITrackSet(0, AI_pst_FunctionOfKey(Objects_C_Key_IO_Manager_RelayEvents));
    AI_AITrackStop(2);
    return AI_C_Code_CompiledEnd;
}

int32_t IO_Manager_OnRemove()
{
    SetManagerPresent(0);
    return AI_C_Code_CompiledEnd;
}

int32_t IO_Manager_RelayEvents()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    if (!self)
        return AI_C_Code_CompiledEnd;
    // The box is drained in one run, and a message that is not an event run is dropped.
    while (AI_MSGGetCount(self) > 0)
    {
        const AI_tdst_Message m = *AI_MSGPop(self);
        // Only event-run messages travel on. The id alone would also pass a
        // message of another type that happens to use 352.
        if (m.i_Id == C_Msg_EventRun.i_Id && m.i_Type == C_Msg_EventRun.i_Type)
            fn_RelayMessage(self, &m);
    }
    AI_OBJSetExtFlagsA(self, ExtFlagMessages, 0);
    return AI_C_Code_CompiledEnd;
}

void fn_RegisterObject(OBJ_tdst_GameObject* manager, int32_t kind, OBJ_tdst_GameObject* object)
{
    SCR_tdst_ProcGuard guard(manager);
    char* v = IO_pc_ManagerVars(guard.pst_Instance);
    // An object already listed keeps its first kind; registering it under another one changes
    // nothing.
    if (!v || RegistryIndex(v, object) >= 0)
        return;
    int32_t& count = IO_Int(v, IOVar("mi_RegisteredCount"));
    // The count is also the next free index, so both ends are checked before it is used. An object
    // that does not fit is reported and left out.
    if (count >= IO_C_RegistrySize || count < 0)
    {
        EmptyRoutine("AI Error: IO Object Type Out of Bound");
        return;
    }
    IO_Obj(v, IOVar("mo_RegisteredObjects"), count) = object;
    IO_Int(v, IOVar("mi_RegisteredKinds"), count) = kind;
    count++;
}

void fn_UnregisterObject(OBJ_tdst_GameObject* manager, int32_t, OBJ_tdst_GameObject* object)
{
    SCR_tdst_ProcGuard guard(manager);
    char* v = IO_pc_ManagerVars(guard.pst_Instance);
    if (!v)
        return;
    const int32_t k = RegistryIndex(v, object);
    if (k < 0)
    {
        EmptyRoutine("AI Error: Object not found");
        return;
    }
    // n is both the new count and the index of the last entry. With 3 entries and k = 0, entry 2
    // moves to 0 and index 2 is cleared: the array stays packed but its order changes.
    const int32_t n = IO_i_RegisteredCount(v) - 1;
    IO_Int(v, IOVar("mi_RegisteredCount")) = n;
    // The last entry moves into the gap.
    IO_Obj(v, IOVar("mo_RegisteredObjects"), k) = IO_Obj(v, IOVar("mo_RegisteredObjects"), n).Get();
    IO_Int(v, IOVar("mi_RegisteredKinds"), k) = IO_Int(v, IOVar("mi_RegisteredKinds"), n);
    // Cleared after the copy, which also covers removing the last entry, when k equals n.
    IO_Obj(v, IOVar("mo_RegisteredObjects"), n) = nullptr;
    IO_Int(v, IOVar("mi_RegisteredKinds"), n) = 0;
}

// An object that is not listed gives 0, so the caller cannot tell it from one registered with kind
// 0.
void fn_iGetObjectKind(OBJ_tdst_GameObject* manager, int32_t* out, OBJ_tdst_GameObject* object)
{
    SCR_tdst_ProcGuard guard(manager);
    char* v = IO_pc_ManagerVars(guard.pst_Instance);
    const int32_t k = v ? RegistryIndex(v, object) : -1;
    *out = k >= 0 ? IO_Int(v, IOVar("mi_RegisteredKinds"), k) : 0;
}

// Collects the registered objects of one kind that pass the filters chosen in flags, then lets
// AI_ARRFindNearest pick among them. The result stays null when the manager has no variables or no
// index comes back. The position is needed whatever the flags, the direction only with the
// in-front filter.
void fn_FindNearestRegisteredObject(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject** out, int32_t kind,
                                    int32_t flags, const MATH_tdst_Vector* position, const MATH_tdst_Vector* direction,
                                    float maxLength, float minInFront, float minHeight, float maxHeight)
{
    *out = nullptr;
    SCR_tdst_ProcGuard guard(manager);
    char* v = IO_pc_ManagerVars(guard.pst_Instance);
    if (!v)
        return;
    uint32_t candidates[IO_C_MostCandidates];
    int32_t kept = 0;
    const int32_t count = IO_i_RegisteredCount(v);
    for (int32_t i = 0; i < count; i++)
    {
        OBJ_tdst_GameObject* stored = IO_Obj(v, IOVar("mo_RegisteredObjects"), i).Get();
        if (!stored || IO_Int(v, IOVar("mi_RegisteredKinds"), i) != kind)
            continue;
        OBJ_tdst_GameObject* o = AI_ActorCodeToObject(stored);
        if (!o)
            continue;
        MATH_tdst_Vector p;
        AI_OBJGetPos(o, &p);
        if (flags & IO_C_FilterHeight)
        {
            // The checks that call EmptyRoutine in these filters do not stop the search; the
            // limits are applied as given. Heights are compared with the object's own z, not with
            // its offset from the position.
            if (!(minHeight < maxHeight))
                EmptyRoutine("Invalid Z Axis Min / Max. The Min is smaller than the Max");
            if (p.z < minHeight || p.z > maxHeight)
                continue;
        }
        const MATH_tdst_Vector d = {p.x - position->x, p.y - position->y, p.z - position->z};
        const float length = std::sqrt(Dot(d, d));
        if (flags & IO_C_FilterLength)
        {
            if (!(maxLength > 0.0f))
                EmptyRoutine("No Max Length to use");
            if (length > maxLength)
                continue;
        }
        if (flags & IO_C_FilterInFront)
        {
            if (IsZero(direction))
                EmptyRoutine("Invalid Sight");
            if (IsZero(position))
                EmptyRoutine("Invalid Position");
            // For direction (1, 0, 0) and an offset of (3, 4, 0) the length is 5, the unit vector
            // (0.6, 0.8, 0) and the product 0.6, so a limit of 0.5 lets the object through. An
            // object exactly at the position gets a zero vector, which avoids dividing by 0. The
            // direction is not normalised here, so the limit is a cosine only when the caller
            // passes a unit vector.
            const MATH_tdst_Vector u = length > 0.0f ? MATH_tdst_Vector{d.x / length, d.y / length, d.z / length}
                                                     : MATH_tdst_Vector{0.0f, 0.0f, 0.0f};
            if (Dot(*direction, u) < minInFront)
                continue;
        }
        // At most this many candidates are weighed; later matches are dropped.
        if (kept < IO_C_MostCandidates)
            candidates[kept++] = host::Addr32(o);
    }
    MATH_tdst_Vector from = *position;
    const int32_t nearest = AI_ARRFindNearest(candidates, kept, &from);
    // The index refers to the candidates, not to the registry.
    if (nearest >= 0)
        *out = host::FromAddr32<OBJ_tdst_GameObject>(candidates[nearest]);
}

void fn_RegisterKeyedObject(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* object, int32_t key)
{
    SCR_tdst_ProcGuard guard(manager);
    char* v = IO_pc_ManagerVars(guard.pst_Instance);
    // A key of -1 means no key. An object that already has a slot keeps its old key.
    if (!v || key == -1 || SlotOf(v, IOVar("mo_KeyedObjects"), object) >= 0)
        return;
    // A slot whose actor is absent counts as free and can be taken over. With no free slot the
    // object is left out without a report.
    const int32_t slot = FreeSlot(v, IOVar("mo_KeyedObjects"));
    if (slot < 0)
        return;
    IO_Obj(v, IOVar("mo_KeyedObjects"), slot) = object;
    IO_Int(v, IOVar("mi_ObjectKeys"), slot) = key;
}

void fn_UnregisterKeyedObject(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* object)
{
    SCR_tdst_ProcGuard guard(manager);
    char* v = IO_pc_ManagerVars(guard.pst_Instance);
    const int32_t slot = v ? SlotOf(v, IOVar("mo_KeyedObjects"), object) : -1;
    if (slot < 0)
        return;
    IO_Obj(v, IOVar("mo_KeyedObjects"), slot) = nullptr;
    IO_Int(v, IOVar("mi_ObjectKeys"), slot) = 0;
}

void fn_FindKeyedObject(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject** out, int32_t key)
{
    *out = nullptr;
    SCR_tdst_ProcGuard guard(manager);
    char* v = IO_pc_ManagerVars(guard.pst_Instance);
    if (!v)
        return;
    for (int32_t i = 0; i < IO_C_KeyedSize; i++)
    {
        OBJ_tdst_GameObject* o = IO_Obj(v, IOVar("mo_KeyedObjects"), i).Get();
        // Emptied slots hold key 0, so the object is tested too; otherwise a search for 0 could
        // stop at a gap. When objects share a key, the first slot wins, and the stored value is
        // returned without being resolved.
        if (o && IO_Int(v, IOVar("mi_ObjectKeys"), i) == key)
        {
            *out = o;
            return;
        }
    }
}

void fn_LinkObject(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* object)
{
    SCR_tdst_ProcGuard guard(manager);
    char* v = IO_pc_ManagerVars(guard.pst_Instance);
    // An object takes one slot however often it is linked, so a relayed message reaches it once
    // and one unlink is enough.
    if (!v || SlotOf(v, IOVar("mo_LinkedObjects"), object) >= 0)
        return;
    const int32_t slot = FreeSlot(v, IOVar("mo_LinkedObjects"));
    if (slot >= 0)
        IO_Obj(v, IOVar("mo_LinkedObjects"), slot) = object;
}

void fn_UnlinkObject(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* object)
{
    SCR_tdst_ProcGuard guard(manager);
    char* v = IO_pc_ManagerVars(guard.pst_Instance);
    const int32_t slot = v ? SlotOf(v, IOVar("mo_LinkedObjects"), object) : -1;
    if (slot >= 0)
        IO_Obj(v, IOVar("mo_LinkedObjects"), slot) = nullptr;
}

void fn_RelayMessage(OBJ_tdst_GameObject* manager, const AI_tdst_Message* message)
{
    SCR_tdst_ProcGuard guard(manager);
    char* v = IO_pc_ManagerVars(guard.pst_Instance);
    if (!v)
        return;
    for (int32_t i = 0; i < IO_C_LinkSlots; i++)
    {
        // Resolved at each relay: an absent actor is skipped for this message but its slot is not
        // cleared.
        OBJ_tdst_GameObject* linked = AI_ActorCodeToObject(IO_Obj(v, IOVar("mo_LinkedObjects"), i).Get());
        if (!linked)
            continue;
        // Each receiver gets a copy of its own; a sender of none becomes the
        // manager (the current object here).
        AI_tdst_Message copy = *message;
        AI_MSGSend(linked, &copy);
    }
}
