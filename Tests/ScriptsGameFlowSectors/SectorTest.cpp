// Sectors on the script bench: switching on and off, the enter and leave
// actions, their saved state, checkpoints and the restore at a checkpoint.
#include "AIfactory.h"
#include "AIfunctions_fact.h"
#include "AIfunctions_msg.h"
#include "CompanionVars.h"
#include "PCClock.h"
#include "SectorBench.h"
#include "SectorProcs.h"

#include <cstring>

namespace
{
using gft::SectorBench;

// Sectors are made at Inside and the hero starts at Outside, ten units away along x only. Checks
// that he moved can therefore compare x alone, while y and z are 0 at both points.
constexpr MATH_tdst_Vector Inside = {10, 0, 0};
constexpr MATH_tdst_Vector Outside = {20, 0, 0};
constexpr uint32_t OwnerKey = 0x3d000123;
constexpr int32_t MapK = 0x0b000777;

// Fixture with a working manager and one hero it knows about. A test starts a sector, moves the
// hero with Place, lets m_Bench->Frame() run the scripts, and then reads the sector's variables
// and the message boxes of its targets.
class SectorModel : public SectorBench
{
protected:
    void SetUp() override
    {
        SectorBench::SetUp();
        ASSERT_EQ(Run(m_Manager, Sector_C_Key_SectorManager_Init), 1000);
        // A bench frame runs what sits on an object's tracks, so the manager's test function has
        // to be installed here for the hero's moves to be noticed. Its Init comes first and must
        // return 1000.
        fix::ScriptBench::SetTrack(m_Manager, 1, Sector_C_Key_SectorManager_Test);
        m_Hero = Actor(Outside, 0, Hero_C_Object);
        // Alive and on the ground: a hero who can take a checkpoint.
        Var<int32_t>(m_Hero, SCR_Var(Hero_Vars, "mi_LifePoints")) = 100;
        fn_AddSectorActor(m_Manager, m_Hero);
    }
    // A sector at Inside as the level starts it: callbacks 5 then 4.
    OBJ_tdst_GameObject* Started(int32_t kind, bool switchedOn = true, uint32_t ownerKey = 0xFFFFFFFFu)
    {
        // The switch and the owner key must be written before Start, because starting decides from
        // them whether the sector joins the manager's list and which saved record it takes over.
        // Targets, delays and conditions are read when the action runs, so tests fill them in
        // afterwards.
        OBJ_tdst_GameObject* s = Sector(Inside);
        S<int32_t>(s, "mi_ActionKind") = kind;
        S<int32_t>(s, "mi_SwitchedOn") = switchedOn ? 1 : 0;
        S<uint32_t>(s, "mk_OwnerKey") = ownerKey;
        Start(s);
        return s;
    }
    // Init has to run before InitState. Both run at once, without a bench frame, which is why the
    // checkpoint tests can look at the restored hero straight after this call.
    static void Start(OBJ_tdst_GameObject* s)
    {
        Run(s, Sector_C_Key_Sector_Init);
        Run(s, Sector_C_Key_Sector_InitState);
    }
    // A silent listener: nothing is put on its tracks, so messages pile up in its box in order of
    // arrival until AI_MSGClearBox. Tests that compare a whole box rely on this, since a message
    // sent twice shows up as a second entry.
    OBJ_tdst_GameObject* Target() { return Object(0, GameState_Vars); }
    static void Send(OBJ_tdst_GameObject* to, int32_t type, int32_t id, OBJ_tdst_GameObject* from,
                     OBJ_tdst_GameObject* second = nullptr)
    {
        AI_tdst_Message m{};
        m.i_Type = type;
        m.i_Id = id;
        m.pst_Sender = from;
        m.pst_Object = second;
        AI_MSGSend(to, &m);
    }
    // Reduces a box to its type and id pairs in order, so one comparison covers content, order and
    // count. Sender and second object are dropped and need their own checks where they matter.
    static std::vector<std::pair<int32_t, int32_t>> Kinds(OBJ_tdst_GameObject* o)
    {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (const AI_tdst_Message& m : Box(o))
            out.emplace_back(m.i_Type, m.i_Id);
        return out;
    }
    // Returns what is on a track now. Track 4 carries the sector's enter action: it holds the
    // Enter function while the action is pending or waiting, and is null once the action has
    // finished.
    static AI_tdst_Function* Track(OBJ_tdst_GameObject* o, int32_t t)
    {
        return fix::ScriptBench::Instance(o)->apst_Tracks[t].Get();
    }
    static bool Registered(const std::vector<OBJ_tdst_GameObject*>& list, OBJ_tdst_GameObject* s)
    {
        return std::find(list.begin(), list.end(), s) != list.end();
    }
    OBJ_tdst_GameObject* m_Hero = nullptr;
};

using Pairs = std::vector<std::pair<int32_t, int32_t>>;

TEST_F(SectorModel, SwitchedOnAndOffByOthersAndDeafWhileDisabled)
{
    OBJ_tdst_GameObject* s = Started(Sector_C_KindAllOn, false);
    EXPECT_FALSE(Registered(Sectors(), s));
    OBJ_tdst_GameObject* lever = Target();
    // Two ways of switching are tried on the same sector: type 110 with 111 as its opposite, and
    // type 2 with id 206 against 207. Each round must end switched off, or the next one would
    // prove nothing.
    for (auto [type, id] : Pairs{{110, 0}, {2, 206}})
    {
        Send(s, type, id, lever);
        m_Bench->Frame();
        EXPECT_TRUE(Registered(Sectors(), s)) << type;
        // The three marks are 0 or 1, so a sum of 3 means that the switch, the registration and
        // the applied registration all agree with the manager's list.
        EXPECT_EQ(S<int32_t>(s, "mi_SwitchedOn") + S<int32_t>(s, "mi_Registered") +
                      S<int32_t>(s, "mi_AppliedRegistration"),
                  3);
        Send(s, type == 110 ? 111 : 2, type == 110 ? 0 : 207, lever);
        m_Bench->Frame();
        EXPECT_FALSE(Registered(Sectors(), s)) << type;
        EXPECT_EQ(S<int32_t>(s, "mi_SwitchedOn"), 0);
    }
    // The sector is off at this point, and the same 110 that switched it on in the loop must now
    // have no effect.
    S<int32_t>(s, "mi_Flags") = Sector_C_FlagDisabled;
    Send(s, 110, 0, lever);
    m_Bench->Frame();
    EXPECT_FALSE(Registered(Sectors(), s));
}

TEST_F(SectorModel, EnteringRunsTheActionForEveryTargetByItsKind)
{
    OBJ_tdst_GameObject* s = Started(Sector_C_KindPerTarget);
    // Kinds 0 to 3 stand for the message types 110, 111, 107 and 108 with id 0. Another number,
    // here 5, is passed on as the id of a type 2 message.
    const int32_t kinds[] = {0, 1, 2, 3, 5};
    const Pairs expected = {{110, 0}, {111, 0}, {107, 0}, {108, 0}, {2, 5}};
    OBJ_tdst_GameObject* targets[5];
    for (uint32_t i = 0; i < 5; i++)
    {
        targets[i] = Target();
        // Targets go into slots 0, 2, 4, 6 and 8, leaving empty slots between them. A walk that
        // stopped at the first empty slot would reach only the first target.
        S<Ptr32<OBJ_tdst_GameObject>>(s, "mo_Targets", 2 * i) = targets[i];
        S<int32_t>(s, "mi_EnterKinds", 2 * i) = kinds[i];
    }
    Place(m_Hero, Inside);
    m_Bench->Frame(); // the manager tells the sector
    m_Bench->Frame(); // the sector acts
    for (uint32_t i = 0; i < 5; i++)
    {
        ASSERT_EQ(Kinds(targets[i]), Pairs{expected[i]}) << i;
        EXPECT_EQ(Box(targets[i])[0].pst_Sender.Get(), s);
        EXPECT_EQ(Box(targets[i])[0].pst_Object.Get(), m_Hero);
    }
    EXPECT_EQ(S<Ptr32<OBJ_tdst_GameObject>>(s, "mo_SecondObject").Get(), m_Hero);
    // Only the fired mark is set: without mi_OneShot the sector is not disabled and can fire
    // again.
    EXPECT_EQ(S<int32_t>(s, "mi_Flags"), Sector_C_FlagFired);
    EXPECT_EQ(Track(s, 4), nullptr);
}

TEST_F(SectorModel, ADelayedTargetGetsItsMessageLater)
{
    OBJ_tdst_GameObject* s = Started(Sector_C_KindAllOn);
    OBJ_tdst_GameObject* now = Target();
    OBJ_tdst_GameObject* later = Target();
    S<Ptr32<OBJ_tdst_GameObject>>(s, "mo_Targets", 0) = now;
    S<Ptr32<OBJ_tdst_GameObject>>(s, "mo_Targets", 1) = later;
    // Delays are matched to targets by slot and counted in seconds. Slot 0 keeps a zero delay and
    // is served at once, while slot 1 waits half a second without holding up the other.
    S<float>(s, "mf_Delays", 1) = 0.5f;
    Place(m_Hero, Inside);
    m_Bench->Frame();
    m_Bench->Frame();
    EXPECT_EQ(Kinds(now), (Pairs{{110, 0}}));
    EXPECT_TRUE(Box(later).empty());
    for (int i = 0; i < 40; i++)
        m_Bench->Frame();
    // Exactly one entry after 40 more frames shows both that the delay has run out and that
    // neither target's message is repeated while the hero stays inside.
    EXPECT_EQ(Kinds(later), (Pairs{{110, 0}}));
}

TEST_F(SectorModel, KindsOfOneMessageAndTheConditionalKind)
{
    struct Case
    {
        int32_t Kind;
        int32_t ActOnEnter, First, Second;
        // The box is not cleared between entering and leaving, so OnLeave lists the enter messages
        // as well. For Sector_C_KindTypeId it is 200 from entering followed by 201 from leaving.
        Pairs OnEnter, OnLeave; // what a target holds after each
    };
    // For the conditional kind, ActOnEnter chooses the moment: 1 sends 110 on entering, 0 sends
    // 111 on leaving. The conditions then decide whether it is sent: first 0, or first 1 with
    // second 0, lets it through, while 1 with 1, or first 2, blocks it.
    const Case cases[] = {
        {Sector_C_KindAllOn, 0, 0, 0, {{110, 0}}, {{110, 0}, {110, 0}}},
        {Sector_C_KindAllOff, 0, 0, 0, {{111, 0}}, {{111, 0}, {111, 0}}},
        {Sector_C_KindTypeId, 0, 0, 0, {{2, 200}}, {{2, 200}, {2, 201}}},
        {Sector_C_KindConditional, 1, 0, 0, {{110, 0}}, {{110, 0}}},
        {Sector_C_KindConditional, 1, 1, 0, {{110, 0}}, {{110, 0}}},
        {Sector_C_KindConditional, 1, 1, 1, {}, {}},
        {Sector_C_KindConditional, 1, 2, 0, {}, {}},
        {Sector_C_KindConditional, 0, 0, 0, {}, {{111, 0}}},
        {Sector_C_KindTrace, 0, 0, 0, {}, {}},
    };
    for (const Case& c : cases)
    {
        OBJ_tdst_GameObject* s = Started(c.Kind);
        OBJ_tdst_GameObject* target = Target();
        // The high slot number checks that the walk over the targets gets at least as far as slot
        // 24.
        S<Ptr32<OBJ_tdst_GameObject>>(s, "mo_Targets", 24) = target;
        S<float>(s, "mf_Delays", 24) = 0.5f; // kind 4 never waits
        S<int32_t>(s, "mi_ActOnEnter") = c.ActOnEnter;
        S<int32_t>(s, "mi_FirstCondition") = c.First;
        S<int32_t>(s, "mi_SecondCondition") = c.Second;
        S<int32_t>(s, "mi_LeaveEnabled") = 1;
        Place(m_Hero, Inside);
        for (int i = 0; i < 40; i++)
            m_Bench->Frame();
        EXPECT_EQ(Kinds(target), c.OnEnter) << c.Kind << " " << c.ActOnEnter << c.First << c.Second;
        Place(m_Hero, Outside);
        for (int i = 0; i < 40; i++)
            m_Bench->Frame();
        EXPECT_EQ(Kinds(target), c.OnLeave) << c.Kind << " " << c.ActOnEnter << c.First << c.Second;
        // Every case puts its sector at the same spot. The old one must leave the manager's list,
        // or it would react again when the hero enters for the next case.
        fn_RemoveSectorIO(m_Manager, s);
    }
}

TEST_F(SectorModel, TheSecondObjectOfType6AlsoHearsIt)
{
    OBJ_tdst_GameObject* s = Started(Sector_C_KindTypeId);
    OBJ_tdst_GameObject* target = Target();
    S<Ptr32<OBJ_tdst_GameObject>>(s, "mo_Targets", 0) = target;
    Place(m_Hero, Inside);
    m_Bench->Frame();
    m_Bench->Frame();
    EXPECT_EQ(Kinds(target), (Pairs{{2, 200}}));
    // The hero is no entry in mo_Targets. He gets the message because he is the second object of
    // the action, the one who entered.
    EXPECT_EQ(Kinds(m_Hero), (Pairs{{2, 200}}));
}

TEST_F(SectorModel, LeaveActionsNeedTheirSwitch)
{
    OBJ_tdst_GameObject* s = Started(Sector_C_KindPerTarget);
    OBJ_tdst_GameObject* target = Target();
    S<Ptr32<OBJ_tdst_GameObject>>(s, "mo_Targets", 0) = target;
    S<int32_t>(s, "mi_EnterKinds", 0) = 206;
    S<int32_t>(s, "mi_LeaveKinds", 0) = 207;
    // The same sector is used for both rounds, first without and then with the leave switch.
    // Clearing the target's box keeps the rounds apart, and the first round ends with the hero
    // outside, so the second sees a fresh entry.
    for (int32_t enabled : {0, 1})
    {
        S<int32_t>(s, "mi_LeaveEnabled") = enabled;
        AI_MSGClearBox(target);
        Place(m_Hero, Inside);
        m_Bench->Frame();
        m_Bench->Frame();
        Place(m_Hero, Outside);
        m_Bench->Frame();
        m_Bench->Frame();
        EXPECT_EQ(Kinds(target), enabled ? (Pairs{{2, 206}, {2, 207}}) : (Pairs{{2, 206}})) << enabled;
    }
}

TEST_F(SectorModel, TheRepeatTimeRunsTheEnterActionEveryFrameUntilItRunsOut)
{
    OBJ_tdst_GameObject* s = Started(Sector_C_KindAllOn);
    OBJ_tdst_GameObject* target = Target();
    S<Ptr32<OBJ_tdst_GameObject>>(s, "mo_Targets", 0) = target;
    // Worked through: 0.1 less 0.05 leaves 0.05 after the first frame, so the action stays on; the
    // second frame brings it to 0 and ends it. The one-shot setting must wait for that end, which
    // is why the disabled mark is missing after the first frame.
    S<float>(s, "mf_RepeatTime") = 0.1f;
    S<int32_t>(s, "mi_OneShot") = 1;
    Place(m_Hero, Inside);
    // Frames of 0.1 s count 0.05 s each: the action runs twice.
    const float savedFrame = g_PCClock.m_f_FrameSeconds;
    g_PCClock.m_f_FrameSeconds = 0.1f;
    m_Bench->Frame(0.1f);
    EXPECT_EQ(Kinds(target).size(), 1u);
    EXPECT_EQ(S<int32_t>(s, "mi_Flags"), Sector_C_FlagFired);
    m_Bench->Frame(0.1f);
    EXPECT_EQ(Kinds(target).size(), 2u);
    EXPECT_EQ(S<float>(s, "mf_RepeatTime"), 0.0f);
    EXPECT_EQ(S<int32_t>(s, "mi_Flags"), Sector_C_FlagFired | Sector_C_FlagDisabled);
    EXPECT_EQ(Track(s, 4), nullptr);
    m_Bench->Frame(0.1f);
    EXPECT_EQ(Kinds(target).size(), 2u);
    // The clock is global and outlives the test. Only EXPECT checks stand between the change and
    // this line, so a failed check does not skip the restore; an ASSERT there would.
    g_PCClock.m_f_FrameSeconds = savedFrame;
}

TEST_F(SectorModel, AOneShotSectorFiresOnceAndStaysSpentAfterAReload)
{
    OBJ_tdst_GameObject* s = Started(Sector_C_KindAllOn, true, OwnerKey);
    EXPECT_FALSE(Logged("Sector: The Owner's Key is not set. The sector status will act as if it was the first time"));
    OBJ_tdst_GameObject* target = Target();
    S<Ptr32<OBJ_tdst_GameObject>>(s, "mo_Targets", 0) = target;
    S<int32_t>(s, "mi_OneShot") = 1;
    S<int32_t>(s, "mi_LeaveEnabled") = 1;
    // The second pass is the real test of the one-shot setting: the hero comes back to a sector
    // that has already fired, and neither his entry nor his leaving may add a message.
    for (int pass = 0; pass < 2; pass++)
    {
        Place(m_Hero, Inside);
        m_Bench->Frame();
        m_Bench->Frame();
        Place(m_Hero, Outside);
        m_Bench->Frame();
        m_Bench->Frame();
    }
    // One message: the sector left the list by itself and heard no leave.
    EXPECT_EQ(Kinds(target), (Pairs{{110, 0}}));
    EXPECT_FALSE(Registered(Sectors(), s));
    EXPECT_EQ(S<int32_t>(s, "mi_Flags"), Sector_C_FlagFired | Sector_C_FlagDisabled);

    Send(s, C_Msg_SaveState.i_Type, C_Msg_SaveState.i_Id, target);
    m_Bench->Frame();
    AI_tdst_FactoryData* record = nullptr;
    ASSERT_TRUE(AI_FactoryFind(OwnerKey, &record));
    EXPECT_EQ(AI_FactoryGetInteger(record), 0x2008);
    // Into the save buffer and back, as a reload of the world does.
    AI_FactoryCommitAll();
    // After the commit no live record is left, so the sector started below can learn its state
    // only from the save buffer.
    ASSERT_FALSE(fix::ScriptBench::FactoryRecords());
    const AI_tdst_FactorySlot* saved = nullptr;
    for (uint32_t i = 0; i < AI_gul_FactorySavedCount; i++)
        if (AI_SaveBuffer.ast_Slots[i].ul_Key == OwnerKey)
            saved = &AI_SaveBuffer.ast_Slots[i];
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->aul_Words[6], 0x2008u);

    // A new object with the same owner key, whose level data says switched on. The saved record
    // must override that: the sector comes up spent, switched off and outside the manager's list,
    // and ignores the hero.
    OBJ_tdst_GameObject* again = Started(Sector_C_KindAllOn, true, OwnerKey);
    S<Ptr32<OBJ_tdst_GameObject>>(again, "mo_Targets", 0) = target;
    AI_MSGClearBox(target);
    EXPECT_EQ(S<int32_t>(again, "mi_Flags"), Sector_C_FlagFired | Sector_C_FlagDisabled);
    EXPECT_EQ(S<int32_t>(again, "mi_SwitchedOn"), 0);
    EXPECT_FALSE(Registered(Sectors(), again));
    Place(m_Hero, Inside);
    m_Bench->Frame();
    m_Bench->Frame();
    EXPECT_TRUE(Box(target).empty());
}

TEST_F(SectorModel, SavedStateBitsComeBackAndASectorWithoutKeyKeepsItsData)
{
    OBJ_tdst_GameObject* s = Started(Sector_C_KindAllOn, true, OwnerKey);
    ASSERT_TRUE(Registered(Sectors(), s));
    // Saving comes before the removal below, so that the record still carries the registered bit
    // next to the switched-on bit.
    fn_SaveSectorState(s);
    AI_tdst_FactoryData* record = nullptr;
    ASSERT_TRUE(AI_FactoryFind(OwnerKey, &record));
    EXPECT_EQ(AI_FactoryGetInteger(record), Sector_C_StateSwitchedOn | Sector_C_StateRegistered);
    fn_RemoveSectorIO(m_Manager, s);

    // The record wins over the level data.
    OBJ_tdst_GameObject* again = Started(Sector_C_KindAllOn, false, OwnerKey);
    EXPECT_EQ(S<int32_t>(again, "mi_SwitchedOn"), 1);
    EXPECT_TRUE(Registered(Sectors(), again));

    OBJ_tdst_GameObject* keyless = Started(Sector_C_KindAllOn, false);
    EXPECT_TRUE(Logged("Sector: The Owner's Key is not set. The sector status will act as if it was the first time"));
    EXPECT_EQ(S<int32_t>(keyless, "mi_SwitchedOn"), 0);
    fn_SaveSectorState(keyless);
    // The count is still the one record stored under OwnerKey, so saving a sector without a key
    // adds nothing.
    EXPECT_EQ(fix::ScriptBench::FactoryRecords(), 1u);
}

TEST_F(SectorModel, ReplayClearsTheMarksAndRunsTheEnterActionAgain)
{
    OBJ_tdst_GameObject* s = Started(Sector_C_KindAllOn);
    OBJ_tdst_GameObject* target = Target();
    S<Ptr32<OBJ_tdst_GameObject>>(s, "mo_Targets", 0) = target;
    // The marks of a spent one-shot sector are set by hand, and the hero stays outside throughout.
    // The message can therefore come only from the replay, which puts the Enter function on track
    // 4 for the next frame to run.
    S<int32_t>(s, "mi_Flags") = Sector_C_FlagFired | Sector_C_FlagDisabled;
    fn_ReplaySectorAction(s);
    EXPECT_EQ(Track(s, 4), AI_pst_FunctionOfKey(Sector_C_Key_Sector_Enter));
    m_Bench->Frame();
    EXPECT_EQ(Kinds(target), (Pairs{{110, 0}}));
    int32_t active = 0;
    fn_bIsSectorActive(s, &active);
    EXPECT_EQ(active, 1);
}

TEST_F(SectorModel, TheOccupantIsTheFirstOfFiveWhoseZoneIsNotASectorOrIgnored)
{
    struct Case
    {
        std::vector<uint8_t> Values; // zone-2 values of the objects met, in table order
        int32_t Expected;            // index of the occupant, -1 for none
        bool Reported;
    };
    // Values 4 and 8 are passed over, so {4, 8, 1} gives index 2. In {8, 8, 4, 4, 8, 1, 1} the
    // first usable object has index 5, beyond the five looked at, so nobody is found. Meeting more
    // than five is reported even when an occupant was found among them, as in the last case.
    const Case cases[] = {
        {{4, 8, 1}, 2, false},
        {{0}, 0, false},
        {{8, 8, 4, 4, 8}, -1, false},
        {{8, 8, 4, 4, 8, 1, 1}, -1, true}, // only the first five count
        {{8, 1, 4, 4, 8, 1, 1}, 1, true},
    };
    for (const Case& c : cases)
    {
        // Without clearing the log, a report from an earlier case would count for a later one that
        // must stay silent.
        m_Bench->Log.clear();
        OBJ_tdst_GameObject* s = Started(Sector_C_KindAllOn);
        GiveZones(s, 4);
        std::vector<OBJ_tdst_GameObject*> met;
        for (uint8_t value : c.Values)
        {
            met.push_back(Target());
            GiveZones(met.back(), value);
            Place(met.back(), Inside);
        }
        // Starting from the hero instead of null shows that the search overwrites its result even
        // when it finds nobody.
        OBJ_tdst_GameObject* found = m_Hero;
        fn_FindSectorOccupant(s, &found);
        EXPECT_EQ(found, c.Expected < 0 ? nullptr : met[static_cast<size_t>(c.Expected)]) << c.Values.size();
        EXPECT_EQ(Logged("Array out of bound"), c.Reported) << c.Values.size();
        // The objects met and the sector itself are moved far away, so that the next case's query
        // meets only its own objects and the table indices stay right.
        for (OBJ_tdst_GameObject* o : met)
            Place(o, {500, 500, 500});
        fn_RemoveSectorIO(m_Manager, s);
        Place(s, {-500, 0, 0});
    }
}

TEST_F(SectorModel, TheSecondObjectMayComeFromTheCollisionQuery)
{
    OBJ_tdst_GameObject* s = Started(Sector_C_KindAllOn);
    GiveZones(s, 4);
    // With this switch the second object comes from the collision query and not from the actor who
    // set the sector off. The hero enters, but the crate lying in the sector is what the target is
    // told about.
    S<int32_t>(s, "mi_OccupantFromQuery") = 1;
    OBJ_tdst_GameObject* crate = Target();
    GiveZones(crate, 0);
    Place(crate, Inside);
    OBJ_tdst_GameObject* target = Target();
    S<Ptr32<OBJ_tdst_GameObject>>(s, "mo_Targets", 0) = target;
    Place(m_Hero, Inside);
    m_Bench->Frame();
    EXPECT_EQ(S<Ptr32<OBJ_tdst_GameObject>>(s, "mo_SecondObject").Get(), crate);
    ASSERT_EQ(Box(target).size(), 1u);
    EXPECT_EQ(Box(target)[0].pst_Object.Get(), crate);
}

// Adds what the checkpoint tests share: a bystander that is no target of any sector, to see
// messages sent beyond the target list, and a game state that starts with -1, meaning no
// checkpoint reached yet.
class Checkpoints : public SectorModel
{
protected:
    void SetUp() override
    {
        SectorModel::SetUp();
        m_Bystander = Target();
        G<int32_t>(m_State, "mi_StartCheckpoint") = -1;
    }
    // Returned without being started, because the restore happens inside Start. Places, sounds and
    // the start mark have to be written before that call to have any effect on it.
    OBJ_tdst_GameObject* Checkpoint(int32_t number = 4)
    {
        OBJ_tdst_GameObject* s = Sector(Inside);
        S<int32_t>(s, "mi_ActionKind") = Sector_C_KindCheckpoint;
        S<int32_t>(s, "mi_SwitchedOn") = 1;
        S<int32_t>(s, "mi_Checkpoint") = number;
        S<int32_t>(s, "mk_CheckpointMap") = MapK;
        S<int32_t>(s, "mi_ReplayAfterLoad") = 1;
        return s;
    }
    int32_t ManagerState() const
    {
        // Begins at -1 so that a query that writes nothing cannot be mistaken for state 0.
        int32_t a = -1;
        fn_iGetSectorStateA(m_Manager, &a);
        return a;
    }
    OBJ_tdst_GameObject* m_Bystander = nullptr;
};

TEST_F(Checkpoints, EnteringSavesTheLevelAndRecordsTheCheckpoint)
{
    OBJ_tdst_GameObject* s = Checkpoint();
    Start(s);
    Place(m_Hero, Inside);
    m_Bench->Frame();
    m_Bench->Frame();
    EXPECT_EQ(Kinds(m_Bystander), (Pairs{{7, 1}}));
    EXPECT_EQ(Box(m_Bystander).at(0).pst_Sender.Get(), s);
    EXPECT_EQ(G<int32_t>(m_State, "mi_StartCheckpoint"), 4);
    EXPECT_EQ(G<int32_t>(m_State, "mk_CheckpointMap"), MapK);
    EXPECT_EQ(Var<int32_t>(m_Global, SCR_Var(Global_Vars, "mi_FactoryCommitDelay")), 3);
    EXPECT_EQ(ManagerState(), 0);
    EXPECT_EQ(Track(s, 4), nullptr);
}

TEST_F(Checkpoints, ADyingHeroPostponesItToTheNextRun)
{
    OBJ_tdst_GameObject* s = Checkpoint();
    Start(s);
    // Behaviour class 21 makes the hero unfit to take a checkpoint. The Enter function then stays
    // on track 4 and the manager keeps state 2, with nothing saved or recorded. Once the class is
    // back to 0 a single frame completes it, without the hero having to leave and enter again.
    Var<int32_t>(m_Hero, SCR_Var(Hero_Vars, "mi_BehaviourClass")) = 21;
    Place(m_Hero, Inside);
    m_Bench->Frame();
    m_Bench->Frame();
    m_Bench->Frame();
    EXPECT_EQ(ManagerState(), 2);
    EXPECT_EQ(Track(s, 4), AI_pst_FunctionOfKey(Sector_C_Key_Sector_Enter));
    EXPECT_TRUE(Box(m_Bystander).empty());
    EXPECT_EQ(G<int32_t>(m_State, "mi_StartCheckpoint"), -1);

    Var<int32_t>(m_Hero, SCR_Var(Hero_Vars, "mi_BehaviourClass")) = 0;
    m_Bench->Frame();
    EXPECT_EQ(ManagerState(), 0);
    EXPECT_EQ(G<int32_t>(m_State, "mi_StartCheckpoint"), 4);
    EXPECT_EQ(Kinds(m_Bystander), (Pairs{{7, 1}}));
}

TEST_F(Checkpoints, ACheckpointCanClearTheRecordsAndSetsTheHerosIdleSet)
{
    AI_FACTAttachOrCreate(m_Bystander, 0x3d000999);
    AI_FACTSetInteger(m_Bystander, 5);
    OBJ_tdst_GameObject* s = Checkpoint();
    S<int32_t>(s, "mi_ClearFactory") = 1;
    S<int32_t>(s, "mi_HeroIdleSet") = 6;
    // A value other than 0 is needed here, or the check that choosing the idle set also resets the
    // step would pass without any reset.
    Var<int32_t>(m_Hero, SCR_Var(Hero_Vars, "mi_IdleStep")) = 9;
    Start(s);
    Place(m_Hero, Inside);
    m_Bench->Frame();
    m_Bench->Frame();
    EXPECT_FALSE(fix::ScriptBench::FactoryHolds(0x3d000999));
    EXPECT_EQ(Var<int32_t>(m_Hero, SCR_Var(Hero_Vars, "mi_IdleSet")), 6);
    EXPECT_EQ(Var<int32_t>(m_Hero, SCR_Var(Hero_Vars, "mi_IdleStep")), 0);
}

TEST_F(Checkpoints, TheRestorePlacesTheHeroAtTheReachedCheckpoint)
{
    // The restore needs the sector's own number, 4, as the checkpoint reached. The current map is
    // set to the sector's map as well.
    G<int32_t>(m_State, "mi_StartCheckpoint") = 4;
    G<int32_t>(m_State, "mk_CurrentMap") = MapK;
    OBJ_tdst_GameObject* place = Target();
    Place(place, {3, 4, 5});
    OBJ_tdst_GameObject* s = Checkpoint();
    S<Ptr32<OBJ_tdst_GameObject>>(s, "mo_HeroPlace") = place;
    S<int32_t>(s, "mi_RestoreCinematic") = 12;
    S<int32_t>(s, "ms_RestoreSounds", 0) = 0x5000;
    S<int32_t>(s, "mi_RestoreSoundKinds", 0) = 2;
    Start(s);

    EXPECT_EQ(OBJ_pst_GetGlobalMatrix(m_Hero)->st_T.x, 3.0f);
    EXPECT_EQ(OBJ_pst_GetGlobalMatrix(m_Hero)->st_T.z, 5.0f);
    EXPECT_EQ(G<int32_t>(m_State, "mi_ActorsPlaced"), 1);
    EXPECT_EQ(G<int32_t>(m_State, "mi_CheckpointRestored"), 1);
    EXPECT_EQ(G<int32_t>(m_State, "mi_RestoreCinematic"), 12);
    EXPECT_EQ(S<int32_t>(s, "mi_ReplayAfterLoad"), 0);
    ASSERT_EQ(Calls("fn_CutRewindHistory").size(), 1u);
    EXPECT_EQ(Calls("fn_CutRewindHistory")[0].Args, std::vector<double>{3.0});
    EXPECT_FLOAT_EQ(Var<float>(m_Global, SCR_Var(Global_Vars, "mf_ControlLock")), 0.9f);
    ASSERT_EQ(m_Bench->SoundsStarted().size(), 1u);
    EXPECT_EQ(m_Bench->SoundsStarted()[0].Group, 2);
    // Placed once per load: a second start places nobody.
    Place(m_Hero, Outside);
    // A second sector with the same number, started while mi_ActorsPlaced is still 1. That mark is
    // what stops it from moving the hero again.
    Start(Checkpoint());
    EXPECT_EQ(OBJ_pst_GetGlobalMatrix(m_Hero)->st_T.x, Outside.x);
}

TEST_F(Checkpoints, OnTheTitleMapTheRestoreNeitherFadesNorTakesControl)
{
    G<int32_t>(m_State, "mi_StartCheckpoint") = 4;
    // The current map differs from the sector's MapK, yet the hero is still placed and the rewind
    // history still cut. Only the control lock is left at 0.
    G<int32_t>(m_State, "mk_CurrentMap") = static_cast<int32_t>(GameFlow_C_TitleMap);
    Start(Checkpoint());
    EXPECT_EQ(Calls("fn_CutRewindHistory").size(), 1u);
    EXPECT_EQ(Var<float>(m_Global, SCR_Var(Global_Vars, "mf_ControlLock")), 0.0f);
    // The hero stands at the sector itself.
    EXPECT_EQ(OBJ_pst_GetGlobalMatrix(m_Hero)->st_T.x, Inside.x);
}

TEST_F(Checkpoints, AStartCheckpointPlacesOnlyWhileNoneWasReached)
{
    struct Case
    {
        int32_t Reached;
        int32_t IsStart;
        int32_t CurrentMap;
        bool Placed;
        int32_t Placed164, Restored168;
    };
    // A start checkpoint acts only while the reached number is -1. On its own map it sets
    // mi_ActorsPlaced, on another map mi_CheckpointRestored instead. In the last case number 2 was
    // already reached, so sector 9 leaves both the hero and the number alone.
    const Case cases[] = {
        {-1, 1, MapK, true, 1, 0},
        {-1, 1, 0x0b000888, true, 0, 1},
        {-1, 0, MapK, false, 0, 0},
        {2, 1, MapK, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        G<int32_t>(m_State, "mi_StartCheckpoint") = c.Reached;
        G<int32_t>(m_State, "mk_CurrentMap") = c.CurrentMap;
        G<int32_t>(m_State, "mi_ActorsPlaced") = 0;
        G<int32_t>(m_State, "mi_CheckpointRestored") = 0;
        Place(m_Hero, Outside);
        OBJ_tdst_GameObject* s = Checkpoint(9);
        S<int32_t>(s, "mi_StartCheckpoint") = c.IsStart;
        Start(s);
        EXPECT_EQ(OBJ_pst_GetGlobalMatrix(m_Hero)->st_T.x, c.Placed ? Inside.x : Outside.x) << c.Reached << c.IsStart;
        EXPECT_EQ(G<int32_t>(m_State, "mi_ActorsPlaced"), c.Placed164) << c.Reached << c.IsStart;
        EXPECT_EQ(G<int32_t>(m_State, "mi_CheckpointRestored"), c.Restored168) << c.Reached << c.IsStart;
        // Placing the hero also records the start checkpoint as reached, so the number turns from
        // -1 into 9.
        EXPECT_EQ(G<int32_t>(m_State, "mi_StartCheckpoint"), c.Placed ? 9 : c.Reached);
    }
}

// The game-state variables start again with a world reset and a load: the
// checkpoint reached and committed before it still places the hero; one of
// another map leaves it to the start checkpoint.
TEST_F(Checkpoints, AfterAResetOrALoadTheReachedCheckpointPlacesTheHeroNotTheStart)
{
    OBJ_tdst_GameObject* reached = Checkpoint(4);
    OBJ_tdst_GameObject* reachedPlace = Target();
    Place(reachedPlace, {3, 4, 5});
    S<Ptr32<OBJ_tdst_GameObject>>(reached, "mo_HeroPlace") = reachedPlace;
    Start(reached);
    Place(m_Hero, Inside);
    m_Bench->Frame();
    m_Bench->Frame();
    ASSERT_EQ(G<int32_t>(m_State, "mi_StartCheckpoint"), 4);
    AI_FactoryCommitAll();
    OBJ_tdst_GameObject* startPlace = Target();
    Place(startPlace, {-6, -7, -8});

    struct Case
    {
        const char* Name;
        bool ThroughSave;
        int32_t OtherMap;
        float X;
    };
    const Case cases[] = {
        {"reset", false, 0, 3.0f},
        {"load", true, 0, 3.0f},
        {"checkpoint of another map", false, 0x0b000888, -6.0f},
    };
    for (const Case& c : cases)
    {
        if (c.ThroughSave)
        {
            AI_FactoryStoreCount();
            AI_FactoryLoadCount();
        }
        AI_FactoryRestoreAll();
        // The variables are wiped after the records are restored, so the reached checkpoint can be
        // known only from the committed records.
        G<int32_t>(m_State, "mi_StartCheckpoint") = -1;
        G<int32_t>(m_State, "mk_CheckpointMap") = 0;
        G<int32_t>(m_State, "mi_ActorsPlaced") = 0;
        const int32_t map = c.OtherMap ? c.OtherMap : MapK;
        G<int32_t>(m_State, "mk_CurrentMap") = map;
        Place(m_Hero, Outside);
        OBJ_tdst_GameObject* start = Checkpoint(1);
        S<int32_t>(start, "mi_StartCheckpoint") = 1;
        S<int32_t>(start, "mk_CheckpointMap") = map;
        S<Ptr32<OBJ_tdst_GameObject>>(start, "mo_HeroPlace") = startPlace;
        // Both sectors take the current map, so in the third case the only thing that still names
        // MapK is the record made when the checkpoint was reached.
        S<int32_t>(reached, "mk_CheckpointMap") = map;
        // The start checkpoint goes first and so has the first chance to place the hero. It must
        // hold back when a checkpoint was reached on this map, leaving him to the other sector at
        // x 3. In the third case it places him at x -6 and records 1, and the later start of
        // sector 4 changes nothing.
        Start(start);
        Start(reached);
        EXPECT_EQ(OBJ_pst_GetGlobalMatrix(m_Hero)->st_T.x, c.X) << c.Name;
        EXPECT_EQ(G<int32_t>(m_State, "mi_StartCheckpoint"), c.OtherMap ? 1 : 4) << c.Name;
        EXPECT_EQ(G<int32_t>(m_State, "mi_ActorsPlaced"), 1) << c.Name;
    }
}

TEST_F(Checkpoints, WithoutHeroTheRestoreReportsAndPlacesTheCompanion)
{
    AI_AIClearMainActor(0);
    OBJ_tdst_GameObject* companion = Actor(Outside, 1);
    OBJ_tdst_GameObject* spot = Target();
    Place(spot, {7, 7, 7});
    // The companion begins inactive, so the last check shows that the restore wakes her as well as
    // moving her, even though the missing hero was reported as an error.
    companion->ul_StatusFlags |= 0x400000; // inactive
    G<int32_t>(m_State, "mi_StartCheckpoint") = 4;
    OBJ_tdst_GameObject* s = Checkpoint();
    S<Ptr32<OBJ_tdst_GameObject>>(s, "mo_CompanionPlace") = spot;
    Start(s);
    EXPECT_TRUE(Logged("AI Error: No Main Actor Available"));
    EXPECT_EQ(OBJ_pst_GetGlobalMatrix(companion)->st_T.y, 7.0f);
    EXPECT_FALSE(companion->ul_StatusFlags & 0x400000);
}

TEST_F(Checkpoints, TheCompanionStartsWhereTheCheckpointSaysUnlessSheIsHeld)
{
    struct Case
    {
        int32_t NoFight;
        bool Held; // her saved record holds its integer
        int32_t StartFlag;
        bool Moved;
    };
    // StartFlag is the opposite of NoFight: 0 gives 1 and 1 gives 0. A companion held by her
    // record is not moved, although her flag still reads 1.
    const Case cases[] = {{0, false, 1, true}, {1, false, 0, true}, {0, true, 1, false}};
    OBJ_tdst_GameObject* spot = Target();
    Place(spot, {7, 7, 7});
    uint32_t key = 0x3d000500;
    for (const Case& c : cases)
    {
        OBJ_tdst_GameObject* companion = Object(0, Companion_Vars);
        AI_AISetMainActor(companion, 1);
        Place(companion, Outside);
        // Each companion gets a key of her own, 0x3d000501 and upwards, so the record that holds
        // one of them cannot affect another case.
        Var<uint32_t>(companion, SCR_Var(Companion_Vars, "mk_FactoryKey")) = ++key;
        if (c.Held)
        {
            AI_FACTAttachOrCreate(companion, key);
            AI_FACTSetInteger(companion, 1);
        }
        G<int32_t>(m_State, "mi_StartCheckpoint") = 4;
        // Must be cleared for each case, since the restore places actors only once while this mark
        // is set.
        G<int32_t>(m_State, "mi_ActorsPlaced") = 0;
        OBJ_tdst_GameObject* s = Checkpoint();
        S<Ptr32<OBJ_tdst_GameObject>>(s, "mo_CompanionPlace") = spot;
        S<int32_t>(s, "mi_CompanionNoFight") = c.NoFight;
        Start(s);
        EXPECT_EQ(Var<int32_t>(companion, SCR_Var(Companion_Vars, "mi_StartFlag")), c.StartFlag) << c.NoFight << c.Held;
        EXPECT_EQ(OBJ_pst_GetGlobalMatrix(companion)->st_T.y, c.Moved ? 7.0f : Outside.y) << c.NoFight << c.Held;
    }
}
} // namespace
