// Every object built-in with a direct form, on random arguments: its
// evaluator, run by the interpreter on one of two identical sets of objects,
// and its direct form, on the other set, give the same result and leave the
// two sets alike.
#include "AIfunctions_eval.h"
#include "AIfunctions_list.h"
#include "AIfunctions_obj.h"
#include "BuiltinObjectSupport.h"
#include "DYNstruct.h"
#include "VISstruct.h"

#include <random>
#include <tuple>
#include <type_traits>
#include <utility>

namespace
{
using Rng = std::mt19937;

// A father, a child below it with initial and reference matrices and
// dynamics, a bone below the child, and an object apart.
struct Set
{
    // The index, not the address, identifies an object across twin sets: index k plays the same
    // part in both.
    OBJ_tdst_GameObject* Objects[4];
};

class BuiltinObjectAgreement : public bt::ObjectTest
{
protected:
    // The generator is taken by value, so two calls given equally seeded generators build equal
    // sets, whatever the caller draws in between.
    Set MakeSet(Rng rng)
    {
        auto unit = [&] { return std::uniform_real_distribution<float>(-1.0f, 1.0f)(rng); };
        Set s;
        s.Objects[0] = MakeInWorld(OBJ_C_IdentityFlag_Visu);
        bt::ObjectTest::Place(s.Objects[0], {unit() * 5, unit() * 5, unit()}, unit() * 3);
        s.Objects[1] = MakeChild(s.Objects[0], {unit(), unit(), unit()}, unit() * 3,
                                 OBJ_C_IdentityFlag_HasInitialPos | OBJ_C_IdentityFlag_FlashMatrix |
                                     OBJ_C_IdentityFlag_Dyna);
        s.Objects[2] = MakeChild(s.Objects[1], {0, unit(), 1}, unit(), OBJ_C_IdentityFlag_Bone);
        s.Objects[3] = MakeInWorld();
        bt::ObjectTest::Place(s.Objects[3], {unit() * 5, unit() * 5, unit()}, unit());
        // Factors fall between -3 and 3, so negative ones are covered too.
        for (OBJ_tdst_GameObject* o : s.Objects)
            o->pst_Extended->f_TimeFactor = unit() * 3;
        return s;
    }
};

// What the built-ins may change, object by object.
std::vector<uint8_t> DigestOf(const Set& s)
{
    // Joins raw bytes of the chosen fields, so two digests match only when the sets agree bit for
    // bit in them. A built-in that changes another field needs that field added here, or a
    // difference would go unnoticed.
    std::vector<uint8_t> d;
    auto add = [&](const void* p, size_t n)
    { d.insert(d.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n); };
    for (const OBJ_tdst_GameObject* o : s.Objects)
    {
        // Reads 8 bytes from ul_IdentityFlags on, past that field into what follows it; this and
        // the next two lines therefore depend on the member order of OBJ_tdst_GameObject.
        add(&o->ul_IdentityFlags, 8);
        add(&o->uc_ControlFlags, 2);
        add(&o->uc_DisplayLevel, 4);
        // The number of matrices follows from the identity flags, so an object with more matrices
        // adds a longer stretch.
        add(o->pst_Matrices.Get(), OBJ_ul_MatrixCount(o->ul_IdentityFlags) * sizeof(MATH_tdst_Matrix));
        if (const OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o))
            add(&h->st_LocalMatrix, sizeof h->st_LocalMatrix);
        const OBJ_tdst_Extended* e = o->pst_Extended;
        add(&e->uw_FlagsA, 2);
        add(&e->uw_FlagsB, 2);
        add(&e->f_DisplayDistance2, 4);
        add(&e->f_TimeFactor, 4);
        // Dynamics are compared by their flags and not by their address, which differs between
        // twins.
        if (o->pst_Base && o->pst_Base->pst_Dyna)
            add(&o->pst_Base->pst_Dyna->ul_Flags, 4);
        if (const VIS_tdst_Visual* v = OBJ_pst_GetVisual(o))
            add(&v->ul_DrawMask, 4);
    }
    return d;
}

// One script value waiting to be pushed: its type and up to three words, the size of a vector.
struct Push
{
    int16_t Type;
    uint32_t Words[3];
};

// One draw in six is exactly 0 and one in six is a whole number from -4 to 4, so special cases
// turn up far more often than a uniform draw would give them.
float DrawFloat(Rng& rng)
{
    switch (rng() % 6)
    {
    case 0:
        return 0.0f;
    case 1:
        return static_cast<float>(static_cast<int32_t>(rng() % 9) - 4);
    default:
        return std::uniform_real_distribution<float>(-4.0f, 4.0f)(rng);
    }
}

// One drawn argument: what each form gets (the object arguments name the
// same object of each set), and what the script pushes for the evaluator.
template <class A> std::pair<typename A::Type, typename A::Type> Draw(Rng& rng, const Set* sets, std::vector<Push>& pushes)
{
    auto words = [&](int16_t type, const void* v, uint32_t n)
    {
        Push p = {type, {}};
        std::memcpy(p.Words, v, n);
        pushes.push_back(p);
    };
    // The target is not pushed: the evaluator finds it in AI_gpst_TargetGameObject, and Run fills
    // it in for the direct form.
    if constexpr (std::is_same_v<A, AI_Target>)
        return {nullptr, nullptr};
    else if constexpr (std::is_base_of_v<AI_Int, A>)
    {
        // Half the draws span all 32 bits; the others stay in 0 to 39, where small indices and low
        // flag bits lie.
        int32_t v = static_cast<int32_t>(rng() % 2 ? rng() : rng() % 40);
        // One integer in four is pushed as a float ending in .5, such as 7.5, and the direct form
        // gets AI_i_RoundFloat of it. The evaluator must convert the same way, and halves are
        // where rounding rules differ.
        if (rng() % 4 == 0)
        {
            const float f = static_cast<float>(rng() % 20) + 0.5f;
            words(AI_C_TypeIdx_Float, &f, 4);
            v = AI_i_RoundFloat(f);
        }
        else
            words(AI_C_TypeIdx_Int, &v, 4);
        return {v, v};
    }
    else if constexpr (std::is_same_v<A, AI_Float>)
    {
        const float f = DrawFloat(rng);
        words(AI_C_TypeIdx_Float, &f, 4);
        return {f, f};
    }
    else if constexpr (std::is_same_v<A, AI_Vector>)
    {
        const MATH_tdst_Vector v = {DrawFloat(rng), DrawFloat(rng), DrawFloat(rng)};
        words(AI_C_TypeIdx_Vector, &v, 12);
        return {v, v};
    }
    else
    {
        static_assert(std::is_same_v<A, AI_Object>);
        // A draw of 4, one in five, passes null to both forms.
        const uint32_t k = rng() % 5;
        OBJ_tdst_GameObject* a = k < 4 ? sets[0].Objects[k] : nullptr;
        OBJ_tdst_GameObject* b = k < 4 ? sets[1].Objects[k] : nullptr;
        // The script side runs on set 0, so the pushed address comes from that set.
        const uint32_t w = host::Addr32(a);
        words(AI_C_TypeIdx_Object, &w, 4);
        return {a, b};
    }
}

// R is the tag of the result and A are the tags of the arguments; Run compares the two forms of
// one built-in for that signature.
template <class R, class... A> struct Agreement
{
    template <auto Direct>
    static void Check(Set* sets, uint32_t target, uint32_t id, const char* name, Rng& rng)
    {
        Run<Direct>(sets, target, id, name, rng, std::index_sequence_for<A...>{});
    }

    template <auto Direct, std::size_t... I>
    static void Run(Set* sets, uint32_t target, uint32_t id, const char* name, Rng& rng,
                    std::index_sequence<I...>)
    {
        std::vector<Push> pushes;
        // The braces matter: they make the Draw calls run left to right, so pushes ends up in
        // argument order. In a parenthesised call the order would be unspecified.
        std::tuple<std::pair<typename A::Type, typename A::Type>...> drawn{Draw<A>(rng, sets, pushes)...};
        // Picks the value for one side, puts that side's target in for an AI_Target, and hands it
        // to the tag's Pass. v refers into the tuple, which outlives the call, and decltype(auto)
        // keeps the exact type Pass returns.
        auto pass = [&](auto& pair, int side, auto kind) -> decltype(auto)
        {
            using Kind = decltype(kind);
            auto& v = side == 0 ? pair.first : pair.second;
            if constexpr (std::is_same_v<Kind, AI_Target>)
                v = sets[side].Objects[target];
            return Kind::Pass(v);
        };

        for (const Push& p : pushes)
            AI_PushValue(p.Words, p.Type);
        AI_gpst_CurrentGameObject = sets[0].Objects[3];
        AI_gpst_TargetGameObject = sets[0].Objects[target];
        // The arguments are already on the value stack, so the script is just the call node.
        bt::RunNodes({{bt::Builtin(id)}});
        std::vector<uint8_t> byEvaluator;
        // A built-in without a result leaves the stack empty; byEvaluator then stays empty and
        // matches the equally empty byDirect.
        if (AI_ul_ValueStackDepth() == 1)
        {
            const bt::Value v = bt::Pop();
            uint32_t w;
            std::memcpy(&w, v.Bytes, 4);
            // Twin objects have different addresses, so an object result is turned into its index
            // before the comparison.
            if (v.Type == AI_C_TypeIdx_Object)
                w = Index(sets[0], w);
            byEvaluator.assign(v.Bytes, v.Bytes + (v.Type == AI_C_TypeIdx_Vector ? 12 : 4));
            // Overwrites the first word with w, which differs from the popped bytes only for an
            // object result.
            std::memcpy(byEvaluator.data(), &w, 4);
        }
        // A failure here returns from Run alone; the round's other checks still run before the
        // test stops.
        ASSERT_EQ(AI_ul_ValueStackDepth(), 0u) << name;

        std::vector<uint8_t> byDirect;
        AI_gpst_CurrentGameObject = sets[1].Objects[3];
        if constexpr (std::is_same_v<R, AI_Nothing>)
            Direct(pass(std::get<I>(drawn), 1, A{})...);
        else if constexpr (std::is_same_v<R, AI_Vector>)
        {
            // The direct form of a vector built-in writes through a trailing pointer argument.
            MATH_tdst_Vector out;
            Direct(pass(std::get<I>(drawn), 1, A{})..., &out);
            byDirect.assign(reinterpret_cast<uint8_t*>(&out), reinterpret_cast<uint8_t*>(&out) + 12);
        }
        else
        {
            const auto r = Direct(pass(std::get<I>(drawn), 1, A{})...);
            uint32_t w;
            if constexpr (std::is_pointer_v<decltype(r)>)
                w = Index(sets[1], host::Addr32(r));
            else
                std::memcpy(&w, &r, 4);
            byDirect.assign(reinterpret_cast<uint8_t*>(&w), reinterpret_cast<uint8_t*>(&w) + 4);
        }
        // Results are compared as bytes, so 0.0f and -0.0f count as different.
        EXPECT_EQ(byEvaluator, byDirect) << name << " (id " << id << ")";
        // The sets are not rebuilt between built-ins: each one starts from the state its
        // predecessors left, so a difference would carry into later checks.
        EXPECT_EQ(DigestOf(sets[0]), DigestOf(sets[1]))
            << name << " leaves the sets apart";
    }

    // An object result as its place in the set (4 for none or another).
    static uint32_t Index(const Set& s, uint32_t address)
    {
        for (uint32_t k = 0; k < 4; k++)
            if (host::Addr32(s.Objects[k]) == address)
                return k;
        return 4;
    }
};

// Pastes the row's Form onto the macro name to choose a handler below; __VA_OPT__ drops the comma
// for rows without arguments.
#define CHECK_OBJ_ROW(id, Name, Form, Result, ...) CHECK_OBJ_##Form(id, Name, Result __VA_OPT__(, ) __VA_ARGS__)
// Relies on sets, target and rng being local names where the list is expanded.
#define CHECK_OBJ_Direct(id, Name, Result, ...)                                                                        \
    if (id != 8161) /* identity flags: components made and freed, checked on their own */                          \
        Agreement<Result __VA_OPT__(, ) __VA_ARGS__>::template Check<&AI_##Name>(sets, target, id, #Name, rng);
// Rows of these three forms expand to nothing and get no comparison here.
#define CHECK_OBJ_Work(...)
#define CHECK_OBJ_Own(...)
#define CHECK_OBJ_OwnDirect(...)
#define CHECK_OBJ_NO_ROW(id, evaluator)

TEST_F(BuiltinObjectAgreement, EvaluatorAndDirectFormAgreeOnTwinObjects)
{
    // The fixed seed makes each run draw the same sequence, so a failure can be repeated.
    Rng rng(20261214);
    for (int round = 0; round < 40; round++)
    {
        const uint32_t seed = rng();
        Set sets[2] = {MakeSet(Rng(seed)), MakeSet(Rng(seed))};
        // The twins must match before the first built-in, or a later difference could not be
        // blamed on one.
        ASSERT_EQ(DigestOf(sets[0]), DigestOf(sets[1]));
        const uint32_t target = rng() % 4;
        // The three lists expand to one Check per Direct row, all on this round's sets and target.
        AI_FUNCTIONS_OBJPLACE(CHECK_OBJ_ROW, CHECK_OBJ_NO_ROW)
        AI_FUNCTIONS_OBJMOVE(CHECK_OBJ_ROW, CHECK_OBJ_NO_ROW)
        AI_FUNCTIONS_OBJFLAGS(CHECK_OBJ_ROW, CHECK_OBJ_NO_ROW)
        if (HasFailure())
            break;
    }
    // The objects are about to be removed in TearDown, so the global must not keep pointing at
    // one.
    AI_gpst_CurrentGameObject = nullptr;
}
} // namespace
