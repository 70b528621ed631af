// The hero's initialisation, run after the set-up: the objects placed on
// his bones, the managers he registers with and the start of his tracks.
#include "ActorManager.h"
#include "AIcompiled.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_gro.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_prt.h"
#include "AIfunctions_vcr.h"
#include "AIfunctions_view.h"
#include "AIlog.h"
#include "CombatManager.h"
#include "GameFlowManagers.h"
#include "HeroKeys.h"
#include "HeroPrivate.h"
#include "HeroProcs.h"
#include "SCRbuiltins.h"
#include "SCRguard.h"
#include "SCRresolve.h"
#include "SCRvars.h"

namespace
{
// The enumerators are indexes into g_Refs, so both lists must keep the same order and length. A
// new entry needs its key at the same position in the table.
enum Ref : uint32_t
{
    ExpressionObject,
    ExpressionShadow,
    RayTestObject,
    Item5Object,
    WeaponHolder,
    PowerItemGlow,
    PowerItemEffect,
    ParticleObject,
    HeroObject,
    GameState,
    CombatManager,
    ActorManager,
    SectorManager,
    VcrManager,
};
SCR_tdst_ObjectRef g_Refs[] = {
    {Hero_C_ExpressionObject},  {Hero_C_ExpressionShadow},     {Hero_C_RayTestObject},
    {Hero_C_Item5Object},       {Hero_C_WeaponHolder},         {Hero_C_PowerItemGlow},
    {Hero_C_PowerItemEffect},   {Hero_C_ParticleObject},       {Hero_C_Object},
    {GameFlow_C_GameStateKey},  {Combat_C_ManagerKey},         {Actor_C_ManagerKey},
    {GameFlow_C_SectorManagerKey}, {GameFlow_C_VcrManagerKey},
};
// All three are null until the first Resolve. g_FrameControl also serves as the sign that the
// lookup has succeeded once.
AI_tdst_Function* g_FrameControl = nullptr;
AI_tdst_Function* g_MainState = nullptr;
AI_tdst_Function* g_FrameBookkeeping = nullptr;

constexpr MATH_tdst_Vector Zero = {0, 0, 0};
constexpr MATH_tdst_Vector AxisX = {1, 0, 0};
constexpr MATH_tdst_Vector AxisY = {0, 1, 0};
constexpr MATH_tdst_Vector AxisZ = {0, 0, 1};
constexpr MATH_tdst_Vector MinusY = {0, -1, 0};
constexpr int32_t ParticleGeneratorModifier = 23;

// Gives what the last refresh found, which can be null; callers that go on to use the object
// themselves test it first.
OBJ_tdst_GameObject* RefObject(Ref r)
{
    return g_Refs[r].pst_Object;
}

void Resolve()
{
    // The stored functions are kept only when the refresh reports nothing new and g_FrameControl
    // is already filled. A null g_FrameControl therefore makes each call look the functions up
    // again.
    if (!SCR_b_RefreshObjects(g_Refs) && g_FrameControl)
        return;
    g_FrameControl = AI_pst_FunctionOfKey(Hero_C_Key_Varek_FrameControl);
    g_MainState = AI_pst_FunctionOfKey(Hero_C_Key_Varek_MainState);
    g_FrameBookkeeping = AI_pst_FunctionOfKey(Hero_C_Key_Varek_FrameBookkeeping);
}

// The game-state flag word; 0 without the game-state object.
int32_t GameStateFlags()
{
    char* state = SCR_pc_Vars(AI_ActorCodeToInstance(RefObject(GameState)));
    // A missing variable block reads as no flags set, so ShowCarriedItems then treats the hero as
    // carrying neither item.
    return state ? *SCR_pVar<int32_t>(state, GameState_Vars[0]) : 0;
}

// Both expression objects share bone 1 with the same turned axes, while the ray-test object sits
// on the hero himself with plain axes.
void PlaceAttachments(OBJ_tdst_GameObject* hero, char* v)
{
    OBJ_tdst_GameObject* bone1 = HERO_OBJ(v, "mo_Bone1");
    Hero_Attach(RefObject(ExpressionObject), bone1, Zero, AxisZ, MinusY, AxisX);
    Hero_Attach(RefObject(ExpressionShadow), bone1, Zero, AxisZ, MinusY, AxisX);
    Hero_Attach(RefObject(RayTestObject), hero, Zero, AxisX, AxisY, AxisZ);
    // The bone belongs to the expression object, not to the hero, so it can be asked for only when
    // that object exists. A null result is stored too, which clears any bone left from an earlier
    // run.
    OBJ_tdst_GameObject* expressionBone =
        RefObject(ExpressionObject) ? AI_ACTGetBone(RefObject(ExpressionObject), 3) : nullptr;
    HERO_OBJ(v, "mo_AttachedBone3") = expressionBone;
    if (expressionBone)
    {
        AI_GROSetLayerMode(expressionBone, 1, 0, 0);
        AI_GROEnableMaterialLayer(expressionBone, 1, 0, 0);
    }

    fn_PlayReaction(hero, 0, 1, 5.0f);
    fn_SetCameraOffset(hero, &Zero);
    SetupZde(hero, 0);

    // Without bone 5 the object stays where it is.
    Hero_PlaceOnBone(RefObject(Item5Object), AI_ACTGetBone(hero, 5));
    fn_EquipWeapon(hero, HERO_OBJ(v, "mo_Weapon"), HERO_INT(v, "mi_WeaponIndex"));
    Hero_Attach(RefObject(WeaponHolder), AI_ACTGetBone(hero, 2), Zero, AxisX, AxisY, AxisZ);
}

// Copies the carried items from the game-state flags into the hero's variables. It only ever hides
// objects: with a flag set, the visibility is left as it was.
void ShowCarriedItems(OBJ_tdst_GameObject* hero, char* v)
{
    const int32_t flags = GameStateFlags();
    // Holds the masked bit itself, not 0 or 1, so readers should test it for non-zero.
    HERO_INT(v, "mi_HasPowerItem") = flags & GameFlow_C_FlagPowerItem;
    if (!(flags & GameFlow_C_FlagPowerItem))
        Hero_Show(HERO_OBJ(v, "mo_PowerItem"), false);
    if (!HERO_INT(v, "mi_HasPowerItem"))
        Hero_Show(RefObject(PowerItemGlow), false);
    HERO_INT(v, "mi_HasWeapon") = flags & GameFlow_C_FlagWeapon;
    if (!(flags & GameFlow_C_FlagWeapon))
        Hero_Show(HERO_OBJ(v, "mo_Weapon"), false);

    // The effect and the glow are attached even when the power item is hidden, so they are already
    // in place if it is shown later.
    OBJ_tdst_GameObject* powerItem = HERO_OBJ(v, "mo_PowerItem");
    Hero_Attach(RefObject(PowerItemEffect), powerItem, {0, 0, 0.2f}, AxisX, AxisY, AxisZ);
    fn_ResetPowerItemEffect(hero);
    Hero_Attach(RefObject(PowerItemGlow), powerItem, {-0.022f, -0.088f, 0.1f}, AxisX, AxisY, AxisZ);
    fn_SetPowerItemGlow(hero, 0.0f);

    if (RefObject(ParticleObject))
        AI_OBJGeneratorSetFlags(RefObject(ParticleObject), 0x40000, 0);
    // The four bones are unwrapped to plain pointers to form one list, and a bone that is null is
    // skipped.
    for (OBJ_tdst_GameObject* bone : {HERO_OBJ(v, "mo_Bone3").Get(), HERO_OBJ(v, "mo_Bone21").Get(),
                                      HERO_OBJ(v, "mo_Bone16").Get(), HERO_OBJ(v, "mo_Bone17").Get()})
        if (bone)
            AI_MDFEnableByType(bone, ParticleGeneratorModifier, 0, 0);
}

// Reached only for the copy whose mi_IsMainHero is set; an inactive copy is added to the actor
// manager by Varek_Init instead.
void Register(OBJ_tdst_GameObject* hero)
{
    AI_AISetExecOrder(hero, 200);
    // A refusal is only reported. The hero still joins the other managers and his tracks still
    // start.
    if (!fn_RegisterCombatActor(RefObject(CombatManager), hero, 2))
        EmptyRoutine("%s: the Combat_Manager refused the hero", "Varek_Init");
    fn_AddActor(RefObject(ActorManager), hero, 0);
    fn_AddSectorActor(RefObject(SectorManager), hero);
    // Being flagged as main hero is not enough here: only the object found through the hero key
    // becomes the main actor.
    if (hero == RefObject(HeroObject))
        AI_AISetMainActor(hero, 0);
}

void TakeDirections(OBJ_tdst_GameObject* hero, char* v)
{
    // Without a camera both camera vectors keep their earlier values.
    if (OBJ_tdst_GameObject* camera = AI_VIEWGetCamera(0))
    {
        AI_OBJGetHorizontal(camera, &HERO_VEC(v, "mv_CameraHorizontal"));
        AI_OBJGetSight(camera, &HERO_VEC(v, "mv_CameraSight"));
    }
    AI_ACTSetAction(hero, 1);
    MATH_tdst_Vector sight;
    AI_OBJGetSight(hero, &sight);
    // Movement and facing start from the same sight, so there is no difference between them to
    // turn through on the first frame.
    HERO_VEC(v, "mv_MoveDirection") = sight;
    HERO_VEC(v, "mv_FacingDirection") = sight;
    HERO_VEC(v, "mv_UpReference") = AxisZ;
    HERO_VEC(v, "mv_UpAxis") = AxisZ;

    // Long past, so that no ground-material effect runs at the start.
    HERO_FLOAT(v, "mt_OnSpecialMaterial") = -15.0f;
    HERO_FLOAT(v, "mt_SpecialMaterialRollContact") = -15.0f;
    HERO_FLOAT(v, "mt_SpecialMaterialDrip") = -15.0f;
    HERO_FLOAT(v, "mt_SpecialMaterialRollParticles") = -15.0f;
    HERO_INT(v, "mi_StickQuadrant") = 0;
    HERO_INT(v, "mi_PrevStickQuadrant") = 0;
    HERO_FLOAT(v, "mt_StickTurnTimes", 0) = 0.0f;
    HERO_FLOAT(v, "mt_StickTurnTimes", 1) = 0.0f;
}
} // namespace

// Resolve has to come first because the later steps read g_Refs and the stored functions.
// Attachments and item visibility are set for inactive copies too; registration, directions and
// tracks are for the main hero. Each path returns 1000, including the one with no hero or no
// variables.
int32_t Varek_Init()
{
    OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
    char* v = Hero_pc_CurrentVars();
    if (!hero || !v)
        return 1000;
    Resolve();
    PlaceAttachments(hero, v);
    ShowCarriedItems(hero, v);

    // An inactive copy: listed, and nothing more runs.
    if (!HERO_INT(v, "mi_IsMainHero"))
    {
        fn_AddActor(RefObject(ActorManager), hero, 1);
        for (int32_t track = 0; track < 5; track++)
            AI_AITrackStop(track);
        return 1000;
    }
    Register(hero);
    TakeDirections(hero, v);

    // The tracks are set only now, when the attachments, registrations and start values they may
    // rely on are in place. They use the functions Resolve stored.
    AI_AITrackSet(0, g_FrameControl);
    AI_AITrackSet(2, g_MainState);
    AI_AITrackSet(3, g_FrameBookkeeping);
    fn_CutRewindHistory(RefObject(VcrManager), 0.25f);
    // Recording is started last, so the placing and registering above happen before it begins.
    AI_VCRStartRecording();
    return 1000;
}
