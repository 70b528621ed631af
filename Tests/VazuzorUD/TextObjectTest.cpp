/*
 * Exercises text objects from the escaped source text to the triangles sent to the driver. A text
 * is parsed into letters that carry a code, colour, place and size; all strings of an object lie
 * one after another in a single letter array of fixed size, so an edit to one string can move or
 * cut the others. The tests read the results back through the public calls or straight from the
 * array. Text variables, the key table and the fonts are global, so the fixture clears the
 * variables before each test and frees the fonts after it.
 */
#include "GobjTestSupport.h"

#include "DISdata.h"
#include "GEOstruct.h"
#include "Math/MATHvars.h"
#include "RecordingDriver.h"
#include "MATstruct.h"
#include "OBJgameobject.h"
#include "OBJstruct.h"
#include "TXOedit.h"
#include "TXOfont.h"
#include "TXOstruct.h"
#include "TXOvars.h"
#include "VISstruct.h"

#include <string>
#include <vector>

namespace
{
class TextObjects : public GobjFixture
{
protected:
    void SetUp() override
    {
        GobjFixture::SetUp();
        TXO_ClearTextVariables();
    }
    void TearDown() override
    {
        // Tests that make an object themselves must add it to this list, or it is never removed.
        // Objects go before the fonts are freed.
        for (OBJ_tdst_GameObject* o : m_objects)
            OBJ_GameObject_Remove(o, 0);
        TXO_CloseFontContext();
        TXO_FreeFonts();
        GobjFixture::TearDown();
    }

    // A game object showing a text object of that many letters.
    OBJ_tdst_GameObject* Holder(uint32_t letters, TXO_tdst_TextObject** text = nullptr)
    {
        const fix::Bytes count = {uint8_t(letters), uint8_t(letters >> 8), uint8_t(letters >> 16),
                                  uint8_t(letters >> 24)};
        GOBJ_tdst_Object* g = LoadGob(GOBJ_C_Type_Text, 0, count);
        OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
        OBJ_pst_GetVisual(o)->pst_Object = GOBJ_AddRef(g);
        m_objects.push_back(o);
        if (text)
            *text = TXO_GetTextObject(o);
        return o;
    }
    static std::string Chars(const OBJ_tdst_GameObject* o, int32_t n)
    {
        char buffer[512];
        // The string is built from the count returned, so it does not depend on a closing zero.
        // The tests read objects of at most 64 letters, well inside the buffer.
        const int32_t c = TXO_GetLetters(o, n, 0, -1, buffer);
        return std::string(buffer, buffer + c);
    }
    std::vector<OBJ_tdst_GameObject*> m_objects;
};

// Letters built from a text: what each escape gives.
TEST_F(TextObjects, EscapesBuildTheirLetters)
{
    TXO_tdst_TextObject* t = nullptr;
    Holder(32, &t);
    TXO_SetTextVariable(3, "hi");
    struct Case
    {
        const char* text;
        std::vector<uint32_t> codes; // low 24 bits and the line-end bit
    };
    const Case cases[] = {
        {"A\\nB", {0x400041, 0x42}},
        {"A\\n\\nB", {0x400041, 0x400020, 0x42}},
        {"\nA", {0x400020, 0x41}},
        {"A\r\nB", {0x400041, 0x42}},
        {"\\a66\\\\m15\\ x", {0x42, 0xF0020, 0xF0078}},
        {"\\P3\\A", {0x341}},
        {"\\d3!", {0x68, 0x69, 0x21}},
        {"\\d2", {}},
        {"\\uCxyZ", {0xF7, 0x5A}},
        {"\\u", {0xF7}},
        {"\\u3", {0xF7}},
        {"\\d", {}},
        {"\\c", {}},
        {"\\x", {}},
        {"\\", {}},
        {"\\q", {0x71}},
    };
    for (const Case& c : cases)
    {
        // Counting and building must agree for every text, since the count decides how much room a
        // string gets.
        EXPECT_EQ(TXO_CountLetters(c.text), static_cast<int32_t>(c.codes.size())) << c.text;
        const int32_t built = TXO_BuildLetters(t, 0, c.text, 32, 0.05f, 0.05f, 0xFFFFFFFFu);
        std::vector<uint32_t> codes;
        for (int32_t i = 0; i < built; ++i)
            codes.push_back(t->dst_Letters.Get()[i].ul_Code & 0x00FFFFFFu);
        EXPECT_EQ(codes, c.codes) << c.text;
    }

    // Colour, place and size of the letters.
    ASSERT_EQ(TXO_BuildLetters(t, 0, "\\c00FF00\\AB", 32, 0.05f, 0.1f, 0xFFFFFFFFu), 2);
    // The escape replaces the whole colour passed in, the top byte included, which becomes 0.
    EXPECT_EQ(t->dst_Letters.Get()[0].ul_Color, 0x0000FF00u);
    EXPECT_EQ(t->dst_Letters.Get()[1].ul_Color, 0x0000FF00u);
    // Sizes are fractions of a 640 by 480 screen: 0.05 × 640 = 32 and 0.1 × 480 = 48.
    EXPECT_EQ(t->dst_Letters.Get()[1].w_W, 32);
    EXPECT_EQ(t->dst_Letters.Get()[1].w_H, 48);
    ASSERT_EQ(TXO_BuildLetters(t, 0, "A\\x0.5\\\\y0.25\\\\-B", 32, 0, 0, 0), 2);
    EXPECT_EQ(t->dst_Letters.Get()[0].ul_Code >> 24, 0u);
    EXPECT_EQ(t->dst_Letters.Get()[1].ul_Code >> 24, 0x30u) << "placed after the previous and left of its line";
    // The place uses the same scale: 0.5 × 640 = 320 and 0.25 × 480 = 120.
    EXPECT_EQ(t->dst_Letters.Get()[1].w_X, 320);
    EXPECT_EQ(t->dst_Letters.Get()[1].w_Y, 120);

    // Building stops at the count asked and at the letter array's end.
    EXPECT_EQ(TXO_BuildLetters(t, 0, "ABCDEF", 3, 0, 0, 0), 3);
    // Starting at letter 30 of 32 leaves room for two of the six; starting at 32 leaves none.
    EXPECT_EQ(TXO_BuildLetters(t, 30, "ABCDEF", 6, 0, 0, 0), 2);
    EXPECT_EQ(TXO_BuildLetters(t, 32, "ABCDEF", 6, 0, 0, 0), 0);
}

// Positions below -9 address the letter after the first of a class.
TEST_F(TextObjects, AddressingAndPerIndexOperations)
{
    OBJ_tdst_GameObject* o = Holder(16);
    // The letters are a and b of class 0, c and d of class 1, then the space, e and f of class 15,
    // at positions 0 to 6.
    TXO_SetString(o, 0, "ab\\m1\\cd\\m15\\ ef");
    ASSERT_EQ(Chars(o, 0), "abcd ef");
    TXO_tdst_TextObject* t = TXO_GetTextObject(o);
    TXO_tdst_String* s = TXO_GetString(t, 0);
    // Class k is written as -10 - k, so -11 is class 1. Its first letter is c at 2, which gives 3;
    // -25 is class 15 and gives 5.
    EXPECT_EQ(TXO_ResolvePosition(t, s, -11), 3) << "after the first letter of class 1";
    EXPECT_EQ(TXO_ResolvePosition(t, s, -25), 5);
    // A class with no letter gives the end of the string, as does a position past it.
    EXPECT_EQ(TXO_ResolvePosition(t, s, -12), 7) << "no letter of class 2";
    EXPECT_EQ(TXO_ResolvePosition(t, s, 40), 7);
    // As a count, the same number stops before the first letter of the class: the separator lies
    // at 4, so four letters from 0.
    EXPECT_EQ(TXO_ResolveCount(t, s, 0, -25), 4) << "up to the separator";
    EXPECT_EQ(TXO_ResolveCount(t, s, 5, 99), 2);
    // The character comes back with its font but without its class, or the d of class 1 would not
    // compare equal.
    EXPECT_EQ(TXO_GetLetterChar(o, 0, -11), uint32_t('d'));

    // Fonts by filter: 3 changes font 3 only, 259 every other font, 600 none.
    TXO_SetLettersFont(o, 0, 0, -1, 3, -1);
    TXO_SetLettersFont(o, 0, 0, 2, 5, -1);
    // The first two letters already have font 5, so the filter for font 3 passes them by and
    // changes the other five.
    TXO_SetLettersFont(o, 0, 0, -1, 7, 3);
    auto fonts = [&]
    {
        std::string f;
        for (int32_t i = 0; i < 7; ++i)
            f += char('0' + ((TXO_GetLetterChar(o, 0, i) >> 8) & 0xFF));
        return f;
    };
    EXPECT_EQ(fonts(), "5577777");
    // 259 is 256 + 3, every font but 3. The letters have fonts 5 and 7 by now, so all of them
    // change.
    TXO_SetLettersFont(o, 0, 0, -1, 1, 259);
    EXPECT_EQ(fonts(), "1111111");
    TXO_SetLettersFont(o, 0, 0, -1, 2, 600);
    EXPECT_EQ(fonts(), "1111111");

    // Only the bits set in the mask are replaced: white 0xFFFFFFFF keeps its upper half and takes
    // 0x3344 below.
    TXO_SetLettersColorMasked(o, 0, 1, 2, 0x11223344, 0x0000FFFF);
    EXPECT_EQ(TXO_GetLetterColor(o, 0, 1), 0xFFFF3344u);
    TXO_SetLettersAlpha(o, 0, 2, 1, 0x80);
    EXPECT_EQ(TXO_GetLetterColor(o, 0, 2), 0x80FF3344u);
    TXO_UpperCaseLetters(o, 0, 0, -1);
    EXPECT_EQ(TXO_GetLetterChar(o, 0, 6) & 0xFF, uint32_t('F'));
    EXPECT_EQ(TXO_GetStringLetterCount(o, 0), 7);
    // Strings are numbered 0 to 63, so 64 gives -1.
    EXPECT_EQ(TXO_GetStringLetterCount(o, 64), -1);
    // An object with no visual has no text: a query gives -1 and an edit does nothing.
    OBJ_tdst_GameObject* none = OBJ_GameObject_Create(0);
    m_objects.push_back(none);
    EXPECT_EQ(TXO_GetStringLetterCount(none, 0), -1);
    TXO_SetLettersColor(none, 0, 0, -1, 0);
}

// Strings share the letter array: growing one moves the later ones, and a
// full array cuts the last.
TEST_F(TextObjects, StringsResizeInsertAndDelete)
{
    OBJ_tdst_GameObject* o = Holder(10);
    TXO_SetString(o, 0, "abc");
    TXO_SetString(o, 1, "XYZ");
    TXO_SetString(o, 2, "12");
    // 5 + 3 + 2 letters fill the array of 10 exactly, so the later strings move but lose nothing.
    TXO_SetString(o, 0, "abcde");
    EXPECT_EQ(Chars(o, 0), "abcde");
    EXPECT_EQ(Chars(o, 1), "XYZ");
    EXPECT_EQ(Chars(o, 2), "12");
    // 7 + 3 letters use all 10, so the last string is cut to nothing.
    TXO_SetString(o, 0, "abcdefg");
    EXPECT_EQ(Chars(o, 1), "XYZ");
    EXPECT_EQ(Chars(o, 2), "") << "no letter left for it";
    // Shortening string 1 frees two letters, but those cut from string 2 do not come back.
    TXO_SetString(o, 1, "X");
    EXPECT_EQ(Chars(o, 0), "abcdefg");
    EXPECT_EQ(Chars(o, 2), "");
    EXPECT_EQ(TXO_GetStringLetterCount(o, 1), 1);

    // Inserting into an empty string takes colour -1; appending the colour
    // of the last letter; elsewhere that of the letter inserted before.
    TXO_SetString(o, 0, "ab");
    TXO_SetLettersColor(o, 0, 0, 1, 0x11);
    TXO_SetLettersColor(o, 0, 1, 1, 0x22);
    // Q goes in front of b and takes its colour, 0x22. Position 99 is clipped to the end, so Z is
    // appended, also with b's colour.
    TXO_InsertString(o, 0, 1, "Q");
    TXO_InsertString(o, 0, 99, "Z");
    EXPECT_EQ(Chars(o, 0), "aQbZ");
    EXPECT_EQ(TXO_GetLetterColor(o, 0, 1), 0x22u);
    EXPECT_EQ(TXO_GetLetterColor(o, 0, 3), 0x22u);
    EXPECT_EQ(Chars(o, 1), "X");
    TXO_SetString(o, 3, "");
    TXO_InsertInt(o, 3, 0, -42);
    EXPECT_EQ(Chars(o, 3), "-42");
    EXPECT_EQ(TXO_GetLetterColor(o, 3, 0), 0xFFFFFFFFu);

    // Two letters from position 1 are Q and b. The later strings close up behind and keep their
    // text.
    TXO_DeleteLetters(o, 0, 1, 2);
    EXPECT_EQ(Chars(o, 0), "aZ");
    EXPECT_EQ(Chars(o, 1), "X");
    EXPECT_EQ(Chars(o, 3), "-42");
    TXO_InsertString(o, 0, 0, "");
    TXO_InsertString(o, 0, 0, nullptr);
    EXPECT_EQ(Chars(o, 0), "aZ");
}

// The count of decimals is an argument of the format, clipped to 9.
TEST_F(TextObjects, NumbersAndTextVariables)
{
    OBJ_tdst_GameObject* o = Holder(64);
    TXO_SetStringFloat(o, 0, 2.5f, 2);
    EXPECT_EQ(Chars(o, 0), "2.50");
    TXO_SetStringFloat(o, 0, 2.5f, 0);
    char zero[16];
    // 2.5 lies halfway between 2 and 3, so the C library's own rounding supplies the expected
    // text.
    std::snprintf(zero, sizeof zero, "%.0f", 2.5);
    EXPECT_EQ(Chars(o, 0), zero);
    TXO_SetStringFloat(o, 0, 2.5f, 62);
    EXPECT_EQ(Chars(o, 0), "2.500000000");
    TXO_SetStringFloat(o, 0, 2.5f, -4);
    EXPECT_EQ(Chars(o, 0), zero);
    // 1.25 is exact in binary and ties to the even digit, giving 1.2. It goes in front of the old
    // text.
    TXO_InsertFloat(o, 0, 0, 1.25f, 1);
    EXPECT_EQ(Chars(o, 0), std::string("1.2") + zero);

    const std::string forty(40, 'v');
    TXO_SetTextVariable(3, forty.c_str());
    // A variable keeps 31 characters; a longer text is cut.
    EXPECT_EQ(std::string(TXO_GetTextVariable(3)), forty.substr(0, 31));
    EXPECT_EQ(TXO_GetTextVariableLength(3), 31);
    // Only the low byte of the number counts, so 0x103 is variable 3. There are none from 8 up.
    TXO_SetTextVariable(0x103, "low byte");
    EXPECT_STREQ(TXO_GetTextVariable(3), "low byte");
    TXO_SetTextVariable(8, "none");
    EXPECT_EQ(TXO_GetTextVariable(8), nullptr);
    EXPECT_EQ(TXO_GetTextVariableLength(8), 0);
    TXO_SetTextVariableChar(3, 1, 'O');
    // Position 40 lies beyond the text and is ignored.
    TXO_SetTextVariableChar(3, 40, 'Q');
    EXPECT_STREQ(TXO_GetTextVariable(3), "lOw byte");

    TXO_ClearKeyTable();
    EXPECT_EQ(TXO_AddKey(0xA0), 0);
    EXPECT_EQ(TXO_AddKey(0xA1), 1);
    // A key already in the table gives back its old index and takes no new place.
    EXPECT_EQ(TXO_AddKey(0xA0), 0);
    for (uint32_t k = 2; k < TXO_C_MaxKeys; ++k)
        TXO_AddKey(0xB0 + k);
    EXPECT_EQ(TXO_AddKey(0xFFFF), 0) << "full";
}

TEST_F(TextObjects, LinesWordsAndLayout)
{
    OBJ_tdst_GameObject* o = Holder(64);
    TXO_SetString(o, 0, "ab\\ncde\\nf");
    TXO_tdst_TextObject* t = TXO_GetTextObject(o);
    const TXO_tdst_String* s = TXO_GetString(t, 0);
    // The line ends sit on b and e, so the lines have 2, 3 and 1 letters. Line -1 asks for the
    // longest.
    EXPECT_EQ(TXO_CountLines(o, 0, 0, -1), 3);
    EXPECT_EQ(TXO_GetLineLength(t, 0, 1), 3);
    EXPECT_EQ(TXO_GetLineLength(t, 0, 2), 1);
    EXPECT_EQ(TXO_GetLineLength(t, 0, 3), 0);
    EXPECT_EQ(TXO_GetLineLength(t, 0, -1), 3);
    TXO_ShowLines(o, 0, 1, 1);
    EXPECT_EQ(s->uw_ShownStart, 2);
    EXPECT_EQ(s->uw_ShownCount, 3);
    TXO_ShowLines(o, 0, 5, 1);
    EXPECT_EQ(s->uw_ShownStart, 2) << "fewer line ends: nothing changes";

    // Lines start at the line start x, below the tallest letter so far.
    const TXO_tdst_Letter* l = t->dst_Letters.Get() + s->uw_First;
    // A letter here is 32 wide and 24 tall. The second stands at 32, and each new line goes back
    // to 0 and 24 further down.
    EXPECT_EQ(l[1].w_X, 32);
    EXPECT_EQ(l[2].w_X, 0);
    EXPECT_EQ(l[2].w_Y, 24);
    EXPECT_EQ(l[5].w_Y, 48);

    TXO_SetString(o, 1, "one\\m15\\ \\m0\\two\\m15\\ \\m0\\three");
    const TXO_tdst_String* w = TXO_GetString(t, 1);
    // The separators lie at 3 and 7. Word 1 is shown from 3 through 6, four letters; word 0 has no
    // separator in front and takes three.
    TXO_ShowWords(o, 1, 1, 1);
    EXPECT_EQ(w->uw_ShownStart, 3);
    EXPECT_EQ(w->uw_ShownCount, 4) << "the separator, then the word without its closing separator";
    TXO_ShowWords(o, 1, 0, 1);
    EXPECT_EQ(w->uw_ShownStart, 0);
    EXPECT_EQ(w->uw_ShownCount, 3);
    // Two separators cut the string into three pieces, and the pieces are what is counted.
    EXPECT_EQ(TXO_CountClass(o, 1, 0, -1, 15), 3);
    TXO_SetShownRange(o, 1, 4, 3);
    EXPECT_EQ(w->uw_ShownStart, 4);
    EXPECT_EQ(w->uw_ShownCount, 3);
}

// Two triangles a letter: an element of 7 triangles takes 3 letters.
TEST_F(TextObjects, MeshTextFillsTheUVsOfTwoTrianglesALetter)
{
    // Seven triangles have 21 corners. Each gets a UV of its own, so writing one corner cannot
    // change another.
    GEO_tdst_Object* geo = GEO_Create(3, 21, 1, 0);
    GEO_tdst_Element& el = geo->dst_Element.Get()[0];
    // The count must be set before the triangles are allocated, as the allocation gets nothing but
    // the element to take its size from.
    el.l_NbTriangles = 7;
    GEO_AllocTriangles(&el);
    for (int k = 0; k < 7; ++k)
        for (int c = 0; c < 3; ++c)
            el.dst_Triangles.Get()[k].auw_UV[c] = static_cast<uint16_t>(3 * k + c);
    for (int i = 0; i < 21; ++i)
        geo->dst_UV.Get()[i] = {9.0f, 9.0f};
    GOBJ_tdst_Object* material = GOBJ_CreateOfType(GOBJ_C_Type_Material);
    TXO_tdst_Font* font = TXO_GetFontOfMaterial(material, 0);
    // The glyph table starts at the space, character 32. The values are left, right, top and
    // bottom.
    font->ast_Glyph['A' - 32] = {0.1f, 0.2f, 0.3f, 0.4f};

    OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
    m_objects.push_back(o);
    OBJ_pst_GetVisual(o)->pst_Object = GOBJ_AddRef(&geo->st_Header);
    OBJ_pst_GetVisual(o)->pst_Material = GOBJ_AddRef(material);
    // The font number of the text becomes the element's sub-material. Five letters are given, but
    // only three fit.
    TXO_SetMeshTextAll(o, "\\P2\\AAAAA");
    EXPECT_EQ(el.l_SubMaterial, 2);
    const GEO_tdst_UV* uv = geo->dst_UV.Get();
    for (int k = 0; k < 3; ++k)
    {
        // The two triangles share the corners right bottom and left top, the diagonal of the
        // glyph.
        const GEO_tdst_UV want[6] = {{0.1f, 0.4f}, {0.1f, 0.3f}, {0.2f, 0.4f},
                                     {0.2f, 0.4f}, {0.1f, 0.3f}, {0.2f, 0.3f}};
        for (int c = 0; c < 6; ++c)
        {
            EXPECT_FLOAT_EQ(uv[6 * k + c].fU, want[c].fU) << k << " " << c;
            EXPECT_FLOAT_EQ(uv[6 * k + c].fV, want[c].fV) << k << " " << c;
        }
    }
    for (int i = 18; i < 21; ++i)
        EXPECT_EQ(uv[i].fU + uv[i].fV, 0.0f) << "the seventh triangle is cleared";
    TXO_SetMeshText(o, "A", 0);
    // The UVs of unused triangles are set to 0, so the 0.1 written before is gone.
    EXPECT_EQ(uv[0].fU, 0.0f) << "max letters 0 writes none";
}

// The letter count of a text-object resource cannot ask for more than 16-bit
// fields address.
TEST_F(TextObjects, LoadReadsTheLetterCountClipped)
{
    TXO_tdst_TextObject* t = nullptr;
    Holder(3, &t);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->ul_NbLetters, 3u);
    EXPECT_EQ(t->uc_NbStrings, 64);
    EXPECT_EQ(t->uc_NbEffectsMax, 32);
    EXPECT_EQ(t->w_FontNumber, -1);
    // 640 by 480 is the scale until a draw replaces it with the camera's screen size.
    EXPECT_EQ(t->w_XScale, 640);
    EXPECT_EQ(t->w_YScale, 480);
    TXO_tdst_TextObject* big = nullptr;
    Holder(0xFFFFFFFFu, &big);
    EXPECT_EQ(big->ul_NbLetters, 0xFFFFu);
    TXO_tdst_TextObject* empty = nullptr;
    // With no letters there is no letter array, and asking for a string gives null.
    Holder(0, &empty);
    EXPECT_EQ(empty->dst_Letters.Get(), nullptr);
    EXPECT_EQ(TXO_GetString(empty, 0), nullptr);
}

// Alignment moves the pen by the string's box, or by its letters' extent
// when asked to measure it or when the string has no box: a string centred
// on its origin alone is centred on it.
TEST_F(TextObjects, AlignmentMovesThePenByTheBoxOrTheLettersExtent)
{
    OBJ_tdst_GameObject* o = Holder(16);
    TXO_tdst_TextObject* t = TXO_GetTextObject(o);
    TXO_SetString(o, 0, "ABCD");
    TXO_SetStringPosition(o, 0, 0.5f, 0.25f, 0.0f);
    int32_t box[4] = {};
    TXO_GetLettersBox(o, 0, 0, -1, box);
    const float w = float(box[2] - box[0]), h = float(box[3] - box[1]);
    ASSERT_GT(w, 0.0f);
    ASSERT_GT(h, 0.0f);
    // Positions are fractions of the screen: x0 = 320 and y0 = 120.
    const float x0 = 0.5f * 640, y0 = 0.25f * 480;
    struct Case
    {
        uint32_t flags;
        float box[4]; // left, top, right, bottom
        float x, y;
    };
    // Flag 1 centres and 2 aligns right; 4 centres and 8 aligns bottom in y; 0x20 measures the
    // letters even when there is a box. The box of 0.2 by 0.1 is 128 by 48, so centring moves the
    // pen by 64 and 24, to 256 and 96.
    const Case cases[] = {
        {0, {}, x0, y0},
        {1, {}, x0 - w / 2, y0},
        {2, {}, x0 - w, y0},
        {4, {}, x0, y0 - h / 2},
        {8, {}, x0, y0 - h},
        {5, {}, x0 - w / 2, y0 - h / 2},
        // A box of its own: its size, not the letters'.
        {5, {-0.1f, -0.05f, 0.1f, 0.05f}, x0 - 0.1f * 640, y0 - 0.05f * 480},
        {0x20 | 5, {-0.1f, -0.05f, 0.1f, 0.05f}, x0 - w / 2, y0 - h / 2},
    };
    for (const Case& c : cases)
    {
        // A box of four zeros counts as no box.
        TXO_SetStringBox(o, 0, c.box[0], c.box[1], c.box[2], c.box[3]);
        TXO_SetStringFlags(o, 0, c.flags);
        float x = 0.0f, y = 0.0f;
        TXO_StringPen(t, *TXO_GetString(t, 0), 640, 480, &x, &y);
        EXPECT_FLOAT_EQ(x, c.x) << "flags " << c.flags << ", box right " << c.box[2];
        EXPECT_FLOAT_EQ(y, c.y) << "flags " << c.flags << ", box right " << c.box[2];
    }
}

// Shown letters become two triangles each, once a frame; hidden strings
// and letters outside the shown range add none.
TEST_F(TextObjects, DrawBuildsTheShownLettersOnceAFrame)
{
    MATH_Init();
    DISP_tdst_DisplayData* d = DISP_CreateDisplay();
    fix::RecordingDriver::Get().Clear();
    fix::RecordingDriver::Install(d);
    DISP_gpst_Current = d;
    MSTK_Reset(&d->st_MatrixStack, nullptr);
    d->ul_CurrentDrawMask = DISP_C_DefaultDrawMask;
    d->st_Camera.f_ScreenWidth = 800;
    d->st_Camera.f_ScreenHeight = 600;
    int32_t triangles = 0;
    // Slot 10 is the driver call that draws an element, and its first argument is that element.
    // The sum grows over all draws of the test.
    fix::RecordingDriver::Get().onCall = [&](const fix::DriverCall& c)
    {
        if (c.slot == 10)
            triangles += reinterpret_cast<const GEO_tdst_Element*>(c.args[0])->l_NbTriangles;
    };

    OBJ_tdst_GameObject* o = Holder(16);
    GOBJ_tdst_Object* material = GOBJ_CreateOfType(GOBJ_C_Type_Material);
    OBJ_pst_GetVisual(o)->pst_Material = GOBJ_AddRef(material);
    TXO_SetString(o, 0, "ABCD");
    TXO_SetString(o, 1, "EFG");
    TXO_SetStringFlags(o, 1, TXO_C_String_Hidden);
    TXO_SetShownRange(o, 0, 1, 2);
    TXO_tdst_TextObject* t = TXO_GetTextObject(o);

    d->ul_FrameCounter = 7;
    TXO_Draw(o);
    EXPECT_EQ(t->ul_DrawStamp, 7u);
    // The draw takes over the camera's width of 800 in place of the 640 set at load.
    EXPECT_EQ(t->w_XScale, 800);
    const int32_t* q = t->dl_Quads.Get();
    ASSERT_NE(q, nullptr);
    // Quads are numbered by letters drawn, not by place in the array. B and C get 0 and 1; A and
    // D, outside the shown range, and the hidden string get -1.
    EXPECT_EQ(std::vector<int32_t>(q, q + 7), (std::vector<int32_t>{-1, 0, 1, -1, -1, -1, -1}));
    EXPECT_EQ(triangles, 4);
    const size_t calls = fix::RecordingDriver::Get().calls.size();
    TXO_Draw(o);
    EXPECT_EQ(fix::RecordingDriver::Get().calls.size(), calls) << "drawn once a frame";
    // A new frame number lets the same text draw again: 4 + 4 = 8 triangles.
    d->ul_FrameCounter = 8;
    TXO_Draw(o);
    EXPECT_EQ(triangles, 8);
    // Each draw must pop as many matrices as it pushed.
    EXPECT_EQ(d->st_MatrixStack.uw_Depth, 0);

    fix::RecordingDriver::Get().Clear();
    DISP_gpst_Current = nullptr;
    DISP_DestroyDisplay(d);
}
} // namespace
