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
[[gnu::always_inline]] inline uint32_t WordOf(AI_tdst_TypedRef r)
{
    uint32_t w;
    std::memcpy(&w, r.p_Value.Get(), 4);
    return w;
}
template <int16_t TypeIndex, class T> void PushAddress(T* p)
{
    const uint32_t w = host::Addr32(p);
    AI_PushValue(&w, TypeIndex);
}
} // namespace AI_Eval_detail

// Argument and result kinds. Type is what the work receives (after Pass);
// From reads it from a value stack entry, Pop from the top entry.
#define AI_EVAL_KIND_POP                                                                                               \
    [[gnu::always_inline]] static Type Pop()                                                                           \
    {                                                                                                                  \
        return From(AI_PopTypedRef());                                                                                 \
    }
struct AI_Int
{
    using Type = int32_t;
    [[gnu::always_inline]] static Type From(AI_tdst_TypedRef r) { return AI_IntOf(r); }
    AI_EVAL_KIND_POP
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
    [[gnu::always_inline]] static Type From(AI_tdst_TypedRef r) { return AI_FloatOf(r); }
    AI_EVAL_KIND_POP
    static Type Pass(Type v) { return v; }
    static void Push(float v) { AI_PushFloat(v); }
};
// A value of several words: the work gets the address of a copy, and gives
// one back through a record passed last.
template <class T, int16_t TypeIndex> struct AI_CopyOf
{
    using Type = T;
    [[gnu::always_inline]] static Type From(AI_tdst_TypedRef r)
    {
        Type v;
        std::memcpy(&v, r.p_Value.Get(), sizeof v);
        return v;
    }
    AI_EVAL_KIND_POP
    static T* Pass(Type& v) { return &v; }
    static void Push(const T& v) { AI_PushValue(&v, TypeIndex); }
};
struct AI_Vector : AI_CopyOf<MATH_tdst_Vector, AI_C_TypeIdx_Vector>
{
    // Read as three floats: a 12-byte copy read back in other widths makes
    // the loads wait for the stores.
    [[gnu::always_inline]] static Type From(AI_tdst_TypedRef r)
    {
        const char* p = r.p_Value.Get();
        float c[3];
        for (int i = 0; i < 3; i++)
            std::memcpy(&c[i], p + 4 * i, 4);
        return {c[0], c[1], c[2]};
    }
    AI_EVAL_KIND_POP
};
// A script variable passed by reference: the work writes into it.
template <class T> struct AI_VarOf
{
    using Type = T*;
    [[gnu::always_inline]] static Type From(AI_tdst_TypedRef r) { return reinterpret_cast<T*>(r.p_Value.Get()); }
    AI_EVAL_KIND_POP
    static Type Pass(Type v) { return v; }
};
// A script array variable passed by reference whose work reads its dimension
// words too: it gets the address of the whole variable.
struct AI_ArrayBytes
{
    using Type = char*;
    [[gnu::always_inline]] static Type From(AI_tdst_TypedRef r) { return r.p_Value.Get(); }
    AI_EVAL_KIND_POP
    static Type Pass(Type v) { return v; }
};
using AI_VectorVar = AI_VarOf<MATH_tdst_Vector>;
using AI_FloatVar = AI_VarOf<float>;
template <class T, int16_t TypeIndex> struct AI_AddressOf
{
    using Type = T*;
    [[gnu::always_inline]] static Type From(AI_tdst_TypedRef r)
    {
        return host::FromAddr32<T>(AI_Eval_detail::WordOf(r));
    }
    AI_EVAL_KIND_POP
    static Type Pass(Type v) { return v; }
    static void Push(T* p) { AI_Eval_detail::PushAddress<TypeIndex>(p); }
};
using AI_Object = AI_AddressOf<OBJ_tdst_GameObject, AI_C_TypeIdx_Object>;
using AI_Function = AI_AddressOf<AI_tdst_Function, 5>;
using AI_Model = AI_AddressOf<AI_tdst_Model, 8>;
// A string (a text value is read as its string); null when there is none.
struct AI_String
{
    using Type = const char*;
    static Type From(AI_tdst_TypedRef r) { return AI_StringOf(r); }
    AI_EVAL_KIND_POP
    static Type Pass(Type v) { return v; }
    static void Push(const char* s) { AI_Eval_detail::PushAddress<AI_C_TypeIdx_String>(s); }
};
struct AI_Text : AI_CopyOf<AI_tdst_TextRef, AI_C_TypeIdx_Text>
{
};
// A value taken and not read; the work gets its first word.
struct AI_Value
{
    using Type = uint32_t;
    [[gnu::always_inline]] static Type From(AI_tdst_TypedRef r) { return AI_Eval_detail::WordOf(r); }
    AI_EVAL_KIND_POP
    static Type Pass(Type v) { return v; }
};
#undef AI_EVAL_KIND_POP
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
    // The target, when the built-in uses it, is the first argument and not on
    // the stack.
    static constexpr std::size_t Skip = (std::is_same_v<A, AI_Target> + ... + 0);
    static constexpr uint32_t OnStack = static_cast<uint32_t>(sizeof...(A) - Skip);
    static constexpr bool TargetFirst()
    {
        std::size_t k = 0;
        bool first = true;
        ((first = first && (k == 0 || !std::is_same_v<A, AI_Target>), k++), ...);
        return first;
    }
    static_assert(TargetFirst(), "the target is the first argument");

    template <std::size_t K> static void TakeTarget(Values& values)
    {
        if constexpr (std::is_same_v<std::tuple_element_t<K, std::tuple<A...>>, AI_Target>)
        {
            std::get<K>(values) = AI_gpst_TargetGameObject;
            AI_ResetTarget();
        }
    }

    template <std::size_t K> static void PopOne(Values& values)
    {
        using Kind = std::tuple_element_t<K, std::tuple<A...>>;
        if constexpr (std::is_same_v<Kind, AI_Target>)
            TakeTarget<K>(values);
        else
            std::get<K>(values) = Kind::Pop();
    }

    // Argument K read from its entry, the first argument's entry at first.
    template <std::size_t K> static void ReadOne(Values& values, const AI_tdst_TypedRef* first)
    {
        using Kind = std::tuple_element_t<K, std::tuple<A...>>;
        if constexpr (std::is_same_v<Kind, AI_Target>)
            TakeTarget<K>(values);
        else
            std::get<K>(values) = Kind::From(first[K - Skip]);
    }

    template <auto Work, std::size_t... I> static AI_tdst_Node* Take(AI_tdst_Node* node, std::index_sequence<I...>)
    {
        constexpr std::size_t N = sizeof...(A);
        [[maybe_unused]] Values values;
        AI_tdst_ValueStack& s = AI_gst_ValueStack;
        const uint32_t depth = s.ul_Depth;
        if (OnStack && depth >= OnStack)
        {
            // Every argument is there: read in place, the depth moved once.
            s.ul_Depth = depth - OnStack;
            (ReadOne<I>(values, &s.ast_Types[depth - OnStack]), ...);
        }
        else
        {
            // Too few (an empty stack gives zeros): one at a time, the last
            // argument first (a comma fold runs left to right).
            (PopOne<N - 1 - I>(values), ...);
        }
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
