// A kit through the resource loader: its actions, their event-track lists
// and transitions are resolved by key from a data bigfile, and an object
// that takes the kit plays it.
#include "AnimTestSupport.h"

#include "ACTmain.h"
#include "AIcompiled.h"
#include "ANImain.h"
#include "ANIchannels.h"
#include "ANIplay.h"
#include "ANIskeleton.h"
#include "ActionWriter.h"
#include "BIGopen.h"
#include "BigFileWriter.h"
#include "Events/EVEtracks.h"
#include "LOAcursor.h"
#include "LOAdefs.h"
#include "TrainingHero.h"

#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
class KitLoad : public AnimTest
{
protected:
    void SetUp() override
    {
        AnimTest::SetUp();
        fix::BigFileWriter big;
        for (const fix::KeyedFile& f : fix::SampleActorKit(0x0E000600))
            big.AddFile(f.Key, f.Bytes);
        for (const fix::KeyedFile& f : fix::TrainingHeroKit())
            big.AddFile(f.Key, f.Bytes);
        m_dir = "/tmp/varek-kittest-" + std::to_string(getpid());
        std::filesystem::create_directories(m_dir);
        big.WriteTo(m_dir + "/Varek.BF");
        BIG_CreateDiskCache();
        AI_gul_CompiledScriptsEnable = 0;
        LOA_Init();
        BIG_Open(("C:" + m_dir + "/Varek.BF").c_str());
    }
    void TearDown() override
    {
        AnimTest::TearDown(); // the objects give the kit back first
        LOA_Close();
        BIG_Close();
        AI_gul_CompiledScriptsEnable = 1;
        std::filesystem::remove_all(m_dir);
    }
    std::string m_dir;
};
} // namespace

TEST_F(KitLoad, ActionsTracksAndTransitionsResolveByKeyAndPlay)
{
    Ptr32<ACT_tdst_ActionKit> kit;
    LOA_MakeFileRef(0x0E000600, LOA_SlotOf(&kit), ACT_ul_CallbackLoadActionKit, LOA_C_MustExist);
    LOA_Resolve();
    ASSERT_NE(kit.Get(), nullptr);
    ASSERT_EQ(kit->uw_ActionCount, 2);
    const ACT_tdst_Action* walk = ACT_pst_GetAction(kit, 1);
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->uc_ItemCount, 2);
    // Both items name one list: it is loaded once.
    ASSERT_NE(ACT_pst_Items(walk)[0].apst_Tracks[0].Get(), nullptr);
    EXPECT_EQ(ACT_pst_Items(walk)[0].apst_Tracks[0].Get(), ACT_pst_Items(walk)[1].apst_Tracks[0].Get());
    EXPECT_EQ(ACT_FindTransition(kit, 0, 0, 1)->uc_Blend, 0x0B);

    OBJ_tdst_GameObject* o = MakeAnimated();
    GiveSkeleton(o, 1);
    GiveKit(o, kit);
    EXPECT_EQ(kit->uw_RefCount, 1);
    EXPECT_EQ(ACT_pst_Items(walk)[0].apst_Tracks[0]->ul_NbUsers, 2u);
    ANI_tdst_Anim* a = OBJ_pst_GetAnim(o);
    EXPECT_EQ(a->uw_CurrentAction, 0);
    ACT_SetAction(o, 1, 0, nullptr);
    EXPECT_EQ(a->uw_CurrentAction, 1);
    EXPECT_TRUE(ANI_IsBlendRunning(a));
    Step(o, 0.75f);
    EXPECT_EQ(a->uc_CurrentItem, 1);
    EXPECT_FALSE(a->uc_PlayerFlags & ANI_C_Player_Blend); // 12 frames are over
}

// The sample hero's kit holds every action number his routines start, at
// its number, and each action poses the bones differently.
TEST_F(KitLoad, TheTrainingHeroKitHoldsHisActionsEachInAPoseOfItsOwn)
{
    Ptr32<ACT_tdst_ActionKit> kit;
    LOA_MakeFileRef(fix::kTrainingHeroKit, LOA_SlotOf(&kit), ACT_ul_CallbackLoadActionKit, LOA_C_MustExist);
    LOA_Resolve();
    ASSERT_NE(kit.Get(), nullptr);
    EXPECT_EQ(kit->uw_ActionCount, 605);
    // Idle, the movement table and turn-arounds, roll and jumps, the air,
    // the hang set's ends, hurts (a trap's and a blow's), death, the first
    // and last attack of the combo, the blow at a foe on the ground.
    for (uint16_t n :
         {1, 2, 3, 4, 5, 6, 12, 13, 14, 42, 48, 54, 59, 60, 61, 62, 348, 372, 391, 393, 409, 419, 426, 512, 603, 604})
        EXPECT_NE(ACT_pst_GetAction(kit, n), nullptr) << "action " << n;
    for (uint16_t n : {7, 110, 347, 373, 420})
        EXPECT_EQ(ACT_pst_GetAction(kit, n), nullptr) << "action " << n;
    EXPECT_EQ(ACT_pst_GetAction(kit, 0), ACT_pst_GetAction(kit, fix::kTrainingHeroIdle));

    OBJ_tdst_GameObject* o = MakeAnimated();
    GiveSkeleton(o, fix::kTrainingHeroBones);
    GiveKit(o, kit); // starts action 0: the idle
    const auto pose = [&]
    {
        Step(o, 0.25f);
        std::vector<MATH_tdst_Vector> bones;
        for (uint32_t b = 1; b < fix::kTrainingHeroBones; ++b)
            bones.push_back(OBJ_pst_GetGlobalMatrix(GRP_GetMember(OBJ_pst_GetAnim(o)->pst_Skeleton, b))->st_T);
        return bones;
    };
    const auto near = [](const MATH_tdst_Vector& v, const fix::Vector3& w)
    { return std::abs(v.x - w.X) < 1e-3f && std::abs(v.y - w.Y) < 1e-3f && std::abs(v.z - w.Z) < 1e-3f; };
    const std::vector<MATH_tdst_Vector> idle = pose();
    ACT_SetAction(o, 42, 0, nullptr);
    Step(o, 0.5f);
    const std::vector<MATH_tdst_Vector> roll = pose();
    EXPECT_EQ(OBJ_pst_GetAnim(o)->uw_CurrentAction, 42);
    for (uint32_t b = 1; b < fix::kTrainingHeroBones; ++b)
    {
        EXPECT_TRUE(near(idle[b - 1], fix::TrainingHeroBonePose(fix::kTrainingHeroIdle, b))) << "bone " << b;
        EXPECT_TRUE(near(roll[b - 1], fix::TrainingHeroBonePose(42, b))) << "bone " << b;
        EXPECT_FALSE(near(roll[b - 1], fix::TrainingHeroBonePose(fix::kTrainingHeroIdle, b))) << "bone " << b;
    }
}

// The hang, shimmy, climb and grab actions hold the hero up by his hands,
// the wall run's entry and legs against the wall, the column and rope
// catches, holds and turns on the line: their items turn his gravity off
// while they play. The let-go falls, the falls off the wall and the rope,
// the pole's jump-turn and the ground actions keep it on.
TEST_F(KitLoad, TheTrainingHeroHangActionsTurnHisGravityOff)
{
    Ptr32<ACT_tdst_ActionKit> kit;
    LOA_MakeFileRef(fix::kTrainingHeroKit, LOA_SlotOf(&kit), ACT_ul_CallbackLoadActionKit, LOA_C_MustExist);
    LOA_Resolve();
    ASSERT_NE(kit.Get(), nullptr);
    constexpr uint8_t NoGravity = 0x10;
    const struct
    {
        uint16_t Action;
        bool Off;
    } cases[] = {{123, true}, {124, true},  {125, true},  {128, true},  {179, true},  {188, true}, {349, true},
                 {91, true},  {93, true},   {96, true},   {130, false}, {131, false}, {1, false},  {4, false},
                 {47, false}, {59, false},  {97, false},  {356, false}, {226, true},  {251, true}, {253, true},
                 {254, true}, {249, false}, {259, false}, {268, false}, {284, true},  {288, true}, {305, true},
                 {300, true}, {307, false}, {303, false}};
    for (const auto& c : cases)
    {
        const ACT_tdst_Action* action = ACT_pst_GetAction(kit, c.Action);
        ASSERT_NE(action, nullptr) << "action " << c.Action;
        ASSERT_GE(action->uc_ItemCount, 1) << "action " << c.Action;
        EXPECT_EQ((ACT_pst_Items(action)[0].uc_ItemFlags & NoGravity) != 0, c.Off) << "action " << c.Action;
    }
    // The climb plays once, so that its end hands him over to the ground;
    // a leg along the wall and its end too, so that the run goes on to the
    // next.
    for (uint16_t n : {128, 93, 95})
        EXPECT_EQ(ACT_pst_GetAction(kit, n)->uc_LoopItem, ACT_C_NoLoop) << "action " << n;
    // On a column the catch and the climbs play once to their end (item flag
    // 1) before the stick is taken again, and the steps off it end; its holds
    // loop.
    for (uint16_t n : {305, 288, 307, 303})
        EXPECT_EQ(ACT_pst_GetAction(kit, n)->uc_LoopItem, ACT_C_NoLoop) << "action " << n;
    for (uint16_t n : {305, 288})
        EXPECT_TRUE(ACT_pst_Items(ACT_pst_GetAction(kit, n))[0].uc_CustomBits & 1) << "action " << n;
    EXPECT_NE(ACT_pst_GetAction(kit, 284)->uc_LoopItem, ACT_C_NoLoop);
}

// The hurts (a blow's and a trap's) and the death poses play once: the hit
// reaction, the stagger and the death wait for their action to end, and a
// looping one held the hero in it for good; only a first track with a
// length ends an item. A blow's reel has a second item, which the hit
// reaction waits for before it starts the reel's end. A swing, the sword's
// or the power item's strike, ends too: its blow, then its way back. The
// moves he holds go on looping.
TEST_F(KitLoad, TheTrainingHeroHurtsAndDeathPosesEndButHisMovesLoop)
{
    Ptr32<ACT_tdst_ActionKit> kit;
    LOA_MakeFileRef(fix::kTrainingHeroKit, LOA_SlotOf(&kit), ACT_ul_CallbackLoadActionKit, LOA_C_MustExist);
    LOA_Resolve();
    ASSERT_NE(kit.Get(), nullptr);
    const struct
    {
        uint16_t Action;
        bool Ends;
        uint8_t Items;
    } cases[] = {{409, true, 2}, {410, true, 1}, {413, true, 2}, {416, true, 1}, {419, true, 1},
                 {391, true, 1}, {392, true, 1}, {393, true, 1}, {62, true, 1},  {65, true, 1},
                 {598, true, 2}, {569, true, 2}, {573, true, 2}, {576, true, 2},
                 {1, false, 1},  {3, false, 1},  {4, false, 1},  {124, false, 1}};
    for (const auto& c : cases)
    {
        const ACT_tdst_Action* action = ACT_pst_GetAction(kit, c.Action);
        ASSERT_NE(action, nullptr) << "action " << c.Action << " missing";
        EXPECT_EQ(action->uc_LoopItem == ACT_C_NoLoop, c.Ends) << "action " << c.Action;
        EXPECT_EQ(action->uc_ItemCount, c.Items) << "action " << c.Action;
        if (c.Ends && action->uc_ItemCount > 0)
        {
            EXPECT_GT(EVE_GetTrackDurationFrames(ACT_pst_Items(action)[0].apst_Tracks[0].Get(), 0), 0u)
                << "action " << c.Action << " has no length to end";
        }
    }
}

// The hero's fight-stance strafe blends his steps by weight on an 8-channel
// player: 1 ahead (his sight is -y), 2 to his left (+x), 3 to his right, 5
// back, 4 standing; each carries him a metre a second. Blended with
// accumulated weights over several loops of its items, the root goes the
// weighted way at the weighted pace, and the other actions keep one channel.
TEST_F(KitLoad, TheTrainingHeroStrafeBlendsItsStepsByWeight)
{
    Ptr32<ACT_tdst_ActionKit> kit;
    LOA_MakeFileRef(fix::kTrainingHeroKit, LOA_SlotOf(&kit), ACT_ul_CallbackLoadActionKit, LOA_C_MustExist);
    LOA_Resolve();
    ASSERT_NE(kit.Get(), nullptr);
    for (uint16_t n : {1, 3, 4, 450, 451, 598})
        for (uint32_t c = 1; c < 8; ++c)
            EXPECT_EQ(ACT_pst_Items(ACT_pst_GetAction(kit, n))[0].apst_Tracks[c].Get(), nullptr)
                << "action " << n << " channel " << c;
    const struct
    {
        float Weights[6]; // channels 0-5 (0 is what the others leave)
        float X, Y;       // where 1.6 s take him
    } cases[] = {{{0, 1, 0, 0, 0, 0}, 0.0f, -1.6f},
                 {{0, 0, 1, 0, 0, 0}, 1.6f, 0.0f},
                 {{0, 0, 0, 1, 0, 0}, -1.6f, 0.0f},
                 {{0, 0, 0, 0, 0, 1}, 0.0f, 1.6f},
                 {{0, 0.5f, 0.5f, 0, 0, 0}, 0.8f, -0.8f},
                 {{0, 0, 0, 0.5f, 0.5f, 0}, -0.8f, 0.0f},
                 {{0, 0, 0.5f, 0, 0, 0.5f}, 0.8f, 0.8f},
                 {{0, 0, 0, 0, 1, 0}, 0.0f, 0.0f}};
    for (uint16_t strafe : {452, 453})
        for (const auto& c : cases)
        {
            OBJ_tdst_GameObject* o = MakeAnimated(true);
            GiveSkeleton(o, fix::kTrainingHeroBones);
            GiveKit(o, kit);
            ACT_SetAction(o, strafe, 0, nullptr);
            ANI_tdst_ChannelSet* set = &Current(o)->st_Channels;
            ASSERT_EQ(ANI_UsedChannelCount(set), 6u) << "action " << strafe;
            for (int frame = 0; frame < 96; ++frame)
            {
                // As the stance does every frame: reset, weigh, blend weighted.
                ANI_ResetChannelSet(set);
                for (uint32_t ch = 1; ch < 6; ++ch)
                    ANI_SetChannelWeight(set, ch, c.Weights[ch]);
                Channel(Current(o), 0)->uw_ChannelFlags |= ANI_C_Channel_Accumulated;
                Step(o, 1.0f / 60.0f);
            }
            const MATH_tdst_Vector at = OBJ_pst_GetGlobalMatrix(o)->st_T;
            EXPECT_NEAR(at.x, c.X, 0.05f) << "action " << strafe << " weights to " << c.X << " " << c.Y;
            EXPECT_NEAR(at.y, c.Y, 0.05f) << "action " << strafe << " weights to " << c.X << " " << c.Y;
            EXPECT_NEAR(at.z, 0.0f, 1e-3f);
        }
}
