// The variables and function readers on the bytes of one file.
#include "AiTestSupport.h"

#include "AIcompiled.h"
#include "AIlinktable.h"
#include "AIload.h"
#include "BIGio.h"
#include "LOAread.h"
#include "ScriptWriter.h"

#include <cstdint>
#include <cstring>

namespace
{
using Bytes = std::vector<uint8_t>;

// Copies the bits with memcpy, since reading a float through a cast pointer would break the
// aliasing rules. The value lists hold plain words, so 2.5f goes in as 0x40200000.
uint32_t FloatWord(float f)
{
    uint32_t w;
    std::memcpy(&w, &f, 4);
    return w;
}

// Every supported kind of variable, with dimension words and comments.
fix::VarsFile SampleVars()
{
    // An offset is the one before it plus that variable's dimension words and elements. Wide at 20
    // takes 4 + 3 * 8 = 28 bytes, so Grid starts at 48; Grid takes 8 + 4 * 4 = 24, so Note starts
    // at 72. Mail at 80 takes 13 words and ends the buffer at 132. A variable added here also
    // changes the size and the value list in ExpectSampleRead.
    fix::VarsFile v;
    v.Header = 0x1234;
    // The fields run name, offset, type, flags, dimension words, element count, value words,
    // comment. The element count is the product of the dimensions, 2 * 2 = 4 for Grid, and 1 where
    // there are none. BufferSize stays unset, so the size of 132 checked later is worked out by
    // the writer.
    v.Vars = {
        {"Life", 0, 33, 0x10, {}, 1, {100}, "points left"},
        {"Speed", 4, 34, 0, {}, 1, {FloatWord(2.5f)}, ""},
        {"Aim", 8, 37, 0, {}, 1, {FloatWord(1), FloatWord(2), FloatWord(3)}, ""},
        {"Wide", 20, 50, 0, {3}, 3, {1, 2, 3, 4, 5, 6}, ""},
        {"Grid", 48, 33, 0, {2, 2}, 4, {7, 8, 9, 10}, ""},
        {"Note", 72, 44, 0, {}, 1, {0x0B000001, 3}, ""},
        {"Mail", 80, 41, 0, {}, 1, {0, 0, 1, 2, 3, 4, 5, 6, FloatWord(0.5f), 0, 11, 12, 13}, ""},
    };
    return v;
}

// The readers' stream form, without a stream running.
struct Stream
{
    Stream()
    {
        BIG_gb_SpeedModeAllowed = 1;
        BIG_gi_SpeedMode = BIG_SpeedMode_Streaming;
    }
    // Runs on an early return from a failed ASSERT and on a thrown FatalError too, so a direct
    // read that follows does not find the streaming mode still set.
    ~Stream()
    {
        BIG_gi_SpeedMode = BIG_SpeedMode_Idle;
        BIG_gb_SpeedModeAllowed = 0;
    }
};

// Keeps a table of compiled routines installed for one scope. Its end replaces the table with an
// empty one, so later reads in the same process find no routine of this test; the enable switch
// stays at 1.
struct CompiledTable
{
    CompiledTable(const AI_tdst_CompiledScript* table, uint32_t count)
    {
        AI_b_InstallCompiledScripts(table, count);
        AI_gul_CompiledScriptsEnable = 1;
    }
    ~CompiledTable() { AI_b_InstallCompiledScripts(nullptr, 0); }
};

// The caller owns the result and gives it to AI_FreeVars. Callers pass temporary byte vectors that
// are gone once the call's statement ends, so the result must not point into the file's bytes.
AI_tdst_Vars* Read(const Bytes& bytes)
{
    return AI_pst_ReadVars(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// Returns void because the ASSERT macros need it. A failed ASSERT leaves this helper but not the
// calling test, which still goes on to free the variables.
void ExpectSampleRead(const AI_tdst_Vars* v)
{
    const fix::VarsFile file = SampleVars();
    // Must come before the loop, which indexes the descriptors and names by the sample's own
    // count.
    ASSERT_EQ(v->ul_NbDesc, file.Vars.size());
    EXPECT_EQ(v->ul_Header, 0x1234u);
    EXPECT_EQ(v->ul_BufferSize, 132u);
    for (size_t i = 0; i < file.Vars.size(); i++)
    {
        const AI_tdst_VarDesc& d = v->pst_Desc.Get()[i];
        EXPECT_EQ(d.i_Offset, file.Vars[i].Offset);
        EXPECT_EQ(d.ul_CountWord, fix::VarCountWord(file.Vars[i]));
        EXPECT_EQ(d.uw_Type, file.Vars[i].Type);
        EXPECT_EQ(d.uw_Flags, file.Vars[i].Flags);
        // Names are compared as hashes, worked out here from the sample's text.
        EXPECT_EQ(v->pst_Names.Get()[i].ul_Hash, fix::VarNameHash(file.Vars[i].Name));
        EXPECT_EQ(v->pst_Names.Get()[i].ul_Zero, 0u);
    }
    // The values one after another: dimension words, then elements; the
    // 64-bit array takes three 8-byte places and the next variable follows.
    const uint32_t expected[] = {100,
                                 FloatWord(2.5f),
                                 FloatWord(1),
                                 FloatWord(2),
                                 FloatWord(3),
                                 3,
                                 1,
                                 2,
                                 3,
                                 4,
                                 5,
                                 6,
                                 2,
                                 2,
                                 7,
                                 8,
                                 9,
                                 10,
                                 0x0B000001,
                                 3,
                                 0,
                                 0,
                                 1,
                                 2,
                                 3,
                                 4,
                                 5,
                                 6,
                                 FloatWord(0.5f),
                                 0,
                                 11,
                                 12,
                                 13};
    // Guards the memcmp below, which reads 33 words, 132 bytes, from the buffer whatever size the
    // reader gave it.
    ASSERT_EQ(sizeof expected, v->ul_BufferSize);
    EXPECT_EQ(std::memcmp(v->pc_BufferInit, expected, sizeof expected), 0);
}
} // namespace

using VarsReader = ScriptLoadTest;

TEST_F(VarsReader, DirectAndStreamedFormsAndBothByteOrdersReadTheSame)
{
    for (bool swap : {false, true})
    {
        // Tells the reader which byte order to expect; it has to agree with the swap flag given to
        // the writer in the same pass.
        LOA_gb_BigEndian = swap;
        AI_tdst_Vars* direct = Read(fix::WriteVars(SampleVars(), fix::DataForm::Direct, swap));
        ExpectSampleRead(direct);
        AI_FreeVars(direct);
        // Declared after the direct read and destroyed at the end of the pass, so the second pass
        // starts with its direct read outside streaming again.
        Stream stream;
        AI_tdst_Vars* streamed = Read(fix::WriteVars(SampleVars(), fix::DataForm::Stream, swap));
        ExpectSampleRead(streamed);
        AI_FreeVars(streamed);
    }
}

TEST_F(VarsReader, TheInitBufferMayBeLargerThanItsValues)
{
    fix::VarsFile file;
    file.Vars = {{"A", 0, 33, 0, {}, 1, {5}, ""}};
    // One integer fills 4 of the 16 bytes; the remaining 12 must come back as zeros.
    file.BufferSize = 16;
    AI_tdst_Vars* v = Read(fix::WriteVars(file));
    EXPECT_EQ(v->ul_BufferSize, 16u);
    const uint32_t expected[4] = {5, 0, 0, 0};
    EXPECT_EQ(std::memcmp(v->pc_BufferInit, expected, 16), 0);
    EXPECT_EQ(v->ul_NbCallbacks, 0u);
    AI_FreeVars(v);
}

TEST_F(VarsReader, BadFilesAreFatal)
{
    const std::string unsupported = "AI_ul_CallbackLoadVars: Unsupported type";
    const std::string tooEarly = "AI_ul_CallbackLoadVars: The variables file ends too early";
    const std::string noFit = "AI_ul_CallbackLoadVars: The initial values do not fit their buffer";

    // Builds a file from the given variables. A size of 0 leaves the buffer size to the writer;
    // another value is stored as given, even when it contradicts the variables.
    auto with = [](std::vector<fix::VarFile> vars, uint32_t size = 0)
    {
        fix::VarsFile f;
        f.Vars = std::move(vars);
        f.BufferSize = size;
        return fix::WriteVars(f);
    };
    Bytes truncated = fix::WriteVars(SampleVars());
    truncated.resize(truncated.size() - 30);
    // Starts as a valid file with one integer, so the patched count is the one thing wrong with
    // it.
    Bytes hugeCount = with({{"A", 0, 33, 0, {}, 1, {5}, ""}});
    // The count word of the first descriptor, bits 0-29.
    const uint32_t many = 0x3FFFFFFF;
    std::memcpy(hugeCount.data() + 12, &many, 4);
    Bytes hugeDescriptors = with({});
    // Goes into the word at byte 4, the size of the descriptor block. It is 16 short of 2^32, so a
    // bounds check that added 16 or more to it in 32 bits would wrap to a small number and pass.
    const uint32_t descBytes = 0xFFFFFFF0;
    std::memcpy(hugeDescriptors.data() + 4, &descBytes, 4);

    // Type 124 has the same 12-byte size as the supported type 37, so size alone cannot decide
    // support. Three words of type 37 need 12 bytes and miss a buffer of 8, which gives the fit
    // message. A buffer size of 0x64000000, about 1.6 GB, must instead be refused as a file that
    // ends too early.
    const struct
    {
        const char* what;
        Bytes bytes;
        std::string message;
    } cases[] = {
        {"a type of 12 bytes", with({{"A", 0, 124, 0, {}, 1, {1, 2, 3}, ""}}), unsupported},
        {"unknown type", with({{"A", 0, 99, 0, {}, 1, {1}, ""}}), unsupported},
        {"values past the buffer", with({{"A", 0, 37, 0, {}, 1, {1, 2, 3}, ""}}, 8), noFit},
        {"truncated", truncated, tooEarly},
        {"huge element count", hugeCount, tooEarly},
        {"huge descriptor block", hugeDescriptors, tooEarly},
        {"buffer size far past its values", with({{"A", 0, 33, 0, {}, 1, {5}, ""}}, 0x64000000), tooEarly},
        {"buffer size and nothing else", with({}, 0x64000000), tooEarly},
        {"empty", Bytes{}, tooEarly},
    };
    for (const auto& c : cases)
    {
        try
        {
            // A read that wrongly succeeds is freed first, then reported by the next line, and the
            // loop goes on to the other cases.
            AI_FreeVars(Read(c.bytes));
            ADD_FAILURE() << c.what << ": no fatal error";
        }
        catch (const FatalError& e)
        {
            EXPECT_EQ(e.Message, c.message) << c.what;
        }
    }
}

using FunctionReader = ScriptLoadTest;

TEST_F(FunctionReader, NodesAndLocalDataAreKeptAndSkippedBlocksSkipped)
{
    fix::FunctionFile file;
    file.LocalFrameSize = 24;
    // The values are l_Param, w_Param, an unchecked one and c_Category. The jump 2300 at index 1
    // has distance -1 and lands on index 0, so the reader accepts the list.
    file.Nodes = {{7, 33, 0, 1}, {-1, 2300, 0, 2}, {0, 0, 0, 31}};
    file.LocalData = {'h', 'i', 0, 'x'};
    file.SecondBlockRecords = 2;
    file.WithTrailer = true;
    for (bool swap : {false, true})
    {
        LOA_gb_BigEndian = swap;
        const Bytes bytes = fix::WriteFunction(file, fix::DataForm::Direct, swap);
        AI_tdst_Function* f = AI_pst_ReadFunction(bytes.data(), static_cast<uint32_t>(bytes.size()), 0x0A000001);
        EXPECT_EQ(f->ul_SizeLocal, 24u);
        EXPECT_EQ(f->w_RefCount, 1);
        EXPECT_EQ(f->pfni_Compiled, nullptr);
        ASSERT_NE(f->pst_Nodes.Get(), nullptr);
        const AI_tdst_Node* n = f->pst_Nodes;
        EXPECT_EQ(n[0].l_Param, 7);
        EXPECT_EQ(n[0].w_Param, 33);
        EXPECT_EQ(n[0].c_Category, 1);
        EXPECT_EQ(n[1].l_Param, -1);
        EXPECT_EQ(n[1].w_Param, 2300);
        EXPECT_EQ(n[2].c_Category, 31);
        ASSERT_NE(f->pc_LocalData.Get(), nullptr);
        // Compares by length because the data has a zero in the middle; a string compare would
        // stop there and miss the x.
        EXPECT_EQ(std::memcmp(f->pc_LocalData, "hi\0x", 4), 0);
        AI_ReleaseFunction(f);
    }
}

TEST_F(FunctionReader, AStreamOfACompiledGameKeepsNoNodes)
{
    // The key equals the id passed to AI_pst_ReadFunction below, which is how the reader finds the
    // routine.
    static const AI_tdst_CompiledScript table[] = {{0x0A000001, [] { return 1000; }}};
    CompiledTable compiled(table, 1);

    fix::FunctionFile file;
    file.Nodes = {{1, 33, 0, 1}, {0, 0, 0, 31}};
    file.LocalData = {'a', 'b'};
    {
        Stream stream;
        const Bytes bytes = fix::WriteFunction(file, fix::DataForm::Stream);
        AI_tdst_Function* f = AI_pst_ReadFunction(bytes.data(), static_cast<uint32_t>(bytes.size()), 0x0A000001);
        // The routine stands in for the nodes, but the local data is still kept.
        EXPECT_EQ(f->pst_Nodes.Get(), nullptr);
        EXPECT_EQ(f->pfni_Compiled, table[0].pfni_Routine);
        EXPECT_EQ(std::memcmp(f->pc_LocalData, "ab", 2), 0);
        AI_ReleaseFunction(f);
    }
}

TEST_F(FunctionReader, AFileEndingEarlyIsFatal)
{
    fix::FunctionFile file;
    file.Nodes = {{1, 33, 0, 1}, {0, 0, 0, 31}};
    file.LocalData = {'a', 'b', 'c'};
    const Bytes full = fix::WriteFunction(file);
    // Cuts inside the first word, after three words, and one byte before the end.
    for (size_t cut : {size_t{2}, size_t{12}, full.size() - 1})
    {
        const Bytes bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_THROW(AI_pst_ReadFunction(bytes.data(), static_cast<uint32_t>(bytes.size()), 1), FatalError) << cut;
    }
}

// A jump lands on a node of its own list, the closing one included; a
// distance that leaves the list is refused when the file is read, whichever
// jump keyword carries it. Other nodes' values are not distances.
TEST_F(FunctionReader, AJumpOutOfItsListIsFatal)
{
    struct Case
    {
        int16_t keyword;
        int32_t distance;
        bool accepted;
    };
    // The jump sits at index 1, so it lands on 1 + distance. The file's nodes are 0 to 3 and the
    // reader's added end is 4: distance 3 is the last accepted, 4 gives 5 and -2 gives -1.
    // INT32_MAX would overflow a 32-bit sum and come out negative.
    const Case cases[] = {
        {2300, -1, true},         {2301, 2, true},  {2306, 3, true}, // the end the reader adds
        {2300, -2, false},        {2301, 4, false}, {2302, -100, false},     {2304, INT32_MIN, false},
        {2305, INT32_MAX, false}, {2306, 5, false}, {2230, INT32_MAX, true}, // not a jump
    };
    for (const Case& c : cases)
    {
        fix::FunctionFile file;
        // The node after the jump carries INT32_MIN as a plain value, so a check applied to other
        // nodes would fail the accepted cases.
        file.Nodes = {{1, 33, 0, 1}, {c.distance, c.keyword, 0, 2}, {INT32_MIN, 33, 0, 1}, {0, 0, 0, 31}};
        const Bytes bytes = fix::WriteFunction(file);
        try
        {
            AI_tdst_Function* f = AI_pst_ReadFunction(bytes.data(), static_cast<uint32_t>(bytes.size()), 0x0A000001);
            // Reached when the read did not throw; a refused case ends in the handler, where the
            // message is checked as well.
            EXPECT_TRUE(c.accepted) << c.keyword << " " << c.distance;
            AI_ReleaseFunction(f);
        }
        catch (const FatalError& e)
        {
            EXPECT_FALSE(c.accepted) << c.keyword << " " << c.distance;
            EXPECT_EQ(e.Message, "AI_ul_CallbackLoadFunction: A jump leaves the function's nodes");
        }
    }
}
