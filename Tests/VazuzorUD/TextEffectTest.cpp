/*
 * Runs text effects over a small hand-made geometry and compares the corner colours, the corner
 * positions and the raw words of each effect with worked values. The fixture ties letter i to quad
 * i and fixes the frame time at a quarter second, so one run is one known step. Word 0 of an
 * effect holds its kind and state, and words 5 to 9 hold its parameters and running time. Most
 * tests run effects straight on the geometry, which needs the quads reset before each run because
 * effects change them in place; the last test goes through the real draw.
 */
#include "GobjTestSupport.h"

#include <bit>
#include <cmath>
#include <vector>

#include "CLRops.h"
#include "DISdata.h"
#include "RecordingDriver.h"
#include "MATstruct.h"
#include "GEOstruct.h"
#include "Math/MATHvars.h"
#include "OBJgameobject.h"
#include "OBJstruct.h"
#include "PCClock.h"
#include "TXOedit.h"
#include "TXOfont.h"
#include "TXOeffects.h"
#include "TXOstruct.h"
#include "VISstruct.h"

namespace
{
// String 0 takes letters 0 to 3 and string 1 letters 4 and 5; the last two stay unused.
constexpr int32_t Letters = 8;
// Quad numbers as the draw leaves them: letter i drew quad i.
int32_t s_Quads[Letters];

// Effect words are plain 32-bit integers that may hold a float, so expected floats are compared by
// their bits.
uint32_t W(float f)
{
    return std::bit_cast<uint32_t>(f);
}

class TextEffects : public GobjFixture
{
protected:
    void SetUp() override
    {
        GobjFixture::SetUp();
        MATH_Init();
        // The frame clock is global. Its old value is kept here and put back in TearDown, so other
        // tests see no change.
        m_savedDt = g_PCClock.m_f_FrameSeconds;
        // Sums of 0.25 are exact in binary, which lets the tests compare running times bit for
        // bit.
        g_PCClock.m_f_FrameSeconds = 0.25f;
        // The resource's data is the letter count as four bytes, lowest first.
        const fix::Bytes count = {Letters, 0, 0, 0};
        GOBJ_tdst_Object* g = LoadGob(GOBJ_C_Type_Text, 0, count);
        m_object = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
        OBJ_pst_GetVisual(m_object)->pst_Object = GOBJ_AddRef(g);
        TXO_SetString(m_object, 0, "ABCD");
        TXO_SetString(m_object, 1, "EF");
        m_text = TXO_GetTextObject(m_object);
        for (int32_t i = 0; i < Letters; ++i)
            s_Quads[i] = i;
        // The text object only borrows this static array. TearDown must take it away again before
        // the object is removed, since it is no heap memory that could be freed.
        m_text->dl_Quads = s_Quads;
        m_geo = GEO_Create(4 * Letters, 0, 0, 4 * Letters);
        ResetQuads();
    }
    void TearDown() override
    {
        m_text->dl_Quads = nullptr;
        GOBJ_Release(&m_geo->st_Header);
        OBJ_GameObject_Remove(m_object, 0);
        TXO_CloseFontContext();
        TXO_FreeFonts();
        g_PCClock.m_f_FrameSeconds = m_savedDt;
        GobjFixture::TearDown();
    }
    // Letter i: an 8 x 10 quad at x = 10 i, corners top left, top right,
    // bottom left, bottom right, white.
    void ResetQuads()
    {
        for (int32_t i = 0; i < 4 * Letters; ++i)
        {
            // Bit 0 of the corner number picks the right side and bit 1 the bottom. Corner 7 is
            // letter 1, right and bottom: x = 10 + 8 = 18, y = 10.
            const float x = 10.0f * static_cast<float>(i / 4) + ((i & 1) ? 8.0f : 0.0f);
            m_geo->dst_Point.Get()[i] = {x, (i & 2) ? 10.0f : 0.0f, 1.0f};
            Colours()[i] = 0xFFFFFFFFu;
        }
    }
    // Quad colours start at entry 1 of the array, so the colour of corner i is entry i + 1.
    uint32_t* Colours() { return m_geo->dul_Colors.Get() + 1; }
    MATH_tdst_Vector* Points() { return m_geo->dst_Point.Get(); }
    // A count of -1 reaches to the end of the string. Gives the new effect's id, or -1 when none
    // was added.
    int32_t Add(uint32_t kind, int32_t string = 0, int32_t first = 0, int32_t count = -1)
    {
        return TXO_AddTextEffect(m_object, kind, string, first, count);
    }
    // Runs one effect for one frame and gives 1 when it has finished. It does not remove the
    // effect, so its words can still be read afterwards.
    int32_t Run(int32_t id) { return TXO_RunTextEffect(m_text, m_geo, TXO_FindTextEffect(m_text, id)); }

    float m_savedDt = 0;
    OBJ_tdst_GameObject* m_object = nullptr;
    TXO_tdst_TextObject* m_text = nullptr;
    GEO_tdst_Object* m_geo = nullptr;
};

// Ids follow one counter; removals move the last effect in; a negative id
// and the two commands of parameter -1 remove several.
TEST_F(TextEffects, IdsAndRemoval)
{
    const int32_t a = Add(TXO_C_Effect_Blink), b = Add(TXO_C_Effect_Wave, 1);
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(TXO_AddTextEffect(nullptr, 1, 0, 0, -1), -1);
    const int32_t c = Add(TXO_C_Effect_Shake, 1);
    // The effects lie in slots a, b, c. Removing a moves c into slot 0 and leaves b in slot 1, so
    // a pointer to an effect does not outlast a removal; its id does.
    TXO_RemoveTextEffect(m_object, a);
    ASSERT_EQ(m_text->uc_NbEffects, 2);
    EXPECT_EQ(m_text->ast_Effects[0].aul_Word[TXO_C_EffectWord_Id], uint32_t(c)) << "the last moved into its place";
    EXPECT_EQ(TXO_FindTextEffect(m_text, a), nullptr);
    EXPECT_EQ(TXO_FindTextEffect(m_text, b), &m_text->ast_Effects[1]);
    TXO_RemoveTextEffect(m_object, 12345);
    EXPECT_EQ(m_text->uc_NbEffects, 2) << "unknown ids are ignored";

    // Parameter -1: id 1 removes the effects of string `value`, id 0 all.
    Add(TXO_C_Effect_Blink, 0);
    // The wave and the shake are both on string 1 and go together; the blink on string 0 stays.
    TXO_SetTextEffectInt(m_object, 1, -1, 1);
    ASSERT_EQ(m_text->uc_NbEffects, 1);
    EXPECT_EQ(m_text->ast_Effects[0].aul_Word[TXO_C_EffectWord_String], 0u);
    TXO_SetTextEffectInt(m_object, 0, -1, 0);
    EXPECT_EQ(m_text->uc_NbEffects, 0);

    // Full at 32; id -5 removes every effect.
    for (int32_t i = 0; i < TXO_C_EffectCapacity; ++i)
        ASSERT_GE(Add(TXO_C_Effect_Gradient), 0);
    EXPECT_EQ(Add(TXO_C_Effect_Gradient), -1);
    TXO_RemoveTextEffect(m_object, -5);
    EXPECT_EQ(m_text->uc_NbEffects, 0);
    const int32_t d = Add(TXO_C_Effect_Gradient);
    EXPECT_GT(d, c + 32) << "ids never repeat";
}

// Parameters land in the words of their kind; others are ignored.
TEST_F(TextEffects, ParametersByKind)
{
    const int32_t blink = Add(TXO_C_Effect_Blink), wave = Add(TXO_C_Effect_Wave), grad = Add(TXO_C_Effect_Gradient);
    // Only the low byte 0x01 of 0x101 is kept. It lands in byte 2 of word 0, beside the kind, as
    // 0x10000.
    TXO_SetTextEffectInt(m_object, blink, 0, 0x101);
    TXO_SetTextEffectInt(m_object, blink, 200, 0x11);
    TXO_SetTextEffectInt(m_object, blink, 201, 0x22);
    TXO_SetTextEffectInt(m_object, blink, 400, 0x33); // not a blink parameter
    TXO_SetTextEffectFloat(m_object, blink, 250, 0.5f);
    TXO_SetTextEffectFloat(m_object, wave, 553, 2.0f);
    // Parameter 150 is the fade's duration and means nothing to a wave, so the 7 must not turn up
    // in its words.
    TXO_SetTextEffectFloat(m_object, wave, 150, 7.0f);
    TXO_SetTextEffectInt(m_object, grad, 303, 0x44);
    const TXO_tdst_TextEffect* e = TXO_FindTextEffect(m_text, blink);
    EXPECT_EQ(e->aul_Word[0], TXO_C_Effect_Blink | 0x10000u) << "byte 2 takes the low byte";
    // For a blink, parameter 250 is word 5, 200 is word 7 and 201 is word 8. Word 6 is the running
    // time, still 0.
    const std::vector<uint32_t> blinkWords(e->aul_Word + 5, e->aul_Word + 10);
    EXPECT_EQ(blinkWords, (std::vector<uint32_t>{W(0.5f), 0, 0x11, 0x22, 0}));
    const TXO_tdst_TextEffect* w = TXO_FindTextEffect(m_text, wave);
    EXPECT_EQ(std::vector<uint32_t>(w->aul_Word + 5, w->aul_Word + 10), (std::vector<uint32_t>{0, 0, 0, W(2.0f), 0}));
    EXPECT_EQ(TXO_FindTextEffect(m_text, grad)->aul_Word[8], 0x44u);
}

// Each kind on letters 1 and 2 of string 0 for one frame of 0.25 s: the
// corners of letter 1, letters 0 and 3 untouched.
TEST_F(TextEffects, EachKindOnTheLetterQuads)
{
    // Colours keep alpha in the top byte and red in the lowest.
    const uint32_t red = 0xFF0000FFu, green = 0xFF00FF00u, blue = 0xFFFF0000u, black = 0xFF000000u;
    const float halfPi = 1.5707964f;
    struct Case
    {
        const char* name;
        uint32_t kind;
        std::vector<uint32_t> params;  // words 5..9
        std::vector<uint32_t> colours; // of letter 1's corners
        float lift;                    // letter 1's y decrease
        std::vector<uint32_t> after;   // words 5..9 after the frame
        int32_t finished;
    };
    // Colours come from the time before the frame is added: a fade at 0.5 of 1 s blends by 0.5 and
    // leaves 0.75. The gradient's four colours go clockwise from top left over the box of letters
    // 1 and 2, x 10 to 28, so letter 1's right edge at 18 lies 8/18 across. The wave lifts by
    // amplitude times sine, 2 × 1 at a phase of half pi.
    const Case cases[] = {
        {"fade at half time",
         TXO_C_Effect_FadeOut,
         {W(1.0f), W(0.5f)},
         std::vector<uint32_t>(4, CLR_Blend(0xFFFFFFFFu, 0, 0.5f)),
         0,
         {W(1.0f), W(0.75f), 0, 0, 0},
         0},
        {"fade reaching its duration",
         TXO_C_Effect_FadeOut,
         {W(1.0f), W(0.75f)},
         std::vector<uint32_t>(4, CLR_Blend(0xFFFFFFFFu, 0, 0.75f)),
         0,
         {W(1.0f), W(1.0f), 0, 0, 0},
         1},
        {"blink state clear shows B",
         TXO_C_Effect_Blink,
         {W(0.5f), 0, red, green},
         {green, green, green, green},
         0,
         {W(0.5f), W(0.25f), red, green, 0},
         0},
        {"smooth blink at the period's middle shows A",
         TXO_C_Effect_Blink | TXO_C_Effect_Smooth,
         {W(0.5f), W(0.25f), red, green},
         {red, red, red, red},
         0,
         {W(0.5f), 0, red, green, 0},
         0},
        {"gradient: corners of the range's box",
         TXO_C_Effect_Gradient,
         {red, green, blue, black},
         {red, CLR_Blend(red, green, 8.f / 18), black, CLR_Blend(black, blue, 8.f / 18)},
         0,
         {red, green, blue, black, 0},
         0},
        {"colour change half way",
         TXO_C_Effect_ColorChange,
         {W(1.0f), W(0.5f), red, green},
         std::vector<uint32_t>(4, CLR_Blend(red, green, 0.5f)),
         0,
         {W(1.0f), W(0.75f), red, green, 0},
         0},
        {"wave at its crest",
         TXO_C_Effect_Wave,
         {W(2.0f), W(halfPi), 0, W(1.0f), 0},
         {},
         2.0f,
         {W(2.0f), W(halfPi), 0, W(1.0f), W(0.25f)},
         0},
        {"wave ends", TXO_C_Effect_Wave, {0, 0, 0, W(1.0f), W(0.75f)}, {}, 0, {0, 0, 0, W(1.0f), W(1.0f)}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ResetQuads();
        const int32_t id = Add(c.kind, 0, 1, 2);
        TXO_tdst_TextEffect* e = TXO_FindTextEffect(m_text, id);
        // The words are written directly, past the setters. A case with fewer than five values
        // leaves the rest at 0, as a new effect has them.
        std::copy(c.params.begin(), c.params.end(), e->aul_Word + 5);
        EXPECT_EQ(Run(id), c.finished);
        const std::vector<uint32_t> colours(Colours() + 4, Colours() + 8);
        EXPECT_EQ(colours, c.colours.empty() ? std::vector<uint32_t>(4, 0xFFFFFFFFu) : c.colours);
        // y grows downwards, so a lift makes it smaller. Top and bottom corners move alike.
        EXPECT_FLOAT_EQ(Points()[4].y, -c.lift);
        EXPECT_FLOAT_EQ(Points()[7].y, 10.0f - c.lift);
        EXPECT_EQ(std::vector<uint32_t>(e->aul_Word + 5, e->aul_Word + 10), c.after);
        // Corner 0 belongs to letter 0, corners 12 and 15 to letter 3, the neighbours on both
        // sides of the range.
        EXPECT_EQ(Colours()[0], 0xFFFFFFFFu);
        EXPECT_EQ(Colours()[15], 0xFFFFFFFFu);
        EXPECT_EQ(Points()[12].y, 0.0f);
        // A negative id clears all effects, so each case starts with none.
        TXO_RemoveTextEffect(m_object, -1);
    }
}

// A shake moves each letter as one piece, within its amplitude, less and
// less until it ends.
TEST_F(TextEffects, ShakeMovesWholeLetters)
{
    const int32_t id = Add(TXO_C_Effect_Shake, 0, 0, -1);
    TXO_tdst_TextEffect* e = TXO_FindTextEffect(m_text, id);
    // Words 5 and 6 are the largest offsets in x and y, word 7 the duration and word 8 the running
    // time.
    e->aul_Word[5] = W(4.0f);
    e->aul_Word[6] = W(3.0f);
    e->aul_Word[7] = W(1.0f);
    bool moved = false;
    ResetQuads();
    EXPECT_EQ(Run(id), 0);
    for (int32_t i = 0; i < 4; ++i)
    {
        const MATH_tdst_Vector* p = Points() + 4 * i;
        moved = moved || p[0].x != 10.0f * i;
        EXPECT_LE(std::fabs(p[0].x - 10.0f * i), 4.0f);
        EXPECT_LE(std::fabs(p[0].y), 3.0f);
        // Top left and bottom right still lie 8 and 10 apart, so both took the same offset.
        EXPECT_FLOAT_EQ(p[3].x - p[0].x, 8.0f);
        EXPECT_FLOAT_EQ(p[3].y - p[0].y, 10.0f);
    }
    EXPECT_TRUE(moved);
    EXPECT_EQ(Points()[16].x, 40.0f) << "string 1 stays";
    // At the end the offsets have shrunk to nothing.
    e->aul_Word[8] = W(1.0f);
    // The first run moved the points themselves, so they must go back before the resting place can
    // be checked.
    ResetQuads();
    EXPECT_EQ(Run(id), 1);
    EXPECT_EQ(Points()[4].x, 10.0f);
}

// Run over all effects: a fade of 1 s is gone after the frame that reaches
// 1 s; a blink of 0.5 s flips every 0.5 s and never ends; hidden strings and
// strings without effects are left alone.
TEST_F(TextEffects, RunRemovesFinishedEffects)
{
    const int32_t fade = Add(TXO_C_Effect_FadeOut);
    TXO_SetTextEffectFloat(m_object, fade, 150, 1.0f);
    const int32_t blink = Add(TXO_C_Effect_Blink, 1);
    TXO_SetTextEffectFloat(m_object, blink, 250, 0.5f);
    std::vector<uint32_t> states;
    for (int32_t frame = 1; frame <= 6; ++frame)
    {
        ResetQuads();
        TXO_RunTextEffects(m_text, m_geo);
        // Frame 4 brings the fade to 4 × 0.25 = 1 s and removes it within that same frame.
        EXPECT_EQ(TXO_FindTextEffect(m_text, fade) != nullptr, frame < 4) << frame;
        if (frame <= 4)
        {
            // Frame n blends with the time gathered before it, so frame 4, the last to show the
            // fade, uses 0.75.
            EXPECT_EQ(Colours()[0], CLR_Blend(0xFFFFFFFFu, 0, 0.25f * (frame - 1))) << frame;
        }
        // The blink state is the top byte of word 0. It flips when the time reaches 0.5 s, in
        // frames 2, 4 and 6.
        states.push_back(TXO_FindTextEffect(m_text, blink)->aul_Word[0] >> 24);
    }
    EXPECT_EQ(states, (std::vector<uint32_t>{0, 1, 1, 0, 0, 1}));

    TXO_SetStringFlags(m_object, 1, TXO_C_String_NoEffects);
    // With effects switched off for its string, the blink's running time must stand still too, not
    // just its colours.
    const uint32_t before = TXO_FindTextEffect(m_text, blink)->aul_Word[6];
    ResetQuads();
    TXO_RunTextEffects(m_text, m_geo);
    EXPECT_EQ(TXO_FindTextEffect(m_text, blink)->aul_Word[6], before);
    EXPECT_EQ(Colours()[16], 0xFFFFFFFFu);
}

// The text draw runs the effects over the quads it built, once a frame.
TEST_F(TextEffects, DrawRunsTheEffects)
{
    DISP_tdst_DisplayData* d = DISP_CreateDisplay();
    fix::RecordingDriver::Get().Clear();
    fix::RecordingDriver::Install(d);
    DISP_gpst_Current = d;
    MSTK_Reset(&d->st_MatrixStack, nullptr);
    d->ul_CurrentDrawMask = DISP_C_DefaultDrawMask;
    GOBJ_tdst_Object* material = GOBJ_CreateOfType(GOBJ_C_Type_Material);
    OBJ_pst_GetVisual(m_object)->pst_Material = GOBJ_AddRef(material);
    const int32_t fade = Add(TXO_C_Effect_FadeOut);
    TXO_SetTextEffectFloat(m_object, fade, 150, 0.5f);
    // The draw remembers the frame it last ran in, so the counter has to change before the effects
    // advance again.
    d->ul_FrameCounter = 1;
    TXO_Draw(m_object);
    ASSERT_NE(TXO_FindTextEffect(m_text, fade), nullptr);
    EXPECT_EQ(TXO_FindTextEffect(m_text, fade)->aul_Word[6], W(0.25f));
    EXPECT_EQ(s_Quads[0], 0) << "the letters were drawn";
    TXO_Draw(m_object);
    EXPECT_EQ(TXO_FindTextEffect(m_text, fade)->aul_Word[6], W(0.25f)) << "once a frame";
    // The second step brings the time to 0.25 + 0.25 = 0.5 s, the fade's full duration.
    d->ul_FrameCounter = 2;
    TXO_Draw(m_object);
    EXPECT_EQ(TXO_FindTextEffect(m_text, fade), nullptr) << "finished and removed";

    fix::RecordingDriver::Get().Clear();
    // The global pointer is cleared before the display is destroyed, so nothing is left pointing
    // at it.
    DISP_gpst_Current = nullptr;
    DISP_DestroyDisplay(d);
}
} // namespace
