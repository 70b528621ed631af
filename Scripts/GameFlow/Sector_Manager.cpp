// The Sector_Manager: the lists of actors, sectors and listeners, and the
// once-a-frame test that tells a sector when the first actor enters it and
// when the last one leaves.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_msg.h"
#include "AIlog.h"
#include "GameFlowManagers.h"
#include "SCRguard.h"
#include "SCRmessages.h"
#include "SCRresolve.h"
#include "SectorKeys.h"
#include "SectorManagerVars.h"
#include "SectorPrivate.h"
#include "SectorProcs.h"

namespace
{
// Both macros give a reference straight into the variable buffer, so assigning through them stores
// at once. The lists, counts and inside marks used here all live in the manager's buffer, and an
// optional last argument picks an element of a list.
#define SM_INT(vars, name, ...) Sector_Ref<int32_t>(vars, SectorManagerVar(name) __VA_OPT__(, ) __VA_ARGS__)
#define SM_OBJ(vars, name, ...)                                                                                        \
    Sector_Ref<Ptr32<OBJ_tdst_GameObject>>(vars, SectorManagerVar(name) __VA_OPT__(, ) __VA_ARGS__)

// An entry's object: the actor codes turn into their actor; a code whose
// actor does not exist reads as none.
OBJ_tdst_GameObject* Entry(char* v, const SCR_tdst_Var& list, uint32_t i)
{
    return AI_ActorCodeToObject(Sector_Ref<Ptr32<OBJ_tdst_GameObject>>(v, list, i));
}

// The index of the object among the first n entries; -1 when absent.
int32_t Find(char* v, const SCR_tdst_Var& list, uint32_t n, OBJ_tdst_GameObject* object)
{
    // The wanted object is resolved like the entries are, so an actor stored as a code is found by
    // its real object, and the reverse.
    OBJ_tdst_GameObject* wanted = AI_ActorCodeToObject(object);
    // Without this test a null object, or a code with no actor, would equal the first entry that
    // reads as none and be reported as found.
    if (!wanted)
        return -1;
    for (uint32_t i = 0; i < n; i++)
        if (Entry(v, list, i) == wanted)
            return static_cast<int32_t>(i);
    return -1;
}

// The sector count read from the buffer, bounded by the list.
uint32_t SectorCount(char* v)
{
    const int32_t n = SM_INT(v, "mi_SectorCount");
    // The bounds are tested while the count is still signed: -1 cast straight to unsigned would
    // read as 4294967295 instead of giving 0.
    return n <= 0 ? 0u : (n > static_cast<int32_t>(SectorManager_C_MaxSectors) ? SectorManager_C_MaxSectors
                                                                                : static_cast<uint32_t>(n));
}

// SectorManager_Init raises this mark and SectorManager_Removed lowers it. Without game state
// variables nothing is stored.
void SetManagerExists(int32_t exists)
{
    if (char* g = Sector_pc_GameStateVars())
        Sector_GameStateInt(g, "mi_SectorManagerExists") = exists;
}

// The message from the manager (the running object) to a sector.
void SendToSector(OBJ_tdst_GameObject* sector, int32_t type, OBJ_tdst_GameObject* second)
{
    AI_tdst_Message m = SCR_st_Message({type, 0});
    m.pst_Sender = AI_gpst_CurrentGameObject;
    // The entering actor for an enter message, null for a leave message.
    m.pst_Object = second;
    AI_MSGSend(sector, &m);
}

// A registered actor as the frame's test sees it.
struct TestedActor
{
    OBJ_tdst_GameObject* Object;
    int32_t FilterBit; // 1 the hero, 2 the companion, 0 any other
    // The index in mo_Actors, not in the packed array that TestedActors fills; SectorManager_Test
    // uses it to read the entry again.
    uint32_t Slot;
};

// The actors of the slots, resolved once for the frame; every registered
// actor counts, not only the main ones.
uint32_t TestedActors(char* v, TestedActor (&out)[SectorManager_C_MaxActors])
{
    // Either main actor may be missing. The entries compared with them are not null, so a missing
    // one matches no entry.
    OBJ_tdst_GameObject* hero = AI_AIGetMainActor(0);
    OBJ_tdst_GameObject* companion = AI_AIGetMainActor(1);
    uint32_t n = 0;
    // Empty slots are left out of the result: with slots 0 and 3 in use, n is 2 and out[1].Slot is
    // 3.
    for (uint32_t k = 0; k < SectorManager_C_MaxActors; k++)
        if (OBJ_tdst_GameObject* actor = Entry(v, SectorManagerVar("mo_Actors"), k))
            out[n++] = {actor, actor == hero ? 1 : (actor == companion ? 2 : 0), k};
    return n;
}

// The first tested actor standing inside the sector; -1 for none.
int32_t OccupyingSlot(OBJ_tdst_GameObject* sector, AI_tdst_Model* sectorModel, const TestedActor* actors,
                      uint32_t n)
{
    // An entry without the Sector model counts as unoccupied, and its filter is not read.
    if (!sectorModel || !AI_AIHasModel(sector, sectorModel))
        return -1;
    const int32_t filter = Sector_i_ActorFilter(sector);
    // With filter 1 the hero is skipped (1 & 1) and the companion tested (1 & 2 is 0). Other
    // actors have bit 0, so no filter keeps them out; filter 3 leaves just them. The bit test
    // comes first and saves the containment call.
    for (uint32_t i = 0; i < n; i++)
        if (!(filter & actors[i].FilterBit) && AI_COLBVContainsObject(sector, actors[i].Object))
            return static_cast<int32_t>(actors[i].Slot);
    return -1;
}

// Puts entry c in place of entry k and clears entry c (or k when k = c).
void MoveLastInto(char* v, const SCR_tdst_Var& list, uint32_t k, uint32_t c)
{
    if (k < c)
        Sector_Ref<Ptr32<OBJ_tdst_GameObject>>(v, list, k) = Sector_Ref<Ptr32<OBJ_tdst_GameObject>>(v, list, c);
    // For k = 1 and c = 3, entry 3 has been copied to 1 and entry 3 is cleared. The copy takes the
    // raw entry, so an actor code stays a code.
    Sector_Ref<Ptr32<OBJ_tdst_GameObject>>(v, list, k < c ? c : k) = nullptr;
}
} // namespace

// Gives the manager its message box and empties the actor and sector lists with their counts and
// inside marks. The listener list is not touched, so entries already there stay.
int32_t SectorManager_Init()
{
    OBJ_tdst_GameObject* manager = AI_gpst_CurrentGameObject;
    char* v = SCR_pc_Vars(AI_gpst_CurrentInstance);
    if (!manager || !v)
        return 1000;
    AI_MSGAddMessageBox(manager);
    AI_AISetExecOrder(manager, 0);
    for (uint32_t i = 0; i < SectorManager_C_MaxSectors; i++)
    {
        SM_INT(v, "mi_SectorInside", i) = 0;
        SM_OBJ(v, "mo_Sectors", i) = nullptr;
    }
    for (uint32_t i = 0; i < SectorManager_C_MaxActors; i++)
        SM_OBJ(v, "mo_Actors", i) = nullptr;
    // The counts go with the slots they count.
    SM_INT(v, "mi_SectorCount") = 0;
    SM_INT(v, "mi_ActorCount") = 0;
    // Raised last, when the lists are ready to take entries.
    SetManagerExists(1);
    return 1000;
}

// Puts the sink on track 0 and has the manager listen to its own removal, which is how the exists
// mark gets lowered again.
int32_t SectorManager_InitTracks()
{
    OBJ_tdst_GameObject* manager = AI_gpst_CurrentGameObject;
    if (!manager)
        return 1000;
    AI_AITrackSet(0, AI_pst_FunctionOfKey(Sector_C_Key_SectorManager_Sink));
    AI_AIAddListener(manager, manager, Sector_C_CallbackRemoved, AI_pst_FunctionOfKey(Sector_C_Key_SectorManager_Removed));
    return 1000;
}

// Throws away whatever has arrived in the box made by SectorManager_Init; no routine here reads
// those messages.
int32_t SectorManager_Sink()
{
    if (OBJ_tdst_GameObject* manager = AI_gpst_CurrentGameObject)
        AI_MSGClearBox(manager);
    return 1000;
}

// Hands the current track over to the sector test when mi_TestEnabled is set, and stops the track
// otherwise, also when there are no variables.
int32_t SectorManager_Switch()
{
    char* v = SCR_pc_Vars(AI_gpst_CurrentInstance);
    if (v && SM_INT(v, "mi_TestEnabled"))
    {
        AI_AITrackCurChange(AI_pst_FunctionOfKey(Sector_C_Key_SectorManager_Test));
        return 1000;
    }
    return AI_AITrackCurStop();
}

// Compares each sector's present occupancy with its stored inside mark and sends messages on a
// change alone. If the hero leaves while the companion is still inside, the sector stays occupied
// and hears nothing.
int32_t SectorManager_Test()
{
    OBJ_tdst_GameObject* manager = AI_gpst_CurrentGameObject;
    char* v = SCR_pc_Vars(AI_gpst_CurrentInstance);
    if (!manager || !v)
        return 1000;
    AI_tdst_Model* sectorModel = SCR_pst_ModelOfKey(Sector_C_Model);
    const SCR_tdst_Var& sectors = SectorManagerVar("mo_Sectors");
    TestedActor actors[SectorManager_C_MaxActors];
    const uint32_t nbActors = TestedActors(v, actors);
    // The count is read again on every pass, so a change made to it during the loop takes effect.
    for (uint32_t i = 0; i < SectorCount(v); i++)
    {
        OBJ_tdst_GameObject* sector = Entry(v, sectors, i);
        if (!sector)
            continue;
        int32_t& inside = SM_INT(v, "mi_SectorInside", i);
        const int32_t slot = OccupyingSlot(sector, sectorModel, actors, nbActors);
        if (slot >= 0)
        {
            if (inside == 0)
            {
                // The raw slot entry is sent, so an actor registered by code arrives as that code
                // and not as the resolved object.
                SendToSector(sector, Sector_C_MsgOn, SM_OBJ(v, "mo_Actors", static_cast<uint32_t>(slot)));
                // With the mark set, an actor that stays inside for 100 frames causes one enter
                // message, not 100.
                inside = 1;
                fn_NotifySectorListeners(manager, static_cast<int32_t>(i), C_Msg_EventOn.i_Id);
            }
        }
        else if (inside == 1)
        {
            SendToSector(sector, Sector_C_MsgOff, nullptr);
            inside = 0;
            fn_NotifySectorListeners(manager, static_cast<int32_t>(i), C_Msg_EventOff.i_Id);
        }
    }
    EmptyRoutine("%s", "Sector_Manager: sectors tested");
    return 1000;
}

// The removal callback set in SectorManager_InitTracks. It lowers the exists mark and leaves the
// lists as they are.
int32_t SectorManager_Removed()
{
    SetManagerExists(0);
    return 1000;
}

// Passes the sector's event number on to the registered listeners. The index is checked against
// the size of the list, not against the current sector count.
void fn_NotifySectorListeners(OBJ_tdst_GameObject* manager, int32_t index, int32_t id)
{
    SCR_tdst_ProcGuard guard(manager);
    char* v = guard.Vars();
    if (!v || index < 0 || static_cast<uint32_t>(index) >= SectorManager_C_MaxSectors)
        return;
    // Starts as -1, which stands for no event, so listeners stay untold unless the sector supplies
    // a number.
    int32_t event = -1;
    fn_iGetSectorEvent(Entry(v, SectorManagerVar("mo_Sectors"), static_cast<uint32_t>(index)), &event);
    if (event == -1)
        return;
    for (uint32_t i = 0; i < SectorManager_C_MaxListeners; i++)
    {
        OBJ_tdst_GameObject* listener = Entry(v, SectorManagerVar("mo_Listeners"), i);
        if (!listener)
            continue;
        // On and off share one message type; the id tells them apart and the event number travels
        // as the parameter.
        AI_tdst_Message m = SCR_st_Message({C_Msg_EventOn.i_Type, id}, event);
        AI_MSGSend(listener, &m);
    }
}

// Stores the actor in the first free slot. An actor already listed, by code or by object, is
// refused, so the count rises once per actor.
void fn_AddSectorActor(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor)
{
    SCR_tdst_ProcGuard guard(manager);
    char* v = guard.Vars();
    if (!v || !actor)
        return;
    const SCR_tdst_Var& actors = SectorManagerVar("mo_Actors");
    if (Find(v, actors, SectorManager_C_MaxActors, actor) >= 0)
    {
        EmptyRoutine("%s", "The object already exist in {Sector_Manager}");
        return;
    }
    // Free means a raw null entry here. A code whose actor does not exist at the moment still
    // keeps its slot.
    for (uint32_t i = 0; i < SectorManager_C_MaxActors; i++)
        if (!SM_OBJ(v, "mo_Actors", i))
        {
            SM_OBJ(v, "mo_Actors", i) = actor;
            SM_INT(v, "mi_ActorCount")++;
            return;
        }
    EmptyRoutine("%s", "The {Sector_Manager} is FULL. No more IO can be added");
}

void fn_RemoveSectorActor(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor)
{
    SCR_tdst_ProcGuard guard(manager);
    char* v = guard.Vars();
    if (!v)
        return;
    const SCR_tdst_Var& actors = SectorManagerVar("mo_Actors");
    const int32_t k = Find(v, actors, SectorManager_C_MaxActors, actor);
    if (k < 0)
        return;
    int32_t& count = SM_INT(v, "mi_ActorCount");
    count = count > 0 ? count - 1 : 0;
    // The lowered count is the index of the last used slot: removing slot 0 of 3 makes the count
    // 2, and slot 2 moves into slot 0. The upper bound keeps c inside the list should the count
    // exceed it.
    const uint32_t c = count < static_cast<int32_t>(SectorManager_C_MaxActors) ? static_cast<uint32_t>(count)
                                                                                 : SectorManager_C_MaxActors - 1;
    MoveLastInto(v, actors, static_cast<uint32_t>(k), c);
}

void fn_AddSectorZone(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* sector)
{
    SCR_tdst_ProcGuard guard(manager);
    char* v = guard.Vars();
    if (!v || !sector)
        return;
    const uint32_t n = SectorCount(v);
    if (Find(v, SectorManagerVar("mo_Sectors"), n, sector) >= 0)
        return;
    if (n == SectorManager_C_MaxSectors)
    {
        EmptyRoutine("%s", "Zone array is full. Resize the array for more zone");
        return;
    }
    SM_OBJ(v, "mo_Sectors", n) = sector;
    // A new sector starts as empty, so an actor already standing in it causes an enter message at
    // the next test.
    SM_INT(v, "mi_SectorInside", n) = 0;
    SM_INT(v, "mi_SectorCount") = static_cast<int32_t>(n + 1);
}

// Takes a sector out by moving the last one into its place, so the order of the list is not kept.
// The leave message must go out before the move, because entry k then holds another sector.
void SectorManager_Remove(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* sector, bool tellSector)
{
    SCR_tdst_ProcGuard guard(manager);
    char* v = guard.Vars();
    if (!v)
        return;
    const uint32_t n = SectorCount(v);
    const SCR_tdst_Var& sectors = SectorManagerVar("mo_Sectors");
    const int32_t found = Find(v, sectors, n, sector);
    if (found < 0)
        return;
    const uint32_t k = static_cast<uint32_t>(found);
    // Without its leave, a sector switched off with an actor inside would
    // never run its leave action.
    if (tellSector && SM_INT(v, "mi_SectorInside", k) == 1)
        SendToSector(Entry(v, sectors, k), Sector_C_MsgOff, nullptr);
    // Cannot wrap below zero: a sector was found, so n is at least 1.
    const uint32_t c = n - 1;
    SM_INT(v, "mi_SectorCount") = static_cast<int32_t>(c);
    MoveLastInto(v, sectors, k, c);
    // The inside mark moves along with its sector. Otherwise the moved sector would take over the
    // removed one's mark and get a wrong enter or leave at the next test. When k is c both lines
    // write 0.
    SM_INT(v, "mi_SectorInside", k) = k < c ? SM_INT(v, "mi_SectorInside", c) : 0;
    SM_INT(v, "mi_SectorInside", c) = 0;
}

void fn_RemoveSectorIO(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* sector)
{
    SectorManager_Remove(manager, sector, true);
}

void fn_AddSectorObject(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* listener)
{
    SCR_tdst_ProcGuard guard(manager);
    char* v = guard.Vars();
    if (!v || !listener)
        return;
    const SCR_tdst_Var& listeners = SectorManagerVar("mo_Listeners");
    if (Find(v, listeners, SectorManager_C_MaxListeners, listener) >= 0)
        return;
    // Unlike the actor list, this looks at the resolved entry, so a slot holding a code without an
    // actor counts as free and is overwritten.
    for (uint32_t i = 0; i < SectorManager_C_MaxListeners; i++)
        if (!Entry(v, listeners, i))
        {
            SM_OBJ(v, "mo_Listeners", i) = listener;
            return;
        }
}

// Clears the slot in place. The listeners have no count and need no packing, since the
// notification skips empty slots.
void fn_RemoveSectorObject(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* listener)
{
    SCR_tdst_ProcGuard guard(manager);
    char* v = guard.Vars();
    if (!v)
        return;
    const int32_t k = Find(v, SectorManagerVar("mo_Listeners"), SectorManager_C_MaxListeners, listener);
    if (k >= 0)
        SM_OBJ(v, "mo_Listeners", static_cast<uint32_t>(k)) = nullptr;
}

// Writes 0 when the manager has no variables, so the caller gets a value either way; out must not
// be null.
void fn_iGetSectorStateA(OBJ_tdst_GameObject* manager, int32_t* out)
{
    SCR_tdst_ProcGuard guard(manager);
    char* v = guard.Vars();
    *out = v ? SM_INT(v, "mi_SectorStateA") : 0;
}

void fn_iGetSectorStateB(OBJ_tdst_GameObject* manager, int32_t* out)
{
    SCR_tdst_ProcGuard guard(manager);
    char* v = guard.Vars();
    *out = v ? SM_INT(v, "mi_SectorStateB") : 0;
}

// Stores the same value in both states, after which the two getters agree.
void fn_SetSectorState(OBJ_tdst_GameObject* manager, int32_t value)
{
    SCR_tdst_ProcGuard guard(manager);
    if (char* v = guard.Vars())
        SM_INT(v, "mi_SectorStateA") = SM_INT(v, "mi_SectorStateB") = value;
}
