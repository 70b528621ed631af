/*
 * Checks that profile files survive being written, read, cut short and refused, by calling the
 * PCHD functions on real files in the working folder. A typical test puts a known value into the
 * shared GameSettingsMgr, saves it or builds a file with the fix helpers, sets a different value,
 * loads, and sees which value came back. The frequency and volume 0 act as markers that tell old
 * files from new ones. The two PCInput functions defined here take the place of the input manager,
 * so input chunks end in plain byte vectors. Settings, profile list and selection outlive a test,
 * so SetUp resets them.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "GameSettingsMgr.h"
#include "PCHD.h"
#include "PCInput.h"
#include "ProfileWriter.h"
#include "WorkFolder.h"

namespace
{
// The input chunk as the input manager would write and read it.
std::vector<uint8_t> s_InputSaved = {0, 1, 2, 3};
// What the last input chunk held. It stays empty when a load passes no input chunk on, which is
// how the mask test tells a skipped chunk from a read one.
std::vector<uint8_t> s_InputLoaded;
} // namespace

void PCInput_SaveData(PCWriteBuffer& writer)
{
    writer.m_auc_Bytes = s_InputSaved;
}

// Takes the chunk as 16-bit words until the reader has no more, and splits each low byte first:
// bytes 5, 6 arrive as 0x0605 and are stored as 5, 6 again. Test data for this chunk therefore
// needs an even number of bytes.
void PCInput_LoadData(PCReadBuffer& reader)
{
    s_InputLoaded.clear();
    uint16_t word = 0;
    while (reader.U16(word))
    {
        s_InputLoaded.push_back(static_cast<uint8_t>(word));
        s_InputLoaded.push_back(static_cast<uint8_t>(word >> 8));
    }
}

namespace
{
namespace fs = std::filesystem;

class ProfileTest : public WorkFolderTest
{
protected:
    void SetUp() override
    {
        // The base must run first: it empties the folder and makes it current, so the enumeration
        // below finds no profiles of an earlier test. The selection is cleared separately because
        // it survives an enumeration.
        WorkFolderTest::SetUp();
        PCHD_SetCurrentProfile(nullptr);
        PCHD_EnumProfiles();
        s_InputLoaded.clear();
        Settings().SetGameDefaults();
        Settings().SetAudioDefaults();
    }
    static GameSettingsMgr& Settings() { return GameSettingsMgr::Get(); }
    static fs::path ProfileDir(const char* folder) { return Folder() / "Profiles" / folder; }
    // Data of a game chunk with four values. The tests vary mostly the third, the frequency, and
    // read it back with GetFrequency().
    static std::vector<uint8_t> Game(uint32_t fl, uint32_t nav, uint32_t frequency, uint32_t tutorials)
    {
        return fix::GameChunkData({fl, nav, frequency, tutorials});
    }
    // Writes a named profile's folder with a game chunk.
    static void Profile(const char* folder, const std::vector<fix::ProfileChunk>& chunks,
                        const char* file = "Profile.DAT")
    {
        // The header name is "x" whatever the folder is called, so a profile that is found under
        // its folder's name was not named from the file.
        WriteFile(ProfileDir(folder) / file, fix::ProfileFile(u"x", chunks));
    }
};
} // namespace

TEST_F(ProfileTest, HeaderAloneLoadsAndChangesNothing)
{
    WriteFile(Folder() / "p.DAT", fix::ProfileFile(u"Anna", {}));
    ASSERT_EQ(fs::file_size(Folder() / "p.DAT"), 26u);
    Settings().SetFrequency(3);
    EXPECT_TRUE(PCHD_LoadProfileFile("p.DAT", PCHD_C_MaskAll));
    EXPECT_EQ(Settings().GetFrequency(), 3u);
    EXPECT_EQ(Count(Log(), "[Warning] PCHD_ParseChunks() - The profile file holds none of the settings asked for\n"),
              1u);
}

TEST_F(ProfileTest, ChunksReachTheirReadersByMask)
{
    // With input masked out, the load must pass over the input chunk, an empty game chunk and the
    // unknown type 16, and still reach the last game chunk with frequency 2. The second load asks
    // for input alone and gets 5, 6.
    const std::vector<fix::ProfileChunk> chunks = {
        {PCHD_C_ChunkInput, {5, 6}}, {PCHD_C_ChunkGame, {}}, {16, {1, 2, 3}}, {PCHD_C_ChunkGame, Game(1, 0, 2, 0)}};
    WriteFile(Folder() / "p.DAT", fix::ProfileFile(u"Anna", chunks));
    EXPECT_TRUE(PCHD_LoadProfileFile("p.DAT", PCHD_C_MaskAllButVideo & ~PCHD_C_ChunkInput));
    EXPECT_TRUE(s_InputLoaded.empty());
    EXPECT_EQ(Settings().GetFrequency(), 2u) << "the empty chunk is skipped, the one after it read";
    EXPECT_TRUE(PCHD_LoadProfileFile("p.DAT", PCHD_C_ChunkInput));
    EXPECT_EQ(s_InputLoaded, (std::vector<uint8_t>{5, 6}));
}

TEST_F(ProfileTest, BadChunkStopsTheLoadKeepingEarlierChunks)
{
    struct Case
    {
        const char* what;
        std::vector<fix::ProfileChunk> chunks;
        size_t cut;
        const char* line;
    };
    // Each case starts with a good game chunk of frequency 2, then breaks the second chunk. The
    // cut counts bytes off the end of the file: 2 of 4 data bytes are lost in "data cut", while 8
    // of the last 14 bytes leave half of a 12-byte chunk header in "header cut".
    const std::vector<Case> cases = {
        {"checksum", {{8, Game(0, 0, 2, 0)}, {4, {1, 2}, 0x1234u}}, 0, "Chunk is not valid\n"},
        {"data cut", {{8, Game(0, 0, 2, 0)}, {4, {1, 2, 3, 4}}}, 2, "Chunk is not valid\n"},
        {"header cut", {{8, Game(0, 0, 2, 0)}, {4, {1, 2}}}, 8, "Error while reading a chunk header\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Set to 0 so that the 2 expected below can only come from this load, which keeps the
        // chunk before the broken one although it returns false.
        Settings().SetFrequency(0);
        std::vector<uint8_t> file = fix::ProfileFile(u"Anna", c.chunks);
        file.resize(file.size() - c.cut);
        WriteFile(Folder() / "p.DAT", file);
        EXPECT_FALSE(PCHD_LoadProfileFile("p.DAT", PCHD_C_MaskAll));
        EXPECT_EQ(Settings().GetFrequency(), 2u);
        EXPECT_NE(Log().find(std::string("[Error] PCHD_ParseChunks() - ") + c.line), std::string::npos);
    }
    // As long as a real header, 26 bytes, but with '5' as the fourth byte, so the signature and
    // not the length is what gets it refused.
    WriteFile(Folder() / "p.DAT",
              {'K', 'V', 'T', '5', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_FALSE(PCHD_LoadProfileFile("p.DAT", PCHD_C_MaskAll));
    EXPECT_NE(Log().find("[Error] PCHD_LoadProfileFile() - Invalid profile file\n"), std::string::npos);
    EXPECT_FALSE(PCHD_LoadProfileFile("none.DAT", PCHD_C_MaskAll));
    EXPECT_NE(Log().find("[Error] PCHD_LoadProfileFile() - Unable to open the profile file\n"), std::string::npos);
}

TEST_F(ProfileTest, EnumerationFindsProfileFoldersOnce)
{
    // Two of these six folders count. Anna and ANNA are one profile because names ignore case, and
    // Bob counts with only a ".DA1". Empty has no profile file, "Too long name" has 13 characters
    // where 10 are allowed, and the backslash is legal in a folder name here but not in a profile
    // name.
    Profile("Anna", {});
    Profile("ANNA", {});
    Profile("Bob", {}, "Profile.DA1");
    fs::create_directories(ProfileDir("Empty"));
    Profile("Too long name", {});
    Profile("a\\b", {});
    PCHD_EnumProfiles();
    EXPECT_EQ(PCHD_GetProfileCount(), 2);
    EXPECT_TRUE(PCHD_ProfileExists(u"anna"));
    EXPECT_TRUE(PCHD_ProfileExists(u"Bob"));
    EXPECT_FALSE(PCHD_ProfileExists(u"Empty"));

    // Selection: one at a time, cleared by an empty name.
    EXPECT_TRUE(PCHD_SetCurrentProfile(u"Anna"));
    // Refused because Anna is still selected, though Bob exists; the selection has to be cleared
    // before another is made.
    EXPECT_FALSE(PCHD_SetCurrentProfile(u"Bob"));
    EXPECT_FALSE(PCHD_SetCurrentProfile(u"Nobody"));
    PCHD_EnumProfiles();
    ASSERT_NE(PCHD_GetCurrentProfile(), nullptr) << "the selection survives a new enumeration";
    EXPECT_TRUE(PCHD_SetCurrentProfile(u""));
    EXPECT_EQ(PCHD_GetCurrentProfile(), nullptr);
    EXPECT_TRUE(PCHD_SetCurrentProfile(u"BOB"));
}

TEST_F(ProfileTest, CreateSaveLoadAndDelete)
{
    Settings().SetFrequency(2);
    ASSERT_EQ(PCHD_CreateProfile(u"Cleo"), 0);
    // Result 1 means the name is taken, again without regard to case; 0 is success, 4 a refused
    // name.
    EXPECT_EQ(PCHD_CreateProfile(u"cleo"), 1);
    EXPECT_TRUE(fs::exists(ProfileDir("Cleo") / "Profile.DAT"));
    EXPECT_FALSE(fs::exists(ProfileDir("Cleo") / "Profile.DA1"));
    const std::vector<uint8_t> file = ReadFile(ProfileDir("Cleo") / "Profile.DAT");
    ASSERT_GE(file.size(), 26u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "KVT4");
    // The name follows the 4-byte signature in two-byte characters, so the four letters of Cleo
    // fill bytes 4 to 11 and the zero is at 12.
    EXPECT_EQ(file[4], 'C');
    EXPECT_EQ(file[12], 0) << "the name ends with a zero";

    Settings().SetFrequency(0);
    ASSERT_TRUE(PCHD_LoadProfile(u"Cleo"));
    EXPECT_EQ(Settings().GetFrequency(), 2u);
    EXPECT_EQ(s_InputLoaded, s_InputSaved);

    // A further file in the folder, to show that removal takes the whole folder and not just the
    // profile files.
    WriteFile(ProfileDir("Cleo") / "Save0.SAV", {1});
    EXPECT_TRUE(PCHD_RemoveProfile(u"Cleo"));
    EXPECT_FALSE(fs::exists(ProfileDir("Cleo")));
    EXPECT_FALSE(PCHD_ProfileExists(u"Cleo"));
    EXPECT_FALSE(PCHD_DeleteProfile(u"Cleo"));
    EXPECT_NE(Log().find("[Warning] PCHD_DeleteProfile() - Profile was not found\n"), std::string::npos);
    EXPECT_EQ(PCHD_ReplaceProfile(u""), 2);
}

TEST_F(ProfileTest, NamesThatLeaveTheProfilesFolderAreRefused)
{
    // Path parts, separators, a drive, a wildcard, 11 characters, a letter above U+00FF and a
    // control character. Dots inside a name are fine, as "a..b" shows below, and 10 characters is
    // the longest name.
    for (const char16_t* name :
         {u"..", u".", u"../up", u"a/b", u"a\\b", u"C:x", u"/abs", u"wild*", u"eleven char", u"\u0100bc", u"tab\t"})
    {
        EXPECT_EQ(PCHD_CreateProfile(name), 4);
        EXPECT_FALSE(PCHD_ProfileExists(name));
        EXPECT_STREQ(PCHD_GetProfileFolder(name), "");
    }
    EXPECT_FALSE(fs::exists(Folder() / "up"));
    EXPECT_FALSE(fs::exists(Folder() / "Profiles" / "a"));
    EXPECT_TRUE(PCHD_IsValidProfileName(u"a..b"));
    EXPECT_TRUE(PCHD_IsValidProfileName(u"Ten chars!"));
}

TEST_F(ProfileTest, WholeDa1IsPreferredAndOneCutShortIgnored)
{
    Profile("Dora", {{1, {}}, {2, {}}, {4, {}}, {8, Game(0, 0, 1, 0)}});
    const std::vector<uint8_t> newer = fix::ProfileFile(u"Dora", {{1, {}}, {2, {}}, {4, {}}, {8, Game(0, 0, 2, 0)}});
    PCHD_EnumProfiles();
    // Runs from an empty ".DA1" up to and including the full length. Only the full one may win and
    // give frequency 2; any shorter one must fall back to the ".DAT" with 1.
    for (size_t size = 0; size <= newer.size(); ++size)
    {
        WriteFile(ProfileDir("Dora") / "Profile.DA1", std::vector<uint8_t>(newer.begin(), newer.begin() + size));
        ASSERT_TRUE(PCHD_LoadProfile(u"Dora")) << size;
        ASSERT_EQ(Settings().GetFrequency(), size == newer.size() ? 2u : 1u) << size;
    }
}

TEST_F(ProfileTest, FailedWriteAtAnyByteKeepsTheLastGoodProfile)
{
    Settings().SetFrequency(1);
    ASSERT_EQ(PCHD_CreateProfile(u"Eve"), 0);
    const auto size = fs::file_size(ProfileDir("Eve") / "Profile.DAT");
    Settings().SetFrequency(2);
    // Stops below the file's size, since a limit equal to it would let the write through. The size
    // measured with frequency 1 also holds for 2.
    for (rlim_t limit = 0; limit < size; ++limit)
    {
        {
            // Lives in its own block so that the limit is lifted before the checks and the load
            // that follow.
            FileSizeLimit full(limit);
            ASSERT_FALSE(PCHD_UpdateProfile(u"Eve")) << limit;
        }
        ASSERT_FALSE(fs::exists(ProfileDir("Eve") / "Profile.DA1")) << limit;
        // The 0 proves that the load really brought back 1; afterwards 2 is set again so that the
        // next round tries to write new data.
        Settings().SetFrequency(0);
        ASSERT_TRUE(PCHD_LoadProfile(u"Eve")) << limit;
        ASSERT_EQ(Settings().GetFrequency(), 1u) << limit;
        Settings().SetFrequency(2);
    }
    ASSERT_TRUE(PCHD_UpdateProfile(u"Eve"));
    ASSERT_TRUE(PCHD_LoadProfile(u"Eve"));
    EXPECT_EQ(Settings().GetFrequency(), 2u);
}

// A kill at any byte of a profile write: the next load gets the last good
// settings, or the new ones when the write got through; never less.
TEST_F(ProfileTest, KillAtAnyByteOfAWriteKeepsTheLastGoodProfile)
{
    Settings().SetFrequency(1);
    ASSERT_EQ(PCHD_CreateProfile(u"Finn"), 0);
    const auto size = fs::file_size(ProfileDir("Finn") / "Profile.DAT");
    Settings().SetFrequency(2);
    bool finished = false;
    for (rlim_t limit = 0; !finished; ++limit)
    {
        // The child has its own copy of the settings, so only the files it leaves behind reach
        // this process. A killed child cannot clean up, so unlike a failed write it may leave a
        // partial ".DA1" for the load to deal with. The first limit that lets it finish is the
        // file's exact size, which also ends the loop.
        finished = !KilledAtByte(limit, [] { PCHD_UpdateProfile(u"Finn"); });
        ASSERT_EQ(finished, limit >= size) << limit;
        Settings().SetFrequency(0);
        ASSERT_TRUE(PCHD_LoadProfile(u"Finn")) << limit;
        ASSERT_EQ(Settings().GetFrequency(), finished ? 2u : 1u) << limit;
        Settings().SetFrequency(2);
    }
    EXPECT_NE(Log().find("[Warning] PCHD_LoadProfile() - 'Profile.DA1' is not whole, 'Profile.DAT' is loaded\n"),
              std::string::npos);

    // The default profile: two chunks, the volume in the second.
    Settings().SetVolume(0, 0.9f);
    ASSERT_TRUE(PCHD_SaveDefaultProfile());
    Settings().SetVolume(0, 0.25f);
    const auto defaultSize = fs::file_size(Folder() / "Profiles" / "DefaultProfile.DAT");
    finished = false;
    for (rlim_t limit = 0; !finished; ++limit)
    {
        finished = !KilledAtByte(limit, [] { PCHD_SaveDefaultProfile(); });
        ASSERT_EQ(finished, limit >= defaultSize) << limit;
        // Neither 0.9 nor 0.25, so the volume found after the load must come from a file.
        Settings().SetVolume(0, 1.0f);
        ASSERT_TRUE(PCHD_LoadDefaultProfile()) << limit;
        ASSERT_FLOAT_EQ(Settings().GetVolume(0), finished ? 0.25f : 0.9f) << limit;
        Settings().SetVolume(0, 0.25f);
    }
}

// A ".DA1" cut where its chunks still check out (between two chunks, or
// inside one whose length says more) loses to the good file, with a line.
TEST_F(ProfileTest, Da1ShorterThanItsChunksSayIsRefused)
{
    Profile("Gus", {{1, {}}, {2, {}}, {4, {}}, {8, Game(0, 0, 1, 0)}});
    const std::vector<uint8_t> newer = fix::ProfileFile(u"Gus", {{1, {}}, {2, {}}, {4, {}}, {8, Game(0, 0, 2, 0)}});
    PCHD_EnumProfiles();
    // The cuts leave the header alone, one chunk, three chunks, and all but the last byte. After
    // 26 + 36 bytes, types 1, 2 and 4 are complete, which gives the 0x7 of 0xF in the log; the
    // last cut fails inside the game chunk instead. All four fall back to the ".DAT".
    for (const size_t cut : {size_t{26}, size_t{26 + 12}, size_t{26 + 36}, newer.size() - 1})
    {
        WriteFile(ProfileDir("Gus") / "Profile.DA1", std::vector<uint8_t>(newer.begin(), newer.begin() + cut));
        Settings().SetFrequency(0);
        ASSERT_TRUE(PCHD_LoadProfile(u"Gus")) << cut;
        EXPECT_EQ(Settings().GetFrequency(), 1u) << cut;
    }
    EXPECT_EQ(Count(Log(), "[Error] PCHD_LoadProfile() - The profile file was cut short (chunks 0x7 of 0xF)\n"), 1u);
    EXPECT_EQ(Count(Log(), "[Error] PCHD_ParseChunks() - Chunk is not valid\n"), 1u);
    EXPECT_EQ(Count(Log(), "'Profile.DA1' is not whole, 'Profile.DAT' is loaded\n"), 4u);
}

TEST_F(ProfileTest, DefaultProfileCarriesVideoAndAudioWithSwitch9Off)
{
    Settings().SetEffectSwitch(c_l_EffectImmediatePresent, true);
    Settings().SetVolume(0, 0.25f);
    ASSERT_TRUE(PCHD_SaveDefaultProfile());
    const std::vector<uint8_t> file = ReadFile(Folder() / "Profiles" / "DefaultProfile.DAT");
    // Header, then the video chunk: type 2, 82 bytes, version, 20 values.
    ASSERT_GE(file.size(), 26u + 12 + 82);
    uint32_t word = 0;
    std::memcpy(&word, &file[26], 4);
    EXPECT_EQ(word, 2u);
    // Skips the file header (26), chunk header (12) and version (2); the switches begin at the
    // tenth 4-byte value. The switch was set to true above but must be stored as 0.
    std::memcpy(&word, &file[26 + 12 + 2 + 4 * (9 + c_l_EffectImmediatePresent)], 4);
    EXPECT_EQ(word, 0u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[4])), "D") << "the first byte of \"Default\"";

    Settings().SetVolume(0, 1.0f);
    ASSERT_TRUE(PCHD_LoadDefaultProfile());
    EXPECT_FLOAT_EQ(Settings().GetVolume(0), 0.25f);

    // A broken default profile is replaced by one of the current settings.
    WriteFile(Folder() / "Profiles" / "DefaultProfile.DAT", {'b', 'a', 'd'});
    // The failing load still returns false, but it leaves a good file behind, so the same call
    // succeeds the second time.
    EXPECT_FALSE(PCHD_LoadDefaultProfile());
    EXPECT_NE(Log().find("[Error] Error while loading the default profile\n"), std::string::npos);
    EXPECT_TRUE(PCHD_LoadDefaultProfile());
    EXPECT_FALSE(PCHD_LoadSafeProfile());
    EXPECT_NE(Log().find("[Error] Error while loading the safe mode profile\n"), std::string::npos);
}
