// What the text object files share (private to the graphics library).
#pragma once

#include <cstdint>

struct GOBJ_tdst_Object;
struct OBJ_tdst_GameObject;
struct TXO_tdst_Font;
struct TXO_tdst_TextObject;

// The font context object: its visual holds the material whose fonts the
// text being measured or drawn uses. Made on first use.
OBJ_tdst_GameObject* TXO_pst_FontContext();
// The context takes the material of the object's visual.
void TXO_SetFontContextMaterial(const OBJ_tdst_GameObject* object);
// The glyph table of a font number through the context's material, cached
// in the text object; null when the font has none.
TXO_tdst_Font* TXO_GetFont(TXO_tdst_TextObject* text, int32_t font);
void TXO_ResetFontCache(TXO_tdst_TextObject* text);
