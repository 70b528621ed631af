// The trap model's cycle: init, start, message handler, set-up track, the
// three phases of track 2, the upkeep of effects and zones, removal and
// the owner-key state.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objcreate.h"
#include "AIfunctions_objhier.h"
#include "AIlog.h"
#include "AItime.h"
#include "OBJstruct.h"
#include "ObjectsKeys.h"
#include "OwnerKeyState.h"
#include "SCRguard.h"
#include "SCRresolve.h"
#include "TrapsPrivate.h"

namespace
{
constexpr int32_t ExtFlagMessages = 0x4000;
constexpr int32_t ExtFlagData = 0x1000;
constexpr int32_t ExtFlagZones = 0x400;
constexpr uint32_t IdentityZones = 0x400;
constexpr uint32_t IdentityAnims = 2;
// The top bit is or-ed onto an action number, as in Forced | 5. It is written through an unsigned
// value because 0x80000000 does not fit a positive int32_t.
constexpr int32_t Forced = static_cast<int32_t>(0x80000000u);
constexpr int32_t SetUpFrames = 2;
// Shares mi_FrameCount with SetUpFrames: Setup waits for it to reach 2, and StartPhase carries it
// on to 8.
constexpr int32_t InertFrames = 8;
// Speed gained or lost per unit of frame time: at 0.5 a change from 0 to 1 takes 2 units.
constexpr float AnimSpeedRate = 0.5f;

AI_tdst_Function* Routine(uint32_t key)
{
    return AI_pst_FunctionOfKey(key);
}

bool TrackRuns(uint32_t key)
{
    return AI_AITrackIs(2, Routine(key)) != 0;
}

void TrapWords(OBJ_tdst_GameObject*, char* v, IO_tdst_OwnerWords* out)
{
    // A trap that is winding down is written as 0, so a reload does not start it again.
    out->i_Integer = TRAP_INT(v, "mi_StopRequested") ? 0 : TRAP_INT(v, "mi_TrapState");
}

// A trap saved while running starts its cycle again; a start-active trap
// switches itself on in any case.
bool TrapApply(OBJ_tdst_GameObject* trap, char* v, const IO_tdst_OwnerWords& words)
{
    // The activator is not among the saved words; null makes the activation fall back to the
    // object of IO_C_TrapHeroKey.
    if (words.i_Integer != 0 && TRAP_INT(v, "mi_StartActive") == 0)
        fn_ActivateTrap(trap, nullptr);
    return true;
}

// The load says nothing without a key; the init and the save do.
constexpr IO_tdst_OwnerModel TrapModel = {TrapVar("mk_owner").ul_Offset, nullptr, TrapWords, TrapApply};

void SaveTrap(OBJ_tdst_GameObject* trap)
{
    if (IO_i_OwnerKey(trap, TrapModel.ul_OwnerOffset) == IO_C_NoOwnerKey)
        EmptyRoutine("%s", IO_sz_TrapNoOwnerKey);
    else
        fn_SaveOwnerState(trap, TrapModel);
}

} // namespace

// States 1 to 3 belong to StartPhase, 4 to 6 to Active and 7 to 9 to EndPhase. This method is for
// entering a phase: it swaps the routine on track 2 and stamps mf_StateTime, from which the
// phase's delay counts. The routines write the states in between straight into mi_TrapState;
// passing one of those here would leave the track as it is.
void fn_SetTrapState(OBJ_tdst_GameObject* trap, int32_t state)
{
    SCR_tdst_ProcGuard guard(trap);
    char* v = IO_pc_TrapVars(guard.pst_Object);
    if (!v)
        return;
    switch (state)
    {
    case 0:
        AI_AITrackStop(2);
        break;
    case 1:
        AI_AITrackSet(2, Routine(Objects_C_Key_IO_Traps_StartPhase));
        break;
    case 4:
        AI_AITrackSet(2, Routine(Objects_C_Key_IO_Traps_Active));
        break;
    case 7:
        AI_AITrackSet(2, Routine(Objects_C_Key_IO_Traps_EndPhase));
        break;
    default:
        break;
    }
    TRAP_FLOAT(v, "mf_StateTime") = AI_TIMEGetTime();
    TRAP_INT(v, "mi_TrapState") = state;
}

// mi_RestartCount decides what follows a stop: the end phase starts a new cycle when it is not
// zero. fn_DeactivateTrap clears it when it requests the stop, so the count added at switch-on is
// gone by then and what remains comes from an activation during the end phase. A trap that runs
// with no stop requested ignores the call.
void fn_ActivateTrap(OBJ_tdst_GameObject* trap, OBJ_tdst_GameObject* activator)
{
    SCR_tdst_ProcGuard guard(trap);
    char* v = IO_pc_TrapVars(guard.pst_Object);
    if (!v)
        return;
    if (TRAP_INT(v, "mi_TrapState") == 0)
    {
        TRAP_OBJ(v, "mo_Activator", 0) = activator ? activator : SCR_pst_ObjectOfKey(IO_C_TrapHeroKey);
        TRAP_INT(v, "mi_StopRequested") = 0;
        fn_SetTrapState(guard.pst_Object, 1);
        TRAP_INT(v, "mi_RestartCount")++;
    }
    else if (TRAP_INT(v, "mi_StopRequested"))
    {
        // Winding down: before the end phase the cycle simply goes on; in
        // it, the trap starts again once the end phase is over.
        if (TrackRuns(Objects_C_Key_IO_Traps_StartPhase) || TrackRuns(Objects_C_Key_IO_Traps_Active))
            TRAP_INT(v, "mi_StopRequested") = 0;
        else
            TRAP_INT(v, "mi_RestartCount")++;
    }
}

// Asks for a stop and leaves the phase routines to act on it at their own points. A second call
// during the end phase takes back a restart: on, off, on again in the end phase, off, and the trap
// ends at rest.
void fn_DeactivateTrap(OBJ_tdst_GameObject* trap)
{
    SCR_tdst_ProcGuard guard(trap);
    char* v = IO_pc_TrapVars(guard.pst_Object);
    if (!v || TRAP_INT(v, "mi_TrapState") == 0)
        return;
    if (!TRAP_INT(v, "mi_StopRequested"))
    {
        TRAP_INT(v, "mi_StopRequested") = 1;
        TRAP_INT(v, "mi_RestartCount") = 0;
    }
    else if (TrackRuns(Objects_C_Key_IO_Traps_EndPhase))
        TRAP_INT(v, "mi_RestartCount") = 0;
}

void fn_SetAnimSpeedTarget(OBJ_tdst_GameObject* trap, float factor)
{
    SCR_tdst_ProcGuard guard(trap);
    if (char* v = IO_pc_TrapVars(guard.pst_Object))
        TRAP_FLOAT(v, "mf_AnimSpeedTarget") = factor;
}

void fn_PlayTrapAction(OBJ_tdst_GameObject* trap, int32_t action)
{
    SCR_tdst_ProcGuard guard(trap);
    char* v = IO_pc_TrapVars(guard.pst_Object);
    if (!v)
        return;
    AI_ACTSetAction(guard.pst_Object, action);
    // Has to be read between setting the action and scaling it. fn_UpdateAnimSpeed multiplies this
    // stored value; reading the player again there would scale an already scaled frequency. A base
    // of 30 at speed 0.5 plays at 15.
    TRAP_FLOAT(v, "mf_AnimBaseFrequency") = AI_ACTGetPlayerFrequency(guard.pst_Object, 0);
    AI_ACTSetPlayerFrequency(guard.pst_Object, 0, TRAP_FLOAT(v, "mf_AnimBaseFrequency") * TRAP_FLOAT(v, "mf_AnimSpeed"));
}

void fn_UpdateAnimSpeed(OBJ_tdst_GameObject* trap)
{
    SCR_tdst_ProcGuard guard(trap);
    char* v = IO_pc_TrapVars(guard.pst_Object);
    if (!v)
        return;
    float& speed = TRAP_FLOAT(v, "mf_AnimSpeed");
    const float target = TRAP_FLOAT(v, "mf_AnimSpeedTarget");
    // The exact comparison works because the clamps below set the speed to the target itself.
    if (speed == target)
        return;
    const float step = AnimSpeedRate * AI_TIMEGetObjectFrameTime();
    if (speed < target)
    {
        speed += step;
        if (speed > target)
            speed = target;
        if (speed < 0.0f)
            speed = 0.0f;
    }
    else
    {
        speed -= step;
        if (speed < target)
            speed = target;
    }
    AI_ACTSetPlayerFrequency(guard.pst_Object, 0, speed * TRAP_FLOAT(v, "mf_AnimBaseFrequency"));
}

int32_t IO_Traps_Init()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = IO_pc_TrapVars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    AI_MSGAddMessageBox(self);
    if (!AI_OBJTestExtFlagsA(self, ExtFlagData) || !AI_OBJTestExtFlagsA(self, ExtFlagZones))
        EmptyRoutine("IO Traps: the extended flags 0x1000 and 0x400 must be set for this object");
    if (IO_i_OwnerKey(self, TrapModel.ul_OwnerOffset) == IO_C_NoOwnerKey)
        EmptyRoutine("%s", IO_sz_TrapNoOwnerKey);
    const int32_t kind = TRAP_INT(v, "mi_TrapKind");
    if (kind == IO_C_TrapStrokeEffects || kind == IO_C_TrapRam || kind == IO_C_TrapStrokeEffect)
        IO_TrapSoundZones(self, v, true);
    TRAP_INT(v, "mi_TrapState") = 0;
    AI_OBJGetPos(self, &TRAP_VEC(v, "mv_StartPos"));
    AI_OBJGetSight(self, &TRAP_VEC(v, "mv_InitialSight"));
    TRAP_OBJ(v, "mo_Activator", 0) = nullptr;
    TRAP_INT(v, "mi_HurtParameter") = 2;
    if (self->ul_IdentityFlags & IdentityZones)
        AI_COLSetZoneValue(self, 3, 8);
    // Remove destroys whatever these slots hold, so they must start empty.
    for (uint32_t i = 0; i < 3; i++)
        TRAP_OBJ(v, "mo_Weapons", i) = nullptr;
    // Equal values tell Update that there is nothing to switch.
    TRAP_INT(v, "mi_HurtZoneOn") = TRAP_INT(v, "mi_HurtZoneApplied") = 0;
    if (self->ul_IdentityFlags & IdentityAnims)
        AI_ACTSetAction(self, Forced | 0);
    return AI_C_Code_CompiledEnd;
}

int32_t IO_Traps_Start()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = IO_pc_TrapVars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    // The load may activate the trap by itself, but leaves a start-active one alone; that one is
    // switched on below, after the handler is in place.
    fn_LoadOwnerState(self, TrapModel);
    AI_AITrackSet(0, Routine(Objects_C_Key_IO_Traps_Messages));
    if (TRAP_INT(v, "mi_StartActive"))
        fn_ActivateTrap(self, nullptr);
    return AI_C_Code_CompiledEnd;
}

int32_t IO_Traps_Setup()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = IO_pc_TrapVars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    // At most two runs go by before the set-up. Afterwards track 4 stops, so it happens once.
    if (TRAP_INT(v, "mi_FrameCount") < SetUpFrames)
    {
        TRAP_INT(v, "mi_FrameCount")++;
        return AI_C_Code_CompiledEnd;
    }
    IO_TrapSetUp(self, v);
    fn_HurtZoneOff(self);
    AI_AITrackStop(4);
    return AI_C_Code_CompiledEnd;
}

int32_t IO_Traps_Messages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = IO_pc_TrapVars(self);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    while (AI_MSGGetCount(self) > 0)
    {
        const AI_tdst_Message m = *AI_MSGPop(self);
        // The message's object becomes the activator. Further down, the test for type 2 is a gate:
        // the ids for hurt zone, release, parameter, forgetting and effects are compared for that
        // type alone.
        if (m.i_Type == IO_C_MsgTrapOn)
            fn_ActivateTrap(self, m.pst_Object.Get());
        else if (m.i_Type == IO_C_MsgTrapOff)
            fn_DeactivateTrap(self);
        else if (m.i_Type == C_Msg_SaveState.i_Type && m.i_Id == C_Msg_SaveState.i_Id)
            SaveTrap(self);
        else if (m.i_Type != 2)
            continue;
        else if (m.i_Id == IO_C_MsgTrapHurtZoneOn)
            fn_HurtZoneOn(self);
        else if (m.i_Id == IO_C_MsgTrapHurtZoneOff)
            fn_HurtZoneOff(self);
        else if (m.i_Id == IO_C_MsgTrapRelease)
            fn_ReleaseCarriedVictims(self);
        else if (m.i_Id == IO_C_MsgTrapHurtParameter)
            TRAP_INT(v, "mi_HurtParameter") = m.i_Param;
        else if (m.i_Id == IO_C_MsgTrapForget)
            fn_ClearHitVictims(self);
        else if (m.i_Id == IO_C_MsgTrapEffects)
            IO_TrapEffectsMessage(self, v, m.i_Param);
    }
    // These two run with or without messages and in whatever state the trap is, so victims expire
    // and the speed settles while track 2 is stopped too.
    fn_ExpireHitVictims(self);
    fn_UpdateAnimSpeed(self);
    return AI_C_Code_CompiledEnd;
}

int32_t IO_Traps_StartPhase()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = IO_pc_TrapVars(self);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    // The first frames after a load are inert, whatever the delays.
    if (TRAP_INT(v, "mi_FrameCount") < InertFrames)
    {
        TRAP_INT(v, "mi_FrameCount")++;
        return AI_C_Code_CompiledEnd;
    }
    const int32_t kind = TRAP_INT(v, "mi_TrapKind");
    const bool stop = TRAP_INT(v, "mi_StopRequested") != 0;
    switch (TRAP_INT(v, "mi_TrapState"))
    {
    case 1:
    {
        // While the delay runs the routine returns here, ahead of the hurt test at its end, so a
        // waiting trap is not tested for victims.
        if (!AI_TIMEIsElapsed(TRAP_FLOAT(v, "mf_StateTime"), TRAP_FLOAT(v, "mf_StartDelay")))
            return AI_C_Code_CompiledEnd;
        if (kind == IO_C_TrapFloor)
        {
            // A floor trap waits in state 1 until it is triggered. A stop taken here skips the end
            // phase, since neither the start hook nor the start action has run.
            if (stop)
            {
                TRAP_INT(v, "mi_TrapState") = 0;
                TRAP_INT(v, "mi_StopRequested") = 0;
                AI_AITrackStop(2);
                return AI_C_Code_CompiledEnd;
            }
            int32_t triggered = 0;
            fn_bIsFloorTrapTriggered(self, &triggered);
            if (!triggered)
                return AI_C_Code_CompiledEnd;
        }
        IO_TrapStartHook(self, v);
        if (TRAP_INT(v, "mi_PlayStartAction"))
        {
            AI_ACTSetAction(self, Forced | 2);
            TRAP_INT(v, "mi_TrapState") = 2;
        }
        else
        {
            TRAP_INT(v, "mi_TrapState") = 3;
            TRAP_FLOAT(v, "mf_StateTime") = AI_TIMEGetTime();
        }
        break;
    }
    case 2:
        if (kind == IO_C_TrapOneWeapon)
            fn_TestTrapHurts(self);
        if (AI_ANIIsMainPlayerDone(self))
        {
            TRAP_INT(v, "mi_TrapState") = 3;
            TRAP_FLOAT(v, "mf_StateTime") = AI_TIMEGetTime();
        }
        break;
    case 3:
        // A stop that came during the start delay or the start action takes effect here: the trap
        // goes to the end phase without having been active, and the ready hook is skipped.
        if (!stop)
        {
            IO_TrapReadyHook(self, v);
            fn_SetTrapState(self, 4);
        }
        else
            fn_SetTrapState(self, 7);
        break;
    default:
        break;
    }
    fn_TestTrapHurts(self);
    return AI_C_Code_CompiledEnd;
}

int32_t IO_Traps_Active()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = IO_pc_TrapVars(self);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    const int32_t kind = TRAP_INT(v, "mi_TrapKind");
    const bool stop = TRAP_INT(v, "mi_StopRequested") != 0;
    const bool swingA = TRAP_INT(v, "mi_SwingA") != 0;
    const bool swingB = TRAP_INT(v, "mi_SwingB") != 0;
    // Serves twice: as the start of a delay, and in state 6 with 0 meaning that the pause has not
    // been stamped yet. The way into state 6 therefore has to leave it at 0.
    float& stateTime = TRAP_FLOAT(v, "mf_StateTime");
    switch (TRAP_INT(v, "mi_TrapState"))
    {
    case 4:
        if (!AI_TIMEIsElapsed(stateTime, TRAP_FLOAT(v, "mf_ActiveDelay")))
            break;
        stateTime = 0.0f;
        TRAP_FLOAT(v, "mf_AnimSpeedTarget") = TRAP_FLOAT(v, "mf_ActiveAnimSpeed");
        if (swingA)
            fn_PlayTrapAction(self, Forced | 5);
        else if (swingB)
            fn_PlayTrapAction(self, Forced | 4);
        IO_TrapActivation(self, v);
        TRAP_INT(v, "mi_TrapState") = 5;
        break;
    case 5:
    {
        const bool done = AI_ANIIsMainPlayerDone(self) != 0;
        // Swing A is started over each time it ends, except on a blade wall, where one swing ends
        // the active stretch through swingOver.
        if (kind != IO_C_TrapBladeWall && swingA && done)
            fn_PlayTrapAction(self, Forced | 5);
        fn_TestTrapHurts(self);
        // Asked on each run ahead of the test, since inside the || an earlier true part would skip
        // the call.
        const bool kindDone = IO_b_TrapDone(self, v);
        const bool swingOver = (swingB || (kind == IO_C_TrapBladeWall && swingA)) && AI_ANIIsMainPlayerDone(self);
        // A stroking trap takes its stop through its done question, which
        // answers only once the stroke is home: switched off while out, it
        // would otherwise stop where it stands.
        const bool strokes = kind == IO_C_TrapStrokeEffects || kind == IO_C_TrapRam || kind == IO_C_TrapStrokeEffect;
        if (swingOver || (stop && !strokes) || kindDone)
        {
            TRAP_INT(v, "mi_TrapState") = 6;
            stateTime = 0.0f;
        }
        break;
    }
    case 6:
        // The first run of the pause stamps the time and turns the hurt zone off. A floor trap is
        // left out; its zone goes off in the end phase.
        if (stateTime == 0.0f)
        {
            stateTime = AI_TIMEGetTime();
            if (kind != IO_C_TrapFloor)
                fn_HurtZoneOff(self);
        }
        if (!stop)
        {
            if (!AI_TIMEIsElapsed(stateTime, TRAP_FLOAT(v, "mf_PauseTime")))
                break;
            // A floor trap does not loop between 5 and 6: each triggering passes through the end
            // phase, which arms it again.
            if (kind == IO_C_TrapFloor)
            {
                TRAP_FLOAT(v, "mf_AnimSpeedTarget") = 1.0f;
                fn_SetTrapState(self, 7);
                break;
            }
            if (kind == IO_C_TrapBladeWall)
            {
                fn_ChooseBladeWallSide(self);
                // Reads the variable anew instead of swingA, which was taken before the side was
                // chosen.
                fn_PlayTrapAction(self, TRAP_INT(v, "mi_SwingA") ? 5 : 4);
            }
            else if (swingB)
            {
                fn_PlayTrapAction(self, 4);
                TRAP_INT(v, "mi_HurtParameter") = 1;
            }
            // Back to state 5 without another mf_ActiveDelay; the zone switched off at the pause
            // comes on again.
            stateTime = 0.0f;
            TRAP_INT(v, "mi_TrapState") = 5;
            fn_HurtZoneOn(self);
        }
        else if (AI_ANIIsMainPlayerDone(self))
        {
            // A stop waits for the current animation to finish before the end phase begins.
            TRAP_FLOAT(v, "mf_AnimSpeedTarget") = 1.0f;
            fn_SetTrapState(self, 7);
        }
        break;
    default:
        break;
    }
    return AI_C_Code_CompiledEnd;
}

int32_t IO_Traps_EndPhase()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = IO_pc_TrapVars(self);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    const int32_t kind = TRAP_INT(v, "mi_TrapKind");
    switch (TRAP_INT(v, "mi_TrapState"))
    {
    case 7:
        if (!AI_TIMEIsElapsed(TRAP_FLOAT(v, "mf_StateTime"), TRAP_FLOAT(v, "mf_EndDelay")))
            return AI_C_Code_CompiledEnd;
        IO_TrapEndHook(self, v);
        if (TRAP_INT(v, "mi_PlayEndAction"))
        {
            AI_ACTSetAction(self, Forced | 7);
            TRAP_INT(v, "mi_TrapState") = 8;
        }
        else
            TRAP_INT(v, "mi_TrapState") = 9;
        return AI_C_Code_CompiledEnd;
    case 8:
        if (kind == IO_C_TrapOneWeapon)
            fn_TestTrapHurts(self);
        if (AI_ANIIsMainPlayerDone(self))
        {
            TRAP_INT(v, "mi_TrapState") = 9;
            // The rearm delay of a floor trap counts from the end of its end action; without such
            // an action it counts from the entry into state 7.
            if (kind == IO_C_TrapFloor)
                TRAP_FLOAT(v, "mf_StateTime") = AI_TIMEGetTime();
        }
        return AI_C_Code_CompiledEnd;
    case 9:
        break;
    default:
        return AI_C_Code_CompiledEnd;
    }
    // A floor trap waiting to be armed passes here on each run, as it stays in state 9; a stop
    // that arrives meanwhile takes the other branch on the next run.
    fn_HurtZoneOff(self);
    if (!TRAP_INT(v, "mi_StopRequested"))
    {
        if (kind == IO_C_TrapFloor)
        {
            // Armed again after the rearm delay; nothing else this run.
            if (AI_TIMEIsElapsed(TRAP_FLOAT(v, "mf_StateTime"), TRAP_FLOAT(v, "mf_RearmDelay")))
                fn_SetTrapState(self, 1);
            return AI_C_Code_CompiledEnd;
        }
    }
    else
    {
        IO_TrapStopCleanup(self, v);
        TRAP_INT(v, "mi_StopRequested") = 0;
    }
    // An activation during the end phase left its mark here. Clearing the count after the restart
    // gives one new cycle however many activations came.
    if (TRAP_INT(v, "mi_RestartCount") != 0)
    {
        fn_SetTrapState(self, 1);
        TRAP_INT(v, "mi_RestartCount") = 0;
        return AI_C_Code_CompiledEnd;
    }
    TRAP_INT(v, "mi_TrapState") = 0;
    AI_OBJSetExtFlagsA(self, ExtFlagMessages, 0);
    AI_AITrackStop(2);
    return AI_C_Code_CompiledEnd;
}

int32_t IO_Traps_Update()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = IO_pc_TrapVars(self);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    IO_TrapUpdateEffects(self, v);
    // Compares the wanted setting with the applied one, so the switching is done on a difference
    // and not on each run.
    if (TRAP_INT(v, "mi_SoundZonesOn") != TRAP_INT(v, "mi_SoundZonesApplied"))
        IO_TrapSoundZones(self, v, TRAP_INT(v, "mi_SoundZonesOn") != 0);
    if (TRAP_INT(v, "mi_HurtZoneOn") != TRAP_INT(v, "mi_HurtZoneApplied"))
    {
        if (TRAP_INT(v, "mi_HurtZoneOn"))
            fn_HurtZoneOn(self);
        else
            fn_HurtZoneOff(self);
    }
    return AI_C_Code_CompiledEnd;
}

int32_t IO_Traps_Remove()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = IO_pc_TrapVars(self);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    // Saved first, while the state variables and references are still as they were.
    SaveTrap(self);
    fn_ClearHitVictims(self);
    Ptr32<OBJ_tdst_GameObject>* effects[] = {&TRAP_OBJ(v, "mo_Effect1", 0), &TRAP_OBJ(v, "mo_Effect2", 0),
                                              &TRAP_OBJ(v, "mo_Effect3", 0)};
    for (Ptr32<OBJ_tdst_GameObject>* e : effects)
    {
        if (OBJ_tdst_GameObject* o = e->Get())
        {
            // Another code is returned before the slot is cleared, so a later run tries this
            // effect again and passes over those already emptied.
            const int32_t code = AI_OBJDestroy(o);
            if (code != AI_C_Code_CompiledEnd)
                return code;
        }
        *e = nullptr;
    }
    TRAP_OBJ(v, "mo_Activator", 0) = nullptr;
    for (uint32_t i = 0; i < 3; i++)
    {
        OBJ_tdst_GameObject* w = TRAP_OBJ(v, "mo_Weapons", i).Get();
        if (!w)
            continue;
        // Taken off its father before it is destroyed; the slot is cleared afterwards, as with the
        // effects.
        AI_OBJDetachFromFather(w);
        const int32_t code = AI_OBJDestroy(w);
        if (code != AI_C_Code_CompiledEnd)
            return code;
        TRAP_OBJ(v, "mo_Weapons", i) = nullptr;
    }
    return AI_C_Code_CompiledEnd;
}

int32_t IO_Traps_SaveEntry()
{
    SaveTrap(AI_gpst_CurrentGameObject);
    return AI_C_Code_CompiledEnd;
}
