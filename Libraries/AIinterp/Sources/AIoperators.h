// The operators most script lines run: shared by the keyword table and the
// node loop, which runs the commonest of them without a call.
#pragma once

#include "AIinterpprivate.h"
#include "AIvaluestack.h"

#include <cstdint>
#include <cstring>

namespace AI_Operators
{
// Reads the four bytes behind the reference as raw bits, whatever its type. Going through memcpy
// puts no alignment or aliasing demand on the place.
inline uint32_t Word(const AI_tdst_TypedRef& r)
{
    uint32_t w;
    std::memcpy(&w, r.p_Value.Get(), 4);
    return w;
}
inline void SetWord(const AI_tdst_TypedRef& r, uint32_t w)
{
    std::memcpy(r.p_Value.Get(), &w, 4);
}
// A type other than float is read as a signed int, so the word 0xFFFFFFFF gives -1.0.
inline float AsFloat(const AI_tdst_TypedRef& r)
{
    const uint32_t w = Word(r);
    if (r.w_Type == AI_C_TypeIdx_Float)
    {
        float f;
        std::memcpy(&f, &w, 4);
        return f;
    }
    return static_cast<float>(static_cast<int32_t>(w));
}
inline int32_t AsInt(const AI_tdst_TypedRef& r)
{
    if (r.w_Type == AI_C_TypeIdx_Float)
        return AI_i_RoundFloat(AsFloat(r));
    return static_cast<int32_t>(Word(r));
}
inline uint32_t FloatWord(float f)
{
    uint32_t w;
    std::memcpy(&w, &f, 4);
    return w;
}
inline bool IsFloat(const AI_tdst_TypedRef& r)
{
    return r.w_Type == AI_C_TypeIdx_Float;
}

enum Op
{
    Sub,
    Add,
    Mul,
    Div,
    Or,
    And,
    Xor,
    Shl,
    Shr,
};

// Sub, Add and Mul work on unsigned words, so overflow wraps instead of being undefined:
// 0x7FFFFFFF + 1 gives -2147483648.
inline int32_t IntOp(Op op, int32_t a, int32_t b)
{
    const uint32_t ua = static_cast<uint32_t>(a), ub = static_cast<uint32_t>(b);
    switch (op)
    {
    case Sub:
        return static_cast<int32_t>(ua - ub);
    case Add:
        return static_cast<int32_t>(ua + ub);
    case Mul:
        return static_cast<int32_t>(ua * ub);
    case Div:
        if (b == 0)
            return 0;
        // Divides in 64 bits because -2147483648 / -1 does not fit in 32; the quotient 2147483648
        // wraps back to -2147483648.
        return static_cast<int32_t>(int64_t(a) / int64_t(b));
    case Or:
        return a | b;
    case And:
        return a & b;
    case Xor:
        return a ^ b;
    case Shl:
        // The count is masked to 0-31, as a shift by 32 or more is undefined: a count of 33 shifts
        // by 1.
        return static_cast<int32_t>(ua << (ub & 31));
    case Shr:
        return a >> (ub & 31);
    }
    return 0;
}
// Division has no zero test here, unlike IntOp. The bit operators have no float form, so both
// operands are rounded to int and the result is turned back: 6.0 | 1.0 gives 7.0.
inline float FloatOp(Op op, float a, float b)
{
    switch (op)
    {
    case Sub:
        return a - b;
    case Add:
        return a + b;
    case Mul:
        return a * b;
    case Div:
        return a / b;
    default:
        return static_cast<float>(IntOp(op, AI_i_RoundFloat(a), AI_i_RoundFloat(b)));
    }
}

// Writes v, of v's type, into the place of left, converted to left's type.
inline void Store(const AI_tdst_TypedRef& left, const AI_tdst_TypedRef& v)
{
    // Int 3 stored into a float place becomes the bits of 3.0. When both sides are float, or
    // neither is, the word is copied unchanged.
    if (IsFloat(left) && !IsFloat(v))
        SetWord(left, FloatWord(AsFloat(v)));
    else if (!IsFloat(left) && IsFloat(v))
        SetWord(left, static_cast<uint32_t>(AsInt(v)));
    else
        SetWord(left, Word(v));
}

// Pops the two top entries, the right operand first; one move of the depth
// when both are there.
[[gnu::always_inline]] inline void PopPair(AI_tdst_TypedRef* left, AI_tdst_TypedRef* right)
{
    // With fewer than two entries, the pops go one by one through AI_PopTypedRef, so the short
    // stack is handled there and the depth here never wraps below zero.
    AI_tdst_ValueStack& s = AI_gst_ValueStack;
    const uint32_t depth = s.ul_Depth;
    if (depth >= 2)
    {
        *right = s.ast_Types[depth - 1];
        *left = s.ast_Types[depth - 2];
        s.ul_Depth = depth - 2;
        return;
    }
    *right = AI_PopTypedRef();
    *left = AI_PopTypedRef();
}

// The left entry refers to the place to write and the right one to the value. Nothing is pushed
// back, so an assignment leaves no result for the next node.
[[gnu::always_inline]] inline AI_tdst_Node* Assign(AI_tdst_Node* node)
{
    AI_tdst_TypedRef left, right;
    PopPair(&left, &right);
    Store(left, right);
    return node + 1;
}

// The type of the left place alone picks the arithmetic, unlike Arithmetic, where one float
// operand is enough. An int 7 divided in place by 2.0 becomes 3, while Arithmetic<Div> pushes 3.5.
template <Op op> [[gnu::always_inline]] inline AI_tdst_Node* CompoundAssign(AI_tdst_Node* node)
{
    AI_tdst_TypedRef left, right;
    PopPair(&left, &right);
    if (IsFloat(left))
        SetWord(left, FloatWord(FloatOp(op, AsFloat(left), AsFloat(right))));
    else
        SetWord(left, static_cast<uint32_t>(IntOp(op, AsInt(left), AsInt(right))));
    return node + 1;
}

enum Cmp
{
    Eq,
    Ne,
    Ge,
    Le,
    Gt,
    Lt,
};
template <typename T> bool Compare(Cmp c, T a, T b)
{
    switch (c)
    {
    case Eq:
        return a == b;
    case Ne:
        return a != b;
    case Ge:
        return a >= b;
    case Le:
        return a <= b;
    case Gt:
        return a > b;
    case Lt:
        return a < b;
    }
    return false;
}

// The left operand's type decides how both are compared: an int on the left has a float on the
// right rounded first, so swapping the operands can change the answer. The result is returned and
// not pushed, which lets the run loop join a comparison to the jump after it.
template <Cmp c> [[gnu::always_inline]] inline bool PopCompare()
{
    AI_tdst_TypedRef left, right;
    PopPair(&left, &right);
    return IsFloat(left) ? Compare(c, AsFloat(left), AsFloat(right)) : Compare(c, AsInt(left), AsInt(right));
}

template <Cmp c> [[gnu::always_inline]] inline AI_tdst_Node* Comparison(AI_tdst_Node* node)
{
    AI_PushWord(PopCompare<c>() ? 1 : 0, AI_C_TypeIdx_Bool);
    return node + 1;
}

template <Op op> [[gnu::always_inline]] inline AI_tdst_Node* Arithmetic(AI_tdst_Node* node)
{
    AI_tdst_TypedRef left, right;
    PopPair(&left, &right);
    if (IsFloat(left) || IsFloat(right))
        AI_PushFloat(FloatOp(op, AsFloat(left), AsFloat(right)));
    else
        AI_PushInt(IntOp(op, AsInt(left), AsInt(right)));
    return node + 1;
}

// The parameter counts nodes from the jump itself, not from the node after it: 1 goes on to the
// next node and a negative value goes back.
[[gnu::always_inline]] inline AI_tdst_Node* Jump(AI_tdst_Node* node)
{
    return node + node->l_Param;
}

// Pops the value, tests its raw word and pushes it back as an int with the same bits, so it is
// still there on both paths. JumpTake makes the same test but uses the value up.
template <bool onZero> AI_tdst_Node* JumpKeep(AI_tdst_Node* node)
{
    const uint32_t w = Word(AI_PopTypedRef());
    AI_PushInt(static_cast<int32_t>(w));
    return ((w == 0) == onZero) ? node + node->l_Param : node + 1;
}

template <bool onZero> [[gnu::always_inline]] inline AI_tdst_Node* JumpTake(AI_tdst_Node* node)
{
    const uint32_t w = Word(AI_PopTypedRef());
    // With onZero true the jump is taken on a zero word, with onZero false on any other.
    return ((w == 0) == onZero) ? node + node->l_Param : node + 1;
}
} // namespace AI_Operators
