// How an evaluator is made from the work of its built-in: the words of the
// built-in list name the argument and result kinds, and each kind knows how
// its value is taken from the value stack, handed to the work and pushed.
// Private to the built-ins (and their tests).
#pragma once

#include "AIinterpprivate.h"
#include "AIstruct.h"
#include "Math/MATHstruct.h"
#include "Ptr32.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <utility>

struct OBJ_tdst_GameObject;

namespace AI_Eval_detail
{
inline uint32_t TakeWord()
{
    const AI_tdst_TypedRef r = AI_PopTypedRef();
    uint32_t w;
    std::memcpy(&w, r.p_Value.Get(), 4);
    return w;
}
template <class T> void PushAddress(T* p, int16_t type)
{
    const uint32_t w = host::Addr32(p);
    AI_PushValue(&w, type);
}
} // namespace AI_Eval_detail

// Argument and result kinds. Type is what the work receives (after Pass).
struct AI_Int
{
    using Type = int32_t;
    static Type Pop() { return AI_PopInt(); }
    static Type Pass(Type v) { return v; }
    static void Push(int32_t v) { AI_PushInt(v); }
};
// Yes/no answers go on the stack as ints.
struct AI_Bool : AI_Int
{
};
struct AI_Float
{
    using Type = float;
    static Type Pop() { return AI_PopFloat(); }
    static Type Pass(Type v) { return v; }
    static void Push(float v) { AI_PushFloat(v); }
};
// A value of several words: the work gets the address of a copy, and gives
// one back through a record passed last.
template <class T, int16_t TypeIndex> struct AI_CopyOf
{
    using Type = T;
    static Type Pop()
    {
        const AI_tdst_TypedRef r = AI_PopTypedRef();
        Type v;
        std::memcpy(&v, r.p_Value.Get(), sizeof v);
        return v;
    }
    static T* Pass(Type& v) { return &v; }
    static void Push(const T& v) { AI_PushValue(&v, TypeIndex); }
};
struct AI_Vector : AI_CopyOf<MATH_tdst_Vector, AI_C_TypeIdx_Vector>
{
    // Read as three floats: a 12-byte copy read back in other widths makes
    // the loads wait for the stores.
    static Type Pop()
    {
        const char* p = AI_PopTypedRef().p_Value.Get();
        float c[3];
        for (int i = 0; i < 3; i++)
            std::memcpy(&c[i], p + 4 * i, 4);
        return {c[0], c[1], c[2]};
    }
};
// A script variable passed by reference: the work writes into it.
template <class T> struct AI_VarOf
{
    using Type = T*;
    static Type Pop() { return reinterpret_cast<T*>(AI_PopTypedRef().p_Value.Get()); }
    static Type Pass(Type v) { return v; }
};
// A script array variable passed by reference whose work reads its dimension
// words too: it gets the address of the whole variable.
struct AI_ArrayBytes
{
    using Type = char*;
    static Type Pop() { return AI_PopTypedRef().p_Value.Get(); }
    static Type Pass(Type v) { return v; }
};
using AI_VectorVar = AI_VarOf<MATH_tdst_Vector>;
using AI_FloatVar = AI_VarOf<float>;
template <class T, int16_t TypeIndex> struct AI_AddressOf
{
    using Type = T*;
    static Type Pop() { return host::FromAddr32<T>(AI_Eval_detail::TakeWord()); }
    static Type Pass(Type v) { return v; }
    static void Push(T* p) { AI_Eval_detail::PushAddress(p, TypeIndex); }
};
using AI_Object = AI_AddressOf<OBJ_tdst_GameObject, AI_C_TypeIdx_Object>;
using AI_Function = AI_AddressOf<AI_tdst_Function, 5>;
using AI_Model = AI_AddressOf<AI_tdst_Model, 8>;
// A string (a text value is read as its string); null when there is none.
struct AI_String
{
    using Type = const char*;
    static Type Pop() { return AI_PopString(); }
    static Type Pass(Type v) { return v; }
    static void Push(const char* s) { AI_Eval_detail::PushAddress(s, AI_C_TypeIdx_String); }
};
struct AI_Text : AI_CopyOf<AI_tdst_TextRef, AI_C_TypeIdx_Text>
{
};// A value taken and not read; the work gets its first word.
struct AI_Value
{
    using Type = uint32_t;
    static Type Pop() { return AI_Eval_detail::TakeWord(); }
    static Type Pass(Type v) { return v; }
};
// Not on the stack: the target object, read and reset before the arguments
// are taken. Always the first argument.
struct AI_Target
{
    using Type = OBJ_tdst_GameObject*;
    static Type Pass(Type v) { return v; }
};
// No result.
struct AI_Nothing
{
};
// A control code, or 1000 to go on with the next node.
struct AI_Code
{
};

// A direct form's answer as an evaluator gives it: 1000 goes on with the
// next node, any other value is a control code.
inline AI_tdst_Node* AI_NextOrCode(AI_tdst_Node* node, int32_t code)
{
    return code == AI_C_Code_CompiledEnd ? node + 1 : AI_CodeNode(static_cast<uint32_t>(code));
}

template <class R> struct AI_ResultOf
{
    template <auto Work, class... P> static AI_tdst_Node* Call(AI_tdst_Node* node, P... args)
    {
        R::Push(Work(args...));
        return node + 1;
    }
};
template <> struct AI_ResultOf<AI_Nothing>
{
    template <auto Work, class... P> static AI_tdst_Node* Call(AI_tdst_Node* node, P... args)
    {
        Work(args...);
        return node + 1;
    }
};
template <class T, int16_t TypeIndex> struct AI_ResultOfCopy
{
    template <auto Work, class... P> static AI_tdst_Node* Call(AI_tdst_Node* node, P... args)
    {
        T out;
        Work(args..., &out);
        AI_PushValue(&out, TypeIndex);
        return node + 1;
    }
};
template <> struct AI_ResultOf<AI_Vector> : AI_ResultOfCopy<MATH_tdst_Vector, AI_C_TypeIdx_Vector>
{
};
template <> struct AI_ResultOf<AI_Text> : AI_ResultOfCopy<AI_tdst_TextRef, AI_C_TypeIdx_Text>
{
};
template <> struct AI_ResultOf<AI_Code>
{
    template <auto Work, class... P> static AI_tdst_Node* Call(AI_tdst_Node* node, P... args)
    {
        return AI_NextOrCode(node, Work(args...));
    }
};

// Whether the work's parameters and result are what the list's words say
// (pointers to a vector, const or not, count as one kind): a row whose words
// do not fit its function does not build.
template <class T> using AI_Bare = std::remove_cv_t<std::remove_pointer_t<std::remove_cvref_t<T>>>;
template <class P, class Q>
constexpr bool AI_SameKind = std::is_pointer_v<P> == std::is_pointer_v<Q> && std::is_same_v<AI_Bare<P>, AI_Bare<Q>>;
template <class A> using AI_PassType = decltype(A::Pass(std::declval<typename A::Type&>()));
template <class R> struct AI_ResultType
{
    using Type = typename R::Type;
};
template <> struct AI_ResultType<AI_Bool>
{
    using Type = int32_t;
};
template <> struct AI_ResultType<AI_Code>
{
    using Type = int32_t;
};
template <class Params, class Kinds, std::size_t... I> constexpr bool AI_SameKinds(std::index_sequence<I...>)
{
    return (AI_SameKind<std::tuple_element_t<I, Params>, std::tuple_element_t<I, Kinds>> && ...);
}
// Results the work writes into a record passed last.
template <class R> constexpr bool AI_ByOut = std::is_same_v<R, AI_Vector> || std::is_same_v<R, AI_Text>;
template <class F, class R, class... A> struct AI_FitsList : std::false_type
{
};
template <class Ret, class... P, class R, class... A> struct AI_FitsList<Ret (*)(P...), R, A...>
{
    static constexpr bool Results()
    {
        if constexpr (std::is_same_v<R, AI_Nothing>)
            return true;
        else if constexpr (AI_ByOut<R>)
            return std::is_same_v<Ret, void> || std::is_same_v<Ret, typename R::Type*>;
        else
            return std::is_same_v<Ret, typename AI_ResultType<R>::Type>;
    }
    static constexpr bool Params()
    {
        if constexpr (AI_ByOut<R>)
        {
            if constexpr (sizeof...(P) != sizeof...(A) + 1)
                return false;
            else
                return AI_SameKinds<std::tuple<P...>, std::tuple<AI_PassType<A>..., typename R::Type*>>(
                    std::index_sequence_for<P...>{});
        }
        else if constexpr (sizeof...(P) != sizeof...(A))
            return false;
        else
            return AI_SameKinds<std::tuple<P...>, std::tuple<AI_PassType<A>...>>(std::index_sequence_for<P...>{});
    }
    static constexpr bool value = Results() && Params();
};

// The evaluator of a built-in whose work is Work: the target first when the
// built-in uses it, then the arguments from the last (on top) to the first,
// the work, the result pushed, the next node.
template <class R, class... A> struct AI_Eval
{
    template <auto Work> static AI_tdst_Node* Run(AI_tdst_Node* node)
    {
        static_assert(AI_FitsList<decltype(Work), R, A...>::value, "the list's words do not fit the work");
        return Take<Work>(node, std::index_sequence_for<A...>{});
    }

private:
    using Values = std::tuple<typename A::Type...>;

    template <std::size_t K> static void PopOne(Values& values)
    {
        using Kind = std::tuple_element_t<K, std::tuple<A...>>;
        if constexpr (std::is_same_v<Kind, AI_Target>)
        {
            std::get<K>(values) = AI_gpst_TargetGameObject;
            AI_ResetTarget();
        }
        else
            std::get<K>(values) = Kind::Pop();
    }

    template <auto Work, std::size_t... I> static AI_tdst_Node* Take(AI_tdst_Node* node, std::index_sequence<I...>)
    {
        constexpr std::size_t N = sizeof...(A);
        [[maybe_unused]] Values values;
        // A comma fold runs left to right: the last argument first.
        (PopOne<N - 1 - I>(values), ...);
        return AI_ResultOf<R>::template Call<Work>(node, A::Pass(std::get<I>(values))...);
    }
};

// Expanding a row of the list into the evaluator of a Direct or Work row.
#define AI_EVAL_ROW_Direct(Name, Result, ...)                                                                         \
    AI_tdst_Node* AI_EvalFunc_##Name(AI_tdst_Node* node)                                                           \
    {                                                                                                                  \
        return AI_Eval<Result __VA_OPT__(, ) __VA_ARGS__>::template Run<&AI_##Name>(node);                           \
    }
#define AI_EVAL_ROW_Work AI_EVAL_ROW_Direct
#define AI_EVAL_ROW_Own(Name, Result, ...)
#define AI_EVAL_ROW_OwnDirect(Name, Result, ...)
#define AI_DEFINE_EVALUATOR(id, Name, Form, Result, ...) AI_EVAL_ROW_##Form(Name, Result __VA_OPT__(, ) __VA_ARGS__)
#define AI_NO_ROW(id, evaluator)
