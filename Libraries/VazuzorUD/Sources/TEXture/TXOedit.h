// Text objects edited by scripts and menus: the type-10 callbacks, string
// edits, numbers, shown ranges, layout, and texts written onto geometries.
#pragma once

#include <cstdint>

// Offers scripts and menus the edits on a text object's strings, which share one letter array. An
// edit resizes the string, fills its letters and lays them out again, unless the string keeps its
// positions; the range calls only choose which letters are shown. A string number that does not
// exist makes an edit do nothing. The mesh calls leave text objects alone and rewrite a geometry's
// UVs instead.
struct GOBJ_tdst_Object;
struct OBJ_tdst_GameObject;
struct TXO_tdst_TextObject;

TXO_tdst_TextObject* TXO_Create();
void TXO_Release(GOBJ_tdst_Object* object);
void TXO_ClearStrings(TXO_tdst_TextObject* text);
void TXO_ClearObjectStrings(const OBJ_tdst_GameObject* object);
void TXO_RegisterType();
void TXO_CloseFontContext();

void TXO_SetString(const OBJ_tdst_GameObject* object, int32_t n, const char* text);
void TXO_InsertString(const OBJ_tdst_GameObject* object, int32_t n, int32_t position, const char* text);
// Decimals are clipped to 0-9.
void TXO_SetStringFloat(const OBJ_tdst_GameObject* object, int32_t n, float value, int32_t decimals);
void TXO_InsertFloat(const OBJ_tdst_GameObject* object, int32_t n, int32_t position, float value, int32_t decimals);
void TXO_InsertInt(const OBJ_tdst_GameObject* object, int32_t n, int32_t position, int32_t value);
void TXO_DeleteLetters(const OBJ_tdst_GameObject* object, int32_t n, int32_t position, int32_t count);
// One byte a letter, no closing 0; returns the number copied.
int32_t TXO_GetLetters(const OBJ_tdst_GameObject* object, int32_t n, int32_t position, int32_t count, char* out);
void TXO_SetShownRange(const OBJ_tdst_GameObject* object, int32_t n, int32_t position, int32_t count);
// Lines count from 0; a lineCount of 0 hides the string.
void TXO_ShowLines(const OBJ_tdst_GameObject* object, int32_t n, int32_t firstLine, int32_t lineCount);
void TXO_ShowWords(const OBJ_tdst_GameObject* object, int32_t n, int32_t firstWord, int32_t wordCount);
int32_t TXO_CountLines(const OBJ_tdst_GameObject* object, int32_t n, int32_t position, int32_t count);
int32_t TXO_CountClass(const OBJ_tdst_GameObject* object, int32_t n, int32_t position, int32_t count, uint32_t cls);
// A negative line asks for the longest line; one past the last gives 0.
int32_t TXO_GetLineLength(TXO_tdst_TextObject* text, int32_t n, int32_t line);
// Later strings move with the new end and can lose letters when the array is full.
void TXO_ResizeString(TXO_tdst_TextObject* text, int32_t n, int32_t count);
void TXO_LayoutString(TXO_tdst_TextObject* text, int32_t n, int32_t from, int32_t count);
// A negative maxLetters sets no limit.
void TXO_SetMeshText(const OBJ_tdst_GameObject* object, const char* text, int32_t maxLetters);
void TXO_SetMeshTextAll(const OBJ_tdst_GameObject* object, const char* text);
