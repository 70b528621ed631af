// The formation rings of the combat manager: whether a ring has room,
// freeing stale and leaving holders, counts and distances of the holders,
// slot turns, the SornMen's grid cells and placing an actor near a point.
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_grid.h"
#include "AIfunctions_math.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIlog.h"
#include "AItime.h"
#include "CombatManager.h"
#include "CombatPrivate.h"
#include "EnemyModels.h"
#include "SCRguard.h"
#include "SCRresolve.h"

#include <cmath>

namespace
{
constexpr float SlotLife = 5.0f;
constexpr float NearAge = 5.0f;
constexpr float CloseRange = 4.0f;
// Stands for no holder found. Being larger than any expected distance, it also serves as the
// starting value of the minimum search.
constexpr float NoDistance = 9999.0f;
constexpr int32_t SlotModes = 3;
constexpr int32_t BlockedCost = 32;
constexpr int32_t NoWalkBits = 0x08 | 0x10;
// The probe walk of fn_bPlaceActorNearPoint.
constexpr float FirstProbe = 1.415f;
constexpr float ProbeStep = 0.5f;
constexpr float ProbeEnough = 4.0f;
constexpr float ProbeOffGridEnough = 2.25f;
constexpr float NearestPlace = 1.25f;

// Only layout 0 is accepted. Callers test this before Count or Holder, which index the arrays
// without a check of mainActor.
bool ValidRing(int32_t mainActor, int32_t layout)
{
    return mainActor >= 0 && mainActor < Combat_C_MainActors && layout == 0;
}

// The ring's slot count, kept to the five slots the arrays hold.
int32_t Count(char* v, int32_t mainActor)
{
    const int32_t n = CMB_INT(v, "mi_NbAttackers", static_cast<uint32_t>(mainActor));
    // A stored count of 7 gives 5 and a negative one gives 0, so loops over the ring stay inside
    // its arrays or do not run.
    return n < 0 ? 0 : (n > Combat_C_SlotsPerRing ? Combat_C_SlotsPerRing : n);
}

Ptr32<OBJ_tdst_GameObject>& Holder(char* v, int32_t slot, int32_t mainActor)
{
    // Returned by reference into the manager's variables, so a later read sees a slot that
    // fn_FreeSlot has changed meanwhile.
    return CMB_OBJ(v, "mo_Attacker", Combat_ul_Slot(slot, mainActor));
}

// Frees every held slot of both rings that the test picks; true when any.
template <class Pick> bool FreeWhere(OBJ_tdst_GameObject* manager, char* v, Pick pick)
{
    // Walks all the slots the arrays hold, not just Count of them, so a holder left beyond a
    // lowered count is found too. The test runs only on held slots. Resetting the engagement is
    // left to the caller, who does it once after the walk.
    bool freed = false;
    for (int32_t i = 0; i < Combat_C_MainActors; i++)
        for (int32_t j = 0; j < Combat_C_SlotsPerRing; j++)
            if (Holder(v, j, i) && pick(j, i))
            {
                fn_FreeSlot(manager, j, i);
                freed = true;
            }
    return freed;
}

int32_t CellCost(const MATH_tdst_Vector& at)
{
    // The grid is asked through the current game object, so the answer depends on the context in
    // which the caller runs.
    return AI_GRIDGetCellCost(AI_gpst_CurrentGameObject, &at);
}

// A line for ProbeCost: the point at r is from + r * dir. With dir of length 1, r is the distance
// walked from the target point towards the actor.
struct Probe
{
    MATH_tdst_Vector from;
    MATH_tdst_Vector dir;
};

int32_t ProbeCost(float r, void* context)
{
    const Probe& p = *static_cast<const Probe*>(context);
    const MATH_tdst_Vector q{p.from.x + r * p.dir.x, p.from.y + r * p.dir.y, p.from.z + r * p.dir.z};
    // Off the grid there is no cell to ask, so -1 is given, which Combat_f_PlaceDistance tells
    // apart from a cost.
    if (!AI_GRIDIsOnGrid(AI_gpst_CurrentGameObject, &q))
        return -1;
    return CellCost(q);
}
} // namespace

float Combat_f_Distance(OBJ_tdst_GameObject* a, OBJ_tdst_GameObject* b)
{
    MATH_tdst_Vector pa{}, pb{};
    AI_OBJGetPos(a, &pa);
    AI_OBJGetPos(b, &pb);
    const float dx = pa.x - pb.x, dy = pa.y - pb.y, dz = pa.z - pb.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Room means an empty slot or one the attacker already holds, so a holder asking again is not
// turned away by its own slot. The messages do not end the call; a bad ring is answered with 1,
// which keeps callers out of it.
int32_t LayoutMatrix_IsFull(OBJ_tdst_GameObject* manager, int32_t mainActor, int32_t layout,
                            OBJ_tdst_GameObject* attacker)
{
    SCR_tdst_ProcGuard g(manager);
    if (!attacker)
        EmptyRoutine("LayoutMatrix_IsFull: Invalid Actor");
    if (mainActor > 1)
        EmptyRoutine("Invalid Actor index");
    if (layout > 0)
        EmptyRoutine("Invalid Layout index");
    if (!g || !ValidRing(mainActor, layout))
        return 1;
    char* v = g.Vars();
    if (CMB_INT(v, "mi_NbAttackers", static_cast<uint32_t>(mainActor)) > 4)
        EmptyRoutine("Were busting the array");
    OBJ_tdst_GameObject* self = AI_ActorCodeToObject(attacker);
    for (int32_t j = 0; j < Count(v, mainActor); j++)
    {
        // The stored code is resolved first: a holder whose object no longer exists gives null,
        // and its slot counts as room.
        OBJ_tdst_GameObject* holder = AI_ActorCodeToObject(Holder(v, j, mainActor));
        if (!holder || holder == self)
            return 0;
    }
    return 1;
}

// Gives the layout to use, which can only be 0, or -1 for none. A ring with radius 0 is passed
// over before its slots are looked at.
int32_t GetBestLayoutFromActor(OBJ_tdst_GameObject* manager, int32_t mainActor, OBJ_tdst_GameObject* attacker)
{
    SCR_tdst_ProcGuard g(manager);
    if (!attacker)
        EmptyRoutine("GetBestLayoutFromActor: Invalid Actor");
    if (!g || !ValidRing(mainActor, 0))
        return -1;
    if (CMB_FLOAT(g.Vars(), "mf_LayoutRadius", static_cast<uint32_t>(mainActor)) != 0.0f &&
        !LayoutMatrix_IsFull(manager, mainActor, 0, attacker))
        return 0;
    return -1;
}

// Three answers: -1 for a bad manager or ring, 0 for not full, 1 for full. A plain truth test
// would take the -1 for full.
int32_t fn_iIsFormationFull(OBJ_tdst_GameObject* manager, int32_t mainActor, int32_t layout)
{
    SCR_tdst_ProcGuard g(manager);
    if (!g || !ValidRing(mainActor, layout))
        return -1;
    char* v = g.Vars();
    int32_t held = 0;
    // Counts stored codes without resolving them, so a slot stays held here until it is freed.
    for (int32_t j = 0; j < Combat_C_SlotsPerRing; j++)
        held += Holder(v, j, mainActor) ? 1 : 0;
    OBJ_tdst_GameObject* owner = AI_ActorCodeToObject(CMB_OBJ(v, "mo_MainActor", static_cast<uint32_t>(mainActor)));
    // The ring around this main actor is full with a single holder. Any other ring is full when
    // the held slots equal mi_WaveSize: with a wave of 3, two holders give 0 and three give 1.
    if (owner && owner == AI_AIGetMainActor(1))
        return held >= 1 ? 1 : 0;
    return held == CMB_INT(v, "mi_WaveSize") ? 1 : 0;
}

void fn_ReleaseStaleSlots(OBJ_tdst_GameObject* manager)
{
    SCR_tdst_ProcGuard g(manager);
    if (!g)
        return;
    char* v = g.Vars();
    // A slot is stale once five seconds have passed since its mt_SlotTime. The engagement is reset
    // only if something was freed, and after the whole walk.
    if (FreeWhere(manager, v, [v](int32_t j, int32_t i) {
            return AI_TIMEIsElapsed(CMB_FLOAT(v, "mt_SlotTime", Combat_ul_Slot(j, i)), SlotLife) != 0;
        }))
        fn_ResetEngagement(manager);
}

void fn_RerollSlotModes(OBJ_tdst_GameObject* manager)
{
    SCR_tdst_ProcGuard g(manager);
    if (g)
        Combat_RerollSlotModes(g.Vars());
}

// Works on the variables directly, for callers that already have them; fn_RerollSlotModes wraps it
// in a guard.
void Combat_RerollSlotModes(char* v)
{
    for (int32_t i = 0; i < Combat_C_MainActors; i++)
    {
        // A ring is skipped when it has no main actor or when its mt_MainActorNear is less than
        // five seconds old.
        if (!CMB_OBJ(v, "mo_MainActor", static_cast<uint32_t>(i)) ||
            !AI_TIMEIsElapsed(CMB_FLOAT(v, "mt_MainActorNear", static_cast<uint32_t>(i)), NearAge))
            continue;
        for (int32_t j = 0; j < Combat_C_SlotsPerRing; j++)
        {
            if (!Holder(v, j, i))
                continue;
            // The value is cleared together with the new mode, so the new turn does not start from
            // the old mode's value. Empty slots keep both.
            CMB_FLOAT(v, "mf_SlotValue", Combat_ul_Slot(j, i)) = 0.0f;
            CMB_INT(v, "mi_SlotMode", Combat_ul_Slot(j, i)) = AI_MATHRandomInt(0, SlotModes);
        }
    }
}

void fn_RemoveFromFormations(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* attacker)
{
    SCR_tdst_ProcGuard g(manager);
    if (!attacker)
        EmptyRoutine("Invalid Actor");
    if (!g)
        return;
    char* v = g.Vars();
    OBJ_tdst_GameObject* self = AI_ActorCodeToObject(attacker);
    // Without the test of self, a null actor would equal every holder whose object is gone, and
    // those slots would be freed as well.
    if (self && FreeWhere(manager, v, [v, self](int32_t j, int32_t i) {
            return AI_ActorCodeToObject(Holder(v, j, i)) == self;
        }))
        fn_ResetEngagement(manager);
}

void fn_ReleaseTargetSlots(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* mainActor, OBJ_tdst_GameObject* actor)
{
    SCR_tdst_ProcGuard g(manager);
    if (!g)
        return;
    char* v = g.Vars();
    const int32_t m = Combat_i_MainActorIndex(v, mainActor);
    OBJ_tdst_GameObject* self = AI_ActorCodeToObject(actor);
    // The walk covers both rings, and the comparison with m limits it to the target's own. An
    // actor that is no main actor gives a negative index and frees nothing.
    if (m >= 0 && self &&
        FreeWhere(manager, v, [v, self, m](int32_t j, int32_t i) {
            return i == m && AI_ActorCodeToObject(Holder(v, j, i)) == self;
        }))
        fn_ResetEngagement(manager);
}

int32_t fn_iCountCloseAttackers(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* mainActor)
{
    SCR_tdst_ProcGuard g(manager);
    if (!g)
        return 0;
    char* v = g.Vars();
    const int32_t i = Combat_i_MainActorIndex(v, mainActor);
    if (i < 0)
        return 0;
    OBJ_tdst_GameObject* owner = AI_ActorCodeToObject(mainActor);
    int32_t close = 0;
    for (int32_t j = 0; j < Count(v, i); j++)
    {
        const Ptr32<OBJ_tdst_GameObject> h = Holder(v, j, i);
        // The skipped actor is matched by its stored code, before any distance is taken. The limit
        // is inclusive: a holder at exactly 4.0 counts as close.
        if (h && !(h == CMB_OBJ(v, "mo_SkipActor")) &&
            Combat_f_Distance(AI_ActorCodeToObject(h), owner) <= CloseRange)
            close++;
    }
    return close;
}

// Counts the slots the attacker could use, by the rule of LayoutMatrix_IsFull: with five slots,
// two held by others, one its own and two empty, the answer is 3.
int32_t fn_iCountSlotsFor(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* mainActor,
                          OBJ_tdst_GameObject* attacker)
{
    SCR_tdst_ProcGuard g(manager);
    if (!g)
        return 0;
    char* v = g.Vars();
    const int32_t i = Combat_i_MainActorIndex(v, mainActor);
    if (i < 0)
        return 0;
    OBJ_tdst_GameObject* self = AI_ActorCodeToObject(attacker);
    int32_t slots = 0;
    for (int32_t j = 0; j < Count(v, i); j++)
    {
        OBJ_tdst_GameObject* h = AI_ActorCodeToObject(Holder(v, j, i));
        slots += !h || h == self ? 1 : 0;
    }
    return slots;
}

// Two special answers must be told apart from a distance: -1 for no manager or a mainActor of -1,
// and 9999 for a bad ring or one where no holder counts.
float fn_fGetNearestAttackerDistance(OBJ_tdst_GameObject* manager, int32_t mainActor, OBJ_tdst_GameObject* other)
{
    SCR_tdst_ProcGuard g(manager);
    if (!g || mainActor == -1)
        return -1.0f;
    if (!ValidRing(mainActor, 0))
        return NoDistance;
    char* v = g.Vars();
    OBJ_tdst_GameObject* owner = AI_ActorCodeToObject(CMB_OBJ(v, "mo_MainActor", static_cast<uint32_t>(mainActor)));
    float nearest = NoDistance;
    Ptr32<OBJ_tdst_GameObject> otherWord;
    // Brings the pointer into the stored 32-bit form, so that it can be compared with the slot's
    // word.
    otherWord = other;
    for (int32_t j = 0; j < Count(v, mainActor); j++)
    {
        const Ptr32<OBJ_tdst_GameObject> h = Holder(v, j, mainActor);
        if (!h || h == CMB_OBJ(v, "mo_SkipActor") || h == otherWord || !owner)
            continue;
        nearest = std::fmin(nearest, Combat_f_Distance(AI_ActorCodeToObject(h), owner));
    }
    return nearest;
}

void fn_SendToSlotHolders(OBJ_tdst_GameObject* manager, int32_t mainActor, const AI_tdst_Message* message)
{
    SCR_tdst_ProcGuard g(manager);
    if (!g || !message || !ValidRing(mainActor, 0))
        return;
    char* v = g.Vars();
    for (int32_t j = 0; j < Count(v, mainActor); j++)
        if (OBJ_tdst_GameObject* h = AI_ActorCodeToObject(Holder(v, j, mainActor)))
        {
            // Each holder gets its own copy, so nothing a receiver does to the message reaches the
            // next holder or the caller's original.
            AI_tdst_Message copy = *message;
            AI_MSGSend(h, &copy);
        }
}

int32_t fn_iGetSlotNumber(OBJ_tdst_GameObject* manager, int32_t mainActor, int32_t slot, int32_t k)
{
    SCR_tdst_ProcGuard g(manager);
    if (!g)
        return 0;
    char* v = g.Vars();
    int32_t owners = 0;
    for (uint32_t i = 0; i < Combat_C_MainActors; i++)
        owners += CMB_OBJ(v, "mo_MainActor", i) ? 1 : 0;
    // With two main actors, a wave of 3, mainActor 1, slot 2 and k 0 this gives 1 * 2 + 0 + 2 * 3
    // = 8. Only main actors present now are counted, so the numbers shift when one is added or
    // removed.
    return mainActor * owners + k + slot * CMB_INT(v, "mi_WaveSize");
}

void fn_MarkAttackerCells(OBJ_tdst_GameObject* manager, int32_t i_Kind, int32_t i_Mark)
{
    SCR_tdst_ProcGuard g(manager);
    if (g)
        Combat_MarkAttackerCells(g.Vars(), i_Kind, i_Mark);
}

void Combat_MarkAttackerCells(char* v, int32_t i_Kind, int32_t i_Mark)
{
    // Kind 1 is the only one handled; any other value changes nothing.
    if (i_Kind != 1)
        return;
    AI_tdst_Model* sornMan = Combat_pst_Model(Enemy_C_ModelSornMan);
    if (!sornMan)
        return;
    for (uint32_t i = 0; i < Combat_C_MaxAttackers; i++)
    {
        OBJ_tdst_GameObject* a = AI_ActorCodeToObject(CMB_OBJ(v, "mo_AttackerList", i));
        if (!a || !AI_AIHasModel(a, sornMan))
            continue;
        // A nonzero i_Mark updates the grid state of every listed SornMan, zero refreshes its grid
        // link instead. Other attackers in the list are left out.
        if (i_Mark)
            fn_UpdateGridState(a);
        else
            fn_RefreshGridLink(a);
    }
}

// Walks out from the point in steps of 0.5 and gives the distance at which to place the actor, or
// -1. Over free cells with d = 10 it probes 1.415, 1.915 and so on to 4.415, stops there and gives
// 3.915, one step back. With d = 3 the next step, 3.415, passes d, and the answer is 3 - 0.5 =
// 2.5.
float Combat_f_PlaceDistance(float d, int32_t (*costAt)(float r, void* context), void* context)
{
    float r = FirstProbe;
    bool found = false;
    // An actor nearer than the first probe is placed without asking for a cost: d = 1.2 gives 0.7.
    if (d >= FirstProbe)
    {
        for (;;)
        {
            const int32_t cost = costAt(r, context);
            if (cost < 0)
            {
                // Leaving the grid is accepted only after a good cell and far enough out: at 2.415
                // the answer is 1.915, but at 1.915 the walk fails.
                if (found && r >= ProbeOffGridEnough)
                    break;
                return -1.0f;
            }
            if (cost == 0 || cost == 8 || cost == 14)
            {
                found = true;
                if (r >= ProbeEnough)
                    break;
                r += ProbeStep;
                if (r > d)
                    break;
                continue;
            }
            // A bad cell after a good one ends the walk, and the step back lands on the last good
            // probe: blocked at 1.915 gives 1.415. A bad cell at the first probe fails.
            if (found)
                break;
            return -1.0f;
        }
    }
    return r < d ? std::fmax(r - ProbeStep, NearestPlace) : d - ProbeStep;
}

int32_t fn_bPlaceActorNearPoint(OBJ_tdst_GameObject* manager, const MATH_tdst_Vector* point,
                                OBJ_tdst_GameObject* actor)
{
    SCR_tdst_ProcGuard g(manager);
    OBJ_tdst_GameObject* o = AI_ActorCodeToObject(actor);
    if (!g || !point || !o || !AI_GRIDGetGridCount(manager))
        return 0;
    MATH_tdst_Vector a{};
    AI_OBJGetPos(o, &a);
    const MATH_tdst_Vector& p = *point;
    const float d = std::sqrt((p.x - a.x) * (p.x - a.x) + (p.y - a.y) * (p.y - a.y) + (p.z - a.z) * (p.z - a.z));
    // The actor must stand on the grid and away from the point. The point's cell is refused only
    // when both NoWalkBits are set.
    if (!AI_GRIDIsOnGrid(manager, &a) || d == 0.0f || (CellCost(p) & NoWalkBits) == NoWalkBits)
        return 0;
    // The height is left out of the direction, so all probes and the final place lie at the
    // point's height.
    Probe probe{p, {a.x - p.x, a.y - p.y, 0.0f}};
    const float flat = std::sqrt(probe.dir.x * probe.dir.x + probe.dir.y * probe.dir.y);
    // An actor straight above or below the point gives no direction, and dividing by this length
    // would fail.
    if (flat == 0.0f)
        return 0;
    probe.dir.x /= flat;
    probe.dir.y /= flat;
    const float place = Combat_f_PlaceDistance(d, ProbeCost, &probe);
    if (place < 0.0f)
        return 0;
    const MATH_tdst_Vector to{p.x + probe.dir.x * place, p.y + probe.dir.y * place, p.z};
    // The move comes before the last test, so a 0 from the line below leaves the actor at its new
    // place, while the earlier returns leave it where it was.
    AI_OBJSetPos(o, &to);
    return CellCost(to) != BlockedCost ? 1 : 0;
}

void fn_DrawSlot(OBJ_tdst_GameObject* manager, int32_t mainActor, int32_t layout, int32_t slot, int32_t,
                 int32_t mode)
{
    SCR_tdst_ProcGuard g(manager);
    if (!g || !ValidRing(mainActor, layout) || slot < 0 || slot >= Combat_C_SlotsPerRing)
        return;
    // The slot point and its ring point are what a debug display would
    // draw; this build draws nothing.
    (void)mode;
}

void fn_DrawFormation(OBJ_tdst_GameObject* manager, int32_t mainActor, int32_t layout, int32_t colour)
{
    SCR_tdst_ProcGuard g(manager);
    if (!g || !ValidRing(mainActor, layout))
        return;
    // The loop takes only the slots in use by the ring's count, so fn_DrawSlot gets slots within
    // its own range check.
    for (int32_t j = 0; j < Count(g.Vars(), mainActor); j++)
        fn_DrawSlot(manager, mainActor, layout, j, colour, 0);
}

// The getters from here on read what the last slot search left in the manager's variables. Without
// a manager this one gives -1, as layout 0 is a real answer.
int32_t fn_iGetSlotResultLayout(OBJ_tdst_GameObject* manager)
{
    SCR_tdst_ProcGuard g(manager);
    return g ? CMB_INT(g.Vars(), "mi_SlotResultLayout") : -1;
}
float fn_fGetSlotResultA(OBJ_tdst_GameObject* manager)
{
    // The fallback 0.0 cannot be told from a stored 0; the layout getter's -1 is what shows a
    // missing manager.
    SCR_tdst_ProcGuard g(manager);
    return g ? CMB_FLOAT(g.Vars(), "mf_SlotResultA") : 0.0f;
}
float fn_fGetSlotResultB(OBJ_tdst_GameObject* manager)
{
    SCR_tdst_ProcGuard g(manager);
    return g ? CMB_FLOAT(g.Vars(), "mf_SlotResultB") : 0.0f;
}
float fn_fGetSlotResultC(OBJ_tdst_GameObject* manager)
{
    SCR_tdst_ProcGuard g(manager);
    return g ? CMB_FLOAT(g.Vars(), "mf_SlotResultC") : 0.0f;
}
MATH_tdst_Vector fn_GetSlotCentre(OBJ_tdst_GameObject* manager)
{
    SCR_tdst_ProcGuard g(manager);
    // Returned by value, so the caller's vector does not change with later writes to the manager.
    // Without a manager it is the zero vector.
    return g ? CMB_VEC(g.Vars(), "mv_SlotCentre") : MATH_tdst_Vector{};
}
MATH_tdst_Vector fn_GetSlotOffset(OBJ_tdst_GameObject* manager)
{
    SCR_tdst_ProcGuard g(manager);
    return g ? CMB_VEC(g.Vars(), "mv_SlotOffset") : MATH_tdst_Vector{};
}
