/*
 * Writes small text files, loads them and checks the world and global text tables that result. A
 * list file names groups; a group file holds a record for each language place, and a record leads
 * to an entries file of offsets and a data file of strings. The TextLoad tests add their files to
 * a writer, call Open, then load by key or from a stream that packs one language. The language
 * chooses the record, so it must be settled before a load; it is global, as are the tables, and
 * TearDown resets both.
 */
#include "WorldTestSupport.h"

#include "AIinterp.h"
#include "AIinterpprivate.h"
#include "BigStreamWriter.h"
#include "PCLocalSettings.h"
#include "TEXTload.h"
#include "TextWriter.h"
#include "WORloading.h"

#include "BIGio.h"
#include "LOAdefs.h"

#include <string>
#include <vector>

using namespace fix;

namespace
{
constexpr uint32_t kWorldList = 0x2A000100;
// The low 16 bits must differ: the entries and data keys below are built from those alone, so two
// groups that shared them would collide.
constexpr uint32_t kGroupA = 0x2A000200, kGroupB = 0x2A000201, kShared = 0x2A000202;

// One group: entries and data for each language that has a record.
struct GroupFiles
{
    uint32_t Key;
    std::vector<std::vector<std::string>> Languages; // empty: no record in that place
};

// The group's low 16 bits move up by 8, and the place sits above bit 0, which is left clear for
// DataKey to set. Group 0x2A000200 in place 2 gives 0x2B020004 for entries and 0x2B020005 for
// data.
uint32_t EntriesKey(uint32_t group, size_t place)
{
    return (group & 0xFFFF) << 8 | 0x2B000000 | static_cast<uint32_t>(place) << 1;
}
uint32_t DataKey(uint32_t group, size_t place)
{
    return EntriesKey(group, place) | 1;
}

class TextLoad : public LoaderTest
{
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        TEXT_InitLanguage();
    }
    // Argument 1 also lets go of the global table, which 0 keeps. The language goes back through
    // the settings, since TEXT_InitLanguage reads it from there.
    void TearDown() override
    {
        TEXT_Unload(1);
        PCLocalSettings::Get().SetLanguage(0);
        TEXT_InitLanguage();
        WOR_gul_TextKey = 0xFFFFFFFF;
        LoaderTest::TearDown();
    }

    // The group file and its entries and data, by key and into a stream.
    static void AddGroup(BigFileWriter& w, BigStreamWriter* s, const GroupFiles& g, int32_t streamLanguage = 0)
    {
        // Places with no texts still get an empty record, so a record's position stays its place.
        // The count in valid skips them, and a language is matched against that count: with texts
        // in places 0 and 2, language 1 means place 2.
        std::vector<TextGroupRecord> records;
        uint32_t chosenLength = 0;
        int32_t valid = 0;
        for (size_t place = 0; place < g.Languages.size(); ++place)
        {
            if (g.Languages[place].empty())
            {
                records.push_back({});
                continue;
            }
            records.push_back({EntriesKey(g.Key, place), DataKey(g.Key, place)});
            std::vector<uint32_t> offsets;
            const std::vector<uint8_t> data = WriteTextData(g.Languages[place], &offsets);
            const std::vector<uint8_t> entries = WriteTextEntries(offsets);
            w.AddFile(EntriesKey(g.Key, place), entries);
            w.AddFile(DataKey(g.Key, place), data);
            // The first valid record sets the length and a later match replaces it, so a language
            // with no record of its own falls back to the first. The loop that fills the stream
            // must pick the same record.
            if (valid == 0 || valid == streamLanguage)
                chosenLength = static_cast<uint32_t>(entries.size());
            ++valid;
        }
        w.AddFile(g.Key, WriteTextGroup(records));
        if (!s)
            return;
        // The stream holds the chosen language's files after the group.
        s->AddFile(g.Key, WriteTextGroup(records, DataForm::Stream, chosenLength));
        int32_t n = 0;
        for (size_t place = 0; place < g.Languages.size(); ++place)
        {
            if (g.Languages[place].empty())
                continue;
            if (n++ != (streamLanguage < valid ? streamLanguage : 0))
                continue;
            std::vector<uint32_t> offsets;
            const std::vector<uint8_t> data = WriteTextData(g.Languages[place], &offsets);
            s->AddFile(EntriesKey(g.Key, place), WriteTextEntries(offsets, DataForm::Stream));
            s->AddFile(DataKey(g.Key, place), data);
        }
    }

    // Entries are offsets into the data, and a text runs to its terminating zero. A null group
    // gives an empty list, so a failed load shows as a mismatch and not as a crash.
    static std::vector<std::string> Texts(const TEXT_tdst_Group* g)
    {
        std::vector<std::string> out;
        for (uint32_t i = 0; g && i < g->ul_NbTexts; ++i)
            out.push_back(g->pc_Data.Get() + g->pul_Entries.Get()[i]);
        return out;
    }
    // Null stands both for an index past the count and for an entry with no group, so the test
    // checks ul_Count as well.
    static TEXT_tdst_Group* Entry(const TEXT_tdst_Table& t, uint32_t i)
    {
        return i < t.ul_Count ? t.ppst_Groups.Get()[i].Get() : nullptr;
    }
};

TEST(TextLanguage, SettingsMapToTextOrderAndOutOfRangeIsEnglish)
{
    const int32_t cases[][2] = {{0, TEXT_C_English}, {1, TEXT_C_French},  {2, TEXT_C_German},
                                {3, TEXT_C_Spanish}, {4, TEXT_C_Italian}, {9, TEXT_C_English}};
    for (const auto& [settings, language] : cases)
    {
        PCLocalSettings::Get().SetLanguage(settings);
        TEXT_InitLanguage();
        EXPECT_EQ(TEXT_GetLanguage(), language) << settings;
    }
    PCLocalSettings::Get().SetLanguage(0);
    TEXT_InitLanguage();
    EXPECT_EQ(TEXT_GetLanguageCount(), 5);
}

TEST(TextLanguage, StreamKeyTakesLanguageAndKeyBits)
{
    // In both cases the key's low 16 bits stay and the second digit of its top byte moves to bits
    // 16 to 19: the 2 of 0x12 gives 0x22, the F of 0x0F gives 0x5F. The digit above it differs
    // with the language.
    EXPECT_EQ(TEXT_ul_StreamKey(0x1234ABCD, TEXT_C_French), 0xFD22ABCDu);
    EXPECT_EQ(TEXT_ul_StreamKey(0x0F00FFFF, TEXT_C_German), 0xFD5FFFFFu);
    EXPECT_EQ(TextStreamKey(0x1234ABCD, 1), 0xFD22ABCDu) << "the fixture writer agrees";
}

// World table: valid groups, a wrong tag, key 0; the global table shares a
// group with it, held once by each table.
TEST_F(TextLoad, TablesLoadTheirGroupsAndShareOne)
{
    BigFileWriter w;
    w.AddFile(kWorldList, WriteTextList({{kGroupA, ".txg"}, {kGroupB, ".tx?"}, {0, ".txg"}, {kShared, ".bra"}}));
    w.AddFile(TEXT_C_GlobalKey, WriteTextList({{kShared, ".txg"}}));
    AddGroup(w, nullptr, {kGroupA, {{"Hello", "World"}}});
    // Group B's files are complete, so only its tag can keep it out of the table.
    AddGroup(w, nullptr, {kGroupB, {{"never"}}});
    AddGroup(w, nullptr, {kShared, {{"Shared"}}});
    Open(w);

    // One call fills both tables, the global one from TEXT_C_GlobalKey.
    TEXT_LoadWorldText(kWorldList);
    ASSERT_EQ(TEXT_gst_World.ul_Count, 4u);
    EXPECT_EQ(Texts(Entry(TEXT_gst_World, 0)), (std::vector<std::string>{"Hello", "World"}));
    EXPECT_EQ(Entry(TEXT_gst_World, 1), nullptr) << "a tag other than .txg and .bra";
    EXPECT_EQ(Entry(TEXT_gst_World, 2), nullptr) << "key 0";
    TEXT_tdst_Group* shared = Entry(TEXT_gst_World, 3);
    ASSERT_NE(shared, nullptr);
    ASSERT_EQ(TEXT_gst_Global.ul_Count, 1u);
    EXPECT_EQ(Entry(TEXT_gst_Global, 0), shared);
    EXPECT_EQ(shared->ul_RefCount, 2u);
    EXPECT_EQ(shared->ul_Key, kShared);

    // The script lookup sees the group by its key.
    const AI_tdst_TextTable* t = AI_pst_FindTextTable(kGroupA);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->ul_Count, 2u);
    EXPECT_STREQ(t->pc_Text + t->pul_Offsets[1], "World");
    EXPECT_EQ(AI_pst_FindTextTable(kGroupB), nullptr);

    // A new world text keeps the global table and its hold on the group.
    TEXT_LoadWorldText(0xFFFFFFFF);
    EXPECT_EQ(TEXT_gst_World.ul_Count, 4u) << "-1 does nothing";
    TEXT_Unload(0);
    EXPECT_EQ(TEXT_gst_World.ul_Count, 0u);
    EXPECT_EQ(TEXT_gst_World.ppst_Groups.Get(), nullptr);
    // The pointer is still good, because the global table's reference keeps the group alive.
    EXPECT_EQ(shared->ul_RefCount, 1u);
    EXPECT_EQ(Texts(TEXT_pst_FindGroup(kShared)), (std::vector<std::string>{"Shared"}));
    EXPECT_EQ(TEXT_pst_FindGroup(kGroupA), nullptr);
    TEXT_Unload(1);
    EXPECT_EQ(TEXT_pst_FindGroup(kShared), nullptr);
}

// Records valid only in places 0 and 2 are numbered 0 and 1.
TEST_F(TextLoad, LanguagePicksItsValidRecordElseTheFirst)
{
    BigFileWriter w;
    w.AddFile(kWorldList, WriteTextList({{kGroupA, ".txg"}}));
    AddGroup(w, nullptr, {kGroupA, {{"zero"}, {}, {"two"}, {}, {}}});
    Open(w);
    // This test calls no load itself: a change of language loads the list named by this key.
    WOR_gul_TextKey = kWorldList;
    const char* expected[] = {"zero", "two", "zero", "zero", "zero"};
    // Language 1 comes first because 0 is already current after SetUp, and setting the current
    // language loads nothing.
    for (int32_t language : {1, 0, 2, 3, 4})
    {
        TEXT_SetLanguage(language);
        EXPECT_EQ(TEXT_GetLanguage(), language);
        EXPECT_EQ(Texts(TEXT_pst_FindGroup(kGroupA)), (std::vector<std::string>{expected[language]})) << language;
    }
    // Setting the current language again reloads nothing.
    TEXT_tdst_Group* before = TEXT_pst_FindGroup(kGroupA);
    TEXT_SetLanguage(4);
    EXPECT_EQ(TEXT_pst_FindGroup(kGroupA), before);
    TEXT_SetLanguage(7);
    EXPECT_EQ(TEXT_GetLanguage(), TEXT_C_English);
    EXPECT_EQ(Texts(TEXT_pst_FindGroup(kGroupA)), (std::vector<std::string>{"zero"}));
}

// A speed-mode stream gives the tables that the files by key give.
TEST_F(TextLoad, TextStreamLoadsTheCurrentLanguage)
{
    BigFileWriter w;
    BigStreamWriter s;
    w.AddFile(kWorldList, WriteTextList({{kGroupA, ".txg"}}));
    s.AddFile(kWorldList, WriteTextList({{kGroupA, ".txg"}}));
    AddGroup(w, nullptr, {kGroupA, {{"one", "two"}, {"un", "deux"}}});
    // The stream's texts differ from the files by key, to tell where they came from.
    BigFileWriter unused;
    // AddGroup also writes the files by key; here they go to a writer that is dropped, since w
    // already holds those keys.
    AddGroup(unused, &s, {kGroupA, {{"one", "two"}, {"un (flux)", "deux"}}}, TEXT_C_French);
    s.AddFile(TEXT_C_GlobalKey, WriteTextList({}));
    w.AddRaw(TextStreamKey(kWorldList, TEXT_C_French), s.Build());
    Open(w);

    PCLocalSettings::Get().SetLanguage(1);
    TEXT_InitLanguage();
    BIG_gb_SpeedModeAllowed = 1;
    TEXT_LoadWorldText(kWorldList);
    EXPECT_FALSE(BIG_IsStreaming());
    EXPECT_EQ(Texts(TEXT_pst_FindGroup(kGroupA)), (std::vector<std::string>{"un (flux)", "deux"}));
}

// Counts and offsets from files never reach past what the files hold.
TEST_F(TextLoad, CountsAndOffsetsStayInsideTheirFiles)
{
    BigFileWriter w;
    BigStreamWriter s;
    w.AddFile(kWorldList, WriteTextList({{kGroupA, ".txg"}}));
    s.AddFile(kWorldList, WriteTextList({{kGroupA, ".txg"}}));
    // The stream's group claims 10 entries; its entries file holds 2, the
    // second pointing past the data.
    const TextGroupRecord record{EntriesKey(kGroupA, 0), DataKey(kGroupA, 0)};
    w.AddFile(kGroupA, WriteTextGroup({record}));
    s.AddFile(kGroupA, WriteTextGroup({record}, DataForm::Stream, 10 * TEXT_C_EntrySize));
    s.AddFile(record.EntriesKey, WriteTextEntries({0, 500}, DataForm::Stream));
    s.AddFile(record.DataKey, WriteTextData({"ok"}, nullptr));
    s.AddFile(TEXT_C_GlobalKey, WriteTextList({}));
    // The files by key hold a single entry, so a count of 2 further down can only come from the
    // stream.
    w.AddFile(record.EntriesKey, WriteTextEntries({0}));
    w.AddFile(record.DataKey, WriteTextData({"ok"}, nullptr));
    w.AddRaw(TextStreamKey(kWorldList, 0), s.Build());
    Open(w);

    BIG_gb_SpeedModeAllowed = 1;
    TEXT_LoadWorldText(kWorldList);
    const TEXT_tdst_Group* g = TEXT_pst_FindGroup(kGroupA);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->ul_NbTexts, 2u);
    EXPECT_EQ(TEXT_ul_DataLength(g), 3u);
    // Entry 0 has offset 0, within the 3 bytes of data ("ok" and its zero); entry 1 exists, but
    // its offset of 500 lies outside; index 2 is not below the count of 2.
    AI_tdst_TextRef ok{kGroupA, 0}, past{kGroupA, 1}, beyond{kGroupA, 2};
    EXPECT_STREQ(AI_GetTextRefString(&ok), "ok");
    EXPECT_EQ(AI_GetTextRefString(&past), nullptr);
    EXPECT_EQ(AI_GetTextRefString(&beyond), nullptr);
}

// Entries files: unreadable or shorter than a word are fatal.
TEST_F(TextLoad, ShortEntriesFileIsFatal)
{
    BigFileWriter w;
    w.AddFile(kWorldList, WriteTextList({{kGroupA, ".txg"}}));
    const TextGroupRecord record{EntriesKey(kGroupA, 0), DataKey(kGroupA, 0)};
    w.AddFile(kGroupA, WriteTextGroup({record}));
    w.AddFile(record.EntriesKey, std::vector<uint8_t>{1, 2, 3});
    w.AddFile(record.DataKey, WriteTextData({"x"}, nullptr));
    Open(w);
    try
    {
        TEXT_LoadWorldText(kWorldList);
        FAIL() << "a 3-byte entries file loaded";
    }
    catch (const FatalError& e)
    {
        EXPECT_EQ(e.Message, "DOH");
    }
}

// A list shorter than a record gives one null entry and no count.
TEST_F(TextLoad, ShortListGivesOneNullEntry)
{
    BigFileWriter w;
    w.AddFile(kWorldList, std::vector<uint8_t>{1, 2, 3, 4, 5});
    Open(w);
    TEXT_LoadWorldText(kWorldList);
    EXPECT_EQ(TEXT_gst_World.ul_Count, 0u);
    // The array is there even with a count of 0, and a loop over ul_Count does not reach its one
    // entry.
    ASSERT_NE(TEXT_gst_World.ppst_Groups.Get(), nullptr);
    EXPECT_EQ(TEXT_gst_World.ppst_Groups.Get()[0].Get(), nullptr);
}
} // namespace
