// The pressure plate and the hang trigger: a press with its messages,
// acknowledgements and event, what does not count as a load, the release,
// the saved words and a reload under load; the hang trigger fired by a
// hanging actor or by force, and its reset.
#include "IOBench.h"
#include "ObjectsProcs.h"
#include "OwnerKeyState.h"
#include "PlateVars.h"

namespace
{
// The action number that the plate reads from an actor; 89 is the hanging case in the load test.
constexpr SCR_tdst_Var HeroVars[] = {{"mi_Action", 196, SCR_C_Int}};
constexpr uint32_t PlateSound = 0xf0040007, GrabSound = 0xf0060094;

// A plate with two targets and a hero who can be put on it. Tests change the collected objects and
// the actors' positions, let frames pass, then read the plate's state, its height and the targets'
// boxes.
class Plate : public iobench::IOTest
{
protected:
    void SetUp() override
    {
        IOTest::SetUp();
        m_Hero = m_Bench->Object(0xcc000431, HeroVars);
        AI_AISetMainActor(m_Hero, 0);
        m_Plate = m_Bench->Object(0x0d000300, Plate_Vars);
        m_A = m_Bench->Object(0x0d000301, iobench::NoVars);
        m_B = m_Bench->Object(0x0d000302, iobench::NoVars);
        // With the plate at height 0, Z() directly gives how far it has sunk.
        OBJ_pst_GetGlobalMatrix(m_Plate)->st_T = {0.0f, 0.0f, 0.0f};
        P<Ptr32<OBJ_tdst_GameObject>>("mo_PlateTargets", 0) = m_A;
        // Slot 1 stays unset between the two targets, so the tests also show that a gap is passed
        // over and not counted among the awaited acknowledgements.
        P<Ptr32<OBJ_tdst_GameObject>>("mo_PlateTargets", 2) = m_B;
        P<int32_t>("mi_PlateActive") = 1;
        P<int32_t>("mi_PressEvent") = 21;
        P<int32_t>("mi_ReleaseEvent") = 22;
        // The plate needs half a second to move, which is why the tests run at least 0.6 s before
        // they expect it fully down or up.
        P<float>("mf_MoveTime") = 0.5f;
    }
    template <class T> T& P(const char* name, uint32_t i = 0) { return Var<T>(m_Plate, Plate_Vars, name, i); }
    void Init() { Run(m_Plate, Objects_C_Key_IO_PressurePlate_Init); }
    int32_t State() { return P<int32_t>("mi_PlateState"); }
    // Gives the id for type 2 messages and the negated type for others, so a plain type can't be
    // mistaken for an id: type 110 would appear as -110.
    std::vector<int32_t> Ids(OBJ_tdst_GameObject* o) const
    {
        std::vector<int32_t> ids;
        for (const AI_tdst_Message& m : fix::ScriptBench::Messages(o))
            ids.push_back(m.i_Type == 2 ? m.i_Id : -m.i_Type);
        return ids;
    }
    float Z()
    {
        MATH_tdst_Vector p;
        return AI_OBJGetPos(m_Plate, &p)->z;
    }
    // Puts the hero just above the plate and into the collected objects. Both are needed, because
    // the plate also checks the position of what was collected. Two frames then let it notice him.
    void Press()
    {
        OBJ_pst_GetGlobalMatrix(m_Hero)->st_T = {0.0f, 0.0f, 0.1f};
        worldstub::Collected = {m_Hero};
        Frames(0.1f);
    }

    OBJ_tdst_GameObject *m_Hero = nullptr, *m_Plate = nullptr, *m_A = nullptr, *m_B = nullptr;
};
} // namespace

// Follows one press through to the end. Two targets are told, so two acknowledgements are awaited,
// and the final message goes out when the second arrives.
TEST_F(Plate, APressTellsEachTargetAndTheLastAcknowledgementReleasesThem)
{
    Init();
    OBJ_tdst_GameObject* keyed = nullptr;
    fn_FindKeyedObject(m_Manager, &keyed, 21);
    // The plate is registered with the manager under its press event, 21.
    EXPECT_EQ(keyed, m_Plate);
    Frames(0.1f);
    EXPECT_EQ(State(), Plate_C_Idle) << "nothing on it";
    Press();
    EXPECT_EQ(Ids(m_A), std::vector<int32_t>{Plate_C_IdPressed});
    EXPECT_EQ(Ids(m_B), std::vector<int32_t>{Plate_C_IdPressed});
    // The message names the actor who pressed the plate.
    EXPECT_EQ(fix::ScriptBench::Messages(m_A)[0].pst_Object.Get(), m_Hero);
    EXPECT_EQ(Relayed(), std::vector<int32_t>{21});
    EXPECT_EQ(Sounds(m_Plate), std::vector<uint32_t>{PlateSound});
    EXPECT_EQ(P<int32_t>("mi_PendingAcks"), 2);
    Frames(0.6f);
    EXPECT_EQ(State(), Plate_C_Down);
    // Fully down is 0.15 below the resting height.
    EXPECT_NEAR(Z(), -0.15f, 1e-5f);

    // Empties both boxes, so that what they hold afterwards was sent in answer to the
    // acknowledgements.
    AI_MSGClearBox(m_A);
    AI_MSGClearBox(m_B);
    Send(m_Plate, m_A, Plate_C_MsgAck, 0);
    Step();
    EXPECT_TRUE(Ids(m_A).empty()) << "one target has not answered yet";
    Send(m_Plate, m_B, Plate_C_MsgAck, 0);
    Step();
    EXPECT_EQ(Ids(m_A), std::vector<int32_t>{Plate_C_IdAllAcknowledged});
    EXPECT_EQ(Ids(m_B), std::vector<int32_t>{Plate_C_IdAllAcknowledged});
}

// The last two cases bracket the height limit: an actor 1.1 below the plate still counts as a
// load, one 1.2 below does not.
TEST_F(Plate, AHangingHeroOrOneBelowThePlateIsNoLoad)
{
    struct Case
    {
        int32_t Action;
        float HeroZ;
        bool Presses;
    } cases[] = {{1, 0.1f, true}, {89, 0.1f, false}, {1, -1.2f, false}, {1, -1.1f, true}};
    for (const Case& c : cases)
    {
        // Each case starts from an idle, unloaded plate at height 0; a plate left down by the case
        // before would look pressed.
        P<int32_t>("mi_PlateState") = Plate_C_Idle;
        P<int32_t>("mi_LoadCount") = 0;
        OBJ_pst_GetGlobalMatrix(m_Plate)->st_T = {0.0f, 0.0f, 0.0f};
        Init();
        Var<int32_t>(m_Hero, HeroVars, "mi_Action") = c.Action;
        OBJ_pst_GetGlobalMatrix(m_Hero)->st_T = {0.0f, 0.0f, c.HeroZ};
        // The hero is collected in every case, so a refusal has to come from the plate's own look
        // at his action and height.
        worldstub::Collected = {m_Hero};
        Frames(0.1f);
        EXPECT_EQ(State() != Plate_C_Idle, c.Presses) << c.Action << " at " << c.HeroZ;
    }
}

// With both main actors in the world, whichever stands on the plate
// presses it while the other stands off it, near or far; and the plate
// finds itself unloaded once its presser has left, whatever the other does.
TEST_F(Plate, WithBothActorsInTheWorldEitherPressesItWhileTheOtherStandsOff)
{
    OBJ_tdst_GameObject* companion = m_Bench->Object(0xcc000432, HeroVars);
    AI_AISetMainActor(companion, 1);
    struct Case
    {
        bool HeroOn;
        MATH_tdst_Vector Off; // where the other one stands
    } cases[] = {
        {true, {8.0f, 0.0f, 0.1f}},   // she is far away
        {true, {1.5f, 0.0f, 0.1f}},   // she is beside the plate
        {false, {4.0f, 0.0f, 0.1f}},  // he is off it, within his 5 m
        {false, {12.0f, 0.0f, 0.1f}}, // he is far away
    };
    for (const Case& c : cases)
    {
        P<int32_t>("mi_PlateState") = Plate_C_Idle;
        P<int32_t>("mi_LoadCount") = 0;
        OBJ_pst_GetGlobalMatrix(m_Plate)->st_T = {0.0f, 0.0f, 0.0f};
        Init();
        // Without this, the first message read below could still name the presser of an earlier
        // case.
        AI_MSGClearBox(m_A);
        OBJ_tdst_GameObject* on = c.HeroOn ? m_Hero : companion;
        OBJ_pst_GetGlobalMatrix(on)->st_T = {0.0f, 0.0f, 0.1f};
        OBJ_pst_GetGlobalMatrix(c.HeroOn ? companion : m_Hero)->st_T = c.Off;
        // Holds the presser alone; the other actor is known to the plate just as a main actor with
        // a position.
        worldstub::Collected = {on};
        Frames(0.6f);
        EXPECT_EQ(State(), Plate_C_Down) << (c.HeroOn ? "hero" : "companion") << " on it";
        EXPECT_EQ(fix::ScriptBench::Messages(m_A).at(0).pst_Object.Get(), on);
        // The presser both moves 2 m away and leaves the collected objects, while the other actor
        // stays where it was.
        OBJ_pst_GetGlobalMatrix(on)->st_T = {2.0f, 0.0f, 0.1f};
        worldstub::Collected.clear();
        Frames(0.1f);
        EXPECT_EQ(State(), Plate_C_Unloaded) << (c.HeroOn ? "hero" : "companion") << " left it";
    }
}

// Losing its load does not raise the plate. It tells its targets, stays down as unloaded, and
// rises after a release message has come.
TEST_F(Plate, UnloadedItWaitsForTheReleaseThenRisesAndTellsAllButHoldingTargets)
{
    // Registers the model of m_B under the key by which the plate knows holding targets. m_A keeps
    // another role: it is told of the release, m_B is not.
    LOA_AddAddress(0x080013dc, host::Addr32(fix::ScriptBench::Instance(m_B)->pst_Model.Get()));
    Init();
    Press();
    Frames(0.6f);
    AI_MSGClearBox(m_A);
    AI_MSGClearBox(m_B);
    worldstub::Collected.clear();
    Frames(0.1f);
    EXPECT_EQ(State(), Plate_C_Unloaded);
    EXPECT_EQ(Ids(m_A), std::vector<int32_t>{Plate_C_IdUnloaded});
    // Longer than it takes to act on a change, so a plate that rose without permission would no
    // longer be in the unloaded state.
    Frames(0.5f);
    EXPECT_EQ(State(), Plate_C_Unloaded) << "no release yet";
    // Cleared before the release, so the boxes show just what the rising plate sends.
    AI_MSGClearBox(m_A);
    AI_MSGClearBox(m_B);
    Send(m_Plate, m_A, Plate_C_MsgRelease, 0);
    Frames(0.7f);
    EXPECT_EQ(State(), Plate_C_Idle);
    EXPECT_NEAR(Z(), 0.0f, 1e-5f);
    EXPECT_EQ(Ids(m_A), std::vector<int32_t>{Plate_C_IdReleased});
    EXPECT_TRUE(Ids(m_B).empty()) << "a target of the holding model";
    EXPECT_EQ(Relayed(), (std::vector<int32_t>{21, 22}));
    // The permission is used up by the rise, so the next release needs a new message.
    EXPECT_EQ(P<int32_t>("mi_ReleaseAllowed"), 0);
}

// The word is acks + 16 * load + 256 * release + 512 * disabled, with the load capped at 15. Two
// acks and a load of 1 give 18; a load of 20 with one ack gives 1 + 240 = 241.
TEST_F(Plate, TheSavedWordPacksItsFieldsAndAReloadUnderLoadComesBackDown)
{
    P<int32_t>("mk_owner") = 0x7700;
    Init();
    struct Case
    {
        int32_t Acks, Load, Release, Disabled, Word;
    } cases[] = {
        {2, 1, 0, 0, 2 + 16}, {0, 3, 1, 1, 48 + 256 + 512}, {1, 20, 0, 0, 1 + 16 * 15}, // a load above 15 saturates
    };
    for (const Case& c : cases)
    {
        P<int32_t>("mi_PendingAcks") = c.Acks;
        P<int32_t>("mi_LoadCount") = c.Load;
        P<int32_t>("mi_ReleaseAllowed") = c.Release;
        P<int32_t>("mi_PlateDisabled") = c.Disabled;
        // Message 7 with id 1 makes the plate write its record during the next step.
        Send(m_Plate, m_A, 7, 1);
        Step();
        EXPECT_EQ(SavedWord(m_Plate, 0x7700), c.Word) << c.Load;
    }
    // The last word: a reload finds the load and the plate down.
    P<int32_t>("mi_PlateActive") = 0;
    // The variables go back to an idle, inactive plate, so what Init yields next comes from the
    // record.
    P<int32_t>("mi_PlateState") = Plate_C_Idle;
    P<int32_t>("mi_LoadCount") = 0;
    Init();
    EXPECT_EQ(State(), Plate_C_Down);
    // The load of 20 comes back as 15, since the cap was applied when it was saved.
    EXPECT_EQ(P<int32_t>("mi_LoadCount"), 15);
    EXPECT_EQ(P<int32_t>("mi_PendingAcks"), 1);
    EXPECT_EQ(P<int32_t>("mi_PlateActive"), 1);
    // No frame has run since Init, so the plate is placed at its low position at once and not
    // moved there over time.
    EXPECT_NEAR(Z(), -0.15f, 1e-5f);
}

// A trigger with two targets of different message kinds, and both main actors present. The hero
// hangs on it when worldstub::Fathers names the trigger as his father.
class Hang : public iobench::IOTest
{
protected:
    void SetUp() override
    {
        IOTest::SetUp();
        m_Hero = m_Bench->Plain(0xcc000431);
        m_Companion = m_Bench->Plain(0x0d000402);
        AI_AISetMainActor(m_Hero, 0);
        AI_AISetMainActor(m_Companion, 1);
        m_Trigger = m_Bench->Object(0x0d000400, Hang_Vars);
        m_A = m_Bench->Object(0x0d000401, iobench::NoVars);
        m_B = m_Bench->Object(0x0d000403, iobench::NoVars);
        H<Ptr32<OBJ_tdst_GameObject>>("mo_TriggerTargets", 0) = m_A;
        H<Ptr32<OBJ_tdst_GameObject>>("mo_TriggerTargets", 1) = m_B;
        // Kind 2 gets the pressed message on firing and the released one on reset. Kind 1 gets the
        // released message on firing and nothing on reset.
        H<int32_t>("mi_TargetMessageKind", 0) = 2;
        H<int32_t>("mi_TargetMessageKind", 1) = 1;
        H<int32_t>("mi_TriggerEvent") = 31;
    }
    template <class T> T& H(const char* name, uint32_t i = 0) { return Var<T>(m_Trigger, Hang_Vars, name, i); }
    std::vector<AI_tdst_Message> Told(OBJ_tdst_GameObject* o) const { return fix::ScriptBench::Messages(o); }

    OBJ_tdst_GameObject *m_Hero = nullptr, *m_Companion = nullptr, *m_Trigger = nullptr, *m_A = nullptr, *m_B = nullptr;
};

// Goes through a full cycle: idle, fired by the hero, saved, reset by message 111 and fired again.
TEST_F(Hang, TheHeroHangingFiresItOnceAndAResetSendsTheOffMessages)
{
    H<int32_t>("mk_owner") = 0x7800;
    Run(m_Trigger, Objects_C_Key_IO_HangTrigger_Init);
    int32_t kind = 0;
    fn_iGetObjectKind(m_Manager, &kind, m_Trigger);
    EXPECT_EQ(kind, IO_C_KindHanging);
    Step();
    EXPECT_TRUE(Told(m_A).empty());
    worldstub::Fathers[m_Hero] = m_Trigger;
    Step();
    ASSERT_EQ(Told(m_A).size(), 1u);
    EXPECT_EQ(Told(m_A)[0].i_Id, Plate_C_IdPressed);
    // Fired by the hero, the message carries no object; the forced trigger in the next test names
    // the companion instead.
    EXPECT_EQ(Told(m_A)[0].pst_Object.Get(), nullptr);
    EXPECT_EQ(Told(m_B)[0].i_Id, Plate_C_IdReleased);
    EXPECT_EQ(Relayed(), std::vector<int32_t>{31});
    EXPECT_EQ(Sounds(m_Trigger), std::vector<uint32_t>{GrabSound});
    // The hero keeps hanging for another half second, so a trigger that did not remember having
    // fired would send again.
    Frames(0.5f);
    EXPECT_EQ(Told(m_A).size(), 1u) << "fired once";

    Send(m_Trigger, m_A, 7, 1);
    Step();
    // The fired state counts 2 in the saved word. The extra flag adds 1, as the 3 in the next test
    // shows.
    EXPECT_EQ(SavedWord(m_Trigger, 0x7800), 2);

    AI_MSGClearBox(m_A);
    AI_MSGClearBox(m_B);
    // The hero lets go before the reset, since a trigger armed again while he still hung there
    // would fire at once.
    worldstub::Fathers.clear();
    Send(m_Trigger, m_A, 111, 0);
    Frames(0.2f);
    ASSERT_EQ(Told(m_A).size(), 1u);
    EXPECT_EQ(Told(m_A)[0].i_Id, Plate_C_IdReleased) << "kind 2 gets the off message";
    EXPECT_TRUE(Told(m_B).empty());
    EXPECT_EQ(H<int32_t>("mi_Triggered"), 0);
    // Re-armed: the hero hanging again fires it again.
    worldstub::Fathers[m_Hero] = m_Trigger;
    Step();
    EXPECT_EQ(H<int32_t>("mi_Triggered"), 1);
}

// Nobody hangs on the trigger here, so the message to m_A can come from the force alone.
TEST_F(Hang, ForcedBy119ItTakesTheCompanionAndRelaysNothing)
{
    Run(m_Trigger, Objects_C_Key_IO_HangTrigger_Init);
    Send(m_Trigger, m_A, Hang_C_MsgForce, 0);
    Frames(0.1f);
    ASSERT_EQ(Told(m_A).size(), 1u);
    EXPECT_EQ(Told(m_A)[0].pst_Object.Get(), m_Companion);
    EXPECT_TRUE(Relayed().empty());
    // The force is spent after one firing.
    EXPECT_EQ(H<int32_t>("mi_ForceTrigger"), 0);

    // A saved record brings back the flags, the state and the place.
    H<int32_t>("mk_owner") = 0x7801;
    H<int32_t>("mi_ExtraFlag") = 1;
    OBJ_pst_GetGlobalMatrix(m_Trigger)->st_T = {3.0f, 4.0f, 5.0f};
    // Saves through the owner description directly, without sending message 7. The trigger is
    // still in its fired state from the force, so the word is 2 + 1 = 3.
    fn_SaveOwnerState(m_Trigger, Hang_Owner);
    EXPECT_EQ(SavedWord(m_Trigger, 0x7801), 3);
    H<int32_t>("mi_Triggered") = 0;
    H<int32_t>("mi_ExtraFlag") = 0;
    // Moved to the origin after the save, so the height of 5 found after Init must have come from
    // the record.
    OBJ_pst_GetGlobalMatrix(m_Trigger)->st_T = {0.0f, 0.0f, 0.0f};
    Run(m_Trigger, Objects_C_Key_IO_HangTrigger_Init);
    EXPECT_EQ(H<int32_t>("mi_Triggered"), 1);
    EXPECT_EQ(H<int32_t>("mi_ExtraFlag"), 1);
    EXPECT_EQ(OBJ_pst_GetGlobalMatrix(m_Trigger)->st_T.z, 5.0f);
}
