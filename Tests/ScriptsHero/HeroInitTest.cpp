// The hero's set-up and initialisation (callbacks 5 then 4) on the script
// bench, with the level objects and managers his routines look up.
#include "ActorManager.h"
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIobject.h"
#include "CombatManager.h"
#include "GameFlowManagers.h"
#include "HeroKeys.h"
#include "HeroVars.h"
#include "OBJstruct.h"
#include "SCRguard.h"
#include "ScriptBench.h"
#include "SectorManagerVars.h"
#include "ScriptVarsWriter.h"
#include "WorldTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

namespace
{
// Gives a reference into the object's variables, found by name in Hero_Vars, so it suits only
// objects made with that table. T has to match the variable's type, and i picks an element of an
// array.
template <class T> T& At(OBJ_tdst_GameObject* o, std::string_view name, uint32_t i = 0)
{
    return *SCR_pVar<T>(fix::ScriptBench::Vars(o), SCR_Var(Hero_Vars, name), i);
}

void RunCallback(OBJ_tdst_GameObject* o, uint32_t key)
{
    // The compiled routine takes no arguments, so the guard makes the object current for as long
    // as the call lasts. A failed ASSERT leaves only this helper; the calling test goes on.
    SCR_tdst_ProcGuard guard(o);
    ASSERT_TRUE(guard);
    AI_tdpfni_Compiled routine = AI_pfni_FindCompiledScript(key);
    ASSERT_NE(routine, nullptr);
    EXPECT_EQ(routine(), 1000);
}

bool Hidden(OBJ_tdst_GameObject* o)
{
    return (o->ul_StatusFlags & OBJ_C_StatusFlag_Hidden) != 0;
}

// Builds the objects and managers that the hero's routines look up by key, without the hero
// himself, so that each test can choose his key and change his variables before SetUpAndInit runs
// the two callbacks.
class HeroInit : public LoaderTest
{
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        const SCR_tdst_KeyList lists[] = {Hero_KeyList()};
        ASSERT_TRUE(SCR_b_InstallKeyLists(lists, 1));
        // A value other than the one the initialisation writes, so the first test can tell that it
        // was replaced.
        AI_gf_COLGlobalValue = 0.5f;
        m_Bench.emplace();
        AI_gul_WorldLoadCounter++;
        m_State = m_Bench->Object(GameFlow_C_GameStateKey, GameState_Vars);
        m_Vcr = m_Bench->Object(GameFlow_C_VcrManagerKey, VcrManager_Vars);
        m_SectorManager = m_Bench->Object(GameFlow_C_SectorManagerKey, SectorManager_Vars);
        // The actor manager is made in every case; the combat manager is left out when the flag is
        // false.
        for (uint32_t key : {uint32_t(Combat_C_ManagerKey), uint32_t(Actor_C_ManagerKey)})
            if (key != Combat_C_ManagerKey || m_WithCombatManager)
                m_Bench->Plain(key);
        // The fifth item's object is skipped here and made with the group below, so m_Items holds
        // the other keys in table order. The tests use its entry 0 as the weapon and entry 4 as
        // the power item.
        for (uint32_t key : Hero_aul_ItemKeys)
            if (key != Hero_C_Item5Object)
                m_Items.push_back(m_Bench->Plain(key));
        for (uint32_t key :
             {uint32_t(Hero_C_ExpressionObject), uint32_t(Hero_C_ExpressionShadow), uint32_t(Hero_C_RayTestObject),
              uint32_t(Hero_C_Item5Object), uint32_t(Hero_C_WeaponHolder), uint32_t(Hero_C_PowerItemEffect),
              uint32_t(Hero_C_PowerItemGlow), uint32_t(Hero_C_ParticleObject)})
            m_Bench->Plain(key);
    }
    void TearDown() override
    {
        // The main actor refers to an object of the bench, so it is cleared before the bench goes.
        AI_AIClearMainActor(0);
        m_Bench.reset();
        AI_b_InstallCompiledScripts(nullptr, 0);
        LoaderTest::TearDown();
    }

    OBJ_tdst_GameObject* Hero(uint32_t key = Hero_C_Object) { return m_Bench->Object(key, Hero_Vars); }
    // The flags go into the game state first, because the callbacks act on them. The set-up comes
    // before the initialisation.
    void SetUpAndInit(OBJ_tdst_GameObject* hero, int32_t flags = 0)
    {
        *SCR_pVar<int32_t>(fix::ScriptBench::Vars(m_State), GameState_Vars[0]) = flags;
        RunCallback(hero, Hero_C_Key_Varek_Setup);
        RunCallback(hero, Hero_C_Key_Varek_Init);
    }
    std::vector<fix::BuiltinCall> Calls(const std::string& name) const
    {
        std::vector<fix::BuiltinCall> out;
        for (const fix::BuiltinCall& c : m_Bench->Calls)
            if (c.Name == name)
                out.push_back(c);
        return out;
    }

    // The actors listed by the Sector_Manager.
    std::vector<OBJ_tdst_GameObject*> SectorActors() const
    {
        std::vector<OBJ_tdst_GameObject*> out;
        // Goes through every slot and skips the empty ones, so a gap in the list does not hide the
        // actors after it.
        for (uint32_t i = 0; i < SectorManager_C_MaxActors; i++)
            if (OBJ_tdst_GameObject* o = *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(
                    fix::ScriptBench::Vars(m_SectorManager), SCR_Var(SectorManager_Vars, "mo_Actors"), i))
                out.push_back(o);
        return out;
    }

    bool m_WithCombatManager = true;
    OBJ_tdst_GameObject* m_SectorManager = nullptr;
    std::optional<fix::ScriptBench> m_Bench;
    OBJ_tdst_GameObject* m_State = nullptr;
    OBJ_tdst_GameObject* m_Vcr = nullptr;
    std::vector<OBJ_tdst_GameObject*> m_Items;
};
} // namespace

TEST(HeroVars, TheTableWritesAVariablesFile)
{
    EXPECT_NO_THROW(fix::WriteVars(fix::VarsFileOf(Hero_Vars)));
    // Aliases name the same bytes as the placed names.
    EXPECT_EQ(SCR_Var(Hero_Vars, "mi_PlayerHero").ul_Offset, 2420u);
    EXPECT_EQ(SCR_Var(Hero_Vars, "mo_GrabbedObject").ul_Offset, 60u);
    EXPECT_EQ(SCR_ul_VarsEnd(Hero_Vars), 9108u);
}

TEST_F(HeroInit, CallbacksFiveThenFourBringTheHeroToLife)
{
    OBJ_tdst_GameObject* hero = Hero();
    SetUpAndInit(hero);

    EXPECT_EQ(At<int32_t>(hero, "mi_LifePoints"), 100);
    EXPECT_EQ(At<int32_t>(hero, "mi_MaxLifePoints"), 100);
    EXPECT_EQ(At<int32_t>(hero, "mi_PowerTanks"), 4);
    EXPECT_EQ(At<int32_t>(hero, "mi_RewindCharges"), 0);
    EXPECT_EQ(hero->pst_Extended->uc_AiPrio, 200);

    AI_tdst_Instance* in = fix::ScriptBench::Instance(hero);
    EXPECT_EQ(in->apst_Tracks[0].Get(), AI_pst_FunctionOfKey(0xbb00002f));
    EXPECT_EQ(in->apst_Tracks[1].Get(), nullptr);
    EXPECT_EQ(in->apst_Tracks[2].Get(), AI_pst_FunctionOfKey(0xbb000013));
    EXPECT_EQ(in->apst_Tracks[3].Get(), AI_pst_FunctionOfKey(0xbb000030));
    EXPECT_EQ(in->apst_Tracks[4].Get(), nullptr);
    // The comparisons above would also hold if both sides were null, so track 0 is checked for a
    // real function as well.
    ASSERT_NE(in->apst_Tracks[0].Get(), nullptr);

    const auto combat = Calls("fn_RegisterCombatActor");
    ASSERT_EQ(combat.size(), 1u);
    EXPECT_EQ(combat[0].Object, hero);
    EXPECT_EQ(combat[0].Args, std::vector<double>{2});
    const auto actor = Calls("fn_AddActor");
    ASSERT_EQ(actor.size(), 1u);
    // Type 0 is the active hero's; an inactive copy is added with type 1.
    EXPECT_EQ(actor[0].Args, std::vector<double>{0});
    EXPECT_EQ(SectorActors(), std::vector<OBJ_tdst_GameObject*>{hero});
    // The rewind history is cut: a quarter second of block time.
    EXPECT_EQ(*SCR_pVar<float>(fix::ScriptBench::Vars(m_Vcr), SCR_Var(VcrManager_Vars, "mf_BlockTime")), 0.25f);
    EXPECT_EQ(AI_AIGetMainActor(0), hero);

    for (const char* stamp : {"mt_OnSpecialMaterial", "mt_SpecialMaterialRollContact", "mt_SpecialMaterialDrip",
                              "mt_SpecialMaterialRollParticles"})
        EXPECT_EQ(At<float>(hero, stamp), -15.0f) << stamp;
    // The A and the B list must each hold these same three centres.
    const MATH_tdst_Vector centres[3] = {{0, 0, 0.5f}, {0, -0.1f, 1.6f}, {0, -0.1f, 1.2f}};
    for (uint32_t i = 0; i < 3; i++)
        for (const char* name : {"mv_ZoneCentresA", "mv_ZoneCentresB"})
        {
            const MATH_tdst_Vector& c = At<MATH_tdst_Vector>(hero, name, i);
            EXPECT_EQ(c.x, centres[i].x);
            EXPECT_EQ(c.y, centres[i].y);
            EXPECT_EQ(c.z, centres[i].z) << name << " " << i;
        }
    EXPECT_EQ(AI_gf_COLGlobalValue, 0.694658f);
    EXPECT_EQ(At<MATH_tdst_Vector>(hero, "mv_UpAxis").z, 1.0f);
}

TEST_F(HeroInit, TheSetUpFillsTheItemAndActionTables)
{
    OBJ_tdst_GameObject* hero = Hero();
    SetUpAndInit(hero);
    for (uint32_t i = 0; i < 5; i++)
        EXPECT_EQ(At<Ptr32<OBJ_tdst_GameObject>>(hero, "mo_ItemTable", i).Get(), i < 4 ? m_Items[i] : m_Items[4]);
    EXPECT_EQ(At<Ptr32<OBJ_tdst_GameObject>>(hero, "mo_Weapon").Get(), m_Items[0]);
    EXPECT_EQ(At<Ptr32<OBJ_tdst_GameObject>>(hero, "mo_PowerItem").Get(), m_Items[4]);
    EXPECT_EQ(At<int32_t>(hero, "mi_BoneIds", 5), 17);
    // Element (i, j) = row j, column i.
    EXPECT_EQ(At<int32_t>(hero, "mi_StandUpActions", 0 + 3 * 1), 2);
    EXPECT_EQ(At<int32_t>(hero, "mi_StandUpActions", 2 + 3 * 2), 6);
    EXPECT_EQ(At<int32_t>(hero, "mi_SwordDamage", 1 + 4 * 2), 50);
    EXPECT_EQ(At<int32_t>(hero, "mi_WallAttackActions", 7), 519);
    EXPECT_EQ(At<int32_t>(hero, "mi_WallingAttackActions", 15), 499);
    EXPECT_EQ(At<float>(hero, "mf_StickThresholds", 1), 0.25f);
    EXPECT_EQ(At<float>(hero, "mf_WallTestSegments", 3), 1.2f);
    EXPECT_EQ(At<float>(hero, "mf_SequenceButtons", 4), 11.0f);
    const MATH_tdst_Vector& size = At<MATH_tdst_Vector>(hero, "mv_ZdeSizes", 4);
    EXPECT_EQ(size.z, 0.8f);
    // Each button sequence has eight steps of buttons 0..3, closed by -1.
    for (uint32_t j = 0; j < 5; j++)
    {
        for (uint32_t i = 0; i < 8; i++)
        {
            const int32_t step = At<int32_t>(hero, "mi_ButtonSequences", i + 9 * j);
            EXPECT_TRUE(step >= 0 && step <= 3) << i << "," << j;
        }
        // Each sequence takes nine places, the eight steps and the closing -1: sequence 2 begins
        // at element 18 and is closed at 26.
        EXPECT_EQ(At<int32_t>(hero, "mi_ButtonSequences", 8 + 9 * j), -1);
    }
}

TEST_F(HeroInit, TheSetUpClearsTheSixTrailLayers)
{
    OBJ_tdst_GameObject* hero = Hero();
    // Filled with 40 to 45 beforehand, so that the zeros checked later can come only from the
    // callbacks.
    for (uint32_t i = 0; i < 6; i++)
        At<float>(hero, "mf_BodyDirt", i) = 40.0f + static_cast<float>(i);
    SetUpAndInit(hero);
    for (uint32_t i = 0; i < 6; i++)
        EXPECT_EQ(At<float>(hero, "mf_BodyDirt", i), 0.0f) << i;
}

TEST_F(HeroInit, GameStateFlagsShowThePowerItemAndTheWeapon)
{
    struct Case
    {
        int32_t Flags, HasPowerItem, HasWeapon;
    };
    // Bit 0 of the flags gives the power item and bit 1 the weapon. The weapon is stored as 2 and
    // not as 1, so flags of 3 give 1 and 2.
    for (const Case c : {Case{0, 0, 0}, Case{1, 1, 0}, Case{2, 0, 2}, Case{3, 1, 2}})
    {
        // A key of its own gives each case a fresh hero, but the item objects are shared. The
        // power item shown by case 1 must therefore be hidden again by case 2.
        OBJ_tdst_GameObject* hero = Hero(0xcc000500 + static_cast<uint32_t>(c.Flags));
        SetUpAndInit(hero, c.Flags);
        EXPECT_EQ(At<int32_t>(hero, "mi_HasPowerItem"), c.HasPowerItem) << c.Flags;
        EXPECT_EQ(At<int32_t>(hero, "mi_HasWeapon"), c.HasWeapon) << c.Flags;
        EXPECT_EQ(Hidden(m_Items[4]), c.HasPowerItem == 0) << c.Flags;
        EXPECT_EQ(Hidden(m_Items[0]), c.HasWeapon == 0) << c.Flags;
    }
}

TEST_F(HeroInit, OnlyTheLevelHeroBecomesMainActorAtInit)
{
    OBJ_tdst_GameObject* copy = Hero(0xcc000999);
    RunCallback(copy, Hero_C_Key_Varek_Setup);
    EXPECT_EQ(AI_AIGetMainActor(0), copy); // the set-up makes any instance main actor 0
    // Cleared between the callbacks, because the set-up has already made the copy main actor. The
    // null found afterwards then shows that the initialisation did not set it again.
    AI_AIClearMainActor(0);
    RunCallback(copy, Hero_C_Key_Varek_Init);
    EXPECT_EQ(AI_AIGetMainActor(0), nullptr);

    OBJ_tdst_GameObject* hero = Hero();
    RunCallback(hero, Hero_C_Key_Varek_Setup);
    AI_AIClearMainActor(0);
    RunCallback(hero, Hero_C_Key_Varek_Init);
    EXPECT_EQ(AI_AIGetMainActor(0), hero);
}

TEST_F(HeroInit, AnInactiveCopyIsListedAsActorType1AndStopsEveryTrack)
{
    OBJ_tdst_GameObject* hero = Hero();
    // Written before the callbacks run, since the initialisation takes the inactive path from it
    // and the set-up has to leave it alone.
    At<int32_t>(hero, "mi_IsMainHero") = 0;
    // All five tracks get a function first, so that finding them empty proves they were stopped
    // and not merely unused.
    for (int32_t t = 0; t < 5; t++)
        fix::ScriptBench::SetTrack(hero, t, 0xbb000013);
    SetUpAndInit(hero);

    const auto actor = Calls("fn_AddActor");
    ASSERT_EQ(actor.size(), 1u);
    EXPECT_EQ(actor[0].Args, std::vector<double>{1});
    EXPECT_TRUE(Calls("fn_RegisterCombatActor").empty());
    EXPECT_TRUE(SectorActors().empty());
    AI_tdst_Instance* in = fix::ScriptBench::Instance(hero);
    for (int32_t t = 0; t < 5; t++)
        EXPECT_EQ(in->apst_Tracks[t].Get(), nullptr) << t;
    // The priority of 200 belongs to the active hero, so a copy must not receive it.
    EXPECT_NE(hero->pst_Extended->uc_AiPrio, 200);
}

namespace
{
class HeroInitWithoutCombatManager : public HeroInit
{
protected:
    // Set in the constructor because SetUp reads the flag before the test body starts; a change
    // made in the test would come too late.
    HeroInitWithoutCombatManager() { m_WithCombatManager = false; }
};
} // namespace

TEST_F(HeroInitWithoutCombatManager, ARefusedCombatRegistrationIsLoggedAndTheHeroStillStarts)
{
    OBJ_tdst_GameObject* hero = Hero();
    SetUpAndInit(hero);
    // The refusal must leave this exact line in the log. The checks after it show that the later
    // steps still run: the actor is added, the sector list holds the hero and track 2 has its
    // function.
    EXPECT_NE(std::find(m_Bench->Log.begin(), m_Bench->Log.end(), "Varek_Init: the Combat_Manager refused the hero"),
              m_Bench->Log.end());
    EXPECT_EQ(Calls("fn_AddActor").size(), 1u);
    EXPECT_EQ(SectorActors(), std::vector<OBJ_tdst_GameObject*>{hero});
    EXPECT_EQ(fix::ScriptBench::Instance(hero)->apst_Tracks[2].Get(), AI_pst_FunctionOfKey(0xbb000013));
}
