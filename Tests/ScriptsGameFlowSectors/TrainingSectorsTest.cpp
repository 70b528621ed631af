// The sample's Training world loaded with its behaviour models: after the
// load callbacks, its two sectors run the Sector model of key 0x080003f0
// with values of their own, and both are in the sector manager's list;
// the rewind and interface managers start with the world, and the rewind
// recorder records from the first frame.
#include "AIcompiled.h"
#include "AIlinktable.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_mdf.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_net.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objcreate.h"
#include "AIobject.h"
#include "BIGfat.h"
#include "BIGfiles.h"
#include "BIGread.h"
#include "CVCRManager.h"
#include "CVCRTrack.h"
#include "CombatManager.h"
#include "EnemyModels.h"
#include "GameFlowKeys.h"
#include "GameFlowManagers.h"
#include "HeroCombat.h"
#include "HeroKeys.h"
#include "HeroMessages.h"
#include "HeroProcs.h"
#include "HeroVars.h"
#include "InterfaceKeys.h"
#include "LevelKeys.h"
#include "LOAdefs.h"
#include "MATerial/MATstruct.h"
#include "OBJstruct.h"
#include "SCRguard.h"
#include "SCRresolve.h"
#include "SampleTraining.h"
#include "SectorKeys.h"
#include "SectorManagerVars.h"
#include "SornFlyerKeys.h"
#include "SornFlyerProcs.h"
#include "SornFlyerVars.h"
#include "SornManKeys.h"
#include "SornManPending.h"
#include "SornManVars.h"
#include "TrainingArea1100.h"
#include "TrainingArea200.h"
#include "TrainingArea2500.h"
#include "TrainingFightArea.h"
#include "TrainingGateYard.h"
#include "TrainingCinematic.h"
#include "TrainingMovie.h"
#include "TrainingSornManBody.h"
#include "TrainingSpawner.h"
#include "TrainingSpawnerCut.h"
#include "TrainingFlyerYard.h"
#include "TrainingFlockYard.h"
#include "TrainingHintYard.h"
#include "TrainingNorthEastAreas.h"
#include "SectorVars.h"
#include "TEXlist.h"
#include "TrainingScripts.h"
#include "TrainingLevel.h"
#include "VISstruct.h"
#include "UniverseWriter.h"
#include "WORstruct.h"
#include "WorldListFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

namespace
{
class TrainingSectors : public WorldList
{
protected:
    void SetUp() override
    {
        WorldList::SetUp();
        TEX_InitGlobalList();
        AI_InitLinkTable();
        m_SavedEnable = AI_gul_CompiledScriptsEnable;
        AI_gul_CompiledScriptsEnable = 1;
        const SCR_tdst_KeyList lists[] = {Hero_KeyList(), Sector_KeyList(), GameFlow_KeyList(), Interface_KeyList()};
        ASSERT_TRUE(SCR_b_InstallKeyLists(lists, 4));
    }
    void TearDown() override
    {
        TEX_CloseGlobalList();
        AI_AIClearMainActor(1);
        AI_b_InstallCompiledScripts(nullptr, 0);
        AI_gul_CompiledScriptsEnable = m_SavedEnable;
        WorldList::TearDown();
    }
    // The sample's Training list loaded, its load callbacks sent.
    void LoadTraining()
    {
        fix::BigFileWriter writer;
        fix::UniverseFiles universe = fix::SampleUniverse();
        fix::AddTraining(writer, universe, TrainingScripts());
        fix::AddUniverse(writer, universe);
        Open(writer);
        WOR_LoadUniverse(LOA_C_NoKey);
        ASSERT_NE(WOR_LoadWOL(fix::kTrainingList, 0), nullptr);
        WOR_SendLoadCallbacks();
    }
    uint32_t m_SavedEnable = 0;
    template <class T> static T& Var(OBJ_tdst_GameObject* o, const SCR_tdst_Var& v, uint32_t i = 0)
    {
        return *SCR_pVar<T>(o->pst_Extended->pst_Ai->pc_VarsBuffer.Get(), v, i);
    }
};

TEST_F(TrainingSectors, TheTwoSectorsRegisterWithTheManagerAtLoad)
{
    LoadTraining();
    if (HasFatalFailure())
        return;

    OBJ_tdst_GameObject* manager = SCR_pst_ObjectOfKey(GameFlow_C_SectorManagerKey);
    OBJ_tdst_GameObject* checkpoint = SCR_pst_ObjectOfKey(0x0E00A0F0);
    OBJ_tdst_GameObject* other = SCR_pst_ObjectOfKey(0x0E00A0F1);
    ASSERT_TRUE(manager && checkpoint && other);
    ASSERT_TRUE(manager->pst_Extended && manager->pst_Extended->pst_Ai);
    AI_tdst_Model* model = SCR_pst_ModelOfKey(Sector_C_Model);
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(AI_AIHasModel(checkpoint, model));
    EXPECT_TRUE(AI_AIHasModel(other, model));
    EXPECT_EQ(Var<int32_t>(checkpoint, SectorVar("mi_ActionKind")), Sector_C_KindCheckpoint);
    EXPECT_EQ(Var<int32_t>(other, SectorVar("mi_Event")), 1);

    std::vector<OBJ_tdst_GameObject*> listed;
    for (int32_t i = 0; i < Var<int32_t>(manager, SectorManagerVar("mi_SectorCount")); i++)
        listed.push_back(Var<Ptr32<OBJ_tdst_GameObject>>(manager, SectorManagerVar("mo_Sectors"),
                                                         static_cast<uint32_t>(i)));
    std::sort(listed.begin(), listed.end());
    std::vector<OBJ_tdst_GameObject*> expected = {checkpoint, other};
    // The sector that starts the spawner.
    expected.push_back(SCR_pst_ObjectOfKey(fix::kTrainingSpawnerSector));
    // The sector of the area script 200.
    expected.push_back(SCR_pst_ObjectOfKey(fix::kTrainingArea200Sector));
    // The sector that arms the cinematic trigger.
    expected.push_back(SCR_pst_ObjectOfKey(fix::kTrainingCinematicSector));
    // The one-shot sector of the movie corner.
    expected.push_back(SCR_pst_ObjectOfKey(fix::kTrainingMovieSector));
    // The gate yard's four sectors.
    for (uint32_t key : {fix::kTrainingYardClosedLineSector, fix::kTrainingYardGateSector, fix::kTrainingYardLineSector,
                         fix::kTrainingYardEntranceSector})
        expected.push_back(SCR_pst_ObjectOfKey(key));
    // The gate yard's side door and second gate, and the west yard's entry
    // and errand sectors of the area 2500.
    for (uint32_t key : {fix::kTrainingYardSideDoorSector, fix::kTrainingYardSideGateSector,
                         fix::kTrainingArea2500EntrySector, fix::kTrainingArea2500ErrandSector})
        expected.push_back(SCR_pst_ObjectOfKey(key));
    // The west yard's event-32 sector of the area 2500.
    expected.push_back(SCR_pst_ObjectOfKey(fix::kTrainingArea2500Event32Sector));
    // The sectors of the area scripts 1100 and S140 and of the save point
    // beside them.
    for (uint32_t key : {fix::kTrainingArea1100Sector, fix::kTrainingS140Sector, fix::kTrainingS140SaveSector})
        expected.push_back(SCR_pst_ObjectOfKey(key));
    // The fight area's sector of the area script S198.
    expected.push_back(SCR_pst_ObjectOfKey(fix::kTrainingAreaS198Sector));
    // The flyer yard's sector that starts its spawner.
    expected.push_back(SCR_pst_ObjectOfKey(fix::kTrainingFlyerSector));
    // The flock yard's sector that switches its flock manager on.
    expected.push_back(SCR_pst_ObjectOfKey(fix::kTrainingFlockSector));
    // The west yard's save point.
    expected.push_back(SCR_pst_ObjectOfKey(fix::kTrainingArea2500SaveSector));
    // The hint yard's own checkpoint.
    expected.push_back(SCR_pst_ObjectOfKey(fix::kTrainingHintCheckpoint));
    // The north-east yard's sectors of the area scripts 1400 and S163.
    for (uint32_t key : {fix::kTrainingArea1400Sector, fix::kTrainingS163Sector})
        expected.push_back(SCR_pst_ObjectOfKey(key));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);
    // The movie trigger it tells has a box for the message.
    OBJ_tdst_GameObject* movie = SCR_pst_ObjectOfKey(fix::kTrainingMovieTrigger);
    ASSERT_NE(movie, nullptr);
    EXPECT_NE(movie->ul_IdentityFlags & OBJ_C_IdentityFlag_Msg, 0u);
    // Its sector answers the hero alone: the companion, left wandering
    // behind him, walked in during the lift yard's runs and played it.
    EXPECT_EQ(Var<int32_t>(SCR_pst_ObjectOfKey(fix::kTrainingMovieSector), SectorVar("mi_ActorFilter")), 2);
    EXPECT_EQ(Var<int32_t>(manager, SectorManagerVar("mi_TestEnabled")), 1);
    EXPECT_EQ(manager->pst_Extended->pst_Ai->apst_Tracks[1].Get(),
              AI_pst_FunctionOfKey(Sector_C_Key_SectorManager_Switch));
    // The hero registered after the manager's set-up.
    EXPECT_EQ(Var<Ptr32<OBJ_tdst_GameObject>>(manager, SectorManagerVar("mo_Actors"), 0).Get(),
              SCR_pst_ObjectOfKey(fix::kTrainingHero));
}

TEST_F(TrainingSectors, TheGameFlowObjectsStartWithTheWorld)
{
    LoadTraining();
    if (HasFatalFailure())
        return;

    const struct
    {
        uint32_t Object;
        int32_t Track;
        uint32_t Routine;
    } expected[] = {
        // The rewind manager's ran at load: its block and effect tracks.
        {GameFlow_C_VcrManagerKey, 0, GameFlow_C_Key_VCR_EffectMessages},
        {GameFlow_C_VcrManagerKey, 4, GameFlow_C_Key_fn_TickRewindBlock},
        {GameFlow_C_InterfaceManagerKey, 2, Interface_C_Key_GameInterface_Init},
    };
    for (const auto& e : expected)
    {
        OBJ_tdst_GameObject* o = SCR_pst_ObjectOfKey(e.Object);
        ASSERT_TRUE(o && o->pst_Extended && o->pst_Extended->pst_Ai) << std::hex << e.Object;
        EXPECT_EQ(o->pst_Extended->pst_Ai->apst_Tracks[e.Track].Get(), AI_pst_FunctionOfKey(e.Routine))
            << std::hex << e.Object << " track " << e.Track;
    }
}

// The list load asks the recorder to record before any object is offered
// to it; the load callbacks offer the hero (his place and action recorded)
// and the two managers that run while a rewind plays (script-only tracks),
// and the recording starts with them.
TEST_F(TrainingSectors, TheRecorderRecordsTheHeroFromTheWorldsStart)
{
    CVCRManager::Create();
    LoadTraining();
    std::map<OBJ_tdst_GameObject*, uint32_t> channels;
    for (const CVCRTrack* t : CVCRManager::GetTracks())
        channels[t->m_pst_Object] = t->m_ul_Channels;
    const bool recording = CVCRManager::IsRecording();
    CVCRManager::Destroy();
    if (HasFatalFailure())
        return;

    EXPECT_TRUE(recording);
    const uint32_t hero = channels[SCR_pst_ObjectOfKey(fix::kTrainingHero)];
    EXPECT_TRUE(hero & CVCRTrack::Channel_Position);
    EXPECT_TRUE(hero & CVCRTrack::Channel_Action);
    EXPECT_FALSE(hero & CVCRTrack::Channel_ScriptOnly);
    for (uint32_t key : {GameFlow_C_VcrManagerKey, GameFlow_C_InterfaceManagerKey})
        EXPECT_EQ(channels[SCR_pst_ObjectOfKey(key)], uint32_t(CVCRTrack::Channel_ScriptOnly)) << std::hex << key;
}
} // namespace

// What the flyers need of the yard: spots on one network the flyer takes
// from the spot it is made at (linked in a ring), and a template that
// plays actions and has the bone its dissolve works on.
TEST_F(TrainingSectors, TheFlyerYardsSpotsShareOneNetworkAndItsFlyerAndItsCopyHaveKitsAndBones)
{
    LoadTraining();
    if (HasFatalFailure())
        return;
    WOR_tdst_Network* network = nullptr;
    for (uint32_t i = 0; i < 3; i++)
    {
        OBJ_tdst_GameObject* spot = SCR_pst_ObjectOfKey(fix::kTrainingFlyerSpots[i]);
        ASSERT_NE(spot, nullptr) << i;
        WOR_tdst_Network* own = AI_NETGetObjectNetwork(spot);
        ASSERT_NE(own, nullptr) << "spot " << i << " is on no network";
        network = network ? network : own;
        EXPECT_EQ(own, network) << i;
        EXPECT_TRUE(AI_NETHasLink(network, spot, SCR_pst_ObjectOfKey(fix::kTrainingFlyerSpots[(i + 1) % 3]))) << i;
    }
    EXPECT_EQ(AI_NETGetFirstNode(network), SCR_pst_ObjectOfKey(fix::kTrainingFlyerSpots[0]));
    OBJ_tdst_GameObject* flyer = SCR_pst_ObjectOfKey(fix::kTrainingFlyerTemplate);
    ASSERT_NE(flyer, nullptr);
    EXPECT_TRUE(AI_ACTHasActionKit(flyer));
    EXPECT_NE(AI_ACTGetBone(flyer, 3), nullptr);
    // The copy it leaves when it dies: a body of its own to dissolve.
    OBJ_tdst_GameObject* corpse = SCR_pst_ObjectOfKey(fix::kTrainingFlyerCorpse);
    ASSERT_NE(corpse, nullptr);
    EXPECT_EQ(Var<Ptr32<OBJ_tdst_GameObject>>(flyer, SornFlyer_Var("mo_CorpseTemplate")).Get(), corpse);
    EXPECT_TRUE(AI_ACTHasActionKit(corpse));
    EXPECT_NE(AI_ACTGetBone(corpse, 3), nullptr);
    EXPECT_NE(AI_ACTGetBone(corpse, 3), AI_ACTGetBone(flyer, 3)) << "the two share a skeleton";
    EXPECT_EQ(Var<int32_t>(corpse, SornCorpse_Var("mb_Dissolve")), 1);
}

namespace
{
// The material an object's visual draws with. With `paletted` given: whether
// it is a multi-material whose first sub-material draws from a palette
// reference (texture kind 7, in the file's closing 32-byte header).
GOBJ_tdst_Object* DrawnWith(OBJ_tdst_GameObject* o, bool* paletted = nullptr)
{
    VIS_tdst_Visual* visual = o ? OBJ_pst_GetVisual(o) : nullptr;
    GOBJ_tdst_Object* m = visual ? visual->pst_Material.Get() : nullptr;
    if (!paletted)
        return m;
    *paletted = false;
    if (!m || GOBJ_ul_GetType(m) != GOBJ_C_Type_MultiMaterial)
        return m;
    auto* mm = reinterpret_cast<MTL_tdst_MultiMaterial*>(m);
    MTL_tdst_Material* sub = mm->l_NbMaterials > 0 ? mm->dpst_Material[0].Get() : nullptr;
    MTL_tdst_Layer* layer = sub ? sub->pst_FirstLayer.Get() : nullptr;
    const TEX_tdst_TextureRecord* t = layer && layer->w_Texture >= 0 ? TEX_GetTexture(layer->w_Texture) : nullptr;
    uint32_t length = 0;
    const auto* bytes = t ? static_cast<const uint8_t*>(BIG_ReadFile(BIG_KeyToPos(t->ul_Key), &length, true)) : nullptr;
    *paletted = bytes && length >= 32 && bytes[length - 32 + 6] == 7;
    return m;
}

bool Hidden(OBJ_tdst_GameObject* o)
{
    return o->ul_StatusFlags & OBJ_C_StatusFlag_Hidden;
}
} // namespace

// A spawner SornMan cut in two copies the body its template names. Both
// bodies are drawn by an upper and a lower half (bones 1 and 2) and a pelvis
// (bone 3) that carries the dissolve over a paletted multi-material, all
// their own. The SornMan's start lends the halves its pelvis's material; the
// cut shows the copy where it stands, each side keeping one half (the
// SornMan its upper, the copy its lower), and starts the copy's dissolve.
TEST_F(TrainingSectors, TheSpawnersSornManNamesABodyOfItsOwnToCopyWhenCutInTwo)
{
    LoadTraining();
    OBJ_tdst_GameObject* sornMan = SCR_pst_ObjectOfKey(fix::kTrainingSpawnSornMan);
    OBJ_tdst_GameObject* cut = SCR_pst_ObjectOfKey(fix::kTrainingSpawnSornManCut);
    ASSERT_NE(sornMan, nullptr);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(Var<Ptr32<OBJ_tdst_GameObject>>(sornMan, SornMan_Var("mo_SliceTemplate")).Get(), cut);
    EXPECT_EQ(Var<int32_t>(sornMan, SornMan_Var("mi_HeroFinishers")), 1);
    EXPECT_EQ(Var<int32_t>(sornMan, SornMan_Var("mi_DissolveBone")), 3);
    for (OBJ_tdst_GameObject* body : {sornMan, cut})
    {
        const bool isCut = body == cut;
        EXPECT_TRUE(AI_ACTHasActionKit(body)) << isCut;
        for (int32_t bone = 1; bone <= 3; bone++)
        {
            ASSERT_NE(AI_ACTGetBone(body, bone), nullptr) << isCut << " bone " << bone;
            bool paletted = false;
            EXPECT_NE(DrawnWith(AI_ACTGetBone(body, bone), &paletted), nullptr) << isCut << " bone " << bone;
            EXPECT_TRUE(paletted) << isCut << " bone " << bone;
        }
        EXPECT_EQ(AI_ACTGetBone(body, 4), nullptr) << isCut;
        // The file's dissolve keeps its own timing until a script sets one.
        EXPECT_FLOAT_EQ(AI_MDFTextureDissolveGetValue(AI_ACTGetBone(body, 3), 0, 2), 1.0f) << isCut;
    }
    OBJ_tdst_GameObject* pelvis = AI_ACTGetBone(cut, 3);
    OBJ_tdst_GameObject* flyerCorpse = SCR_pst_ObjectOfKey(fix::kTrainingFlyerCorpse);
    ASSERT_NE(flyerCorpse, nullptr);
    EXPECT_NE(pelvis, AI_ACTGetBone(flyerCorpse, 3)) << "the two share a skeleton";
    EXPECT_NE(AI_ACTGetBone(sornMan, 3), pelvis) << "the two share a skeleton";

    // What its start and its frame keep: itself, where it stands and its
    // pelvis, whose material its halves take.
    MATH_tdst_Vector at = {1.0f, -10.0f, fix::kTrainingFloorZ};
    AI_OBJSetPos(sornMan, &at);
    Var<Ptr32<OBJ_tdst_GameObject>>(sornMan, SornMan_Var("mo_Self")) = sornMan;
    Var<MATH_tdst_Vector>(sornMan, SornMan_Var("mv_Position")) = at;
    Var<Ptr32<OBJ_tdst_GameObject>>(sornMan, SornMan_Var("mo_DissolveObject")) = AI_ACTGetBone(sornMan, 3);
    fn_PrepareBodyShapes(sornMan);
    GOBJ_tdst_Object* own = DrawnWith(AI_ACTGetBone(sornMan, 3));
    EXPECT_NE(own, DrawnWith(pelvis)) << "its pelvis has a material of its own";
    EXPECT_EQ(DrawnWith(AI_ACTGetBone(sornMan, 1)), own);
    EXPECT_EQ(DrawnWith(AI_ACTGetBone(sornMan, 2)), own);

    // Cut down, it copies that body where it stands, with a pelvis of its
    // own, and shows the copy at the split.
    auto sliced = [&]
    {
        SCR_tdst_ProcGuard guard(sornMan);
        st_SornMan_Sliced();
    };
    sliced();
    OBJ_tdst_GameObject* copy = Var<Ptr32<OBJ_tdst_GameObject>>(sornMan, SornMan_Var("mo_SliceCopy")).Get();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, cut);
    ASSERT_NE(AI_ACTGetBone(copy, 3), nullptr);
    EXPECT_NE(AI_ACTGetBone(copy, 3), pelvis);
    EXPECT_EQ(Var<Ptr32<OBJ_tdst_GameObject>>(sornMan, SornMan_Var("mo_SliceCopyPelvis")).Get(),
              AI_ACTGetBone(copy, 3));
    EXPECT_TRUE(Hidden(copy)) << "hidden until the split";
    sliced();
    EXPECT_FALSE(Hidden(copy));
    MATH_tdst_Vector stands{};
    AI_OBJGetPos(copy, &stands);
    EXPECT_NEAR(stands.x, at.x, 1e-4f);
    EXPECT_NEAR(stands.y, at.y, 1e-4f);
    EXPECT_FALSE(Hidden(AI_ACTGetBone(sornMan, 1)));
    EXPECT_TRUE(Hidden(AI_ACTGetBone(sornMan, 2)));
    EXPECT_TRUE(Hidden(AI_ACTGetBone(copy, 1)));
    EXPECT_FALSE(Hidden(AI_ACTGetBone(copy, 2)));
    // The copy's pelvis took the cut's dissolve (its end over 10 s).
    EXPECT_FLOAT_EQ(AI_MDFTextureDissolveGetValue(AI_ACTGetBone(copy, 3), 0, 1), 10.0f);
}

namespace
{
// The spawner's SornMan at the spawner's first spot, started and handed over
// with its weapons out as the spawner leaves it; the hero 1.5 in front of it,
// with it as his target and his power on. Strikes are the hero's own power
// strikes, which the combat manager hands to the SornMan. His first, while
// his power holds it, stuns it.
class TrainingPowerStrikes : public TrainingSectors
{
protected:
    void PrepareStunned(bool countedLife)
    {
        LoadTraining();
        m_Hero = SCR_pst_ObjectOfKey(fix::kTrainingHero);
        m_SornMan = SCR_pst_ObjectOfKey(fix::kTrainingSpawnSornMan);
        OBJ_tdst_GameObject* spawner = SCR_pst_ObjectOfKey(fix::kTrainingSpawner);
        OBJ_tdst_GameObject* combat = SCR_pst_ObjectOfKey(Combat_C_ManagerKey);
        ASSERT_TRUE(m_Hero && m_SornMan && spawner && combat);
        ASSERT_EQ(AI_AIGetMainActor(0), m_Hero);
        const auto& spot = fix::kTrainingFoeSpotsAt[0];
        m_At = {spot[0], spot[1], spot[2]};
        AI_OBJSetPos(m_SornMan, &m_At);
        Var<MATH_tdst_Vector>(m_SornMan, SornMan_Var("mv_Position")) = m_At;
        {
            SCR_tdst_ProcGuard guard(m_SornMan);
            st_SornMan_Init();
        }
        Var<Ptr32<OBJ_tdst_GameObject>>(m_SornMan, SornMan_Var("mo_Spawner")) = spawner;
        Var<int32_t>(m_SornMan, SornMan_Var("mb_WeaponsOut")) = 1;
        Var<int32_t>(m_SornMan, SornMan_Var("mb_WeaponsSpawned")) = 1;
        ASSERT_EQ(fn_SornManGetStateFlags(m_SornMan) & 0xc0, 0) << "the hero strikes no actor of these flags";
        MATH_tdst_Vector heroAt = {m_At.x, m_At.y + 1.5f, m_At.z};
        AI_OBJSetPos(m_Hero, &heroAt);
        Var<Ptr32<OBJ_tdst_GameObject>>(m_Hero, SCR_Var(Hero_Vars, "mo_CombatTarget")) = m_SornMan;
        Var<float>(m_Hero, SCR_Var(Hero_Vars, "mf_StickMagnitude")) = 0.0f;
        fn_SetHeroPowerActive(combat, 1);
        m_SampleCountedLife = SornManInt(SornMan_Var("mi_CountedLife"));
        SornManInt(SornMan_Var("mi_CountedLife")) = countedLife;
        Strike(531, 6);
        EXPECT_EQ(SornManInt(SornMan_Var("mi_Dissolved")), 1) << "the power holds it";
        EXPECT_EQ(SornManInt(SornMan_Var("mi_BehaviorWord")) & 0xffff, 95) << "stunned";
        EXPECT_EQ(fn_SornManGetStateFlags(m_SornMan), 256);
        EXPECT_EQ(SornManInt(SornMan_Var("mi_Dead")), 0);
    }
    // A power strike: started, the SornMan took the attack kind.
    void Strike(int32_t heroAction, int32_t attackKind)
    {
        int32_t started = 0;
        fn_bStartPowerStrike(m_Hero, &started);
        ASSERT_EQ(started, 1);
        EXPECT_EQ(AI_ACTGetCurrentAction(m_Hero) & 0xffff, heroAction);
        EXPECT_EQ(SornManInt(SornMan_Var("mi_AttackKind")), attackKind);
        EXPECT_EQ(SornManInt(SornMan_Var("mi_AttackDirection")), 5);
        EXPECT_FLOAT_EQ(Var<float>(m_SornMan, SornMan_Var("mf_Damage")), 20.0f);
    }
    // Cut down by the hero in front of it: its track 3 sets the cut up, then
    // splits it. The copy shows where it stood with the lower half, the
    // SornMan keeps the upper, and the copy's pelvis starts to dissolve.
    void ExpectCutInTwo()
    {
        EXPECT_EQ(SornManInt(SornMan_Var("mi_BehaviorWord")) & 0xffff, 74) << "cut down";
        ASSERT_EQ(m_SornMan->pst_Extended->pst_Ai->apst_Tracks[3].Get(),
                  AI_pst_FunctionOfKey(SornMan_C_Key_st_SornMan_Sliced));
        EXPECT_EQ(SornManInt(SornMan_Var("mi_Dead")), 0);
        for (int step = 0; step < 2; step++)
        {
            SCR_tdst_ProcGuard guard(m_SornMan);
            st_SornMan_Sliced();
        }
        EXPECT_EQ(SornManInt(SornMan_Var("mi_ReactionParam")), 5) << "cut from the front";
        OBJ_tdst_GameObject* copy = Var<Ptr32<OBJ_tdst_GameObject>>(m_SornMan, SornMan_Var("mo_SliceCopy")).Get();
        ASSERT_NE(copy, nullptr);
        EXPECT_FALSE(Hidden(copy));
        MATH_tdst_Vector stands{};
        AI_OBJGetPos(copy, &stands);
        EXPECT_NEAR(stands.x, m_At.x, 1e-4f);
        EXPECT_NEAR(stands.y, m_At.y, 1e-4f);
        EXPECT_EQ(AI_ACTGetCurrentAction(copy) & 0xffff, 1);
        EXPECT_FALSE(Hidden(AI_ACTGetBone(m_SornMan, fix::kSornManBodyUpperBone)));
        EXPECT_TRUE(Hidden(AI_ACTGetBone(m_SornMan, fix::kSornManBodyLowerBone)));
        EXPECT_TRUE(Hidden(AI_ACTGetBone(copy, fix::kSornManBodyUpperBone)));
        EXPECT_FALSE(Hidden(AI_ACTGetBone(copy, fix::kSornManBodyLowerBone)));
        OBJ_tdst_GameObject* pelvis = AI_ACTGetBone(copy, fix::kSornManBodyPelvisBone);
        ASSERT_NE(pelvis, nullptr);
        EXPECT_EQ(Var<Ptr32<OBJ_tdst_GameObject>>(m_SornMan, SornMan_Var("mo_SliceCopyPelvis")).Get(), pelvis);
        EXPECT_FLOAT_EQ(AI_MDFTextureDissolveGetValue(pelvis, 0, 1), 10.0f) << "the cut's dissolve";
    }
    int32_t& SornManInt(const SCR_tdst_Var& var)
    {
        return Var<int32_t>(m_SornMan, var);
    }
    OBJ_tdst_GameObject* m_Hero = nullptr;
    OBJ_tdst_GameObject* m_SornMan = nullptr;
    MATH_tdst_Vector m_At{};
    int32_t m_SampleCountedLife = 0;
};
} // namespace

// A SornMan whose life is not counted in armour: the first power strike
// stuns it, the second cuts it in two.
TEST_F(TrainingPowerStrikes, AStunnedSornManIsCutInTwoByTheNextPowerStrike)
{
    PrepareStunned(false);
    if (HasFatalFailure())
        return;
    Strike(532, 7);
    ExpectCutInTwo();
}

// The same with the hero's sword blow as his blade sends it (his first
// weapon's damage, above the 10 a stunned actor lets through).
TEST_F(TrainingPowerStrikes, AStunnedSornManIsCutInTwoByASwordBlow)
{
    PrepareStunned(false);
    if (HasFatalFailure())
        return;
    const int32_t weapon = Var<int32_t>(m_Hero, SCR_Var(Hero_Vars, "mi_WeaponIndex"));
    const int32_t units = Var<int32_t>(m_Hero, SCR_Var(Hero_Vars, "mi_PowerUnits"));
    AI_tdst_Message blow = {};
    blow.i_Type = Hero_C_HurtType;
    blow.pst_Sender = m_Hero;
    blow.i_Id = HeroCombat_i_BlowId(0, AI_ACTGetNextItemFlags(m_Hero), weapon, units);
    blow.i_Param = HeroCombat_i_BlowParam(0, AI_ACTGetCurrentAction(m_Hero), weapon);
    blow.f_ValueA = static_cast<float>(
        Var<int32_t>(m_Hero, SCR_Var(Hero_Vars, "mi_SwordDamage"), 4 * static_cast<uint32_t>(weapon)));
    ASSERT_GT(blow.f_ValueA, 10.0f);
    EXPECT_EQ(fn_bDeliverHit(SCR_pst_ObjectOfKey(Combat_C_ManagerKey), m_SornMan, &blow), 1);
    ExpectCutInTwo();
}

// The spawner's SornMan counts its life in armour, and its stun empties the
// armour (the same slots as its life and guard points): the next strike is
// lethal before any reaction, so it dies and is not cut.
TEST_F(TrainingPowerStrikes, TheSecondKillsTheSpawnersSornManWhoseStunEmptiedItsArmour)
{
    PrepareStunned(true);
    if (HasFatalFailure())
        return;
    ASSERT_EQ(m_SampleCountedLife, 1);
    EXPECT_EQ(SornManInt(SornMan_Var("mi_ArmourCount")) + SornManInt(SornMan_Var("mi_StaggerHits")), 0);
    Strike(532, 7);
    EXPECT_EQ(SornManInt(SornMan_Var("mi_Dead")), 1);
    EXPECT_NE(SornManInt(SornMan_Var("mi_BehaviorWord")) & 0xffff, 74);
    EXPECT_EQ(Var<Ptr32<OBJ_tdst_GameObject>>(m_SornMan, SornMan_Var("mo_SliceCopy")).Get(), nullptr);
}

// The flyer yard's font fills the hero's power, which his power item's
// strikes need to stun: a hero fresh from his set-up has none, and the
// rewind yard's font only refills power up to its bound. Out of the font
// nothing changes.
TEST_F(TrainingSectors, TheFlyerYardsFontFillsTheHerosPowerOnlyWhileHeStandsInIt)
{
    LoadTraining();
    OBJ_tdst_GameObject* hero = SCR_pst_ObjectOfKey(fix::kTrainingHero);
    OBJ_tdst_GameObject* font = SCR_pst_ObjectOfKey(fix::kTrainingFlyerFont);
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(font, nullptr);
    ASSERT_EQ(AI_AIGetMainActor(0), hero);
    const auto& units = SCR_Var(Hero_Vars, "mi_PowerUnits");
    const auto& tanks = SCR_Var(Hero_Vars, "mi_PowerTanks");
    ASSERT_EQ(Var<int32_t>(hero, units), 0);

    OBJ_tdst_GameObject* const saved = AI_gpst_CurrentGameObject;
    AI_gpst_CurrentGameObject = font;
    const auto& c = fix::kTrainingFlyerFontCentre;
    const auto& h = fix::kTrainingFlyerFontHalf;
    MATH_tdst_Vector outside = {c[0] + h[0] + 0.5f, c[1], c[2] - 0.5f};
    AI_OBJSetPos(hero, &outside);
    TrainingPowerFont_Full();
    EXPECT_EQ(Var<int32_t>(hero, units), 0) << "filled from outside the font";

    // His feet on the floor, inside it.
    MATH_tdst_Vector inside = {c[0], c[1], c[2] - 0.5f};
    AI_OBJSetPos(hero, &inside);
    TrainingPowerFont_Full();
    AI_gpst_CurrentGameObject = saved;
    EXPECT_GT(Var<int32_t>(hero, units), 1);
    EXPECT_EQ(Var<int32_t>(hero, units), 2 * Var<int32_t>(hero, tanks));
}

namespace
{
// The objects of a world made as copies of a scripted template: those that
// run its model, the template itself left out.
std::vector<OBJ_tdst_GameObject*> CopiesOf(WOR_tdst_World* world, OBJ_tdst_GameObject* tpl)
{
    struct Walk
    {
        AI_tdst_Model* model;
        OBJ_tdst_GameObject* tpl;
        std::vector<OBJ_tdst_GameObject*> found;
    } walk{tpl->pst_Extended->pst_Ai->pst_Model.Get(), tpl, {}};
    TAB_PairTable_Walk(
        &world->st_AllWorldObjects,
        [](uint32_t ptr, uint32_t, void* context)
        {
            auto* w = static_cast<Walk*>(context);
            auto* o = Ptr32<OBJ_tdst_GameObject>::FromRaw(ptr).Get();
            if (o && o != w->tpl && o->pst_Extended && o->pst_Extended->pst_Ai &&
                o->pst_Extended->pst_Ai->pst_Model.Get() == w->model)
                w->found.push_back(o);
        },
        &walk);
    return walk.found;
}
} // namespace

// The yard's flyer stunned (a hurt of kind 6) and struck again as it goes
// down dies where it is and leaves there the copy its template names, shown
// and told of its death. No blow of the hero's stuns a flyer (his power
// item passes it), so the stun is sent here.
TEST_F(TrainingSectors, TheYardsFlyerStruckAgainAsItGoesDownLeavesItsCopyWhereItWas)
{
    const SCR_tdst_KeyList lists[] = {Hero_KeyList(),      Sector_KeyList(),    GameFlow_KeyList(),
                                      Interface_KeyList(), SornFlyer_KeyList(), SornCorpse_KeyList()};
    ASSERT_TRUE(SCR_b_InstallKeyLists(lists, 6));
    LoadTraining();
    if (HasFatalFailure())
        return;
    OBJ_tdst_GameObject* flyer = SCR_pst_ObjectOfKey(fix::kTrainingFlyerTemplate);
    OBJ_tdst_GameObject* corpse = SCR_pst_ObjectOfKey(fix::kTrainingFlyerCorpse);
    OBJ_tdst_GameObject* hero = SCR_pst_ObjectOfKey(fix::kTrainingHero);
    ASSERT_NE(flyer, nullptr);
    ASSERT_NE(corpse, nullptr);
    const MATH_tdst_Vector at = {26.0f, 9.0f, fix::kTrainingFloorZ + 2.5f};
    AI_OBJSetPos(flyer, &at);
    ASSERT_TRUE(CopiesOf(flyer->pst_World.Get(), corpse).empty());

    AI_tdst_Message hit{};
    hit.i_Type = 1;
    hit.pst_Sender = hero;
    hit.i_Id = 0x16 | 3 << 8 | 2 << 12;
    int32_t handled = 0;
    fn_SornFlyerHurt(flyer, &handled, &hit);
    EXPECT_EQ(handled, 1);
    ASSERT_EQ(Var<int32_t>(flyer, SornFlyer_Var("mi_Status")), int32_t(SornFlyer_C_StatusStruck));

    // A sword's blow as it goes down.
    hit.i_Id = 0x14 | 3 << 8 | 2 << 12;
    hit.i_Param = 2 * 16;
    hit.f_ValueA = 40.0f;
    fn_SornFlyerHurt(flyer, &handled, &hit);
    {
        SCR_tdst_ProcGuard guard(flyer);
        ASSERT_EQ(AI_AITrackGet(2), AI_pst_FunctionOfKey(Creature_C_Key_st_SornFlyer_Death));
        st_SornFlyer_Death();
    }
    EXPECT_EQ(Var<int32_t>(flyer, SornFlyer_Var("mi_Status")), int32_t(SornFlyer_C_StatusDeadOnGround));

    const std::vector<OBJ_tdst_GameObject*> copies = CopiesOf(flyer->pst_World.Get(), corpse);
    ASSERT_EQ(copies.size(), 1u);
    OBJ_tdst_GameObject* copy = copies[0];
    MATH_tdst_Vector stands{};
    AI_OBJGetPos(copy, &stands);
    EXPECT_NEAR(stands.x, at.x, 1e-4f);
    EXPECT_NEAR(stands.y, at.y, 1e-4f);
    EXPECT_NEAR(stands.z, at.z, 1e-4f);
    EXPECT_FALSE(copy->ul_StatusFlags & OBJ_C_StatusFlag_Hidden);
    ASSERT_NE(AI_ACTGetBone(copy, 3), nullptr);
    EXPECT_NE(AI_ACTGetBone(copy, 3), AI_ACTGetBone(corpse, 3)) << "the copy shares its template's skeleton";
    // Told to play its death and dissolve: message 554 from the flyer.
    ASSERT_EQ(AI_MSGGetCount(copy), 1);
    const AI_tdst_Message* told = AI_MSGGetMessage(copy, 0);
    EXPECT_EQ(told->i_Id, SornFlyer_C_Msg_Corpse.i_Id);
    EXPECT_EQ(told->pst_Sender.Get(), flyer);
}
