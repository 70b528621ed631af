// The services the hero takes from other models: the Global's particles
// and press times, the used objects and boxes, the move-away order, the
// Combat_Manager's power switch and the camera manager's requests.
#include "AIfunctions_ai.h"
#include "AIfunctions_msg.h"
#include "AIhook.h"
#include "AItime.h"
#include "CombatManager.h"
#include "CombatVars.h"
#include "EnemyModels.h"
#include "GameFlowManagers.h"
#include "HeroLifeBench.h"
#include "HeroMessages.h"
#include "HeroProcs.h"
#include "SornManVars.h"
#include "ObjectsProcs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{
struct Element
{
    OBJ_tdst_GameObject* Generator;
    MATH_tdst_Vector Y;
};
std::vector<Element> g_Elements;
} // namespace

// Records the request instead of spawning anything. It has to stay outside the unnamed namespace,
// or the particle code in other translation units could not link to it. A null axis is stored as a
// zero vector, and the answer is 1 for every call.
int32_t AI_OBJGeneratorAddElement(OBJ_tdst_GameObject* object, MATH_tdst_Vector*, MATH_tdst_Vector*,
                                  MATH_tdst_Vector* axisY, MATH_tdst_Vector*, OBJ_tdst_GameObject*)
{
    g_Elements.push_back({object, axisY ? *axisY : MATH_tdst_Vector{0, 0, 0}});
    return 1;
}

namespace
{
class HeroServices : public life::HeroLife
{
protected:
    // The base goes first because it builds the bench; the record is emptied last, so a test
    // starts from no elements whatever ran before it.
    void SetUp() override
    {
        HeroLife::SetUp();
        g_Elements.clear();
    }
    // Slots count from 0 while the index in a material byte counts from 1, so index 4 is set up
    // here as slot 3.
    void SetGenerator(std::string_view table, uint32_t i, OBJ_tdst_GameObject* o)
    {
        *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(fix::ScriptBench::Vars(m_Global), SCR_Var(Global_Vars, table), i) = o;
    }
};

// A material byte carries two indices: the low four bits pick the footstep generators and the high
// four the weapon-hit ones. The second argument chooses between them, 1 reading 0x40 as hit index
// 4 and 0 reading 0x05 as footstep index 5.
TEST_F(HeroServices, MaterialBytesPickTheirGeneratorsAndOrientation)
{
    OBJ_tdst_GameObject* hit4 = m_Bench->Plain(0x33007010);
    // This one is put in no table slot, so its key is what lets the hit call find it; another key
    // here would lose the second element.
    OBJ_tdst_GameObject* spark = m_Bench->Plain(0x2e005836);
    OBJ_tdst_GameObject* foot5a = m_Bench->Plain(0x33007011);
    OBJ_tdst_GameObject* foot5b = m_Bench->Plain(0x33007012);
    OBJ_tdst_GameObject* foot1 = m_Bench->Plain(0x33007013);
    SetGenerator("mo_HitGenerators", 3, hit4);
    SetGenerator("mo_FootstepGenerators", 4, foot5a);
    SetGenerator("mo_FootstepGenerators", 9, foot5b);
    SetGenerator("mo_FootstepGenerators", 0, foot1);
    AI_gul_WorldLoadCounter++;
    const MATH_tdst_Vector at = {1, 2, 3}, d = {0, 1, 0};

    // Weapon-hit index 4: its generator and the spark generator.
    fn_GenerateEnvironmentParticles(m_Global, 1, 0x40, &at, &d);
    ASSERT_EQ(g_Elements.size(), 2u);
    EXPECT_EQ(g_Elements[0].Generator, hit4);
    EXPECT_EQ(g_Elements[1].Generator, spark);

    // Footstep index 5 is oriented by the direction; the others stand up.
    g_Elements.clear();
    // Index 5 uses two slots, 5 - 1 = 4 and 4 + 5 = 9, and the elements arrive in that order.
    fn_GenerateEnvironmentParticles(m_Global, 0, 0x05, &at, &d);
    ASSERT_EQ(g_Elements.size(), 2u);
    EXPECT_EQ(g_Elements[0].Generator, foot5a);
    EXPECT_EQ(g_Elements[1].Generator, foot5b);
    EXPECT_VEC_NEAR(g_Elements[0].Y, d, 1e-6);
    g_Elements.clear();
    const MATH_tdst_Vector side = {1, 0, 0};
    fn_GenerateEnvironmentParticles(m_Global, 0, 0x01, &at, &side);
    ASSERT_EQ(g_Elements.size(), 1u);
    EXPECT_EQ(g_Elements[0].Generator, foot1);

    // Bad indices are reported and spawn nothing; 0 spawns nothing.
    g_Elements.clear();
    // Index 7 is out of range in either half: 0x07 for footsteps, 0x70 for weapon hits. In 0x10
    // the low half is 0, the index that stands for no particles.
    fn_GenerateEnvironmentParticles(m_Global, 0, 0x07, &at, &d);
    fn_GenerateEnvironmentParticles(m_Global, 1, 0x70, &at, &d);
    fn_GenerateEnvironmentParticles(m_Global, 2, 0x10, &at, &d);
    fn_GenerateEnvironmentParticles(m_Global, 4, 0x11, &at, &d);
    EXPECT_TRUE(g_Elements.empty());
    EXPECT_TRUE(Logged("Global->fn_GenerateEnvironmentParticles : Invalid FootStep index set in material"));
    EXPECT_TRUE(Logged("Global->fn_GenerateEnvironmentParticles : Invalid WeaponHit index set in material"));
    EXPECT_TRUE(Logged("Global->fn_GenerateFootStepParticles() : Invalid particle type."));
}

TEST_F(HeroServices, FasterLandingsThrowMoreParticles)
{
    // Footstep index 2 with one generator: one element a footstep particle.
    SetGenerator("mo_FootstepGenerators", 1, m_Bench->Plain(0x33007014));
    AI_gul_WorldLoadCounter++;
    // The low half is 2, which leads to slot 1 filled above.
    Int("mi_GroundMaterial") = 0x12;
    const MATH_tdst_Vector at = {0, 0, 0};
    struct Case
    {
        float Speed;
        size_t Extra;
    };
    // The totals are 1, 3, 5 and 7: one footstep particle plus the extras. The pair 4.9 and 5.0
    // pins the edge, since a speed of exactly 5.0 already belongs to the faster band.
    for (const Case c : {Case{1.9f, 0}, Case{4.9f, 2}, Case{5.0f, 4}, Case{8.0f, 6}})
    {
        g_Elements.clear();
        fn_EmitLandingParticles(m_Hero, &at, c.Speed);
        EXPECT_EQ(g_Elements.size(), 1 + c.Extra) << c.Speed;
    }
    // With all its bits set, -1 would read as index 15 if it were split like a material. It has to
    // be stopped before that, even at the speed that gave seven elements above.
    Int("mi_GroundMaterial") = -1;
    g_Elements.clear();
    fn_EmitLandingParticles(m_Hero, &at, 8.0f);
    EXPECT_TRUE(g_Elements.empty());
}

TEST_F(HeroServices, PressTimesByButtonAndPad)
{
    *SCR_pVar<float>(fix::ScriptBench::Vars(m_Global), SCR_Var(Global_Vars, "mf_PressTimes"), 3 + 16) = 7.5f;
    // The times lie in one flat array with 16 buttons to a pad, so button 3 of pad 1 is at 3 + 16
    // = 19. The pad is the first argument and the button the second.
    EXPECT_EQ(fn_fGetButtonPressTime(m_Global, 1, 3), 7.5f);
    EXPECT_EQ(fn_fGetButtonPressTime(m_Global, 0, 3), 0.0f);
    // A button above 15 answers 0 and is reported.
    EXPECT_EQ(fn_fGetButtonPressTime(m_Global, 0, 16), 0.0f);
    // Without the limit, button 16 of pad 0 would read index 16, which belongs to button 0 of pad
    // 1.
    EXPECT_TRUE(Logged("Global->fn_fGetButtonPressTime : Button ID is greater than C_Max_Buttons"));
}

TEST_F(HeroServices, UsedObjectsGiveWhatTheyHaveAndBoxesTheirFaces)
{
    // Only mf_Reserve is used; the second entry has the highest offset and so stretches the record
    // the table describes.
    constexpr SCR_tdst_Var UsedVars[] = {{"mf_Reserve", 84, SCR_C_Float}, {"mi_Pad", 356, SCR_C_Int}};
    OBJ_tdst_GameObject* source = m_Bench->Object(0x33007020, UsedVars);
    // A reference into the object's own record, so the checks below see what the call left there.
    float& reserve = *SCR_pVar<float>(fix::ScriptBench::Vars(source), UsedVars[0]);
    reserve = 12.0f;
    float taken = -1.0f;
    // The smaller of reserve and request is handed over: 12 of the 30 asked, leaving 0. With 40 in
    // reserve the full 30 is given and 10 stays.
    fn_fTakeFromReserve(source, &taken, 30.0f);
    EXPECT_EQ(taken, 12.0f);
    EXPECT_EQ(reserve, 0.0f);
    reserve = 40.0f;
    fn_fTakeFromReserve(source, &taken, 30.0f);
    EXPECT_EQ(taken, 30.0f);
    EXPECT_EQ(reserve, 10.0f);

    // A box met from above: its +up face.
    constexpr SCR_tdst_Var BoxVars[] = {{"mi_FaceBlocked", 56, SCR_C_Int, 6}, {"mi_Pad", 336, SCR_C_Int}};
    OBJ_tdst_GameObject* box = m_Bench->Object(0x33007021, BoxVars);
    // Starts at -1, neither of the two answers, so a call that wrote nothing would be noticed.
    int32_t free = -1;
    const MATH_tdst_Vector down = {0, 0.2f, 0.98f};
    fn_bIsFaceFree(box, &free, &down);
    EXPECT_EQ(free, 1);
    *SCR_pVar<int32_t>(fix::ScriptBench::Vars(box), BoxVars[0], 4) = 1;
    // The largest part of the direction is 0.98 on z, which selects slot 4 of the six flags. With
    // that slot set, the same call turns from free to blocked.
    fn_bIsFaceFree(box, &free, &down);
    EXPECT_EQ(free, 0);
}

TEST_F(HeroServices, TheMoveAwayOrderReachesTheHeroByHisActorCode)
{
    const MATH_tdst_Vector spot = {1, 2, 3}, direction = {0, 1, 0};
    // The order is addressed to code 1, and the hero receives it as main actor 0, so he must be
    // registered before it is sent.
    AI_AISetMainActor(m_Hero, 0);
    // The 1 is an actor code carried in a pointer argument, not an address, and must not be
    // dereferenced.
    fn_SendMoveAwayOrder(m_Trap, reinterpret_cast<OBJ_tdst_GameObject*>(1), &spot, &direction);
    const auto box = fix::ScriptBench::Messages(m_Hero);
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(box[0].i_Type, 9345);
    EXPECT_EQ(box[0].i_Id, 6235);
    EXPECT_VEC_NEAR(box[0].st_VectorA, spot, 0);
    EXPECT_VEC_NEAR(box[0].st_VectorB, direction, 0);
    // The message names no sender, although the trap made the call.
    EXPECT_EQ(box[0].pst_Sender.Get(), nullptr);
    EXPECT_EQ(box[0].i_Param, 0);
    // Undoes the registration above, so that main actor 0 does not stay set to this test's hero.
    AI_AIClearMainActor(0);
}

TEST_F(HeroServices, PowerOffReachesTheAttackersOfBothMainActors)
{
    OBJ_tdst_GameObject* manager = m_Bench->Object(Combat_C_ManagerKey, Combat_Vars);
    char* v = fix::ScriptBench::Vars(manager);
    OBJ_tdst_GameObject* attackers[2] = {m_Bench->Plain(0x33007030), m_Bench->Plain(0x33007031)};
    // The two objects serve as main actors and attackers at once, crossed over so that neither
    // attacks himself. The attacker table is flat with five places to a main actor, so the second
    // one's first attacker is at index 5.
    for (uint32_t j = 0; j < 2; j++)
    {
        *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(v, SCR_Var(Combat_Vars, "mo_MainActor"), j) = attackers[1 - j];
        *SCR_pVar<int32_t>(v, SCR_Var(Combat_Vars, "mi_NbAttackers"), j) = 1;
        *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(v, SCR_Var(Combat_Vars, "mo_Attacker"), 5 * j) = attackers[j];
        AI_OBJSetStatusFlags(attackers[j], 0x40000, 0);
    }
    fn_SetHeroPowerActive(manager, 0);
    EXPECT_EQ(*SCR_pVar<int32_t>(v, SCR_Var(Combat_Vars, "mi_HeroPowerActive")), 0);
    // Neither attacker is a SornMan: both are reported.
    size_t reports = 0;
    // The reports are the evidence that an attacker was reached: two lines mean both main actors'
    // lists were walked. The text is compared whole, spelling included, so it must match the
    // logged line exactly.
    for (const std::string& line : m_Bench->Log)
        reports += line == "AI Error: Object does not supoorted the Fast Foward Turn Off";
    EXPECT_EQ(reports, 2u);
}

TEST_F(HeroServices, CameraRequestsAndTheOffsetBlend)
{
    // One entry at 1420 is enough to make the record cover the highest offset read below, 1416.
    constexpr SCR_tdst_Var CameraVars[] = {{"mi_Pad", 1420, SCR_C_Int}};
    OBJ_tdst_GameObject* camera = m_Bench->Object(Hero_C_CameraManager, CameraVars);
    char* v = fix::ScriptBench::Vars(camera);
    // Gives a field by its byte offset, as a reference, so it serves for both checking and
    // writing.
    auto at = [v](uint32_t offset) -> int32_t& { return *reinterpret_cast<int32_t*>(v + offset); };

    fn_SetCameraRequestFlag(camera, 2);
    EXPECT_EQ(at(492) + at(756), 0);
    fn_SetCameraRequestFlag(camera, 1);
    EXPECT_EQ(at(756), 1);

    // Mode 9 raises no request, while mode 10 sets the waiting flag at 500 and stores its number
    // at 1416.
    fn_RequestCameraMode(camera, 9);
    EXPECT_EQ(at(500), 0);
    fn_RequestCameraMode10(camera);
    EXPECT_EQ(at(500), 1);
    EXPECT_EQ(at(1416), 10);
    // A second request while the first waits changes nothing.
    at(1416) = 3;
    // The flag at 500 is still 1 here. The 3 written over the stored mode is a marker: had the
    // second request been accepted, it would read 10.
    fn_RequestCameraMode(camera, 10);
    EXPECT_EQ(at(1416), 3);

    fn_SetCameraOffsetFlag(camera, 1);
    fn_SetCameraOffsetFlag(camera, 1);
    EXPECT_EQ(at(304), 1);
    // Two calls with the same value start a single blend, so it is the change of the flag that
    // starts one.
    const auto blends = m_Bench->CallsOf("fn_StartCameraBlend");
    ASSERT_EQ(blends.size(), 1u);
    EXPECT_FLOAT_EQ(blends[0].Args[0], 0.1f);
}

TEST_F(HeroServices, TheCameraOffsetIsKeptAndTellsTheManagerWhetherOneIsSet)
{
    constexpr SCR_tdst_Var CameraVars[] = {{"mi_Pad", 1420, SCR_C_Int}};
    OBJ_tdst_GameObject* camera = m_Bench->Object(Hero_C_CameraManager, CameraVars);
    // Bound by reference, so each check reads the manager's present value.
    const int32_t& flag = *reinterpret_cast<int32_t*>(fix::ScriptBench::Vars(camera) + 304);
    const MATH_tdst_Vector hold = {1, -2, 3}, none = {0, 0, 0};
    // One call on the hero has two effects: the vector is kept in his own record, and the manager,
    // created under its key above, has its flag set.
    fn_SetCameraOffset(m_Hero, &hold);
    EXPECT_EQ(flag, 1);
    EXPECT_FLOAT_EQ(Vec("mv_CameraAnchor").y, -2.0f);
    // A zero vector counts as no offset, so it clears the flag as well as the kept anchor.
    fn_SetCameraOffset(m_Hero, &none);
    EXPECT_EQ(flag, 0);
    EXPECT_FLOAT_EQ(Vec("mv_CameraAnchor").z, 0.0f);
}

// The overlay: on rises (its time stamped for a timed one), on again at
// full strength changes nothing, off fades only a lit one.
TEST_F(HeroServices, TheOverlayRisesOnceAndFadesWhenSwitchedOff)
{
    // A value the clock comparison below can tell from a fresh stamp.
    Float("mt_GlowStart") = -1.0f;
    fn_SetOverlayEffect(m_Hero, 0, 0.5f);
    EXPECT_EQ(Int("mi_GlowState"), 0) << "off stays off";
    fn_SetOverlayEffect(m_Hero, 1, 0.8f);
    EXPECT_EQ(Int("mi_GlowState"), 1);
    EXPECT_FLOAT_EQ(Float("mf_GlowDuration"), 0.8f);
    EXPECT_FLOAT_EQ(Float("mt_GlowStart"), AI_TIMEGetTime());
    // No frame runs in this test to bring the overlay to full, so state 2 is set by hand. The
    // states go 0 off, 1 rising, 2 full, 3 fading.
    Int("mi_GlowState") = 2;
    fn_SetOverlayEffect(m_Hero, 1, 0.8f);
    EXPECT_EQ(Int("mi_GlowState"), 2) << "a full overlay is not restarted";
    fn_SetOverlayEffect(m_Hero, 0, 0.5f);
    EXPECT_EQ(Int("mi_GlowState"), 3);
}
} // namespace

// The power's end on a SornMan with a dissolve: its time factors are dropped
// for one glide back to full speed, and the band on its holder is reset
// (a missing holder is reported there). Without a dissolve, or on an actor
// whose record is not a whole SornMan's, nothing changes.
TEST_F(HeroServices, ThePowersEndStopsTheDissolveOnlyOfASornManThatHasOne)
{
    OBJ_tdst_GameObject* sornMan = m_Bench->Object(0x33007040, SornMan_Vars);
    char* v = fix::ScriptBench::Vars(sornMan);
    // The two helpers reach the same record by variable name, one as integers and the other as
    // floats.
    const auto var = [&](const char* name, uint32_t i = 0) -> int32_t&
    { return *SCR_pVar<int32_t>(v, SCR_Var(SornMan_Vars, name), i); };
    const auto real = [&](const char* name, uint32_t i = 0) -> float&
    { return *SCR_pVar<float>(v, SCR_Var(SornMan_Vars, name), i); };
    // The power's freeze holds the actor at a tenth of its speed.
    var("mi_TimeFactorCount") = 1;
    real("mf_TimeFactorTargets", 0) = 0.1f;
    real("mf_TimeFactorDurations", 0) = 5.0f;

    fn_EndHeroPowerOnActor(sornMan);
    EXPECT_EQ(var("mi_TimeFactorCount"), 1) << "no dissolve runs";
    EXPECT_FLOAT_EQ(real("mf_TimeFactorTargets", 0), 0.1f);

    var("mi_HasDissolve") = 1;
    fn_EndHeroPowerOnActor(sornMan);
    // The count is 1 before and after, because the old factor is dropped and one new factor takes
    // its place. The target going from 0.1 to 1.0 and the duration from 5.0 to 0.1 show the
    // exchange.
    EXPECT_EQ(var("mi_TimeFactorCount"), 1);
    EXPECT_FLOAT_EQ(real("mf_TimeFactorTargets", 0), 1.0f);
    EXPECT_FLOAT_EQ(real("mf_TimeFactorDurations", 0), 0.1f);
    EXPECT_TRUE(std::any_of(m_Bench->Log.begin(), m_Bench->Log.end(), [](const std::string& line)
                            { return line.starts_with("AI Error: Invalid Bone"); }))
        << "the band's reset never reached the holder";

    // An actor with only the holder and the flag is left alone.
    constexpr SCR_tdst_Var Short[] = {{"mo_DissolveHolder", 1932, SCR_C_Object}, {"mi_HasDissolve", 2152, SCR_C_Int}};
    // The flag is set here too, so only the shorter record can be what holds the call back.
    OBJ_tdst_GameObject* other = m_Bench->Object(0x33007041, Short);
    *SCR_pVar<int32_t>(fix::ScriptBench::Vars(other), SCR_Var(Short, "mi_HasDissolve")) = 1;
    // Resetting the band with no holder would log an error, as it did above, so an unchanged log
    // size shows that the reset was not reached.
    const size_t logged = m_Bench->Log.size();
    fn_EndHeroPowerOnActor(other);
    EXPECT_EQ(m_Bench->Log.size(), logged);
}
