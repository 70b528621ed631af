// Text display objects (graphic-object type 10): letters divided into
// consecutive strings, each letter with its character, font, place, size and
// colour, each string with its flags, origin, shown range and background box.
#pragma once

#include <cstdint>

#include "GOBJtypes.h"
#include "Ptr32.h"

struct TXO_tdst_Font;
struct OBJ_tdst_GameObject;

// Letter code word.
enum : uint32_t
{
    TXO_C_Letter_Char = 0x000000FF,
    TXO_C_Letter_Font = 0x0000FF00,
    TXO_C_Letter_Class = 0x000F0000,
    TXO_C_Letter_LineEnd = 0x00400000,
    TXO_C_Letter_Flags = 0xFF000000,
    TXO_C_Letter_HalfX = 0x01000000,
    TXO_C_Letter_HalfY = 0x02000000,
    TXO_C_Letter_WholeX = 0x04000000,
    TXO_C_Letter_WholeY = 0x08000000,
    TXO_C_Letter_LeftOfLine = 0x10000000,
    TXO_C_Letter_AfterPrevious = 0x20000000,
};
inline constexpr uint32_t TXO_C_ClassSeparator = 0xF;

struct TXO_tdst_Letter
{
    uint32_t ul_Code;
    int16_t w_X;
    int16_t w_Y;
    int16_t w_W;
    int16_t w_H;
    uint32_t ul_Color; // 0xAABBGGRR
};
static_assert(sizeof(TXO_tdst_Letter) == 16);

// String flags.
enum : uint16_t
{
    TXO_C_String_AlignH = 0x0003, // 1 centred, 2 right
    TXO_C_String_AlignV = 0x000C, // 4 centred, 8 bottom
    TXO_C_String_Proportional = 0x0010,
    TXO_C_String_MeasureBox = 0x0020,
    TXO_C_String_Background = 0x0100,
    TXO_C_String_KeepPositions = 0x0200,
    TXO_C_String_Hidden = 0x0400,
    TXO_C_String_NoEffects = 0x0800,
};

struct TXO_tdst_String
{
    uint16_t uw_Flags;
    uint16_t uw_First;
    uint16_t uw_Number;
    uint16_t uw_ShownStart; // within the string
    uint16_t uw_ShownCount;
    uint16_t uw_Pad;
    float f_X, f_Y, f_Z;
    uint32_t ul_Background; // character in bits 0-7, sub-material in bits 8-15
    float f_Left, f_Right, f_Top, f_Bottom;
    float f_Border;
    uint32_t aul_BoxColor[4];
};
static_assert(sizeof(TXO_tdst_String) == 64);

// An effect animating the letters of one string while it is drawn.
struct TXO_tdst_TextEffect
{
    uint32_t aul_Word[10];
};
static_assert(sizeof(TXO_tdst_TextEffect) == 40);

inline constexpr uint8_t TXO_C_StringCapacity = 64;
inline constexpr uint8_t TXO_C_EffectCapacity = 32;

struct TXO_tdst_TextObject
{
    GOBJ_tdst_Object st_Header;
    uint32_t ul_NbLetters;
    uint8_t uc_NbStrings; // capacity
    uint8_t uc_NbEffectsMax;
    uint8_t uc_NbEffects;
    uint8_t uc_Pad;
    int16_t w_FontNumber; // -1: none
    int16_t w_Pad;
    Ptr32<TXO_tdst_Font> pst_Font;
    uint32_t ul_DrawStamp;
    int16_t w_XScale;
    int16_t w_YScale;
    Ptr32<TXO_tdst_Letter> dst_Letters;
    Ptr32<TXO_tdst_String> dst_Strings;
    TXO_tdst_TextEffect ast_Effects[TXO_C_EffectCapacity];
    Ptr32<int32_t> dl_Quads; // quad number of each letter, filled at drawing
};

// Escape kinds.
enum TXO_TextEscapes : int32_t
{
    TXO_C_Esc_None = 0,
    TXO_C_Esc_LineEnd = 1,
    TXO_C_Esc_Class = 2,
    TXO_C_Esc_Color = 3,
    TXO_C_Esc_X = 4,
    TXO_C_Esc_Y = 5,
    TXO_C_Esc_Width = 6,
    TXO_C_Esc_Height = 7,
    TXO_C_Esc_Button = 8,
    TXO_C_Esc_Font = 9,
    TXO_C_Esc_Char = 10,
    TXO_C_Esc_LeftOfLine = 11,
    TXO_C_Esc_Variable = 12,
    TXO_C_Esc_Special = 13,
};

// What one escape holds.
struct TXO_tdst_Escape
{
    int32_t l_Kind;
    uint32_t ul_Value; // integer argument, colour, character
    float f_Value;     // argument with a point
    int32_t l_Skip;    // characters after the escape that \u skips
};

TXO_tdst_TextObject* TXO_GetTextObject(const OBJ_tdst_GameObject* object);
TXO_tdst_String* TXO_GetString(TXO_tdst_TextObject* text, int32_t n);
float* TXO_GetStringOrigin(TXO_tdst_TextObject* text, int32_t n);

// Reads the escape that starts at the backslash; returns the characters it
// takes (never past the text's closing 0).
int32_t TXO_ParseEscape(const char* text, TXO_tdst_Escape* escape);
int32_t TXO_CountLetters(const char* text);
// Builds up to count letters from the first one on (never past the letter
// array); returns the number built.
int32_t TXO_BuildLetters(TXO_tdst_TextObject* text, int32_t first, const char* source, int32_t count, float width,
                         float height, uint32_t colour);

int32_t TXO_ResolvePosition(const TXO_tdst_TextObject* text, const TXO_tdst_String* string, int32_t position);
int32_t TXO_ResolveCount(const TXO_tdst_TextObject* text, const TXO_tdst_String* string, int32_t position,
                         int32_t count);

// Per-index operations on string n of an object's text object.
int32_t TXO_GetStringLetterCount(const OBJ_tdst_GameObject* object, int32_t n);
void TXO_SetStringFlags(const OBJ_tdst_GameObject* object, int32_t n, uint32_t flags);
int32_t TXO_GetStringFlags(const OBJ_tdst_GameObject* object, int32_t n);
void TXO_SetStringPosition(const OBJ_tdst_GameObject* object, int32_t n, float x, float y, float z);
void TXO_SetLettersFlags(const OBJ_tdst_GameObject* object, int32_t n, int32_t position, int32_t count, uint32_t flags);
uint32_t TXO_GetLetterFlags(const OBJ_tdst_GameObject* object, int32_t n, int32_t position);
void TXO_SetLetterChar(const OBJ_tdst_GameObject* object, int32_t n, int32_t position, uint32_t value);
uint32_t TXO_GetLetterChar(const OBJ_tdst_GameObject* object, int32_t n, int32_t position);
void TXO_SetLettersColor(const OBJ_tdst_GameObject* object, int32_t n, int32_t position, int32_t count,
                         uint32_t colour);
uint32_t TXO_GetLetterColor(const OBJ_tdst_GameObject* object, int32_t n, int32_t position);
void TXO_SetLettersAlpha(const OBJ_tdst_GameObject* object, int32_t n, int32_t position, int32_t count, uint32_t alpha);
void TXO_SetLettersColorMasked(const OBJ_tdst_GameObject* object, int32_t n, int32_t position, int32_t count,
                               uint32_t colour, uint32_t mask);
void TXO_SetLettersFont(const OBJ_tdst_GameObject* object, int32_t n, int32_t position, int32_t count, uint32_t value,
                        int32_t filter);
void TXO_SetLetterPosition(const OBJ_tdst_GameObject* object, int32_t n, int32_t position, int32_t count, float x,
                           float y, float z);
void TXO_SetLettersSize(const OBJ_tdst_GameObject* object, int32_t n, int32_t position, int32_t count, float width,
                        float height);
void TXO_UpperCaseLetters(const OBJ_tdst_GameObject* object, int32_t n, int32_t position, int32_t count);
void TXO_SetStringBackground(const OBJ_tdst_GameObject* object, int32_t n, uint32_t subMaterial, uint32_t character);
void TXO_SetStringBox(const OBJ_tdst_GameObject* object, int32_t n, float left, float top, float right, float bottom);
void TXO_SetStringBorder(const OBJ_tdst_GameObject* object, int32_t n, float border);
void TXO_SetStringBoxColor(const OBJ_tdst_GameObject* object, int32_t n, uint32_t colour);
void TXO_SetStringBoxColors(const OBJ_tdst_GameObject* object, int32_t n, uint32_t c0, uint32_t c1, uint32_t c2,
                            uint32_t c3);
// Extents in scale units: {smallest x, largest x + width}, and the box
// {x, y, x + width, y + height}; zeros for no letters.
void TXO_GetLettersExtentX(const OBJ_tdst_GameObject* object, int32_t n, int32_t position, int32_t count, int32_t* min,
                           int32_t* max);
void TXO_GetLettersBox(const OBJ_tdst_GameObject* object, int32_t n, int32_t position, int32_t count, int32_t box[4]);
// The same in screen fractions.
void TXO_GetLettersTopLeft(const OBJ_tdst_GameObject* object, int32_t n, int32_t position, int32_t count, float* x,
                           float* y);
void TXO_GetLettersBottomRight(const OBJ_tdst_GameObject* object, int32_t n, int32_t position, int32_t count, float* x,
                               float* y);
void TXO_GetLettersSize(const OBJ_tdst_GameObject* object, int32_t n, int32_t position, int32_t count, float* w,
                        float* h);

struct GEO_tdst_Object;
// Draw callback of type 10: the shown letters as textured quads, built at
// most once a frame.
void TXO_Draw(OBJ_tdst_GameObject* object);
// Where the drawing of a string's shown letters starts, in screen units:
// its origin moved by its alignment.
void TXO_StringPen(const TXO_tdst_TextObject* text, const TXO_tdst_String& string, float screenW, float screenH,
                   float* x, float* y);
// The type's load (a letter count, then that many zeroed letters) and its
// pre-draw test, which always draws.
GOBJ_tdst_Object* TXO_Load(GOBJ_tdst_Object* header, LOA_tdst_Cursor* cursor, WOR_tdst_World* world, uint32_t version);
uint32_t TXO_PreDraw(VIS_tdst_Visual* visual, GOBJ_tdst_Object** standIn);
// Runs the object's text effects over the quads of the drawn geometry.
void TXO_RunTextEffects(TXO_tdst_TextObject* text, GEO_tdst_Object* geometry);
