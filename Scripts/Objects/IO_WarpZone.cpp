// The warp zone (IO_WarpZone): once every watched actor stands inside its
// zone 2, it relays an event and moves each actor to its own target (the
// hero by his teleport, the companion by a change of world, other objects
// by the target's matrix), optionally behind a 2-second screen effect, then
// tells two objects and stops or resets. It keeps nothing across loads.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_gfx.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objhier.h"
#include "AIfunctions_objvisual.h"
#include "AIfunctions_snd.h"
#include "AIlog.h"
#include "AItime.h"
#include "GameFlowManagers.h"
#include "HeroProcs.h"
#include "IOModelsPrivate.h"
#include "ObjectsKeys.h"
#include "OwnerKeyState.h"
#include "Ptr32.h"
#include "SCRguard.h"
#include "SCRresolve.h"
#include "WarpZoneVars.h"

#include <string_view>

namespace
{
// IO_WarpZone_Run is a small state machine: mi_WarpPhase holds the stage of the whole zone and
// mi_WarpState that of each actor. Without the effect, one run tests the zone, moves the actors
// and sends the end messages. With it, the stages spread over several runs, timed from
// mf_WarpStart. Init sets both states to their first values, Start puts the message routine on
// track 0, and either Start or a message puts the run on track 2. Since progress lives in the
// object's variables, it carries over from run to run.
constexpr IO_tdst_Model<sizeof Warp_Vars / sizeof Warp_Vars[0]> Model{Warp_Vars};
constexpr uint32_t RewindManagerKey = 0x0a000411;
constexpr int32_t MsgActivate = 110, MsgEnd104 = 104, MsgNotify = 106, MsgSave = 7, SaveId = 1, RemoveId = 5;
constexpr int32_t IdOn = 206, Zone = 2, ZoneMask = -1, ZoneExclusion = 0, ZoneKind = 1;
// The zone query fills a list of up to 255 words, and ZoneTest compares the watched actors with
// the first 10 of them.
constexpr uint32_t SearchedEntries = 10, ListWords = 255;
// WarpAt and EffectEnd are times since mf_WarpStart, so the actors move half a second before the
// end messages go out. The two hold values are passed to fn_CutRewindHistory, one when the effect
// starts and one at the end.
constexpr float EffectHold = 4.5f, EndHold = 2.0f, WarpAt = 1.5f, EffectEnd = 2.0f;

const SCR_tdst_Var& WV(std::string_view name)
{
    return SCR_Var(Warp_Vars, name);
}

// Returning a reference lets the same accessor read and assign, as in the chained state resets
// below.
int32_t& I(char* v, std::string_view name, uint32_t i = 0)
{
    return IO_I(v, WV(name), i);
}

OBJ_tdst_GameObject* Obj(char* v, std::string_view name, uint32_t i)
{
    return AI_ActorCodeToObject(IO_O(v, WV(name), i).Get());
}

AI_tdst_Function* RunFunction()
{
    return AI_pst_FunctionOfKey(Objects_C_Key_IO_WarpZone_Run);
}

// Without the manager object nothing is cut and the warp goes on.
void CutRewind(float hold)
{
    if (OBJ_tdst_GameObject* rewind = SCR_pst_ObjectOfKey(RewindManagerKey))
        fn_CutRewindHistory(rewind, hold);
}

// Whether every set watched actor stands in zone 2 (and one of them may
// still fire the zone).
bool ZoneTest(OBJ_tdst_GameObject* self, char* v)
{
    // The list is zeroed so that the entries past those found hold no leftover values when the
    // first 10 are compared.
    uint32_t list[ListWords] = {};
    const int32_t found = AI_COLCollectObjectsInZone(self, list, Zone, ZoneMask, ZoneExclusion, ZoneKind);
    if (found <= 0)
        return false;
    bool fire = false;
    for (uint32_t i = 0; i < Warp_C_Actors; i++)
    {
        OBJ_tdst_GameObject* actor = Obj(v, "mo_WatchedActors", i);
        // Unset slots are passed over and don't hold the zone back. If no slot is set, fire stays
        // false and the zone doesn't go off, whoever stands in it.
        if (!actor)
            continue;
        bool inside = false;
        for (uint32_t k = 0; k < SearchedEntries && !inside; k++)
            inside = host::FromAddr32<OBJ_tdst_GameObject>(list[k]) == actor;
        // One watched actor outside is enough to refuse, whatever the states of the others.
        if (!inside)
            return false;
        // With warping enabled, at least one actor must still be waiting. With it disabled the
        // states don't matter, and the presence of the actors is enough.
        if (!I(v, "mi_WarpEnabled") || I(v, "mi_WarpState", i) == Warp_C_Waiting)
            fire = true;
    }
    return fire;
}

void PlayWarpSounds(OBJ_tdst_GameObject* self, char* v)
{
    for (uint32_t j = 0; j < 2; j++)
    {
        const int32_t sound = I(v, "mi_WarpSounds", j);
        if (!sound)
            continue;
        const int32_t group = I(v, "mi_WarpSoundGroups", j);
        // Groups 1 and 2 are played as sounds on the zone itself; another value is passed on as
        // the group of a music event. A sound of 0 means an empty slot and was skipped above.
        if (group == 1 || group == 2)
            IO_i_Play(self, group, sound);
        else
            AI_SNDMusicPlayEvent(group, static_cast<uint32_t>(sound));
    }
}

// The target's position and sight are read once, before the three ways of moving part. The hero
// and the companion return early, so the turn and the notify message apply to other objects alone.
void Warp(OBJ_tdst_GameObject* self, char* v, OBJ_tdst_GameObject* actor, OBJ_tdst_GameObject* target)
{
    MATH_tdst_Vector at, sight;
    AI_OBJGetPos(target, &at);
    AI_OBJGetSight(target, &sight);
    if (actor == AI_AIGetMainActor(0))
    {
        fn_TeleportHero(actor, &at, &sight);
        fn_StopSlowMotion(actor, 0);
        AI_OBJSetWorldFromObject(actor, target);
        // The sounds belong to the hero's branch, so a zone that moves only other actors plays
        // none.
        PlayWarpSounds(self, v);
        return;
    }
    AI_OBJReleaseVisualRefObject(actor);
    if (actor == AI_AIGetMainActor(1))
    {
        // The companion finds his own place in the new world.
        AI_OBJSetWorldFromObject(actor, target);
        return;
    }
    AI_OBJSetMatrixFromObject(actor, target);
    AI_OBJSetPos(actor, &at);
    // The previous position is set to the new one so that zone checks don't see a path from the
    // old place to the target.
    AI_COLSetZonePrevPosition(actor, &at);
    // The up vector is fetched here because only this option needs it; sight and up are then set
    // together from the target.
    if (I(v, "mi_WarpTurn"))
    {
        MATH_tdst_Vector up;
        AI_OBJGetUp(target, &up);
        AI_OBJSetUpAndSight(actor, &sight, &up);
    }
    if (I(v, "mi_WarpNotify"))
        IO_SendType(actor, self, MsgNotify);
}

void SendEnd(OBJ_tdst_GameObject* self, char* v)
{
    const bool is104 = I(v, "mi_EndMessage104") != 0;
    for (uint32_t k = 0; k < 2; k++)
    {
        OBJ_tdst_GameObject* target = Obj(v, "mo_EndTargets", k);
        if (!target)
            continue;
        AI_tdst_Message m{};
        // For type 104 the receiver is also named as the sender; for type 110 the sender is the
        // zone. In both cases pst_Object is the zone, so the receiver can tell where the message
        // came from.
        m.pst_Sender = is104 ? target : self;
        m.pst_Object = self;
        m.i_Type = is104 ? MsgEnd104 : MsgActivate;
        AI_MSGSend(target, &m);
    }
}
// The zone keeps nothing: its load and save only report a missing key.
void LoadOwnerState(OBJ_tdst_GameObject* zone)
{
    SCR_tdst_ProcGuard guard(zone);
    // If the guard refuses the object, v is null and the key is not read.
    char* v = guard ? Model.Vars(guard.pst_Object) : nullptr;
    if (v && I(v, "mk_owner") == IO_C_NoOwnerKey)
        EmptyRoutine("%s", IO_sz_OwnerKeyNotSetTrapeze);
}

void SaveOwnerState(OBJ_tdst_GameObject* zone)
{
    SCR_tdst_ProcGuard guard(zone);
    char* v = guard ? Model.Vars(guard.pst_Object) : nullptr;
    if (v && I(v, "mk_owner") == IO_C_NoOwnerKey)
        EmptyRoutine("The Direction & Current Stack Size is NOT Saved");
}
} // namespace

int32_t IO_WarpZone_Init()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Model.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    AI_MSGAddMessageBox(self);
    // Every slot is reset, set or not, so the state of an unused slot never differs from the start
    // value.
    for (uint32_t i = 0; i < Warp_C_Actors; i++)
        I(v, "mi_WarpState", i) = Warp_C_Waiting;
    I(v, "mi_WarpDone") = 0;
    I(v, "mi_WarpPhase") = Warp_C_PhaseIdle;
    if (I(v, "mk_owner") == IO_C_NoOwnerKey)
        EmptyRoutine("IO_WarpZone_Init : owner key not set");
    return AI_C_Code_CompiledEnd;
}

int32_t IO_WarpZone_Start()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Model.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    LoadOwnerState(self);
    I(v, "mi_WarpDone") = 0;
    AI_AITrackSet(0, AI_pst_FunctionOfKey(Objects_C_Key_IO_WarpZone_Messages));
    // With this option set, the zone is tested from the start; otherwise the run waits for an
    // activation message.
    if (I(v, "mi_StartTracks"))
        AI_AITrackSet(2, RunFunction());
    return AI_C_Code_CompiledEnd;
}

int32_t IO_WarpZone_Messages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Model.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    while (AI_MSGGetCount(self) > 0)
    {
        const AI_tdst_Message m = *AI_MSGPop(self);
        if (m.i_Type == MsgActivate || (m.i_Type == 2 && m.i_Id == IdOn))
        {
            // After a warp that doesn't repeat, mi_WarpDone is 1 and later activations are ignored
            // until Init or Start clears it.
            if (!I(v, "mi_WarpDone"))
                AI_AITrackSet(2, RunFunction());
        }
        else if (m.i_Type == MsgSave && m.i_Id == SaveId)
            SaveOwnerState(self);
        else if (m.i_Type == MsgSave && m.i_Id == RemoveId)
            EmptyRoutine("IO_WarpZone_Messages : message 7 id 5");
    }
    return AI_C_Code_CompiledEnd;
}

int32_t IO_WarpZone_Run()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Model.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    const bool effect = I(v, "mi_WithEffect") != 0;
    bool fire = false;
    // This is a reference, so assigning phase below stores it in the object for the next run.
    int32_t& phase = I(v, "mi_WarpPhase");
    if (phase == Warp_C_PhaseIdle && ZoneTest(self, v))
    {
        fire = true;
        // The states are set for all slots at once. Due lets the loop further down move the actors
        // in this same run, while EffectRunning holds them back until the effect is far enough.
        for (uint32_t i = 0; i < Warp_C_Actors; i++)
            I(v, "mi_WarpState", i) = effect ? Warp_C_EffectRunning : Warp_C_Due;
        IO_RelayEvent(self, I(v, "mi_WarpEvent"));
        if (effect)
        {
            phase = Warp_C_PhaseEffectStart;
            IO_F(v, WV("mf_WarpStart")) = AI_TIMEGetTime();
            // With the effect, the end must wait for the closing phase, so the flag raised above
            // is taken back.
            fire = false;
        }
    }
    if (effect)
    {
        const float t = AI_TIMEGetTime() - IO_F(v, WV("mf_WarpStart"));
        // This is reached in the same run that set the start phase, as the checks follow one
        // another, so the effect begins without waiting a run.
        if (phase == Warp_C_PhaseEffectStart)
        {
            CutRewind(EffectHold);
            AI_GFXResetEffect1023(self, I(v, "mi_EffectValue"), 0.5f, 1.0f, 0.5f);
            phase = Warp_C_PhaseEffect;
        }
        else if (phase == Warp_C_PhaseEffect && t >= WarpAt)
        {
            for (uint32_t i = 0; i < Warp_C_Actors; i++)
                if (I(v, "mi_WarpState", i) == Warp_C_EffectRunning)
                    I(v, "mi_WarpState", i) = Warp_C_Due;
            phase = Warp_C_PhaseClosing;
        }
        else if (phase == Warp_C_PhaseClosing && t >= EffectEnd)
            fire = true;
    }
    for (uint32_t i = 0; i < Warp_C_Actors; i++)
    {
        OBJ_tdst_GameObject* actor = Obj(v, "mo_WatchedActors", i);
        // The state check makes each actor move once per firing, as the loop is passed in every
        // run and the state leaves Due below.
        if (!actor || I(v, "mi_WarpState", i) != Warp_C_Due)
            continue;
        OBJ_tdst_GameObject* target = Obj(v, "mo_WarpTargets", i);
        // Without a target the actor stays where it is.
        if (I(v, "mi_WarpEnabled") && target)
            Warp(self, v, actor, target);
        // The state advances even when nothing was moved, so an actor without a target isn't tried
        // again in later runs.
        I(v, "mi_WarpState", i) = Warp_C_Warped;
    }
    if (!fire)
        return AI_C_Code_CompiledEnd;
    CutRewind(EndHold);
    SendEnd(self, v);
    // A repeating zone keeps its run on track 2 and goes back to the idle phase, so the next run
    // tests the zone afresh and may fire again at once if the actors are still inside.
    if (I(v, "mi_WarpRepeat"))
    {
        for (uint32_t i = 0; i < Warp_C_Actors; i++)
            I(v, "mi_WarpState", i) = Warp_C_Waiting;
        phase = Warp_C_PhaseIdle;
        return AI_C_Code_CompiledEnd;
    }
    // The flag is set before the track stops, so that a later activation message finds the zone
    // done.
    I(v, "mi_WarpDone") = 1;
    AI_AITrackStop(2);
    return AI_C_Code_CompiledEnd;
}
