// The way back to the latest checkpoint after a death: the Global's
// transition, the return itself, the hero's reset, and the start positions
// and screen reset that complete it.
#include "AIcompiled.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_gfx.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objhier.h"
#include "AIfunctions_prt.h"
#include "AIlog.h"
#include "AItime.h"
#include "GameFlowKeys.h"
#include "GameFlowPrivate.h"
#include "HeroProcs.h"
#include "HeroVars.h"
#include "AIfunctions_vid.h"
#include "AIfunctions_wor.h"

namespace
{
constexpr float TransitionWait = 0.5f;
// Written into mi_MapRequestFrames by fn_GoToLatestCheckpoint. It has to equal the constant of the
// same name in GameStateMapChange.cpp, because the game-state routine loads only when the count
// equals its own value.
constexpr int32_t MapLoadFrames = 3;
constexpr int32_t GeneratorStopped = 0x40000;
constexpr int32_t ScreenEffectBlur = 17;
constexpr int32_t ScreenEffectColour = 4;

consteval const SCR_tdst_Var& HeroVar(std::string_view name)
{
    return Hero_Var(name);
}
} // namespace

// Runs in up to three passes, told apart by mi_TransitionResume and the sign of
// mf_TransitionStart. With a start of 0 or more, one pass sets resume to 1 and waits half a
// second; the next finds resume at 1, clears both and ends. A pass with a negative start returns
// the game to the checkpoint and gives the track back to Global_Main.
int32_t Global_Transition()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* g = GF_pc_CurrentVars();
    if (!self || !g)
        return AI_C_Code_CompiledEnd;
    int32_t& resume = GF_INT(g, GlobalVar, "mi_TransitionResume");
    float& start = GF_FLOAT(g, GlobalVar, "mf_TransitionStart");
    if (resume == 1)
    {
        resume = 0;
        start = -1.0f;
        return AI_C_Code_CompiledEnd;
    }
    // Drops input from before the return to the checkpoint, so that no old press time or stick
    // value is read afterwards.
    fn_ResetPadState(self);
    EmptyRoutine("Global: transition");
    EmptyRoutine("Global: transition started at %f", static_cast<double>(start));
    if (start >= 0.0f)
    {
        resume = 1;
        return AI_TIMEWait(TransitionWait);
    }
    AI_GFXSetIntParam(self, GameFlow_C_FadeCloseId, GameFlow_C_FadeColour, GameFlow_C_Black);
    fn_GoToLatestCheckpoint(self);
    AI_AITrackCurChange(AI_pst_FunctionOfKey(GameFlow_C_Key_Global_Main));
    return AI_C_Code_CompiledEnd;
}

// Chooses between two ways back. If the checkpoint lies in the current map, or none is recorded
// (-1), it only asks Global_Main to re-initialise the world. Otherwise it leaves a map request for
// GameState_MapChange and moves the main actors to the worlds they wait in. The hero is reset in
// both cases.
void fn_GoToLatestCheckpoint(OBJ_tdst_GameObject* global)
{
    SCR_tdst_ProcGuard guard(global);
    char* g = guard.Vars();
    if (!g)
        return;
    char* state = GF_pc_StateVars();
    const int32_t checkpointMap = state ? GF_INT(state, StateVar, "mi_CheckpointMap") : -1;
    EmptyRoutine("Actor Death. Go to the latest checkpoint");
    EmptyRoutine("map 0x%08x", static_cast<uint32_t>(checkpointMap));

    AI_WOREnableObjects(0, -1);
    if (OBJ_tdst_GameObject* camera = GF_pst_Object(GameFlow_C_CameraManagerKey))
        AI_OBJDetachFromFather(camera);
    AI_GFXDeleteDynamicEffects(guard.pst_Object);
    OBJ_tdst_GameObject* hero = GF_pst_Object(Hero_C_Object);
    if (hero)
        fn_ResetHeroAfterDeath(hero);
    if (!state)
        return;

    if (checkpointMap == -1 || checkpointMap == GF_INT(state, StateVar, "mi_CurrentMap"))
    {
        // Global_Main clears this request and re-initialises the world when it next runs. The
        // return keeps the map request, the equipment change and the movie below out of this case.
        GF_INT(state, StateVar, "mi_ReinitRequest") = 1;
        return;
    }
    EmptyRoutine("ChangeMap will occur");
    GF_INT(state, StateVar, "mi_RequestedMap") = checkpointMap;
    // The count starts at its limit, so GameState_MapChange loads on its next run instead of
    // counting up from 0 first.
    GF_INT(state, StateVar, "mi_MapRequestFrames") = MapLoadFrames;
    if (hero)
    {
        fn_SetHeroEquipment(hero, nullptr, -1);
        AI_OBJSetWorldFromObject(hero, GF_pst_Object(GameFlow_C_HeroWorldObject));
    }
    if (OBJ_tdst_GameObject* companion = AI_AIGetMainActor(1))
        AI_OBJSetWorldByKey(companion, GameFlow_C_CompanionWorldKey);
    const int32_t cinematic = GF_INT(g, GlobalVar, "mi_ReinitCinematic");
    // -1 stands for no movie. A movie plays only when the map changes, as the other case has
    // already returned.
    if (cinematic != -1)
    {
        EmptyRoutine("-= Play video cin before reinit =-");
        EmptyRoutine("%d", cinematic);
        AI_VIDPlayMovie(1, cinematic, 1, 0);
    }
}

// Takes the hero out of whatever held it at death: its world, its father object, the hang object
// and the slow-motion effect. The early return on missing variables leaves the hero untouched.
void fn_ResetHeroAfterDeath(OBJ_tdst_GameObject* hero)
{
    SCR_tdst_ProcGuard guard(hero);
    char* h = guard.Vars();
    if (!h)
        return;
    OBJ_tdst_GameObject* self = guard.pst_Object;
    AI_OBJSetWorldFromObject(self, GF_pst_Object(GameFlow_C_HeroWorldObject));
    AI_OBJDetachFromFather(self);
    fn_TransitionToMovement(self, 0, -2, 0, 0);
    GF_INT(h, HeroVar, "mi_HandedOver") = 0;
    GF_INT(h, HeroVar, "mi_Settled") = 1;
    GF_OBJ(h, HeroVar, "mo_HangObject") = nullptr;
    int32_t& slowMotion = GF_INT(h, HeroVar, "mi_SlowMotionEffectId");
    if (slowMotion != -1)
    {
        AI_GFXSetIntParam(self, slowMotion, GameFlow_C_RewindEffectState, 2);
        // Forgetting the id keeps a second reset from writing to an effect that this one has
        // already ended.
        slowMotion = -1;
    }
    fn_ResetHeroEffectState(self);
    fn_SetHeroEffectLevel(self, 0.0f);
    if (OBJ_tdst_GameObject* generator = GF_pst_Object(Hero_C_ParticleObject))
        AI_OBJGeneratorSetFlags(generator, GeneratorStopped, 0);
}

// Puts main actor 0 or 1 at this object's position and facing, but only when the object is armed
// and mi_StartCheckpoint is -1, so a start from a checkpoint keeps its own placement.
int32_t StartPosition()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = GF_pc_CurrentVars();
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    char* state = GF_pc_StateVars();
    const int32_t which = GF_Ref<int32_t>(v, SCR_Var(StartPosition_Vars, "mi_MainActor"));
    // An index other than 0 or 1 gives null, which skips the placement below.
    OBJ_tdst_GameObject* actor = which == 0 || which == 1 ? AI_AIGetMainActor(which) : nullptr;
    if (GF_Ref<int32_t>(v, SCR_Var(StartPosition_Vars, "mi_Armed")) && state &&
        GF_INT(state, StateVar, "mi_StartCheckpoint") == -1 && actor)
    {
        MATH_tdst_Vector at;
        MATH_tdst_Vector sight;
        constexpr MATH_tdst_Vector Up = {0.0f, 0.0f, 1.0f};
        AI_OBJSetPos(actor, AI_OBJGetPos(self, &at));
        AI_OBJSetSightAndUp(actor, AI_OBJGetSight(self, &sight), &Up);
        AI_OBJSetHidden(actor, 0);
        AI_OBJSetInactive(actor, 0);
        AI_OBJSetWorldFromObject(actor, self);
    }
    // Done whether or not an actor was placed, so the start position drops out after one run.
    AI_OBJSetInactive(self, 1);
    return AI_C_Code_CompiledEnd;
}

int32_t ScreenReset()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    AI_WORSetLetterbox(0.0f);
    // These three values are the ones FadeSequence in Global_Model.cpp restores at its end; a
    // change to one place has to be made in the other.
    AI_GFXSetScreenEffect(self, GameFlow_C_ScreenEffectFade, 1, 5, 128.0f);
    AI_GFXSetScreenEffect(self, GameFlow_C_ScreenEffectFade, 1, 7, 4.0f);
    AI_GFXSetScreenEffect(self, GameFlow_C_ScreenEffectFade, 1, 0, 1.0f);
    AI_GFXSetScreenEffect(self, ScreenEffectBlur, 0, 0, 0.0f);
    AI_GFXSetScreenEffect(self, ScreenEffectColour, 0, 0, 0.0f);
    EmptyRoutine("Screen reset");
    EmptyRoutine("Screen reset: letterbox and screen effects off");
    return AI_C_Code_CompiledEnd;
}
