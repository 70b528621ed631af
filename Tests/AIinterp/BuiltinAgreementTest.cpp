// Every built-in with a direct form, on random arguments: its evaluator (run
// by the interpreter on values pushed as a script would, ints where floats
// are expected and floats where ints are) and its direct form (on the
// converted values) give the same result, write the same variables and
// leave the same state behind.
#include "AIfunctions.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_arr.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_dynrot.h"
#include "AIfunctions_eval.h"
#include "AIfunctions_ino.h"
#include "AIfunctions_lgt.h"
#include "AIfunctions_list.h"
#include "AIfunctions_math.h"
#include "AIfunctions_act.h"
#include "AIfunctions_snd.h"
#include "AIfunctions_vcr.h"
#include "AIfunctions_view.h"
#include "AImain.h"
#include "AIobject.h"
#include "AItime.h"
#include "BuiltinTestSupport.h"
#include "INOjoy.h"
#include "Math/MATHmatrix.h"
#include "OBJstruct.h"
#include "PCClock.h"
#include "Win32.h"

#include <cmath>
#include <random>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

namespace
{
using Rng = std::mt19937;

// The objects and functions arguments are drawn from (low address space).
MATH_tdst_Matrix g_Matrices[2];
// State copies and compares the extended records and the instances as bytes, so a field changed by
// one run and not by the other shows up.
OBJ_tdst_Extended g_Extended[2];
AI_tdst_Instance g_Instances[2];
AI_tdst_Model g_Model;
OBJ_tdst_GameObject g_Objects[3]; // running object, target object, one without extended record
AI_tdst_Function g_Functions[2];
// Variables passed by reference: [0] to the evaluator, [1] to the direct form.
MATH_tdst_Vector g_VecVars[2][8];
// The second index is the argument's position in the built-in's list, so two variables of one call
// never share storage; a form may have eight arguments at most.
float g_FloatVars[2][8];
int32_t g_IntVars[2][8];
// Array variables: 32 words each, object entries or empty ones.
uint32_t g_ArrayVars[2][8][32];

// Called once, before the rounds. What a built-in writes into these records stays for the ones
// checked after it, since State is put back only between the two runs of one check.
void MakeObjects()
{
    for (int i = 0; i < 2; i++)
    {
        MATH_tdst_Matrix& m = g_Matrices[i];
        MTX_SetIdentity(&m);
        // Two frames turned by 0.3 and 1.3 radians about Z, at (1, -2, 3.5) and (2, -2, 3.5), so
        // local and world results differ.
        const float a = 0.3f + i;
        m.st_X = {std::cos(a), std::sin(a), 0.0f};
        m.st_Y = {-std::sin(a), std::cos(a), 0.0f};
        m.st_T = {1.0f + i, -2.0f, 3.5f};
        m.ul_Type = MATH_Cul_Rotation | MATH_Cul_Translation;
        g_Extended[i] = {};
        g_Extended[i].uc_AiPrio = 127;
        g_Extended[i].f_TimeFactor = 0.5f + i;
        g_Instances[i] = {};
        g_Instances[i].pst_Model = &g_Model;
        g_Extended[i].pst_Ai = &g_Instances[i];
        g_Objects[i] = {};
        g_Objects[i].pst_Matrices = &g_Matrices[i];
        g_Objects[i].pst_Extended = &g_Extended[i];
    }
    g_Objects[2] = {};
    // Shares the first object's matrix, while pst_Extended stays null: the case of an object
    // without a script instance.
    g_Objects[2].pst_Matrices = &g_Matrices[0];
    // Function 0 sits on track 1 of the running object and function 1 on track 2 of the target, so
    // lookups by function or track can both hit and miss.
    g_Instances[0].apst_Tracks[1] = &g_Functions[0];
    g_Instances[1].apst_Tracks[2] = &g_Functions[1];
}

// What built-ins may change besides the variables passed to them. Draws captures it before the
// evaluator, restores it before the direct form and compares what the two leave. Matrices, the
// objects themselves and the model are not part of it, so an evaluator's change to those is still
// there when the direct form runs. A built-in that writes another global needs it added to
// Capture, Restore and operator== alike.
struct State
{
    AI_tdst_Instance Instances[2];
    OBJ_tdst_Extended Extended[2];
    OBJ_tdst_GameObject* MainActors[2];
    OBJ_tdst_GameObject* Target;
    AI_tdst_Instance* TargetInstance;
    uint32_t Masks[3];
    int32_t Option;
    float Epsilon;
    PCClock Clock;

    static State Capture()
    {
        State s;
        // Copied as bytes because operator== compares bytes, padding included.
        std::memcpy(s.Instances, g_Instances, sizeof s.Instances);
        std::memcpy(s.Extended, g_Extended, sizeof s.Extended);
        s.MainActors[0] = AI_gapst_MainActors[0];
        s.MainActors[1] = AI_gapst_MainActors[1];
        s.Target = AI_gpst_TargetGameObject;
        s.TargetInstance = AI_gpst_TargetInstance;
        s.Masks[0] = JoyActionMask;
        s.Masks[1] = JoyLastActionMask;
        s.Masks[2] = JoyEnableMask;
        s.Option = INO_JoyGetOption();
        s.Epsilon = AI_gf_MathEpsilon;
        s.Clock = g_PCClock;
        return s;
    }
    void Restore() const
    {
        std::memcpy(g_Instances, Instances, sizeof Instances);
        std::memcpy(g_Extended, Extended, sizeof Extended);
        AI_gapst_MainActors[0] = MainActors[0];
        AI_gapst_MainActors[1] = MainActors[1];
        AI_gpst_TargetGameObject = Target;
        AI_gpst_TargetInstance = TargetInstance;
        JoyActionMask = Masks[0];
        JoyLastActionMask = Masks[1];
        JoyEnableMask = Masks[2];
        INO_JoySetOption(Option);
        AI_gf_MathEpsilon = Epsilon;
        g_PCClock = Clock;
    }
    // Floats are compared by their bits: a NaN equals the same NaN, and 0 differs from -0. Of the
    // clock, only the pause, base and scale fields count; the test sets the total and frame times
    // itself in each round.
    bool operator==(const State& o) const
    {
        return !std::memcmp(Instances, o.Instances, sizeof Instances) &&
               !std::memcmp(Extended, o.Extended, sizeof Extended) && MainActors[0] == o.MainActors[0] &&
               MainActors[1] == o.MainActors[1] && Target == o.Target && TargetInstance == o.TargetInstance &&
               !std::memcmp(Masks, o.Masks, sizeof Masks) && Option == o.Option &&
               !std::memcmp(&Epsilon, &o.Epsilon, 4) && Clock.m_i_PauseNesting == o.Clock.m_i_PauseNesting &&
               Clock.m_ll_PauseStart == o.Clock.m_ll_PauseStart &&
               Clock.m_ll_GameTimeBase == o.Clock.m_ll_GameTimeBase &&
               !std::memcmp(&Clock.m_f_TimeScale, &o.Clock.m_f_TimeScale, 4);
    }
};

// One value as the script pushes it.
struct Push
{
    // With Ref set, Words is unused and Type is that of the variable.
    int16_t Type;
    uint32_t Words[3];
    void* Ref; // a variable pushed by reference
};

// One draw in four is any 32-bit pattern, to reach overflow and sign cases; the others lie in -8
// to 40, where indices and small counts are likely to be valid.
int32_t DrawInt(Rng& rng)
{
    if (rng() % 4 == 0)
        return static_cast<int32_t>(rng());
    return static_cast<int32_t>(rng() % 49) - 8;
}

float DrawFloat(Rng& rng)
{
    // Half of the draws fall to the default range; zero, whole numbers from -10 to 10, the unit
    // range and large values get an eighth each.
    switch (rng() % 8)
    {
    case 0:
        return 0.0f;
    case 1:
        return static_cast<float>(static_cast<int32_t>(rng() % 21) - 10);
    case 2:
        return std::uniform_real_distribution<float>(-1.0f, 1.0f)(rng);
    case 3:
        return std::uniform_real_distribution<float>(-1e6f, 1e6f)(rng);
    default:
        return std::uniform_real_distribution<float>(-10.0f, 10.0f)(rng);
    }
}

MATH_tdst_Vector DrawVector(Rng& rng)
{
    // Three separate draws would rarely all be zero, so the vector without a direction gets its
    // own chance of one in ten.
    if (rng() % 10 == 0)
        return {0.0f, 0.0f, 0.0f};
    return {DrawFloat(rng), DrawFloat(rng), DrawFloat(rng)};
}

// The size is in bytes and at most 12; words past it stay zero.
Push Words(int16_t type, const void* value, uint32_t size)
{
    Push p = {type, {}, nullptr};
    std::memcpy(p.Words, value, size);
    return p;
}

// Callers name T themselves, since a nullptr in the list keeps it from being deduced.
template <class T> T* Pick(Rng& rng, std::initializer_list<T*> choices)
{
    return choices.begin()[rng() % choices.size()];
}

// A random argument of the kind: what the direct form gets, and what the
// script pushes (when the kind is pushed at all).
template <class A> typename A::Type Draw(Rng& rng, std::size_t index, std::vector<Push>& pushes)
{
    // Nothing is pushed: the evaluator takes its object from AI_gpst_TargetGameObject, which Draws
    // points at the same object.
    if constexpr (std::is_same_v<A, AI_Target>)
        return &g_Objects[1];
    else if constexpr (std::is_base_of_v<AI_Int, A> && !std::is_same_v<A, AI_Count>)
    {
        // This branch also takes the kinds derived from AI_Int, except AI_Count, whose range is
        // narrower.
        const int32_t v = DrawInt(rng);
        if (rng() % 3 == 0 && v > -1000000 && v < 1000000)
        {
            // A float where an int is expected: rounded, halves to even.
            const float f = static_cast<float>(v) + (rng() % 2 ? 0.5f : 0.25f);
            pushes.push_back(Words(AI_C_TypeIdx_Float, &f, 4));
            // The direct form takes an int, so it gets the value already rounded: 2 with 0.5 added
            // gives 2, 3 with 0.5 added gives 4. Below a million a float holds the added half or
            // quarter exactly.
            return AI_i_RoundFloat(f);
        }
        pushes.push_back(Words(AI_C_TypeIdx_Int, &v, 4));
        return v;
    }
    else if constexpr (std::is_same_v<A, AI_Float>)
    {
        const float f = DrawFloat(rng);
        if (rng() % 4 == 0 && std::fabs(f) < 1e6f)
        {
            // The fraction is dropped before the push, and the direct form gets the same whole
            // number: -7.6 becomes -7 for both. The limit above keeps the cast in range and the
            // way back to float exact.
            const int32_t i = static_cast<int32_t>(f);
            pushes.push_back(Words(AI_C_TypeIdx_Int, &i, 4));
            return static_cast<float>(i);
        }
        pushes.push_back(Words(AI_C_TypeIdx_Float, &f, 4));
        return f;
    }
    else if constexpr (std::is_same_v<A, AI_Vector>)
    {
        const MATH_tdst_Vector v = DrawVector(rng);
        pushes.push_back(Words(AI_C_TypeIdx_Vector, &v, 12));
        return v;
    }
    else if constexpr (std::is_same_v<A, AI_VectorVar>)
    {
        // Both copies start alike; the evaluator writes through the pushed reference, the direct
        // form through the returned pointer, and Draws compares the copies afterwards.
        g_VecVars[0][index] = g_VecVars[1][index] = DrawVector(rng);
        pushes.push_back({AI_C_TypeIdx_Vector, {}, &g_VecVars[0][index]});
        return &g_VecVars[1][index];
    }
    else if constexpr (std::is_same_v<A, AI_FloatVar>)
    {
        g_FloatVars[0][index] = g_FloatVars[1][index] = DrawFloat(rng);
        pushes.push_back({AI_C_TypeIdx_Float, {}, &g_FloatVars[0][index]});
        return &g_FloatVars[1][index];
    }
    else if constexpr (std::is_same_v<A, AI_IntVar>)
    {
        g_IntVars[0][index] = g_IntVars[1][index] = DrawInt(rng);
        pushes.push_back({AI_C_TypeIdx_Int, {}, &g_IntVars[0][index]});
        return &g_IntVars[1][index];
    }
    else if constexpr (std::is_same_v<A, AI_Count>)
    {
        // Counts and bit numbers stay inside the 32-word arrays.
        const int32_t v = static_cast<int32_t>(rng() % 32);
        pushes.push_back(Words(AI_C_TypeIdx_Int, &v, 4));
        return v;
    }
    else if constexpr (std::is_same_v<A, AI_Array>)
    {
        for (uint32_t& w : g_ArrayVars[0][index])
        {
            // Three entries in five are objects; the others are one of the two empty forms, 0 and
            // 0xFFFFFFFF.
            const uint32_t r = rng() % 5;
            w = r < 3 ? host::Addr32(&g_Objects[r]) : r == 3 ? 0u : 0xFFFFFFFFu;
        }
        std::memcpy(g_ArrayVars[1][index], g_ArrayVars[0][index], sizeof g_ArrayVars[0][index]);
        pushes.push_back({AI_C_TypeIdx_Int, {}, g_ArrayVars[0][index]});
        return g_ArrayVars[1][index];
    }
    else if constexpr (std::is_same_v<A, AI_Object>)
    {
        // Objects without a script instance: a listener added to one would
        // allocate an array of its own in each run.
        OBJ_tdst_GameObject* o = Pick<OBJ_tdst_GameObject>(rng, {nullptr, &g_Objects[2]});
        // The stack holds addresses as 32-bit words, which is why the objects must lie in low
        // address space.
        const uint32_t w = host::Addr32(o);
        pushes.push_back(Words(AI_C_TypeIdx_Object, &w, 4));
        return o;
    }
    else if constexpr (std::is_same_v<A, AI_Function>)
    {
        AI_tdst_Function* f = Pick<AI_tdst_Function>(rng, {nullptr, &g_Functions[0], &g_Functions[1]});
        const uint32_t w = host::Addr32(f);
        pushes.push_back(Words(5, &w, 4));
        return f;
    }
    else if constexpr (std::is_same_v<A, AI_Model>)
    {
        AI_tdst_Model* m = Pick<AI_tdst_Model>(rng, {nullptr, &g_Model});
        const uint32_t w = host::Addr32(m);
        pushes.push_back(Words(8, &w, 4));
        return m;
    }
    else
    {
        // An argument kind without a branch here stops the build instead of being drawn as a raw
        // word.
        static_assert(std::is_same_v<A, AI_Value>);
        const uint32_t w = rng();
        pushes.push_back(Words(AI_C_TypeIdx_Int, &w, 4));
        return w;
    }
}

// The evaluator's result as the stack holds it: {type position, bytes}.
struct Outcome
{
    // Stays -1 when nothing is left on the stack, so two forms without a result compare equal.
    int16_t Type = -1;
    uint32_t Words[3] = {};
    // All three words are compared, so the ones a result doesn't use must stay zero on both sides.
    bool operator==(const Outcome& o) const { return Type == o.Type && !std::memcmp(Words, o.Words, sizeof Words); }
};

// Turns what a direct form returned into the outcome its evaluator should have left on the stack;
// result kinds not named below count as ints.
template <class R> Outcome Expect(const void* value)
{
    Outcome o;
    if constexpr (std::is_same_v<R, AI_Vector>)
    {
        o.Type = AI_C_TypeIdx_Vector;
        std::memcpy(o.Words, value, 12);
    }
    else
    {
        o.Type = std::is_same_v<R, AI_Float>      ? AI_C_TypeIdx_Float
                 : std::is_same_v<R, AI_Object>   ? AI_C_TypeIdx_Object
                 : std::is_same_v<R, AI_Function> ? 5
                                                  : AI_C_TypeIdx_Int;
        std::memcpy(o.Words, value, 4);
    }
    return o;
}

// R is the kind of the result and A the kinds of the arguments, as the function table lists them
// in the row.
template <class R, class... A> struct Agreement
{
    template <auto Direct> static void Check(uint32_t id, const char* name, Rng& rng)
    {
        // The index sequence gives each argument its position, which Draw needs to choose the
        // variable slot.
        Draws<Direct>(id, name, rng, std::index_sequence_for<A...>{});
    }

    // Draws one set of arguments and runs both forms on it from the same state and random seed:
    // evaluator, capture, restore, direct form, capture. Then it compares the result, the state
    // and the variables. The variables need no restoring, because each side has its own copy.
    template <auto Direct, std::size_t... I>
    static void Draws(uint32_t id, const char* name, Rng& rng, std::index_sequence<I...>)
    {
        std::vector<Push> pushes;
        // The braces make the draws run from left to right, so the pushes come out in argument
        // order; as arguments of a plain function call they could run in any order.
        std::tuple<typename A::Type...> values{Draw<A>(rng, I, pushes)...};
        // Both runs seed the host generator with this, so a built-in that uses random numbers gets
        // the same ones twice.
        const uint32_t seed = rng();
        // A target other than the running object, as after a qualified call.
        AI_gpst_TargetGameObject = &g_Objects[1];
        AI_gpst_TargetInstance = &g_Instances[1];
        const State before = State::Capture();

        // Through the interpreter.
        host::SRand(seed);
        // Values and references go on in argument order, as a script would leave them.
        for (const Push& p : pushes)
        {
            if (p.Ref)
                AI_PushTypedRef({p.Type, static_cast<char*>(p.Ref)});
            else
                AI_PushValue(p.Words, p.Type);
        }
        const uint32_t code = bt::RunNodes({{bt::Builtin(id)}});
        Outcome byEvaluator;
        // One entry is the result and none means there is no result; anything more fails the
        // assertion below.
        if (AI_ul_ValueStackDepth() == 1)
        {
            const bt::Value v = bt::Pop();
            byEvaluator.Type = v.Type;
            // Only the bytes of the type are copied, so the unused words stay zero as they do in
            // Expect.
            std::memcpy(byEvaluator.Words, v.Bytes, v.Type == AI_C_TypeIdx_Vector ? 12 : 4);
        }
        // A leftover entry would be taken for an argument by the next built-in, so this check
        // gives up here.
        ASSERT_EQ(AI_ul_ValueStackDepth(), 0u) << name;
        // Must be taken before Restore wipes out what the evaluator did. It isn't const because
        // the target fields may be adjusted below.
        State afterEvaluator = State::Capture();

        // Directly.
        before.Restore();
        host::SRand(seed);
        Outcome byDirect;
        if constexpr (std::is_same_v<R, AI_Nothing>)
            Direct(A::Pass(std::get<I>(values))...);
        else if constexpr (std::is_same_v<R, AI_Vector>)
        {
            // A vector result comes back through a pointer passed after the other arguments.
            MATH_tdst_Vector out;
            Direct(A::Pass(std::get<I>(values))..., &out);
            byDirect = Expect<R>(&out);
        }
        else if constexpr (std::is_same_v<R, AI_Code>)
        {
            const int32_t c = Direct(A::Pass(std::get<I>(values))...);
            // The two codes are not compared by value, only on whether they end the run. The
            // outcome stays empty, so the evaluator must leave nothing on the stack either.
            EXPECT_EQ(c == AI_C_Code_CompiledEnd, code >= AI_C_Code_Last) << name;
        }
        else
        {
            const auto r = Direct(A::Pass(std::get<I>(values))...);
            uint32_t w;
            if constexpr (std::is_pointer_v<decltype(r)>)
                w = host::Addr32(r);
            else
                std::memcpy(&w, &r, 4);
            byDirect = Expect<R>(&w);
        }
        EXPECT_EQ(byEvaluator, byDirect) << name << " (id " << id << ")";
        const State afterDirect = State::Capture();
        // True when at least one argument is a target; for the other rows the target must come out
        // the same from both forms.
        if constexpr ((std::is_same_v<A, AI_Target> || ...))
        {
            // The evaluator resets the target it used; a direct form is given
            // its object and leaves the target alone.
            EXPECT_EQ(afterEvaluator.Target, AI_gpst_CurrentGameObject) << name;
            EXPECT_EQ(afterEvaluator.TargetInstance, AI_gpst_CurrentInstance) << name;
            // Takes over the two fields just checked, so this expected difference doesn't fail the
            // comparison of the whole state.
            afterEvaluator.Target = afterDirect.Target;
            afterEvaluator.TargetInstance = afterDirect.TargetInstance;
        }
        EXPECT_TRUE(afterDirect == afterEvaluator) << name << " leaves another state";
        // All eight slots are compared, not just those of this call, so a write to a neighbouring
        // slot is noticed too.
        EXPECT_EQ(std::memcmp(g_VecVars[0], g_VecVars[1], sizeof g_VecVars[0]), 0) << name;
        EXPECT_EQ(std::memcmp(g_FloatVars[0], g_FloatVars[1], sizeof g_FloatVars[0]), 0) << name;
        EXPECT_EQ(std::memcmp(g_IntVars[0], g_IntVars[1], sizeof g_IntVars[0]), 0) << name;
        EXPECT_EQ(std::memcmp(g_ArrayVars[0], g_ArrayVars[1], sizeof g_ArrayVars[0]), 0) << name;
    }
};

class BuiltinAgreement : public bt::BuiltinTest
{
};

// Picks the macro named after the row's form, so a Direct row goes to CHECK_ROW_Direct. __VA_OPT__
// drops the comma when a built-in has no arguments.
#define CHECK_DIRECT_ROW(id, Name, Form, Result, ...) CHECK_ROW_##Form(id, Name, Result __VA_OPT__(, ) __VA_ARGS__)
#define CHECK_ROW_Direct(id, Name, Result, ...)                                                                        \
    Agreement<Result __VA_OPT__(, ) __VA_ARGS__>::template Check<&AI_##Name>(id, #Name, rng);
// Rows of these three forms expand to nothing and are not compared here.
#define CHECK_ROW_Work(...)
#define CHECK_ROW_Own(...)
#define CHECK_ROW_OwnDirect(...)
#define CHECK_NO_ROW(id, evaluator)

TEST_F(BuiltinAgreement, EvaluatorAndDirectFormAgreeOnRandomArguments)
{
    MakeObjects();
    // A fixed seed makes each run draw the same arguments, so a failure can be repeated. Adding or
    // moving a row shifts the draws of all rows after it.
    Rng rng(20261213);
    // Each round sets up new surroundings and then checks each listed Direct row once.
    for (int round = 0; round < 300; round++)
    {
        AI_gpst_CurrentGameObject = &g_Objects[0];
        AI_gpst_CurrentInstance = &g_Instances[0];
        AI_gpst_CurrentFunction = &g_Functions[rng() % 2];
        // Tracks 0 to 4, of which only track 1 of the running object holds a function.
        AI_gi_CurrentTrack = static_cast<int32_t>(rng() % 5);
        AI_gub_FrameCounter = static_cast<uint8_t>(rng());
        JoyActionMask = rng();
        JoyLastActionMask = rng();
        // Under 100 seconds in microseconds; the seconds are derived from it so the two agree,
        // 42000000 giving 42.0.
        g_PCClock.m_ll_TotalMicroseconds = rng() % 100000000;
        g_PCClock.m_f_TotalSeconds = static_cast<float>(g_PCClock.m_ll_TotalMicroseconds * 1e-6);
        g_PCClock.m_f_FrameSeconds = 0.016f;
        g_PCClock.m_i_PauseNesting = static_cast<int32_t>(rng() % 3);
        // Kept in step with the nesting: a paused clock began its pause at half the total time, a
        // running one holds -1.
        g_PCClock.m_ll_PauseStart = g_PCClock.m_i_PauseNesting ? g_PCClock.m_ll_TotalMicroseconds / 2 : -1;
        // The object families have a check of their own, on twin objects.
        AI_FUNCTIONS_STUB(CHECK_DIRECT_ROW, CHECK_NO_ROW)
        AI_FUNCTIONS_AI(CHECK_DIRECT_ROW, CHECK_NO_ROW)
        AI_FUNCTIONS_MATH(CHECK_DIRECT_ROW, CHECK_NO_ROW)
        AI_FUNCTIONS_VECTOR(CHECK_DIRECT_ROW, CHECK_NO_ROW)
        AI_FUNCTIONS_GEOMETRY(CHECK_DIRECT_ROW, CHECK_NO_ROW)
        AI_FUNCTIONS_INO(CHECK_DIRECT_ROW, CHECK_NO_ROW)
        AI_FUNCTIONS_TIME(CHECK_DIRECT_ROW, CHECK_NO_ROW)
        AI_FUNCTIONS_VIEW(CHECK_DIRECT_ROW, CHECK_NO_ROW)
        AI_FUNCTIONS_ACT(CHECK_DIRECT_ROW, CHECK_NO_ROW)
        AI_FUNCTIONS_ACTCHANNELS(CHECK_DIRECT_ROW, CHECK_NO_ROW)
        AI_FUNCTIONS_ACTPLAYERS(CHECK_DIRECT_ROW, CHECK_NO_ROW)
        // Outside a world update: every collision answer is the default.
        AI_FUNCTIONS_DYNROT(CHECK_DIRECT_ROW, CHECK_NO_ROW)
        AI_FUNCTIONS_COLRAY(CHECK_DIRECT_ROW, CHECK_NO_ROW)
        AI_FUNCTIONS_COLREPORT(CHECK_DIRECT_ROW, CHECK_NO_ROW)
        AI_FUNCTIONS_COLZONE(CHECK_DIRECT_ROW, CHECK_NO_ROW)
        AI_FUNCTIONS_COLBV(CHECK_DIRECT_ROW, CHECK_NO_ROW)
        AI_FUNCTIONS_COLLINEEVT(CHECK_DIRECT_ROW, CHECK_NO_ROW)
        AI_FUNCTIONS_COLCOB(CHECK_DIRECT_ROW, CHECK_NO_ROW)
        AI_FUNCTIONS_LIGHT(CHECK_DIRECT_ROW, CHECK_NO_ROW)
        // Without a recorder, and with sound off.
        AI_FUNCTIONS_VCR(CHECK_DIRECT_ROW, CHECK_NO_ROW)
        AI_FUNCTIONS_SND(CHECK_DIRECT_ROW, CHECK_NO_ROW)
        AI_FUNCTIONS_SNDMUSIC(CHECK_DIRECT_ROW, CHECK_NO_ROW)
        if (HasFatalFailure() || HasFailure())
            break;
    }
    // These globals outlive the test, so they are set to fixed values for whatever runs next. The
    // main actors must not keep pointing at this test's objects.
    g_PCClock = PCClock();
    JoyEnableMask = 0xFFFFFFFF;
    JoyActionMask = JoyLastActionMask = 0;
    AI_gf_MathEpsilon = 0.0001f;
    AI_gapst_MainActors[0] = AI_gapst_MainActors[1] = nullptr;
}
} // namespace
