// Direct reads of file blocks and link files.
#include "BigTestSupport.h"

#include "AIcompiled.h"
#include "BIGfiles.h"
#include "ENGloop.h"
#include "LOAread.h"

#include "memory/Allocator.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>

namespace
{
using fix::BigFileWriter;

// Each test gets a freshly opened image in the byte order of the parameter. The image is kept so
// that positions come from the writer and not from the reader's own key lookup.
class BigRead : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        LOA_gb_BigEndian = GetParam();
        BigFileWriter w(GetParam());
        w.AddText(0x10, "hello");
        w.AddText(0x11, "");
        w.AddText(0x20, "variant zero");
        w.AddText(0x21, "variant one");
        // Link 0x30 offers two files, 0x31 names a key that no file has, and 0x32 names itself.
        const uint32_t variants[] = {0x20, 0x21};
        w.AddLink(0x30, variants);
        const uint32_t missing[] = {0x99};
        w.AddLink(0x31, missing);
        const uint32_t self[] = {0x32};
        w.AddLink(0x32, self);
        m_Image = w.Build();
        OpenBig(m_File, m_Image.Bytes);
    }
    void TearDown() override { ResetBig(); }

    uint32_t Pos(uint32_t key) const { return m_Image.PositionOf(key); }

    TempBigFile m_File;
    fix::BigFileImage m_Image;
};
} // namespace

TEST_P(BigRead, ReadsFilesWholeWithTerminatorAndLengthZero)
{
    uint32_t length = 0;
    // The result points into a buffer shared by these reads, so the next BIG_ReadFile overwrites
    // it.
    char* data = static_cast<char*>(BIG_ReadFile(Pos(0x10), &length, true));
    EXPECT_EQ(length, 5u);
    EXPECT_STREQ(data, "hello");

    // Length 0: the shared buffer holds the length word and nothing more; no
    // terminating 0 is written behind it.
    char* empty = static_cast<char*>(BIG_ReadFile(Pos(0x11), &length, true));
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(empty, data);
    // The earlier read left "hello" in the buffer. The new length word covers bytes 0 to 3, so the
    // 'o' at index 4 survives only if nothing is written behind that word.
    EXPECT_EQ(empty[4], 'o');

    EXPECT_EQ(BIG_ReadFileLength(Pos(0x10)), 5u);
    // Two link entries of 8 bytes each make 16.
    EXPECT_EQ(BIG_ReadFileLength(Pos(0x30)), 16u) << "link bit cleared";

    char at[4] = {};
    // Takes a raw position, so the 4 bytes of the length word are skipped by hand.
    BIG_ReadDataAt(Pos(0x10) + 4, at, 3);
    EXPECT_EQ(Text(at, 3), "hel");

    // The block belongs to the caller, who releases it with nok::Free. An empty file gives a null
    // pointer instead, with nothing to release.
    char* block = static_cast<char*>(BIG_ReadFileAlloc(Pos(0x10), &length, true));
    EXPECT_EQ(length, 5u);
    EXPECT_STREQ(block, "hello");
    nok::Free(block);
    EXPECT_EQ(BIG_ReadFileAlloc(Pos(0x11), &length, true), nullptr);
    EXPECT_EQ(length, 0u);
}

TEST_P(BigRead, LinkFilesReadTheChosenVariant)
{
    uint32_t length = 0;
    LOA_SetVariantIndex(1);
    EXPECT_EQ(ReadText(Pos(0x30)), "variant one");
    // Only variants 0 and 1 exist, so 4 falls back to entry 0, which is key 0x20.
    LOA_SetVariantIndex(4);
    EXPECT_EQ(ReadText(Pos(0x30)), "variant zero");
    char* block = static_cast<char*>(BIG_ReadFileAlloc(Pos(0x30), &length, true));
    EXPECT_EQ(Text(block, length), "variant zero");
    nok::Free(block);

    // Not followed: the link data itself, length word without its link bit.
    BIG_ReadFile(Pos(0x30), &length, false);
    EXPECT_EQ(length, 16u);

    // A chosen key without a position gives the link data and length 0.
    AI_gul_CompiledScriptsEnable = 0;
    // Compiled scripts must be off here: with them on, the missing key 0x99 would stand for itself
    // and be taken as a position.
    const uint8_t* data = static_cast<const uint8_t*>(BIG_ReadFile(Pos(0x31), &length, true));
    EXPECT_EQ(length, 0u);
    uint32_t first;
    std::memcpy(&first, data, 4);
    // The link data is left in file order, so the key is converted before it is compared.
    EXPECT_EQ(LOA_ToHostLong(first), 0x99u);
}

// All cases run against the same open bigfile, with no reset between them. The first leaves 2
// bytes where a 4-byte length word is needed; the data read asks for 8 bytes where 3 remain. Link
// 0x32 has one entry, so the default variant 1 falls back to entry 0 and leads to the same file
// again. That must end in a fatal error, not in endless following.
TEST_P(BigRead, ReadsPastTheFileAndLinkLoopsAreFatal)
{
    const uint32_t size = uint32_t(m_Image.Bytes.size());
    struct Case
    {
        const char* What;
        std::function<void()> Run;
        const char* Source;
        int32_t Line;
    };
    uint32_t length;
    char buffer[16];
    const Case cases[] = {
        {"whole-file read past the end", [&] { BIG_ReadFile(size - 2, &length, true); }, "BIGread.cpp", 260},
        {"allocating read past the end", [&] { BIG_ReadFileAlloc(size, &length, true); }, "BIGread.cpp", 342},
        {"length read past the end", [&] { BIG_ReadFileLength(size + 8); }, "BIGread.cpp", 98},
        {"data-at past the end", [&] { BIG_ReadDataAt(size - 3, buffer, 8); }, "BIGread.cpp", 144},
        {"link file naming itself", [&] { BIG_ReadFile(Pos(0x32), &length, true); }, "BIGread.cpp", 290},
        {"allocating link naming itself", [&] { BIG_ReadFileAlloc(Pos(0x32), &length, true); }, "BIGread.cpp", 290},
    };
    for (const Case& c : cases)
    {
        const FatalError e = CatchFatal(c.Run);
        EXPECT_EQ(e.Source, std::string("Libraries/Sdk/Sources/BIGfiles/") + c.Source) << c.What;
        EXPECT_EQ(e.Line, c.Line) << c.What;
    }
    const FatalError e = CatchFatal([&] { BIG_ReadFile(size - 2, &length, true); });
    EXPECT_EQ(e.Expression, "BIG_fread(p_Buffer, sizeof(ULONG), (BIG_gst.h_CLibFileHandle)) == 1");
    EXPECT_EQ(e.Message, "Error while reading file");
}

TEST_P(BigRead, LengthWordLargerThanTheFileFailsBeforeAllocating)
{
    // Patch the length word of "hello" to claim 1.5 GB.
    const uint32_t at = Pos(0x10);
    // Swapped for the big-endian run so that the reader sees 0x60000000 in both.
    const uint32_t huge = GetParam() ? __builtin_bswap32(0x60000000) : 0x60000000;
    // Closes the bigfile before its file is rewritten. ResetBig also clears the byte order, so it
    // has to be set again before the open.
    ResetBig();
    LOA_gb_BigEndian = GetParam();
    std::vector<uint8_t> bytes = m_Image.Bytes;
    std::memcpy(bytes.data() + at, &huge, 4);
    OpenBig(m_File, bytes);

    uint32_t length;
    ::testing::internal::CaptureStderr();
    const FatalError whole = CatchFatal([&] { BIG_ReadFile(at, &length, true); });
    // The report's own text names no file: the line before it does.
    char named[96];
    // The read is given only a position, yet the text names key 00000010, so the key must be found
    // from the position. The whole captured output is compared, so any extra output fails the
    // test.
    std::snprintf(named, sizeof named, "[Fatal] BIG_ReadFile() - Key 00000010 at position %08x cannot be read\n", at);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), named);
    EXPECT_EQ(whole.Message, "Error while reading file");
    EXPECT_EQ(whole.Line, 285);
    EXPECT_EQ(whole.Expression, "BIG_fread((UCHAR *) p_Buffer, ul_Length, (BIG_gst.h_CLibFileHandle)) == 1");
    const FatalError alloc = CatchFatal([&] { BIG_ReadFileAlloc(at, &length, true); });
    EXPECT_EQ(alloc.Line, 361);
}

INSTANTIATE_TEST_SUITE_P(Endian, BigRead, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "BigEndian" : "LittleEndian"; });

// Requests no larger than the buffer return the same pointer, and BIG_FreeReadBuffers leaves it
// alone until ENG_gi_QuitRequest is set.
TEST(BigReadBuffer, FreedOnlyOnceTheEngineIsToQuit)
{
    void* buffer = BIG_GetReadBuffer(64);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(BIG_GetReadBuffer(32), buffer) << "grow-only";
    BIG_FreeReadBuffers();
    EXPECT_EQ(BIG_GetReadBuffer(16), buffer);
    ENG_gi_QuitRequest = 1;
    BIG_FreeReadBuffers();
    // The flag is global to the process, so it is cleared before other tests can see it.
    ENG_gi_QuitRequest = 0;
    // Freed: the size is 0 again, so any size reallocates.
    void* again = BIG_GetReadBuffer(1);
    ASSERT_NE(again, nullptr);
    // Writing a byte shows the new block is usable. Its address is not compared with the old one,
    // since an allocator may hand out the same address again.
    std::memset(again, 0, 1);
}
