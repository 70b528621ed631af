// The breakable object: its stages by the strength of the hits, the debris
// of each stage after its delay, the destruction's sound, music, shake and
// relayed event, hits that arrive while debris is pending, its two looks,
// and its health and look across a reload.
#include "AIcompiled.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "Breakable.h"
#include "IOManager.h"
#include "ObjectsKeys.h"
#include "OBJstruct.h"
#include "TrapsBench.h"

#include <cstring>
#include <functional>

using namespace trapstest;

namespace
{
constexpr int32_t Hidden = 0x200000;
// The camera shake is expected on the object with this key, so a test that checks the shake must
// create that object.
constexpr uint32_t CameraKey = 0xcc000403;
// A single unused word, enough to create the linked object with script variables; its message box
// is what the test reads.
constexpr SCR_tdst_Var LinkedVars[] = {{"mi_Word", 0, SCR_C_Int}};

// Builds breakable walls and hits them one frame at a time. Each hit lowers the health, and the
// break state then works through the stages, waiting at a stage while its debris is delayed.
// Health and state can therefore differ for a while, and the tests check them separately.
class Breakable : public TrapsTest
{
protected:
    // Writes the defaults first, then lets data overwrite them, and only then runs the init, so
    // that the init sees the test's values. One frame is stepped before the wall is returned.
    OBJ_tdst_GameObject* Wall(uint32_t key, int32_t owner = -1, const std::function<void(char*)>& data = {})
    {
        OBJ_tdst_GameObject* o = m_Bench->Object(key, Breakable_Vars);
        Place(o, 3.0f, 0.0f, 0.0f);
        char* v = fix::ScriptBench::Vars(o);
        Int(v, "mk_owner") = owner;
        Int(v, "mi_BreakEvent") = -1;
        // The value is a bit index (2 gives mask 4 in the last test), so 0 could name a real bit
        // and -1 is used for none.
        Int(v, "mi_GameStateBit") = -1;
        // The default argument is an empty function, and calling an empty std::function throws.
        if (data)
            data(v);
        Run(o, Objects_C_Key_IO_Breakable_Init);
        Step();
        return o;
    }
    static int32_t& Int(char* v, const char* name) { return *SCR_pVar<int32_t>(v, SCR_Var(Breakable_Vars, name)); }
    static float Health(OBJ_tdst_GameObject* o)
    {
        return *SCR_pVar<float>(fix::ScriptBench::Vars(o), SCR_Var(Breakable_Vars, "mf_Health"));
    }
    // Returns the raw state: 2 while debris of stage 0 is pending, 10 while that of stage 2 is,
    // and IO_C_BreakableDestroyed at the end.
    static int32_t State(OBJ_tdst_GameObject* o) { return Int(fix::ScriptBench::Vars(o), "mi_BreakState"); }
    static void SetDebris(char* v, int32_t i, int32_t stage, OBJ_tdst_GameObject* point, OBJ_tdst_GameObject* gen,
                          float delay)
    {
        // Each debris row holds three stages side by side, so row 4, stage 2 is cell 14. A stage
        // outside 0-2 would land in a neighbouring row.
        const int32_t cell = i * 3 + stage;
        *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(v, SCR_Var(Breakable_Vars, "mo_DebrisPoints"), cell) = point;
        *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(v, SCR_Var(Breakable_Vars, "mo_DebrisGenerators"), cell) = gen;
        *SCR_pVar<float>(v, SCR_Var(Breakable_Vars, "mf_DebrisDelay"), cell) = delay;
    }
    // Sends and steps one frame, so successive hits fall in successive frames. The strength
    // travels in param, bits 4 to 7: 0x10 is 1, 0xf0 is 15 and 0x0f is 0. Note that id comes after
    // param here.
    void Hit(OBJ_tdst_GameObject* o, int32_t type, int32_t param, int32_t id = 0)
    {
        MATH_tdst_Vector zero = {0.0f, 0.0f, 0.0f};
        AI_MSGSendFull(o, type, m_Hero, nullptr, &zero, &zero, 0, 0, id, param);
        Step();
    }
    std::vector<double> PulseTimes() const
    {
        std::vector<double> out;
        // The value is rounded to float and widened again, so that it equals the 0.1f and 0.3f of
        // the tables exactly.
        for (const auto& c : m_Bench->CallsOf("fn_AddVibrationRequest"))
            out.push_back(static_cast<float>(c.Args[1]));
        return out;
    }
};
} // namespace

// A wall starts at 90 and an ordinary hit takes 30: 90, 60, 30, 0. Strength 0 takes nothing and
// gives no pulse, while strength 2 or more and message 110 go straight to 0 with only the last
// stage's pulse. A destroyed wall no longer reacts.
TEST_F(Breakable, StagesFollowTheStrengthOfTheHits)
{
    struct Case
    {
        const char* Name;
        std::vector<std::pair<int32_t, int32_t>> Hits; // type, parameter
        float Health;
        std::vector<double> Pulses;
        bool Destroyed;
    } cases[] = {
        {"one ordinary hit", {{1, 0x10}}, 60.0f, {0.1f}, false},
        {"two ordinary hits", {{1, 0x10}, {1, 0x10}}, 30.0f, {0.1f, 0.1f}, false},
        {"three ordinary hits", {{1, 0x10}, {1, 0x10}, {1, 0x10}}, 0.0f, {0.1f, 0.1f, 0.3f}, true},
        {"strength 0", {{1, 0x0f}}, 90.0f, {}, false},
        {"strength 2 at once", {{1, 0x20}}, 0.0f, {0.3f}, true},
        {"strength 15 at once", {{1, 0xf0}}, 0.0f, {0.3f}, true},
        {"message 110", {{110, 0}}, 0.0f, {0.3f}, true},
        {"a hit after destruction", {{1, 0x20}, {1, 0x10}}, 0.0f, {0.3f}, true},
    };
    uint32_t key = 0x0d002000;
    for (const Case& c : cases)
    {
        // Pulses are read from the recorded calls, so those of the previous wall have to go first.
        m_Bench->Calls.clear();
        OBJ_tdst_GameObject* o = Wall(key++);
        for (const auto& h : c.Hits)
            Hit(o, h.first, h.second);
        Step();
        EXPECT_EQ(Health(o), c.Health) << c.Name;
        EXPECT_EQ(PulseTimes(), c.Pulses) << c.Name;
        EXPECT_EQ(State(o) == IO_C_BreakableDestroyed, c.Destroyed) << c.Name;
        EXPECT_EQ((AI_OBJGetStatusFlags(o) & Hidden) != 0, c.Destroyed) << c.Name;
    }
}

TEST_F(Breakable, TheEventIsRelayedAfterTheLastDebrisAndTheShake)
{
    OBJ_tdst_GameObject* linked = m_Bench->Object(0x0d002100, LinkedVars);
    // The event is relayed to objects linked to the manager, so without this link nothing would
    // arrive to be checked.
    fn_LinkObject(m_Manager, linked);
    OBJ_tdst_GameObject* camera = m_Bench->Plain(CameraKey);
    OBJ_tdst_GameObject* generator = m_Bench->Plain(0x0d002101);
    OBJ_tdst_GameObject* near = m_Bench->Plain(0x0d002102);
    OBJ_tdst_GameObject* origin = m_Bench->Plain(0x0d002103);
    Place(near, 3.0f, 1.0f, 0.0f);
    // A point at exactly (0, 0, 0) is the odd case here: it is logged as an invalid vector, yet
    // debris is still added from it.
    Place(origin, 0.0f, 0.0f, 0.0f);
    OBJ_tdst_GameObject* o = Wall(0x0d002110, -1,
                                  [&](char* v)
                                  {
                                      Int(v, "mi_BreakEvent") = 2207;
                                      Int(v, "mi_BreakSound") = 0x7001;
                                      Int(v, "mi_BreakMusic") = 0x7002;
                                      // Both pieces belong to stage 2, one at once and one after
                                      // 0.5 s; rows 1 to 3 between them stay empty.
                                      SetDebris(v, 0, 2, near, generator, 0.0f);
                                      SetDebris(v, 4, 2, origin, generator, 0.5f);
                                  });
    Hit(o, 110, 0);
    // After one frame only the undelayed piece is out. Sound and music start with the destruction,
    // while shake and event wait for the last piece.
    EXPECT_EQ(m_Bench->CallsOf("AI_OBJGeneratorAddElement").size(), 1u);
    EXPECT_EQ(State(o), 10) << "waiting for the delayed debris";
    EXPECT_TRUE(m_Bench->CallsOf("fn_StartCameraShake").empty());
    EXPECT_TRUE(fix::ScriptBench::Messages(linked).empty());
    ASSERT_EQ(m_Bench->SoundsStarted().size(), 1u);
    EXPECT_EQ(m_Bench->SoundsStarted()[0].Event, 0x7001u);
    ASSERT_EQ(m_Bench->CallsOf("AI_SNDMusicPlayEvent").size(), 1u);
    EXPECT_EQ(m_Bench->CallsOf("AI_SNDMusicPlayEvent")[0].Args, (std::vector<double>{6.0, double(0x7002)}));

    // Six steps of 0.1 s pass the 0.5 s delay.
    for (int32_t i = 0; i < 6; i++)
        Step(0.1f);
    const auto added = m_Bench->CallsOf("AI_OBJGeneratorAddElement");
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[1].Object, generator);
    // Arguments are recorded as doubles, and a 32-bit address fits in a double without loss.
    EXPECT_EQ(added[1].Args[0], double(host::Addr32(origin)));
    EXPECT_EQ(Reports("AAI Error: Invalid Vector"), 1) << "a point at the origin is reported and used";
    const auto shakes = m_Bench->CallsOf("fn_StartCameraShake");
    ASSERT_EQ(shakes.size(), 1u);
    EXPECT_EQ(shakes[0].Object, camera);
    EXPECT_EQ(shakes[0].Args, (std::vector<double>{0.5, 0.2f, 0.3f, 0.0, 0.0, 0.0}));
    const auto relayed = fix::ScriptBench::Messages(linked);
    ASSERT_EQ(relayed.size(), 1u);
    EXPECT_EQ(relayed[0].i_Type, 2);
    EXPECT_EQ(relayed[0].i_Id, 352);
    EXPECT_EQ(relayed[0].i_Param, 2207);
    EXPECT_EQ(relayed[0].pst_Sender.Get(), o);
    EXPECT_EQ(State(o), IO_C_BreakableDestroyed);
    EXPECT_EQ(fix::ScriptBench::Instance(o)->apst_Tracks[2].Get(), nullptr);
}

TEST_F(Breakable, HitsWhileDebrisIsPendingAreNotLost)
{
    OBJ_tdst_GameObject* point = m_Bench->Plain(0x0d002201);
    Place(point, 3.0f, 1.0f, 0.0f);
    // Stage 0 gets a delay of 1 s and no generator, so the wait comes from the point and its delay
    // alone.
    OBJ_tdst_GameObject* o = Wall(0x0d002200, -1, [&](char* v) { SetDebris(v, 0, 0, point, nullptr, 1.0f); });
    Hit(o, 1, 0x10);
    EXPECT_EQ(State(o), 2);
    Hit(o, 1, 0x10);
    Hit(o, 1, 0x10);
    // The health falls to 0 at once, though the state may not move on before the first stage's
    // debris is due.
    EXPECT_EQ(Health(o), 0.0f);
    EXPECT_EQ(State(o), 2) << "still waiting";
    // 1.2 s in all, past the 1 s delay; the state then catches up with the health and ends
    // destroyed without another hit.
    for (int32_t i = 0; i < 12; i++)
        Step(0.1f);
    EXPECT_EQ(State(o), IO_C_BreakableDestroyed);
}

TEST_F(Breakable, HealthAndLookComeBackAfterAReload)
{
    OBJ_tdst_GameObject* intact = m_Bench->Plain(0x0d002301);
    OBJ_tdst_GameObject* broken = m_Bench->Plain(0x0d002302);
    // Both walls with owner 0x7100 share these pieces, one in the intact row and one in the broken
    // row, at different indexes.
    auto looks = [&](char* v)
    {
        *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(v, SCR_Var(Breakable_Vars, "mo_IntactPieces"), 0) = intact;
        *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(v, SCR_Var(Breakable_Vars, "mo_BrokenPieces"), 1) = broken;
    };
    OBJ_tdst_GameObject* damaged = Wall(0x0d002310, 0x7100, looks);
    EXPECT_TRUE(AI_OBJGetStatusFlags(broken) & Hidden);
    EXPECT_FALSE(AI_OBJGetStatusFlags(intact) & Hidden);
    Hit(damaged, 1, 0x10);
    // Switches the look without any damage, so health and look are stored as two separate things.
    Hit(damaged, IO_C_MsgShowBroken, 0);
    EXPECT_FALSE(AI_OBJGetStatusFlags(broken) & Hidden);
    EXPECT_TRUE(AI_OBJGetStatusFlags(intact) & Hidden);
    OBJ_tdst_GameObject* gone = Wall(0x0d002311, 0x7101);
    Hit(gone, 110, 0);
    Step();
    // Type 7 with id 1 stores the state; the 0 is the parameter. Damage and destruction must have
    // been handled by now, as only what is reached is stored.
    Hit(damaged, 7, 0, 1);
    Hit(gone, 7, 0, 1);

    OBJ_tdst_GameObject* damagedAgain = Wall(0x0d002320, 0x7100, looks);
    // 90 less one ordinary hit of 30, restored through the owner key as the object key is new.
    EXPECT_EQ(Health(damagedAgain), 60.0f);
    EXPECT_EQ(State(damagedAgain), 0) << "no stage replayed";
    EXPECT_EQ(Int(fix::ScriptBench::Vars(damagedAgain), "mi_BrokenView"), 1);
    // A wall without stored state hides this piece in its init, as the first one did above.
    EXPECT_FALSE(AI_OBJGetStatusFlags(broken) & Hidden);

    m_Bench->Calls.clear();
    OBJ_tdst_GameObject* goneAgain = Wall(0x0d002321, 0x7101);
    EXPECT_TRUE(AI_OBJGetStatusFlags(goneAgain) & Hidden) << "hidden from its first frame";
    EXPECT_EQ(State(goneAgain), IO_C_BreakableDestroyed);
    // Track 0 is empty, so a wall loaded as destroyed does not run its main script again.
    EXPECT_EQ(fix::ScriptBench::Instance(goneAgain)->apst_Tracks[0].Get(), nullptr);
    EXPECT_TRUE(m_Bench->SoundsStarted().empty());

    // The game-state bit of a destruction, set through the hero.
    OBJ_tdst_GameObject* flagged = Wall(0x0d002330, -1, [](char* v) { Int(v, "mi_GameStateBit") = 2; });
    Hit(flagged, 110, 0);
    Step();
    // Bit index 2 gives the mask 1 << 2 = 4, read from the state object's word at byte offset 184.
    EXPECT_EQ(*reinterpret_cast<int32_t*>(fix::ScriptBench::Vars(m_State) + 184) & 4, 4);
}
