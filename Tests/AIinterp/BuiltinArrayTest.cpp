// Array, bit-set and object-search built-ins, through the interpreter on
// local arrays and directly, and the object flag-set filter.
#include "AIfunctions_arr.h"
#include "AIobject.h"
#include "BuiltinTestSupport.h"
#include "Math/MATHmatrix.h"
#include "OBJstruct.h"

#include <cstring>

namespace
{
using namespace bt;

// Objects the arrays hold (low address space).
MATH_tdst_Matrix g_Matrices[4];
OBJ_tdst_BV g_Volumes[2];
OBJ_tdst_Extended g_Extended[4];
OBJ_tdst_ParamRecord g_Design;
OBJ_tdst_GameObject g_Objects[4];

// The arrays hold objects as 32-bit words, so a test compares a slot with this address and not
// with a host pointer.
uint32_t Addr(int i)
{
    return host::Addr32(&g_Objects[i]);
}

class BuiltinArray : public BuiltinTest
{
protected:
    // The objects are globals that outlive a test, so each test starts by relinking them to
    // identity matrices and cleared extended records. This also drops the volume and design
    // pointers an earlier test set. g_Volumes is not cleared here, so a test that uses it must
    // fill it itself.
    void SetUp() override
    {
        BuiltinTest::SetUp();
        for (int i = 0; i < 4; i++)
        {
            MTX_SetIdentity(&g_Matrices[i]);
            g_Extended[i] = {};
            g_Objects[i] = {};
            g_Objects[i].pst_Matrices = &g_Matrices[i];
            g_Objects[i].pst_Extended = &g_Extended[i];
        }
        g_Design = {};
    }
    // The local array at the word offset.
    static uint32_t* Words(int32_t word = 0) { return reinterpret_cast<uint32_t*>(AI_pc_LocalStack()) + word; }
    // Overwrites just the listed words from the given offset; words beyond them keep what an
    // earlier Fill or built-in left there.
    static void Fill(int32_t word, std::initializer_list<uint32_t> values)
    {
        std::memcpy(Words(word), values.begin(), 4 * values.size());
    }
    // LocalRef is given a byte offset, hence the factor 4: Array(n) in a script and Words(n) in
    // C++ name the same word.
    static AI_tdst_Node Array(int32_t word) { return LocalRef(4 * word, AI_C_TypeIdx_Int); }
    // The depth check comes before the pop, so a built-in that leaves an extra value or takes too
    // few arguments fails here even if its answer is right.
    static int32_t RunInt(std::initializer_list<Nodes> pieces)
    {
        RunNodes(pieces);
        EXPECT_EQ(AI_ul_ValueStackDepth(), 1u);
        return Pop().Int();
    }
};

TEST_F(BuiltinArray, FindNearestSkipsEmptyEntries)
{
    g_Matrices[0].st_T = {0.0f, 0.0f, 0.0f};
    g_Matrices[1].st_T = {5.0f, 0.0f, 0.0f};
    // Both 0 and 0xFFFFFFFF count as empty. From x = 4 the distances are 1 to entry 2 and 4 to
    // entry 3, so 2 wins; from x = 1 they swap and 3 wins. With a count of 2 only empty entries
    // remain, which gives -1.
    Fill(0, {0u, 0xFFFFFFFFu, Addr(1), Addr(0)});
    MATH_tdst_Vector p = {4.0f, 0.0f, 0.0f};
    EXPECT_EQ(AI_ARRFindNearest(Words(), 4, &p), 2);
    EXPECT_EQ(RunInt({{Array(0), Int(4)}, Vec(1, 0, 0), {Builtin(10500)}}), 3);
    EXPECT_EQ(RunInt({{Array(0), Int(2)}, Vec(1, 0, 0), {Builtin(10500)}}), -1);
}

TEST_F(BuiltinArray, FindByValueMaskAndRoundedFloat)
{
    Fill(0, {7u, 0x1234u, 2u, 0x40490FDBu});
    EXPECT_EQ(RunInt({{Array(0), Int(4), Float(2.5f), Builtin(10523)}}), 2); // 2.5 rounds to 2
    // 3.5 can only become 3 or 4, and neither is in the array.
    EXPECT_EQ(RunInt({{Array(0), Int(4), Float(3.5f), Builtin(10525)}}), -1);
    // 10506 compares the value's bits, whatever its type.
    EXPECT_EQ(RunInt({{Array(0), Int(4), Float(3.14159274f), Builtin(10506)}}), 3);
    // Arguments are mask, then wanted value: 0x1234 & 0xF0 is 0x30 at index 1, while 7 & 0xF0 is
    // 0.
    EXPECT_EQ(RunInt({{Array(0), Int(4), Int(0xF0), Int(0x30), Builtin(10524)}}), 1);
    EXPECT_EQ(AI_ARRFindMasked(Words(), 4, 0xF0, 0x30), 1);
    // The 2 sits at index 2, just outside a count of 2.
    EXPECT_EQ(AI_ARRFind(Words(), 2, 2), -1);
}

TEST_F(BuiltinArray, CopyAllowsOverlap)
{
    Fill(0, {1, 2, 3, 4, 5});
    // Destination comes first, then source and count. The ranges share three words, and a plain
    // ascending copy would spread the first value and give 1, 1, 1, 1, 1. The direct call below
    // shifts the other way, so both overlap directions are covered.
    RunNodes({{Array(1), Array(0), Int(4), Builtin(10501)}});
    EXPECT_EQ(std::memcmp(Words(), std::initializer_list<uint32_t>{1, 1, 2, 3, 4}.begin(), 20), 0);
    AI_ARRCopy(Words(0), Words(1), 4);
    EXPECT_EQ(std::memcmp(Words(), std::initializer_list<uint32_t>{1, 2, 3, 4, 4}.begin(), 20), 0);
}

TEST_F(BuiltinArray, BitFields)
{
    // A field is value >> start cut to width bits, so 0x12345678 from bit 8 gives 0x56. When start
    // + width reaches 32 the expected answer is 0, even with those bits set: 0xFF000000 from bit
    // 24 gives 0 for width 8 but 0x7F for width 7.
    struct Case
    {
        int32_t value, start, width, expected;
    } cases[] = {{0xF0, 4, 4, 15},
                 {0xF0, 28, 4, 0},
                 {static_cast<int32_t>(0xFF000000), 24, 8, 0},
                 {static_cast<int32_t>(0xFF000000), 24, 7, 0x7F},
                 {0x12345678, 8, 8, 0x56},
                 {-1, 0, 32, 0},
                 {0x0F, 0, 3, 7}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(AI_ARRGetBits(c.value, c.start, c.width), c.expected) << c.value << " " << c.start;
        EXPECT_EQ(RunInt({{Int(c.value), Int(c.start), Int(c.width), Builtin(10522)}}), c.expected);
    }
}

TEST_F(BuiltinArray, BitsAndRanges)
{
    Fill(0, {0, 0, 0});
    // Bit n lives in word n / 32, so setting bit 33 gives 0x2 in word 1. 10512 toggles: bit 2 is
    // flipped twice and ends clear, bit 3 once and leaves 0x8.
    RunNodes({{Array(0), Int(33), Builtin(10507), Array(0), Int(2), Builtin(10512), Array(0), Int(2), Builtin(10512),
               Array(0), Int(3), Builtin(10512)}});
    EXPECT_EQ(Words()[0], 0x8u);
    EXPECT_EQ(Words()[1], 0x2u);
    EXPECT_EQ(AI_ARRTestBit(Words(), 33), 1);
    EXPECT_EQ(RunInt({{Array(0), Int(32), Builtin(10511)}}), 0);

    // A range across two words, then one inside a word.
    Fill(0, {0xFFFFFFFFu, 0xFFFFFFFFu, 0});
    // Both ends of a range are included: clearing 30 to 33 takes the top two bits of word 0 and
    // the low two of word 1.
    RunNodes({{Array(0), Int(30), Int(33), Builtin(10510)}});
    EXPECT_EQ(Words()[0], 0x3FFFFFFFu);
    EXPECT_EQ(Words()[1], 0xFFFFFFFCu);
    // Only word 2 changes, because bits 36 to 63 and 4 to 5 are set already; bits 32 and 33 must
    // stay clear, being below the range.
    RunNodes({{Array(0), Int(36), Int(95), Builtin(10509), Array(0), Int(4), Int(5), Builtin(10509)}});
    EXPECT_EQ(Words()[0], 0x3FFFFFFFu);
    EXPECT_EQ(Words()[1], 0xFFFFFFFCu);
    EXPECT_EQ(Words()[2], 0xFFFFFFFFu);
    RunNodes({{Array(0), Int(1), Int(2), Builtin(10510), Array(0), Int(35), Builtin(10508)}});
    EXPECT_EQ(Words()[0], 0x3FFFFFF9u);
    EXPECT_EQ(Words()[1], 0xFFFFFFF4u);
}

TEST_F(BuiltinArray, BitListsAndConditions)
{
    // Bits at word 0, bit numbers at 4, wanted states at 8.
    Fill(0, {0x20u});
    // Bit 5 is set and bit 7 clear, matching the wanted states 1 and 0. 10513 needs every listed
    // bit to match, 10514 just one. The last argument is a bit number to leave out, with -1
    // leaving out none, so skipping bit 7 hides the mismatch made below.
    Fill(4, {5, 7});
    Fill(8, {1, 0});
    EXPECT_EQ(RunInt({{Array(0), Array(4), Array(8), Int(2), Int(-1), Builtin(10513)}}), 1);
    Words(8)[1] = 1;
    EXPECT_EQ(RunInt({{Array(0), Array(4), Array(8), Int(2), Int(-1), Builtin(10513)}}), 0);
    EXPECT_EQ(RunInt({{Array(0), Array(4), Array(8), Int(2), Int(7), Builtin(10513)}}), 1);
    EXPECT_EQ(RunInt({{Array(0), Array(4), Array(8), Int(2), Int(-1), Builtin(10514)}}), 1);
    // Only the skipped bit listed: nothing checked, neither holds.
    EXPECT_EQ(RunInt({{Array(0), Array(4), Array(8), Int(1), Int(5), Builtin(10513)}}), 0);
    EXPECT_EQ(RunInt({{Array(0), Array(4), Array(8), Int(1), Int(5), Builtin(10514)}}), 0);

    // A condition n asks for bit n set, 10000 + n for bit n clear, and 0 asks nothing. So {5,
    // 10007} passes on 0x20 but fails on 0xA0, where bit 7 is set too. Bit 0 can be required clear
    // through 10000, but not set, since 0 is the unused slot.
    struct Case
    {
        uint32_t bits;
        int32_t c[4];
        int32_t expected;
    } cases[] = {{0x20, {5, 10007, 0, 0}, 1},     {0xA0, {5, 10007, 0, 0}, 0},     {0x80, {5, 10007, 0, 0}, 0},
                 {0x00, {10000, 0, 0, 10000}, 1}, {0x00, {0, 10000, 10001, 0}, 1}, {0x02, {10000, 10001, 0, 0}, 0}};
    for (const Case& c : cases)
    {
        Words()[0] = c.bits;
        EXPECT_EQ(RunInt({{Array(0), Int(c.c[0]), Int(c.c[1]), Int(c.c[2]), Int(c.c[3]), Builtin(10515)}}), c.expected)
            << c.bits << " " << c.c[0] << " " << c.c[1];
    }
}

TEST_F(BuiltinArray, GlobalBitSet)
{
    Fill(0, {0, 0});
    // 10517 selects the array that the later calls work on without naming it. The choice outlasts
    // this run, as the 10520 queries below depend on it. Bit 40 is bit 8 of word 1, hence 0x100.
    RunNodes({{Array(0), Builtin(10517), Int(40), Builtin(10518), Int(3), Builtin(10518), Int(3), Builtin(10519)}});
    EXPECT_EQ(Words()[0], 0u);
    EXPECT_EQ(Words()[1], 0x100u);
    EXPECT_EQ(RunInt({{Int(40), Builtin(10520)}}), 1);
    EXPECT_EQ(RunInt({{Int(3), Builtin(10520)}}), 0);
}

TEST_F(BuiltinArray, FlagSetKinds)
{
    OBJ_tdst_GameObject& o = g_Objects[0];
    o.ul_IdentityFlags = OBJ_C_IdentityFlag_ExtendedObject | 0x30;
    o.ul_StatusFlags = 0x0300;
    o.uc_Category = 0x05;
    // Kinds 0, 1 and 5 read the identity flags, category and status flags, and pass on one shared
    // bit; adding 10 demands the whole mask. So 0x110 passes kind 0 through 0x10 but fails kind
    // 10. An exclusion bit found in the same flags refuses the object: 0x20 does so here.
    struct Case
    {
        uint32_t kind, mask, exclusion;
        int32_t expected;
    } cases[] = {
        {0, 0x10, 0, 1},       {0, 0x110, 0, 1}, {10, 0x110, 0, 0},     {10, 0x30, 0, 1},      {0, 0x10, 0x20, 0},
        {1, 0x04, 0, 1},       {11, 0x06, 0, 0}, {5, 0x0100, 0, 1},     {15, 0x0300, 0x01, 1}, {13, 0xFFFFFFFF, 0, 1},
        {3, 0xFFFFFFFF, 0, 1}, {3, 0x1, 0, 0},   {2, 0xFFFFFFFF, 0, 0}, // no design record
        {7, 0xFFFFFFFF, 0, 0}, {16, 0x10, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AI_OBJTestFlagSet(&o, c.kind, c.mask, c.exclusion), c.expected) << c.kind << " " << c.mask;

    // Kinds 2 and 4 read ul_MaskA and ul_MaskB of the design record, so this flag and the pointer
    // are set up together. Mask 0x9 passes kind 14 against 0x9 but fails kind 12 against 0x6.
    o.ul_IdentityFlags |= OBJ_C_IdentityFlag_DesignStruct;
    g_Extended[0].pst_Design = &g_Design;
    g_Design.ul_MaskA = 0x6;
    g_Design.ul_MaskB = 0x9;
    EXPECT_EQ(AI_OBJTestFlagSet(&o, 2, 0x2, 0), 1);
    EXPECT_EQ(AI_OBJTestFlagSet(&o, 14, 0x9, 0), 1);
    EXPECT_EQ(AI_OBJTestFlagSet(&o, 12, 0x9, 0), 0);
    EXPECT_EQ(AI_OBJTestFlagSet(nullptr, 0, 0xFFFFFFFF, 0), 0);
}

TEST_F(BuiltinArray, FilterByFlagSetMovesFailuresToTheBack)
{
    for (int i = 0; i < 4; i++)
        g_Objects[i].ul_IdentityFlags = i % 2 ? 0x4u : 0x20u;
    Fill(0, {Addr(0), Addr(1), Addr(2), Addr(3)});
    // Kind 0, mask 0x20: objects 1 and 3 fail.
    EXPECT_EQ(RunInt({{Array(0), Int(4), Int(0x20), Int(0), Int(0), Builtin(10521)}}), 2);
    // The answer 2 is the count of passing entries, now at the front; the failed ones stay in the
    // array behind them.
    EXPECT_EQ(Words()[0], Addr(0));
    EXPECT_EQ(Words()[1], Addr(2));
    EXPECT_EQ(Words()[2], Addr(3)); // the second failure
    EXPECT_EQ(Words()[3], Addr(1)); // the first failure
}

TEST_F(BuiltinArray, FiltersByIdentityAndStatusKeepTheOrder)
{
    g_Objects[0].ul_IdentityFlags = 0x4;
    g_Objects[1].ul_IdentityFlags = 0x6;
    g_Objects[2].ul_IdentityFlags = 0x4;
    Fill(0, {Addr(0), 0, Addr(1), 0xFFFFFFFFu, Addr(2)});
    // The first mask refuses and the second requires: object 1 has the required 0x4 but also 0x2,
    // so it drops out. The kept entries are packed over the empty ones in the array passed second.
    EXPECT_EQ(RunInt({{Array(8), Array(0), Int(5), Int(0x2), Int(0x4), Builtin(10502)}}), 2);
    EXPECT_EQ(Words()[0], Addr(0));
    EXPECT_EQ(Words()[1], Addr(2));

    g_Objects[0].ul_StatusFlags = 0x0101;
    g_Objects[1].ul_StatusFlags = 0x0001;
    Fill(0, {Addr(0), Addr(1)});
    // Bit 0 lies outside 0xFF00: object 1 does not pass on it.
    EXPECT_EQ(RunInt({{Array(8), Array(0), Int(2), Int(0), Int(0x0101), Builtin(10504)}}), 1);
    EXPECT_EQ(Words()[0], Addr(0));
}

TEST_F(BuiltinArray, FindInDirection)
{
    // Seen from the origin, object 0 lies exactly along (1, 0.1, 0) and object 1 along the x axis,
    // so turning the direction slightly changes the winner. The direction need not have unit
    // length, as the (2, 0, 0) query shows.
    g_Matrices[0].st_T = {10.0f, 1.0f, 0.0f};
    g_Matrices[1].st_T = {2.0f, 0.0f, 0.0f};
    g_Matrices[2].st_T = {0.0f, 0.0f, 0.0f}; // at the point: skipped
    g_Matrices[3].st_T = {0.0f, 5.0f, 0.0f};
    Fill(0, {Addr(0), Addr(1), Addr(2), Addr(3), 0});
    // Without a factor the best aligned wins; with one, the near one.
    EXPECT_EQ(RunInt({{Array(0), Int(5)}, Vec(0, 0, 0), Vec(2, 0, 0), {Float(0.0f), Builtin(10505)}}), 1);
    EXPECT_EQ(RunInt({{Array(0), Int(4)}, Vec(0, 0, 0), Vec(1, 0.1f, 0), {Float(0.0f), Builtin(10505)}}), 0);
    EXPECT_EQ(RunInt({{Array(0), Int(4)}, Vec(0, 0, 0), Vec(1, 0.1f, 0), {Float(1.0f), Builtin(10505)}}), 1);
    // Nothing scored: the last entry, and -1 for none.
    Fill(0, {Addr(2), 0});
    EXPECT_EQ(RunInt({{Array(0), Int(2)}, Vec(0, 0, 0), Vec(1, 0, 0), {Float(0.0f), Builtin(10505)}}), 1);
    EXPECT_EQ(RunInt({{Array(0), Int(0)}, Vec(0, 0, 0), Vec(1, 0, 0), {Float(0.0f), Builtin(10505)}}), -1);
    // Equal scores: the entry met first (the highest index) stays.
    g_Matrices[0].st_T = {3.0f, 0.0f, 0.0f};
    // Both objects lie on the x axis, at 3 and 2; with a factor of 0 distance does not count, so
    // they tie.
    Fill(0, {Addr(0), Addr(1)});
    EXPECT_EQ(RunInt({{Array(0), Int(2)}, Vec(0, 0, 0), Vec(1, 0, 0), {Float(0.0f), Builtin(10505)}}), 1);
}

TEST_F(BuiltinArray, FindInDirectionBVUsesTheVolumeCentres)
{
    // Box volumes whose centres lie away from the objects' positions.
    g_Volumes[0] = {};
    // The centre is the midpoint of the corners: (5, 0, 0) for this box and (0, 5, 0) for the
    // other. The second stays off the x axis even with object 1's position added, at (5, 5, 0).
    g_Volumes[0].st_Min = {4.0f, -1.0f, -1.0f};
    g_Volumes[0].st_Max = {6.0f, 1.0f, 1.0f};
    g_Volumes[1] = {};
    g_Volumes[1].st_Min = {-1.0f, 4.0f, -1.0f};
    g_Volumes[1].st_Max = {1.0f, 6.0f, 1.0f};
    g_Matrices[0].st_T = {0.0f, 0.0f, 0.0f};
    g_Matrices[1].st_T = {5.0f, 0.0f, 0.0f};
    g_Objects[0].pst_BV = &g_Volumes[0];
    g_Objects[1].pst_BV = &g_Volumes[1];
    Fill(0, {Addr(0), Addr(1)});
    // By position object 0 sits at the point and is skipped; by volume it
    // lies straight ahead while object 1's centre is off to the side.
    EXPECT_EQ(RunInt({{Array(0), Int(2)}, Vec(0, 0, 0), Vec(1, 0, 0), {Float(0.0f), Builtin(10505)}}), 1);
    EXPECT_EQ(RunInt({{Array(0), Int(2)}, Vec(0, 0, 0), Vec(1, 0, 0), {Float(0.0f), Builtin(10516)}}), 0);
}
} // namespace
