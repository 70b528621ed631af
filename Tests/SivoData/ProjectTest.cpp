/*
 * Builds project files in memory, packs them into a bigfile and loads them by name, checking what
 * the engine takes over and how it refuses. BankProject describes the valid project that most of
 * these checks start from, and the broken-file test damages copies of its bytes. Values handed on
 * to the manager, roll-off and channel list are read back from EngineDoubles, while error texts
 * come from an ErrorLog made before the call under test. After a refusal the tests also check that
 * no project is left.
 */
#include "SoundDataTest.h"

#include <cstring>
#include <functional>

#include "EAXReverb.h"
#include "sndbank.h"

namespace
{
using Projects = SoundDataTest;

// Times and distances are 16.16 fixed point: 0x18000 is 1.5 and 0x320000 is 50.0. The all-ones
// roll-off word is a special value that must come out as -1.0, not as the tiny fraction it would
// be in 16.16.
fix::SoundProjectDesc BankProject()
{
    fix::SoundProjectDesc desc;
    desc.bankSets = {{"World1", {"b1", "b2"}}, {"Empty", {}}};
    desc.channels = {{"music", 7}, {"ambience", 9}};
    desc.reverbCount = 2;
    desc.toc = {{"b1.sb0", false}, {"b2.sb0", true}};
    desc.fadeTimes = {0x10000, 0x20000, 0x30000, 0x8000, 0x18000, 0x28000};
    desc.fadeShapes = {1, 2, 3, 4, 5, 6};
    desc.rollOff = {0x20000, 0xFFFFFFFFu, 0x80000, 0x320000};
    return desc;
}

// There is no bounds check, so the file must reach at + 4. Copying bytes lets the offset be
// unaligned.
void Put32(std::vector<uint8_t>& file, size_t at, uint32_t value)
{
    std::memcpy(file.data() + at, &value, 4);
}
} // namespace

TEST_F(Projects, BankProjectHandsItsTablesOver)
{
    Mount({{"gamesnd.sp0", Project(BankProject())}});
    ErrorLog log;
    ASSERT_EQ(SND_fn_bLoadProject("gamesnd"), 1);
    EXPECT_TRUE(log.Reports().empty());
    EXPECT_EQ(SND_fn_lGetProjectLoadMode(), 0);
    EXPECT_EQ(SND_fn_bIsProjectInitialised(), 1);
    SndReal time = 0;
    uint32_t shape = 0;
    // The stop fade is the fifth entry of both lists, hence 0x18000 and shape 5.
    GetFadeSetting(SND_C_FadeDefaultStop, &time, &shape);
    EXPECT_EQ(time, 0x18000);
    EXPECT_EQ(shape, 5u);
    const float* r = EngineDoubles::Get().rollOff;
    EXPECT_EQ(r[0], 2.0f);
    EXPECT_EQ(r[1], -1.0f);
    EXPECT_EQ(r[2], 8.0f);
    EXPECT_EQ(r[3], 50.0f);
    EXPECT_EQ(EngineDoubles::Get().channelCount, 2);
    ASSERT_NE(FindReverbRecord(2), nullptr);
    EXPECT_EQ(FindReverbRecord(3), nullptr);
    EXPECT_EQ(SND_fn_lFindInSndToc("b2.sb0"), 1);
    // The bank sets were taken over: one of them is known by name.
    EXPECT_NE(SND_fn_hLoadBankSet("Empty", 1), nullptr);

    ASSERT_EQ(SND_fn_bUnloadProject(), 1);
    EXPECT_EQ(FindReverbRecord(1), nullptr);
    // Reads 0, not the initial -1, so unloading must have passed on an empty channel list.
    EXPECT_EQ(EngineDoubles::Get().channelCount, 0);
    EXPECT_EQ(SND_fn_hGetSoundEventHandleFromEditorId(5), 0u);
    EXPECT_TRUE(Heard(log, "ERROR: Cannot resolve event pointer with editor Id, project has not been initialized yet."));
    EXPECT_EQ(SND_fn_bUnloadProject(), 0);
}

TEST_F(Projects, NameLengths)
{
    const std::string name32(32, 'p'), name33(33, 'p'), name37(37, 'p');
    Mount({{name32 + ".sp0", Project(BankProject())}});
    EXPECT_EQ(SND_fn_bLoadProject(name32.c_str()), 1);
    // Each refusal gives its own message, then the one every failed load ends with.
    const std::pair<int, std::string> failed{8, "ERROR: Cannot initialize project."};
    const struct
    {
        const std::string& name;
        std::pair<int, std::string> message;
    } refused[] = {{name33, {8, "ERROR: Filename is too long."}},
                   {name37, {12, "ERROR: Project name length is too long."}}};
    // The 32-letter project is loaded when the first refusal comes, yet no project may remain: a
    // failed load also gives up the one before it.
    for (const auto& r : refused)
    {
        // A fresh log for each name lets the whole report list be compared, so an extra or
        // reordered message fails too.
        const ErrorLog heard;
        EXPECT_EQ(SND_fn_bLoadProject(r.name.c_str()), 0);
        EXPECT_EQ(heard.Reports(), (std::vector<std::pair<int, std::string>>{r.message, failed}));
        EXPECT_EQ(SND_fn_bIsProjectInitialised(), 0);
    }
}

TEST_F(Projects, MapModeAndTheMasterDirectory)
{
    fix::SoundProjectDesc desc;
    desc.mode = "map ";
    desc.toc = {{"maps.sm0", false}};
    Mount({{"data/gamesnd.sp0", Project(desc)}});
    ErrorLog log;
    EXPECT_EQ(SND_fn_bLoadProject("gamesnd"), 0);
    EXPECT_TRUE(Heard(log, "File gamesnd.SP0 cannot be found in any DataDirectory"));
    EXPECT_TRUE(Heard(log, "ERROR: Cannot open project file."));
    SND_fn_vSetMasterDirectory("data/");
    ASSERT_EQ(SND_fn_bLoadProject("gamesnd"), 1);
    // Map mode answers 1 where the bank project answers 0, and the mode text counts in lower case
    // too.
    EXPECT_EQ(SND_fn_lGetProjectLoadMode(), 1);
}

TEST_F(Projects, LocalisedProjectNeedsALanguage)
{
    fix::SoundProjectDesc desc = BankProject();
    desc.localised = 1;
    Mount({{"gamesnd.sp0", Project(desc)}});
    ErrorLog log;
    EXPECT_EQ(SND_fn_bLoadProject("gamesnd"), 0);
    EXPECT_TRUE(Heard(log, "ERROR: This project is localised and you have not set any language."));
    // Setting the language after the refusal is enough; nothing of the failed attempt has to be
    // cleared first.
    SND_fn_vSetCurrentLanguage("english");
    EXPECT_EQ(SND_fn_bLoadProject("gamesnd"), 1);
}

// Each broken file is refused with its message, and leaves no project.
TEST_F(Projects, BrokenProjectFilesAreRefused)
{
    const std::vector<uint8_t> good = Project(BankProject());
    struct Case
    {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> breakIt;
        const char* message;
    };
    // The data block starts at byte 160, after the header, and table offsets count from there. A
    // null message means that only the closing report is checked.
    const Case cases[] = {
        {"older version", [](auto& f) { Put32(f, 0, (10u << 16) + 3); },
         "ERROR: Obsolet project file; SIVO's version and project's version doesn't match."},
        {"SndToc size 0", [](auto& f) { Put32(f, 0x44, 0); }, "ERROR: Error reading, Size of SndToc is 0."},
        {"short header", [](auto& f) { f.resize(100); }, "ERROR: Error reading, project file is corrupted."},
        {"data block past the end", [](auto& f) { f.resize(f.size() - 1); },
         "ERROR: Error reading, project file is corrupted."},
        {"data block offset past the end", [](auto& f) { Put32(f, 0x20, 0x7FFFFFF0); },
         "ERROR: Error seeking, project file is corrupted."},
        {"channel table outside the block", [](auto& f) { Put32(f, 0x38, 1000000); },
         "ERROR: Error reading, project file is corrupted."},
        {"SndToc outside the block", [](auto& f) { Put32(f, 0x48, 0xFFFFFF00u); },
         "ERROR: Error reading, project file is corrupted."},
        {"bank list outside the block",
         [](auto& f) {
             // Goes two steps deep: 0x3C gives the set table's place in the block, and the word 40
             // bytes into that table is overwritten, so the engine's check has to follow the table
             // to its entries.
             uint32_t setTable = 0;
             std::memcpy(&setTable, f.data() + 0x3C, 4);
             Put32(f, 160 + setTable + 40, 0xFFFFFFF0u);
         },
         "ERROR: Error reading, project file is corrupted."},
        {"unknown mode", [](auto& f) { std::memcpy(f.data() + 4, "BANX", 4); }, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> file = good;
        c.breakIt(file);
        Mount({{"gamesnd.sp0", file}});
        ErrorLog log;
        EXPECT_EQ(SND_fn_bLoadProject("gamesnd"), 0);
        if (c.message)
        {
            EXPECT_TRUE(Heard(log, c.message));
        }
        EXPECT_EQ(log.Reports().back(), std::make_pair(8, std::string("ERROR: Cannot initialize project.")));
        EXPECT_EQ(SND_fn_bIsProjectInitialised(), 0);
        EXPECT_EQ(SND_fn_pGetBinEvent(0), nullptr);
        EXPECT_TRUE(Heard(log, "ERROR: Cannot get binary event, project has not been initialized yet."));
        EXPECT_EQ(SND_fn_hLoadBankSet("World1", 1), nullptr);
    }
}

TEST_F(Projects, RefusedByTheManager)
{
    Mount({{"gamesnd.sp0", Project(BankProject())}});
    // The file is good, so only the manager's answer makes the first load fail; the second shows
    // that the refusal left nothing in the way.
    EngineDoubles::Get().acceptProject = 0;
    EXPECT_EQ(SND_fn_bLoadProject("gamesnd"), 0);
    EngineDoubles::Get().acceptProject = 1;
    EXPECT_EQ(SND_fn_bLoadProject("gamesnd"), 1);
}
