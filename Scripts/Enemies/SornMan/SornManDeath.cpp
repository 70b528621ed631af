// A SornMan cut in two and its death effects: the cut-down state that
// copies the body and lets each half hide the other's bones, fall and
// dissolve; the body shapes; the slice beam along the cut; the dissolve of
// the copied half; the death particles by hit channel; the quick death of
// an actor that lost the ground; the deactivation and the clean-up of the
// objects attached to the actor.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_gro.h"
#include "AIfunctions_math.h"
#include "AIfunctions_mdf.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objcreate.h"
#include "AIfunctions_objhier.h"
#include "AIfunctions_prt.h"
#include "AIfunctions_snd.h"
#include "AIfunctions_vcr.h"
#include "AIinterp.h"
#include "AIobject.h"
#include "CameraProcs.h"
#include "CombatManager.h"
#include "GameFlowManagers.h"
#include "OBJstruct.h"
#include "SCRbuiltins.h"
#include "SCRresolve.h"
#include "SornManActs.h"
#include "SornManKeys.h"
#include "SornManNeighbours.h"
#include "SornManPrivate.h"
#include "SornManProcs.h"

#include <cmath>

namespace
{
// The result of AI_OBJDestroy that lets the clean-up go on. Any other code is passed straight back
// to the caller.
constexpr int32_t Proceed = 1000;
constexpr int32_t Generators = 23;
// The set table is laid out by rows, six sets to a row, so one set's entries lie six places apart.
constexpr uint32_t ShapeSets = 6;
constexpr uint32_t ShapeRows = 4;
constexpr uint32_t ShapeBones = 25;
constexpr uint32_t SliceSound = 0xf0030108;
constexpr int32_t SoundGroup = 2;
// In radians, this is 90 degrees.
constexpr float HalfTurn = 1.570796f;
constexpr float BeamLife = 0.45f;
constexpr float SliceDissolveTime = 10.2f;
constexpr float RemovalDelay = 15.0f;

// Gives a state function, which has no parameters, its object and variables. Test it before use:
// both must be present.
struct State
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = SM_pc_Enter();
    explicit operator bool() const { return self && v; }
};

bool HeroPowerOn()
{
    OBJ_tdst_GameObject* manager = SM_pst_Ref(SM_C_RefCombatManager);
    return manager && fn_bIsHeroPowerActive(manager);
}

void MissingBone(OBJ_tdst_GameObject* self)
{
    SM_Report("AI Error: The Shape doed not owned the channel wanted", self);
}

// One half's part of the split: the set it hides, its two pelvis layers
// switched off, its action and its dissolve mode.
struct Half
{
    // Set is the group of bones this half hides, which are the ones the other half shows.
    int32_t Set, LayerA, LayerB, Action, Mode;
};
struct Split
{
    Half Actor, Copy;
};

bool SplitOf(int32_t kind, Split& out)
{
    // Kinds 1 and 2 split alike. Kinds 3 and 5 share their sets, layers and modes and differ only
    // in the two actions. Kind 4 does not exist, and on false out is left untouched.
    switch (kind)
    {
    case 1:
    case 2:
        out = {{1, 11, 12, 75, 2}, {0, 9, 10, 2, 1}};
        return true;
    case 3:
        out = {{3, 11, 9, 76, 4}, {2, 12, 10, 3, 3}};
        return true;
    case 5:
        out = {{3, 11, 9, 74, 4}, {2, 12, 10, 1, 3}};
        return true;
    default:
        return false;
    }
}

void DissolveAt(char* v, OBJ_tdst_GameObject* pelvis, int32_t mode)
{
    if (!pelvis || !SM_INT("mb_UsesDissolve"))
        return;
    // The dissolve is placed at the pelvis but along the world axes, not the body's own.
    // Transform, mode and flag are set before the trigger starts it.
    MATH_tdst_Vector at = SM_st_Pos(pelvis);
    MATH_tdst_Vector x = {1, 0, 0}, y = {0, 1, 0}, z = {0, 0, 1};
    AI_MDFTextureDissolveSetTransform(pelvis, 0, 0, &at, &x, &y, &z);
    AI_MDFTextureDissolveSetMode(pelvis, 0, mode);
    AI_MDFTextureDissolveSetFlag(pelvis, 0, 2, 1);
    AI_MDFTextureDissolveTrigger(pelvis, 0, 0);
}

// The first step of the cut: makes the hidden copy, prepares both bodies and starts the beam, but
// splits nothing yet. Most later work tests for the copy, because the actor can also be cut down
// alone.
void SetUp(OBJ_tdst_GameObject* self, char* v)
{
    SM_INT("mi_BehaviorBit") = 64;
    fn_CountCutDownActor(SM_pst_Ref(SM_C_RefCombatManager));
    const int32_t kind =
        SornMan_i_CutKind(SM_INT("mi_BehaviorWord") & 0xffff, SM_VEC("mv_Sight"), SM_VEC("mv_AttackerDir"));
    SM_INT("mi_ReactionParam") = kind;
    if (SM_OBJ("mo_SliceCopy"))
        SM_Report("AI Error: Slice copy already made", self);
    MATH_tdst_Vector pos = SM_VEC("mv_Position");
    // Without a template there is nothing to copy: the actor is cut down
    // alone (a copy of nothing would be made from no object).
    OBJ_tdst_GameObject* slice = SM_OBJ("mo_SliceTemplate");
    if (!slice)
        SM_Report("AI Error: No slice template", self);
    OBJ_tdst_GameObject* copy = slice ? AI_OBJCreateCopy(slice, &pos, SM_OBJ("mo_Self")) : nullptr;
    SM_OBJ("mo_SliceCopy") = copy;
    OBJ_tdst_GameObject* copyPelvis = nullptr;
    if (copy)
    {
        AI_OBJSetMatrixFromObject(copy, SM_OBJ("mo_Self"));
        AI_COLSetZonePrevPosition(copy, &pos);
        // The copy stays hidden until SplitNow has removed its unwanted bones, so two whole bodies
        // never show at once.
        AI_OBJSetHidden(copy, 1);
        AI_OBJMoveToDefaultWorld(copy);
        AI_OBJSetTypeBits(copy, 2, 0);
        copyPelvis = AI_ACTGetBone(copy, 3);
    }
    SM_OBJ("mo_SliceCopyPelvis") = copyPelvis;
    // Must run before the values set below, since it writes some of the same ones.
    fn_SetupSliceDissolve(self, copyPelvis);
    fn_StartSliceBeam(self, kind);
    OBJ_tdst_GameObject* pelvis = SM_OBJ("mo_DissolveObject");
    if (copyPelvis)
    {
        // Replaces the 2.5 that fn_SetupSliceDissolve may just have written to value 11.
        AI_MDFTextureDissolveSetValue(copyPelvis, 0, 11, 0.0f);
        AI_MDFTextureDissolveSetValue(copyPelvis, 0, 3, fn_GetTimeFactorRemaining(self));
        AI_MDFTextureDissolveSetValue(copyPelvis, 0, 2, 0.0f);
        AI_MDFTextureDissolveSetMode(copyPelvis, 0, 0);
        AI_MDFTextureDissolveTrigger(copyPelvis, 0, 1);
        if (pelvis)
            AI_GROCopyVisualSettings(copyPelvis, pelvis);
        AI_MDFEnableByType(copyPelvis, Generators, -1, 1);
    }
    if (pelvis)
        AI_MDFEnableByType(pelvis, Generators, -1, 1);
    AI_VCRRemoveObject(self);
    // The rewind history is left alone while the hero's power is active.
    if (!HeroPowerOn())
        fn_CutRewindHistory(SM_pst_Ref(SM_C_RefRewindManager), 2.0f);
    AI_SNDPlay(self, SoundGroup, static_cast<int32_t>(SliceSound));
    AI_MDFEnableByType(self, 24, -1, 1);
    if (copyPelvis)
    {
        // The order matters: the copy's pelvis takes the actor's material, clones it, and only
        // then are its bones tied to the clone. SplitNow can then switch layers off on one half
        // without touching the other.
        if (pelvis)
            AI_GROShareMaterial(copyPelvis, pelvis);
        AI_GROCloneMaterial(copyPelvis);
        fn_ShareBoneMaterials(self, copy, copyPelvis);
    }
    // The last actor left to its spawner also sets the camera flag.
    if (OBJ_tdst_GameObject* spawner = SM_OBJ("mo_Spawner"))
        if (fn_iGetRemainingCount(spawner) == 1)
            fn_SetLastEnemyCameraFlag(SM_pst_Ref(SM_C_RefCameraManager));
    if (copy)
    {
        // The copy takes the actor's frame and time factor, so both halves are in the same pose
        // and run at the same speed when they part.
        AI_ACTSetAction(copy, 0);
        AI_ACTSetPlayerFrame(copy, 0, AI_ACTGetPlayerFrame(self, 0), 3);
        if (char* cv = SM_pc_Vars(copy))
            SM_Ref<float>(cv, SornMan_Var("mf_TimeFactor")) = SM_FLOAT("mf_TimeFactor");
    }
    SM_INT("mi_SliceStep") = 2;
}

void SplitNow(OBJ_tdst_GameObject* self, char* v)
{
    const int32_t kind = SM_INT("mi_ReactionParam");
    OBJ_tdst_GameObject* copy = SM_OBJ("mo_SliceCopy");
    OBJ_tdst_GameObject* pelvis = SM_OBJ("mo_DissolveObject");
    OBJ_tdst_GameObject* copyPelvis = SM_OBJ("mo_SliceCopyPelvis");
    Split s{};
    // An unknown kind still moves on to step 3 and shows the copy; the halves just get action -1
    // and no bones are hidden.
    if (!SplitOf(kind, s))
    {
        SM_Report("AI Error: Unknown cut kind", self);
        fn_SetCombatAction(self, -1);
        if (copy)
            AI_ACTSetAction(copy, -1);
    }
    else
    {
        fn_HideShapeBones(self, s.Actor.Set, self);
        // Without a copy this call reports the missing object and returns, and the actor goes on
        // alone.
        fn_HideShapeBones(self, s.Copy.Set, copy);
        if (pelvis)
        {
            AI_GROEnableMaterialLayer(pelvis, s.Actor.LayerA, 0, 0);
            AI_GROEnableMaterialLayer(pelvis, s.Actor.LayerB, 0, 0);
        }
        if (copyPelvis)
        {
            AI_GROEnableMaterialLayer(copyPelvis, s.Copy.LayerA, 0, 0);
            AI_GROEnableMaterialLayer(copyPelvis, s.Copy.LayerB, 0, 0);
        }
        fn_SetCombatAction(self, s.Actor.Action);
        if (copy)
            AI_ACTSetAction(copy, s.Copy.Action);
        DissolveAt(v, pelvis, s.Actor.Mode);
        DissolveAt(v, copyPelvis, s.Copy.Mode);
    }
    SM_FLOAT("mf_SliceTime") = SM_f_Now();
    // Shown only now, after its bones are hidden and its action is set.
    if (copy)
        AI_OBJSetHidden(copy, 0);
    SM_INT("mi_SliceStep") = 3;
}
} // namespace

int32_t SornMan_i_CutKind(int32_t behaviourId, const MATH_tdst_Vector& sight, const MATH_tdst_Vector& toAttacker)
{
    // These behaviours give kind 3 whatever the directions are.
    switch (behaviourId)
    {
    case 25:
    case 76:
    case 120:
    case 121:
    case 122:
        return 3;
    default:
        break;
    }
    const float d = SM_f_Dot(sight, toAttacker);
    // 0.866025 is the cosine of 30 degrees, so with unit vectors an attacker within 30 degrees of
    // straight ahead or behind gives kind 5. Otherwise the sign decides: -0.4 gives 1, while 0.4
    // and 0 give 2.
    if (std::fabs(d) > 0.866025f)
        return 5;
    return d < 0.0f ? 1 : 2;
}

int32_t st_SornMan_Sliced()
{
    State st;
    if (!st)
        return AI_C_Code_CompiledEnd;
    OBJ_tdst_GameObject* self = st.self;
    char* v = st.v;
    // A reference into the actor's variables: assigning step stores the progress for the next run.
    // Each run handles one step and ends.
    int32_t& step = SM_INT("mi_SliceStep");
    // Both 0 and 1 count as not yet set up.
    if (step <= 1)
    {
        SetUp(self, v);
        return AI_C_Code_CompiledEnd;
    }
    if (step == 2)
    {
        SplitNow(self, v);
        return AI_C_Code_CompiledEnd;
    }
    if (step == 3)
    {
        if (OBJ_tdst_GameObject* pelvis = SM_OBJ("mo_DissolveObject"))
        {
            const float progress = AI_MDFTextureDissolveGetValue(pelvis, 0, 12);
            // Happens once: clearing mb_UsesDissolve keeps later runs from resetting the time
            // factors again. The progress is still read after that.
            if (SM_INT("mb_UsesDissolve") == 1 && progress >= 0.75f)
            {
                fn_ResetTimeFactors(self);
                SM_INT("mb_UsesDissolve") = 0;
            }
            if (progress == 1.0f)
            {
                AI_COLChangeZoneFlags(self, 32, 0);
                step = 4;
            }
        }
        // The end of the animation also finishes the state, so it cannot hang when there is no
        // pelvis or the dissolve never completes.
        if (AI_ANIIsMainPlayerDone(self))
            step = 4;
        return AI_C_Code_CompiledEnd;
    }
    // Reached one run after step became 4, so the actor is deactivated in a run of its own.
    fn_Deactivate(self, 0);
    return AI_C_Code_CompiledEnd;
}

void fn_ShareBoneMaterials(OBJ_tdst_GameObject* sornMan, OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* source)
{
    SM_ENTER(sornMan, );
    if (!object)
        return;
    for (uint32_t i = 0; i < ShapeBones; i++)
    {
        // Zero or a negative id marks an empty place in the table and is skipped without a report.
        const int32_t id = SM_INT("mi_ShapeBones", i);
        if (id <= 0)
            continue;
        if (OBJ_tdst_GameObject* bone = AI_ACTGetBone(object, id))
            AI_GROShareMaterial(bone, source);
        else
            MissingBone(self);
    }
}

// At init: the pelvis gets a material of its own, which the shape bones
// share, so a dissolve or a cut of this actor leaves the others whole.
void fn_PrepareBodyShapes(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    OBJ_tdst_GameObject* pelvis = SM_OBJ("mo_DissolveObject");
    if (pelvis)
        AI_GROCloneMaterial(pelvis);
    fn_ShareBoneMaterials(self, self, pelvis);
}

void fn_HideShapeBones(OBJ_tdst_GameObject* sornMan, int32_t set, OBJ_tdst_GameObject* object)
{
    SM_ENTER(sornMan, );
    // Sets 0-5 exist: anything else would read past the table.
    if (set < 0 || set >= static_cast<int32_t>(ShapeSets))
    {
        SM_Report("AI Error: Invalid Shape Selection", self);
        return;
    }
    if (!object)
    {
        SM_Report("AI Error: Invalid Source Object", self);
        return;
    }
    for (uint32_t row = 0; row < ShapeRows; row++)
    {
        // Set 2, for example, reads entries 2, 8, 14 and 20.
        const int32_t id = SM_INT("mi_ShapeSets", row * ShapeSets + static_cast<uint32_t>(set));
        if (id <= 0)
            continue;
        if (OBJ_tdst_GameObject* bone = AI_ACTGetBone(object, id))
            AI_OBJSetHidden(bone, 1);
        else
            MissingBone(self);
    }
}

void fn_StartSliceBeam(OBJ_tdst_GameObject* sornMan, int32_t kind)
{
    SM_ENTER(sornMan, );
    // Only reported: the pointer is replaced below all the same.
    if (SM_OBJ("mo_SliceBeam"))
        SM_Report("AI Error: Slice Beam already used", self);
    if (kind != 1 && kind != 2 && kind != 3 && kind != 5)
        return;
    // The beam is looked up by key, not created here. The result is stored even when null, so an
    // old pointer does not linger.
    OBJ_tdst_GameObject* beam = SCR_pst_ObjectOfKey(SornMan_C_SliceBeamKey);
    SM_OBJ("mo_SliceBeam") = beam;
    if (!beam)
        return;
    if (OBJ_tdst_GameObject* bone = SM_OBJ("mo_BeamBone"))
        AI_OBJSetMatrixFromObject(beam, bone);
    // A horizontal cut lays the beam on its side.
    if (kind == 1 || kind == 2)
    {
        // Only this turn tells kinds 1 and 2 from kinds 3 and 5, whose beam keeps the bone's
        // orientation.
        const MATH_tdst_Vector angles = {0, HalfTurn, 0};
        AI_OBJRotateLocal(beam, &angles);
    }
    // Parameters 10 and 0 start at zero because SM_UpdateSliceBeam ramps them up from there.
    AI_MDFParticleGeneratorSetParam(beam, 0, 10, 0.0f);
    AI_MDFParticleGeneratorSetParam(beam, 0, 0, 0.0f);
    AI_MDFParticleGeneratorSetParam(beam, 0, 3, 0.2f);
    AI_MDFEnableByType(beam, Generators, -1, 0);
    // The stamp is also the running flag: zero means no beam is active, and the update returns at
    // once.
    SM_FLOAT("mf_SliceBeamTime") = SM_f_Now();
}

void SM_UpdateSliceBeam([[maybe_unused]] OBJ_tdst_GameObject* self, char* v)
{
    if (SM_FLOAT("mf_SliceBeamTime") == 0.0f)
        return;
    OBJ_tdst_GameObject* beam = SM_OBJ("mo_SliceBeam");
    const float t = SM_f_Now() - SM_FLOAT("mf_SliceBeamTime");
    const auto set = [&](int32_t n, float value) {
        if (beam)
            AI_MDFParticleGeneratorSetParam(beam, 0, n, value);
    };
    // Parameters 10 and 0 rise together: at 0.075 s, half way, they are 0.125 and 1. They are then
    // held at 0.25 and 2 until 0.2 s.
    if (t < 0.15f)
    {
        set(10, t / 0.15f * 0.25f);
        set(0, t / 0.15f * 2.0f);
    }
    else if (t < 0.2f)
    {
        set(10, 0.25f);
        set(0, 2.0f);
    }
    else if (t < BeamLife)
    {
        set(0, (t - 0.2f) / 0.2f * 2.0f + 2.0f);
        // Parameter 0 keeps growing from 2 while the fade starts later. At 0.35 s parameter 0 is
        // 3.5, u is 0.5, parameter 10 has dropped to 0.125 and parameter 3 has risen to 0.45.
        if (t > 0.3f)
        {
            const float u = (t - 0.3f) / 0.1f;
            set(10, (1.0f - u) * 0.25f);
            set(3, u * 0.5f + 0.2f);
        }
    }
    else
    {
        if (beam)
            AI_MDFEnableByType(beam, Generators, -1, 1);
        // Cleared even if the beam object is missing, so the update does not keep running.
        SM_FLOAT("mf_SliceBeamTime") = 0.0f;
    }
}

void fn_UpdateSliceBeam(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    SM_UpdateSliceBeam(self, v);
}

void fn_StopSliceBeam(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    // Ends the beam early, whatever its phase. Clearing the stamp matters as much as the
    // switch-off, or the next update would set the parameters again.
    if (OBJ_tdst_GameObject* beam = SM_OBJ("mo_SliceBeam"))
    {
        AI_MDFParticleGeneratorSetParam(beam, 0, 10, 0.0f);
        AI_MDFParticleGeneratorSetParam(beam, 0, 0, 0.0f);
        AI_MDFEnableByType(beam, Generators, -1, 1);
    }
    SM_FLOAT("mf_SliceBeamTime") = 0.0f;
}

void fn_SetupSliceDissolve(OBJ_tdst_GameObject* sornMan, OBJ_tdst_GameObject* bone)
{
    SM_ENTER(sornMan, );
    if (!bone)
        return;
    // Applies only to a bone whose identity flags carry 0x2000; both ends of the range are
    // included.
    if (SM_INT("mb_EffectChannels") == 1 && (bone->ul_IdentityFlags & 0x2000))
        for (int32_t i = SM_INT("mi_SliceGeneratorFirst"); i <= SM_INT("mi_SliceGeneratorLast"); i++)
            AI_MDFEnableByType(bone, Generators, i, 1);
    if (!SM_INT("mb_UsesDissolve"))
        return;
    // Comes after the loop above, so entry 0 ends with this setting even when the range contains
    // it.
    AI_MDFEnableByType(bone, Generators, 0, 0);
    // Pairs of value number and value, with the number cast back to an integer below. Value 9 is
    // drawn at random, so it differs from one cut to the next.
    const float values[][2] = {{0, 0.5f}, {1, 10.0f}, {7, 1.8f}, {8, 2.7f}, {9, AI_MATHRandomFloat(0.0f, 2.0f)},
                               {6, 3.0f}, {5, 7.0f},  {10, 0.3f}, {11, 2.5f}};
    for (const auto& pv : values)
        AI_MDFTextureDissolveSetValue(bone, 0, static_cast<int32_t>(pv[0]), pv[1]);
    AI_MDFTextureDissolveSetFlag(bone, 0, 0, 1);
    fn_SetClampedDissolveBand(self, bone, SliceDissolveTime);
    AI_GROEnableMaterialLayer(bone, 1, 0, 1);
}

void fn_SpawnDeathParticles(OBJ_tdst_GameObject* sornMan, int32_t channel)
{
    SM_ENTER(sornMan, );
    MATH_tdst_Vector x{}, u{};
    AI_OBJGetHorizontal(self, &x);
    AI_OBJGetUp(self, &u);
    const MATH_tdst_Vector s = SM_VEC("mv_Sight");
    const MATH_tdst_Vector nx = SM_st_Scale(x, -1.0f), ns = SM_st_Scale(s, -1.0f);
    MATH_tdst_Vector a = x, b = s;
    // The hit channel picks the two horizontal axes given to the particles: these three reverse
    // both, 27 swaps them, 28 swaps and reverses them, and any other keeps them as they are.
    if (channel == 24 || channel == 124 || channel == 125)
        a = nx, b = ns;
    else if (channel == 27)
        a = s, b = x;
    else if (channel == 28)
        a = ns, b = nx;
    // The particles start one unit above the actor's position.
    MATH_tdst_Vector at = SM_st_Add(SM_VEC("mv_Position"), {0, 0, 1.0f});
    // A nonzero teleport delay uses two generators, A and B, instead of the single plain one. A
    // generator that is not found is skipped.
    const bool two = SM_FLOAT("mf_TeleportDelay") != 0.0f;
    const uint32_t keys[2] = {two ? SornMan_C_DeathParticlesKeyA : SornMan_C_DeathParticlesKey,
                              SornMan_C_DeathParticlesKeyB};
    for (uint32_t i = 0; i < (two ? 2u : 1u); i++)
        if (OBJ_tdst_GameObject* g = SCR_pst_ObjectOfKey(keys[i]))
            AI_OBJGeneratorAddElement(g, &at, &a, &b, &u, nullptr);
}

void fn_DieInPlace(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    SM_INT("mi_GuardPoints") = 0;
    SM_INT("mi_LifePoints") = 0;
    SM_FLOAT("mf_RetrieveFall") = 0.0f;
    if (!HeroPowerOn())
        fn_CutRewindHistory(SM_pst_Ref(SM_C_RefRewindManager), 0.3f);
    // A teleporting actor dissolves with action 95, any other plays 87. Either is chosen before
    // fn_Deactivate, which hands over to the death state.
    if (SM_FLOAT("mf_TeleportDelay") > 0.0f)
    {
        fn_SetCombatAction(self, 95);
        fn_StartDissolveDeath(self);
    }
    else
        fn_SetCombatAction(self, 87);
    fn_Deactivate(self, 0);
}

int32_t fn_DestroyAttachedObjects(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, Proceed);
    SM_INT("mi_LifePoints") = 0;
    SM_INT("mi_GuardPoints") = 0;
    if (OBJ_tdst_GameObject* ghost = SM_OBJ("mo_Ghost"))
    {
        // The generator's source is cleared while the ghost still exists; once it is destroyed,
        // the bone pointer can no longer be used.
        if (OBJ_tdst_GameObject* b3 = SM_OBJ("mo_GhostBone3"))
            AI_OBJGeneratorSetSource(b3, nullptr);
        const int32_t code = AI_OBJDestroy(ghost);
        // The pointers are cleared before the code is tested, so an early return leaves none
        // dangling and a second call skips the ghost and goes on to the copy.
        SM_OBJ("mo_Ghost") = nullptr;
        SM_OBJ("mo_GhostBone1") = nullptr;
        SM_OBJ("mo_GhostBone2") = nullptr;
        SM_OBJ("mo_GhostBone3") = nullptr;
        if (code != Proceed)
            return code;
    }
    if (OBJ_tdst_GameObject* copy = SM_OBJ("mo_SliceCopy"))
    {
        const int32_t code = AI_OBJDestroy(copy);
        SM_OBJ("mo_SliceCopy") = nullptr;
        if (code != Proceed)
            return code;
    }
    return Proceed;
}

void fn_Deactivate(OBJ_tdst_GameObject* sornMan, int32_t atOnce)
{
    SM_ENTER(sornMan, );
    // Marks the actor as out of play; fn_CheckFall reads it and does not kill the actor a second
    // time.
    SM_INT("mb_Dormant") = 1;
    const MATH_tdst_Vector zero = {0, 0, 0};
    AI_DYNSetSpeed(self, const_cast<MATH_tdst_Vector*>(&zero));
    AI_COLActivateZones(self, 0, -1);
    AI_COLChangeActiveCobs(self, 0, -1);
    // The body stays visible in two cases: a deactivation at once, or an actor told to keep its
    // body.
    if (atOnce != 1 && !SM_INT("mi_KeepBodyVisible"))
        AI_OBJSetHidden(self, 1);
    AI_MDFEnableByType(self, 6, -1, 1);
    fn_DestroyAttachedObjects(self);
    SM_INT("mi_BehaviorClass") = 64;
    SM_INT("mi_BehaviorBit") = 64;
    SM_INT("mi_SubState") = 6;
    // At once backdates the stamp by 15: at time 100 it becomes 85, so a wait of RemovalDelay
    // counted from it is already over.
    SM_FLOAT("mf_SliceTime") = atOnce == 1 ? SM_f_Now() - RemovalDelay : SM_f_Now();
    // The other tracks are stopped before track 2 is given the death state, which takes over from
    // here.
    AI_AITrackStop(3);
    AI_AITrackStop(1);
    AI_AITrackStop(0);
    AI_AITrackStop(4);
    AI_AITrackSet(2, AI_pst_FunctionOfKey(SornMan_C_Key_SornMan_DeathState));
}

// The combat update asks this of an actor that has had no ground for 10 s.
void fn_CheckFall(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    // An actor already deactivated is left alone, so its death does not start again while it still
    // has no ground.
    if (!SM_INT("mb_Dormant"))
        fn_DieInPlace(self);
}
