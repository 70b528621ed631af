/*
 * Exercises the layer between the sound engine and the system: bigfile reads and streams, aligned
 * memory, the error display and the busy-driver box. The file tests build two pack files in a
 * scratch folder and make it the current directory, because the engine looks for them by relative
 * path. The memory and error tests need no files; the error test gathers reports in an ErrorLog
 * and answers the message box through a hook.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "ErrorLog.h"
#include "PackFileWriter.h"
#include "TempFolder.h"
#include "Win32.h"
#include "sndwin.h"

namespace
{
using Bytes = std::vector<uint8_t>;

// Byte i is seed + 7 * i modulo 256. As 7 is odd, the values repeat only after 256 bytes, so a
// read from a slightly wrong offset shows. Pattern(500, 5)[100] is 705 modulo 256, or 193.
Bytes Pattern(size_t n, uint8_t seed)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = uint8_t(seed + i * 7);
    return b;
}

// The two sound bigfiles in a scratch folder that becomes the current one.
class SoundFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char cwd[4096];
        ASSERT_TRUE(getcwd(cwd, sizeof(cwd)));
        m_OldDirectory = cwd;
        fix::PackFileWriter main;
        main.Add("bank/one.bnk", Pattern(3000, 1));
        main.Add("music.str", Pattern(200000, 3));
        fix::PackFileWriter local;
        local.Add("voice/en.str", Pattern(500, 5));
        std::filesystem::create_directories(m_Folder.Linux("sound"));
        fix::PackFileWriter::Save(main.Build(), m_Folder.Linux("sound/sound"));
        fix::PackFileWriter::Save(local.Build(), m_Folder.Linux("sound/soundlocal"));
        ASSERT_EQ(chdir(m_Folder.Linux("").c_str()), 0);
        // Drops bigfiles that may still be open from before, so that the next open finds the ones
        // in this folder.
        SND_fn_vCloseBigFilesSnd();
    }
    // The files are closed and the folder left before m_Folder is destroyed, which happens after
    // TearDown.
    void TearDown() override
    {
        SND_fn_vCloseBigFilesSnd();
        ASSERT_EQ(chdir(m_OldDirectory.c_str()), 0);
    }

    TempFolder m_Folder;
    std::string m_OldDirectory;
};

TEST_F(SoundFiles, ReadAndSeek)
{
    // The names are writable arrays because the calls rewrite them in place, to lower case with
    // forward slashes.
    char name[] = "BANK\\ONE.BNK";
    EXPECT_EQ(SND_fn_bTestFileExistSnd(name), 1);
    EXPECT_STREQ(name, "bank/one.bnk");
    char open[] = "Bank/One.bnk";
    SND_tdhFileSnd file = SND_fn_hOpenFileReadSnd(open);
    ASSERT_NE(file, SND_C_InvalidFile);
    EXPECT_STREQ(open, "bank/one.bnk");
    const Bytes expected = Pattern(3000, 1);
    Bytes got(4000);
    // Asking for more than is left is no error: the count returned is what was there.
    EXPECT_EQ(SND_fn_ulReadFileSnd(file, 4000, got.data()), 3000u);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), got.begin()));
    // Origin 2 counts back from the end: 3000 - 10 = 2990, which leaves 10 bytes for the next
    // read.
    EXPECT_EQ(SND_fn_ulSeekFileSnd(file, 10, 2), 2990u);
    EXPECT_EQ(SND_fn_ulReadFileSnd(file, 100, got.data()), 10u);
    EXPECT_EQ(got[0], expected[2990]);
    EXPECT_EQ(SND_fn_ulSeekFileSnd(file, 5000, 2), 0u); // past the size: the start
    // From the start, an offset beyond the size stops at the size. An unknown origin or a null
    // file gives 0xFFFFFFFF instead.
    EXPECT_EQ(SND_fn_ulSeekFileSnd(file, 5000, 0), 3000u);
    EXPECT_EQ(SND_fn_ulSeekFileSnd(file, 0, 7), 0xFFFFFFFFu);
    EXPECT_EQ(SND_fn_ulSeekFileSnd(nullptr, 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(SND_fn_ulReadFileSnd(nullptr, 10, got.data()), 0u);
    SND_fn_vCloseFileSnd(file);
    SND_fn_vCloseFileSnd(nullptr);
    EXPECT_EQ(SND_fn_cGetDirectorySeparator(), '/');
}

// A sound bigfile whose index is one byte short: its files are absent and the
// error report names it, so a game without sound says why.
TEST_F(SoundFiles, ABigfileThatDoesNotOpenIsReported)
{
    const std::string fat = m_Folder.Linux("sound/sound.fat");
    // This has to come before the first open of the test, while the bigfile is still closed.
    std::filesystem::resize_file(fat, std::filesystem::file_size(fat) - 1);
    ErrorLog log;
    char name[] = "bank/one.bnk";
    EXPECT_EQ(SND_fn_hOpenFileReadSnd(name), SND_C_InvalidFile);
    ASSERT_EQ(log.Reports().size(), 1u);
    EXPECT_EQ(log.Reports()[0].first, 13);
    EXPECT_NE(log.Reports()[0].second.find("Cannot open the sound bigfile \"sound/sound\""), std::string::npos)
        << log.Reports()[0].second;
}

TEST_F(SoundFiles, LocalisedNamesOpenOnlyAsStreams)
{
    char name[] = "voice/en.str";
    EXPECT_EQ(SND_fn_hOpenFileReadSnd(name), SND_C_InvalidFile);
    EXPECT_EQ(SND_fn_bTestFileExistSnd(name), 0);
    char stream[] = "VOICE\\EN.STR";
    SND_tdhStreamSnd s = SND_fn_hCreateStreamAsyncSnd(stream, SND_C_StreamBufferDefault);
    ASSERT_NE(s, SND_C_InvalidStream);
    // Bytes 100 to 499 of the 500: the checks below take 300 of these 400, then the last 100.
    SND_fn_vStartStreamAsyncSnd(s, 100, 400);
    Bytes got(300);
    uint32_t count = 0;
    // A request for 0 bytes asks for the state without taking data.
    EXPECT_EQ(SND_fn_eSynchStreamAsyncSnd(s, 0, got.data(), &count), SND_C_StreamMore);
    EXPECT_EQ(SND_fn_eSynchStreamAsyncSnd(s, 300, got.data(), &count), SND_C_StreamMore);
    EXPECT_EQ(count, 300u);
    EXPECT_EQ(got[0], Pattern(500, 5)[100]);
    // 300 are asked for and 100 remain: the short end still delivers bytes, while the end after it
    // has none.
    EXPECT_EQ(SND_fn_eSynchStreamAsyncSnd(s, 300, got.data(), &count), SND_C_StreamShortEnd);
    EXPECT_EQ(count, 100u);
    EXPECT_EQ(SND_fn_eSynchStreamAsyncSnd(s, 0, got.data(), &count), SND_C_StreamEnd);
    SND_fn_vDestroyStreamAsyncSnd(s);
    char missing[] = "nothing.str";
    EXPECT_EQ(SND_fn_hCreateStreamAsyncSnd(missing, SND_C_StreamBufferDefault), SND_C_InvalidStream);
}

TEST_F(SoundFiles, NonBlockingStreamsSayWhenNothingIsReady)
{
    char name[] = "music.str";
    SND_tdhStreamSnd s = SND_fn_hCreateStreamAsyncSnd(name, 65536);
    ASSERT_NE(s, SND_C_InvalidStream);
    SND_fn_vStartStreamAsyncSnd(s, 0, 200000);
    const Bytes expected = Pattern(200000, 3);
    Bytes got(200000);
    uint32_t total = 0, count = 0;
    int notReady = 0;
    SND_tdeStreamStatus status = SND_C_StreamMore;
    // The bound on the rounds keeps a stalled stream from hanging the test. The data itself needs
    // 49 reads: 48 of 4096 bytes and one of 3392.
    for (int i = 0; i < 20000 && status == SND_C_StreamMore; ++i)
    {
        status = SND_fn_eSynchStreamAsyncSnd(s, 4096, got.data() + total, &count);
        if (status == SND_C_StreamNotReady)
        {
            EXPECT_EQ(count, 0u);
            ++notReady;
            // Not ready is no end, so the status is put back for the loop to try again.
            status = SND_C_StreamMore;
            Sleep(1);
            continue;
        }
        total += count;
    }
    EXPECT_EQ(status, SND_C_StreamShortEnd); // 200000 is not a multiple of 4096
    EXPECT_EQ(total, 200000u);
    EXPECT_EQ(got, expected);
    SND_fn_vAbortLastStreamAsyncSnd(s);
    SND_fn_vDestroyStreamAsyncSnd(s);
}

TEST(SoundMemory, AlignedBlocks)
{
    uint8_t* p = static_cast<uint8_t*>(SND_fn_pvMallocSndAligned(100, 16));
    ASSERT_TRUE(p);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
    uint32_t words[2];
    // Eight bytes ahead of the block hold the size asked for and a word which, compared with the
    // low 32 bits of p, lies 8 to 24 below it: the header plus up to 16 bytes of alignment.
    std::memcpy(words, p - 8, 8);
    EXPECT_EQ(words[0], 100u);
    EXPECT_LE(words[1] + 8u, uint32_t(reinterpret_cast<uintptr_t>(p)));
    EXPECT_GE(words[1] + 8u + 16u, uint32_t(reinterpret_cast<uintptr_t>(p)));
    for (int i = 0; i < 100; ++i)
        p[i] = uint8_t(i);
    // Shrinking to 40 bytes at a new alignment must carry over the first 40 bytes. From here on q
    // stands for the block, not p.
    uint8_t* q = static_cast<uint8_t*>(SND_fn_pvReAllocSndAligned(p, 40, 32));
    ASSERT_TRUE(q);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(q) % 32, 0u);
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(q[i], uint8_t(i));
    EXPECT_EQ(SND_fn_pvReAllocSndAligned(q, 0, 32), nullptr);
    EXPECT_EQ(SND_fn_pvMallocSndAligned(0, 16), nullptr);
    // An odd alignment is taken up to a multiple of 4.
    void* r = SND_fn_pvMallocSndAligned(10, 6);
    // 6 is taken up to 8, hence the check against 8.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(r) % 8, 0u);
    SND_fn_vFreeSndAligned(r, 0);

    char overlap[] = "abcdef";
    // Source and target overlap. A plain forward byte copy would smear the first letter and give
    // "aaaaaf".
    SND_fn_vMemMoveSnd(overlap + 1, overlap, 4);
    EXPECT_STREQ(overlap, "aabcdf");
    char copy[8] = {};
    EXPECT_EQ(SND_fn_vMemCopySnd(copy, "xyz", 4), 4u);
    EXPECT_STREQ(copy, "xyz");
}

TEST(SoundErrors, SilentDisplayAndTheBusyBox)
{
    ErrorLog log;
    SND_fn_vDisplayError(12, "cannot open");
    __snd_assert("x > 0", "sndfile", 42);
    ASSERT_EQ(log.Reports().size(), 2u);
    EXPECT_EQ(log.Reports()[1].second, "Sound Error : \"x > 0\"\nFile : sndfile\nLine : 42");
    EXPECT_STREQ(SND_fn_szTraceSnd("%d-%s", 7, "a"), "7-a");

    // Static, so that the hook below can reach them without a capture and still be passed as a
    // plain function.
    static std::string caption;
    static UINT type = 0;
    static int answer = 0;
    host::SetMessageBoxHook([](const char* c, const char*, UINT t) {
        caption = c;
        type = t;
        return answer;
    });
    // Retry gives 2, Cancel 3 and Abort 4. OK is not a button of this box and counts like Cancel.
    const int cases[][2] = {{IDRETRY, 2}, {IDCANCEL, 3}, {IDABORT, 4}, {IDOK, 3}};
    for (const auto& c : cases)
    {
        answer = c[0];
        EXPECT_EQ(SND_fn_iSoundDriverBusy(46), c[1]);
    }
    host::SetMessageBoxHook(nullptr);
    EXPECT_EQ(caption, "Cannot initialize Sound Driver");
    // The type word packs the button set, the default button and flags together, so each part is
    // masked out before it is compared.
    EXPECT_EQ(type & MB_TYPEMASK, MB_RETRYCANCEL);
    EXPECT_TRUE(type & MB_TOPMOST);
    // Unanswered, the box gives up.
    EXPECT_EQ(type & MB_DEFMASK, MB_DEFBUTTON2);
    setenv("VAREK_MSGBOX_ANSWER", "", 1);
    EXPECT_EQ(SND_fn_iSoundDriverBusy(46), 3);
}
} // namespace
