// The light-beam puzzle over panels: the source's beam on a mirror lights
// the next carrier, whose reflected beam activates a receiver; turning the
// carriers, the receivers' time-out and fade, the saved word and its load.
#include "AIcompiled.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_fact.h"
#include "AIfunctions_gfx.h"
#include "AIfunctions_msg.h"
#include "AImain.h"
#include "AIstruct.h"
#include "PCClock.h"
#include "GFX.h"
#include "LevelBench.h"
#include "Puzzles/LightBeamPuzzle.h"
#include "OBJstruct.h"
#include "PuzzleDoubles.h"
#include "Puzzles/PuzzleKeys.h"
#include "SCRbuiltins.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr uint32_t PuzzleKey = 0x0d010100, ManagerKey = 0xb60024a9, OwnerKey = 0x0d0101ff;
constexpr float Pi = 3.14159265f;

#define EXPECT_VEC(v, X, Y, Z)                                                                                         \
    do                                                                                                                 \
    {                                                                                                                  \
        EXPECT_NEAR((v).x, X, 1e-4f);                                                                                  \
        EXPECT_NEAR((v).y, Y, 1e-4f);                                                                                  \
        EXPECT_NEAR((v).z, Z, 1e-4f);                                                                                  \
    } while (0)

// Carrier 0 (the source) at the origin aims down -Y at carrier 1's mirror;
// carrier 1, turned by three eighths, sends the beam along +X to the
// receiver. Door A gets 110 at once, door B 111 after 0.5 s, and door C
// has a selector that names no message.
class LightBeam : public LevelTest
{
protected:
    void SetUp() override
    {
        LevelTest::SetUp();
        puzzles::Reset();
        m_Puzzle = m_Bench->Object(PuzzleKey, LightBeam_Vars);
        m_Manager = m_Bench->Plain(ManagerKey);
        m_Hero = m_Bench->Plain(0x0d010101);
        AI_AISetMainActor(m_Hero, 0);
        for (int i = 0; i < 3; i++)
        {
            m_Carrier[i] = m_Bench->Plain(0x0d010110 + i);
            m_Carrier[i]->ul_IdentityFlags |= Beam_C_GlowCarrier;
            O("mo_Carrier", i) = m_Carrier[i];
            I("mi_CarrierGlow", i) = 20 + i;
        }
        O("mo_Source") = m_Carrier[0];
        At(m_Carrier[1], {0, -5, 0});
        F("mf_AimAngle", 1) = 3 * Pi / 4;
        At(m_Carrier[2], {20, 20, 0});
        m_Receiver = m_Bench->Plain(0x0d010120);
        O("mo_Receiver", 0) = m_Receiver;
        I("mi_ReceiverGlow", 0) = 7;
        I("mi_ReceiverGlow", 1) = 8;
        I("mi_SendFlag", 0) = 1;
        I("mi_RelayParam", 0) = 1234;
        for (int k = 0; k < 3; k++)
        {
            m_Door[k] = m_Bench->Object(0x0d010130 + k, LightBeam_Vars);
            O("mo_SendTarget", k) = m_Door[k];
            I("mi_SendSelector", k) = k == 2 ? 5 : k;
        }
        F("mf_SendDelay", 1) = 0.5f;
        // The mirror faces +Y; the receiver faces the mirror.
        puzzles::g_Panels = {{m_Carrier[1], {0, -5, 0}, {0, 1, 0}, 1.0f, Beam_C_MirrorFace},
                             {m_Receiver, {6, -5, 0}, {-1, 0, 0}, 1.0f, 0}};
        I("mk_owner") = static_cast<int32_t>(OwnerKey);
        Run(m_Puzzle, Level_C_Key_LightBeam_Init);
        Run(m_Puzzle, Level_C_Key_FourteenSlotPuzzle_Restore);
    }
    void TearDown() override
    {
        puzzles::Reset();
        LevelTest::TearDown();
    }
    char* V() { return fix::ScriptBench::Vars(m_Puzzle); }
    int32_t& I(const char* name, uint32_t i = 0) { return *SCR_pVar<int32_t>(V(), SCR_Var(LightBeam_Vars, name), i); }
    float& F(const char* name, uint32_t i = 0) { return *SCR_pVar<float>(V(), SCR_Var(LightBeam_Vars, name), i); }
    MATH_tdst_Vector& Vec(const char* name, uint32_t i = 0)
    {
        return *SCR_pVar<MATH_tdst_Vector>(V(), SCR_Var(LightBeam_Vars, name), i);
    }
    Ptr32<OBJ_tdst_GameObject>& O(const char* name, uint32_t i = 0)
    {
        return *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(V(), SCR_Var(LightBeam_Vars, name), i);
    }
    static void At(OBJ_tdst_GameObject* o, MATH_tdst_Vector p) { OBJ_pst_GetGlobalMatrix(o)->st_T = p; }
    // A frame of the bench with the script clock moved on.
    void Step()
    {
        g_PCClock.m_f_TotalSeconds += 1.0f / 60.0f;
        m_Bench->Frame();
    }
    void Start()
    {
        AI_MSGSendTypeId(m_Puzzle, Beam_C_MsgOn, 0);
        Step();
    }
    bool Running() const
    {
        return fix::ScriptBench::Instance(m_Puzzle)->apst_Tracks[2].Get() ==
               AI_pst_FunctionOfKey(Level_C_Key_LightBeam_Main);
    }
    std::vector<int32_t> TypesAt(OBJ_tdst_GameObject* o) const
    {
        std::vector<int32_t> out;
        for (const AI_tdst_Message& m : fix::ScriptBench::Messages(o))
            out.push_back(m.i_Type);
        return out;
    }
    // The last value the layer of the receiver's first glow element got.
    int32_t ReceiverLevel() const
    {
        int32_t level = -1;
        for (const fix::BuiltinCall& c : m_Bench->CallsOf("AI_GROSetLayerMode"))
            if (c.Object == m_Receiver && c.Args[0] == 7)
                level = static_cast<int32_t>(c.Args[2]);
        return level;
    }
    // The last glow switch of a carrier; -1 when none.
    int32_t GlowOf(OBJ_tdst_GameObject* carrier) const
    {
        int32_t on = -1;
        for (const fix::BuiltinCall& c : m_Bench->CallsOf("AI_GROEnableMaterialLayer"))
            if (c.Object == carrier)
                on = static_cast<int32_t>(c.Args[2]);
        return on;
    }
    MATH_tdst_Vector BeamEnd(uint32_t i)
    {
        const int32_t id = I("mi_EffectId", i);
        GFX_tdst_List* list = AI_GFXListOf(id);
        const MATH_tdst_Vector* end = list ? GFX_GetVectorParam(list, id, 1201) : nullptr;
        return end ? *end : MATH_tdst_Vector{-999, -999, -999};
    }

    OBJ_tdst_GameObject *m_Puzzle = nullptr, *m_Manager = nullptr, *m_Hero = nullptr, *m_Receiver = nullptr;
    OBJ_tdst_GameObject* m_Carrier[3] = {};
    OBJ_tdst_GameObject* m_Door[3] = {};
};
} // namespace

TEST_F(LightBeam, InitLightsOnlyTheSourceAndWaitsForTheOnMessage)
{
    EXPECT_EQ(I("mi_Lit", 0), 1);
    EXPECT_EQ(I("mi_Lit", 1), 0);
    EXPECT_EQ(I("mi_Target", 0), -1);
    EXPECT_EQ(GlowOf(m_Carrier[1]), 0);
    EXPECT_EQ(m_Bench->CallsOf("AI_GROCloneMaterial").size(), 3u);
    Step();
    EXPECT_FALSE(Running());
    EXPECT_EQ(puzzles::g_Casts, 0);
    Start();
    EXPECT_TRUE(Running());
    EXPECT_EQ(I("mi_Running"), 1);
}

TEST_F(LightBeam, SourceOnMirrorLightsTheCarrierWhoseReflectionActivatesTheReceiver)
{
    Start();
    Step();
    EXPECT_EQ(I("mi_Lit", 1), 1);
    EXPECT_EQ(I("mi_Target", 0), 1);
    EXPECT_EQ(GlowOf(m_Carrier[1]), 1);
    EXPECT_VEC(Vec("mv_Incoming", 1), 0, -1, 0);
    MATH_tdst_Vector out;
    fn_GetBeamDirection(m_Puzzle, &out, 1);
    EXPECT_VEC(out, 1, 0, 0);
    // Carrier 1 was lit by a lower index: it cast in the same frame.
    EXPECT_EQ(I("mi_Activated", 0), 1);
    EXPECT_EQ(I("mi_Hit", 0), 1);
    // The beams end a quarter unit beyond what they hit.
    EXPECT_VEC(BeamEnd(0), 0, -5.25f, 0);
    EXPECT_VEC(BeamEnd(1), 6.25f, -5, 0);
    // Selector 0 sends 110 at once, 1 sends 111 after its delay, any other
    // value sends nothing.
    EXPECT_EQ(TypesAt(m_Door[0]), std::vector<int32_t>{Beam_C_MsgOn});
    EXPECT_TRUE(TypesAt(m_Door[1]).empty());
    EXPECT_TRUE(TypesAt(m_Door[2]).empty());
    const auto relays = m_Bench->CallsOf("fn_RelayMessage");
    ASSERT_EQ(relays.size(), 1u);
    EXPECT_EQ(relays[0].Object, m_Manager);
    EXPECT_EQ(relays[0].Args, (std::vector<double>{2, 352, 1234, double(reinterpret_cast<uintptr_t>(m_Puzzle))}));
    for (int f = 0; f < 40; f++)
        Step();
    EXPECT_EQ(TypesAt(m_Door[1]), std::vector<int32_t>{Beam_C_MsgOff});
    // A receiver hit every frame activates once and never times out.
    I("mi_AutoOff", 0) = 1;
    for (int f = 0; f < 40; f++)
        Step();
    EXPECT_EQ(TypesAt(m_Door[0]).size(), 1u);
    EXPECT_EQ(m_Bench->CallsOf("fn_RelayMessage").size(), 1u);
    EXPECT_EQ(I("mi_Activated", 0), 1);

    // Running, receiver 0 activated and hit, carriers 0 and 1 lit.
    AI_MSGSendTypeId(m_Puzzle, C_Msg_SaveState.i_Type, C_Msg_SaveState.i_Id);
    Step();
    ASSERT_TRUE(AI_FACTAttach(m_Door[2], OwnerKey));
    EXPECT_EQ(static_cast<uint32_t>(AI_FACTGetInteger(m_Door[2])), 0x80300088u);
}

TEST_F(LightBeam, TurningAwayDarkensTheTargetAndTheReceiverTimesOut)
{
    I("mi_AutoOff", 0) = 1;
    Start();
    Step();
    ASSERT_EQ(I("mi_Activated", 0), 1);
    // The source turns a quarter: its beam misses everything.
    F("mf_AimAngle", 0) = Pi / 2;
    Step();
    EXPECT_EQ(I("mi_Lit", 1), 0);
    EXPECT_EQ(GlowOf(m_Carrier[1]), 0);
    EXPECT_EQ(I("mi_Target", 0), 1) << "the index is kept";
    EXPECT_VEC(BeamEnd(0), 100, 0, 0);
    // Carrier 1 went dark: its beam has no length.
    Step();
    EXPECT_VEC(BeamEnd(1), 0, -5, 0);
    EXPECT_EQ(I("mi_Activated", 0), 1) << "within 0.25 s of the last hit";
    for (int f = 0; f < 16; f++)
        Step();
    EXPECT_EQ(I("mi_Activated", 0), 0);
    EXPECT_EQ(TypesAt(m_Door[0]), (std::vector<int32_t>{Beam_C_MsgOn, Beam_C_MsgOff}));
    // Every target gets the 111, whatever its selector or the send flag.
    EXPECT_EQ(TypesAt(m_Door[2]), std::vector<int32_t>{Beam_C_MsgOff});
    EXPECT_EQ(I("mi_Fade", 0), Beam_C_FadingOut);

    // Turned back, the receiver activates again.
    F("mf_AimAngle", 0) = 0;
    Step();
    EXPECT_EQ(I("mi_Lit", 1), 1);
    EXPECT_EQ(I("mi_Activated", 0), 1);
}

TEST_F(LightBeam, ABeamOnACarrierOffItsMirrorDarkensItsGlowAndKeepsItsLight)
{
    // Carrier 1 hit on its back: no mirror flag.
    puzzles::g_Panels[0].Material = 0;
    I("mi_Lit", 1) = 1;
    Start();
    EXPECT_EQ(GlowOf(m_Carrier[1]), 0);
    EXPECT_EQ(I("mi_Lit", 1), 1);
    EXPECT_EQ(I("mi_Target", 0), -1);
    // A mirror that does not face the beam changes nothing.
    puzzles::g_Panels[0].Material = Beam_C_MirrorFace;
    I("mi_Lit", 1) = 0;
    F("mf_AimAngle", 1) = 0;
    fn_AimBeamCarrier(m_Puzzle, 1);
    Step();
    EXPECT_EQ(I("mi_Lit", 1), 0);
    EXPECT_EQ(I("mi_Target", 0), -1);
}

TEST_F(LightBeam, NoHeroNoCastAndTheBeamRunsItsFullLength)
{
    AI_AIClearMainActor(0);
    Start();
    EXPECT_EQ(puzzles::g_Casts, 0);
    EXPECT_VEC(BeamEnd(0), 0, -100, 0);
    EXPECT_EQ(I("mi_Lit", 1), 0);
}

TEST_F(LightBeam, TheHerosZoneFlagsComeBackAfterEachCast)
{
    AI_COLSetZoneFlags(m_Hero, 5);
    Start();
    const auto casts = m_Bench->CallsOf("AI_COLRayCast");
    ASSERT_FALSE(casts.empty());
    for (const fix::BuiltinCall& c : casts)
    {
        EXPECT_EQ(c.Object, m_Hero);
        EXPECT_EQ(c.Args, (std::vector<double>{100, 1, 5 | 32}));
    }
    EXPECT_EQ(AI_COLGetZoneFlags(m_Hero), 5);
}

TEST_F(LightBeam, ReceiverGlowFadesInAndOutByTruncatedSteps)
{
    struct Step
    {
        float At;
        int32_t Level, State;
    };
    const std::vector<Step> in = {{0.0f, 0, Beam_C_FadingIn}, {0.125f, 57, Beam_C_FadingIn}, {0.25f, 115, Beam_C_FadeLit}};
    const std::vector<Step> out = {{0.0f, 115, Beam_C_FadingOut}, {0.125f, 57, Beam_C_FadingOut}, {0.25f, 0, Beam_C_FadeDone}};
    for (const auto& [flag, steps] : {std::pair{1, in}, std::pair{0, out}})
    {
        fn_SetReceiverFade(m_Puzzle, 0, flag);
        const float t0 = g_PCClock.m_f_TotalSeconds;
        for (const Step& s : steps)
        {
            SCOPED_TRACE(s.At);
            g_PCClock.m_f_TotalSeconds = t0 + s.At;
            fn_UpdateReceiverFade(m_Puzzle, 0);
            EXPECT_EQ(ReceiverLevel(), s.Level);
            EXPECT_EQ(I("mi_Fade", 0), s.State);
        }
    }
    fn_UpdateReceiverFade(m_Puzzle, 0);
    EXPECT_EQ(I("mi_Fade", 0), Beam_C_FadeIdle);
    // Both glow elements, a zero one skipped.
    I("mi_ReceiverGlow", 1) = 0;
    m_Bench->Calls.clear();
    fn_SetReceiverFade(m_Puzzle, 0, 1);
    fn_UpdateReceiverFade(m_Puzzle, 0);
    EXPECT_EQ(m_Bench->CallsOf("AI_GROSetLayerMode").size(), 1u);
}

TEST_F(LightBeam, LoadTakesTheWholeWordAndFadesActivatedReceiversIn)
{
    // Flags set before the load whose bits are clear go back to 0.
    I("mi_Lit", 2) = 1;
    I("mi_Hit", 0) = 1;
    ASSERT_TRUE(AI_FACTCreate(m_Door[2], OwnerKey));
    AI_FACTSetInteger(m_Door[2], static_cast<int32_t>(0x80300008u | (1u << 30)));
    fix::ScriptBench::SetTrack(m_Puzzle, 2, 0);
    fn_LoadBeamPuzzleState(m_Puzzle);
    EXPECT_EQ(I("mi_Running"), 1);
    EXPECT_TRUE(Running());
    EXPECT_EQ(I("mi_OffRequest"), 1);
    EXPECT_EQ(I("mi_Activated", 0), 1);
    EXPECT_EQ(I("mi_Hit", 0), 0);
    EXPECT_EQ(I("mi_Lit", 0), 1);
    EXPECT_EQ(I("mi_Lit", 1), 1);
    EXPECT_EQ(I("mi_Lit", 2), 0);
    EXPECT_EQ(I("mi_Fade", 0), Beam_C_FadeInRequested);

    // Bit 31 clear: not running.
    AI_FACTSetInteger(m_Door[2], 0);
    fn_LoadBeamPuzzleState(m_Puzzle);
    EXPECT_EQ(I("mi_Running"), 0);
}

TEST_F(LightBeam, AutoStartRaisesRunningAtEveryRestoreWhateverWasSaved)
{
    I("mi_AutoStart") = 1;
    fix::ScriptBench::SetTrack(m_Puzzle, 2, 0);
    ASSERT_TRUE(AI_FACTCreate(m_Door[2], OwnerKey));
    AI_FACTSetInteger(m_Door[2], 0);
    Run(m_Puzzle, Level_C_Key_FourteenSlotPuzzle_Restore);
    EXPECT_EQ(I("mi_Running"), 1);
    EXPECT_TRUE(Running());
    EXPECT_EQ(fix::ScriptBench::Instance(m_Puzzle)->apst_Tracks[0].Get(),
              AI_pst_FunctionOfKey(Level_C_Key_LightBeam_Messages));
}

TEST_F(LightBeam, LeaveSavesAndDeletesTheBeamsWhichComeBackOnReturn)
{
    Start();
    std::vector<double> ids;
    for (uint32_t i = 0; i < 3; i++)
        ids.push_back(I("mi_EffectId", i));
    ASSERT_NE(ids[0], -1);
    Run(m_Puzzle, Level_C_Key_FourteenSlotPuzzle_CleanUp);
    EXPECT_TRUE(fix::ScriptBench::FactoryHolds(OwnerKey));
    std::vector<double> deleted;
    for (const fix::BuiltinCall& c : m_Bench->CallsOf("AI_GFXDelete"))
        deleted.push_back(c.Args[0]);
    EXPECT_EQ(deleted, ids);
    const int32_t first = static_cast<int32_t>(ids[0]);
    EXPECT_EQ(I("mi_EffectId", 0), -1);
    EXPECT_EQ(GFX_GetVectorParam(AI_GFXListOf(first), first, 1201), nullptr);
    Step();
    EXPECT_NE(I("mi_EffectId", 0), -1);
}

TEST_F(LightBeam, WithoutAnOwnerKeyNothingIsSaved)
{
    // The load at set-up made no record either.
    EXPECT_EQ(fix::ScriptBench::FactoryRecords(), 0u);
    I("mk_owner") = -1;
    Start();
    Run(m_Puzzle, Level_C_Key_LightBeam_Save);
    AI_MSGSendTypeId(m_Puzzle, C_Msg_SaveState.i_Type, C_Msg_SaveState.i_Id);
    Step();
    EXPECT_EQ(fix::ScriptBench::FactoryRecords(), 0u);
}
