// The small level effect models: the toggle's patterns and configurations,
// the hero burst, the scaled effect's end and the fading debris.
#include "LevelBench.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_msg.h"
#include "AIobject.h"
#include "LevelEffects.h"
#include "GameFlowKeys.h"
#include "LevelKeys.h"
#include "ObjectsKeys.h"
#include "OBJstruct.h"
#include "PCClock.h"
#include "Ptr32.h"
#include "SCRguard.h"
#include "ScriptBench.h"
#include "WorldTestSupport.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
// Adds a look at the hidden flag to the level fixture, since that flag is all the toggle's states
// can be told by.
class LevelEffects : public LevelTest
{
protected:
    static bool Hidden(OBJ_tdst_GameObject* o) { return (o->ul_StatusFlags & OBJ_C_StatusFlag_Hidden) != 0; }
};
} // namespace

// A pattern holds the message type in its low 16 bits and the id above them, so 5 | (7 << 16) is
// type 5 with id 7. An id part of 0 accepts any id of the type. The toggle part then shows both
// kinds at work: 5/99 switches to A, 6/3 is ignored, and 6/2 switches back to B.
TEST_F(LevelEffects, TogglePatternsWithIdZeroMatchEveryIdOfTheirType)
{
    struct Case
    {
        int32_t Pattern, Type, Id;
        bool Match;
    } cases[] = {
        {5, 5, 0, true}, {5, 5, 123, true}, {5, 6, 0, false}, {5 | (7 << 16), 5, 7, true}, {5 | (7 << 16), 5, 8, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LEV_b_PatternMatches(c.Pattern, c.Type, c.Id), c.Match) << c.Pattern << " " << c.Id;

    OBJ_tdst_GameObject* toggle = m_Bench->Object(0x0d000800, ShowHideToggle_Vars);
    At(toggle, 0) = 5;              // A on any id of type 5
    At(toggle, 24) = 6 | (2 << 16); // B on type 6 id 2
    At(toggle, 16) = 0;             // A hidden
    At(toggle, 8) = 1;              // B shown
    // Word 12 chooses the state that Initial applies: 1 is B, whose word at 8 says shown.
    At(toggle, 12) = 1;
    Run(toggle, Level_C_Key_ShowHideToggle_Initial);
    EXPECT_FALSE(Hidden(toggle)) << "starts in B";
    AI_MSGSendTypeId(toggle, 5, 99);
    Run(toggle, Level_C_Key_ShowHideToggle_Messages);
    EXPECT_TRUE(Hidden(toggle));
    AI_MSGSendTypeId(toggle, 6, 3);
    Run(toggle, Level_C_Key_ShowHideToggle_Messages);
    EXPECT_TRUE(Hidden(toggle)) << "another id of B's type";
    AI_MSGSendTypeId(toggle, 6, 2);
    Run(toggle, Level_C_Key_ShowHideToggle_Messages);
    EXPECT_FALSE(Hidden(toggle));
}

// The generator slots begin at offset 4 and are 4 bytes each, so slot 3 is at 4 + 3 * 4 = 16.
// Slots 1 and 2 are left empty on purpose: a loop that stopped at the first empty slot would never
// move d.
TEST_F(LevelEffects, HeroBurstMovesEverySetGeneratorToTheHero)
{
    OBJ_tdst_GameObject* burst = m_Bench->Object(0x0d000801, HeroBurst_Vars);
    OBJ_tdst_GameObject* hero = m_Bench->Plain(0x0d000802);
    OBJ_pst_GetGlobalMatrix(hero)->st_T = {1.0f, 2.0f, 3.0f};
    // The burst is given no hero of its own; it follows main actor 0.
    AI_AISetMainActor(hero, 0);
    OBJ_tdst_GameObject* a = m_Bench->Plain(0x0d000803);
    OBJ_tdst_GameObject* d = m_Bench->Plain(0x0d000804);
    At<Ptr32<OBJ_tdst_GameObject>>(burst, 4) = a;  // slot 0
    At<Ptr32<OBJ_tdst_GameObject>>(burst, 16) = d; // slot 3
    AI_MSGSendTypeId(burst, 2, 247);
    Run(burst, Level_C_Key_HeroBurst_Messages);
    EXPECT_EQ(OBJ_pst_GetGlobalMatrix(a)->st_T.x, 0.0f) << "another id does nothing";
    AI_MSGSendTypeId(burst, 2, 248);
    Run(burst, Level_C_Key_HeroBurst_Messages);
    EXPECT_EQ(OBJ_pst_GetGlobalMatrix(a)->st_T.y, 2.0f);
    EXPECT_EQ(OBJ_pst_GetGlobalMatrix(d)->st_T.z, 3.0f) << "empty slots do not stop the loop";
}

// The word at 12 is the effect's start time. With 100 there, it is still alive at 115.9 and ends
// at 116.
TEST_F(LevelEffects, TheScaledEffectEndsAfter16SecondsAndDebrisWithoutStrengthAtOnce)
{
    OBJ_tdst_GameObject* effect = m_Bench->Object(0x0d000805, ScaleBurst_Vars);
    OBJ_tdst_GameObject* partA = m_Bench->Plain(0x0d000806);
    OBJ_tdst_GameObject* partB = m_Bench->Plain(0x0d000807);
    At<Ptr32<OBJ_tdst_GameObject>>(effect, 24) = partA;
    At<Ptr32<OBJ_tdst_GameObject>>(effect, 28) = partB;
    At<float>(effect, 12) = 100.0f;
    // The keys are vectors of 12 bytes from offset 60, so this is key 4. Scaling by 2 takes its y
    // from 2 to 4.
    At<MATH_tdst_Vector>(effect, 60 + 12 * 4) = {1.0f, 2.0f, 0.5f};
    fn_ScaleBurstKeys(effect, 2.0f);
    EXPECT_EQ(At<MATH_tdst_Vector>(effect, 60 + 12 * 4).y, 4.0f);

    g_PCClock.m_f_TotalSeconds = 115.9f;
    Run(effect, Level_C_Key_ScaleBurstEffect_Expire);
    EXPECT_TRUE(m_Bench->ObjectsDestroyed().empty());
    g_PCClock.m_f_TotalSeconds = 116.0f;
    Run(effect, Level_C_Key_ScaleBurstEffect_Expire);
    const auto gone = m_Bench->ObjectsDestroyed();
    ASSERT_EQ(gone.size(), 3u);
    // The parts go before the effect that holds the references to them.
    EXPECT_EQ(gone[0].Object, partB);
    EXPECT_EQ(gone[1].Object, partA);
    EXPECT_EQ(gone[2].Object, effect);

    // The list of destroyed objects is read from the logged calls, so clearing them lets the
    // debris counts below start at zero.
    m_Bench->Calls.clear();
    OBJ_tdst_GameObject* debris = m_Bench->Object(0x0d000808, FadingDebris_Vars);
    g_PCClock.m_f_FrameSeconds = 0.1f;
    debris->pst_Extended->f_TimeFactor = 1.0f;
    At<float>(debris, 0) = 0.6f;
    Run(debris, Level_C_Key_FadingDebris_Fade);
    EXPECT_TRUE(m_Bench->ObjectsDestroyed().empty());
    // One frame of 0.1 s brings the word at 4 to 0.3, half of the strength 0.6 at offset 0. The
    // second equal frame uses up the rest and the debris is destroyed.
    EXPECT_FLOAT_EQ(At<float>(debris, 4), 0.3f);
    Run(debris, Level_C_Key_FadingDebris_Fade);
    EXPECT_EQ(m_Bench->ObjectsDestroyed().size(), 1u);

    OBJ_tdst_GameObject* spent = m_Bench->Object(0x0d000809, FadingDebris_Vars);
    // With no frame time nothing can fade, so the end can only come from the strength of 0. The
    // count of 2 includes the first debris.
    g_PCClock.m_f_FrameSeconds = 0.0f;
    Run(spent, Level_C_Key_FadingDebris_Fade);
    EXPECT_EQ(m_Bench->ObjectsDestroyed().size(), 2u) << "no strength left: gone on the first frame";
}

TEST(LevelKeyLists, InstallBesideTheFamiliesTheyCallWithoutASharedKey)
{
    const SCR_tdst_KeyList lists[] = {Level_KeyList(), Objects_KeyList(), GameFlow_KeyList(), Hero_KeyList()};
    uint32_t refused = 0;
    // The install is refused if two lists share a key; refused then holds that key for the failure
    // message, in hex.
    EXPECT_TRUE(SCR_b_InstallKeyLists(lists, 4, &refused)) << std::hex << refused;
    // This test has no fixture to clean up after it, so it takes the installed scripts out again
    // itself.
    AI_b_InstallCompiledScripts(nullptr, 0);
}
