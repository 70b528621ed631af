// The swing pole, the weapon glow beacon and the body contact zone: grab
// types and the swing's half second, the glow by distance and weapon, and
// the bursts and the falling chance of pulses by contact time.
#include "AIcompiled.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_obj.h"
#include "OBJstruct.h"
#include "ObjectsKeys.h"
#include "SwingPole.h"
#include "TrapsBench.h"

#include <cmath>

using namespace trapstest;

namespace
{
// Drives three props through a scripted bench and checks what they leave in their variables, their
// tracks and the bench's record of calls. The fixture makes the bench's hero the main actor; a
// test then creates its prop, starts it by running its init routine or by setting track 0, and
// advances frames with Step. The props see the world through g_World, which a test changes between
// steps. Clearing the recorded calls before a phase makes the counts belong to that phase alone.
constexpr uint32_t GrabEffect = 0x2e00be37;

class HeroProps : public TrapsTest
{
protected:
    void SetUp() override
    {
        // The base must come first: it creates m_Hero, which is still null before it.
        TrapsTest::SetUp();
        AI_AISetMainActor(m_Hero, 0);
    }
    void TearDown() override
    {
        // The main actor is cleared while the hero still exists, since the base then destroys the
        // bench.
        AI_AIClearMainActor(0);
        TrapsTest::TearDown();
    }
    static float& PoleFloat(OBJ_tdst_GameObject* p, const char* name)
    {
        // Looks the variable up by name and returns a reference into the object's own variable
        // block, so a test can seed a value as well as read it.
        return *SCR_pVar<float>(fix::ScriptBench::Vars(p), SCR_Var(SwingPole_Vars, name));
    }
    static MATH_tdst_Vector Sight(OBJ_tdst_GameObject* o)
    {
        MATH_tdst_Vector s;
        AI_OBJGetSight(o, &s);
        return s;
    }
    std::vector<double> LayerValues() const
    {
        std::vector<double> out;
        // The double of AI_GROSetLayerMode records material, layer and mode in that order, so
        // index 2 is the mode, here the brightness.
        for (const auto& c : m_Bench->CallsOf("AI_GROSetLayerMode"))
            out.push_back(c.Args[2]);
        return out;
    }
};
} // namespace

TEST_F(HeroProps, GrabTypesReadyThePoleAndOnlyTheStartSwingsIt)
{
    m_Bench->Plain(GrabEffect);
    struct Case
    {
        int32_t Type;
        float Amplitude, Intensity;
        bool Report;
    } cases[] = {{0, 0.0f, 0.0f, false}, {1, 0.0f, 0.0f, false}, {2, 1.0f, 1.0f, false}, {5, 0.7f, 0.7f, true}};
    uint32_t key = 0x0d005000;
    for (const Case& c : cases)
    {
        // A fresh key for each case gives a fresh pole, so no state carries over from the grab
        // type before.
        OBJ_tdst_GameObject* pole = m_Bench->Object(key++, SwingPole_Vars);
        Run(pole, Objects_C_Key_SwingPole_Init);
        // The seed of 0.7 differs from both values a valid type writes. Types 0 and 1 must bring
        // it to 0 and type 2 to 1, while the unknown type 5 must leave it at 0.7 and report.
        PoleFloat(pole, "mf_SwingAmplitude") = PoleFloat(pole, "mf_SwingIntensity") = 0.7f;
        // Drops whatever Init recorded, so the counts below cover fn_SetGrabType alone.
        m_Bench->Calls.clear();
        m_Bench->Log.clear();
        fn_SetGrabType(pole, c.Type);
        EXPECT_EQ(PoleFloat(pole, "mf_SwingAmplitude"), c.Amplitude) << c.Type;
        EXPECT_EQ(PoleFloat(pole, "mf_SwingIntensity"), c.Intensity) << c.Type;
        EXPECT_EQ(Reports("SwingPole : Invalid grab type recieved."), c.Report ? 1 : 0) << c.Type;
        EXPECT_EQ(m_Bench->CallsOf("AI_OBJGeneratorAddElement").size(), 1u) << "the grab effect, always";
        EXPECT_EQ(fix::ScriptBench::Instance(pole)->apst_Tracks[2].Get(), nullptr) << "no swing yet";
    }
}

TEST_F(HeroProps, ASwingOfIntensityOneLastsHalfASecondAndSettlesAtRest)
{
    OBJ_tdst_GameObject* pole = m_Bench->Object(0x0d005100, SwingPole_Vars);
    Run(pole, Objects_C_Key_SwingPole_Init);
    // The pose after Init is the one the swing must end in, so it is read before the pole is
    // turned.
    const MATH_tdst_Vector rest = Sight(pole);
    fn_SetGrabType(pole, 2);
    // The hero has turned the pole: the swing goes about the turn's axis.
    const MATH_tdst_Vector turned = {0.6f, -0.8f, 0.0f}, up = {0.0f, 0.0f, 1.0f};
    AI_OBJSetSightAndUp(pole, &turned, &up);
    // Grabbing with type 2 only prepares the swing: three frames must leave the sight as it was
    // set.
    for (int32_t i = 0; i < 3; i++)
        Step(0.05f);
    EXPECT_NEAR(Sight(pole).x, 0.6f, 1e-5f) << "no motion before the start";
    fn_StartPoleSwing(pole);
    bool moved = false;
    // Nine steps of 0.05 s make 0.45 s, just short of the half second, so track 2 must still hold
    // the swing.
    for (int32_t i = 0; i < 9; i++)
    {
        Step(0.05f);
        moved = moved || std::fabs(Sight(pole).x - rest.x) > 1e-3f;
    }
    EXPECT_TRUE(moved);
    EXPECT_NE(fix::ScriptBench::Instance(pole)->apst_Tracks[2].Get(), nullptr) << "still swinging at 0.45 s";
    // Two steps reach 0.55 s, so rounding in the summed frame times cannot leave the swing
    // unfinished at the 0.5 s mark.
    Step(0.05f);
    Step(0.05f);
    EXPECT_EQ(fix::ScriptBench::Instance(pole)->apst_Tracks[2].Get(), nullptr);
    EXPECT_NEAR(Sight(pole).x, rest.x, 1e-5f);
    EXPECT_NEAR(Sight(pole).y, rest.y, 1e-5f);
}

TEST_F(HeroProps, TheBeaconGlowsByDistanceForItsWeaponKind)
{
    OBJ_tdst_GameObject* beacon = m_Bench->Object(0x0d005200, GlowBeacon_Vars);
    *reinterpret_cast<int32_t*>(fix::ScriptBench::Vars(beacon)) = 2;
    fix::ScriptBench::SetTrack(beacon, 0, Objects_C_Key_WeaponGlowBeacon_Wait);
    Place(m_Hero, 1.0f, 0.0f, 0.0f);
    g_World.WeaponKind = 1;
    // The hero stands well within range for 0.4 s, so only the weapon kind, 1 against the beacon's
    // 2, can keep the glow off.
    for (int32_t i = 0; i < 24; i++)
        Step();
    EXPECT_TRUE(m_Bench->CallsOf("AI_GROEnableMaterialLayer").empty()) << "another weapon kind";
    g_World.WeaponKind = 2;
    // With the kind matching, the glow must come on within 12 frames, 0.2 s, and be enabled once
    // rather than again on each frame.
    for (int32_t i = 0; i < 12; i++)
        Step();
    ASSERT_EQ(m_Bench->CallsOf("AI_GROEnableMaterialLayer").size(), 1u);
    EXPECT_EQ(m_Bench->CallsOf("AI_GROEnableMaterialLayer")[0].Args, (std::vector<double>{1, 0, 1}));
    g_World.WeaponKind = 0;
    struct Case
    {
        float X;
        // The values fit a fall linear in squared distance, from 255 at 4 to 0 at 100. The root of
        // 52 lies halfway: (100 - 52) / 96 * 255 = 127.5, cut to 127. A fall linear in plain
        // distance would give about 88 there.
        double Value;
    } cases[] = {{1.0f, 255}, {2.0f, 255}, {std::sqrt(52.0f), 127}, {9.99f, 0}};
    for (const Case& c : cases)
    {
        m_Bench->Calls.clear();
        Place(m_Hero, c.X, 0.0f, 0.0f);
        Step();
        EXPECT_EQ(LayerValues(), (std::vector<double>{c.Value})) << c.X << ": lit whatever weapon he now carries";
    }
    m_Bench->Calls.clear();
    Place(m_Hero, 10.5f, 0.0f, 0.0f);
    // The first step switches the layer off and the second shows that the beacon is idle: over
    // both, one enable call and one mode call are expected.
    Step();
    Step();
    EXPECT_EQ(m_Bench->CallsOf("AI_GROEnableMaterialLayer").size(), 1u) << "off beyond 10";
    EXPECT_EQ(LayerValues().size(), 1u) << "waiting again";
}

TEST_F(HeroProps, BodyContactBurstsAndPulsesLessOftenAsContactLasts)
{
    OBJ_tdst_GameObject* bones[9];
    // The order matters: the zone's mo_HeroBones is later edited by index, where 1 and 2 (bones 10
    // and 20) are the hands and 3 (bone 22) is a foot.
    const int32_t ids[9] = {1, 10, 20, 22, 23, 11, 12, 13, 14};
    for (int32_t i = 0; i < 9; i++)
    {
        bones[i] = m_Bench->Plain(0x0d005300 + static_cast<uint32_t>(i));
        g_World.Bones[{m_Hero, ids[i]}] = bones[i];
    }
    OBJ_tdst_GameObject *burstA = m_Bench->Plain(0x0d005310), *burstB = m_Bench->Plain(0x0d005311);
    OBJ_tdst_GameObject* zone = m_Bench->Object(0x0d005320, BodyContact_Vars);
    char* v = fix::ScriptBench::Vars(zone);
    *SCR_pVar<float>(v, SCR_Var(BodyContact_Vars, "mf_Radius")) = 3.0f;
    *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(v, SCR_Var(BodyContact_Vars, "mo_BurstGenerators"), 0) = burstA;
    *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(v, SCR_Var(BodyContact_Vars, "mo_BurstGenerators"), 1) = burstB;
    fix::ScriptBench::SetTrack(zone, 0, Objects_C_Key_BodyContactZone_Init);
    Place(m_Hero, 1.0f, 0.0f, 0.0f);
    // 13 steps, 0.65 s, give Init time to finish and hand track 0 over to the Active routine.
    for (int32_t i = 0; i < 13; i++)
        Step(0.05f);
    ASSERT_EQ(fix::ScriptBench::Instance(zone)->apst_Tracks[0].Get(),
              AI_pst_FunctionOfKey(Objects_C_Key_BodyContactZone_Active));
    // Init replaces the radius by its square, 3 to 9, so a test that sets mf_Radius must do so
    // before Init runs.
    EXPECT_EQ(*SCR_pVar<float>(v, SCR_Var(BodyContact_Vars, "mf_Radius")), 9.0f);

    // Only the hands inside: bursts on both generators, never a pulse draw.
    g_World.VolumesHoldingPoints = {zone};
    m_Bench->Calls.clear();
    g_World.RandomBounds.clear();
    // The zone holds every point: only the hands are left to it.
    for (uint32_t i = 0; i < 9; i++)
        if (i != 1 && i != 2)
            *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(v, SCR_Var(BodyContact_Vars, "mo_HeroBones"), i) = nullptr;
    Step(0.05f);
    // Two hands times two generators make four bursts in the one frame.
    EXPECT_EQ(m_Bench->CallsOf("AI_OBJGeneratorAddElement").size(), 4u);
    EXPECT_TRUE(g_World.RandomBounds.empty());

    // A foot inside for 6 s, a burst every frame of a quarter second: the
    // draws widen from 3 to 7 to 15.
    *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(v, SCR_Var(BodyContact_Vars, "mo_HeroBones"), 3) = bones[3];
    // The double's default answer is 1; an answer of 0 lets the draws lead to pulses, which are
    // checked below.
    g_World.RandomAnswer = 0;
    m_Bench->Calls.clear();
    for (int32_t i = 0; i < 24; i++)
        Step(0.25f);
    ASSERT_FALSE(g_World.RandomBounds.empty());
    // No draw was made in the hands' phase, so the first bound on record belongs to the foot's
    // first contact.
    EXPECT_EQ(g_World.RandomBounds.front(), 3);
    EXPECT_NE(std::find(g_World.RandomBounds.begin(), g_World.RandomBounds.end(), 7), g_World.RandomBounds.end());
    EXPECT_EQ(g_World.RandomBounds.back(), 15);
    const auto pulses = m_Bench->CallsOf("fn_AddVibrationRequest");
    ASSERT_FALSE(pulses.empty());
    // The duration is written 0.15f because the double widens a float to double; a plain 0.15
    // would not compare equal.
    EXPECT_EQ(pulses[0].Args, (std::vector<double>{1.0, 0.15f, 85.0, 85.0}));
}
