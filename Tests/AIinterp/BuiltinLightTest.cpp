// Light built-ins on an object carrying a light, and the display's light
// switch, through the interpreter and directly.
#include "AIfunctions_lgt.h"
#include "BuiltinObjectSupport.h"
#include "DISdata.h"
#include "ENGloop.h"
#include "LGTstruct.h"

namespace
{
using namespace bt;

// The light starts with no flag bits, which makes it kind 0, and with distances 2 and 5 that the
// tests use to recognise an untouched field.
class BuiltinLight : public ObjectTest
{
protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        m_Light = LGT_Create();
        m_Light->ul_Flags = 0;
        m_Light->ul_Color = 0xFF8040;
        m_Light->f_Near = 2.0f;
        m_Light->f_Far = 5.0f;
        // The object's removal lets go of it.
        m_Lit = Make(OBJ_C_IdentityFlag_Lights);
        m_Lit->pst_Extended->pst_Light = &m_Light->st_Header;
    }
    OBJ_tdst_GameObject* m_Lit = nullptr;
    LGT_tdst_Light* m_Light = nullptr;
};

// Each distance is judged by itself: a negative one leaves its field alone while the other is
// still stored, so (-1, 10) on kind 0 turns 2 and 5 into 2 and 10. Zero counts as a valid
// distance.
TEST_F(BuiltinLight, RangesBelongToKindsZeroTwoAndThree)
{
    const struct
    {
        uint32_t Kind;
        float Near, Far;
        float WantNear, WantFar;
    } cases[] = {
        {0, -1.0f, 10.0f, 2.0f, 10.0f}, // a negative distance stays
        {2, 3.0f, -0.5f, 3.0f, 5.0f},
        {3, 0.0f, 0.0f, 0.0f, 0.0f},
        {1, 3.0f, 4.0f, 2.0f, 5.0f}, // no distances
        {4, 3.0f, 4.0f, 2.0f, 5.0f},
        {15, 3.0f, 4.0f, 2.0f, 5.0f},
    };
    for (const auto& c : cases)
    {
        // The extra bit 0x100 lies outside the kind, so comparing the whole flag word with a kind
        // would fail here.
        m_Light->ul_Flags = 0x100 | c.Kind;
        m_Light->f_Near = 2.0f;
        m_Light->f_Far = 5.0f;
        Call(m_Lit, 8502, {Float(c.Near), Float(c.Far)});
        EXPECT_EQ(m_Light->f_Near, c.WantNear) << c.Kind;
        EXPECT_EQ(m_Light->f_Far, c.WantFar) << c.Kind;
        const bool ranged = c.Kind == 0 || c.Kind == 2 || c.Kind == 3;
        // For kinds without distances the getters answer 0 even though the fields still hold 2 and
        // 5.
        EXPECT_EQ(Get(m_Lit, 8503).Float(), ranged ? c.WantNear : 0.0f) << c.Kind;
        EXPECT_EQ(Get(m_Lit, 8504).Float(), ranged ? c.WantFar : 0.0f) << c.Kind;
    }
}

TEST_F(BuiltinLight, ColourAndFlagBits)
{
    EXPECT_EQ(Get(m_Lit, 8500).Int(), 0xFF8040);
    Call(m_Lit, 8501, {Int(0x123456)});
    EXPECT_EQ(m_Light->ul_Color, 0x123456u);
    EXPECT_EQ(AI_gpst_TargetGameObject, AI_gpst_CurrentGameObject); // the target is reset

    // The bit number is taken modulo 32: bit 33 is bit 1, which makes a
    // kind-0 light a kind-2 one.
    Call(m_Lit, 8507, {Int(33), Int(1)});
    EXPECT_EQ(m_Light->ul_Flags, 0x2u);
    EXPECT_EQ(Get(m_Lit, 8508, {Int(1)}).Int(), 1);
    // 65 modulo 32 is 1, the bit set above.
    EXPECT_EQ(Get(m_Lit, 8508, {Int(65)}).Int(), 1);
    EXPECT_EQ(Get(m_Lit, 8508, {Int(0)}).Int(), 0);
    // Any non-zero value sets the bit, so 5 works like 1 and bit 31 joins bit 1 to give
    // 0x80000002.
    AI_LIGHTSetFlag(m_Lit, 31, 5);
    EXPECT_EQ(m_Light->ul_Flags, 0x80000002u);
    // -1 wraps to bit 31, for reading here and for clearing below.
    EXPECT_EQ(Get(m_Lit, 8508, {Int(-1)}).Int(), 1);
    Call(m_Lit, 8507, {Int(1), Int(0)});
    AI_LIGHTSetFlag(m_Lit, -1, 0);
    EXPECT_EQ(m_Light->ul_Flags, 0u);
}

TEST_F(BuiltinLight, ObjectsWithoutALightAnswerNothing)
{
    // Without the identity flag the light is not looked at; nor on no object.
    OBJ_tdst_GameObject* plain = Make();
    // The plain object borrows the fixture's light without the identity flag, so a built-in that
    // skips the flag check would change or report that light and be noticed.
    plain->pst_Extended->pst_Light = &m_Light->st_Header;
    for (OBJ_tdst_GameObject* o : {plain, static_cast<OBJ_tdst_GameObject*>(nullptr)})
    {
        EXPECT_EQ(Get(o, 8500).Int(), 0);
        Call(o, 8501, {Int(7)});
        Call(o, 8502, {Float(9.0f), Float(9.0f)});
        EXPECT_EQ(Get(o, 8503).Float(), 0.0f);
        EXPECT_EQ(Get(o, 8504).Float(), 0.0f);
        Call(o, 8507, {Int(3), Int(1)});
        AI_LIGHTSetFlag(o, 4, 1);
        EXPECT_EQ(Get(o, 8508, {Int(0)}).Int(), 0);
    }
    // Taken back so that at teardown the light is referred to by the fixture's object alone.
    plain->pst_Extended->pst_Light = nullptr;
    EXPECT_EQ(m_Light->ul_Color, 0xFF8040u);
    EXPECT_EQ(m_Light->ul_Flags, 0u);
    EXPECT_EQ(m_Light->f_Near, 2.0f);
    // The identity flag without a light.
    OBJ_tdst_GameObject* dark = Make(OBJ_C_IdentityFlag_Lights);
    EXPECT_EQ(Get(dark, 8500).Int(), 0);
    AI_LIGHTSetFlag(dark, 4, 1);
    EXPECT_EQ(Get(dark, 8508, {Int(4)}).Int(), 0);
}

// Mode 1 sets bit 0x4000 and mode 0 clears it; other modes, here 2 and 7, leave it and serve as a
// query. The answer is the state before the call, so the first 1 answers 0 and the second answers
// 1. Bit 0x10 is there to show that other display flags survive.
TEST_F(BuiltinLight, DisplaySwitchAnswersThePreviousState)
{
    // With no display data there is no state to report or change, and the answer is 0.
    ENG_gpst_DisplayData = nullptr;
    EXPECT_EQ(Get(nullptr, 8514, {Int(1)}).Int(), 0);

    DISP_tdst_DisplayData* d = DISP_CreateDisplay();
    ENG_gpst_DisplayData = d;
    d->ul_DisplayFlags = 0x10;
    const struct
    {
        int32_t Mode;
        int32_t Answer;
        uint32_t After;
    } steps[] = {{2, 0, 0x10}, {1, 0, 0x4010}, {1, 1, 0x4010}, {7, 1, 0x4010}, {0, 1, 0x10}, {0, 0, 0x10}};
    for (const auto& s : steps)
    {
        EXPECT_EQ(Get(nullptr, 8514, {Int(s.Mode)}).Int(), s.Answer) << s.Mode;
        EXPECT_EQ(d->ul_DisplayFlags, s.After) << s.Mode;
    }
    // The global pointer is cleared before the display goes, so it does not outlive what it points
    // to.
    ENG_gpst_DisplayData = nullptr;
    DISP_DestroyDisplay(d);
}
} // namespace
