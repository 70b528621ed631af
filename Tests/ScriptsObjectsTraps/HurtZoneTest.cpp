// The hurt zone and the event-track player: which messages switch the
// zone, the hit message of each shape, the period and the one-in-five
// rhythm while the hero touches, the state kept under the owner key, and
// the player that plays once and stays finished.
#include "AIcompiled.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_msg.h"
#include "HurtZone.h"
#include "ObjectsKeys.h"
#include "OBJstruct.h"
#include "TrapsBench.h"

#include <cstring>
#include <functional>

using namespace trapstest;

namespace
{
// Gives a test actor script variables and a message box; the word itself is not used.
constexpr SCR_tdst_Var ActorVars[] = {{"mi_Word", 0, SCR_C_Int}};

// Builds zones, switches them by message and counts their rounds of hits. A test presets variables
// through data, because the init and start scripts run before Zone returns. Send steps one frame,
// so a switch has taken effect when it comes back.
class HurtZone : public TrapsTest
{
protected:
    OBJ_tdst_GameObject* Zone(uint32_t key, const std::function<void(char*)>& data = {}, int32_t owner = -1)
    {
        OBJ_tdst_GameObject* z = m_Bench->Object(key, HurtZone_Vars);
        char* v = fix::ScriptBench::Vars(z);
        Int(v, "mk_owner") = owner;
        *SCR_pVar<float>(v, SCR_Var(HurtZone_Vars, "mf_HurtPeriod")) = 1.0f;
        if (data)
            data(v);
        Run(z, Objects_C_Key_IO_HurtZone_Init);
        Run(z, Objects_C_Key_IO_HurtZone_Start);
        Step();
        return z;
    }
    static int32_t& Int(char* v, const char* name) { return *SCR_pVar<int32_t>(v, SCR_Var(HurtZone_Vars, name)); }
    // Needs both the variable and the pulse script on track 2, so a zone that is marked on but not
    // running counts as off.
    static bool On(OBJ_tdst_GameObject* z)
    {
        return Int(fix::ScriptBench::Vars(z), "mi_HurtOn") &&
               fix::ScriptBench::Instance(z)->apst_Tracks[2].Get() ==
                   AI_pst_FunctionOfKey(Objects_C_Key_IO_HurtZone_Pulse);
    }
    void Send(OBJ_tdst_GameObject* z, int32_t type, int32_t id)
    {
        MATH_tdst_Vector zero = {0.0f, 0.0f, 0.0f};
        AI_MSGSendFull(z, type, m_Hero, nullptr, &zero, &zero, 0, 0, id, 0);
        Step();
    }
    // Counts attempts, also those that find nobody inside, since the last time the calls were
    // cleared.
    size_t Rounds() const { return m_Bench->CallsOf("fn_iHurtActorsInVolume").size(); }
};
} // namespace

// A custom message packs the id into the upper 16 bits and the type into the lower: (300 << 16) |
// 5 is type 5 with id 300. A value below 0x10000 has no id part and accepts any id, such as 77.
// With custom messages on, the standard 110 is ignored.
TEST_F(HurtZone, MessagesThatSwitchIt)
{
    struct Case
    {
        const char* Name;
        int32_t Custom, OnMessage;
        int32_t Type, Id;
        bool Switches;
    } cases[] = {
        {"110", 0, 0, 110, 0, true},
        {"type 2 id 206", 0, 0, 2, 206, true},
        {"type 2 id 205", 0, 0, 2, 205, false},
        {"custom type, any id", 1, 0x0005, 5, 77, true},
        {"custom below 0x10000 matches id 0", 1, 0xffff, 0xffff, 0, true},
        {"custom id matches", 1, (300 << 16) | 5, 5, 300, true},
        {"custom id differs", 1, (300 << 16) | 5, 5, 301, false},
        {"110 with custom messages", 1, (300 << 16) | 5, 110, 0, false},
    };
    uint32_t key = 0x0d003000;
    for (const Case& c : cases)
    {
        OBJ_tdst_GameObject* z = Zone(key++,
                                      [&](char* v)
                                      {
                                          Int(v, "mi_CustomMessages") = c.Custom;
                                          Int(v, "mi_OnMessage") = c.OnMessage;
                                          // Set to a type no case sends, so none of them can
                                          // switch the zone off by accident.
                                          Int(v, "mi_OffMessage") = 6;
                                      });
        Send(z, c.Type, c.Id);
        EXPECT_EQ(On(z), c.Switches) << c.Name;
    }
    // Off again: 111, type 2 id 207, the custom off message.
    OBJ_tdst_GameObject* z = Zone(key++);
    // The zone is switched on first; otherwise a false after the off message would prove nothing.
    Send(z, 110, 0);
    Send(z, 2, 207);
    EXPECT_FALSE(On(z));
    OBJ_tdst_GameObject* custom = Zone(key++,
                                       [](char* v)
                                       {
                                           Int(v, "mi_CustomMessages") = 1;
                                           Int(v, "mi_OnMessage") = 5;
                                           Int(v, "mi_OffMessage") = 6;
                                       });
    Send(custom, 5, 0);
    Send(custom, 6, 0);
    EXPECT_FALSE(On(custom));
}

TEST_F(HurtZone, HitMessagesOfEachShape)
{
    OBJ_tdst_GameObject* actor = m_Bench->Object(0x0d003100, ActorVars);
    // Left of the zone's x = 10, but level with its second row of cells.
    Place(actor, 5.8f, 1.7f, 0.0f);
    struct Case
    {
        const char* Name;
        int32_t Shape, Strength;
        int32_t Id;
        MATH_tdst_Vector Point;
    } cases[] = {
        {"shape 0 becomes 12", 0, 3, 12 * 16 + 1, {10.0f, 0.0f, 0.0f}},
        {"packed id", 1, 3, 3 * 256 + 0x20d014, {10.0f, 0.0f, 0.0f}},
        {"nearest cell", 2, 3, 2 * 16 + 1, {10.5f, 1.5f, 1.25f}},
    };
    uint32_t key = 0x0d003110;
    for (const Case& c : cases)
    {
        OBJ_tdst_GameObject* z = Zone(key++,
                                      [&](char* v)
                                      {
                                          Int(v, "mi_HurtShape") = c.Shape;
                                          Int(v, "mi_HurtStrengthBits") = c.Strength;
                                          Int(v, "mi_HurtInt") = 44;
                                          Int(v, "mi_HurtParam") = 9;
                                          Int(v, "mi_CellsX") = 3;
                                          Int(v, "mi_CellsY") = 2;
                                      });
        Place(z, 10.0f, 0.0f, 0.0f);
        g_World.BVMax[z] = {3.0f, 2.0f, 1.25f};
        AI_tdst_Message m;
        // Called directly on a message that was never initialised, so each field checked below
        // must have been written by this call.
        fn_BuildHurtMessage(z, &m, actor);
        EXPECT_EQ(m.i_Type, 1) << c.Name;
        EXPECT_EQ(m.i_Id, c.Id) << c.Name;
        EXPECT_EQ(m.i_Param, 9) << c.Name;
        EXPECT_EQ(m.pst_Sender.Get(), z) << c.Name;
        EXPECT_EQ(m.pst_Object.Get(), z) << c.Name;
        int32_t first;
        // f_ValueA carries the bits of an integer, not a number. Copying the bytes gives back 44,
        // where a conversion from float would not.
        std::memcpy(&first, &m.f_ValueA, 4);
        EXPECT_EQ(first, 44) << c.Name;
        EXPECT_FLOAT_EQ(m.st_VectorA.x, c.Point.x) << c.Name;
        EXPECT_FLOAT_EQ(m.st_VectorA.y, c.Point.y) << c.Name;
        EXPECT_FLOAT_EQ(m.st_VectorA.z, c.Point.z) << c.Name;
    }
    // Far outside the grid the cell is held to its last one.
    OBJ_tdst_GameObject* z = Zone(key++,
                                  [](char* v)
                                  {
                                      Int(v, "mi_HurtShape") = 2;
                                      Int(v, "mi_CellsX") = 3;
                                      Int(v, "mi_CellsY") = 2;
                                  });
    Place(actor, 40.0f, 40.0f, 0.0f);
    AI_tdst_Message m;
    fn_BuildHurtMessage(z, &m, actor);
    // With 3 by 2 cells the last column is 2 and the last row is 1, so the middles are 2.5 and
    // 1.5, however far away the actor is.
    EXPECT_FLOAT_EQ(m.st_VectorA.x, 2.5f);
    EXPECT_FLOAT_EQ(m.st_VectorA.y, 1.5f);
}

TEST_F(HurtZone, RoundsFollowThePeriodAndTheHerosTouch)
{
    AI_AISetMainActor(m_Hero, 0);
    // Preset before the init, so the zone starts on without any message.
    OBJ_tdst_GameObject* z = Zone(0x0d003200, [](char* v) { Int(v, "mi_HurtOn") = 1; });
    ASSERT_TRUE(On(z));
    // Nobody inside: the zone tries again every frame.
    m_Bench->Calls.clear();
    for (int32_t i = 0; i < 10; i++)
        Step();
    // A round that hits nobody does not start the 1 s wait.
    EXPECT_EQ(Rounds(), 10u);
    // Touching the hero: one frame in five.
    g_World.HeroTouches = true;
    m_Bench->Calls.clear();
    for (int32_t i = 0; i < 10; i++)
        Step();
    EXPECT_EQ(Rounds(), 2u);
    // An actor inside: hit, then not again before the period.
    g_World.HeroTouches = false;
    OBJ_tdst_GameObject* actor = m_Bench->Object(0x0d003201, ActorVars);
    g_World.ActorsInVolume = {actor};
    m_Bench->Calls.clear();
    // 50 steps of 0.05 s are 2.5 s, so the round due at 3 s is not reached.
    for (int32_t i = 0; i < 50; i++)
        Step(0.05f);
    EXPECT_EQ(Rounds(), 3u) << "at 0, 1 and 2 seconds";
    AI_AIClearMainActor(0);
}

// Type 7 with id 1 stores the state. Both directions are tested, as a zone is off by default and
// the last check alone could not tell a stored off from a lost one.
TEST_F(HurtZone, TheStateIsKeptUnderTheOwnerKey)
{
    OBJ_tdst_GameObject* z = Zone(0x0d003300, {}, 0x7300);
    Send(z, 110, 0);
    Send(z, 7, 1);
    OBJ_tdst_GameObject* again = Zone(0x0d003301, {}, 0x7300);
    EXPECT_TRUE(On(again));
    Send(again, 111, 0);
    Send(again, 7, 1);
    EXPECT_FALSE(On(Zone(0x0d003302, {}, 0x7300)));
}

namespace
{
// Builds players whose object tracks are simulated: g_World.TracksStarted lists what was started,
// and a test ends a track by setting its TrackPlaying entry to false. The player notices this at
// the next step.
class TrackPlayer : public TrapsTest
{
protected:
    OBJ_tdst_GameObject* Player(uint32_t key, int32_t owner, const std::function<void(char*)>& data = {})
    {
        OBJ_tdst_GameObject* p = m_Bench->Object(key, TrackPlayer_Vars);
        char* v = fix::ScriptBench::Vars(p);
        *SCR_pVar<int32_t>(v, SCR_Var(TrackPlayer_Vars, "mk_owner")) = owner;
        *SCR_pVar<int32_t>(v, SCR_Var(TrackPlayer_Vars, "mi_PlayState")) = IO_C_TrackArmed;
        *SCR_pVar<int32_t>(v, SCR_Var(TrackPlayer_Vars, "mi_PlayerState")) = IO_C_TrackArmed;
        if (data)
            data(v);
        Run(p, Objects_C_Key_IO_TrackPlayer_Init);
        Run(p, Objects_C_Key_IO_TrackPlayer_Start);
        Step();
        return p;
    }
    static void SetObject(char* v, const char* row, uint32_t i, OBJ_tdst_GameObject* o)
    {
        *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(v, SCR_Var(TrackPlayer_Vars, row), i) = o;
    }
    void Send(OBJ_tdst_GameObject* p, int32_t type, int32_t id)
    {
        MATH_tdst_Vector zero = {0.0f, 0.0f, 0.0f};
        AI_MSGSendFull(p, type, m_Hero, nullptr, &zero, &zero, 0, 0, id, 0);
        Step();
    }
    static int32_t PlayerState(OBJ_tdst_GameObject* p)
    {
        return *SCR_pVar<int32_t>(fix::ScriptBench::Vars(p), SCR_Var(TrackPlayer_Vars, "mi_PlayerState"));
    }
};
} // namespace

TEST_F(TrackPlayer, PlaysOnceTellsItsReceiversAndStaysFinishedAfterAReload)
{
    OBJ_tdst_GameObject* a = m_Bench->Plain(0x0d003400);
    OBJ_tdst_GameObject* b = m_Bench->Plain(0x0d003401);
    OBJ_tdst_GameObject* receiver = m_Bench->Object(0x0d003402, ActorVars);
    auto data = [&](char* v)
    {
        SetObject(v, "mo_TrackObjects", 0, a);
        SetObject(v, "mo_TrackObjects", 3, b);
        *SCR_pVar<int32_t>(v, SCR_Var(TrackPlayer_Vars, "mi_PlayTwoTracks"), 3) = 1;
        SetObject(v, "mo_EndReceivers", 1, receiver);
    };
    OBJ_tdst_GameObject* p = Player(0x0d003410, 0x7400, data);
    Send(p, 110, 0);
    // A second trigger while the tracks run is only reported; the list below still holds three
    // starts.
    Send(p, 2, 206);
    EXPECT_EQ(g_World.TracksStarted,
              (std::vector<std::pair<OBJ_tdst_GameObject*, int32_t>>{{a, -1}, {b, 0}, {b, 1}}));
    EXPECT_EQ(Reports("IO_TrackPlayer : triggered while playing"), 1);
    g_World.TrackPlaying[{a, -1}] = false;
    g_World.TrackPlaying[{b, 0}] = false;
    Step();
    // The state stays armed during play and changes only when the last track has ended.
    EXPECT_EQ(PlayerState(p), IO_C_TrackArmed) << "track 1 of b still plays";
    g_World.TrackPlaying[{b, 1}] = false;
    Step();
    EXPECT_EQ(PlayerState(p), IO_C_TrackFinished);
    const auto told = fix::ScriptBench::Messages(receiver);
    ASSERT_EQ(told.size(), 1u);
    // The end is passed on as a plain 110, so a receiver can be another object that is triggered
    // by 110.
    EXPECT_EQ(told[0].i_Type, 110);
    EXPECT_EQ(told[0].i_Id, 0);
    EXPECT_TRUE(fix::ScriptBench::Messages(p).empty()) << "nothing sent back to itself";

    Send(p, 110, 0);
    EXPECT_EQ(g_World.TracksStarted.size(), 3u) << "finished for good";
    // Stored only after the finish, so the next player with owner 0x7400 loads as finished.
    Send(p, 7, 1);
    OBJ_tdst_GameObject* again = Player(0x0d003411, 0x7400, data);
    EXPECT_EQ(PlayerState(again), IO_C_TrackFinished);
    // With no script on track 0, the reloaded player has nothing left to run there.
    EXPECT_EQ(fix::ScriptBench::Instance(again)->apst_Tracks[0].Get(), nullptr) << "idle after the reload";
}
