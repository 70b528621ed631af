/*
 * Checks how the local settings text is parsed, looked up and loaded, and how button texts are
 * built from it. Most tests hand a small text to LoadText() and compare what the getters return;
 * the later ones go through Load(), which takes the text from an open data archive or else from
 * the working folder. A lookup that finds nothing gives a single space, not an empty string, and
 * many checks rely on that. PCInput_GetBinding() is defined here over a map, so a test decides
 * which control an action has.
 */
#include "PCLocalSettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <utility>

#include "DataArchiveWriter.h"
#include "PCDataArchive.h"
#include "PCInput.h"
#include "WorkFolder.h"

namespace
{
// The bindings the button texts read, standing in for the input manager.
std::map<std::pair<int32_t, int32_t>, std::pair<uint8_t, uint8_t>> s_Bindings;
} // namespace

// An unbound action and slot gives false and leaves device and control untouched.
bool PCInput_GetBinding(int32_t action, int32_t slot, uint8_t& device, uint8_t& control)
{
    const auto it = s_Bindings.find({action, slot});
    if (it == s_Bindings.end())
        return false;
    device = it->second.first;
    control = it->second.second;
    return true;
}

namespace
{
// The fixture, and with it m_s, is built anew for each test, but the bindings are global and must
// be cleared in SetUp.
class LocalSettingsTest : public WorkFolderTest
{
protected:
    void SetUp() override
    {
        WorkFolderTest::SetUp();
        s_Bindings.clear();
    }
    void Load(const std::string& text) { m_s.LoadText(text.data(), text.size()); }
    PCLocalSettings m_s;
};
} // namespace

TEST_F(LocalSettingsTest, LinesFollowTheGrammar)
{
    // Spaces around names, keys and values are dropped, and a lone \r ends a line as \n does. A
    // semicolon starts a comment only at the front, so "a;b=c;d" is a normal pair. Brackets count
    // anywhere in a line: the Title line opens section Bonus and defines no key. "[]" changes
    // nothing, so Still lands in General, and naming General again adds to it.
    Load("Orphan=before any section\n"
         "[ General ]\r\n"
         "  Language =  french  \r\n"
         ";Region=EMEA\n"
         "Region=na\n"
         "Empty=\n"
         " = no key\n"
         "no equals sign\n"
         "[]\n"
         "Still=General\n"
         "Title=The [Bonus] level\n"
         "After=in Bonus\n"
         "[Other]\r"
         "a;b=c;d\r"
         "[General]\n"
         "Late=reopened\n");
    struct Case
    {
        const char* section;
        const char* key;
        const char* value;
    };
    for (const Case& c :
         {Case{"General", "Language", "french"}, Case{"General", "Region", "na"}, Case{"General", "Empty", " "},
          Case{"General", "Still", "General"}, Case{"General", "Orphan", " "}, Case{"General", "Late", "reopened"},
          Case{"General", "Title", " "}, Case{"Bonus", "After", "in Bonus"}, Case{"Other", "a;b", "c;d"},
          Case{"General", "", " "}, Case{"Missing", "Key", " "}})
        EXPECT_STREQ(m_s.GetText(c.section, c.key), c.value) << c.section << "/" << c.key;
    EXPECT_EQ(m_s.GetLanguage(), 1);
    EXPECT_EQ(m_s.GetRegion(), 1);
}

TEST_F(LocalSettingsTest, LanguageAndRegionValues)
{
    struct Case
    {
        const char* language;
        int32_t l;
        const char* region;
        int32_t r;
    };
    // Names match in any case: french is 1 (tested above), German 2, spanish 3, ITALIAN 4. An
    // unknown language gives 0, and a region other than NA gives 0 too.
    for (const Case& c : {Case{"ITALIAN", 4, "NA", 1}, Case{"German", 2, "EMEA", 0}, Case{"Klingon", 0, "APAC", 0},
                          Case{"spanish", 3, "nA", 1}})
    {
        PCLocalSettings s;
        const std::string text = std::string("[General]\nLanguage=") + c.language + "\nRegion=" + c.region + "\n";
        s.LoadText(text.data(), text.size());
        EXPECT_EQ(s.GetLanguage(), c.l) << c.language;
        EXPECT_EQ(s.GetRegion(), c.r) << c.region;
    }
}

TEST_F(LocalSettingsTest, DuplicateKeyKeepsTheLaterValueAndWarnsOnce)
{
    Load("[Keys]\nIOD_0_1=Esc\nIOD_0_1=Escape\n");
    EXPECT_STREQ(m_s.GetText("Keys", "IOD_0_1"), "Escape");
    EXPECT_EQ(Count(Log(), "[Warning] PCLocalSettings::ProcessLine() - Key 'IOD_0_1' is already defined\n"), 1u);
}

TEST_F(LocalSettingsTest, LongLinesAreCut)
{
    const std::string value(3000, 'v');
    Load("[S]\nK=" + value + "\nNext=1\n");
    // A line is kept up to 2047 characters: "K=" and 2045 of the 3000 letters. The rest is dropped
    // up to the line's end and not read as a new line, so Next is still found.
    EXPECT_EQ(std::strlen(m_s.GetText("S", "K")), 2045u);
    EXPECT_STREQ(m_s.GetText("S", "Next"), "1");
}

TEST_F(LocalSettingsTest, ControlNamesAndWideTexts)
{
    Load("[Keys]\nIOD_0_57=Space\nIOD_2_3=B3\n"
         "[KeysLong]\nIOD_0_57=A very long keyname\nIOD_0_30=Exactly 15 char\n");
    // Device and control form the key, here IOD_0_57; true looks in Keys, false in KeysLong. A
    // long name over 15 characters keeps its first 13 and gets "..", while one of exactly 15 stays
    // whole.
    EXPECT_STREQ(m_s.GetControlName(0, 57, true), "Space");
    EXPECT_STREQ(m_s.GetControlName(0, 57, false), "A very long k..");
    EXPECT_STREQ(m_s.GetControlName(0, 30, false), "Exactly 15 char");
    EXPECT_STREQ(m_s.GetControlName(7, 3, true), "B3") << "every joystick reads device 2";
    EXPECT_STREQ(m_s.GetControlName(255, 3, true), " ");
    EXPECT_STREQ(m_s.GetControlName(1, 9, true), " ");
    EXPECT_EQ(std::u16string(m_s.GetWideText("Keys", "IOD_0_57")), u"Space");
    // Bytes widen one to one, so 0xE9 becomes U+00E9; the text is not read as UTF-8.
    m_s.SetText("Keys", "IOD_0_57", "\xE9t\xE9");
    EXPECT_EQ(std::u16string(m_s.GetWideControlName(0, 57, true)), u"\u00E9t\u00E9");
}

TEST_F(LocalSettingsTest, ButtonTextsNameTheBoundControls)
{
    Load(fix::SampleLocalSettingsText());
    // Maps action and slot to device and control. 'A' asks for action 0, whose slot 0 is free, so
    // slot 1 with control 57 is named. 'M' joins the controls of actions 39, 37, 40 and 38 in that
    // order, each bound in a different slot or action to show that the search works for all four.
    s_Bindings = {{{0, 1}, {0, 57}},  {{3, 0}, {1, 2}},   {{39, 0}, {0, 17}},
                  {{37, 1}, {0, 30}}, {{40, 2}, {0, 31}}, {{38, 0}, {0, 32}}};
    EXPECT_STREQ(INO_GetButtonText('A'), "Space Bar") << "the first bound slot";
    EXPECT_STREQ(INO_GetButtonText('D'), "Middle Mouse ..");
    EXPECT_STREQ(INO_GetButtonText('B'), " ");
    EXPECT_STREQ(INO_GetButtonText('x'), " ");
    EXPECT_STREQ(INO_GetButtonText('M'), "W, A, S, D");
    EXPECT_STREQ(PCInput_GetButtonText('M'), "W, A, S, D");

    static const char* s_fallback = "Move keys";
    // With action 38 moved to control 33 the four keys are no longer W, A, S, D, and 'M' takes its
    // text from this source, asked with index 2. The source is global, so it is reset at the end
    // lest it reach later tests.
    INO_SetButtonTextSource([](uint32_t i) { return i == 2 ? s_fallback : "wrong"; });
    s_Bindings[{38, 0}] = {0, 33};
    EXPECT_STREQ(INO_GetButtonText('M'), "Move keys");
    INO_SetButtonTextSource(nullptr);
}

TEST_F(LocalSettingsTest, LoadsFromTheArchiveOrTheWorkingFolder)
{
    EXPECT_FALSE(m_s.Load()) << "no archive and no file";
    const std::string text = "[P_MainMenu]\nVersion=From disk\n";
    WriteFile(Folder() / "kvt4pclocal.dat", std::vector<uint8_t>(text.begin(), text.end()));
    ASSERT_TRUE(m_s.Load());
    EXPECT_NE(Log().find("Version: From disk\n"), std::string::npos);

    // With an archive, only the archive counts.
    WriteFile(Folder() / "KVTData.BF", fix::PackedDataArchive({{"gamepads.dat", {1}}}));
    {
        // Load() is not given the archive; that one is open is enough. This one lacks the settings
        // entry, so the load fails although the file on disk is still there. The block closes it
        // before the file is replaced.
        PCDataArchive archive("KVTData", true);
        PCLocalSettings s;
        EXPECT_FALSE(s.Load());
    }
    WriteFile(Folder() / "KVTData.BF", fix::PackedDataArchive(fix::SampleArchiveEntries()));
    PCDataArchive archive("KVTData", true);
    PCLocalSettings s;
    ASSERT_TRUE(s.Load());
    // Get() now gives s and not the fixture's older m_s.
    EXPECT_EQ(&PCLocalSettings::Get(), &s);
    EXPECT_STREQ(PCLocalSettings::Get().GetText("P_MainMenu", "Version"), "Sample 1.0");
    EXPECT_STREQ(s.GetControlName(0, 1, false), "Escape");
}

// An archive entry that is empty loads as an empty text; one that points past
// the archive's end fails the load with the archive's own code and a line.
TEST_F(LocalSettingsTest, EmptyOrUnreadableArchiveEntry)
{
    WriteFile(Folder() / "KVTData.BF", fix::PackedDataArchive({{"kvt4pclocal.dat", {}}}));
    {
        PCDataArchive archive("KVTData", true);
        PCLocalSettings s;
        EXPECT_TRUE(s.Load());
        EXPECT_STREQ(s.GetText("P_MainMenu", "Version"), " ");
        EXPECT_EQ(PCApp_ErrorCode, 0);
    }
    std::vector<uint8_t> cut = fix::PackedDataArchive({{"kvt4pclocal.dat", {'[', 'A', ']', '\n'}}});
    // Takes the last of the entry's four bytes, so the archive still lists the entry but its data
    // runs past the end.
    cut.resize(cut.size() - 1);
    WriteFile(Folder() / "KVTData.BF", cut);
    PCDataArchive archive("KVTData", true);
    PCLocalSettings s;
    EXPECT_FALSE(s.Load());
    EXPECT_EQ(PCApp_ErrorCode, 301);
    EXPECT_EQ(Count(Log(), "[Error] PCDataArchive::OpenFile() - Unable to read 'kvt4pclocal.dat' from 'KVTData'\n"),
              1u);
}

TEST_F(LocalSettingsTest, TextWithBytesThatAreNotTextIsLoggedOnce)
{
    // The bytes 1, 2 and 0 are the three that are not text, out of 13 + 12 + 2 = 27. The zero is
    // added as a string of its own because it would end a literal. Damage is only logged; the load
    // still succeeds.
    const std::string text = std::string("[P_MainMenu]\nVersion=1\x01\x02\n") + std::string(1, '\0') + "x";
    WriteFile(Folder() / "kvt4pclocal.dat", std::vector<uint8_t>(text.begin(), text.end()));
    ASSERT_TRUE(m_s.Load());
    EXPECT_EQ(Count(Log(), "[Warning] PCLocalSettings::Load() - 'kvt4pclocal.dat' is damaged: 3 bytes of 27 are not "
                           "text\n"),
              1u);
    // Tab, \r and \n count as text, so this load adds no line and the count stays at the 1 from
    // before.
    const std::string clean = "[P_MainMenu]\nVersion=1\r\n\tx\n";
    WriteFile(Folder() / "kvt4pclocal.dat", std::vector<uint8_t>(clean.begin(), clean.end()));
    ASSERT_TRUE(m_s.Load());
    EXPECT_EQ(Count(Log(), "is damaged"), 1u);
}
