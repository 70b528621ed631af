// The hero's set-up, run once per instance before the initialisation:
// dynamics, collision zones, bones, counters and the model's fixed tables.
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_dynrot.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIlog.h"
#include "HeroKeys.h"
#include "HeroPrivate.h"
#include "HeroProcs.h"
#include "HeroSave.h"
#include "SCRbuiltins.h"
#include "SCRresolve.h"

namespace
{
// Prepares one hero instance by writing its engine settings and its variable block. The item
// references are refreshed first, since the tables copy their object pointers, and the bones are
// looked up before the weapon bones are copied from them. Default counters are written before the
// saved state is loaded, and the weapon is picked from the index that stands afterwards. The
// constant tables here are the source for both the engine calls and the variables.
constexpr float CollisionGlobal = 0.694658f;

// The order matters: elements 0 to 3 can be picked by mi_WeaponIndex, 4 becomes the power item and
// 5 goes to mo_Item5.
SCR_tdst_ObjectRef g_Items[] = {{Hero_aul_ItemKeys[0]}, {Hero_aul_ItemKeys[1]}, {Hero_aul_ItemKeys[2]},
                                {Hero_aul_ItemKeys[3]}, {Hero_aul_ItemKeys[4]}, {Hero_aul_ItemKeys[5]}};

// Pairs a bone number with the variable that receives the bone's object. Var is a reference, so
// what it names must live as long as the table.
struct BoneSlot
{
    int32_t Bone;
    const SCR_tdst_Var& Var;
};
const BoneSlot g_Bones[] = {
    {1, HeroVar("mo_Bone1")},   {10, HeroVar("mo_Bone10")}, {20, HeroVar("mo_Bone20")}, {5, HeroVar("mo_Bone5")},
    {6, HeroVar("mo_Bone6")},   {3, HeroVar("mo_Bone3")},   {21, HeroVar("mo_Bone21")}, {13, HeroVar("mo_Bone13")},
    {14, HeroVar("mo_Bone14")}, {16, HeroVar("mo_Bone16")}, {17, HeroVar("mo_Bone17")}, {11, HeroVar("mo_Bone11")},
    {12, HeroVar("mo_Bone12")},
};

constexpr int32_t BoneIds[6] = {3, 21, 2, 15, 16, 17};
constexpr MATH_tdst_Vector ZdeCentres[6] = {{0, 0, 0.85f},    {0, -0.5f, 0.85f}, {0, -0.5f, 0.85f},
                                            {0, -0.5f, 0.85f}, {0, 0, 0.4f},      {0, 0, 0.4f}};
constexpr MATH_tdst_Vector ZdeSizes[6] = {{0.6f, 0.6f, 1.7f}, {0.6f, 0.6f, 1.7f}, {0.6f, 0.6f, 1.7f},
                                          {0.6f, 0.6f, 1.7f}, {0.6f, 0.6f, 0.8f}, {0.6f, 0.6f, 0.8f}};
constexpr float WallTestSegments[6] = {-0.7f, 1.4f, -0.7f, 1.2f, -0.7f, 0.5f};
constexpr float BladeSegmentEnds[6] = {0, 0.8f, 0, 0.5f, 0, 0.3f};
// Element (i, j) = row j, column i.
constexpr int32_t StandUpActions[9] = {1, 3, 4, 2, 3, 5, 1, 3, 6};
constexpr float StickThresholds[3] = {0, 0.25f, 0.99f};
constexpr int32_t RecoilActions[3] = {593, 594, 595};
constexpr int32_t ComboActions[6] = {598, 599, 600, 601, 602, 603};
// Zones 0, 1 and 4.
constexpr MATH_tdst_Vector ZoneCentres[3] = {{0, 0, 0.5f}, {0, -0.1f, 1.6f}, {0, -0.1f, 1.2f}};
// Maps a position in ZoneCentres to a zone number: element 2, the centre at height 1.2, goes to
// zone 4.
constexpr int32_t ZoneOfCentre[3] = {0, 1, 4};
constexpr int32_t SwordDamage[16] = {20, 25, 25, 30, 30, 38, 38, 45, 40, 50, 50, 60, 1000, 1000, 1000, 1000};
constexpr float SequenceButtons[5] = {0, 1, 2, 3, 11};
// Eight steps of buttons 0..3 each, closed by -1; element (i, j) = step i
// of sequence j.
constexpr int32_t ButtonSequences[5][9] = {
    {0, 0, 1, 1, 2, 2, 3, 3, -1}, {3, 2, 1, 0, 3, 2, 1, 0, -1}, {0, 1, 0, 1, 2, 3, 2, 3, -1},
    {1, 1, 1, 1, 0, 0, 0, 0, -1}, {2, 3, 3, 2, 0, 1, 1, 0, -1},
};

// N and T come from the constant array, so BoneIds writes six int32_t values. The variable must
// have the same element type and room for N elements.
template <class T, size_t N> void Fill(char* vars, const SCR_tdst_Var& v, const T (&values)[N])
{
    for (uint32_t i = 0; i < N; i++)
        Hero_Ref<T>(vars, v, i) = values[i];
}

void SetUpDynamics(OBJ_tdst_GameObject* hero)
{
    AI_DYNActivate(hero);
    AI_DYNChangeFlags(hero, 0x40021004, 0);
    AI_DYNSetMass(hero, 1.0f);
    MATH_tdst_Vector force = {0, 0, -25.0f};
    AI_DYNSetForce(hero, &force);
    MATH_tdst_Vector friction = {0, 0, 0};
    AI_DYNSetFrictionVector(hero, &friction);
    AI_DYNSetResponseFactor(hero, 1.0f);
    AI_DYNSetUserValue(hero, 0.3f);
    MATH_tdst_Vector user = {0, 0, -1.0f};
    AI_DYNSetUserVector(hero, &user);
    AI_COLSetGlobalValue(hero, CollisionGlobal);
}

// The centres set here are also stored in mv_ZoneCentresA and mv_ZoneCentresB by FillActionTables,
// so a change to ZoneCentres reaches all three places.
void SetUpZones(OBJ_tdst_GameObject* hero)
{
    AI_COLChangeZoneFlags(hero, 0x2cc4, 0x220);
    AI_COLActivateZones(hero, 0x17, 0);
    for (uint32_t i = 0; i < 3; i++)
    {
        MATH_tdst_Vector centre = ZoneCentres[i];
        AI_COLSetZoneCenter(hero, ZoneOfCentre[i], &centre);
    }
    SetupZde(hero, 0);
    AI_COLSetZoneValue(hero, 2, 1);
    AI_OBJSetTypeBits(hero, 2, 0);
}

// Needs g_Items refreshed beforehand, because it copies the object pointers as they stand at this
// moment.
void FillTables(char* v)
{
    Fill(v, HeroVar("mi_BoneIds"), BoneIds);
    Fill(v, HeroVar("mv_ZdeCentres"), ZdeCentres);
    Fill(v, HeroVar("mv_ZdeSizes"), ZdeSizes);
    for (uint32_t i = 0; i < 6; i++)
        HERO_OBJ(v, "mo_ItemTable", i) = g_Items[i].pst_Object;
    HERO_OBJ(v, "mo_LastWeapon") = g_Items[0].pst_Object;
    HERO_OBJ(v, "mo_PowerItemRef") = g_Items[4].pst_Object;
    HERO_OBJ(v, "mo_Item5") = g_Items[5].pst_Object;
    Fill(v, HeroVar("mf_WallTestSegments"), WallTestSegments);
    Fill(v, HeroVar("mf_BladeSegmentEnds"), BladeSegmentEnds);
}

void FillActionTables(OBJ_tdst_GameObject* hero, char* v)
{
    Fill(v, HeroVar("mi_StandUpActions"), StandUpActions);
    HERO_INT(v, "mi_SetupConstantA") = 7;
    HERO_INT(v, "mi_SetupConstantB") = 7;
    HERO_INT(v, "mi_SetupConstantC") = 11;
    Fill(v, HeroVar("mf_StickThresholds"), StickThresholds);
    Fill(v, HeroVar("mi_RecoilActions"), RecoilActions);
    Fill(v, HeroVar("mi_ComboActions"), ComboActions);
    // Both attack tables are runs of consecutive action numbers: 484 to 499 here and 512 to 519 in
    // the next loop.
    for (int32_t i = 0; i < 16; i++)
        HERO_INT(v, "mi_WallingAttackActions", i) = 484 + i;
    for (int32_t i = 0; i < 8; i++)
        HERO_INT(v, "mi_WallAttackActions", i) = 512 + i;
    fn_SetupExpressionRows(hero);
    fn_SetupIdleSequences(hero);
    for (uint32_t i = 0; i < 3; i++)
    {
        HERO_VEC(v, "mv_ZoneCentresA", i) = ZoneCentres[i];
        HERO_VEC(v, "mv_ZoneCentresB", i) = ZoneCentres[i];
    }
    Fill(v, HeroVar("mi_SwordDamage"), SwordDamage);
    Fill(v, HeroVar("mf_SequenceButtons"), SequenceButtons);
    // The five sequences lie one after another, nine elements each: step 3 of sequence 2 is
    // element 21 and holds 1. The closing -1 is copied too.
    for (uint32_t j = 0; j < 5; j++)
        for (uint32_t i = 0; i < 9; i++)
            HERO_INT(v, "mi_ButtonSequences", i + 9 * j) = ButtonSequences[j][i];
}
} // namespace

int32_t Varek_Setup()
{
    EmptyRoutine("%s", "Varek_Setup");
    OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
    char* v = Hero_pc_CurrentVars();
    if (!hero || !v)
        return 1000;
    SCR_b_RefreshObjects(g_Items);

    AI_AISetMainActor(hero, 0);
    AI_MSGAddMessageBox(hero);
    SetUpDynamics(hero);
    SetUpZones(hero);
    for (const BoneSlot& b : g_Bones)
        Hero_Ref<Ptr32<OBJ_tdst_GameObject>>(v, b.Var) = AI_ACTGetBone(hero, b.Bone);

    // Starting values, written before fn_LoadHeroState so that whatever it stores is not
    // overwritten by them.
    HERO_INT(v, "mi_LifePoints") = 100;
    HERO_INT(v, "mi_MaxLifePoints") = 100;
    HERO_INT(v, "mi_RewindCharges") = 0;
    HERO_INT(v, "mi_PowerTanks") = 4;
    HERO_INT(v, "mi_PowerUnits") = 0;
    HERO_INT(v, "mi_PowerUnitsMax") = 0;
    HERO_INT(v, "mi_WeaponIndex") = 0;
    fn_LoadHeroState(hero);

    // The item table must be filled before the power item and the weapon are taken from it below.
    FillTables(v);
    HERO_OBJ(v, "mo_PowerItem") = HERO_OBJ(v, "mo_PowerItemRef");
    Hero_Show(HERO_OBJ(v, "mo_PowerItem"), true);
    const int32_t weapon = HERO_INT(v, "mi_WeaponIndex");
    // Only 0 to 3 select a weapon. An index of 4 would name the power item, so it and other values
    // outside the range leave mo_Weapon null.
    HERO_OBJ(v, "mo_Weapon") = weapon >= 0 && weapon < 4 ? HERO_OBJ(v, "mo_ItemTable", weapon).Get() : nullptr;
    Hero_Show(HERO_OBJ(v, "mo_Weapon"), true);
    // This is element 0 whatever the weapon index is, unlike mo_Weapon.
    HERO_OBJ(v, "mo_WeaponCopy") = HERO_OBJ(v, "mo_ItemTable", 0);
    HERO_OBJ(v, "mo_WeaponBoneA") = HERO_OBJ(v, "mo_Bone13");
    HERO_OBJ(v, "mo_WeaponBoneB") = HERO_OBJ(v, "mo_Bone14");

    fn_SnapSword(hero, 0, 3);
    fn_SetWeaponActivation(hero, -1, 0);
    fn_SetWeaponTrailActivation(hero, -1, 0);
    fn_ResetTrailLayers(hero);
    FillActionTables(hero, v);
    return 1000;
}
