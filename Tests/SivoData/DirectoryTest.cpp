/*
 * Checks how a plain sound file name becomes a path. The master directory has to be set before
 * partial ones can be added, and the current language adds a folder below each of them. The
 * SndToc, a table found by a hash of the name, then tells whether a file is listed and whether it
 * is localised, which decides where the search looks and whether the result is tested. All of this
 * is global state that the calls build on, and refusals are checked through the messages in
 * ErrorLog.
 */
#include "SoundDataTest.h"

#include <cstring>

namespace
{
using Directories = SoundDataTest;

std::string Resolve(const char* name)
{
    char out[256];
    SND_fn_vResolveFileName(name, out, sizeof(out));
    return out;
}

std::vector<std::string> Partials()
{
    std::vector<std::string> out;
    char buffer[256];
    // The count includes the master directory, so a count of 3 means partial directories 0 and 1.
    // Adding to i instead of taking 1 from the count keeps a count of 0 from wrapping round.
    for (uint32_t i = 0; i + 1 < SND_fn_ulGetNumberOfPartialDirectory(); ++i)
        if (SND_fn_bGetOnePartialDirectory(i, buffer, sizeof(buffer)))
            out.push_back(buffer);
    return out;
}
} // namespace

TEST(SndTocKey, HashOfNames)
{
    EXPECT_EQ(SND_fn_lGenerateSndTocKey("a"), 98);
    EXPECT_EQ(SND_fn_lGenerateSndTocKey("A"), 98); // lower-cased first
    // Each character is XORed with the key so far and the result looked up in T. After a the key
    // is 98, which is also the code of b, so the index is 0. The same letters in another order
    // give another key.
    EXPECT_EQ(SND_fn_lGenerateSndTocKey("ab"), 0);   // T[98 ^ 98]
    EXPECT_EQ(SND_fn_lGenerateSndTocKey("ba"), 166); // T[99 ^ 97]
    EXPECT_EQ(SND_fn_lGenerateSndTocKey("abc"), 106); // T[0 ^ 99]
    // Only the first 36 characters count.
    const std::string longName(36, 'x');
    EXPECT_EQ(SND_fn_lGenerateSndTocKey((longName + "tail").c_str()), SND_fn_lGenerateSndTocKey(longName.c_str()));
    EXPECT_EQ(SND_fn_lGenerateSndTocKey(nullptr), -1);
    ErrorLog log;
    // Characters outside ASCII have no key. The log is created after the null call, so the one
    // report expected belongs to this name.
    EXPECT_EQ(SND_fn_lGenerateSndTocKey("caf\xE9.sb0"), -1);
    ASSERT_EQ(log.Reports().size(), 1u);
    EXPECT_EQ(log.Reports()[0], std::make_pair(12, std::string("Filename caf\xE9.sb0 contains an invalid character for SNDTOC.")));
}

TEST_F(Directories, MasterAndPartialDirectories)
{
    ErrorLog log;
    SND_fn_vAddPartialDirectory("extra/");
    EXPECT_TRUE(Heard(log, "Error in SndFile:SND_fn_vAddPartialDirectory : Game has not set the Master Directory."));
    SND_fn_vSetMasterDirectory("data");
    EXPECT_TRUE(Heard(log, "Error in SND_fn_vSetMasterDirectory : path string must include final \\ or /."));
    SND_fn_vSetMasterDirectory(nullptr);
    EXPECT_TRUE(Heard(log, "Error in SND_fn_vSetMasterDirectory : Game send us a NULL pointer string"));
    EXPECT_EQ(log.Reports().front().first, 47);
    char master[256] = "?";
    // The refused calls left the master empty. The buffer starts with a question mark, so an empty
    // string shows that the call really wrote to it.
    ASSERT_EQ(SND_fn_bGetMasterDirectory(master, sizeof(master)), 1);
    EXPECT_STREQ(master, "");
    SND_fn_vSetMasterDirectory("data\\sound\\");
    SND_fn_bGetMasterDirectory(master, sizeof(master));
    EXPECT_STREQ(master, "data/sound/");
    // The size counts the closing zero: 5 leaves four letters.
    SND_fn_bGetMasterDirectory(master, 5);
    EXPECT_STREQ(master, "data");

    EXPECT_EQ(SND_fn_ulGetNumberOfPartialDirectory(), 1u);
    SND_fn_vAddPartialDirectory("patch\\");
    // Directories are compared without regard to case or the kind of slash, so this adds nothing.
    SND_fn_vAddPartialDirectory("PATCH/");  // already a data directory
    SND_fn_vAddPartialDirectory("DATA/SOUND/"); // the master itself
    SND_fn_vAddPartialDirectory("mod");
    EXPECT_TRUE(Heard(log, "Error in SND_fn_vAddPartialDirectory : path string must include final \\ or /."));
    SND_fn_vAddPartialDirectory("mod/");
    EXPECT_EQ(Partials(), (std::vector<std::string>{"patch/", "mod/"}));
    EXPECT_EQ(SND_fn_ulGetNumberOfPartialDirectory(), 3u);
    char buffer[8];
    // Index 2 is refused although the count is 3, because the master is counted but cannot be
    // fetched here.
    EXPECT_EQ(SND_fn_bGetOnePartialDirectory(2, buffer, sizeof(buffer)), 0);
    EXPECT_TRUE(Heard(log, "Partial directory element number is bigger than current number of PArtial directories."));
    EXPECT_EQ(SND_fn_bGetOnePartialDirectory(0, nullptr, 8), 0);
    EXPECT_TRUE(Heard(log, "Invalid string pointer."));

    SND_fn_vSetCurrentLanguage("english");
    // The language folder below a data directory counts as a data directory too; a parent such as
    // data/ does not.
    EXPECT_EQ(SND_fn_bIsDataDirectory("Patch/English/"), 1);
    EXPECT_EQ(SND_fn_bIsDataDirectory("data/sound/english/"), 1);
    EXPECT_EQ(SND_fn_bIsDataDirectory("data/"), 0);
    SND_fn_vRemovePartialDirectory("PATCH/");
    EXPECT_EQ(Partials(), std::vector<std::string>{"mod/"});
    SND_fn_vPurgeAllDirectories();
    // The master still counts as one when it is empty.
    EXPECT_EQ(SND_fn_ulGetNumberOfPartialDirectory(), 1u);
    SND_fn_bGetMasterDirectory(master, sizeof(master));
    EXPECT_STREQ(master, "");
}

TEST_F(Directories, LanguageNamesAreCutToEightCharacters)
{
    SND_fn_vSetCurrentLanguage("portuguese");
    EXPECT_STREQ(SND_fn_szGetCurrentLangDirectory(), "portugue");
    SND_fn_vSetCurrentLangDirectory("french");
    EXPECT_STREQ(SND_fn_szGetCurrentLangDirectory(), "french");
}

// Where each name is found, by its SndToc entry, with a language set.
TEST_F(Directories, ResolveThroughTheSndToc)
{
    // The files differ in what the SndToc says of them: master.sb0 and late.sb0 exist but are not
    // listed, while missing.sb0 is listed but does not exist.
    Mount({{"data/master.sb0", {1}},
           {"data/english/voice.sb0", {1}},
           {"patch/english/speech.sb0", {1}},
           {"patch/fx.sb0", {1}},
           {"data/english/late.sb0", {1}}});
    SND_fn_vSetMasterDirectory("data/");
    SND_fn_vAddPartialDirectory("patch/");
    SND_fn_vSetCurrentLanguage("english");
    {
        ErrorLog log;
        EXPECT_EQ(Resolve("fx.sb0"), "fx.sb0"); // no SndToc yet
        EXPECT_TRUE(Heard(log, "File fx.sb0 cannot be found in any DataDirectory"));
    }
    const std::vector<uint8_t> toc = fix::BuildSndToc(
        {{"speech.sb0", true}, {"voice.sb0", true}, {"fx.sb0", false}, {"missing.sb0", false}}, SND_fn_lGenerateSndTocKey);
    ASSERT_EQ(SND_fn_bFillSndToc(toc.data(), uint32_t(toc.size())), 1);
    // The answer is 1 for a localised entry, 2 for a plain one, 3 for a name not listed and 0 when
    // there is no table. Case is ignored.
    EXPECT_EQ(SND_fn_lFindInSndToc("SPEECH.SB0"), 1);
    EXPECT_EQ(SND_fn_lFindInSndToc("fx.sb0"), 2);
    EXPECT_EQ(SND_fn_lFindInSndToc("late.sb0"), 3);

    ErrorLog log;
    EXPECT_EQ(Resolve("speech.sb0"), "patch/english/speech.sb0"); // localised, in a partial's language folder
    EXPECT_EQ(Resolve("voice.sb0"), "data/english/voice.sb0");    // localised, found nowhere: untested
    EXPECT_EQ(Resolve("fx.sb0"), "patch/fx.sb0");
    EXPECT_EQ(Resolve("missing.sb0"), "data/missing.sb0"); // listed: the master's path untested
    EXPECT_EQ(Resolve("master.sb0"), "data/master.sb0");   // not listed: searched
    EXPECT_EQ(Resolve("late.sb0"), "data/english/late.sb0");
    // Even missing.sb0 raises no report, since a listed name falls back to the master's path
    // without a look at the disk.
    EXPECT_TRUE(log.Reports().empty());
    EXPECT_EQ(Resolve("nowhere.sb0"), "nowhere.sb0");
    EXPECT_TRUE(Heard(log, "File nowhere.sb0 cannot be found in any DataDirectory"));
    char small[8];
    // Eight bytes hold seven characters and the closing zero, so the path is cut there.
    SND_fn_vResolveFileName("speech.sb0", small, sizeof(small));
    EXPECT_STREQ(small, "patch/e");
}

TEST_F(Directories, ShortSndTocTableKeepsNothing)
{
    std::vector<uint8_t> toc = fix::BuildSndToc({{"fx.sb0", false}}, SND_fn_lGenerateSndTocKey);
    // A good table goes in first, so the 0 found below shows that a failed fill also drops the old
    // entries.
    ASSERT_EQ(SND_fn_bFillSndToc(toc.data(), uint32_t(toc.size())), 1);
    EXPECT_EQ(SND_fn_bFillSndToc(toc.data(), uint32_t(toc.size() - 1)), 0);
    EXPECT_EQ(SND_fn_lFindInSndToc("fx.sb0"), 0);
    // A count far past the table.
    const uint32_t huge = 0x10000000u;
    // Times an entry size of 16 this count comes to exactly 0 in 32 bits, so a length check built
    // on such a product would let it pass.
    std::memcpy(toc.data(), &huge, 4);
    EXPECT_EQ(SND_fn_bFillSndToc(toc.data(), uint32_t(toc.size())), 0);
}

TEST_F(Directories, FilesReadAndTestedInTheDataDirectories)
{
    Mount({{"data/a.bin", {10, 11, 12, 13, 14}}, {"patch/b.bin", {1}}});
    SND_fn_vSetMasterDirectory("data/");
    SND_fn_vAddPartialDirectory("patch/");
    EXPECT_EQ(SND_fn_bFileNameExist("a.bin"), 1);
    EXPECT_EQ(SND_fn_bFileNameExist("b.bin"), 1);
    EXPECT_EQ(SND_fn_bFileNameExist("c.bin"), 0);
    uint8_t got[3] = {};
    // Offset 2 with 3 bytes reads up to the last byte of the five. From offset 3 only two are
    // left, and a short read answers 0.
    EXPECT_EQ(SND_fn_bLoadDataInMem(got, 3, "data/a.bin", 2), 1);
    EXPECT_EQ(got[0], 12);
    EXPECT_EQ(got[2], 14);
    EXPECT_EQ(SND_fn_bLoadDataInMem(got, 3, "data/a.bin", 3), 0); // short
    // Unlike SND_fn_bFileNameExist, which found the same name above, this call does not search the
    // data directories.
    EXPECT_EQ(SND_fn_bLoadDataInMem(got, 3, "a.bin", 0), 0);      // used as given
}
