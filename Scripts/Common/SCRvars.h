// A model's variables table: one row a variable (name, byte offset, type,
// elements), kept as constexpr data. The accessors compute addresses from
// it, the sample data writes the model's variables file from it, and
// SCR_b_VarsOverlap lets a static_assert refuse two rows sharing bytes.
#pragma once

#include "AIcontext.h"
#include "AIstruct.h"

#include <cstdint>
#include <cstring>
#include <string_view>

// Type ids of the variables files.
enum : uint16_t
{
    SCR_C_Bool = 32,
    SCR_C_Int = 33,
    SCR_C_Float = 34,
    SCR_C_Vector = 37,
    SCR_C_Function = 39,
    SCR_C_Object = 40,
    SCR_C_Message = 41,
    SCR_C_Model = 42,
    SCR_C_Text = 44,
};

struct SCR_tdst_Var
{
    const char* sz_Name;
    uint32_t ul_Offset;      // of the variable's first byte in the buffer
    uint16_t uw_Type;        // a type id
    uint32_t ul_Elements = 1;
    // Dimension words before the elements. An array without them is a plain
    // run of elements at the offset (the reader takes dimensions 0).
    uint8_t uc_Dims = 0;
    uint32_t ul_Init = 0;    // first word of each element's initial value
    const char* sz_Alias = nullptr; // the name another description gives it
    // Elements of the last dimension of a two-dimensional array (the first
    // holds ul_Elements / ul_Inner); 0 for any other row.
    uint32_t ul_Inner = 0;
};

constexpr uint32_t SCR_ul_TypeBytes(uint16_t type)
{
    switch (type)
    {
    case SCR_C_Vector:
        return 12;
    case SCR_C_Message:
        return 52;
    case SCR_C_Text:
    case 50:
        return 8;
    default:
        return 4;
    }
}

constexpr uint32_t SCR_ul_VarBytes(const SCR_tdst_Var& v)
{
    return 4u * v.uc_Dims + v.ul_Elements * SCR_ul_TypeBytes(v.uw_Type);
}

// The bytes the table's variables reach: the model's buffer size.
template <uint32_t N> constexpr uint32_t SCR_ul_VarsEnd(const SCR_tdst_Var (&vars)[N])
{
    uint32_t end = 0;
    for (const SCR_tdst_Var& v : vars)
        end = v.ul_Offset + SCR_ul_VarBytes(v) > end ? v.ul_Offset + SCR_ul_VarBytes(v) : end;
    return end;
}

// Index of the first row that shares a byte with an earlier one (or is not
// on a 4-byte boundary); -1 when the table is sound.
constexpr int32_t SCR_i_FirstOverlap(const SCR_tdst_Var* vars, uint32_t count)
{
    for (uint32_t i = 0; i < count; i++)
    {
        if (vars[i].ul_Offset % 4 != 0)
            return static_cast<int32_t>(i);
        const uint32_t a = vars[i].ul_Offset;
        const uint32_t aEnd = a + SCR_ul_VarBytes(vars[i]);
        for (uint32_t j = 0; j < i; j++)
        {
            const uint32_t b = vars[j].ul_Offset;
            const uint32_t bEnd = b + SCR_ul_VarBytes(vars[j]);
            if (a < bEnd && b < aEnd)
                return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// The same verdict as SCR_i_FirstOverlap in about N steps for a table listed in offset order, as most are: sorted
// by their first byte, two rows share bytes only where one starts before the furthest end of the rows before it.
// Comparing every pair cost each file that includes one of the large tables seconds of compile time.
template <uint32_t N> constexpr bool SCR_b_VarsOverlap(const SCR_tdst_Var (&vars)[N])
{
    struct Span
    {
        uint32_t ul_First, ul_End;
    };
    Span spans[N] = {};
    for (uint32_t i = 0; i < N; i++)
    {
        if (vars[i].ul_Offset % 4 != 0)
            return true;
        Span span = {vars[i].ul_Offset, vars[i].ul_Offset + SCR_ul_VarBytes(vars[i])};
        // Insertion by first byte, then by end (a row of no bytes before one that starts with it).
        uint32_t j = i;
        for (; j > 0 && (spans[j - 1].ul_First > span.ul_First ||
                         (spans[j - 1].ul_First == span.ul_First && spans[j - 1].ul_End > span.ul_End));
             j--)
            spans[j] = spans[j - 1];
        spans[j] = span;
    }
    uint32_t end = 0;
    for (const Span& span : spans)
    {
        if (span.ul_First < end)
            return true;
        end = span.ul_End > end ? span.ul_End : end;
    }
    return false;
}

// The row named so (or so aliased). A name missing from the table makes a
// constant expression fail to compile.
template <uint32_t N> constexpr const SCR_tdst_Var& SCR_Var(const SCR_tdst_Var (&vars)[N], std::string_view name)
{
    for (const SCR_tdst_Var& v : vars)
        if (name == v.sz_Name || (v.sz_Alias && name == v.sz_Alias))
            return v;
    throw "no variable of that name";
}

// Whether bytes [0, end) lie in the buffer. The running instance's buffer
// is as long as its model's variables, whatever table a routine reads it
// with (level data may hand a routine an object of a smaller model); a
// buffer of any other instance is taken as it is.
inline bool SCR_b_VarFits(const char* buffer, uint64_t end)
{
    const AI_tdst_Instance* in = AI_gpst_CurrentInstance;
    if (!in || in->pc_VarsBuffer.Get() != buffer)
        return true;
    const AI_tdst_Model* model = in->pst_Model.Get();
    const AI_tdst_Vars* vars = model ? model->pst_Vars.Get() : nullptr;
    return vars && end <= vars->ul_BufferSize;
}

// Where an access past the running instance's buffer goes: zeroes read
// back, and what is written there is lost.
template <class T> inline T* SCR_pOutsideVar()
{
    static_assert(sizeof(T) <= 64);
    alignas(16) static thread_local char scratch[64];
    std::memset(scratch, 0, sizeof scratch);
    return reinterpret_cast<T*>(scratch);
}

// Address of element i of the variable in a variables buffer. Elements are
// never checked against the row's count: callers bound their indices. An
// element past the end of the running instance's buffer is never reached.
template <class T> inline T* SCR_pVar(char* buffer, const SCR_tdst_Var& v, uint32_t i = 0)
{
    const uint64_t at = uint64_t(v.ul_Offset) + 4u * v.uc_Dims + uint64_t(i) * SCR_ul_TypeBytes(v.uw_Type);
    if (!SCR_b_VarFits(buffer, at + sizeof(T)))
        return SCR_pOutsideVar<T>();
    return reinterpret_cast<T*>(buffer + at);
}

// The same, null for an index past the row's elements (indices that come
// from data or other models).
template <class T> inline T* SCR_pVarAt(char* buffer, const SCR_tdst_Var& v, int32_t i)
{
    if (i < 0 || static_cast<uint32_t>(i) >= v.ul_Elements)
        return nullptr;
    return SCR_pVar<T>(buffer, v, static_cast<uint32_t>(i));
}

// The variables buffer of an instance; null without one.
inline char* SCR_pc_Vars(AI_tdst_Instance* instance)
{
    return instance ? instance->pc_VarsBuffer.Get() : nullptr;
}
