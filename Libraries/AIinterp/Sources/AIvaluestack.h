// The value stack inline: every keyword pushes and pops, so a call per push
// and a look-up in the link table per copy cost more than the work.
//
// 32-byte value slots with a type stack beside them; nothing checks
// capacities in the running scripts, so the stack does: a push past the last
// slot lands in a spare slot and is lost, a pop of an empty stack gives zero.
#pragma once

#include "AIinterp.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

struct AI_tdst_ValueStack
{
    // One spare slot above the last: a 52-byte message spills into the slot
    // above its own, and a push on a full stack lands there.
    alignas(16) char ac_Values[(AI_C_NumValueSlots + 2) * AI_C_ValueSlotSize];
    AI_tdst_TypedRef ast_Types[AI_C_NumValueSlots];
    uint32_t ul_Depth;
    // The byte offset of the slots is ul_Depth * 32 + ul_Bias: a push or a
    // pop then moves one counter.
    uint32_t ul_Bias;
    // The type section's sizes, copied when the program starts; 0: not copied.
    uint32_t aul_TypeSizes[AI_C_TypeIdx_Count];
};
extern AI_tdst_ValueStack AI_gst_ValueStack;

uint32_t AI_ul_TypeSize(int32_t typeIndex);
void AI_CopyValue(char* dst, const char* src, int32_t type);
// The zero integer an empty stack gives.
AI_tdst_TypedRef AI_PopEmpty();

// Stores a type stack entry in one 8-byte write: written field by field, the
// pop that reads it whole right after waits for both writes to land.
inline void AI_StoreTypedRef(AI_tdst_TypedRef* entry, int16_t type, uint32_t place)
{
    static_assert(sizeof(AI_tdst_TypedRef) == 8 && offsetof(AI_tdst_TypedRef, p_Value) == 4);
    const uint64_t word = uint64_t(uint16_t(type)) | uint64_t(place) << 32;
    std::memcpy(static_cast<void*>(entry), &word, 8);
}

// The 4-byte address of a place in the value stack's slots: the stack is a
// global, below 4 GB like every global (checked once when the program starts),
// so the pushes skip the check each conversion makes.
[[gnu::always_inline]] inline uint32_t AI_ul_SlotAddr32(const char* slot)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(slot));
}

// The size of a type position below AI_C_TypeIdx_Count.
inline uint32_t AI_ul_ValueSize(int32_t type)
{
    const uint32_t size = AI_gst_ValueStack.aul_TypeSizes[type];
    return size ? size : AI_ul_TypeSize(type);
}

// AI_CopyValue with the common 4-byte and vector cases inline.
inline void AI_CopyValueInline(char* dst, const char* src, int32_t type)
{
    if (type == AI_C_TypeIdx_Vector)
    {
        // A value may be pushed from the slot it lands in: read whole first.
        char w[12];
        std::memcpy(w, src, 12);
        std::memcpy(dst, w, 12);
    }
    else if (type != AI_C_TypeIdx_Object && AI_ul_ValueSize(type) == 4)
    {
        // A value may be pushed from the slot it lands in.
        uint32_t w;
        std::memcpy(&w, src, 4);
        std::memcpy(dst, &w, 4);
    }
    else
        AI_CopyValue(dst, src, type);
}

inline void AI_PushTypedRef(AI_tdst_TypedRef ref)
{
    AI_tdst_ValueStack& s = AI_gst_ValueStack;
    // Read once: the copy below writes through a char pointer.
    const uint32_t depth = s.ul_Depth;
    if (ref.w_Type < 0 || ref.w_Type >= AI_C_TypeIdx_Count)
        ref.w_Type = AI_C_TypeIdx_Int;
    if (depth >= AI_C_NumValueSlots)
    {
        // Full: the value is lost in the spare slot.
        AI_CopyValue(s.ac_Values + AI_C_NumValueSlots * AI_C_ValueSlotSize, ref.p_Value.Get(), ref.w_Type);
        return;
    }
    AI_CopyValueInline(s.ac_Values + depth * AI_C_ValueSlotSize + s.ul_Bias, ref.p_Value.Get(), ref.w_Type);
    AI_StoreTypedRef(&s.ast_Types[depth], ref.w_Type, ref.p_Value.Raw());
    s.ul_Depth = depth + 1;
}

inline void AI_PushValue(const void* value, int32_t type)
{
    AI_tdst_ValueStack& s = AI_gst_ValueStack;
    const uint32_t depth = s.ul_Depth;
    if (type < 0 || type >= AI_C_TypeIdx_Count)
        type = AI_C_TypeIdx_Int;
    if (depth >= AI_C_NumValueSlots)
        return;
    char* slot = s.ac_Values + depth * AI_C_ValueSlotSize + s.ul_Bias;
    AI_StoreTypedRef(&s.ast_Types[depth], static_cast<int16_t>(type), AI_ul_SlotAddr32(slot));
    s.ul_Depth = depth + 1;
    AI_CopyValueInline(slot, static_cast<const char*>(value), type);
}

// A word-type value (bool, int, float: four bytes, no copy rule) in its own
// slot.
inline void AI_PushWord(uint32_t w, int16_t type)
{
    AI_tdst_ValueStack& s = AI_gst_ValueStack;
    const uint32_t depth = s.ul_Depth;
    if (depth >= AI_C_NumValueSlots)
        return;
    char* slot = s.ac_Values + depth * AI_C_ValueSlotSize + s.ul_Bias;
    std::memcpy(slot, &w, 4);
    AI_StoreTypedRef(&s.ast_Types[depth], type, AI_ul_SlotAddr32(slot));
    s.ul_Depth = depth + 1;
}

// A word-type value at place: its copy in the slot, the reference to place
// (an assignment writes there).
inline void AI_PushWordRef(int16_t type, char* place)
{
    AI_tdst_ValueStack& s = AI_gst_ValueStack;
    const uint32_t depth = s.ul_Depth;
    // Full: the value is lost.
    if (depth >= AI_C_NumValueSlots)
        return;
    uint32_t w;
    std::memcpy(&w, place, 4);
    std::memcpy(s.ac_Values + depth * AI_C_ValueSlotSize + s.ul_Bias, &w, 4);
    AI_StoreTypedRef(&s.ast_Types[depth], type, Ptr32<char>(place).Raw());
    s.ul_Depth = depth + 1;
}

// Ints and floats are word types: no size look-up, no copy rule.
inline void AI_PushInt(int32_t value)
{
    uint32_t w;
    std::memcpy(&w, &value, 4);
    AI_PushWord(w, AI_C_TypeIdx_Int);
}

inline void AI_PushFloat(float value)
{
    uint32_t w;
    std::memcpy(&w, &value, 4);
    AI_PushWord(w, AI_C_TypeIdx_Float);
}

[[gnu::always_inline]] inline AI_tdst_TypedRef AI_PopTypedRef()
{
    AI_tdst_ValueStack& s = AI_gst_ValueStack;
    const uint32_t depth = s.ul_Depth;
    if (!depth)
        return AI_PopEmpty();
    s.ul_Depth = depth - 1;
    return s.ast_Types[depth - 1];
}

inline int32_t AI_i_RoundFloat(float f)
{
    // Adding 3 * 2^51 leaves the integer in the low word of the double.
    const double d = static_cast<double>(f) + 6755399441055744.0;
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    return static_cast<int32_t>(static_cast<uint32_t>(bits));
}

// An entry read as an int (a float is rounded).
[[gnu::always_inline]] inline int32_t AI_IntOf(AI_tdst_TypedRef r)
{
    if (r.w_Type == AI_C_TypeIdx_Float)
    {
        float f;
        std::memcpy(&f, r.p_Value.Get(), 4);
        return AI_i_RoundFloat(f);
    }
    int32_t i;
    std::memcpy(&i, r.p_Value.Get(), 4);
    return i;
}

[[gnu::always_inline]] inline int32_t AI_PopInt()
{
    return AI_IntOf(AI_PopTypedRef());
}

// Only an int is converted; every other type's 4 bytes are taken as a float as they stand.
[[gnu::always_inline]] inline float AI_FloatOf(AI_tdst_TypedRef r)
{
    if (r.w_Type == AI_C_TypeIdx_Int)
    {
        int32_t i;
        std::memcpy(&i, r.p_Value.Get(), 4);
        return static_cast<float>(i);
    }
    float f;
    std::memcpy(&f, r.p_Value.Get(), 4);
    return f;
}

[[gnu::always_inline]] inline float AI_PopFloat()
{
    return AI_FloatOf(AI_PopTypedRef());
}

inline uint32_t AI_ul_ValueStackDepth()
{
    return AI_gst_ValueStack.ul_Depth;
}

inline uint32_t AI_ul_ValueStackOffset()
{
    return AI_gst_ValueStack.ul_Depth * AI_C_ValueSlotSize + AI_gst_ValueStack.ul_Bias;
}
