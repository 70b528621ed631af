// Visual sets on a real text object: what a shown set writes to its
// strings (text, place, colour by alpha and blend, flags) and what hiding
// leaves.
#include "GUITestSupport.h"

#include "GOBJtypes.h"
#include "OBJgameobject.h"
#include "OBJstruct.h"
#include "TXOedit.h"
#include "TXOstruct.h"
#include "VISstruct.h"
#include "base/memory/Allocator.h"

#include <cstring>
#include <string>

namespace
{
using guitest::GUITest;

// Alpha is a share of 255 and blend a share of 256, which then scales the top byte alone. With
// alpha 128, blue is 255 x 128 / 255 = 0x80; with blend 128, the top is 255 x 128 / 256 = 127.5,
// cut to 0x7F. Even blend 255 turns a top of 0xFF into 0xFE.
TEST(MixColour, AlphaMixesEachByteAndBlendScalesTheTop)
{
    struct Case
    {
        uint32_t a, b;
        uint8_t alpha, blend;
        uint32_t colour;
    };
    const Case cases[] = {
        {0x80FF0000u, 0xFF00FF00u, 0, 255, 0x7FFF0000u},   // colour A, top 0x80 x 255 / 256
        {0x80FF0000u, 0xFF00FF00u, 255, 255, 0xFE00FF00u}, // colour B
        {0x00000000u, 0xFFFFFFFFu, 51, 0, 0x00333333u},    // a fifth of B, top blended away
        {0xFF000000u, 0xFF0000FFu, 128, 128, 0x7F000080u}, // (1 - a) x A + a x B, fraction cut off
    };
    for (const Case& c : cases)
        EXPECT_EQ(GUI_MixColour(c.a, c.b, c.alpha, c.blend), c.colour) << std::hex << c.a << " " << c.b;
}

class VisualSetTest : public GUITest
{
protected:
    // The object types are registered before the holder is created. The text object is then hung
    // on the holder as its visual, which is how TXO_GetTextObject finds it.
    void SetUp() override
    {
        GUITest::SetUp();
        GOBJ_InitTypeTable();
        GOBJ_RegisterTypes();
        m_Text = TXO_Create();
        m_Text->dst_Letters = static_cast<TXO_tdst_Letter*>(
            Allocator::MallocOrThrow(nok::GetMainAllocator(), 64 * sizeof(TXO_tdst_Letter)));
        // The allocation is not cleared by itself, so the letters are zeroed before anything reads
        // them; the count set next must match the 64 allocated.
        std::memset(m_Text->dst_Letters.Get(), 0, 64 * sizeof(TXO_tdst_Letter));
        m_Text->ul_NbLetters = 64;
        m_Holder = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
        OBJ_pst_GetVisual(m_Holder)->pst_Object = &m_Text->st_Header;
        ASSERT_EQ(TXO_GetTextObject(m_Holder), m_Text);
        GUI_gb_ShowVisualSets = true;
    }
    void TearDown() override
    {
        GUI_gb_ShowVisualSets = false;
        // The holder lets go of the text before the text is released, so removing the holder
        // afterwards cannot reach freed memory.
        OBJ_pst_GetVisual(m_Holder)->pst_Object = nullptr;
        TXO_Release(&m_Text->st_Header);
        OBJ_GameObject_Remove(m_Holder, 0);
        GUITest::TearDown();
    }
    // The buffer holds as many characters as the text object has letters. The result is built from
    // the count, so no terminator is needed, and a count of zero or less gives an empty string.
    std::string Chars(int32_t n) const
    {
        char buffer[64];
        const int32_t c = TXO_GetLetters(m_Holder, n, 0, -1, buffer);
        return std::string(buffer, buffer + (c > 0 ? c : 0));
    }

    TXO_tdst_TextObject* m_Text = nullptr;
    OBJ_tdst_GameObject* m_Holder = nullptr;
};

TEST_F(VisualSetTest, AShownSetWritesItsStringsAndHidingFlagsThem)
{
    CGUIVisualSet* set = M().GetVisualSet(M().CreateVisualSet(m_p_OwnerA));
    const MATH_tdst_Vector position{0.25f, 0.5f, 0.0f};
    const MATH_tdst_Vector size{0.02f, 0.03f, 0.0f};
    set->AddElementAndRefresh(m_Holder, "Hi", 1, -1, 0x800, static_cast<int32_t>(0x80FF0000u),
                              static_cast<int32_t>(0xFF00FF00u), &position, &size);
    EXPECT_EQ(Chars(1), ""); // not visible yet: nothing is written

    set->SetVisible(1);
    ASSERT_EQ(Chars(1), "Hi");
    const TXO_tdst_String* s = TXO_GetString(m_Text, 1);
    EXPECT_FLOAT_EQ(s->f_X, 0.25f);
    EXPECT_FLOAT_EQ(s->f_Y, 0.5f);
    // Alpha is 0 and blend 255, so this is colour A with its top byte cut from 0x80 to 0x7F, as in
    // the first mixing case.
    EXPECT_EQ(TXO_GetLetterColor(m_Holder, 1, 0), 0x7FFF0000u);
    EXPECT_EQ(TXO_GetStringFlags(m_Holder, 1), 0x800); // alpha 0 keeps 0x800

    // Light takes alpha to its full value: the letters change to colour B with top 0xFE, and the
    // 0x800 flag is dropped.
    set->Light();
    EXPECT_EQ(TXO_GetLetterColor(m_Holder, 1, 1), 0xFE00FF00u);
    EXPECT_EQ(TXO_GetStringFlags(m_Holder, 1), 0);

    // Move adds to the place instead of setting it: 0.5 + 0.125 = 0.625.
    set->GetElement(0)->Move({0.0f, 0.125f, 0.0f});
    EXPECT_FLOAT_EQ(TXO_GetString(m_Text, 1)->f_Y, 0.625f);
    set->SetText("Yes");
    EXPECT_EQ(Chars(1), "Yes");

    set->SetVisible(0);
    EXPECT_FALSE(set->IsVisible());
    // Only bit 0x400 is tested, so other flags may be set beside it.
    EXPECT_EQ(TXO_GetStringFlags(m_Holder, 1) & 0x400, 0x400);
    set->SetBlend(10); // a hidden set keeps the value and writes nothing
    EXPECT_EQ(set->GetBlend(), 10);
    EXPECT_EQ(TXO_GetStringFlags(m_Holder, 1) & 0x400, 0x400);
}

TEST_F(VisualSetTest, WithoutTheSettingSetsStayHidden)
{
    // SetUp turned the setting on, so it is switched off before the set is made. SetVisible then
    // has no effect: the set reports hidden and writes no letters.
    GUI_gb_ShowVisualSets = false;
    CGUIVisualSet* set = M().GetVisualSet(M().CreateVisualSet(m_p_OwnerA));
    const MATH_tdst_Vector zero{0.0f, 0.0f, 0.0f};
    set->AddElementAndRefresh(m_Holder, "Hi", 0, -1, 0, 0, 0, &zero, &zero);
    set->SetVisible(1);
    EXPECT_FALSE(set->IsVisible());
    EXPECT_EQ(Chars(0), "");
}
} // namespace
