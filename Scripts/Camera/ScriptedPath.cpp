// The Scripted Path model's procedures: start, disable, the played state
// saved under the owner key, the immediate end, and the actors' hand-over
// to the cinematic and back.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_eve.h"
#include "AIfunctions_fact.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_gfx.h"
#include "AIfunctions_lgt.h"
#include "AIfunctions_objhier.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objvisual.h"
#include "AIfunctions_snd.h"
#include "AIbuiltins.h"
#include "AIhook.h"
#include "AIlog.h"
#include "AItime.h"
#include "CamManagerProcs.h"
#include "CameraKeys.h"
#include "CameraPrivate.h"
#include "CameraProcs.h"
#include "CinematicKeys.h"
#include "CompanionProcs.h"
#include "HeroVars.h"
#include "SCRbuiltins.h"
#include "SCRmessages.h"
#include "ScriptedPathProcs.h"
#include "ScriptedPathVars.h"
#include "ScriptedPathPrivate.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
constexpr int32_t PathExtFlagDone = 0x4000;
constexpr int32_t FactoryInteger = 32;
constexpr int32_t IdentityDynamics = 4;
constexpr int32_t IdentityCollision = 0x100;
constexpr int32_t IdentityKeepsAction = 0x20000;
// The top bit alone is the action given to actors at the start; at the end it is combined with
// each saved action number.
constexpr int32_t CinematicAction = static_cast<int32_t>(0x80000000u);
constexpr int32_t LightFlag = 21;
constexpr float MutedVolume = -96.0f;
constexpr int32_t MutedGroup = 2;
// These are byte offsets into the variables of other models: game state, hero, companion and
// placed actor. They have to follow any change of layout there.
constexpr uint32_t GameStateCutShortOffset = 224;
constexpr uint32_t HeroStartOffset = 4540;
constexpr uint32_t HeroEndOffset = 4424;
constexpr uint32_t HeroEnd2Offset = 2288;
constexpr uint32_t CompanionStartOffset = 1936;
constexpr uint32_t CompanionEndOffset = 1928;
constexpr uint32_t CompanionFollowerOffset = 1860;
constexpr uint32_t PlacedSightA = 28;
constexpr uint32_t PlacedSightB = 1864;

// Whether the instance's buffer reaches the byte count.
bool VarsHold(const AI_tdst_Instance* instance, uint32_t bytes)
{
    // Each link is tested before it is followed, so an instance without a model or without
    // variables answers no.
    return instance && instance->pst_Model && instance->pst_Model->pst_Vars &&
           instance->pst_Model->pst_Vars->ul_BufferSize >= bytes;
}

// An object that yields no variables is left alone, so callers need not test it first.
void SetIntVar(OBJ_tdst_GameObject* object, uint32_t offset, int32_t value)
{
    SCR_tdst_ProcGuard g(object);
    if (char* v = g.Vars())
        *reinterpret_cast<int32_t*>(v + offset) = value;
}

// The collision zones' previous position is moved along with the actor; otherwise the jump would
// look like a movement from the old place to the new one.
void PlaceAt(OBJ_tdst_GameObject* actor, OBJ_tdst_GameObject* waypoint)
{
    AI_OBJSetMatrixFromObject(actor, waypoint);
    MATH_tdst_Vector at;
    AI_OBJGetPos(actor, &at);
    AI_COLSetZonePrevPosition(actor, &at);
}

// The cinematic's lights: set A lit and set B dark while it plays.
void SwitchLights(char* v, bool playing)
{
    // Set B is handled before set A, so a light listed in both ends up with A's setting. Empty
    // slots are skipped.
    for (uint32_t i = 0; i < ScriptedPath_Var("mo_LightsB").ul_Elements; i++)
        if (OBJ_tdst_GameObject* l = PATH_OBJ(v, "mo_LightsB", i))
            AI_LIGHTSetFlag(l, LightFlag, playing ? 0 : 1);
    for (uint32_t i = 0; i < ScriptedPath_Var("mo_LightsA").ul_Elements; i++)
        if (OBJ_tdst_GameObject* l = PATH_OBJ(v, "mo_LightsA", i))
            AI_LIGHTSetFlag(l, LightFlag, playing ? 1 : 0);
}
} // namespace

// The flag means hidden: true hides the object.
void Path_ShowObject(OBJ_tdst_GameObject* object, bool hidden)
{
    AI_OBJSetHidden(object, hidden ? 1 : 0);
    // Objects with collision also have their collision parts switched, so that a hidden one does
    // not keep blocking; the two masks simply change places when it is shown.
    if (AI_OBJTestIdentityFlags(object, IdentityCollision))
        AI_COLChangeActiveCobs(object, hidden ? 0 : -1, hidden ? -1 : 0);
}

// Gives 0 when the path has no variables.
void fnf_GetPathFocal(OBJ_tdst_GameObject* path, float* out)
{
    SCR_tdst_ProcGuard g(path);
    *out = g ? PATH_FLOAT(g.Vars(), "mf_PathFocal") : 0.0f;
}

// Running means started and neither disabled nor finished. It turns true as soon as a start sets
// the pending flag, before the play track has had its first pass.
void fn_bIsPathRunning(OBJ_tdst_GameObject* path, int32_t* out)
{
    SCR_tdst_ProcGuard g(path);
    char* v = g.Vars();
    *out = v && !PATH_INT(v, "mb_Disabled") && PATH_INT(v, "mb_Finished") != 1 && PATH_INT(v, "mb_PathPending") ? 1
                                                                                                                : 0;
}

void fnb_IsPlaying(OBJ_tdst_GameObject* path, int32_t* out)
{
    *out = Cam_i_VarAt(path, ScriptedPath_Var("mb_Playing").ul_Offset);
}

void fnb_IsPathFinished(OBJ_tdst_GameObject* path, int32_t* out)
{
    *out = Cam_i_VarAt(path, ScriptedPath_Var("mb_Finished").ul_Offset);
}

void fnb_IsCinematicActor(OBJ_tdst_GameObject* path, int32_t* out, OBJ_tdst_GameObject* actor)
{
    *out = 0;
    // The actor is resolved first, because the slots are resolved the same way before they are
    // compared. A null actor answers 0 and so never matches an empty slot.
    OBJ_tdst_GameObject* a = AI_ActorCodeToObject(actor);
    SCR_tdst_ProcGuard g(path);
    if (!a || !g)
        return;
    for (uint32_t i = 0; i < Path_C_ActorSlots; i++)
        if (PATH_OBJ(g.Vars(), "mo_Actors", i) == a)
            *out = 1;
}

void fn_SetCinematicActor(OBJ_tdst_GameObject* path, OBJ_tdst_GameObject* actor, int32_t index)
{
    SCR_tdst_ProcGuard g(path);
    if (!g)
        return;
    // The index comes from the caller, so a value outside the actor slots is reported and dropped
    // before it can be used as an array position.
    if (index < 0 || index >= static_cast<int32_t>(Path_C_ActorSlots))
    {
        EmptyRoutine("AI Error: Invalid Index used for the Scripted Path");
        return;
    }
    // Storing null empties the slot, as the loops over the actors skip null entries.
    Cam_Ref<Ptr32<OBJ_tdst_GameObject>>(g.Vars(), ScriptedPath_Var("mo_Actors"), static_cast<uint32_t>(index)) = actor;
}

// The position is zeroed first, so a bad index, an empty slot or a path without variables gives
// the origin. The caller cannot tell this from a waypoint that stands there.
void fnv_GetStartWaypointPos(OBJ_tdst_GameObject* path, MATH_tdst_Vector* out, int32_t index)
{
    *out = MATH_tdst_Vector{0.0f, 0.0f, 0.0f};
    SCR_tdst_ProcGuard g(path);
    if (!g || index < 0 || index >= static_cast<int32_t>(Path_C_ActorSlots))
        return;
    if (OBJ_tdst_GameObject* w = PATH_OBJ(g.Vars(), "mo_StartWaypoints", static_cast<uint32_t>(index)))
        AI_OBJGetPos(w, out);
}

void fn_StartScriptedPath(OBJ_tdst_GameObject* path, OBJ_tdst_GameObject* starter)
{
    SCR_tdst_ProcGuard g(path);
    char* v = g.Vars();
    // A disabled path refuses the start and leaves everything as it was, the stored starter
    // included.
    if (!v || PATH_INT(v, "mb_Disabled"))
        return;
    // Without a starter the one stored earlier is kept.
    if (starter)
        Cam_Ref<Ptr32<OBJ_tdst_GameObject>>(v, ScriptedPath_Var("mo_Starter")) = starter;
    // Set before the manager is given the path, so the pending state is already in place when the
    // manager takes over.
    PATH_INT(v, "mb_PathPending") = 1;
    fn_SetScriptedPath(Cam_pst_Manager(), g.pst_Object);
    PATH_FLOAT(v, "mf_MusicOffset") = 0.0f;
    PATH_FLOAT(v, "mf_MusicSyncOn") = 0.0f;
    AI_OBJSetExtFlagsA(g.pst_Object, 0, PathExtFlagDone);
    // Track 2 carries the playing; the save routine asks the same track whether the path still
    // plays, and the immediate end stops it.
    AI_AITrackSet(2, AI_pst_FunctionOfKey(Cinematic_C_Key_ScriptedPath_Play));
}

// A zero vector for position or sight means leave that part as it is. An actor therefore cannot be
// sent to the exact origin this way.
void fn_PlacePathActor(OBJ_tdst_GameObject* actor, const MATH_tdst_Vector* position, const MATH_tdst_Vector* sight)
{
    SCR_tdst_ProcGuard g(actor);
    char* v = g.Vars();
    OBJ_tdst_GameObject* a = AI_ActorCodeToObject(actor);
    if (!a)
        return;
    if (position->x != 0.0f || position->y != 0.0f || position->z != 0.0f)
    {
        // Detached before the move, so that a parent no longer carries the actor away from its new
        // place.
        if (AI_OBJGetFather(a))
            AI_OBJDetachFromFather(a);
        AI_OBJSetPos(a, position);
        // A copy is passed because the caller's position is const.
        MATH_tdst_Vector at = *position;
        AI_COLSetZonePrevPosition(a, &at);
    }
    if (sight->x != 0.0f || sight->y != 0.0f || sight->z != 0.0f)
    {
        // Only the heading counts: the height is dropped and the rest brought to length 1, so the
        // actor stands upright. A sight of (3, 4, 5) becomes (0.6, 0.8, 0).
        MATH_tdst_Vector flat{sight->x, sight->y, 0.0f};
        const float n = std::sqrt(flat.x * flat.x + flat.y * flat.y);
        // A sight pointing straight up or down has no heading left; the actor then keeps its
        // orientation and the division by zero is avoided.
        if (n > 0.0f)
        {
            flat = {flat.x / n, flat.y / n, 0.0f};
            const MATH_tdst_Vector up{0.0f, 0.0f, 1.0f};
            AI_OBJSetUpAndSight(a, &flat, &up);
            // The actor's own sight variables (+28, +1864) follow.
            if (v && VarsHold(g.pst_Instance, PlacedSightB + sizeof flat))
            {
                std::memcpy(v + PlacedSightA, &flat, sizeof flat);
                std::memcpy(v + PlacedSightB, &flat, sizeof flat);
            }
        }
    }
    // Done even when both vectors were zero, so each call ends with the zones active and a landing
    // started.
    AI_COLActivateZones(a, 1, 0);
    fn_StartLanding(a, 1);
}

// Takes only the waypoint's position and heading, whereas the other actors copy its whole matrix.
// Without a waypoint the companion stays where it is.
void fn_PlaceCompanionAt(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* waypoint)
{
    OBJ_tdst_GameObject* w = AI_ActorCodeToObject(waypoint);
    if (!w)
        return;
    MATH_tdst_Vector at{}, sight{};
    AI_OBJGetPos(w, &at);
    AI_OBJGetSight(w, &sight);
    fn_PlacePathActor(companion, &at, &sight);
}

void fn_PathHandOver(OBJ_tdst_GameObject* path, OBJ_tdst_GameObject* trigger)
{
    fn_StartScriptedPath(path, trigger);
}

// Only sets the flag: later starts are refused and the path no longer reports itself as running,
// but the play track is not stopped here.
void fn_DisableScriptedPath(OBJ_tdst_GameObject* path)
{
    SCR_tdst_ProcGuard g(path);
    if (char* v = g.Vars())
        PATH_INT(v, "mb_Disabled") = 1;
}

void fn_SaveScriptedPathState(OBJ_tdst_GameObject* path, int32_t flag)
{
    SCR_tdst_ProcGuard g(path);
    char* v = g.Vars();
    if (!v)
        return;
    const int32_t key = PATH_INT(v, "mk_owner");
    // Without an owner key there is nowhere to store the state, so nothing is saved.
    if (key == -1)
    {
        EmptyRoutine("Scripted Path: The Owner's Key is not set. The cinematic will act as if it was the first time");
        return;
    }
    // The first save creates the entry and later ones attach to it; if both fail the saved word
    // stays unchanged.
    if (!AI_FACTAttach(g.pst_Object, static_cast<uint32_t>(key)) &&
        !AI_FACTCreate(g.pst_Object, static_cast<uint32_t>(key)))
        return;
    const int32_t old = PATH_INT(v, "mi_SavedState");
    const bool finished = PATH_INT(v, "mb_Finished") != 0;
    const bool whilePlaying = PATH_INT(v, "mb_SaveWhilePlaying") != 0;
    int32_t word = 0;
    // A path counts as played when it has finished, or when it is saved in mid-play with the flag
    // given and saving while playing allowed.
    if (finished || (whilePlaying && PATH_INT(v, "mb_Playing") && flag))
    {
        // The toggle bit is the reverse of the one in the old word, so two saves in a row of a
        // played path write different values.
        word = Path_C_SavedPlayed + ((old & Path_C_SavedToggle) ? 0 : Path_C_SavedToggle);
        const bool playing = AI_AITrackIs(2, AI_pst_FunctionOfKey(Cinematic_C_Key_ScriptedPath_Play));
        // Loading shall put the path at its end if the caller asks for it, or if a path that may
        // be saved while playing has finished and its track is off.
        if (flag || (finished && whilePlaying && !playing))
            word |= Path_C_SavedFinishOnLoad;
    }
    if (PATH_INT(v, "mb_PathPending"))
        word |= Path_C_SavedStarted;
    // Once set, the finish-on-load bit is carried into each later word, even one that no longer
    // has the played bit.
    word |= old & Path_C_SavedFinishOnLoad;
    PATH_INT(v, "mi_SavedState") = word;
    AI_FACTSetInteger(g.pst_Object, word);
}

void fn_LoadScriptedPathState(OBJ_tdst_GameObject* path)
{
    SCR_tdst_ProcGuard g(path);
    char* v = g.Vars();
    if (!v)
        return;
    const int32_t key = PATH_INT(v, "mk_owner");
    if (key == -1)
    {
        EmptyRoutine("Scripted Path: The owner key is not set for this object");
        return;
    }
    // Loading does not create an entry: if there is none, or it holds no integer, the path keeps
    // its present variables.
    if (!AI_FACTAttach(g.pst_Object, static_cast<uint32_t>(key)) || !AI_FACTTestFlags(g.pst_Object, FactoryInteger))
        return;
    const int32_t b = AI_FACTGetInteger(g.pst_Object);
    // Cleared before the mode is looked at, so an unknown save mode leaves the path unfinished.
    PATH_INT(v, "mi_SavedState") = 0;
    PATH_INT(v, "mb_Finished") = 0;
    const int32_t played = (b & Path_C_SavedPlayed) ? 1 : 0;
    switch (PATH_INT(v, "mi_SaveMode"))
    {
    // In modes 0 and 1 a played path counts as finished and is not shown again; the mode number
    // itself says whether it can be skipped.
    case 0:
    case 1:
        PATH_INT(v, "mb_Skippable") = PATH_INT(v, "mi_SaveMode");
        PATH_INT(v, "mb_Finished") = played;
        break;
    case 2:
    case 3:
    case 4:
        // In modes 2 to 4 having played is not enough to be finished; the finish-on-load bit
        // decides.
        PATH_INT(v, "mb_Finished") = (b & Path_C_SavedFinishOnLoad) ? 1 : 0;
        // Mode 2 can never be skipped, mode 4 always can, and mode 3 only once it has been played.
        // A mode 3 path saved as played but without finish-on-load thus runs again and may be
        // skipped.
        PATH_INT(v, "mb_Skippable") = PATH_INT(v, "mi_SaveMode") == 2 ? 0 : PATH_INT(v, "mi_SaveMode") == 3 ? played : 1;
        break;
    default:
        break;
    }
    PATH_INT(v, "mb_PathPending") = (b & Path_C_SavedStarted) ? 1 : 0;
    // A finished path will not run to its end again, so its actors and objects are put there now.
    if (PATH_INT(v, "mb_Finished"))
        fn_PlaceActorsAtEnd(g.pst_Object);
    // The word is kept because the next save reads the toggle and finish-on-load bits from it.
    PATH_INT(v, "mi_SavedState") = b;
}

void fn_EndScriptedPathNow(OBJ_tdst_GameObject* path)
{
    SCR_tdst_ProcGuard g(path);
    char* v = g.Vars();
    if (!v)
        return;
    // Time and sound clock are given back first, as the path may have changed them and its track
    // will not get to its normal end.
    AI_TIMESetGlobalFactor(1.0f);
    AI_SNDUnsyncClock();
    // The manager is told to end the path only when the game state asks for the cut; the rest of
    // the clean-up is done either way.
    if (Cam_i_VarAt(Cam_pst_GameState(), GameStateCutShortOffset))
    {
        PATH_INT(v, "mb_CutShort") = 1;
        fn_EndScriptedPath(Cam_pst_Manager());
    }
    AI_EVEResetAllTracks(g.pst_Object);
    // The two notify flags are packed as bits: the first adds 1, the second 2, so both together
    // send 3.
    AI_tdst_Message m = SCR_st_Message(Path_C_Msg_EndBroadcast, (PATH_INT(v, "mb_NotifyFlag1") ? 1 : 0) +
                                                                    (PATH_INT(v, "mb_NotifyFlag2") ? 2 : 0));
    AI_MSGBroadcast(g.pst_Object, &m);
    if (PATH_INT(v, "mb_ClearLetterbox"))
        fn_SetLetterbox(Cam_pst_Camera(), 0.0f);
    AI_AITrackStop(2);
    // The done flag goes up last, after the broadcast and the stop of the play track; the next
    // start takes it down again.
    AI_OBJSetExtFlagsA(g.pst_Object, PathExtFlagDone, 0);
}

void Path_TakeActionKit(OBJ_tdst_GameObject* actor, OBJ_tdst_GameObject* source, int32_t, int32_t)
{
    // The copy saves the actor's own actions first, for the restore at the
    // path's end.
    AI_ACTCopyActionRange(actor, source, 0, INT32_MAX);
}

void fn_StartCinematicActors(OBJ_tdst_GameObject* path)
{
    SCR_tdst_ProcGuard g(path);
    char* v = g.Vars();
    if (!v)
        return;
    OBJ_tdst_GameObject* hero = AI_AIGetMainActor(0);
    OBJ_tdst_GameObject* companion = AI_AIGetMainActor(1);
    // The values for hero and companion are written whether or not the two are in the path's actor
    // slots.
    SetIntVar(hero, HeroStartOffset, PATH_INT(v, "mi_HeroStartValue"));
    SetIntVar(companion, CompanionStartOffset, PATH_INT(v, "mi_CompanionStartValue"));
    if (OBJ_tdst_GameObject* muted = PATH_OBJ(v, "mo_MutedObject"); muted && AI_SNDIsActive())
        SOUND_SetObjectVolume(muted, MutedGroup, MutedVolume);
    OBJ_tdst_GameObject* r1 = nullptr;
    OBJ_tdst_GameObject* r2 = nullptr;
    if (OBJ_tdst_GameObject* ambient = PATH_OBJ(v, "mo_AmbientReference"))
    {
        // Read once before the loop, since every actor gets the same two references. Without a
        // first one the actors keep their own.
        r1 = AI_OBJGetVisualRefObject(ambient);
        r2 = AI_OBJGetVisualRefObject2(ambient);
        if (!r1)
            EmptyRoutine("Object used for ambient reference doesn't have an ambient");
    }
    for (uint32_t i = 0; i < Path_C_ActorSlots; i++)
    {
        OBJ_tdst_GameObject* a = PATH_OBJ(v, "mo_Actors", i);
        if (!a)
            continue;
        if (OBJ_tdst_GameObject* source = PATH_OBJ(v, "mo_ActionKitSources", i))
        {
            if (!AI_ACTHasActionKit(source))
                EmptyRoutine("Invalid ActionKit for cinematic use");
            // Must be read before the kit is taken and the action changed below, as the end
            // routine returns the actor to this number.
            PATH_INT(v, "mi_SavedActions", i) = AI_ACTGetCurrentAction(a);
            const int32_t p = PATH_INT(v, "mi_ActionKitParams", i);
            const int32_t pb = PATH_INT(v, "mi_ActionKitParamsB", i);
            Path_TakeActionKit(a, source, p, pb ? pb : p);
        }
        if (OBJ_tdst_GameObject* w = PATH_OBJ(v, "mo_StartWaypoints", i))
        {
            // The companion is placed through its own routine, which also starts a landing; the
            // others take the waypoint's matrix directly.
            if (a == companion)
                fn_PlaceCompanionAt(a, w);
            else
                PlaceAt(a, w);
            if (a != companion && AI_OBJTestIdentityFlags(a, IdentityDynamics))
            {
                // Speed from before the cinematic would otherwise carry the actor off its
                // waypoint.
                MATH_tdst_Vector still{0.0f, 0.0f, 0.0f};
                AI_DYNSetSpeed(a, &still);
            }
        }
        if (!AI_OBJTestIdentityFlags(a, IdentityKeepsAction))
            AI_ACTSetAction(a, CinematicAction);
        AI_OBJSetHidden(a, 0);
        AI_OBJSetInactive(a, 0);
        // Sent after the actor has been placed, shown and made active, so it receives the message
        // in its starting state.
        AI_tdst_Message taken = SCR_st_Message(Path_C_Msg_ActorTaken);
        AI_MSGSend(a, &taken);
        if (r1)
        {
            AI_OBJSetVisualRefObject(a, r1);
            AI_OBJSetVisualRefObject2(a, r2);
        }
    }
    // Lights change once for the whole path, after the actors are set up.
    SwitchLights(v, true);
}

void fn_EndCinematicActors(OBJ_tdst_GameObject* path)
{
    SCR_tdst_ProcGuard g(path);
    char* v = g.Vars();
    if (!v)
        return;
    OBJ_tdst_GameObject* hero = AI_AIGetMainActor(0);
    OBJ_tdst_GameObject* companion = AI_AIGetMainActor(1);
    // Factor and clock are reset here as well as in the immediate end; setting them twice does no
    // harm, since both calls write fixed values.
    AI_TIMESetGlobalFactor(1.0f);
    AI_SNDUnsyncClock();
    SetIntVar(hero, HeroEndOffset, PATH_INT(v, "mi_HeroEndValue"));
    SetIntVar(companion, CompanionEndOffset, PATH_INT(v, "mi_CompanionEndValue"));
    if (OBJ_tdst_GameObject* held = PATH_OBJ(v, "mo_HeroObject"))
        fn_SetHeroHeldObject(hero, held, PATH_INT(v, "mi_HeroObjectKind"));
    AI_GFXSetScreenEffect(g.pst_Object, 4, 0, 0, 0.0f);
    // Volume 0 takes back the -96 set at the start; both are skipped while sound is off.
    if (OBJ_tdst_GameObject* muted = PATH_OBJ(v, "mo_MutedObject"); muted && AI_SNDIsActive())
        SOUND_SetObjectVolume(muted, MutedGroup, 0.0f);
    AI_WOREnableObjects(0, -1);
    bool companionTaken = false;
    for (uint32_t i = 0; i < Path_C_ActorSlots; i++)
    {
        OBJ_tdst_GameObject* a = PATH_OBJ(v, "mo_Actors", i);
        if (!a)
            continue;
        // Only noted here, because the companion's follower is dealt with after the loop.
        companionTaken = companionTaken || a == companion;
        // Only actors that were given a kit have something to restore. The hero is left out when
        // the second notify flag is set, so he keeps the cinematic's actions.
        if (PATH_OBJ(v, "mo_ActionKitSources", i) && !(a == hero && PATH_INT(v, "mb_NotifyFlag2")))
        {
            // The actor's own actions come back first, because the saved number belongs to them
            // and not to the cinematic's kit.
            AI_ACTRestoreInitActions(a);
            AI_ACTSetAction(a, PATH_INT(v, "mi_SavedActions", i) | CinematicAction);
        }
        if (OBJ_tdst_GameObject* w = PATH_OBJ(v, "mo_EndWaypoints", i))
        {
            if (a == companion)
                fn_PlaceCompanionAt(a, w);
            else
                PlaceAt(a, w);
        }
        // Hidden and inactive are the reverse of the stored flags: a slot with both at 0 leaves
        // its actor hidden and inactive after the path.
        AI_OBJSetHidden(a, PATH_INT(v, "mb_ShowAtEnd", i) ? 0 : 1);
        AI_OBJSetInactive(a, PATH_INT(v, "mb_KeepActive", i) ? 0 : 1);
        if (PATH_OBJ(v, "mo_AmbientReference"))
        {
            AI_OBJSetVisualRefObject(a, nullptr);
            AI_OBJSetVisualRefObject2(a, nullptr);
        }
        if (a == hero)
            SetIntVar(hero, HeroEnd2Offset, PATH_INT(v, "mi_HeroEndValue2"));
        if (PATH_INT(v, "mb_NotifyAtEnd", i))
            AI_MSGSendTypeIdParam(a, Path_C_MsgActorAtEnd, 0, 0);
    }
    // The follower gets the cinematic action only if the companion took part and has one.
    if (companionTaken)
        if (OBJ_tdst_GameObject* follower = Cam_pst_VarAt(companion, CompanionFollowerOffset))
            AI_ACTSetAction(follower, CinematicAction);
    SwitchLights(v, false);
}

// Brings about the end state without playing the path, for a load that finds it finished. Actions,
// kits, lights and messages are not touched.
void fn_PlaceActorsAtEnd(OBJ_tdst_GameObject* path)
{
    SCR_tdst_ProcGuard g(path);
    char* v = g.Vars();
    if (!v)
        return;
    for (uint32_t i = 0; i < Path_C_ActorSlots; i++)
    {
        OBJ_tdst_GameObject* a = PATH_OBJ(v, "mo_Actors", i);
        if (!a)
            continue;
        OBJ_tdst_GameObject* w = PATH_OBJ(v, "mo_EndWaypoints", i);
        // Hero and companion are not moved, so loading does not pull them away from where they
        // are; the show and keep-active flags below still apply to them.
        if (w && a != AI_AIGetMainActor(0) && a != AI_AIGetMainActor(1))
            PlaceAt(a, w);
        AI_OBJSetHidden(a, PATH_INT(v, "mb_ShowAtEnd", i) ? 0 : 1);
        // Only ever switches off: a slot marked to stay active keeps its present state, whereas
        // the normal end would activate it.
        if (!PATH_INT(v, "mb_KeepActive", i))
            AI_OBJSetInactive(a, 1);
    }
    // The path's extra objects are shown unless their flag is exactly 1, and their collision
    // follows.
    for (uint32_t i = 0; i < Path_C_ObjectSlots; i++)
        if (OBJ_tdst_GameObject* o = PATH_OBJ(v, "mo_Objects", i))
            Path_ShowObject(o, PATH_INT(v, "mb_ObjectHiddenAtEnd", i) == 1);
}

// The hero takes objects through his own grab and pickup; an object a path's
// end hands him (kind 0-3) is reported for the trace and leaves him as he is.
void fn_SetHeroHeldObject(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject* object, int32_t kind)
{
    AI_ReportBuiltin("fn_SetHeroHeldObject", hero, {double(reinterpret_cast<uintptr_t>(object)), double(kind)});
}
