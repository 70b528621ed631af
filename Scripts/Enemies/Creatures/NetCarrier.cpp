// The network carrier: it travels along a waypoint network at a speed that
// alternates between a fast and a slow phase, pauses at marked links, and
// carries up to five run-time copies of template objects that move with
// it. Near the hero it makes him shake.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_math.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_net.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objcreate.h"
#include "AIfunctions_objhier.h"
#include "AIfunctions_vecops.h"
#include "CreaturesKomodo.h"
#include "CreaturesKomodoKeys.h"
#include "CreaturesKomodoVars.h"
#include "CreaturesKomodoProcs.h"
#include "EnemyModels.h"
#include "HeroVars.h"
#include "MDFmodifier.h"
#include "MDFwater.h"

#include <algorithm>
#include <cmath>

using namespace AI_VecOps;

namespace
{
// As in the other creature files, these macros need a local v with the carrier's variables and
// yield references that can be written to.
#define NC_INT(name, ...) CRK_Ref<int32_t>(v, Carrier_Var(name) __VA_OPT__(, ) __VA_ARGS__)
#define NC_FLOAT(name, ...) CRK_Ref<float>(v, Carrier_Var(name) __VA_OPT__(, ) __VA_ARGS__)
#define NC_VEC(name, ...) CRK_Ref<MATH_tdst_Vector>(v, Carrier_Var(name) __VA_OPT__(, ) __VA_ARGS__)
#define NC_OBJ(name, ...) CRK_Ref<CRK_Obj>(v, Carrier_Var(name) __VA_OPT__(, ) __VA_ARGS__)

constexpr int32_t StartType = 110;
constexpr AI_tdst_MessageKind Release{7, 5};
constexpr int32_t RemovalCallback = 6;
constexpr int32_t PauseLink = 1;
constexpr float PauseSeconds = 5.0f;
// Measured in all three dimensions after the move. A step much longer than this could carry the
// object past a node without arriving.
constexpr float Arrived = 1.0f;
constexpr uint32_t WaterModifier = 11;
// The shake: full within 3 m, none beyond 10 m.
constexpr float ShakeNear2 = 9.0f;
constexpr float ShakeFar2 = 100.0f;

WOR_tdst_Network* Network(char* v)
{
    return CRK_pst_Network(NC_INT("mk_Network"));
}

// Ties the release of the copies to callback 6 of the carrier itself, so that they do not outlive
// it when that callback fires.
void Listen(OBJ_tdst_GameObject* self)
{
    AI_AIAddListener(self, self, RemovalCallback, CRK_Routine(CreaturesKomodo_C_Key_st_NetCarrier_Release));
}

// The water modifiers of a copy's bone 0 follow the carrier's network.
void GiveNetwork(OBJ_tdst_GameObject* copy, WOR_tdst_Network* network)
{
    OBJ_tdst_GameObject* bone = AI_ACTGetBone(copy, 0);
    if (!bone)
        return;
    // Asks for the modifiers by rising ordinal until none is found, so a bone may carry several or
    // none.
    for (uint32_t n = 0;; n++)
    {
        MDF_tdst_Modifier* m = MDF_FindModifier(bone, WaterModifier, MDF_C_Find_ByOrdinal, n);
        if (!m)
            break;
        MDF_Water_SetPathNetwork(m, network);
    }
}

// Switches between fast and slow and draws a new duration and target speed from the range of the
// new phase.
void NextPhase(char* v)
{
    const bool fast = NC_INT("mb_FastPhase") == 0;
    NC_INT("mb_FastPhase") = fast ? 1 : 0;
    NC_FLOAT("mf_PhaseTime") = fast ? AI_MATHRandomFloat(NC_FLOAT("mf_FastTimeMin"), NC_FLOAT("mf_FastTimeMax"))
                                    : AI_MATHRandomFloat(NC_FLOAT("mf_SlowTimeMin"), NC_FLOAT("mf_SlowTimeMax"));
    NC_FLOAT("mf_TargetSpeed") = fast ? AI_MATHRandomFloat(NC_FLOAT("mf_FastSpeedMin"), NC_FLOAT("mf_FastSpeedMax"))
                                      : AI_MATHRandomFloat(NC_FLOAT("mf_SlowSpeedMin"), NC_FLOAT("mf_SlowSpeedMax"));
    // Zero marks the acceleration as not yet drawn; ChangeSpeed picks one when it sees it.
    NC_FLOAT("mf_AccelTarget") = 0.0f;
}

// Moves the speed toward its target in two stages: the acceleration approaches its own target, and
// the speed then changes by that acceleration. This avoids a jerk at the start of a phase.
void ChangeSpeed(char* v, float dt)
{
    float& speed = NC_FLOAT("mf_Speed");
    const float target = NC_FLOAT("mf_TargetSpeed");
    float& accelTarget = NC_FLOAT("mf_AccelTarget");
    float& accel = NC_FLOAT("mf_Accel");
    if (speed == target)
    {
        accel = accelTarget;
        return;
    }
    if (accelTarget == 0.0f)
    {
        // The range depends on whether the speed must rise or fall. This pass only draws the
        // value; the speed begins to change on the next one.
        accelTarget = target > speed ? AI_MATHRandomFloat(NC_FLOAT("mf_RiseAccelMin"), NC_FLOAT("mf_RiseAccelMax"))
                                     : AI_MATHRandomFloat(NC_FLOAT("mf_BrakeAccelMin"), NC_FLOAT("mf_BrakeAccelMax"));
        return;
    }
    // The step is a share of the target itself, so a climb from 0 takes about a second. With a
    // target of 4, dt of 0.1 and a speed of 2, the acceleration becomes 0.4 and the speed 2.04,
    // then 0.8 and 2.12.
    const float step = dt * accelTarget;
    accel = accel < accelTarget ? std::min(accelTarget, accel + std::fabs(step)) : std::max(accelTarget, accel - std::fabs(step));
    if (NC_INT("mb_FastPhase"))
        speed = std::min(target, speed + dt * accel);
    else
        speed = std::max(target, speed - dt * accel);
}
} // namespace

// Raises the level but does not lower it, so the strongest of several sources counts. Nothing
// happens while the hero's tracking variable is 0.
void fn_RaiseHeroShake(OBJ_tdst_GameObject* hero, float value)
{
    char* hv = SCR_pc_Vars(AI_ActorCodeToInstance(hero));
    if (!hv || !CRK_Ref<int32_t>(hv, SCR_Var(Hero_Vars, "mi_ProximityTracking")))
        return;
    float& level = CRK_Ref<float>(hv, SCR_Var(Hero_Vars, "mf_ProximityLevel"));
    level = std::max(level, value);
}

void fn_ShakeHeroByDistance(OBJ_tdst_GameObject* carrier)
{
    OBJ_tdst_GameObject* hero = AI_AIGetMainActor(0);
    if (!hero || !AI_ActorCodeToObject(carrier))
        return;
    const MATH_tdst_Vector d = Sub(CRK_st_Pos(hero), CRK_st_Pos(carrier));
    // Clamping the squared distance keeps the result between 0 and 1 and avoids a square root. At
    // 5 m it is 25, which gives 1 - 16 / 91, or about 0.82.
    const float d2 = std::clamp(Dot(d, d), ShakeNear2, ShakeFar2);
    fn_RaiseHeroShake(hero, 1.0f - (d2 - ShakeNear2) / (ShakeFar2 - ShakeNear2));
}

// Fills just the slots that have a template and no copy yet, so it can be called again without
// making duplicates. A failed copy leaves its slot empty for a later call.
void fn_CreateCarried(OBJ_tdst_GameObject* carrier)
{
    CRK_ENTER(carrier, );
    MATH_tdst_Vector pos = CRK_st_Pos(self);
    const MATH_tdst_Vector sight = CRK_st_Sight(self), up = {0, 0, 1};
    for (uint32_t i = 0; i < Carrier_C_Slots; i++)
    {
        OBJ_tdst_GameObject* model = NC_OBJ("mo_Templates", i);
        if (!model || NC_OBJ("mo_Carried", i))
            continue;
        OBJ_tdst_GameObject* copy = AI_OBJCreateCopy(model, &pos, nullptr);
        if (!copy)
            continue;
        AI_OBJMoveToDefaultWorld(copy);
        AI_OBJSetSightAndUp(copy, &sight, &up);
        GiveNetwork(copy, Network(v));
        NC_OBJ("mo_Carried", i) = copy;
    }
}

int32_t st_NetCarrier_Init()
{
    CRK_CURRENT();
    AI_MSGAddMessageBox(self);
    // Clears the slots so that fn_CreateCarried does not take an old entry for a living copy.
    for (uint32_t i = 0; i < Carrier_C_Slots; i++)
        NC_OBJ("mo_Carried", i) = nullptr;
    if (WOR_tdst_Network* net = Network(v))
    {
        NC_OBJ("mo_StartNode") = AI_NETGetFirstNode(net);
        if (NC_OBJ("mo_StartNode"))
            return AI_C_Code_CompiledEnd;
    }
    CRK_Report("NetCarrier : No network or no first node.", self);
    return AI_C_Code_EndPass;
}

// Puts the carrier on its first node and starts the message routine on track 0. Track 2 does the
// travelling and starts here only if the carrier is already marked as started; otherwise it waits
// for the start message.
int32_t st_NetCarrier_Place()
{
    CRK_CURRENT();
    OBJ_tdst_GameObject* start = NC_OBJ("mo_StartNode");
    if (!start)
    {
        CRK_Report("NetCarrier : No start node.", self);
        return AI_C_Code_CompiledEnd;
    }
    MATH_tdst_Vector at = CRK_st_Pos(start);
    AI_OBJSetPos(self, &at);
    OBJ_tdst_GameObject* first = AI_NETChooseNextNode(self, Network(v), start, 0, 0);
    // Looks toward the first node on the way. If there is no other node, the start node's own
    // sight is used, since the direction to itself would have no length.
    MATH_tdst_Vector sight = first && first != start ? Unit(Sub(CRK_st_Pos(first), at)) : CRK_st_Sight(start);
    const MATH_tdst_Vector up = {0, 0, 1};
    AI_OBJSetSightAndUp(self, &sight, &up);
    NC_OBJ("mo_CurrentNode") = start;
    // Equal current and next nodes are the sign for st_NetCarrier_Move to choose a destination.
    NC_OBJ("mo_NextNode") = start;
    Listen(self);
    AI_AITrackSet(0, CRK_Routine(CreaturesKomodo_C_Key_st_NetCarrier_Messages));
    if (NC_INT("mb_Started"))
        AI_AITrackSet(2, CRK_Routine(CreaturesKomodo_C_Key_st_NetCarrier_Go));
    return AI_C_Code_CompiledEnd;
}

int32_t st_NetCarrier_Messages()
{
    CRK_CURRENT();
    AI_tdst_Message waiting[AI_C_MessageBoxSize];
    const int32_t n = CRK_i_TakeMessages(self, waiting, AI_C_MessageBoxSize);
    for (int32_t i = 0; i < n; i++)
    {
        const AI_tdst_Message& m = waiting[i];
        // A second start message has no effect, so travel under way is not started over.
        if (m.i_Type == StartType && !NC_INT("mb_Started"))
        {
            NC_INT("mb_Started") = 1;
            AI_AITrackSet(2, CRK_Routine(CreaturesKomodo_C_Key_st_NetCarrier_Go));
        }
        else if (m.i_Type == Release.i_Type && m.i_Id == Release.i_Id)
        {
            AI_tdst_Function* release = CRK_Routine(CreaturesKomodo_C_Key_st_NetCarrier_Release);
            // Called directly so that the copies are gone before the respawn check below, which
            // can then fill the empty slots in the same pass.
            const int32_t code = st_NetCarrier_Release();
            AI_AIRemoveListener(self, self, RemovalCallback, release);
            if (code != AI_C_Code_CompiledEnd)
                return code;
        }
    }
    if (NC_INT("mb_Respawn"))
    {
        fn_CreateCarried(self);
        NC_INT("mb_Respawn") = 0;
    }
    return AI_C_Code_CompiledEnd;
}

// Runs for one pass: it creates the copies, listens for the removal and then hands track 2 over to
// the movement.
int32_t st_NetCarrier_Go()
{
    CRK_CURRENT();
    fn_CreateCarried(self);
    Listen(self);
    AI_AITrackSet(2, CRK_Routine(CreaturesKomodo_C_Key_st_NetCarrier_Move));
    return AI_C_Code_CompiledEnd;
}

int32_t st_NetCarrier_Release()
{
    CRK_CURRENT();
    for (uint32_t i = 0; i < Carrier_C_Slots; i++)
    {
        OBJ_tdst_GameObject* copy = NC_OBJ("mo_Carried", i);
        if (!copy)
            continue;
        // The slot is emptied before the copy is destroyed. If the destruction ends the routine
        // early, no slot points to a dead object, and a later call goes on with the remaining
        // ones.
        NC_OBJ("mo_Carried", i) = nullptr;
        const int32_t code = AI_OBJDestroy(copy);
        if (code != AI_C_Code_CompiledEnd)
            return code;
    }
    return AI_C_Code_CompiledEnd;
}

int32_t st_NetCarrier_Move()
{
    CRK_CURRENT();
    // Stands before the pause test, so the hero is shaken by a resting carrier too.
    fn_ShakeHeroByDistance(self);
    const float now = CRK_f_Now();
    // During a pause nothing below runs, so the phase time and the speed stand still as well.
    if (now - NC_FLOAT("mf_PauseStart") < NC_FLOAT("mf_PauseDuration"))
        return AI_C_Code_CompiledEnd;
    WOR_tdst_Network* net = Network(v);
    MATH_tdst_Vector pos = CRK_st_Pos(self);
    if (NC_OBJ("mo_NextNode").Get() == NC_OBJ("mo_CurrentNode").Get())
    {
        OBJ_tdst_GameObject* next = AI_NETChooseNextNode(self, net, NC_OBJ("mo_CurrentNode"), 0, 0);
        if (next == NC_OBJ("mo_CurrentNode").Get())
            CRK_Report("NetCarrier : The same node was chosen again.", self);
        NC_OBJ("mo_NextNode") = next;
        NC_VEC("mv_Heading") = Unit(Sub(CRK_st_Pos(next), pos));
    }
    const float dt = CRK_f_FrameTime();
    NC_FLOAT("mf_PhaseTime") -= dt;
    if (NC_FLOAT("mf_PhaseTime") < 0.0f)
        NextPhase(v);
    ChangeSpeed(v, dt);
    OBJ_tdst_GameObject* next = NC_OBJ("mo_NextNode");
    if (!next)
        return AI_C_Code_CompiledEnd;
    // Computed anew on each pass, because the carrier moves along its own sight and not straight
    // at the node, so the direction to it keeps changing.
    NC_VEC("mv_Heading") = Unit(Sub(CRK_st_Pos(next), pos));
    if (NC_FLOAT("mf_Speed") != 0.0f)
    {
        NC_FLOAT("mf_MoveSpeed") = NC_FLOAT("mf_Speed");
        // Faster travel turns faster, up to a cap: speed 1 gives 1, and from 2.25 upward the rate
        // stays at 1.5. At zero speed both values keep their last state.
        NC_FLOAT("mf_TurnRate") = std::min(std::sqrt(std::fabs(NC_FLOAT("mf_Speed"))), 1.5f);
    }
    // Forward along its own sight; the copies move and turn alike.
    MATH_tdst_Vector sight = CRK_st_Sight(self);
    const MATH_tdst_Vector m = Scaled(sight, dt * NC_FLOAT("mf_MoveSpeed"));
    pos = Add(pos, m);
    AI_OBJSetPos(self, &pos);
    // The turn follows the move, so this pass still travelled along the old sight and the path
    // bends gradually toward the heading.
    AI_MATHVecSlerp(&sight, &NC_VEC("mv_Heading"), dt * NC_FLOAT("mf_TurnRate"), &sight);
    const MATH_tdst_Vector up = {0, 0, 1};
    AI_OBJSetSightAndUp(self, &sight, &up);
    for (uint32_t i = 0; i < Carrier_C_Slots; i++)
        if (OBJ_tdst_GameObject* copy = NC_OBJ("mo_Carried", i))
        {
            // Adds the same step to the copy's own position, which preserves its offset from the
            // carrier.
            MATH_tdst_Vector at = Add(CRK_st_Pos(copy), m);
            AI_OBJSetPos(copy, &at);
            AI_OBJSetSightAndUp(copy, &sight, &up);
        }
    if (Length(Sub(pos, CRK_st_Pos(next))) <= Arrived)
    {
        // The link is read while mo_CurrentNode still names the node just left; after the
        // assignment below it could no longer be found.
        if (AI_NETGetLinkFlags(net, NC_OBJ("mo_CurrentNode"), next) & PauseLink)
        {
            NC_FLOAT("mf_PauseStart") = now;
            NC_FLOAT("mf_PauseDuration") = PauseSeconds;
        }
        // Makes both nodes equal again, so the next pass that moves chooses a new destination.
        NC_OBJ("mo_CurrentNode") = next;
    }
    return AI_C_Code_CompiledEnd;
}
