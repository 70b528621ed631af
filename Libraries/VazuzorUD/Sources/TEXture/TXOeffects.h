// Text effects: animations of the letters of one string (fade, blink,
// gradient, colour change, wave, shake) run over its quads while it is drawn.
#pragma once

#include <cstdint>

#include "TXOstruct.h"

struct GEO_tdst_Object;
struct OBJ_tdst_GameObject;

// Effect kinds (byte 0 of word 0).
enum : uint32_t
{
    TXO_C_Effect_FadeOut = 1,
    TXO_C_Effect_Blink = 2,
    TXO_C_Effect_Gradient = 3,
    TXO_C_Effect_ColorChange = 4,
    TXO_C_Effect_Wave = 5,
    TXO_C_Effect_Shake = 6,
};
// Word 0: the kind, a free byte (byte 2, whose low bit asks for smooth
// blinking) and the blink state.
inline constexpr uint32_t TXO_C_Effect_Kind = 0xFF;
inline constexpr uint32_t TXO_C_Effect_Smooth = 0x10000;
inline constexpr uint32_t TXO_C_Effect_BlinkState = 0x1000000;

// Word numbers of an effect.
enum : int32_t
{
    TXO_C_EffectWord_Kind = 0,
    TXO_C_EffectWord_Id = 1,
    TXO_C_EffectWord_String = 2,
    TXO_C_EffectWord_First = 3,
    TXO_C_EffectWord_Count = 4,
    TXO_C_EffectWord_Param = 5, // words 5-9
};

// A new effect on string `string` (first letter and count resolved as the
// per-index operations resolve them); its id, or -1 without a text object or
// when the effects are full.
int32_t TXO_AddTextEffect(const OBJ_tdst_GameObject* object, uint32_t kind, int32_t string, int32_t first,
                          int32_t count);
// The effect of that id, or null.
TXO_tdst_TextEffect* TXO_FindTextEffect(TXO_tdst_TextObject* text, int32_t id);
// A negative id removes every effect.
void TXO_RemoveTextEffect(const OBJ_tdst_GameObject* object, int32_t id);
void TXO_RemoveStringEffects(TXO_tdst_TextObject* text, int32_t string);
// Parameter -1 with id 0 removes every effect, with id 1 those of string
// `value`; parameter 0 sets the free byte; the others set the words of the
// effect's kind (200/201 blink colours, 300-303 gradient corners, 400/401
// colour change).
void TXO_SetTextEffectInt(const OBJ_tdst_GameObject* object, int32_t id, int32_t parameter, int32_t value);
// 150 fade duration, 250 blink period, 450 colour change duration, 550-553
// wave amplitude, speed, frequency and duration, 650-652 shake amplitudes and
// duration.
void TXO_SetTextEffectFloat(const OBJ_tdst_GameObject* object, int32_t id, int32_t parameter, float value);
// One effect over the quads of the drawn geometry; 1 when it has finished.
int32_t TXO_RunTextEffect(TXO_tdst_TextObject* text, GEO_tdst_Object* geometry, TXO_tdst_TextEffect* effect);
