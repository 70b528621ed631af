/*
 * Runs the PCHD save functions against real files in a profile folder: listing, saving, loading,
 * deleting and the result codes. PCHD_EnumSaves builds a global list, the other calls address
 * saves by their index in it, and a load frees it, so a test lists again before it goes on. Files
 * made with fix::SaveGameFile serve as independent input, and whole-file comparisons show what a
 * failed or killed write left behind. The harsher tests break the write at chosen byte counts, or
 * make the folder read-only in a child process.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>

#include "PCHD.h"
#include "ProfileWriter.h"
#include "WorkFolder.h"

namespace
{
namespace fs = std::filesystem;

class SaveGameTest : public WorkFolderTest
{
protected:
    void SetUp() override
    {
        WorkFolderTest::SetUp();
        // The save list and the current profile are global and outlive a test, so both are dropped
        // before the new work folder is listed and the profile made in it.
        PCHD_FreeSaveList();
        PCHD_SetCurrentProfile(nullptr);
        PCHD_EnumProfiles();
        ASSERT_EQ(PCHD_CreateProfile(u"Player"), 0);
        ASSERT_TRUE(PCHD_SetCurrentProfile(u"Player"));
    }
    static fs::path Dir() { return Folder() / "Profiles" / "Player"; }
    // The pattern rises by 7 a byte and wraps at 256: seed 1 gives 1, 8, 15 and so on. Different
    // seeds differ in every byte, so a mix of old and new data can't pass for either.
    static std::vector<uint8_t> Data(uint8_t seed, size_t size = PCHD_C_SaveDataSize)
    {
        std::vector<uint8_t> data(size);
        for (size_t i = 0; i < size; ++i)
            data[i] = static_cast<uint8_t>(seed + i * 7);
        return data;
    }
    // Writes the file directly, without PCHD_SaveGame, so a test can choose any file name and data
    // size, even one the game itself would not write.
    static void Save(const char* file, uint32_t savePoint, const std::vector<uint8_t>& data)
    {
        fix::SaveGameHeader header;
        header.SavePoint = savePoint;
        WriteFile(Dir() / file, fix::SaveGameFile(header, data));
    }
    // Lists the saves first, since the index refers to the list and an earlier load has freed it.
    // The 0xEE fill keeps bytes that were not loaded from looking like data.
    static std::vector<uint8_t> Load(int32_t n, bool* ok = nullptr)
    {
        std::vector<uint8_t> buffer(PCHD_C_SaveDataSize, 0xEE);
        PCHD_EnumSaves();
        const bool loaded = PCHD_LoadGame(n, buffer.data(), PCHD_C_SaveDataSize);
        if (ok)
            *ok = loaded;
        return buffer;
    }
};
} // namespace

TEST_F(SaveGameTest, NewSaveTakesTheFirstFreeNumberAndLoadsBack)
{
    Save("Save0.SAV", 10, Data(1));
    Save("Save2.SAV", 12, Data(2));
    const std::vector<uint8_t> data = Data(3);
    PCHD_EnumSaves();
    // An index of -1 asks for a new save. Numbers 0 and 2 are taken, so the gap at 1 is filled
    // instead of 3 being used.
    ASSERT_TRUE(PCHD_SaveGame(-1, 77, data.data(), PCHD_C_SaveDataSize));
    EXPECT_EQ(PCHD_GetLastResult(), PCHD_C_ResultOk);
    EXPECT_TRUE(fs::exists(Dir() / "Save1.SAV"));
    EXPECT_FALSE(fs::exists(Dir() / "Save.TMP"));

    PCHD_EnumSaves();
    ASSERT_EQ(PCHD_GetSaveCount(), 3);
    uint32_t savePoint = 0, seconds = 99;
    SYSTEMTIME time{};
    ASSERT_TRUE(PCHD_GetSaveInfo(1, &savePoint, &seconds, &time));
    EXPECT_EQ(savePoint, 77u);
    EXPECT_GE(time.wYear, 2000);
    bool ok = false;
    EXPECT_EQ(Load(1, &ok), data);
    EXPECT_TRUE(ok);
    EXPECT_EQ(PCHD_GetSaveCount(), 0) << "a load frees the list";
}

TEST_F(SaveGameTest, ListingTakesOnlySavesOfTheRightSize)
{
    Save("Save0.SAV", 1, Data(1));
    // Each of the next files fails in its own way: too little data, too short for a header, one
    // wrong magic byte, and further down a folder with a save's name.
    Save("Save1.SAV", 2, Data(1, 100));
    WriteFile(Dir() / "Save2.SAV", {'S', 'A', 'V'});
    std::vector<uint8_t> wrongMagic = fix::SaveGameFile({}, Data(1));
    wrongMagic[3] = '5';
    WriteFile(Dir() / "Save3.SAV", wrongMagic);
    Save("Save4.SAV", 5, Data(5));
    fs::create_directories(Dir() / "Save5.SAV");
    PCHD_EnumSaves();
    // Save0 and Save4 remain. The index is a place in the list and not the number in the file
    // name, so Save4 is found at index 1.
    ASSERT_EQ(PCHD_GetSaveCount(), 2);
    uint32_t savePoint = 0;
    PCHD_GetSaveInfo(1, &savePoint, nullptr, nullptr);
    EXPECT_EQ(savePoint, 5u);

    // Deleting save 0 moves the former save 1 into its place without a
    // new listing.
    ASSERT_TRUE(PCHD_DeleteSave(0));
    EXPECT_FALSE(fs::exists(Dir() / "Save0.SAV"));
    ASSERT_EQ(PCHD_GetSaveCount(), 1);
    PCHD_GetSaveInfo(0, &savePoint, nullptr, nullptr);
    EXPECT_EQ(savePoint, 5u);
}

TEST_F(SaveGameTest, DamagedSavesFailWithoutTouchingTheBuffer)
{
    struct Case
    {
        const char* what;
        // Offsets count from the start of the file, whose header takes 36 bytes: 36 + 500 is byte
        // 500 of the data, while 20 lies inside the header.
        size_t at; // byte changed, or cut when `cut`
        bool cut;
        int32_t result;
        const char* line;
    };
    for (const Case& c : {Case{"one data byte", 36 + 500, false, 4, "Invalid game data ('"},
                          Case{"magic", 1, false, 4, "Invalid save game file ('"},
                          Case{"data cut", 36 + 100, true, 3, "Error while reading the saved buffer ('"},
                          Case{"header cut", 20, true, 3, "Error while reading the file header ('"}})
    {
        SCOPED_TRACE(c.what);
        Save("Save0.SAV", 1, Data(9));
        PCHD_FreeSaveList();
        PCHD_EnumSaves();
        ASSERT_EQ(PCHD_GetSaveCount(), 1);
        std::vector<uint8_t> file = ReadFile(Dir() / "Save0.SAV");
        if (c.cut)
            file.resize(c.at);
        else
            file[c.at] ^= 0x10;
        // The damage is done after the listing, which would otherwise leave out a file of the
        // wrong size or magic; this way it is the load that meets it.
        WriteFile(Dir() / "Save0.SAV", file);
        std::vector<uint8_t> buffer(PCHD_C_SaveDataSize, 0xEE);
        EXPECT_FALSE(PCHD_LoadGame(0, buffer.data(), PCHD_C_SaveDataSize));
        EXPECT_EQ(PCHD_GetLastResult(), c.result);
        // Even a single wrong data byte, which shows only once all the data has been read, must
        // not let anything reach the caller's buffer.
        EXPECT_EQ(buffer, std::vector<uint8_t>(PCHD_C_SaveDataSize, 0xEE));
        EXPECT_NE(Log().find(std::string("[Error] PCHD_LoadGame() - ") + c.line), std::string::npos);
    }
    // A caller asking for another size.
    Save("Save0.SAV", 1, Data(9));
    PCHD_EnumSaves();
    std::vector<uint8_t> small(100);
    EXPECT_FALSE(PCHD_LoadGame(0, small.data(), 100));
    EXPECT_EQ(PCHD_GetLastResult(), 4);
    EXPECT_NE(Log().find("Invalid game data size ('"), std::string::npos);
}

TEST_F(SaveGameTest, FailedWriteAtAnyByteLeavesNoFileAndTheOldSave)
{
    Save("Save0.SAV", 1, Data(1));
    const std::vector<uint8_t> old = ReadFile(Dir() / "Save0.SAV");
    const std::vector<uint8_t> data = Data(2);
    // Every byte of the header and the edges of the data; inside the data
    // every 97th byte, as one write call covers it all.
    std::vector<rlim_t> limits;
    // Every limit is below the full file size, so each of these saves has to fail.
    for (rlim_t limit = 0; limit < old.size(); ++limit)
        if (limit < 100 || limit + 64 >= old.size() || limit % 97 == 0)
            limits.push_back(limit);
    for (rlim_t limit : limits)
    {
        PCHD_EnumSaves();
        const int32_t n = limit % 2 ? 0 : -1; // overwrite save 0, or a new save
        {
            // The limit is held only inside these braces, so that the checks and the next listing
            // run without it.
            FileSizeLimit full(limit);
            ASSERT_FALSE(PCHD_SaveGame(n, 2, data.data(), PCHD_C_SaveDataSize)) << limit;
        }
        ASSERT_EQ(PCHD_GetLastResult(), PCHD_C_ResultWriteFailed) << limit;
        // Save1.SAV is the name a new save would get, as only number 0 is taken.
        ASSERT_FALSE(fs::exists(Dir() / "Save1.SAV")) << limit;
        ASSERT_FALSE(fs::exists(Dir() / "Save.TMP")) << limit;
        ASSERT_EQ(ReadFile(Dir() / "Save0.SAV"), old) << limit;
    }
    PCHD_EnumSaves();
    // Once the limit is gone the same overwrite succeeds, so the failures left nothing behind that
    // blocks a later save.
    ASSERT_TRUE(PCHD_SaveGame(0, 2, data.data(), PCHD_C_SaveDataSize));
    EXPECT_EQ(Load(0), data);
}

// A kill at any byte of a save write leaves the old save and no new one; a
// write that got through is the one listed.
TEST_F(SaveGameTest, KillAtAnyByteOfASaveKeepsTheOldSave)
{
    Save("Save0.SAV", 1, Data(1));
    const std::vector<uint8_t> old = ReadFile(Dir() / "Save0.SAV");
    const std::vector<uint8_t> data = Data(2);
    // Every byte of the header and the edges of the data; inside the data
    // every 997th byte, as one write call covers it all. The last limit lets
    // the write through.
    for (rlim_t limit = 0; limit <= old.size(); ++limit)
    {
        if (!(limit < 48 || limit + 48 >= old.size() || limit % 997 == 0))
            continue;
        const int32_t n = limit % 2 ? 0 : -1; // overwrite save 0, or a new save
        const bool killed = KilledAtByte(limit,
                                         [&]
                                         {
                                             PCHD_EnumSaves();
                                             PCHD_SaveGame(n, 2, data.data(), PCHD_C_SaveDataSize);
                                         });
        // The child survives only when the limit equals the full size, which is the last pass of
        // the loop.
        ASSERT_EQ(killed, limit < old.size()) << limit;
        // The parent throws its own list away and reads the folder afresh, as the game would when
        // started again after the kill.
        PCHD_FreeSaveList();
        PCHD_EnumSaves();
        // Leaves with the list still built, because the count after the loop is taken from it.
        if (!killed)
            break;
        ASSERT_EQ(PCHD_GetSaveCount(), 1) << limit;
        ASSERT_EQ(ReadFile(Dir() / "Save0.SAV"), old) << limit;
        ASSERT_EQ(Load(0), Data(1)) << limit;
    }
    // The whole write (a new save, as the size is even) is listed beside the old.
    ASSERT_EQ(old.size() % 2, 0u);
    EXPECT_EQ(PCHD_GetSaveCount(), 2);
    const std::vector<uint8_t> written = ReadFile(Dir() / "Save1.SAV");
    ASSERT_EQ(written.size(), old.size());
    // The new file's header differs from the old one, so only the bytes after it are compared with
    // the data.
    EXPECT_TRUE(std::equal(data.begin(), data.end(), written.begin() + PCHD_C_SaveHeaderSize));
}

TEST_F(SaveGameTest, ReadOnlyMediumGivesResult2)
{
    // The profile folder becomes read-only in a mount namespace of a child.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        const std::string dir = Dir().string();
        // The new user namespace lets an ordinary user mount. The tree is made private so that no
        // mount spreads to the parent, and the folder is bound onto itself because only a mount
        // point can be remounted read-only.
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) ||
            mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) ||
            mount(nullptr, dir.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr))
            _exit(100);
        const std::vector<uint8_t> data = Data(1);
        PCHD_EnumSaves();
        const bool saved = PCHD_SaveGame(-1, 1, data.data(), PCHD_C_SaveDataSize);
        // The exit status carries the outcome to the parent: 100 for no namespace, 101 for a save
        // that wrongly worked, otherwise the last result. _exit keeps the forked copy from running
        // the test program's exit handlers.
        _exit(saved ? 101 : PCHD_GetLastResult());
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 100)
        GTEST_SKIP() << "no mount namespace here to make a read-only folder";
    EXPECT_EQ(WEXITSTATUS(status), PCHD_C_ResultReadOnly);
    EXPECT_FALSE(fs::exists(Dir() / "Save0.SAV"));
}

TEST_F(SaveGameTest, StatusSlotsAndSavePoint)
{
    PCHD_SetResult(0, true);
    PCHD_SetResult(3, false);
    // A slot reads 1 for success, 2 for failure and 0 when cleared.
    EXPECT_EQ(PCHD_GetResult(0), 1);
    EXPECT_EQ(PCHD_GetResult(3), 2);
    PCHD_ClearResults();
    EXPECT_EQ(PCHD_GetResult(0), 0);
    EXPECT_EQ(PCHD_GetResult(3), 0);
    // Slot 1 is the exception: it reads 1 after a clear, though this test never set it.
    EXPECT_EQ(PCHD_GetResult(1), 1);
    PCHD_SetSavePointIndex(4);
    EXPECT_EQ(PCHD_GetSavePointIndex(), 4);
}
