// The small puzzle models: the toggle's looks by message, objects mounted
// on bones, the scale pulse's keyed blends, the timed self-removal's first
// states and the switch-state queries.
#include "AIcompiled.h"
#include "AIfunctions_msg.h"
#include "LevelBench.h"
#include "LevelEffects.h"
#include "OBJstruct.h"
#include "PCClock.h"
#include "PuzzleDoubles.h"
#include "Puzzles/PuzzleKeys.h"
#include "Puzzles/SmallPuzzleModels.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Checks small puzzle models by placing their variables at byte offsets, running one routine or a
// few frames, and reading the outcome from status flags, matrices, tracks or the call list. Models
// that change over time are put on track 2, where the frame length decides how far they move. A
// test sets both the clock's frame length and the argument of Frame, and the two have to agree.
// The doubles are reset around each test because bones are global.
class SmallModels : public LevelTest
{
protected:
    void SetUp() override
    {
        LevelTest::SetUp();
        puzzles::Reset();
    }
    void TearDown() override
    {
        puzzles::Reset();
        LevelTest::TearDown();
    }
    static bool Hidden(OBJ_tdst_GameObject* o) { return (o->ul_StatusFlags & OBJ_C_StatusFlag_Hidden) != 0; }
};
} // namespace

TEST_F(SmallModels, AMessageOfLookAsTypeWithAnotherIdAppliesNothing)
{
    OBJ_tdst_GameObject* toggle = m_Bench->Object(0x0d010700, ShowHideToggle_Vars);
    // The type sits in the low 16 bits and the id above them: 5 | (7 << 16) is 0x70005. An upper
    // half of zero, as in B below, accepts any id.
    At(toggle, 0) = 5 | (7 << 16); // A on type 5 id 7 (hidden)
    At(toggle, 24) = 5;            // B on any id of type 5 (shown)
    At(toggle, 8) = 1;
    Run(toggle, Level_C_Key_ShowHideToggle_Initial);
    ASSERT_TRUE(Hidden(toggle));
    // A shares the type but wants id 7, not 8. That shared type alone ends the search, so B, which
    // would show the object, is not applied.
    AI_MSGSendTypeId(toggle, 5, 8);
    Run(toggle, Level_C_Key_ShowHideToggle_Messages);
    EXPECT_TRUE(Hidden(toggle)) << "B matches, but the type is A's";
    // Type 6 belongs to neither look, so the present one stays.
    AI_MSGSendTypeId(toggle, 6, 0);
    Run(toggle, Level_C_Key_ShowHideToggle_Messages);
    EXPECT_TRUE(Hidden(toggle));
}

TEST_F(SmallModels, BoneMountHangsOnlyObjectsWhoseBoneExists)
{
    OBJ_tdst_GameObject* frame = m_Bench->Object(0x0d010710, BoneMountObjects_Vars);
    OBJ_tdst_GameObject* a = m_Bench->Plain(0x0d010711);
    OBJ_tdst_GameObject* b = m_Bench->Plain(0x0d010712);
    OBJ_tdst_GameObject* bone = m_Bench->Plain(0x0d010713);
    puzzles::g_Bones = {{frame, 4, bone}};
    At<Ptr32<OBJ_tdst_GameObject>>(frame, 4) = a;
    At<Ptr32<OBJ_tdst_GameObject>>(frame, 8) = b;
    // Objects start at +4 and their bone ids at +100 in the same order, so a goes with bone 4 and
    // b with bone 9.
    At(frame, 100) = 4;
    At(frame, 104) = 9; // no such bone
    Run(frame, Level_C_Key_BoneMount_Mount);
    const auto fathers = m_Bench->CallsOf("AI_OBJSetFather");
    // b is skipped without a father call, since the bone table has no 9 for this frame.
    ASSERT_EQ(fathers.size(), 1u);
    EXPECT_EQ(fathers[0].Object, a);
}

TEST_F(SmallModels, ScalePulseBlendsItsKeysAndEndsOnItsLastTimes)
{
    OBJ_tdst_GameObject* pulse = m_Bench->Object(0x0d010720, ScaleBurst_Vars);
    OBJ_tdst_GameObject* copy = m_Bench->Plain(0x0d010721);
    // The keys have to be filled in before the animation runs, as it blends between them.
    Run(pulse, Level_C_Key_ScaleBurst_Keys);
    At<Ptr32<OBJ_tdst_GameObject>>(pulse, 28) = copy;
    fix::ScriptBench::SetTrack(pulse, 2, Level_C_Key_ScaleBurst_Animate);
    // Takes the third argument of the copy's latest layer call; -1 means that no level was set at
    // all.
    const auto level = [this, copy] {
        int32_t l = -1;
        for (const fix::BuiltinCall& c : m_Bench->CallsOf("AI_GROSetLayerMode"))
            if (c.Object == copy)
                l = static_cast<int32_t>(c.Args[2]);
        return l;
    };
    // 0.05 s in: the first scale segment halfway, the level still 255.
    g_PCClock.m_f_FrameSeconds = 0.05f;
    m_Bench->Frame(0.05f);
    // The first segment lasts 0.1 s, so 0.05 s gives the mean of 0.336 and 2.11, which is 1.223.
    EXPECT_NEAR(OBJ_pst_GetGlobalMatrix(copy)->f_ScaleX, (0.336f + 2.11f) / 2, 1e-3f);
    EXPECT_EQ(level(), 255);
    // A frame longer than a key interval moves one segment only: segment 1
    // is blended past its end, which the blend holds at its end key.
    g_PCClock.m_f_FrameSeconds = 0.6f;
    m_Bench->Frame(0.6f);
    // The word at +4 is the current segment; it is 1 although 0.65 s have passed in total.
    EXPECT_EQ(At(pulse, 4), 1);
    EXPECT_FLOAT_EQ(OBJ_pst_GetGlobalMatrix(copy)->f_ScaleX, 3.5f);
    EXPECT_FLOAT_EQ(OBJ_pst_GetGlobalMatrix(copy)->f_ScaleZ, 5.0f);
    // 0.85 s: the level between 255 and 0 at u = 0.12 / 0.27.
    g_PCClock.m_f_FrameSeconds = 0.2f;
    m_Bench->Frame(0.2f);
    // The fade runs from 0.73 s to 1.0 s: 0.85 - 0.73 = 0.12, u is about 0.444, and 255 * 0.556
    // rounds to 142.
    EXPECT_EQ(level(), static_cast<int32_t>(std::lround(255.0f * (1.0f - 0.12f / 0.27f))));
    // Five more frames reach 1.85 s, well past the last key, where the level rests at 0 and the
    // track passes to the expiry.
    for (int k = 0; k < 5; k++)
        m_Bench->Frame(0.2f);
    EXPECT_EQ(level(), 0);
    EXPECT_EQ(fix::ScriptBench::Instance(pulse)->apst_Tracks[2].Get(),
              AI_pst_FunctionOfKey(Level_C_Key_ScaleBurstEffect_Expire));
}

TEST_F(SmallModels, TimedRemovalHidesWithoutFlagOrGrowsIntoItsFade)
{
    OBJ_tdst_GameObject* debris = m_Bench->Object(0x0d010730, FadingDebris_Vars);
    Run(debris, Level_C_Key_TimedRemoval_State1);
    EXPECT_TRUE(Hidden(debris));
    OBJ_tdst_GameObject* grows = m_Bench->Object(0x0d010731, FadingDebris_Vars);
    // This identity bit is what separates the two outcomes: with it the object stays visible and
    // moves on to the growing state.
    grows->ul_IdentityFlags |= 0x20000;
    Run(grows, Level_C_Key_TimedRemoval_State1);
    EXPECT_FALSE(Hidden(grows));
    ASSERT_EQ(fix::ScriptBench::Instance(grows)->apst_Tracks[2].Get(),
              AI_pst_FunctionOfKey(Level_C_Key_TimedRemoval_State2));
    // 4 a second: above 1.0 on the third frame of 0.1 s.
    g_PCClock.m_f_FrameSeconds = 0.1f;
    // Each frame adds 4 * 0.1 = 0.4, so two frames give 0.8 and the state holds; the third gives
    // 1.2 and starts the fade.
    for (int k = 0; k < 2; k++)
        m_Bench->Frame(0.1f);
    EXPECT_EQ(fix::ScriptBench::Instance(grows)->apst_Tracks[2].Get(),
              AI_pst_FunctionOfKey(Level_C_Key_TimedRemoval_State2));
    m_Bench->Frame(0.1f);
    EXPECT_EQ(fix::ScriptBench::Instance(grows)->apst_Tracks[2].Get(),
              AI_pst_FunctionOfKey(Level_C_Key_FadingDebris_Fade));
}

TEST_F(SmallModels, SwitchQueriesReadTheirBits)
{
    // Sixteen words cover 64 bytes, enough for the highest offset read below, 48.
    constexpr SCR_tdst_Var Words[] = {{"mi_Words", 0, SCR_C_Int, 16}};
    OBJ_tdst_GameObject* s = m_Bench->Object(0x0d010740, Words);
    OBJ_tdst_GameObject* none = m_Bench->Plain(0x0d010741);
    int32_t out = -1;
    struct Case
    {
        void (*Query)(OBJ_tdst_GameObject*, int32_t*);
        uint32_t Offset;
        int32_t Word, Want;
    };
    // The first query returns the masked bit itself, 4, while the other two return 1. Every second
    // case sets neighbouring bits alone, which have to read as 0.
    for (const Case& c : {Case{fn_bGetSwitchEventBit2, 16, 4 | 1, 4}, Case{fn_bGetSwitchEventBit2, 16, 3, 0},
                          Case{fn_bGetSwitchFlag21, 48, 0x200000, 1}, Case{fn_bGetSwitchFlag21, 48, 0x100000, 0},
                          Case{fn_bGetSwitchEventBit1, 24, 2, 1}, Case{fn_bGetSwitchEventBit1, 24, 1, 0}})
    {
        At(s, c.Offset) = c.Word;
        c.Query(s, &out);
        EXPECT_EQ(out, c.Want) << c.Offset << " " << c.Word;
        // Clearing the word keeps one case's bits out of the next, as several share an offset.
        At(s, c.Offset) = 0;
        // A plain object has no variables to read. out still holds the previous answer, so after a
        // case wanting 4 or 1 the zero proves that the query wrote it.
        c.Query(none, &out);
        EXPECT_EQ(out, 0);
    }
}
