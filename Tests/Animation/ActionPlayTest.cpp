// Starting actions through the kit's transitions, items that follow each
// other while the player plays, blends and root motion.
#include "AnimTestSupport.h"

#include "ACTmain.h"
#include "ANIchannels.h"
#include "ANImain.h"
#include "ANIplay.h"
#include "ENGloop.h"
#include "EventTrackWriter.h"
#include "Events/EVEtracks.h"
#include "DYNstruct.h"
#include "OBJgameobject.h"
#include "OBJhierarchy.h"
#include "OBJtables.h"
#include "PCClock.h"

namespace
{
// Builds an actor with a kit of three actions and reaches its animation record through A. The
// tests count on action 0 playing as soon as Actor returns, without a call to ACT_SetAction.
class ActionPlay : public AnimTest
{
protected:
    // Actions: 0 loops one item of 1 s; 1 has items of 0.5 s, 0.5 s and
    // 0.5 s and stops at its end; 2 loops one item of 1 s.
    OBJ_tdst_GameObject* Actor(std::vector<TransitionDesc> fromZero = {}, uint8_t loop1 = 255, uint8_t repeats1 = 1)
    {
        OBJ_tdst_GameObject* o = MakeAnimated();
        GiveSkeleton(o, 1);
        ItemDesc zero = Item({MakeTrackData({60})});
        // The transitions hang on the only item of action 0, so they apply only when a start
        // leaves action 0.
        zero.Transitions = std::move(fromZero);
        ACT_tdst_Action* a0 = MakeAction({zero});
        // Only the first item takes repeats1. At frequency 60 an event of 30 frames lasts 0.5 s,
        // so with one repeat the whole action lasts 1.5 s.
        ACT_tdst_Action* a1 = MakeAction(
            {Item({MakeTrackData({30})}, 60.0f, repeats1), Item({MakeTrackData({30})}), Item({MakeTrackData({30})})},
            loop1);
        ACT_tdst_Action* a2 = MakeAction({Item({MakeTrackData({60})})});
        GiveKit(o, MakeKit({a0, a1, a2}));
        return o;
    }
    ANI_tdst_Anim* A(OBJ_tdst_GameObject* o) { return OBJ_pst_GetAnim(o); }
};
} // namespace

TEST_F(ActionPlay, StartingThePlayingActionDoesNothingAndBit31Restarts)
{
    OBJ_tdst_GameObject* o = Actor();
    ASSERT_EQ(A(o)->uw_CurrentAction, 0);
    Step(o, 0.5f);
    EXPECT_NEAR(Position(Current(o)), 0.5f, 1e-5f);
    ACT_SetAction(o, 0, 0, nullptr);
    EXPECT_NEAR(Position(Current(o)), 0.5f, 1e-5f);
    // Bit 31 asks for a restart and the remaining bits still name the action, here 0.
    ACT_SetAction(o, 0x80000000u, 0, nullptr);
    EXPECT_EQ(Position(Current(o)), 0.0f);
    // An index past the three actions is ignored and the playing action goes on.
    ACT_SetAction(o, 7, 1, nullptr); // not in the kit
    EXPECT_EQ(A(o)->uw_CurrentAction, 0);
}

TEST_F(ActionPlay, SeveralItemsPassInOneFrameAndBackwardsStepsBack)
{
    OBJ_tdst_GameObject* o = Actor();
    ACT_SetAction(o, 1, 0, nullptr);
    // 1.25 s uses up two items of 0.5 s in a single step and leaves 0.25 s in the third, item 2.
    Step(o, 1.25f);
    EXPECT_EQ(A(o)->uc_CurrentItem, 2);
    EXPECT_NEAR(Position(Current(o)), 0.25f, 1e-4f);
    // From 1.25 s back to 0.75 s of the action: the step crosses the start of item 2 and lands
    // 0.25 s into item 1.
    Step(o, -0.5f);
    EXPECT_EQ(A(o)->uc_CurrentItem, 1);
    EXPECT_NEAR(Position(Current(o)), 0.25f, 1e-4f);
}

TEST_F(ActionPlay, TheEndOfTheLastItemFollowsTheLoopItem)
{
    struct Case
    {
        uint8_t Loop;
        bool Ended;
        uint8_t Item;
    };
    // 255 ends the player; an item past the count continues at the last one.
    for (const Case c : {Case{255, true, 2}, Case{1, false, 1}, Case{9, false, 2}})
    {
        SCOPED_TRACE(c.Loop);
        OBJ_tdst_GameObject* o = Actor({}, c.Loop);
        ACT_SetAction(o, 1, 0, nullptr);
        // Runs 0.1 s past the end at 1.5 s. With loop item 1 play continues in item 1, with 9 it
        // stays in the last item, and with 255 the ended flag is set.
        Step(o, 1.6f);
        EXPECT_EQ((Current(o)->uw_PlayFlags & ANI_C_Play_Ended) != 0, c.Ended);
        EXPECT_EQ(A(o)->uc_CurrentItem, c.Item);
        if (c.Ended)
        {
            // An ended player stays, and starting its action again restarts it.
            Step(o, 0.5f);
            EXPECT_EQ(A(o)->uc_CurrentItem, 2);
            ACT_SetAction(o, 1, 0, nullptr);
            EXPECT_EQ(A(o)->uc_CurrentItem, 0);
            EXPECT_FALSE(Current(o)->uw_PlayFlags & ANI_C_Play_Ended);
        }
    }
}

TEST_F(ActionPlay, RepeatsPlayAnItemAgainAndZeroPlaysItOnce)
{
    for (auto [repeats, item] : {std::pair{uint8_t(2), 0}, std::pair{uint8_t(0), 1}, std::pair{uint8_t(1), 1}})
    {
        OBJ_tdst_GameObject* o = Actor({}, 255, repeats);
        ACT_SetAction(o, 1, 0, nullptr);
        // 0.75 s separates the cases: with two repeats the first item lasts 1 s and is still
        // playing, with one repeat or zero it ended at 0.5 s and item 1 has begun.
        Step(o, 0.75f);
        EXPECT_EQ(A(o)->uc_CurrentItem, item) << int(repeats);
    }
}

TEST_F(ActionPlay, ATransitionWithoutBlendBitsCutsIn)
{
    // The transition names the requested action itself, so nothing plays in between, and its blend
    // byte 0x80 has only the top bit set, which gives no blend length.
    OBJ_tdst_GameObject* o = Actor({{2, {2, 0, 0x80}}});
    ACT_SetAction(o, 2, 0, nullptr);
    EXPECT_EQ(A(o)->uw_CurrentAction, 2);
    // Slot 1 is where the source of a blend sits, so null here shows that none was started.
    EXPECT_EQ(A(o)->apst_Players[1].Get(), nullptr);
    EXPECT_FALSE(A(o)->uc_PlayerFlags & ANI_C_Player_Blend);
    EXPECT_EQ(A(o)->st_PendingTransition.w_Action, -1);
}

TEST_F(ActionPlay, ATransitionActionPlaysFirstAndARepeatRequestMeanwhileIsIgnored)
{
    // Here the transition leads through action 1: it plays first, while the requested action 2
    // waits in uw_NextAction.
    OBJ_tdst_GameObject* o = Actor({{2, {1, 0, 0}}});
    ACT_SetAction(o, 2, 0, nullptr);
    EXPECT_EQ(A(o)->uw_CurrentAction, 1);
    EXPECT_EQ(A(o)->uw_NextAction, 2);
    Step(o, 0.25f);
    // Action 2 is already waiting, so asking again must not restart action 1; its position stays
    // at 0.25 s.
    ACT_SetAction(o, 2, 0, nullptr);
    EXPECT_EQ(A(o)->uw_CurrentAction, 1);
    EXPECT_NEAR(Position(Current(o)), 0.25f, 1e-4f);
    // 0.25 s + 1.5 s is beyond the 1.5 s of action 1. Its end starts the waiting action 2 instead
    // of leaving an ended player.
    Step(o, 1.5f); // past the last item of action 1
    EXPECT_EQ(A(o)->uw_CurrentAction, 2);
    EXPECT_EQ(A(o)->uw_NextAction, 0xFFFF);
    EXPECT_EQ(A(o)->st_PendingTransition.w_Action, -1);
}

TEST_F(ActionPlay, ATransitionThroughAnActionOutsideTheKitIsNotTaken)
{
    // Index 9 is past the kit of three actions and -1 names no action. In both cases the requested
    // action starts directly and no transition stays pending.
    OBJ_tdst_GameObject* o = Actor({{2, {9, 0, 0}}, {1, {-1, 0, 0}}});
    ACT_SetAction(o, 2, 0, nullptr);
    EXPECT_EQ(A(o)->uw_CurrentAction, 2);
    EXPECT_EQ(A(o)->st_PendingTransition.w_Action, -1);
    // Back to action 0 first, because the second transition is found only from there.
    ACT_SetAction(o, 0, 0, nullptr);
    ACT_SetAction(o, 1, 0, nullptr);
    EXPECT_EQ(A(o)->uw_CurrentAction, 1);
}

TEST_F(ActionPlay, AStartDuringTheEventPassIsDeferredToThePlayerLoop)
{
    OBJ_tdst_GameObject* o = Actor();
    // While this flag is set, ACT_SetAction only notes the request. It is global, so it is cleared
    // before the checks.
    ENG_gi_InEventPass = 1;
    ACT_SetAction(o, 2, 0, nullptr);
    ENG_gi_InEventPass = 0;
    // 255 marks the deferred start; the action itself waits in uw_NextAction while action 0 goes
    // on as current.
    EXPECT_EQ(A(o)->uc_DeferredStart, 255);
    EXPECT_EQ(A(o)->uw_NextAction, 2);
    EXPECT_EQ(A(o)->uw_CurrentAction, 0);
    Step(o, 0.25f);
    EXPECT_EQ(A(o)->uc_DeferredStart, 0);
    EXPECT_EQ(A(o)->uw_CurrentAction, 2);
    // The deferred start happens before the time is applied, so action 2 receives the full 0.25 s
    // of the step.
    EXPECT_NEAR(Position(Current(o)), 0.25f, 1e-4f);
}

TEST_F(ActionPlay, ALiveBlendOfByte3FLasts64FramesCountedIn15360thsOfASecond)
{
    // 64 frames at 60 per second are 64/60 s, about 1.067 s, or 16384 units of 1/15360 s.
    OBJ_tdst_GameObject* o = Actor({{2, {2, 0, 0x3F}}});
    Step(o, 0.25f);
    ACT_SetAction(o, 2, 0, nullptr);
    ASSERT_TRUE(ANI_IsBlendRunning(A(o)));
    // The old player moved to slot 1 and keeps its position, while a new one starts at 0 in the
    // current slot. The pointer is read only while the blend runs, as the player in slot 1 belongs
    // to the blend.
    ANI_tdst_Player* source = A(o)->apst_Players[1];
    EXPECT_EQ(source->uw_Action, 0);
    EXPECT_EQ(source->uc_BlendByte, 0x3F);
    EXPECT_NEAR(Position(source), 0.25f, 1e-4f); // it took over the playing channels
    EXPECT_EQ(Position(Current(o)), 0.0f);
    Step(o, 0.5f);
    // 0.5 s x 15360 = 7680 units, and 7680 / 16384 = 0.46875 is the factor checked next.
    EXPECT_EQ(source->uw_BlendProgress, 7680);
    EXPECT_NEAR(source->f_BlendFactor, 0.5f * 60.0f / 64.0f, 1e-5f);
    Step(o, 0.5f);
    EXPECT_TRUE(ANI_IsBlendRunning(A(o))); // 1.0 s < 64/60 s
    // Brings the total to 1.1 s, past the 1.067 s of the blend, so the flag must be gone.
    Step(o, 0.1f);
    EXPECT_FALSE(A(o)->uc_PlayerFlags & ANI_C_Player_Blend);
}

TEST_F(ActionPlay, EaseCurves)
{
    struct Case
    {
        float F;
        bool In, Out;
        float Expected;
    };
    // The expected values follow f x f for ease in and 1 - (1 - f) x (1 - f) for ease out. With
    // both, each half has its own curve: 0.25 gives 2 x 0.0625 = 0.125 and 0.75 gives 1 - 2 x
    // 0.0625 = 0.875.
    for (const Case c :
         {Case{0.5f, false, false, 0.5f}, Case{0.5f, true, false, 0.25f}, Case{0.5f, false, true, 0.75f},
          Case{0.25f, true, true, 0.125f}, Case{0.75f, true, true, 0.875f}, Case{1.0f, true, true, 1.0f}})
        EXPECT_FLOAT_EQ(ANI_ApplyEase(c.F, c.In, c.Out), c.Expected) << c.F << c.In << c.Out;
}

TEST_F(ActionPlay, RootModeTwoPlaysAtTheDynamicsFrequency)
{
    OBJ_tdst_GameObject* o = MakeAnimated();
    GiveSkeleton(o, 1);
    // The last argument of Item is the root mode, 2 here. The item's own frequency of 60 must not
    // show up in the results.
    GiveKit(o, MakeKit({MakeAction({Item({MakeTrackData({60})}, 60.0f, 1, 2)})}));
    struct Case
    {
        MATH_tdst_Vector Velocity;
        float Step;
        float Frequency;
    };
    // 1 standing, 1 / step moving, at most 255.
    for (const Case c : {Case{{0, 0, 0}, 0.1f, 1.0f}, Case{{2, 0, 0}, 0.1f, 10.0f}, Case{{0, 3, 0}, 0.001f, 255.0f}})
    {
        // Called directly because the test has to pass a velocity. Only whether it is zero
        // matters, not its size: step 0.1 gives 10 for a speed of 2, and step 0.001 would give
        // 1000 but is held at 255.
        ANI_AdvanceObject(o, A(o), c.Step, &c.Velocity);
        EXPECT_NEAR(Current(o)->st_Channels.f_Frequency, c.Frequency, 1e-3f);
    }
}

TEST_F(ActionPlay, FrequencyZeroHoldsAndModeSixStaysInPlace)
{
    OBJ_tdst_GameObject* o = MakeAnimated();
    GiveSkeleton(o, 1);
    // Action 0 has frequency 0, action 1 has root mode 6 and action 2 has root mode 1, each with
    // three events of 30 frames.
    GiveKit(o, MakeKit({MakeAction({Item({MakeTrackData({30, 30, 30})}, 0.0f)}),
                        MakeAction({Item({MakeTrackData({30, 30, 30})}, 60.0f, 1, 6)}),
                        MakeAction({Item({MakeTrackData({30, 30, 30})}, 60.0f, 1, 1)})}));
    Step(o, 0.75f);
    EXPECT_EQ(Position(Current(o)), 0.0f);
    // Mode 1: the keys move the object (x from 1 to 2 over the second event).
    ACT_SetAction(o, 2, 0, nullptr);
    // 0.75 s are 45 frames: the whole first event and half of the second, so x is halfway between
    // 1 and 2.
    Step(o, 0.75f);
    EXPECT_NEAR(OBJ_pst_GetGlobalMatrix(o)->st_T.x, 1.5f, 1e-3f);
    // Mode 6: the animation's displacement is undone.
    ACT_SetAction(o, 1, 0, nullptr);
    // Taken after the start of action 1, since the object was already moved by action 2 and only
    // the change during the next step counts.
    const float x = OBJ_pst_GetGlobalMatrix(o)->st_T.x;
    Step(o, 0.75f);
    EXPECT_NEAR(OBJ_pst_GetGlobalMatrix(o)->st_T.x, x, 1e-4f);
}

TEST_F(ActionPlay, TheWorldPassesAdvanceActiveObjectsAndComputeTheirPoses)
{
    OBJ_tdst_GameObject* playing = Actor();
    OBJ_tdst_GameObject* resting = Actor();
    OBJ_Activate(playing, m_world);
    OBJ_Activate(resting, m_world);
    resting->ul_StatusFlags &= ~OBJ_C_StatusFlag_Present; // not active this frame
    const float frame = g_PCClock.m_f_FrameSeconds;
    // The world pass gets no step as an argument but takes it from the global clock, whose old
    // value is put back right after the pass.
    g_PCClock.m_f_FrameSeconds = 0.25f;
    ANI_WorldPass(m_world);
    g_PCClock.m_f_FrameSeconds = frame;
    EXPECT_NEAR(Position(Current(playing)), 0.25f, 1e-4f);
    EXPECT_EQ(Position(Current(resting)), 0.0f);

    A(playing)->uc_AnimFlags |= ANI_C_Anim_PoseComputed;
    ANI_WorldPostPass(m_world);
    EXPECT_TRUE(A(playing)->uc_AnimFlags & ANI_C_Anim_PoseComputed);
    // The post pass covers resting too, although it is not Present and the world pass did not
    // advance it.
    EXPECT_TRUE(A(resting)->uc_AnimFlags & ANI_C_Anim_PoseComputed);
}

TEST_F(ActionPlay, RootModeZeroHandsTheDisplacementToTheDynamics)
{
    for (bool dynamics : {false, true})
    {
        SCOPED_TRACE(dynamics);
        OBJ_tdst_GameObject* o = MakeAnimated();
        // Goes before the skeleton and kit, so the object already has its dynamics when the action
        // starts.
        if (dynamics)
            OBJ_ChangeIdentityFlags(o, o->ul_IdentityFlags | OBJ_C_IdentityFlag_Dyna, o->ul_IdentityFlags);
        GiveSkeleton(o, 1);
        GiveKit(o, MakeKit({MakeAction({Item({MakeTrackData({30, 30, 30})}, 60.0f, 1, 0)})}));
        Step(o, 0.25f);
        const float x = OBJ_pst_GetGlobalMatrix(o)->st_T.x;
        // 0.25 s is half of the first event, whose keys take x from 0 to 1. Without dynamics the
        // object stands at 0.5, with them it stays at 0.
        EXPECT_NEAR(x, dynamics ? 0.0f : 0.5f, 1e-3f);
        if (!dynamics)
            continue;
        // Put back, the displacement of 0.5 over 0.25 s became the speed.
        const DYN_tdst_Dyna* d = o->pst_Base->pst_Dyna;
        // Momentum times inverse mass is the speed: 0.5 / 0.25 s = 2.
        EXPECT_NEAR(d->st_Momentum.x * d->f_InvMass, 2.0f, 1e-3f);
    }
}

// An object carried by a father (the hero holding a column) is moved by
// keys relative to the reference taken at the item's start: 1 up its
// father's axis in 0.5 s. Without dynamics the keys move it; with them the
// move becomes its speed.
TEST_F(ActionPlay, KeysFromTheReferenceMoveAChildAlongItsFather)
{
    fix::EventListFile list;
    fix::EventTrackFile root;
    root.KeySize = 1000;
    // The first event lasts 30 frames and starts at 0; the second has no length and only supplies
    // the end key, 1 up. After 0.25 s the interpolation is halfway, at 0.5.
    root.Events.push_back({30, 0x0084, true, fix::KeyPoints({{0, 0, 0}})});
    root.Events.push_back({0, 0x0080, true, fix::KeyPoints({{0, 0, 1}})});
    list.Tracks.push_back(root);
    const std::vector<uint8_t> bytes = fix::WriteEventList(list);
    for (bool dynamics : {false, true})
    {
        SCOPED_TRACE(dynamics);
        OBJ_tdst_GameObject* o = MakeAnimated();
        if (dynamics)
            OBJ_ChangeIdentityFlags(o, o->ul_IdentityFlags | OBJ_C_IdentityFlag_Dyna, o->ul_IdentityFlags);
        OBJ_tdst_GameObject* father = MakeInWorld(OBJ_C_IdentityFlag_BaseObject);
        // Child and father differ on each axis, so a move computed from the father's origin
        // instead of the child's reference would show up in the result.
        const MATH_tdst_Vector column = {10.0f, 20.0f, 5.0f}, on = {10.5f, 19.0f, 5.25f};
        OBJ_SetPosition(father, &column);
        OBJ_SetPosition(o, &on);
        // The flag comes first, because the hierarchy record that receives the father on the next
        // line belongs to it.
        OBJ_ChangeIdentityFlags(o, o->ul_IdentityFlags | OBJ_C_IdentityFlag_Hierarchy, o->ul_IdentityFlags);
        OBJ_pst_GetHierarchy(o)->pst_Father = father;
        // Needs the father and both positions in place, as the local matrix expresses the child
        // relative to its father. It also has to precede the kit, whose first item takes the
        // reference when it starts.
        OBJ_ComputeLocalMatrix(o);
        GiveSkeleton(o, 1);
        // The track data is read anew for each object from the shared bytes, as the kit's release
        // also frees its data. Root mode 0 hands the move to the dynamics, mode 1 lets the keys
        // move the object.
        GiveKit(o, MakeKit({MakeAction({Item({EVE_pst_ReadListTracks(bytes.data(), uint32_t(bytes.size()))}, 60.0f, 1,
                                             dynamics ? 0 : 1)})}));
        Step(o, 0.25f);
        const MATH_tdst_Vector at = OBJ_pst_GetGlobalMatrix(o)->st_T;
        EXPECT_NEAR(at.x, on.x, 1e-3f);
        EXPECT_NEAR(at.y, on.y, 1e-3f);
        if (!dynamics)
        {
            EXPECT_NEAR(at.z, on.z + 0.5f, 1e-3f);
            continue;
        }
        EXPECT_NEAR(at.z, on.z, 1e-3f);
        const DYN_tdst_Dyna* d = o->pst_Base->pst_Dyna;
        // The height did not change; the 0.5 covered in 0.25 s became a speed of 2 along z.
        EXPECT_NEAR(d->st_Momentum.z * d->f_InvMass, 2.0f, 1e-3f);
    }
}

TEST_F(ActionPlay, AnItemWithoutLengthEndsTheFrameInsteadOfLooping)
{
    OBJ_tdst_GameObject* o = MakeAnimated();
    GiveSkeleton(o, 1);
    // Both items have length 0 and the loop item is 0, so passing from item to item uses up no
    // time. The advance must stop by itself in both directions, otherwise Step would never return.
    GiveKit(o, MakeKit({MakeAction({Item({MakeTrackData({0})}), Item({MakeTrackData({0})})}, 0)}));
    Step(o, 0.1f);
    Step(o, -0.1f);
    EXPECT_EQ(Position(Current(o)), 0.0f);
}
