// Text-display built-ins on an object showing a text object: numbers
// printed, letters filtered by font, offsets, text variables and the key table.
#include "AIfunctions_txo.h"
#include "BuiltinObjectSupport.h"
#include "GOBJtypes.h"
#include "TXOedit.h"
#include "TXOstruct.h"
#include "TXOvars.h"
#include "VISstruct.h"
#include "base/memory/Allocator.h"

#include <string>

namespace
{
using namespace bt;

// Str writes every script string here. The string node carries a 4-byte address, which is why the
// text sits in a static array in the low address space. There is one buffer, so a second Str call
// overwrites the string of the first.
char g_Text[64];

// The built-ins are called on m_Holder, whose visual points at m_Text; they reach the text object
// through the holder and never get it directly.
class BuiltinTextDisplay : public ObjectTest
{
protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        // Text variables and the key table are not part of the text object, so they are emptied
        // here; KeyTableHolds64Keys counts on starting from an empty table.
        TXO_ClearTextVariables();
        TXO_ClearKeyTable();
        GOBJ_InitTypeTable();
        GOBJ_RegisterTypes();
        m_Text = TXO_Create();
        m_Text->dst_Letters = static_cast<TXO_tdst_Letter*>(
            Allocator::MallocOrThrow(nok::GetMainAllocator(), 64 * sizeof(TXO_tdst_Letter)));
        // The allocated letters hold no defined values until they are zeroed, and ul_NbLetters has
        // to match the 64 allocated.
        std::memset(m_Text->dst_Letters.Get(), 0, 64 * sizeof(TXO_tdst_Letter));
        m_Text->ul_NbLetters = 64;
        m_Holder = MakeInWorld(OBJ_C_IdentityFlag_Visu);
        OBJ_pst_GetVisual(m_Holder)->pst_Object = &m_Text->st_Header;
        ASSERT_EQ(TXO_GetTextObject(m_Holder), m_Text);
    }
    void TearDown() override
    {
        // The visual lets go of the text before the release, so the holder keeps no dangling
        // pointer while the base class tears down.
        OBJ_pst_GetVisual(m_Holder)->pst_Object = nullptr;
        TXO_Release(&m_Text->st_Header);
        ObjectTest::TearDown();
    }
    std::string Chars(int32_t n) const
    {
        char buffer[64];
        const int32_t c = TXO_GetLetters(m_Holder, n, 0, -1, buffer);
        return std::string(buffer, buffer + (c > 0 ? c : 0));
    }
    static Nodes Str(const char* s)
    {
        // At most 63 characters are copied, so the last byte keeps its static zero and ends the
        // string. strncpy fills the rest with zeros, so nothing of a longer earlier string
        // remains.
        std::strncpy(g_Text, s, sizeof g_Text - 1);
        return {Word(host::Addr32(g_Text), AI_C_TypeIdx_String)};
    }
    TXO_tdst_TextObject* m_Text = nullptr;
    OBJ_tdst_GameObject* m_Holder = nullptr;
};

TEST_F(BuiltinTextDisplay, NumbersAreWrittenWithTheirDecimals)
{
    Call(m_Holder, 8374, {Int(0), Float(3.14159f), Int(2)});
    EXPECT_EQ(Chars(0), "3.14");
    // Position 4 is just behind the four characters of "3.14", so -15 is appended and the length
    // becomes 4 + 3 = 7.
    Call(m_Holder, 8397, {Int(0), Int(4), Int(-15)});
    EXPECT_EQ(Chars(0), "3.14-15");
    EXPECT_EQ(Get(m_Holder, 8357, {Int(0)}).Int(), 7);
}

TEST_F(BuiltinTextDisplay, FontFilterSelectsByFont)
{
    AI_TEXTSetString(m_Holder, 0, "abcd");
    TXO_tdst_Letter* l = m_Text->dst_Letters.Get() + m_Text->dst_Strings.Get()[0].uw_First;
    const uint32_t fonts[4] = {3, 1, 3, 2};
    // Only the font bits are replaced and the character stays. It runs before each call because
    // the first one changes fonts.
    auto setFonts = [&] {
        for (int i = 0; i < 4; i++)
            l[i].ul_Code = (l[i].ul_Code & ~TXO_C_Letter_Font) | (fonts[i] << 8);
    };
    auto fontOf = [&](int i) { return (l[i].ul_Code & TXO_C_Letter_Font) >> 8; };
    setFonts();
    // 259 is 256 + 3: the 256 turns the filter round, so letters whose font is not 3 change, and
    // 3,1,3,2 becomes 3,7,3,7. The plain 3 further down picks the font 3 letters instead, giving
    // 9,1,9,2.
    Call(m_Holder, 8382, {Int(0), Int(0), Int(4), Int(7), Int(259)});
    EXPECT_EQ(fontOf(0), 3u);
    EXPECT_EQ(fontOf(1), 7u);
    EXPECT_EQ(fontOf(2), 3u);
    EXPECT_EQ(fontOf(3), 7u);
    setFonts();
    Call(m_Holder, 8382, {Int(0), Int(0), Int(4), Int(9), Int(3)});
    EXPECT_EQ(fontOf(0), 9u);
    EXPECT_EQ(fontOf(1), 1u);
    EXPECT_EQ(fontOf(2), 9u);
    EXPECT_EQ(fontOf(3), 2u);
}

TEST_F(BuiltinTextDisplay, OffsetMovesOnlyTheFirstLetter)
{
    AI_TEXTSetString(m_Holder, 0, "abc");
    // Kept positions: no layout afterwards.
    m_Text->dst_Strings.Get()[0].uw_Flags |= TXO_C_String_KeepPositions;
    TXO_tdst_Letter* l = m_Text->dst_Letters.Get() + m_Text->dst_Strings.Get()[0].uw_First;
    const int16_t x1 = l[1].w_X, x2 = l[2].w_X;
    Call(m_Holder, 8354, Join({{Int(0), Int(0), Int(3)}, Vec(0.5f, 0.25f, 0)}));
    // 0.5 and 0.25 arrive as 320 and 120, which are 0.5 * 640 and 0.25 * 480.
    EXPECT_EQ(l[0].w_X, 320);
    EXPECT_EQ(l[0].w_Y, 120);
    EXPECT_EQ(l[1].w_X, x1);
    EXPECT_EQ(l[2].w_X, x2);
}

TEST_F(BuiltinTextDisplay, VariablesKeep31CharactersAndOnlyEight)
{
    Call(m_Holder, 8394, Join({{Int(0)}, Str("0123456789012345678901234567890123456789")}));
    EXPECT_STREQ(TXO_GetTextVariable(0), "0123456789012345678901234567890");
    AI_TEXTSetVariable(8, "no");
    // 256 cut to one byte would be 0, so variable 0 is read again to show it was not touched.
    AI_TEXTSetVariable(256, "no"); // not variable 0
    EXPECT_STREQ(TXO_GetTextVariable(0), "0123456789012345678901234567890");
    Call(m_Holder, 8395, {Int(0), Int(1), Int('X')});
    EXPECT_EQ(TXO_GetTextVariable(0)[1], 'X');
    Call(m_Holder, 8395, {Int(0), Int(-1), Int('Y')}); // only the end is written
    EXPECT_STREQ(TXO_GetTextVariable(0), "0X23456789012345678901234567890");
}

TEST_F(BuiltinTextDisplay, KeyTableHolds64Keys)
{
    const int32_t first = Get(m_Holder, 8452, {Int(0x100)}).Int();
    EXPECT_EQ(Get(m_Holder, 8452, {Int(0x100)}).Int(), first);
    // New keys get consecutive positions: 0x101 gives 1 and 0x13F gives 63. With 0x100 that fills
    // the table, so the later 0x999 gets 0.
    for (int32_t k = 1; k < 64; k++)
        EXPECT_EQ(Get(m_Holder, 8452, {Int(0x100 + k)}).Int(), k);
    EXPECT_EQ(Get(m_Holder, 8452, {Int(0x999)}).Int(), 0);
}

// The default differs by built-in: -1 for 8357, 8364 and 8390, 0 for 8368 and a zero vector for
// 8366.
TEST_F(BuiltinTextDisplay, NoTextObjectGivesTheDefaults)
{
    OBJ_tdst_GameObject* plain = MakeInWorld();
    EXPECT_EQ(Get(plain, 8357, {Int(0)}).Int(), -1);
    EXPECT_EQ(Get(plain, 8368, {Int(0)}).Int(), 0);
    EXPECT_EQ(Get(plain, 8364, {Int(0), Int(0)}).Int(), -1);
    EXPECT_EQ(Get(plain, 8390, {Int(1), Int(0), Int(0), Int(0)}).Int(), -1);
    const Value p = Get(plain, 8366, {Int(0)});
    EXPECT_VEC_NEAR(p.Vector(), 0.0f, 0.0f, 0.0f, 0.0f);
}
} // namespace
