// The camera's effects for other scripts: the shake, the global and the
// camera's own slow motion, the letterbox, hiding the hero, and the start
// and end of camera shots.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_gfx.h"
#include "AIfunctions_math.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_snd.h"
#include "AIfunctions_view.h"
#include "AIfunctions_wor.h"
#include "AIinterp.h"
#include "AItime.h"
#include "CamManagerProcs.h"
#include "CameraKeys.h"
#include "CameraMessages.h"
#include "CameraPlacement.h"
#include "CameraPrivate.h"
#include "CameraProcs.h"
#include "CameraZoneProcs.h"
#include "CameraZoneVars.h"
#include "CombatManager.h"
#include "HeroProcs.h"
#include "HeroVars.h"
#include "SCRresolve.h"
#include "SOUNDbinding.h"
#include "ScriptedPathProcs.h"

#include <cstring>

namespace
{
// The camera manager's mode in which a shake may start, and in which it plays without a path's
// permission.
constexpr int32_t ShakeMode = 1;
constexpr int32_t ShotKindHero = 8;
constexpr int32_t ShotKindHold = 10;
// A value of mi_ShotMode; it shares its number with ShotKindHold, which belongs to
// mi_ScriptedShotKind.
constexpr int32_t ShotModeObject = 10;
constexpr float LongSlowMotion = 10.0f;
constexpr float ShortSlowMotion = 5.0f;
constexpr int32_t HeroClassPowered = 5;
// This and the next constant are byte offsets into the hero's variables, read through IntOf.
constexpr uint32_t HeroPowerFlag = 72;
constexpr uint32_t HeroShieldCount = 1220;
// Request words of the game state.
constexpr uint32_t RequestPower = 160;
// Byte offsets into the game state's variables, each paired with a request flag of the camera in
// fn_CheckSlowMotionRequests.
constexpr uint32_t RequestA = 24;
constexpr uint32_t RequestB = 248;
constexpr uint32_t ShieldKey = 0x130033fd;
constexpr uint32_t HeroExtraKeys[] = {0x330005ec, 0x3f000e2f};
constexpr int32_t ScreenEffectSaved = 4;
constexpr uint32_t ShotEndSound = 0xf006009c;
const MATH_tdst_Vector Up{0.0f, 0.0f, 1.0f};

// The pointer leads into the object's live variables, so a write through it changes the object. It
// is null when there are no variables, and callers must test it before reading.
int32_t* IntOf(OBJ_tdst_GameObject* object, uint32_t offset)
{
    char* vars = SCR_pc_Vars(AI_ActorCodeToInstance(object));
    return vars ? reinterpret_cast<int32_t*>(vars + offset) : nullptr;
}

int32_t ManagerMode()
{
    int32_t mode = 0;
    fn_iGetCameraMode(Cam_pst_Manager(), &mode);
    return mode;
}

void SendToCamera(OBJ_tdst_GameObject* camera, const AI_tdst_MessageKind& kind, float value)
{
    AI_tdst_Message m{};
    m.i_Type = kind.i_Type;
    m.i_Id = kind.i_Id;
    m.f_ValueA = value;
    AI_MSGSend(camera, &m);
}

void StartShot(OBJ_tdst_GameObject* self, char* v, float duration, int32_t parameter, int32_t mode)
{
    // The parameters are stored before the state is switched, so the shot state finds them
    // complete when it runs.
    CAM_FLOAT(v, "mf_ShotDuration") = duration;
    CAM_INT(v, "mi_ShotParam") = parameter;
    CAM_INT(v, "mi_ShotMode") = mode;
    CAM_INT(v, "mb_ShotRequest") = 1;
    AI_tdst_Function* shot = AI_pst_FunctionOfKey(Camera_C_Key_Camera_Cut);
    // AI_AITrackSet names no object, so the switch is made under a guard on the camera.
    SCR_tdst_ProcGuard g(self);
    AI_AITrackSet(2, shot);
}

// Puts the camera back where it stood before the shot.
// The return shot the sequence's start recorded.
void RestoreSavedPlacement(OBJ_tdst_GameObject* self, char* v)
{
    fn_PlaceCamera(self, &CAM_VEC(v, "mv_SequenceReturnPos"));
    AI_OBJSetSightAndUp(self, &CAM_VEC(v, "mv_SequenceReturnSight"), &Up);
    AI_VIEWSetFocal(0, CAM_FLOAT(v, "mf_SequenceReturnFocal"));
}
} // namespace

// Only records the shake; fn_PlayCameraShake moves the camera frame by frame. A request is dropped
// in another manager mode, or while a shake runs unless force is set, in which case the new one
// replaces the old from its beginning.
void fn_StartCameraShake(OBJ_tdst_GameObject* camera, float duration, float rollAmplitude, float posAmplitude,
                         int32_t force, float fadeIn, float fadeOut)
{
    SCR_tdst_ProcGuard g(camera);
    if (!g || ManagerMode() != ShakeMode)
        return;
    char* v = g.Vars();
    if (CAM_INT(v, "mb_ShakeActive") && !force)
        return;
    CAM_INT(v, "mb_ShakeActive") = 1;
    CAM_FLOAT(v, "mf_ShakeDuration") = duration;
    CAM_FLOAT(v, "mf_ShakeRollAmplitude") = rollAmplitude;
    CAM_FLOAT(v, "mf_ShakePosAmplitude") = posAmplitude;
    CAM_FLOAT(v, "mf_ShakeFadeIn") = fadeIn;
    CAM_FLOAT(v, "mf_ShakeFadeOut") = fadeOut;
    // The clock and the current amplitudes start again from zero, so a forced restart also goes
    // through its fade-in.
    CAM_FLOAT(v, "mf_ShakeTime") = 0.0f;
    CAM_FLOAT(v, "mf_ShakeRollCurrent") = 0.0f;
    CAM_FLOAT(v, "mf_ShakePosCurrent") = 0.0f;
}

void fn_SetLastEnemyCameraFlag(OBJ_tdst_GameObject* camera)
{
    SCR_tdst_ProcGuard g(camera);
    if (g)
        CAM_INT(g.Vars(), "mb_LastEnemy") = 1;
}

void fn_PlayCameraShake(OBJ_tdst_GameObject* camera)
{
    SCR_tdst_ProcGuard g(camera);
    if (!g)
        return;
    char* v = g.Vars();
    // These conditions pause the shake: the clock does not advance, and it resumes where it
    // stopped.
    if (!CAM_INT(v, "mb_ShakeActive") || CAM_INT(v, "mi_LookMode") == 2 || CAM_INT(v, "mb_ScriptedShot") ||
        CAM_INT(v, "mb_ShakeHold"))
        return;
    float dt = 0.0f;
    fnf_GetRealFrameTime(camera, &dt);
    float& time = CAM_FLOAT(v, "mf_ShakeTime");
    // The clock advances before the manager's mode is looked at, so a shake kept from showing by
    // the mode still runs out, unlike one paused above.
    time += dt;
    const float duration = CAM_FLOAT(v, "mf_ShakeDuration");
    if (time >= duration)
    {
        CAM_INT(v, "mb_ShakeActive") = 0;
        // The up vector is cleared with the shake, so a later one on a path does not inherit it.
        CAM_VEC(v, "mv_ShakeUp") = {0.0f, 0.0f, 0.0f};
        return;
    }
    // A path that holds the camera lets a running shake play on when it
    // allows shakes.
    const int32_t mode = ManagerMode();
    bool onPath = false;
    if (mode == CamManager_C_ModePath)
    {
        char* mgr = SCR_pc_Vars(AI_ActorCodeToInstance(Cam_pst_Manager()));
        OBJ_tdst_GameObject* path = mgr ? MGR_OBJ(mgr, "mk_ScriptedPath").Get() : nullptr;
        onPath = path && Cam_i_VarAt(path, Path_C_AllowShake) != 0;
    }
    if (mode != ShakeMode && !onPath)
        return;
    // The fades never divide by a zero length: a zero fade-in is never
    // above the clock, and the clock never passes the end by a zero fade-out.
    const float fadeIn = CAM_FLOAT(v, "mf_ShakeFadeIn"), fadeOut = CAM_FLOAT(v, "mf_ShakeFadeOut");
    float k = 1.0f;
    // For a duration of 2 with fades of 0.5, the factor is 0.5 at time 0.25, 1 at time 1 and 0.4
    // at time 1.8. Where the fades overlap, the fade-in is tested first and wins.
    if (time < fadeIn)
        k = time / fadeIn;
    else if (time > duration - fadeOut)
        k = (duration - time) / fadeOut;
    CAM_FLOAT(v, "mf_ShakeRollCurrent") = k * CAM_FLOAT(v, "mf_ShakeRollAmplitude");
    const float pos = CAM_FLOAT(v, "mf_ShakePosCurrent") = k * CAM_FLOAT(v, "mf_ShakePosAmplitude");

    // The jitter is added to the stored sight, not to the one the camera has now, so the random
    // offsets do not add up and the view does not drift.
    const MATH_tdst_Vector& base = CAM_VEC(v, "mv_Sight");
    // Each component moves by at most 0.01 times the current amplitude: an amplitude of 5 gives up
    // to 0.05 either way.
    const MATH_tdst_Vector sight{base.x + AI_MATHRandomFloat(-0.01f, 0.01f) * pos,
                                 base.y + AI_MATHRandomFloat(-0.01f, 0.01f) * pos,
                                 base.z + AI_MATHRandomFloat(-0.01f, 0.01f) * pos};
    const MATH_tdst_Vector& shakeUp = CAM_VEC(v, "mv_ShakeUp");
    // The shake's own up vector counts only on a path and only when it is not zero; otherwise the
    // world vertical is used.
    const bool ownUp = onPath && (shakeUp.x != 0.0f || shakeUp.y != 0.0f || shakeUp.z != 0.0f);
    AI_OBJSetSightAndUp(camera, &sight, ownUp ? &shakeUp : &Up);
    // The roll comes after the sight and up are set, which give it a fresh orientation to start
    // from each frame. Before them it would be overwritten.
    AI_OBJRotateY(camera, AI_MATHRandomFloat(-0.01f, 0.01f) * CAM_FLOAT(v, "mf_ShakeRollCurrent"));
}

void fn_SetTimeFactor(OBJ_tdst_GameObject* camera, float factor, int32_t flag)
{
    // The object whose script asks is the one that started the slow motion.
    OBJ_tdst_GameObject* caller = AI_gpst_CurrentGameObject;
    SCR_tdst_ProcGuard g(camera);
    const float current = AI_TIMEGetGlobalFactor();
    // An unchanged factor ends here, so asking for the same slow motion again does not register
    // the caller.
    if (current == factor)
        return;
    if (factor < 1.0f)
        fn_SetSlowMotionActor(Cam_pst_CombatManager(), caller, 1);
    // Going back from slow motion to normal speed is left to fn_StopSlowMotion on the hero, and
    // this method does not set the factor itself. From 0.3 to 1 takes this path; from 1 to 0.3
    // registers the caller and sets the factor below.
    if (factor == 1.0f && current < 1.0f)
    {
        fn_SetSlowMotionActor(Cam_pst_CombatManager(), caller, 0);
        fn_StopSlowMotion(SCR_pst_ObjectOfKey(Hero_C_Object), flag);
        return;
    }
    AI_TIMESetGlobalFactor(factor);
}

void fn_SetLetterbox(OBJ_tdst_GameObject*, float height)
{
    // The value is set only when it differs, so callers may ask every frame. The camera argument
    // is not used.
    if (AI_WORGetLetterbox() != height)
        AI_WORSetLetterbox(height);
}

void fn_StartCameraSlowMotion(OBJ_tdst_GameObject* camera, float factor, int32_t flag)
{
    SCR_tdst_ProcGuard g(camera);
    // A slow motion already running is kept: a second start changes neither its factor nor its
    // clock.
    if (!g || !CAM_INT(g.Vars(), "mb_SlowMotionIdle"))
        return;
    CAM_INT(g.Vars(), "mb_SlowMotionIdle") = 0;
    // Only the elapsed time is reset here. The duration that fn_bCameraSlowMotionOver compares
    // with is not set by this method.
    CAM_FLOAT(g.Vars(), "mf_SlowMotionElapsed") = 0.0f;
    fn_SetTimeFactor(g.pst_Object, factor, flag);
}

void fn_StopCameraSlowMotion(OBJ_tdst_GameObject* camera)
{
    SCR_tdst_ProcGuard g(camera);
    if (!g)
        return;
    // May be called with nothing running: the flags are set again, and fn_SetTimeFactor returns at
    // once if the factor is already 1.
    CAM_INT(g.Vars(), "mb_SlowMotionIdle") = 1;
    CAM_FLOAT(g.Vars(), "mf_SlowMotionDuration") = 0.0f;
    fn_SetTimeFactor(g.pst_Object, 1.0f, 0);
}

void fn_bCameraSlowMotionOver(OBJ_tdst_GameObject* camera, int32_t* out)
{
    *out = 1;
    SCR_tdst_ProcGuard g(camera);
    if (!g)
        return;
    char* v = g.Vars();
    if (CAM_INT(v, "mb_SlowMotionIdle"))
        return;
    *out = 0;
    const float duration = CAM_FLOAT(v, "mf_SlowMotionDuration");
    // A duration of zero or less means no time limit: the slow motion is never reported over and
    // lasts until it is stopped.
    if (duration <= 0.0f)
        return;
    float dt = 0.0f;
    fn_fGetCameraFrameTime(g.pst_Object, &dt);
    // The question also advances the clock, so it should be asked once a frame; a second call
    // would count the same frame time twice. It only reports the end and does not stop the slow
    // motion.
    CAM_FLOAT(v, "mf_SlowMotionElapsed") += dt;
    *out = CAM_FLOAT(v, "mf_SlowMotionElapsed") >= duration ? 1 : 0;
}

void fn_CheckSlowMotionRequests(OBJ_tdst_GameObject* camera, int32_t* handled)
{
    *handled = 0;
    SCR_tdst_ProcGuard g(camera);
    if (!g)
        return;
    char* v = g.Vars();
    OBJ_tdst_GameObject* self = g.pst_Object;
    OBJ_tdst_GameObject* state = Cam_pst_GameState();
    OBJ_tdst_GameObject* hero = SCR_pst_ObjectOfKey(Hero_C_Object);
    const int32_t* heroClass = IntOf(hero, Hero_Var("mi_BehaviourClass").ul_Offset);
    const int32_t* heroPower = IntOf(hero, HeroPowerFlag);
    // Needs the hero's class to be 5 and the word at HeroPowerFlag to be zero; if that word cannot
    // be read, it counts as zero.
    const bool powered = heroClass && *heroClass == HeroClassPowered && !(heroPower && *heroPower);
    const bool running = !CAM_INT(v, "mb_SlowMotionIdle");
    int32_t* power = IntOf(state, RequestPower);
    // While the hero is powered, the request stays set and is reported as handled each time, with
    // a message only if nothing runs yet. Once he is not, a running slow motion is switched off
    // and the request cleared. If neither applies, the two smaller requests get their turn.
    if (power && *power)
    {
        if (!powered && running)
        {
            SendToCamera(self, Camera_C_MsgSlowMotionOff, 0.0f);
            *power = 0;
            *handled = 1;
            return;
        }
        if (powered)
        {
            if (!running)
                SendToCamera(self, Camera_C_MsgSlowMotionOn, LongSlowMotion);
            *handled = 1;
            return;
        }
    }
    const std::pair<const char*, uint32_t> requests[] = {{"mb_SlowMotionRequestA", RequestA},
                                                         {"mb_SlowMotionRequestB", RequestB}};
    for (const auto& [name, offset] : requests)
    {
        // A reference into the camera's variables, so clearing it below clears the camera's flag.
        int32_t& request = Cam_Ref<int32_t>(v, Camera_Var(name));
        if (!request)
            continue;
        int32_t* word = IntOf(state, offset);
        // The game state's word is cleared only when it led to a slow motion. The camera's flag is
        // cleared in either case, so a request that arrives while one runs is not tried again from
        // this flag. The handled output stays 0 here.
        if (word && *word && CAM_INT(v, "mb_SlowMotionIdle"))
        {
            SendToCamera(self, Camera_C_MsgSlowMotionOn, ShortSlowMotion);
            *word = 0;
        }
        request = 0;
    }
}

void fn_SetHeroVisible(OBJ_tdst_GameObject* camera, int32_t visible)
{
    SCR_tdst_ProcGuard g(camera);
    if (!g)
        return;
    // Cleared before the hero is looked up, so it happens even when there is no hero.
    CAM_INT(g.Vars(), "mb_HeroShownByCamera") = 0;
    OBJ_tdst_GameObject* hero = SCR_pst_ObjectOfKey(Hero_C_Object);
    if (!hero)
        return;
    fn_SetHeroVisibleFlag(hero, visible);
    const int32_t hidden = visible ? 0 : 1;
    AI_OBJSetHidden(hero, hidden);
    // One helper for all the things that go with the hero; it ignores null, so the lookups below
    // need no test of their own.
    auto hide = [hidden](OBJ_tdst_GameObject* o)
    {
        if (o)
            AI_OBJSetHidden(o, hidden);
    };
    const int32_t* shields = IntOf(hero, HeroShieldCount);
    // The shield, power item and weapon are touched only while the hero has them, so showing him
    // again does not reveal things he does not carry. The extra objects follow him without such a
    // test.
    if (shields && *shields > 0)
        hide(SCR_pst_ObjectOfKey(ShieldKey));
    char* hv = SCR_pc_Vars(AI_ActorCodeToInstance(hero));
    if (hv && *SCR_pVar<int32_t>(hv, Hero_Var("mi_HasPowerItem")))
        hide(AI_ActorCodeToObject(SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(hv, Hero_Var("mo_PowerItem"))->Get()));
    if (hv && *SCR_pVar<int32_t>(hv, Hero_Var("mi_HasWeapon")))
        hide(AI_ActorCodeToObject(SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(hv, Hero_Var("mo_Weapon"))->Get()));
    for (uint32_t key : HeroExtraKeys)
        hide(SCR_pst_ObjectOfKey(key));
}

void fn_LeaveLookMode(OBJ_tdst_GameObject* camera)
{
    SCR_tdst_ProcGuard g(camera);
    if (!g)
        return;
    // The hero is shown before the state changes, so that he does not stay hidden once the look
    // mode is left.
    fn_SetHeroVisible(g.pst_Object, 1);
    CAM_INT(g.Vars(), "mi_LookMode") = 0;
    // The look mode's own exit state has no routine: the zone-follow state
    // takes the camera back.
    AI_AITrackSet(2, AI_pst_FunctionOfKey(Camera_C_Key_Camera_ZoneFollow));
}

void fn_RequestHeroCloseUp(OBJ_tdst_GameObject* camera)
{
    SCR_tdst_ProcGuard g(camera);
    OBJ_tdst_GameObject* hero = SCR_pst_ObjectOfKey(Hero_C_Object);
    if (!g || !hero)
        return;
    int32_t allowed = 0, free = 0;
    fn_bHeroAllowsShot(hero, &allowed);
    fn_bCanStartScriptedShot(g.pst_Object, &free);
    // Both the hero and the camera must agree. Since both answers start at 0, a procedure that
    // writes nothing counts as a refusal.
    if (!allowed || !free)
        return;
    CAM_INT(g.Vars(), "mb_ScriptedShot") = 1;
    CAM_INT(g.Vars(), "mi_ScriptedShotKind") = ShotKindHero;
    // Control taken here is given back by fn_EndScriptedShot in its case for this kind.
    fn_SetPlayerControl(hero, 0);
}

void fn_RequestHoldSequence(OBJ_tdst_GameObject* camera, int32_t kind)
{
    // Other kinds are ignored without a sign to the caller. Unlike the hero close-up, this one
    // neither asks the hero nor takes the player's control.
    if (kind != ShotKindHold)
        return;
    SCR_tdst_ProcGuard g(camera);
    if (!g)
        return;
    int32_t free = 0;
    fn_bCanStartScriptedShot(g.pst_Object, &free);
    if (!free)
        return;
    CAM_INT(g.Vars(), "mb_ScriptedShot") = 1;
    CAM_INT(g.Vars(), "mi_ScriptedShotKind") = ShotKindHold;
}

void fn_bHeroShotOver(OBJ_tdst_GameObject* camera, int32_t* out)
{
    SCR_tdst_ProcGuard g(camera);
    *out =
        g && CAM_INT(g.Vars(), "mb_ScriptedShot") && CAM_INT(g.Vars(), "mi_ScriptedShotKind") == ShotKindHero ? 0 : 1;
}

// Undoes what the kind of shot changed: the first group puts the view back, kinds 3 to 6 only end
// the slow motion, and the hero kind does both and returns control. Kinds without a case, the hold
// kind among them, have just mb_ShotRestore cleared. Done is 1 on every path.
void fn_EndScriptedShot(OBJ_tdst_GameObject* camera, int32_t* done)
{
    *done = 1;
    SCR_tdst_ProcGuard g(camera);
    if (!g)
        return;
    char* v = g.Vars();
    OBJ_tdst_GameObject* self = g.pst_Object;
    OBJ_tdst_GameObject* hero = SCR_pst_ObjectOfKey(Hero_C_Object);
    CAM_INT(v, "mb_ShotRestore") = 0;
    switch (CAM_INT(v, "mi_ScriptedShotKind"))
    {
    case 1:
    case 2:
    case 7:
    case 9:
        AI_GFXSetScreenEffect(self, ScreenEffectSaved, 0, 0, 0.0f);
        RestoreSavedPlacement(self, v);
        fn_ResetControlState(hero);
        break;
    case 3:
    case 4:
    case 5:
    case 6:
        fn_StopCameraSlowMotion(self);
        break;
    case ShotKindHero:
        fn_StopCameraSlowMotion(self);
        fn_SetPlayerControl(hero, 1);
        AI_GFXResetEffect1023(self, 0xffffff, 0.2f, 0.3f, 0.0f);
        AI_SNDPlay(self, SOUND_C_GroupEffects, static_cast<SoundEventEditorId>(ShotEndSound));
        RestoreSavedPlacement(self, v);
        // While this flag is set, fn_bClampDistance also enforces its lower limit.
        CAM_INT(v, "mb_SnapPlacement") = 1;
        break;
    default:
        break;
    }
}

void fn_StartObjectShot(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject* object, float duration, int32_t parameter,
                        int32_t option)
{
    SCR_tdst_ProcGuard g(camera);
    OBJ_tdst_GameObject* target = AI_ActorCodeToObject(object);
    if (!g || !target)
        return;
    char* v = g.Vars();
    AI_OBJGetPos(target, &CAM_VEC(v, "mv_ShotPos"));
    CAM_INT(v, "mi_ShotOption") = option;
    const AI_tdst_Instance* instance = AI_ActorCodeToInstance(target);
    AI_tdst_Model* zoneModel = SCR_pst_ModelOfKey(Camera_C_ZoneModel);
    // The target's model decides how it is read. A zone gives a look point to aim at, while
    // another object gives its own sight and up vector.
    if (instance && zoneModel && instance->pst_Model.Get() == zoneModel)
    {
        MATH_tdst_Vector look{};
        fnv_GetZoneLookPoint(target, &look);
        OBJ_tdst_GameObject* current = AI_ActorCodeToObject(CAM_OBJ(v, "mg_Zone").Get());
        const uint32_t far = CameraZone_Var("mv_LookOffsetFar").ul_Offset;
        // The offset comes from the camera's current zone, not from the target zone. Its three
        // floats lie in a row, 4 bytes apart.
        look.x += Cam_f_VarAt(current, far);
        look.y += Cam_f_VarAt(current, far + 4);
        look.z += Cam_f_VarAt(current, far + 8);
        const MATH_tdst_Vector from = CAM_VEC(v, "mv_ShotPos");
        const MATH_tdst_Vector dir{look.x - from.x, look.y - from.y, look.z - from.z};
        // The direction runs from the shot's position to the shifted look point, so mv_ShotPos
        // must be filled before this.
        AI_MATHVecNormalize(&dir, &CAM_VEC(v, "mv_ShotDir"));
        fnf_GetZoneFocal(target, &CAM_FLOAT(v, "mf_ShotFocal"));
        CAM_OBJ(v, "mo_LetterboxSource") = target;
    }
    else
    {
        AI_OBJGetSight(target, &CAM_VEC(v, "mv_ShotDir"));
        AI_OBJGetUp(target, &CAM_VEC(v, "mv_ShotUp"));
        fnf_GetPathFocal(target, &CAM_FLOAT(v, "mf_ShotFocal"));
        // Cleared so that a zone left over from an earlier shot is not taken as the source of this
        // one.
        CAM_OBJ(v, "mo_LetterboxSource") = nullptr;
    }
    StartShot(g.pst_Object, v, duration, parameter, ShotModeObject);
}

void fn_StartFixedShot(OBJ_tdst_GameObject* camera, float duration, int32_t parameter, int32_t mode, int32_t option)
{
    SCR_tdst_ProcGuard g(camera);
    if (!g)
        return;
    char* v = g.Vars();
    MATH_tdst_Vector up{};
    AI_OBJGetUp(g.pst_Object, &up);
    // The camera's up vector is kept in its own axes, next to the world vertical in mv_ShotUp. No
    // position or sight is stored here: the shot begins from the camera as it stands.
    AI_MATHVecWorldToLocal(g.pst_Object, &up, &CAM_VEC(v, "mv_ShotUpLocal"));
    CAM_VEC(v, "mv_ShotUp") = Up;
    CAM_INT(v, "mi_ShotOption") = option;
    StartShot(g.pst_Object, v, duration, parameter, mode);
}

void fn_bHasTargets(OBJ_tdst_GameObject* camera, int32_t* out)
{
    SCR_tdst_ProcGuard g(camera);
    *out = g && CAM_INT(g.Vars(), "mi_TargetCount") != 0 ? 1 : 0;
}

void fn_bInFight(OBJ_tdst_GameObject* camera, int32_t* out)
{
    // Targets alone are enough. Without any, the camera still counts as in a fight while its
    // combat state is the one running on track 2.
    fn_bHasTargets(camera, out);
    SCR_tdst_ProcGuard g(camera);
    AI_tdst_Function* fight = AI_pst_FunctionOfKey(Camera_C_Key_Camera_Combat);
    if (g && !*out && fight && AI_AITrackIs(2, fight))
        *out = 1;
}

void fn_ToggleAltSide(OBJ_tdst_GameObject* camera)
{
    SCR_tdst_ProcGuard g(camera);
    // Any nonzero value turns to 0, so the flag is 0 or 1 after the call.
    if (g)
        CAM_INT(g.Vars(), "mb_AltSide") = CAM_INT(g.Vars(), "mb_AltSide") ? 0 : 1;
}

void fn_ClearShotCue(OBJ_tdst_GameObject* camera)
{
    SCR_tdst_ProcGuard g(camera);
    if (g)
        CAM_INT(g.Vars(), "mb_ShotCue") = 0;
}

// Lets the sound listener follow no object.
int32_t st_Camera_ReleaseListener()
{
    AI_SNDSetListenerObject(nullptr);
    AI_SNDSetListenerOrientationObject(nullptr);
    return AI_C_Code_CompiledEnd;
}

int32_t Camera_OnCallback6()
{
    return st_Camera_ReleaseListener();
}
