// The helpers compiled scripts call in place of script expressions: vector
// equality, actor codes, and the bit words of an object's variables.
#include "AIcontext.h"
#include "AIinterp.h"
#include "AIobject.h"
#include "SCRguard.h"
#include "ScriptBench.h"
#include "ScriptHelpers.h"
#include "WORworldlist.h"
#include "WorldTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// The offsets match those in the setter and tester tables below; a word missing here would leave a
// procedure without a declared variable to work on.
constexpr SCR_tdst_Var EventVars[] = {
    {"mi_RunBits", 0, SCR_C_Int}, {"mi_Word4", 4, SCR_C_Int},   {"mi_Word12", 12, SCR_C_Int},
    {"mi_Word20", 20, SCR_C_Int}, {"mi_Word24", 24, SCR_C_Int}, {"mi_Word28", 28, SCR_C_Int},
    {"mi_Word36", 36, SCR_C_Int}, {"mi_Word44", 44, SCR_C_Int},
};

// Returns a reference, so the tests use it both to preset a word and to read it back, by byte
// offset as the procedures' tables give it.
int32_t& Word(OBJ_tdst_GameObject* o, uint32_t offset)
{
    return *reinterpret_cast<int32_t*>(fix::ScriptBench::Vars(o) + offset);
}

class ScriptHelpers : public LoaderTest
{
protected:
    // The main actors and the context are globals, and they point at objects of a bench local to
    // the test, which is already gone here. They are cleared before the base class tears down, so
    // nothing later follows them.
    void TearDown() override
    {
        AI_gapst_MainActors[0] = AI_gapst_MainActors[1] = nullptr;
        AI_ResetContext();
        LoaderTest::TearDown();
    }
};
} // namespace

TEST(VectorEqual, ComparesDifferencesSoSignedZerosMatchAndNaNsOrInfinitiesDoNot)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The outcomes follow from subtracting: -0 - 0 is zero and matches, while inf - inf and
    // anything with a NaN give NaN, which never equals zero. There is no tolerance to cover a
    // difference of 0.0001 either.
    struct Case
    {
        MATH_tdst_Vector a, b;
        int32_t equal;
    } cases[] = {
        {{0, 0, 0}, {-0.0f, 0, 0}, 1}, {{1.5f, -2, 3}, {1.5f, -2, 3}, 1}, {{1.5f, -2, 3}, {1.5f, -2, 3.0001f}, 0},
        {{nan, 0, 0}, {nan, 0, 0}, 0}, {{0, inf, 0}, {0, inf, 0}, 0},     {{0, 0, -inf}, {0, 0, -inf}, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(AI_VectorEqual(&c.a, &c.b), c.equal) << c.a.x << " " << c.a.y << " " << c.a.z;
        // Swapping the operands flips the sign of each difference, which must not change the
        // answer.
        EXPECT_EQ(AI_VectorEqual(&c.b, &c.a), c.equal);
    }
}

TEST_F(ScriptHelpers, ActorCodesStandForTheMainActorsAndTheUniverseInstanceForItself)
{
    fix::ScriptBench bench;
    OBJ_tdst_GameObject* hero = bench.Object(0xcc000431, EventVars);
    OBJ_tdst_GameObject* companion = bench.Object(0x3300068e, EventVars);
    AI_gapst_MainActors[0] = hero;
    AI_gapst_MainActors[1] = companion;
    // Scripts pass an actor code in place of an object pointer, so the small number is cast to
    // one. It must never be dereferenced before it is resolved.
    auto code = [](uintptr_t v) { return reinterpret_cast<OBJ_tdst_GameObject*>(v); };
    EXPECT_EQ(AI_ActorCodeToObject(code(0)), nullptr);
    EXPECT_EQ(AI_ActorCodeToObject(code(1)), hero);
    EXPECT_EQ(AI_ActorCodeToObject(code(2)), companion);
    // Only 1 and 2 are replaced by a main actor; 3 comes back unchanged, just as a real object
    // pointer does.
    EXPECT_EQ(AI_ActorCodeToObject(code(3)), code(3));
    EXPECT_EQ(AI_ActorCodeToObject(hero), hero);

    EXPECT_EQ(AI_ActorCodeToInstance(code(2)), fix::ScriptBench::Instance(companion));
    EXPECT_EQ(AI_ActorCodeToInstance(hero), fix::ScriptBench::Instance(hero));
    // None, and a main actor slot that is empty, give no instance.
    EXPECT_EQ(AI_ActorCodeToInstance(nullptr), nullptr);
    AI_gapst_MainActors[1] = nullptr;
    // Code 2 now resolves to no object, so the lookup has to stop before asking for an instance.
    EXPECT_EQ(AI_ActorCodeToInstance(code(2)), nullptr);

    AI_tdst_Instance* universe = fix::ScriptBench::Instance(hero);
    AI_gpst_UniverseInstance = universe;
    // What is passed here is an instance, not an object. It has to be recognised by its address
    // and returned as it is, since reading it as an object would give nonsense.
    EXPECT_EQ(AI_ActorCodeToInstance(reinterpret_cast<OBJ_tdst_GameObject*>(universe)), universe);
    AI_gpst_UniverseInstance = nullptr;
}

TEST_F(ScriptHelpers, BitProceduresTouchOnlyTheirWordAndBitAndKeepTheCallersContext)
{
    fix::ScriptBench bench;
    OBJ_tdst_GameObject* caller = bench.Object(0x0d000001, EventVars);
    OBJ_tdst_GameObject* event = bench.Object(0x0d000002, EventVars);
    // Makes code 1 stand for the event object, which the setter loop uses below.
    AI_gapst_MainActors[0] = event;
    // Current and target are both set to the caller, so a procedure that switches the context to
    // its target and does not switch it back is noticed by contextKept.
    AI_gpst_CurrentGameObject = caller;
    AI_gpst_TargetGameObject = caller;
    AI_gpst_CurrentInstance = AI_gpst_TargetInstance = fix::ScriptBench::Instance(caller);
    auto contextKept = [&]
    {
        EXPECT_EQ(AI_gpst_CurrentGameObject, caller);
        EXPECT_EQ(AI_gpst_TargetGameObject, caller);
        EXPECT_EQ(AI_gpst_CurrentInstance, fix::ScriptBench::Instance(caller));
        EXPECT_EQ(AI_gpst_TargetInstance, fix::ScriptBench::Instance(caller));
    };

    struct Setter
    {
        void (*fn)(OBJ_tdst_GameObject*, int32_t, int32_t);
        uint32_t offset;
    } setters[] = {{fn_SetEventBit, 0},  {fn_SetVarBit12, 12}, {fn_SetVarBit20, 20},
                   {fn_SetVarBit24, 24}, {fn_SetVarBit36, 36}, {fn_SetVarBit44, 44}};
    for (const Setter& s : setters)
    {
        // Bit 35 is bit 3; setting twice keeps it; clearing a clear bit changes nothing.
        Word(event, s.offset) = 0x40;
        s.fn(event, 35, 1);
        contextKept();
        // The bit number wraps at 32: 35 is 3, and 0x40 | 0x08 = 0x48.
        EXPECT_EQ(Word(event, s.offset), 0x48) << s.offset;
        // Any nonzero value sets the bit; the 7 is not stored as a number.
        s.fn(event, 3, 7);
        EXPECT_EQ(Word(event, s.offset), 0x48);
        s.fn(event, 31, 1);
        // Bit 31 is the sign bit, so the word is compared as unsigned.
        EXPECT_EQ(static_cast<uint32_t>(Word(event, s.offset)), 0x80000048u);
        s.fn(event, 0, 0);
        EXPECT_EQ(static_cast<uint32_t>(Word(event, s.offset)), 0x80000048u);
        // The target is given as code 1, the event object. Clearing bit 6 takes 0x40 away and
        // leaves 0x80000008.
        s.fn(reinterpret_cast<OBJ_tdst_GameObject*>(1), 6, 0);
        contextKept();
        EXPECT_EQ(static_cast<uint32_t>(Word(event, s.offset)), 0x80000008u);
        EXPECT_EQ(Word(caller, s.offset), 0) << "the caller's word stays";
    }

    struct Tester
    {
        void (*fn)(OBJ_tdst_GameObject*, int32_t*, int32_t);
        uint32_t offset;
    } testers[] = {{fn_bTestVarBit0, 0},   {fn_bTestVarBit4, 4},   {fn_bTestVarBit24, 24},
                   {fn_bTestVarBit28, 28}, {fn_bTestVarBit36, 36}, {fn_bTestVarBit44, 44}};
    for (const Tester& t : testers)
    {
        Word(event, t.offset) = 0x10;
        int32_t out = -1;
        t.fn(event, &out, 4);
        contextKept();
        // The result is the masked bit itself, 1 << 4 = 16, and not 1. Callers may only compare it
        // with zero.
        EXPECT_EQ(out, 16) << t.offset;
        t.fn(event, &out, 36);
        EXPECT_EQ(out, 16);
        t.fn(event, &out, 3);
        EXPECT_EQ(out, 0);
        Word(event, t.offset) = static_cast<int32_t>(0x80000000u);
        t.fn(event, &out, 31);
        // For bit 31 the result is negative as an int32_t, so a test for greater than zero would
        // miss it.
        EXPECT_EQ(static_cast<uint32_t>(out), 0x80000000u);
    }

    // A target without a script is left alone and tests as clear.
    OBJ_tdst_GameObject* plain = bench.Plain(0x0d000003);
    fn_SetEventBit(plain, 1, 1);
    int32_t out = -1;
    fn_bTestVarBit0(plain, &out, 1);
    // The result is written even when there is no script to read, so the -1 does not survive.
    EXPECT_EQ(out, 0);
    contextKept();
}
