// The pressure plate (IO_PressurePlate): sinks while the hero, the
// companion or another suitable object weighs on it, tells up to five
// targets, relays its events, rises once a release message allows it, and
// keeps its counters under its owner key.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_math.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIlog.h"
#include "AItime.h"
#include "IOManager.h"
#include "IOModelsPrivate.h"
#include "ObjectsKeys.h"
#include "ObjectsProcs.h"
#include "OwnerKeyState.h"
#include "PlateVars.h"
#include "Ptr32.h"
#include "SCRguard.h"
#include "SCRresolve.h"

#include <cstring>

namespace
{
// Drives a plate through a cycle of states: idle, pressed, going down, down, unloaded, coming up,
// up and idle again. IO_PressurePlate_Run, on track 2, weighs the load with TestLoad and advances
// the state, and can pass several states in one call. IO_PressurePlate_Messages, on track 0, sets
// the flags that Run reads and counts the targets' acknowledgements. Words and Apply pack the
// counters and flags into one integer and unpack them, and the save and load calls share them
// through Plate_Owner.
constexpr IO_tdst_Model<sizeof Plate_Vars / sizeof Plate_Vars[0]> Model{Plate_Vars};
constexpr uint32_t Targets = 5;
constexpr int32_t Zone = 2, ZoneTest = 2, CategoryFilter = 1, CategoryMask = 129;
constexpr int32_t MsgSave = 7, SaveId = 1;
constexpr uint32_t PlateSound = 0xf0040007, HoldingTargetModel = 0x080013dc;
constexpr int32_t SoundGroup = 2;
constexpr uint32_t HeroActionOffset = 196;
constexpr int32_t HeroHangAction = 89;
constexpr float Sink = 0.15f, Lowered = 0.14695f;

int32_t& State(char* v)
{
    return IO_I(v, PlateVar("mi_PlateState"));
}

MATH_tdst_Vector Plus(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

// The offset is turned by the plate's orientation, so a tilted plate moves along its own z axis,
// not the world's.
MATH_tdst_Vector LocalOffset(OBJ_tdst_GameObject* self, float z)
{
    MATH_tdst_Vector local = {0.0f, 0.0f, z}, world, p;
    AI_MATHVecLocalToWorld(self, &local, &world);
    return Plus(*AI_OBJGetPos(self, &p), world);
}

// 1 unless the hero hangs (his action 89).
void fn_bHeroActionIsNot89(OBJ_tdst_GameObject* hero, int32_t* out)
{
    // If the variable can't be reached the action stays 0, which counts as not hanging.
    int32_t action = 0;
    if (const char* p = IO_pc_ObjectVar(hero, HeroActionOffset, 4))
        std::memcpy(&action, p, sizeof action);
    *out = action == HeroHangAction ? 0 : 1;
}

// Squared distances avoid a root; the limits compared with them are squares too, so 25 means 5
// units.
float SqrDistance(OBJ_tdst_GameObject* a, OBJ_tdst_GameObject* b)
{
    MATH_tdst_Vector p, q;
    AI_OBJGetPos(a, &p);
    AI_OBJGetPos(b, &q);
    const float x = p.x - q.x, y = p.y - q.y, z = p.z - q.z;
    return x * x + y * y + z * z;
}

// Counts what weighs on the plate when an actor is near; the first object
// counted, or null.
OBJ_tdst_GameObject* TestLoad(OBJ_tdst_GameObject* self, char* v)
{
    OBJ_tdst_GameObject* hero = AI_AIGetMainActor(0);
    OBJ_tdst_GameObject* companion = AI_AIGetMainActor(1);
    int32_t& count = IO_I(v, PlateVar("mi_LoadCount"));
    // The hero counts within 5 units and the companion within about 2.24 (the root of 5). Once
    // something is counted, the companion counts at any distance, so the load goes on being
    // tested.
    const bool near =
        (hero && SqrDistance(hero, self) < 25.0f) || (companion && (SqrDistance(companion, self) < 5.0f || count > 0));
    if (!near)
    {
        AI_COLActivateZones(self, 1, ~1);
        return nullptr;
    }
    // On a skipped frame, as when no one is near, mi_LoadCount isn't rewritten and Run works with
    // the last count.
    if (!AI_AIEveryOtherFrame(self))
        return nullptr;
    AI_COLActivateZones(self, -1, 0);
    // The collected objects arrive as 32-bit addresses, so the first entry has to be converted
    // before it can be compared with the hero.
    uint32_t list[255] = {};
    count = AI_COLCollectObjects(self, list, Zone, ZoneTest, CategoryMask, 0, CategoryFilter);
    OBJ_tdst_GameObject* first = count > 0 ? host::FromAddr32<OBJ_tdst_GameObject>(list[0]) : nullptr;
    if (first && first == hero)
    {
        MATH_tdst_Vector h, p;
        AI_OBJGetPos(hero, &h);
        AI_OBJGetPos(self, &p);
        // With the plate at z = 10, a hero at 8.5 gives 9.7 and is dropped, while one at 9 gives
        // 10.2 and stays counted.
        int32_t notHanging = 1;
        fn_bHeroActionIsNot89(hero, &notHanging);
        // Below the plate, or hanging from its edge: no weight on it.
        if (h.z + 1.2f <= p.z || !notHanging)
            count = 0;
    }
    return first;
}

void SendAll(OBJ_tdst_GameObject* self, char* v, int32_t id, const SCR_tdst_Var* delays, bool skipHolders)
{
    // If the model isn't found, holder is null and no target is skipped.
    AI_tdst_Model* holder = skipHolders ? SCR_pst_ModelOfKey(HoldingTargetModel) : nullptr;
    OBJ_tdst_GameObject* presser = IO_O(v, PlateVar("mo_Presser")).Get();
    for (uint32_t i = 0; i < Targets; i++)
    {
        OBJ_tdst_GameObject* target = IO_O(v, PlateVar("mo_PlateTargets"), i).Get();
        if (!target || (holder && AI_AIHasModel(AI_ActorCodeToObject(target), holder)))
            continue;
        // Delays are matched to targets by index, so an empty target slot leaves its delay unused.
        // Without a delay table the message goes out with 0.
        const float delay = delays ? IO_F(v, *delays, i) : 0.0f;
        IO_SendId(target, self, id, delay, presser);
    }
}

float Progress(char* v)
{
    // The share of the move already done, held within 0 to 1. With a move time of 0.5, 0.2 seconds
    // after the start gives 0.4; a move time of zero or less gives 1, which also avoids the
    // division.
    const float d = IO_F(v, PlateVar("mf_MoveTime"));
    const float t = d > 0.0f ? (AI_TIMEGetTime() - IO_F(v, PlateVar("mf_PhaseStart"))) / d : 1.0f;
    return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
}

// The plate between two places; true once the move time has passed.
bool MoveBetween(OBJ_tdst_GameObject* self, char* v, const SCR_tdst_Var& from, const SCR_tdst_Var& to)
{
    MATH_tdst_Vector at;
    AI_MATHVecLerp(&IO_V(v, from), &IO_V(v, to), Progress(v), &at);
    AI_OBJSetPos(self, &at);
    if (!AI_TIMEIsElapsed(IO_F(v, PlateVar("mf_PhaseStart")), IO_F(v, PlateVar("mf_MoveTime"))))
        return false;
    // The phase restarts on arrival, so the time no longer counts from the start of the move.
    IO_F(v, PlateVar("mf_PhaseStart")) = AI_TIMEGetTime();
    return true;
}

void Words(OBJ_tdst_GameObject*, char* v, IO_tdst_OwnerWords* out)
{
    // Each field has four bits (one for the switches): a larger load
    // saturates rather than spill into the switches above it.
    const auto field = [](int32_t n) { return n < 0 ? 0 : (n > Plate_C_MostLoad ? Plate_C_MostLoad : n); };
    // Two acknowledgements pending, a load of 1 and release allowed give 2 + 16 + 256 = 274. Apply
    // reads this back as 274 & 15 = 2, (274 >> 4) & 15 = 1 and bit 8 set. A change to this layout
    // has to be made in both functions.
    out->i_Integer = field(IO_I(v, PlateVar("mi_PendingAcks"))) + 16 * field(IO_I(v, PlateVar("mi_LoadCount"))) +
                     256 * (IO_I(v, PlateVar("mi_ReleaseAllowed")) != 0) +
                     512 * (IO_I(v, PlateVar("mi_PlateDisabled")) != 0);
}

bool Apply(OBJ_tdst_GameObject* self, char* v, const IO_tdst_OwnerWords& w)
{
    const int32_t word = w.i_Integer;
    IO_I(v, PlateVar("mi_PendingAcks")) = word & 0xF;
    IO_I(v, PlateVar("mi_LoadCount")) = (word >> 4) & 0xF;
    IO_I(v, PlateVar("mi_ReleaseAllowed")) = (word >> 8) & 1;
    IO_I(v, PlateVar("mi_PlateDisabled")) = (word >> 9) & 1;
    // A plate saved under load comes back already lowered and active, so Run doesn't go through
    // the press again and its messages aren't sent twice.
    if (IO_I(v, PlateVar("mi_LoadCount")) > 0)
    {
        IO_I(v, PlateVar("mi_PlateActive")) = 1;
        AI_OBJSetPos(self, &IO_V(v, PlateVar("mv_PressedPos")));
        IO_F(v, PlateVar("mf_PhaseStart")) = AI_TIMEGetTime();
        State(v) = Plate_C_Down;
    }
    return true;
}
} // namespace

// Ties the owner key's offset to the packing pair. Loading, the save message, removal and the save
// entry use this one record, so they agree on the stored layout.
const IO_tdst_OwnerModel Plate_Owner = {PlateVar("mk_owner").ul_Offset, IO_sz_OwnerKeyNotSet, Words, Apply, false};

int32_t IO_PressurePlate_Init()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Model.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    AI_AISetExecOrder(self, 64);
    AI_MSGAddMessageBox(self);
    IO_I(v, PlateVar("mi_PlateDisabled")) = 0;
    IO_I(v, PlateVar("mi_ReleaseAllowed")) = 0;
    MATH_tdst_Vector p;
    AI_OBJGetPos(self, &p);
    // The places have to be set before the owner state is loaded, because Apply puts a loaded
    // plate at mv_PressedPos.
    IO_V(v, PlateVar("mv_RestPos")) = p;
    IO_V(v, PlateVar("mv_PressedPos")) = LocalOffset(self, -Sink);
    IO_V(v, PlateVar("mv_ZoneRest")) = LocalOffset(self, Lowered);
    const MATH_tdst_Vector& zoneRest = IO_V(v, PlateVar("mv_ZoneRest"));
    // Takes the plate's position off again and turns the rest back into its own axes, which gives
    // a centre 0.14695 up its z axis.
    MATH_tdst_Vector offset = {zoneRest.x - p.x, zoneRest.y - p.y, zoneRest.z - p.z}, centre;
    AI_MATHVecWorldToLocal(self, &offset, &centre);
    AI_COLSetZoneCenter(self, Zone, &centre);
    MATH_tdst_Vector size = {1.5f, 1.5f, 2.0f * Lowered};
    AI_COLSetZoneSize(self, Zone, &size);
    // The flags are checked for the trace alone; the plate goes on without them.
    if (!AI_OBJTestExtFlagsA(self, 0x1000) || !AI_OBJTestExtFlagsA(self, 0x0100))
        EmptyRoutine("IO_PressurePlate_Init : extended flags 0x1000 and 0x0100 expected");
    EmptyRoutine(IO_I(v, PlateVar("mk_owner")) == -1 ? "IO_PressurePlate_Init : owner key not set"
                                                     : "IO_PressurePlate_Init : owner key set");
    fn_LoadOwnerState(self, Plate_Owner);
    AI_AITrackSet(0, AI_pst_FunctionOfKey(Objects_C_Key_IO_PressurePlate_Messages));
    // Tested after the load because Apply can set it. An inactive plate has no Run on track 2
    // until a run or on message starts it.
    if (IO_I(v, PlateVar("mi_PlateActive")))
    {
        if (OBJ_tdst_GameObject* manager = IO_pst_PresentManager())
            fn_RegisterKeyedObject(manager, self, IO_I(v, PlateVar("mi_PressEvent")));
        AI_AITrackSet(2, AI_pst_FunctionOfKey(Objects_C_Key_IO_PressurePlate_Run));
    }
    return AI_C_Code_CompiledEnd;
}

int32_t IO_PressurePlate_Messages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Model.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    while (AI_MSGGetCount(self) > 0)
    {
        const AI_tdst_Message m = *AI_MSGPop(self);
        if (m.i_Type == MsgSave && m.i_Id == SaveId)
            fn_SaveOwnerState(self, Plate_Owner);
        else if (m.i_Type == Plate_C_MsgRun || m.i_Type == Plate_C_MsgOn)
        {
            // The flag is cleared before Run is set, since Run would otherwise stop its own track
            // at the first call.
            IO_I(v, PlateVar("mi_PlateDisabled")) = 0;
            AI_AITrackSet(2, AI_pst_FunctionOfKey(Objects_C_Key_IO_PressurePlate_Run));
        }
        else if (m.i_Type == Plate_C_MsgOff)
            IO_I(v, PlateVar("mi_PlateDisabled")) = 1;
        else if (m.i_Type == Plate_C_MsgRelease)
            IO_I(v, PlateVar("mi_ReleaseAllowed")) = 1;
        else if (m.i_Type == Plate_C_MsgAck)
        {
            int32_t& acks = IO_I(v, PlateVar("mi_PendingAcks"));
            // The old value is tested, so just the step from 1 to 0 announces completion. With
            // three targets the third acknowledgement does it; a further one takes the count below
            // 0 without a second announcement.
            const int32_t was = acks--;
            if (was == 1)
                SendAll(self, v, Plate_C_IdAllAcknowledged, nullptr, false);
        }
    }
    return AI_C_Code_CompiledEnd;
}

int32_t IO_PressurePlate_Run()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Model.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    // Being disabled stops the track but keeps the state. The move time runs on meanwhile, so a
    // plate stopped halfway resumes further along, or at the end of its move.
    if (IO_I(v, PlateVar("mi_PlateDisabled")))
    {
        AI_AITrackStop(2);
        return AI_C_Code_CompiledEnd;
    }
    OBJ_tdst_GameObject* first = TestLoad(self, v);
    // Read after TestLoad, which may have just rewritten the count.
    const int32_t load = IO_I(v, PlateVar("mi_LoadCount"));
    int32_t& state = State(v);
    if (state == Plate_C_Idle && load > 0)
    {
        IO_O(v, PlateVar("mo_Presser")) = first;
        // The plate moves in either case. With mi_Sinks set, its places are taken afresh from
        // where it stands, 0.14695 down the world's z; otherwise those from Init hold, 0.15 down
        // its own z.
        if (IO_I(v, PlateVar("mi_Sinks")))
        {
            MATH_tdst_Vector p;
            AI_OBJGetPos(self, &p);
            IO_V(v, PlateVar("mv_RestPos")) = p;
            IO_V(v, PlateVar("mv_PressedPos")) = {p.x, p.y, p.z - Lowered};
        }
        state = Plate_C_Pressed;
    }
    if (state == Plate_C_Pressed)
    {
        IO_F(v, PlateVar("mf_PhaseStart")) = AI_TIMEGetTime();
        IO_i_Play(self, SoundGroup, static_cast<int32_t>(PlateSound));
        int32_t& acks = IO_I(v, PlateVar("mi_PendingAcks"));
        // The count of targets has to be complete before the press is sent, so that answers are
        // taken off the full number.
        acks = 0;
        for (uint32_t i = 0; i < Targets; i++)
            if (IO_O(v, PlateVar("mo_PlateTargets"), i).Get())
                acks++;
        SendAll(self, v, Plate_C_IdPressed, &PlateVar("mf_PressDelays"), false);
        IO_RelayEvent(self, IO_I(v, PlateVar("mi_PressEvent")));
        state = Plate_C_GoingDown;
    }
    // Tested in the same call that started the move, so the plate takes its first step at once.
    if (state == Plate_C_GoingDown && MoveBetween(self, v, PlateVar("mv_RestPos"), PlateVar("mv_PressedPos")))
        state = Plate_C_Down;
    // From here weight coming back doesn't return the plate to down; it finishes the cycle and can
    // be pressed again from idle.
    if (state == Plate_C_Down && load <= 0)
    {
        SendAll(self, v, Plate_C_IdUnloaded, nullptr, false);
        state = Plate_C_Unloaded;
    }
    if (state == Plate_C_Unloaded && IO_I(v, PlateVar("mi_ReleaseAllowed")))
    {
        IO_RelayEvent(self, IO_I(v, PlateVar("mi_ReleaseEvent")));
        IO_F(v, PlateVar("mf_PhaseStart")) = AI_TIMEGetTime();
        // The release skips targets that have the holding model; the other three sends reach them.
        SendAll(self, v, Plate_C_IdReleased, &PlateVar("mf_ReleaseDelays"), true);
        state = Plate_C_ComingUp;
        IO_i_Play(self, SoundGroup, static_cast<int32_t>(PlateSound));
    }
    if (state == Plate_C_ComingUp && MoveBetween(self, v, PlateVar("mv_PressedPos"), PlateVar("mv_RestPos")))
        state = Plate_C_Up;
    if (state == Plate_C_Up)
    {
        // The permission is used up by one cycle, so the next rise needs a new release message.
        // One that arrives during the rise is cleared here as well.
        IO_I(v, PlateVar("mi_ReleaseAllowed")) = 0;
        state = Plate_C_Idle;
    }
    return AI_C_Code_CompiledEnd;
}

// The end of the plate's variable table goes along with the owner record, and the helper's code is
// returned unchanged.
int32_t IO_PressurePlate_Remove()
{
    return IO_i_SaveAndLeaveKeyed(Plate_Owner, SCR_ul_VarsEnd(Plate_Vars));
}

// Works from the same owner record as the save message in IO_PressurePlate_Messages.
int32_t IO_PressurePlate_Save()
{
    return IO_i_SaveEntry(Plate_Owner);
}
