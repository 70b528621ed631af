// Vector equality and the bit-word procedures of compiled scripts.
#include "ScriptHelpers.h"

#include "AIstruct.h"

#include <cstring>

namespace
{
// Drops the sign bit and compares the rest with 0, so 0.0 and -0.0 both pass while a NaN or the
// smallest denormal fails. The bits are copied with memcpy because reading a float through an
// integer pointer is undefined in C++.
bool IsZeroOfEitherSign(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return (bits & 0x7fffffffu) == 0;
}

// Keeps the low five bits of the index, since a shift by 32 or more is undefined: 35 gives bit 3,
// mask 8, and -1 gives bit 31.
uint32_t MaskOf(int32_t bit)
{
    return 1u << (static_cast<uint32_t>(bit) & 31u);
}

// The word at the offset of the guarded target's variables; null without
// a buffer large enough to hold it.
uint32_t* WordOf(const SCR_tdst_ProcGuard& guard, uint32_t offset)
{
    char* vars = guard.Vars();
    if (!vars)
        return nullptr;
    const AI_tdst_Model* model = guard.pst_Instance->pst_Model.Get();
    const AI_tdst_Vars* layout = model ? model->pst_Vars.Get() : nullptr;
    // The whole word must fit: offset 44 needs a buffer of at least 48 bytes. The size is checked
    // only when the model's layout can be reached; otherwise the offset is taken as given.
    if (layout && offset + 4u > layout->ul_BufferSize)
        return nullptr;
    return reinterpret_cast<uint32_t*>(vars + offset);
}
} // namespace

int32_t AI_VectorEqual(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b)
{
    const float dx = a->x - b->x;
    const float dy = a->y - b->y;
    const float dz = a->z - b->z;
    return IsZeroOfEitherSign(dx) && IsZeroOfEitherSign(dy) && IsZeroOfEitherSign(dz) ? 1 : 0;
}

void LEV_SetVarBit(OBJ_tdst_GameObject* target, uint32_t offset, int32_t bit, int32_t flag)
{
    // The guard stays in scope while the word is changed, as the pointer comes from its variables.
    // Without a word the call does nothing.
    SCR_tdst_ProcGuard guard(target);
    uint32_t* word = WordOf(guard, offset);
    if (!word)
        return;
    if (flag)
        *word |= MaskOf(bit);
    else
        *word &= ~MaskOf(bit);
}

void LEV_TestVarBit(OBJ_tdst_GameObject* target, uint32_t offset, int32_t* out, int32_t bit)
{
    SCR_tdst_ProcGuard guard(target);
    // *out is written on both paths, so callers need not preset it. Bit 31 comes back as a
    // negative number, so test for non-zero, not for greater than 0.
    const uint32_t* word = WordOf(guard, offset);
    *out = word ? static_cast<int32_t>(*word & MaskOf(bit)) : 0;
}

// This and the setters below only fix the byte offset. This one changes the word at offset 0, the
// same word that fn_bTestVarBit0 reads.
void fn_SetEventBit(OBJ_tdst_GameObject* target, int32_t bit, int32_t flag)
{
    LEV_SetVarBit(target, 0, bit, flag);
}
void fn_SetVarBit4(OBJ_tdst_GameObject* target, int32_t bit, int32_t flag)
{
    LEV_SetVarBit(target, 4, bit, flag);
}
void fn_SetVarBit12(OBJ_tdst_GameObject* target, int32_t bit, int32_t flag)
{
    LEV_SetVarBit(target, 12, bit, flag);
}
void fn_SetVarBit20(OBJ_tdst_GameObject* target, int32_t bit, int32_t flag)
{
    LEV_SetVarBit(target, 20, bit, flag);
}
void fn_SetVarBit24(OBJ_tdst_GameObject* target, int32_t bit, int32_t flag)
{
    LEV_SetVarBit(target, 24, bit, flag);
}
void fn_SetVarBit36(OBJ_tdst_GameObject* target, int32_t bit, int32_t flag)
{
    LEV_SetVarBit(target, 36, bit, flag);
}
void fn_SetVarBit44(OBJ_tdst_GameObject* target, int32_t bit, int32_t flag)
{
    LEV_SetVarBit(target, 44, bit, flag);
}

// The testers take the result pointer before the bit, unlike the setters, which take the bit
// first.
void fn_bTestVarBit0(OBJ_tdst_GameObject* target, int32_t* out, int32_t bit)
{
    LEV_TestVarBit(target, 0, out, bit);
}
void fn_bTestVarBit4(OBJ_tdst_GameObject* target, int32_t* out, int32_t bit)
{
    LEV_TestVarBit(target, 4, out, bit);
}
void fn_bTestVarBit8(OBJ_tdst_GameObject* target, int32_t* out, int32_t bit)
{
    LEV_TestVarBit(target, 8, out, bit);
}
void fn_bTestVarBit24(OBJ_tdst_GameObject* target, int32_t* out, int32_t bit)
{
    LEV_TestVarBit(target, 24, out, bit);
}
void fn_bTestVarBit28(OBJ_tdst_GameObject* target, int32_t* out, int32_t bit)
{
    LEV_TestVarBit(target, 28, out, bit);
}
void fn_bTestVarBit36(OBJ_tdst_GameObject* target, int32_t* out, int32_t bit)
{
    LEV_TestVarBit(target, 36, out, bit);
}
void fn_bTestVarBit44(OBJ_tdst_GameObject* target, int32_t* out, int32_t bit)
{
    LEV_TestVarBit(target, 44, out, bit);
}
