// The traps: the cycle's states when switched on and off, the inert first
// frames, the animation's speed ramp, the hurt messages field by field,
// the victims' memory, the BladeWall's side, the floor trap's trigger,
// weapons that cannot be made, strokes, and the state across a reload.
#include "AIcompiled.h"
#include "AIfunctions_msg.h"
#include "GameFlowManagers.h"
#include "OBJstruct.h"
#include "ObjectsKeys.h"
#include "TrapsBench.h"
#include "Traps.h"

#include <cstring>
#include <functional>

using namespace trapstest;

namespace
{
// The tests OR this sign bit onto an action number. Played compares the recorded value whole, so
// an action recorded without the bit does not match.
constexpr int32_t Forced = static_cast<int32_t>(0x80000000u);
constexpr SCR_tdst_Var VictimVars[] = {{"mi_Word", 0, SCR_C_Int}};

// Drives traps through the bench: Trap builds and starts one, Send and Run move it along, and
// State, Weapon, Hurts and Played read the outcome from its variables, the victims' message boxes
// and the action log.
class Traps : public TrapsTest
{
protected:
    // A trap at the origin, its data flags and owner key set, loaded: init,
    // start and the set-up track.
    OBJ_tdst_GameObject* Trap(uint32_t key, int32_t kind, const std::function<void(char*)>& data = {},
                              int32_t owner = 0x6100)
    {
        OBJ_tdst_GameObject* t = m_Bench->Object(key, Traps_Vars);
        Place(t, 0.0f, 0.0f, 0.0f);
        t->pst_Extended->uw_FlagsA |= 0x5500;
        // The variables are filled in before init and start run, because mi_StartActive, for one,
        // already decides the state seen when this function returns. The caller's data comes last
        // and so can override the defaults.
        char* v = fix::ScriptBench::Vars(t);
        Int(v, "mi_TrapKind") = kind;
        Int(v, "mk_owner") = owner;
        Float(v, "mf_HitMemory") = 1.0f;
        if (data)
            data(v);
        Run(t, Objects_C_Key_IO_Traps_Init);
        Run(t, Objects_C_Key_IO_Traps_Start);
        fix::ScriptBench::SetTrack(t, 4, Objects_C_Key_IO_Traps_Setup);
        return t;
    }
    // An actor with a message box, where hurt messages land.
    OBJ_tdst_GameObject* Victim(uint32_t key) { return m_Bench->Object(key, VictimVars); }
    static int32_t& Int(char* v, const char* name, uint32_t i = 0)
    {
        return *SCR_pVar<int32_t>(v, SCR_Var(Traps_Vars, name), i);
    }
    static float& Float(char* v, const char* name) { return *SCR_pVar<float>(v, SCR_Var(Traps_Vars, name)); }
    static int32_t State(OBJ_tdst_GameObject* t) { return Int(fix::ScriptBench::Vars(t), "mi_TrapState"); }
    // An empty slot gives null, which is how the tests tell that a weapon was not made.
    static OBJ_tdst_GameObject* Weapon(OBJ_tdst_GameObject* t, uint32_t i)
    {
        return SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(fix::ScriptBench::Vars(t), SCR_Var(Traps_Vars, "mo_Weapons"), i)
            ->Get();
    }
    void Send(OBJ_tdst_GameObject* t, int32_t type, int32_t id = 0)
    {
        MATH_tdst_Vector zero = {0.0f, 0.0f, 0.0f};
        AI_MSGSendFull(t, type, m_Hero, nullptr, &zero, &zero, 0, 0, id, 0);
    }
    // The states a trap passes through over the frames, each change once.
    std::vector<int32_t> Run(OBJ_tdst_GameObject* t, int32_t frames, float seconds = 0.05f)
    {
        // The state is sampled once after each frame, so 1, 1, 3, 5, 5 gives {1, 3, 5}. The state
        // before the first frame is not recorded. This overload hides the base class's Run, hence
        // the using-declaration below.
        std::vector<int32_t> seen;
        for (int32_t i = 0; i < frames; i++)
        {
            Step(seconds);
            if (seen.empty() || seen.back() != State(t))
                seen.push_back(State(t));
        }
        return seen;
    }
    using TrapsTest::Run;
    static std::vector<AI_tdst_Message> Hurts(OBJ_tdst_GameObject* victim)
    {
        // Type 1 is a hurt message. Reading does not empty the box, so counts add up over the
        // frames until Forget is called.
        std::vector<AI_tdst_Message> out;
        for (const AI_tdst_Message& m : fix::ScriptBench::Messages(victim))
            if (m.i_Type == 1)
                out.push_back(m);
        return out;
    }
    // Empties only the message box. The trap's own memory of the victim stays, and the memory
    // checks rely on that difference.
    static void Forget(OBJ_tdst_GameObject* victim) { AI_MSGClearBox(victim); }
    bool Played(OBJ_tdst_GameObject* t, int32_t action) const
    {
        for (const auto& a : g_World.Actions)
            if (a.first == t && a.second == action)
                return true;
        return false;
    }
};
} // namespace

// Switching off at 0.5 s falls inside the 1 s start delay, so the trap must go from 3 to 7 without
// entering 4 or 5, which the case left on passes through.
TEST_F(Traps, OnAndOffInTheStartDelayWindsDownWithoutHurting)
{
    struct Case
    {
        const char* Name;
        float OffAt; // seconds after the switch-on; < 0: never
        std::vector<int32_t> States;
        bool Hurts;
    } cases[] = {
        {"off during the start delay", 0.5f, {1, 3, 7, 9, 0}, false},
        {"left on", -1.0f, {1, 3, 4, 5}, true},
    };
    uint32_t key = 0x0d001000;
    for (const Case& c : cases)
    {
        OBJ_tdst_GameObject* victim = Victim(key + 0x100);
        OBJ_tdst_GameObject* t = Trap(key++, IO_C_TrapTwoWeapons,
                                      [](char* v)
                                      {
                                          Float(v, "mf_StartDelay") = 1.0f;
                                          Float(v, "mf_EndDelay") = 0.2f;
                                      });
        Place(m_Hero, 1.0f, 0.0f, 0.0f);
        g_World.Touching[{t, 3}] = {victim};
        // Ten frames take the trap past its eight inert ones before it is switched on.
        Run(t, 10);
        Send(t, IO_C_MsgTrapOn);
        // 0.5 s is 10 frames of 0.05 s; the case left on uses 0.2 s, 4 frames. Either way there is
        // at least one state, so seen.back() below is valid.
        std::vector<int32_t> seen = Run(t, static_cast<int32_t>((c.OffAt < 0 ? 0.2f : c.OffAt) / 0.05f));
        if (c.OffAt >= 0)
            Send(t, IO_C_MsgTrapOff);
        // The state at the seam of the two runs would appear twice, so a repeat is dropped.
        for (int32_t s : Run(t, 60))
            if (seen.back() != s)
                seen.push_back(s);
        EXPECT_EQ(seen, c.States) << c.Name;
        EXPECT_EQ(Hurts(victim).empty(), !c.Hurts) << c.Name;
    }
}

// A new switch-on does not cut the end phase short: the trap finishes 7 and 9 first and then
// follows the last request, starting again after an on and resting after an off.
TEST_F(Traps, OffAndOnInTheEndPhaseStartsAgainAndOffOnOffRests)
{
    // The 1 s end delay lasts 20 frames, so the messages sent a frame or a few apart below still
    // find the trap in state 7.
    OBJ_tdst_GameObject* t = Trap(0x0d001100, IO_C_TrapTwoWeapons, [](char* v) { Float(v, "mf_EndDelay") = 1.0f; });
    Run(t, 10);
    Send(t, IO_C_MsgTrapOn);
    Run(t, 10);
    ASSERT_EQ(State(t), 5);
    g_World.ActionDone[t] = true;
    Send(t, IO_C_MsgTrapOff);
    Run(t, 3);
    ASSERT_EQ(State(t), 7);
    // A second off changes nothing; the on after it restarts the cycle.
    Send(t, IO_C_MsgTrapOff);
    Run(t, 1);
    Send(t, IO_C_MsgTrapOn);
    EXPECT_EQ(Run(t, 40), (std::vector<int32_t>{7, 9, 1, 3, 4, 5}));

    g_World.ActionDone[t] = true;
    Send(t, IO_C_MsgTrapOff);
    Run(t, 3);
    ASSERT_EQ(State(t), 7);
    Send(t, IO_C_MsgTrapOn);
    Run(t, 1);
    Send(t, IO_C_MsgTrapOff);
    EXPECT_EQ(Run(t, 40), (std::vector<int32_t>{7, 9, 0}));
    EXPECT_TRUE(t->pst_Extended->uw_FlagsA & 0x4000);
}

TEST_F(Traps, TheFirstEightFramesAreInertAndTheAnimationReachesSpeedInTwoSeconds)
{
    OBJ_tdst_GameObject* t = Trap(0x0d001200, IO_C_TrapTwoWeapons,
                                  [](char* v)
                                  {
                                      Int(v, "mi_StartActive") = 1;
                                      Float(v, "mf_ActiveAnimSpeed") = 1.0f;
                                      Int(v, "mi_SwingB") = 1;
                                  });
    EXPECT_EQ(State(t), 1);
    Run(t, 7);
    EXPECT_EQ(State(t), 1) << "inert whatever the delays";
    Run(t, 3);
    EXPECT_EQ(State(t), 5);
    EXPECT_TRUE(Played(t, Forced | 4));

    char* v = fix::ScriptBench::Vars(t);
    EXPECT_EQ(Float(v, "mf_AnimSpeed"), 0.0f);
    // The speed gains 0.5 per second: 19 frames of 0.1 s bring it to about 0.95. Two more would
    // make 1.05, so the check for 1.0 shows that it stops at mf_ActiveAnimSpeed.
    Run(t, 19, 0.1f);
    EXPECT_LT(Float(v, "mf_AnimSpeed"), 1.0f);
    Run(t, 2, 0.1f);
    EXPECT_FLOAT_EQ(Float(v, "mf_AnimSpeed"), 1.0f);
    EXPECT_FLOAT_EQ(g_World.Frequency[t], 30.0f);
}

TEST_F(Traps, HurtMessagesCarryTheFieldsOfTheirKind)
{
    // Two weapons on bones 10 and 20; the victim touches the first weapon.
    OBJ_tdst_GameObject *bone10 = m_Bench->Plain(0x0d001310), *bone20 = m_Bench->Plain(0x0d001320);
    OBJ_tdst_GameObject *w0 = m_Bench->Plain(0x0d001330), *w2 = m_Bench->Plain(0x0d001331);
    OBJ_tdst_GameObject* victim = Victim(0x0d001340);
    const uint32_t trapKey = 0x0d001300;
    m_Bench->Plain(0x32001d1e);
    m_Bench->Plain(0x32001d17);
    // The copies are handed out in order, w0 to slot 0 and w2 to slot 2: this kind of trap fills
    // slots 0 and 2, not 0 and 1.
    g_World.Copies = {w0, w2};
    // The bones are known once the trap exists, before its set-up runs.
    OBJ_tdst_GameObject* trap = Trap(trapKey, IO_C_TrapTwoWeapons, [](char* v) { Int(v, "mi_StartActive") = 1; });
    g_World.Bones[{trap, 10}] = bone10;
    g_World.Bones[{trap, 20}] = bone20;
    Place(w0, 0.5f, 0.0f, 1.0f);
    Place(m_Hero, 2.0f, 0.0f, 0.0f);
    g_World.Touching[{w0, 3}] = {victim};
    Run(trap, 12);
    ASSERT_EQ(Weapon(trap, 0), w0);
    ASSERT_EQ(Weapon(trap, 2), w2);
    ASSERT_EQ(State(trap), 5);
    auto hurts = Hurts(victim);
    ASSERT_EQ(hurts.size(), 1u);
    const AI_tdst_Message& m = hurts[0];
    // The id packs three fields as 1 + 16 * code + 4096 * (512 + variant). Code 5 and variant 0
    // give 1 + 80 + 2097152 = 0x200051, which the next three checks take apart again.
    EXPECT_EQ(m.i_Id, 0x200051);
    EXPECT_EQ(m.i_Id & 0xF, 1);
    EXPECT_EQ((m.i_Id >> 4) & 0xFF, 5) << "hurt code";
    EXPECT_EQ(m.i_Id >> 12, 512) << "variant 0 + 512";
    EXPECT_EQ(m.f_ValueA, 40.0f);
    EXPECT_EQ(m.i_Param, 1) << "the hurt parameter after activation";
    EXPECT_EQ(m.i_Type, 1);
    // The sender is the trap, while the object and the first vector come from the weapon that
    // touched the victim, here w0 at (0.5, 0, 1).
    EXPECT_EQ(m.pst_Sender.Get(), trap);
    EXPECT_EQ(m.pst_Object.Get(), w0);
    EXPECT_EQ(m.st_VectorA.x, 0.5f);
    EXPECT_EQ(m.st_VectorA.z, 1.0f);
    EXPECT_EQ(m.st_VectorB.x, 1.0f) << "the trap's first axis for weapon 0";

    // Remembered: not hurt again until the memory runs out.
    Forget(victim);
    // The memory is 1 s. Ten frames are 0.5 s, still inside it; 15 more make 1.25 s, enough for it
    // to run out once but not twice, hence exactly one new message.
    Run(trap, 10);
    EXPECT_TRUE(Hurts(victim).empty());
    Run(trap, 15);
    EXPECT_EQ(Hurts(victim).size(), 1u);
}

// There is room to remember two victims. The third is hurt all the same, and since nothing records
// it, each later frame hurts it again.
TEST_F(Traps, TheBladeWallHurtsWithItsVariantAndAThirdVictimIsHurtEveryFrame)
{
    OBJ_tdst_GameObject* victims[3];
    for (uint32_t i = 0; i < 3; i++)
        victims[i] = Victim(0x0d001400 + i);
    Place(m_Hero, 6.0f, 0.0f, 0.0f);
    OBJ_tdst_GameObject* t = Trap(0x0d001410, IO_C_TrapBladeWall, [](char* v) { Int(v, "mi_StartActive") = 1; });
    g_World.Touching[{t, 3}] = {victims[0], victims[1], victims[2]};
    // Up to the first frame that hurts.
    for (int32_t i = 0; i < 20 && Hurts(victims[0]).empty(); i++)
        Run(t, 1);
    // The loop above looks after every single frame, because one frame too many would give the
    // third victim a second message and break the count of one below. Its limit of 20 frames ends
    // it if no hurt comes.
    ASSERT_EQ(State(t), 5);
    EXPECT_TRUE(Played(t, Forced | 5)) << "the hero on the +X side beyond 4";
    for (OBJ_tdst_GameObject* victim : victims)
    {
        auto hurts = Hurts(victim);
        ASSERT_EQ(hurts.size(), 1u);
        // 0x202041 is 1 + 16 * 4 + 4096 * 514.
        EXPECT_EQ(hurts[0].i_Id, 0x202041);
        EXPECT_EQ((hurts[0].i_Id >> 4) & 0xFF, 4) << "hurt code";
        EXPECT_EQ((hurts[0].i_Id >> 12) - 512, 2) << "variant 2 with mi_SwingB 0";
        EXPECT_EQ(hurts[0].f_ValueA, 75.0f);
        EXPECT_EQ(hurts[0].i_Param, 0);
    }
    EXPECT_GE(Reports("No more place in the array"), 1);
    for (OBJ_tdst_GameObject* victim : victims)
        Forget(victim);
    Run(t, 3);
    EXPECT_TRUE(Hurts(victims[0]).empty());
    EXPECT_TRUE(Hurts(victims[1]).empty());
    EXPECT_EQ(Hurts(victims[2]).size(), 3u) << "not remembered: hurt on every frame";
}

// fn_iGetSideOfTrap answers 2 far out on +X, 1 far out on -X and 0 in between.
// fn_ChooseBladeWallSide turns that side into the swing variables and leaves them alone when it is
// 0.
TEST_F(Traps, TheBladeWallsSideFollowsItsActivator)
{
    OBJ_tdst_GameObject* t = Trap(0x0d001500, IO_C_TrapBladeWall);
    struct Case
    {
        float X, Y;
        int32_t Side;
    } cases[] = {{6.0f, 0.0f, 2}, {4.5f, 1.0f, 2}, {-6.0f, 0.0f, 1}, {2.0f, 0.0f, 0}, {-2.0f, 0.0f, 0}};
    for (const Case& c : cases)
    {
        const MATH_tdst_Vector p = {c.X, c.Y, 0.0f};
        // -1 is none of the expected answers, so a 0 proves that the function wrote it.
        int32_t side = -1;
        fn_iGetSideOfTrap(t, &side, &p);
        EXPECT_EQ(side, c.Side) << c.X << ", " << c.Y;
    }
    char* v = fix::ScriptBench::Vars(t);
    // No activator has been set yet, so there is no position to take a side from and the call
    // reports it.
    fn_ChooseBladeWallSide(t);
    EXPECT_EQ(Reports("The Trigger Actor is invalid"), 1);
    *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(v, SCR_Var(Traps_Vars, "mo_Activator")) = m_Hero;
    Place(m_Hero, -6.0f, 0.0f, 0.0f);
    fn_ChooseBladeWallSide(t);
    EXPECT_EQ(Reports("Bad configuration used for the BladeWall"), 1);
    EXPECT_EQ(Int(v, "mi_SwingB"), 1);
    EXPECT_EQ(Int(v, "mi_SwingA"), 0);
    Place(m_Hero, 2.0f, 0.0f, 0.0f);
    fn_ChooseBladeWallSide(t);
    EXPECT_EQ(Int(v, "mi_SwingB"), 1) << "between the lines nothing changes";
}

// Marking and firing are separate: all four cases must set the global's mark, but only two of them
// may fire.
TEST_F(Traps, TheFloorTrapMarksTheGlobalAndFiresOnlyOnALivingHeroFreeToMove)
{
    OBJ_tdst_GameObject* global = m_Bench->Object(GameFlow_C_GlobalKey, Global_Vars);
    int32_t& mark = *SCR_pVar<int32_t>(fix::ScriptBench::Vars(global), SCR_Var(Global_Vars, "mi_FrameFlag"));
    // The move mode and the class are written below at byte offsets 908 and 1208 of these
    // variables, not by name, so the numbers must follow any change of that layout.
    char* hero = fix::ScriptBench::Vars(m_Hero);
    struct Case
    {
        const char* Name;
        int32_t Life, MoveMode, Class;
        bool Fires;
    } cases[] = {
        {"living hero", 100, 0, 0, true},
        {"no life left", 0, 0, 0, false},
        {"class 3, not free", 100, 1, 3, false},
        {"class 3, free to move", 100, 2, 3, true},
    };
    uint32_t key = 0x0d001600;
    for (const Case& c : cases)
    {
        mark = 0;
        g_World.LifePoints = c.Life;
        *reinterpret_cast<int32_t*>(hero + 908) = c.MoveMode;
        *reinterpret_cast<int32_t*>(hero + 1208) = c.Class;
        OBJ_tdst_GameObject* t = Trap(key++, IO_C_TrapFloor, [](char* v) { Int(v, "mi_StartActive") = 1; });
        Place(t, 50.0f, 0.0f, 0.0f);
        Place(m_Hero, 51.0f, 0.0f, 0.0f);
        g_World.Touching[{t, 2}] = {m_Hero};
        g_World.Touching[{t, 3}] = {m_Hero};
        // The hero is the victim in every case, so hurts left from the case before must go before
        // they are counted.
        Forget(m_Hero);
        Run(t, 12);
        EXPECT_EQ(mark, 1) << c.Name;
        EXPECT_EQ(State(t) != 1, c.Fires) << c.Name;
        const auto hurts = Hurts(m_Hero);
        EXPECT_EQ(hurts.size(), c.Fires ? 1u : 0u) << c.Name;
        if (!hurts.empty())
        {
            EXPECT_EQ(hurts[0].f_ValueA, 30.0f);
            EXPECT_EQ(hurts[0].i_Id, 1 + 16 * 2 + 4096 * 512);
        }
        // Each case adds a trap under a new key. Without this, the previous trap's contacts with
        // the hero would still be in force in the next case.
        g_World.Touching.clear();
    }
}

TEST_F(Traps, WeaponsThatCannotBeMadeLeaveTheirSlotsEmpty)
{
    m_Bench->Plain(0x32001d29);
    OBJ_tdst_GameObject* bone = m_Bench->Plain(0x0d001710);
    // No bone is registered for this trap, so its set-up finds nothing to attach a weapon to.
    OBJ_tdst_GameObject* t = Trap(0x0d001700, IO_C_TrapOneWeapon, [](char* v) { Int(v, "mi_StartActive") = 1; });
    Run(t, 4);
    EXPECT_EQ(Weapon(t, 0), nullptr);
    EXPECT_EQ(Reports("Invalid WEAPON CHANNEL to attach the weapon to"), 1);

    // A bone, but the copy is refused: still no weapon, and the trap works on.
    OBJ_tdst_GameObject* u = Trap(0x0d001701, IO_C_TrapOneWeapon, [](char* v) { Int(v, "mi_StartActive") = 1; });
    g_World.Bones[{u, 10}] = bone;
    OBJ_tdst_GameObject* victim = Victim(0x0d001720);
    g_World.Touching[{u, 3}] = {victim};
    Place(m_Hero, 1.0f, 0.0f, 0.0f);
    Run(u, 12);
    EXPECT_EQ(Weapon(u, 0), nullptr);
    // The single call belongs to the second trap: without a bone, the first one does not even ask
    // for a copy.
    EXPECT_EQ(m_Bench->CallsOf("AI_OBJCreateCopy").size(), 1u);
    // Without a weapon, a contact on the trap itself still hurts.
    EXPECT_EQ(Hurts(victim).size(), 1u);
}

TEST_F(Traps, AThrustSwitchedOffOutComesHomeFirstAndIsPutBack)
{
    OBJ_tdst_GameObject* t = Trap(0x0d001800, IO_C_TrapStrokeEffect,
                                  [](char* v)
                                  {
                                      Int(v, "mi_StartActive") = 1;
                                      Float(v, "mf_StrokeLength") = 2.0f;
                                      Float(v, "mf_StrokeSpeed") = 2.0f;
                                  });
    char* v = fix::ScriptBench::Vars(t);
    g_World.ActionDone[t] = true;
    Run(t, 12);
    ASSERT_EQ(State(t), 5);
    // 0.4 s at speed 2 is about 0.8 of the stroke of 2, so the thrust is still on its way when the
    // trap is switched off.
    Run(t, 4, 0.1f);
    const float out = Float(v, "mf_StrokePos");
    EXPECT_GT(out, 0.5f);
    EXPECT_NEAR(OBJ_pst_GetGlobalMatrix(t)->st_T.y, -out, 1e-4f) << "along the sight";
    Send(t, IO_C_MsgTrapOff);
    // The switch-off does not end state 5 while the stroke is out; the position has to come back
    // to 0 first.
    Run(t, 2, 0.1f);
    EXPECT_EQ(State(t), 5) << "still out";
    Run(t, 40, 0.1f);
    EXPECT_EQ(State(t), 0);
    // Compared exactly: the trap must be put back at its start, not left a rounding error away.
    EXPECT_EQ(Float(v, "mf_StrokePos"), 0.0f);
    EXPECT_EQ(OBJ_pst_GetGlobalMatrix(t)->st_T.y, 0.0f);
}

// The saved state is found by the owner key: the second trap of each case has a new key of its own
// but the same owner.
TEST_F(Traps, ASavedTrapComesBackRunningOrAtRest)
{
    struct Case
    {
        const char* Name;
        bool WindDown;
        int32_t Reloaded;
    } cases[] = {{"saved while working", false, 1}, {"saved while winding down", true, 0}};
    uint32_t key = 0x0d001900;
    int32_t owner = 0x6200;
    for (const Case& c : cases)
    {
        OBJ_tdst_GameObject* t = Trap(key++, IO_C_TrapTwoWeapons, {}, owner);
        Run(t, 10);
        Send(t, IO_C_MsgTrapOn);
        Run(t, 10);
        ASSERT_EQ(State(t), 5);
        if (c.WindDown)
            Send(t, IO_C_MsgTrapOff);
        // One frame lets the switch-off take hold before message 7 with id 1 asks for the save.
        Run(t, 1);
        Send(t, 7, 1);
        Run(t, 1);
        // A trap saved in 5 comes back in 1, at the start of the cycle. mi_StartActive is not set,
        // so only the saved state can bring it there. The owner advances after use to keep the
        // cases apart.
        OBJ_tdst_GameObject* again = Trap(key++, IO_C_TrapTwoWeapons, {}, owner++);
        EXPECT_EQ(State(again), c.Reloaded) << c.Name;
    }
    // Dropping the earlier log makes the count of two below cover just the trap without an owner
    // key, here -1.
    m_Bench->Log.clear();
    OBJ_tdst_GameObject* keyless = Trap(key++, IO_C_TrapTwoWeapons, {}, -1);
    Send(keyless, 7, 1);
    Run(keyless, 1);
    EXPECT_EQ(Reports("IO Traps: The owner key is not set for this object"), 2) << "at init and at the save";
}
