// Text-display built-ins: each hands its arguments to one operation of the
// target's text object.
#include "AIfunctions_txo.h"

#include "AIfunctions.h"
#include "AIfunctions_eval.h"
#include "AIfunctions_list.h"
#include "AIfunctions_txt.h"

#include "TXOedit.h"
#include "TXOeffects.h"
#include "TXOstruct.h"
#include "TXOvars.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// Script text calls are passed to the text layer once TextOf has found a text object on the
// target. A null target or one without text makes setters do nothing, while getters answer a
// default: 0 for flags, counts and colours, -1 for lengths and new effect ids, a zero vector for
// positions and sizes. Signed script integers are cast to unsigned where the text layer wants
// bits. The text variables, mesh texts and keys skip this lookup, as they do not work on a
// target's text object.
TXO_tdst_TextObject* TextOf(const OBJ_tdst_GameObject* o)
{
    return o ? TXO_GetTextObject(o) : nullptr;
}

// Text measures are flat, so z is always 0.
void Vec(float x, float y, MATH_tdst_Vector* out)
{
    *out = {x, y, 0.0f};
}
} // namespace

void AI_TEXTSetString(OBJ_tdst_GameObject* o, int32_t string, const char* text)
{
    // A null text leaves the string as it is; it does not clear it. An empty text is still passed
    // on.
    if (text && TextOf(o))
        TXO_SetString(o, string, text);
}

void AI_TEXTInsertString(OBJ_tdst_GameObject* o, int32_t string, int32_t position, const char* text)
{
    if (text && TextOf(o))
        TXO_InsertString(o, string, position, text);
}

void AI_TEXTSetFloat(OBJ_tdst_GameObject* o, int32_t string, float value, int32_t decimals)
{
    if (TextOf(o))
        TXO_SetStringFloat(o, string, value, decimals);
}

void AI_TEXTInsertFloat(OBJ_tdst_GameObject* o, int32_t string, int32_t position, float value, int32_t decimals)
{
    if (TextOf(o))
        TXO_InsertFloat(o, string, position, value, decimals);
}

void AI_TEXTInsertInt(OBJ_tdst_GameObject* o, int32_t string, int32_t position, int32_t value)
{
    if (TextOf(o))
        TXO_InsertInt(o, string, position, value);
}

void AI_TEXTClearStrings(OBJ_tdst_GameObject* o)
{
    if (TextOf(o))
        TXO_ClearObjectStrings(o);
}

void AI_TEXTDeleteLetters(OBJ_tdst_GameObject* o, int32_t string, int32_t first, int32_t count)
{
    if (TextOf(o))
        TXO_DeleteLetters(o, string, first, count);
}

void AI_TEXTSetStringPosition(OBJ_tdst_GameObject* o, int32_t string, const MATH_tdst_Vector* p)
{
    // The vector is read only once a text object is found, and must then not be null.
    if (TextOf(o))
        TXO_SetStringPosition(o, string, p->x, p->y, p->z);
}

// The output is written in every case, so callers need not set it beforehand, but a zero vector
// may also be a real origin.
void AI_TEXTGetStringPosition(OBJ_tdst_GameObject* o, int32_t string, MATH_tdst_Vector* out)
{
    // An index past the strings reads as the origin too.
    const float* p = TextOf(o) ? TXO_GetStringOrigin(TextOf(o), string) : nullptr;
    *out = p ? MATH_tdst_Vector{p[0], p[1], p[2]} : MATH_tdst_Vector{0.0f, 0.0f, 0.0f};
}

void AI_TEXTSetStringValue(OBJ_tdst_GameObject* o, int32_t string, int32_t value)
{
    // The value becomes the string's flags as raw bits, so -1 sets all 32 of them.
    if (TextOf(o))
        TXO_SetStringFlags(o, string, static_cast<uint32_t>(value));
}

int32_t AI_TEXTGetStringValue(OBJ_tdst_GameObject* o, int32_t string)
{
    return TextOf(o) ? TXO_GetStringFlags(o, string) : 0;
}

int32_t AI_TEXTGetStringLength(OBJ_tdst_GameObject* o, int32_t string)
{
    // Here -1 means there is no text object, so test for a negative before using the result as a
    // length.
    return TextOf(o) ? TXO_GetStringLetterCount(o, string) : -1;
}

int32_t AI_TEXTGetWordLength(OBJ_tdst_GameObject* o, int32_t string, int32_t word)
{
    // The word number is handed to the text layer as a line number: the length returned is that of
    // a line. This call also takes the text object itself, not the game object.
    TXO_tdst_TextObject* t = TextOf(o);
    return t ? TXO_GetLineLength(t, string, word) : -1;
}

int32_t AI_TEXTCountWords(OBJ_tdst_GameObject* o, int32_t string, int32_t first, int32_t count)
{
    // Counts lines in the text layer's terms, despite the name.
    return TextOf(o) ? TXO_CountLines(o, string, first, count) : 0;
}

int32_t AI_TEXTCountLettersOfKind(OBJ_tdst_GameObject* o, int32_t string, int32_t first, int32_t count, int32_t kind)
{
    return TextOf(o) ? TXO_CountClass(o, string, first, count, static_cast<uint32_t>(kind)) : 0;
}

void AI_TEXTShowWords(OBJ_tdst_GameObject* o, int32_t string, int32_t first, int32_t count)
{
    if (TextOf(o))
        TXO_ShowWords(o, string, first, count);
}

void AI_TEXTShowLines(OBJ_tdst_GameObject* o, int32_t string, int32_t first, int32_t count)
{
    if (TextOf(o))
        TXO_ShowLines(o, string, first, count);
}

void AI_TEXTShowLetters(OBJ_tdst_GameObject* o, int32_t string, int32_t first, int32_t count)
{
    // The letters are given to the text layer as the string's shown range.
    if (TextOf(o))
        TXO_SetShownRange(o, string, first, count);
}

void AI_TEXTGetLettersStart(OBJ_tdst_GameObject* o, int32_t string, int32_t first, int32_t count,
                            MATH_tdst_Vector* out)
{
    // Starting from zero gives a defined result when there is no text object, since the output is
    // written either way.
    float x = 0.0f, y = 0.0f;
    if (TextOf(o))
        TXO_GetLettersTopLeft(o, string, first, count, &x, &y);
    Vec(x, y, out);
}

void AI_TEXTGetLettersEnd(OBJ_tdst_GameObject* o, int32_t string, int32_t first, int32_t count, MATH_tdst_Vector* out)
{
    // The bottom right corner, with the same zero default as the start.
    float x = 0.0f, y = 0.0f;
    if (TextOf(o))
        TXO_GetLettersBottomRight(o, string, first, count, &x, &y);
    Vec(x, y, out);
}

void AI_TEXTGetLettersSize(OBJ_tdst_GameObject* o, int32_t string, int32_t first, int32_t count, MATH_tdst_Vector* out)
{
    float w = 0.0f, h = 0.0f;
    if (TextOf(o))
        TXO_GetLettersSize(o, string, first, count, &w, &h);
    // The measured size may come back negative, so the signs are dropped: -12 by 5 is returned as
    // (12, 5, 0).
    Vec(w < 0.0f ? -w : w, h < 0.0f ? -h : h, out);
}

void AI_TEXTSetLettersColor(OBJ_tdst_GameObject* o, int32_t string, int32_t first, int32_t count, int32_t colour)
{
    if (TextOf(o))
        TXO_SetLettersColor(o, string, first, count, static_cast<uint32_t>(colour));
}

void AI_TEXTSetLettersAlpha(OBJ_tdst_GameObject* o, int32_t string, int32_t first, int32_t count, int32_t alpha)
{
    // The alpha is passed on without a range check here; a negative value arrives as a large
    // unsigned one.
    if (TextOf(o))
        TXO_SetLettersAlpha(o, string, first, count, static_cast<uint32_t>(alpha));
}

void AI_TEXTSetLettersColorMasked(OBJ_tdst_GameObject* o, int32_t string, int32_t first, int32_t count,
                                  int32_t colour, int32_t mask)
{
    if (TextOf(o))
        TXO_SetLettersColorMasked(o, string, first, count, static_cast<uint32_t>(colour), static_cast<uint32_t>(mask));
}

// The last argument is not read. The colour is returned as signed bits, so 0xFF000000 reads as
// -16777216; compare bits, not size.
int32_t AI_TEXTGetLetterColor(OBJ_tdst_GameObject* o, int32_t string, int32_t letter, uint32_t)
{
    return TextOf(o) ? static_cast<int32_t>(TXO_GetLetterColor(o, string, letter)) : 0;
}

void AI_TEXTSetLettersFont(OBJ_tdst_GameObject* o, int32_t string, int32_t first, int32_t count, int32_t font,
                           int32_t filter)
{
    if (TextOf(o))
        TXO_SetLettersFont(o, string, first, count, static_cast<uint32_t>(font), filter);
}

void AI_TEXTSetLetterCode(OBJ_tdst_GameObject* o, int32_t string, int32_t letter, int32_t code)
{
    if (TextOf(o))
        TXO_SetLetterChar(o, string, letter, static_cast<uint32_t>(code));
}

int32_t AI_TEXTGetLetterCode(OBJ_tdst_GameObject* o, int32_t string, int32_t letter)
{
    return TextOf(o) ? static_cast<int32_t>(TXO_GetLetterChar(o, string, letter)) : 0;
}

void AI_TEXTSetLettersTag(OBJ_tdst_GameObject* o, int32_t string, int32_t first, int32_t count, int32_t tag)
{
    // The tag is stored as the letters' flags, the same field that AI_TEXTGetLetterTag reads back.
    if (TextOf(o))
        TXO_SetLettersFlags(o, string, first, count, static_cast<uint32_t>(tag));
}

int32_t AI_TEXTGetLetterTag(OBJ_tdst_GameObject* o, int32_t string, int32_t letter)
{
    return TextOf(o) ? static_cast<int32_t>(TXO_GetLetterFlags(o, string, letter)) : 0;
}

void AI_TEXTToUpperCase(OBJ_tdst_GameObject* o, int32_t string, int32_t first, int32_t count)
{
    if (TextOf(o))
        TXO_UpperCaseLetters(o, string, first, count);
}

void AI_TEXTSetLetterOffset(OBJ_tdst_GameObject* o, int32_t string, int32_t first, int32_t count,
                            const MATH_tdst_Vector* offset)
{
    // Despite the singular name this acts on a range of letters, and all three components of the
    // offset are used.
    if (TextOf(o))
        TXO_SetLetterPosition(o, string, first, count, offset->x, offset->y, offset->z);
}

void AI_TEXTSetLettersSize(OBJ_tdst_GameObject* o, int32_t string, int32_t first, int32_t count,
                           const MATH_tdst_Vector* size)
{
    // Only x and y count as the size; z is ignored.
    if (TextOf(o))
        TXO_SetLettersSize(o, string, first, count, size->x, size->y);
}

void AI_TEXTSetStringBytes(OBJ_tdst_GameObject* o, int32_t string, int32_t high, int32_t low)
{
    // Each value is cut to its low byte before it goes to the string's background, so 0x1FF and -1
    // both arrive as 255.
    if (TextOf(o))
        TXO_SetStringBackground(o, string, static_cast<uint32_t>(high) & 0xFF, static_cast<uint32_t>(low) & 0xFF);
}

void AI_TEXTSetStringFrame(OBJ_tdst_GameObject* o, int32_t string, const MATH_tdst_Vector* a,
                           const MATH_tdst_Vector* b)
{
    // The box is given as a's x and y followed by b's; neither z is used.
    if (TextOf(o))
        TXO_SetStringBox(o, string, a->x, a->y, b->x, b->y);
}

void AI_TEXTSetStringFloat(OBJ_tdst_GameObject* o, int32_t string, float value)
{
    // The number sets the string's border.
    if (TextOf(o))
        TXO_SetStringBorder(o, string, value);
}

void AI_TEXTSetStringValues(OBJ_tdst_GameObject* o, int32_t string, int32_t value)
{
    // One colour for the string's box; the form below takes four, passed in the order given.
    if (TextOf(o))
        TXO_SetStringBoxColor(o, string, static_cast<uint32_t>(value));
}

void AI_TEXTSetStringValues4(OBJ_tdst_GameObject* o, int32_t string, int32_t a, int32_t b, int32_t c, int32_t d)
{
    if (TextOf(o))
        TXO_SetStringBoxColors(o, string, static_cast<uint32_t>(a), static_cast<uint32_t>(b),
                               static_cast<uint32_t>(c), static_cast<uint32_t>(d));
}

void AI_TEXTCopyLettersToText(OBJ_tdst_GameObject* o, int32_t string, int32_t first, int32_t count,
                              const AI_tdst_TextRef* text)
{
    // The count must be positive before it sizes the buffer, because a negative one would turn
    // into a huge unsigned size. The reference is read only after the text object is found.
    if (!TextOf(o) || text->ul_Key == AI_C_TextNone || count <= 0)
        return;
    // The entry's characters are written over in place; never past its own end.
    char* entry = const_cast<char*>(AI_TXTGetString(text));
    if (!entry)
        return;
    // Sized for the full count, which is also the limit given to the text layer for the letters it
    // writes.
    std::vector<char> letters(static_cast<size_t>(count));
    const int32_t n = TXO_GetLetters(o, string, first, count, letters.data());
    // The room is the entry's present length without its terminator, so the terminator survives
    // and the entry never grows. Writing ABC over HELLO gives ABCLO, while eight letters would be
    // cut to the first five.
    const size_t room = std::strlen(entry);
    // A zero or negative letter count copies nothing.
    std::memcpy(entry, letters.data(), std::min(room, static_cast<size_t>(n > 0 ? n : 0)));
}

int32_t AI_TEXTAddEffect(OBJ_tdst_GameObject* o, int32_t kind, int32_t value1, int32_t value2, int32_t value3)
{
    // Keep the id returned: the removal and parameter calls below name the effect by it.
    return TextOf(o) ? TXO_AddTextEffect(o, static_cast<uint32_t>(kind), value1, value2, value3) : -1;
}

void AI_TEXTRemoveEffect(OBJ_tdst_GameObject* o, int32_t id)
{
    if (TextOf(o))
        TXO_RemoveTextEffect(o, id);
}

void AI_TEXTSetEffectInt(OBJ_tdst_GameObject* o, int32_t id, int32_t parameter, int32_t value)
{
    if (TextOf(o))
        TXO_SetTextEffectInt(o, id, parameter, value);
}

void AI_TEXTSetEffectFloat(OBJ_tdst_GameObject* o, int32_t id, int32_t parameter, float value)
{
    if (TextOf(o))
        TXO_SetTextEffectFloat(o, id, parameter, value);
}

void AI_TEXTSetVariable(int32_t variable, const char* text)
{
    // Checked here: the text layer keeps only the low byte of the number.
    if (variable >= 0 && variable < static_cast<int32_t>(TXO_C_NbTextVariables))
        TXO_SetTextVariable(static_cast<uint32_t>(variable), text);
}

void AI_TEXTSetVariableChar(int32_t variable, int32_t position, int32_t character)
{
    // The character is narrowed to its low byte, so 321 is stored as 65. Positions up to 30 pass
    // unchanged, while -1 and 31 both become 31.
    if (variable >= 0 && variable < static_cast<int32_t>(TXO_C_NbTextVariables))
        // A position outside 0-30 only ends the variable (the text layer would wrap it).
        TXO_SetTextVariableChar(static_cast<uint32_t>(variable),
                                position >= 0 && position < 31 ? static_cast<uint32_t>(position) : 31u,
                                static_cast<char>(character));
}

void AI_TEXTSetMeshText(OBJ_tdst_GameObject* mesh, const char* text)
{
    TXO_SetMeshTextAll(mesh, text);
}

void AI_TEXTSetMeshTextN(OBJ_tdst_GameObject* mesh, const char* text, int32_t limit)
{
    // Every negative limit is turned into -1, so -5 and -1 act alike; 0 stays 0.
    TXO_SetMeshText(mesh, text, limit < 0 ? -1 : limit);
}

int32_t AI_TEXTRegisterKey(int32_t key)
{
    // Returns the text layer's answer unchanged.
    return TXO_AddKey(static_cast<uint32_t>(key));
}

// Expanded after the definitions above, so the list can refer to them directly.
AI_FUNCTIONS_TXO(AI_DEFINE_EVALUATOR, AI_NO_ROW)
