// The option word: volume levels, camera options, language, tutorials and
// input option; the profile's options taken in and the word stored back;
// the game paused for a menu.
#include "MenusBench.h"
#include "AItime.h"
#include "MenusProcs.h"

#include <cmath>

namespace menus
{
namespace
{
class MenuOptions : public MenusTest
{
protected:
    int32_t& Word() { return State("mi_OptionWord"); }
    int32_t Level(int32_t group)
    {
        // Starts at -1, which is not a level, so a call that wrote nothing would show.
        int32_t level = -1;
        fn_iGetVolumeLevel(m_Menu, &level, group);
        return level;
    }
};

// Level n is 20 * log10(n / 9) decibels, so level 4 gives 20 * log10(4 / 9) = -7.0437. Level 0 has
// no logarithm and uses -96. Levels outside 0 to 9 are clamped and reported with 0: 10 is stored
// as 9.
TEST_F(MenuOptions, LevelsToDecibelsAndBack)
{
    struct Case
    {
        int32_t Level;
        float Db;
        int32_t Ok;
        int32_t ReadBack;
    };
    const Case cases[] = {{-1, -96.0f, 0, 0}, {0, -96.0f, 1, 0}, {1, -19.085f, 1, 1},
                          {4, -7.0437f, 1, 4}, {8, -1.0231f, 1, 8}, {9, 0.0f, 1, 9}, {10, 0.0f, 0, 9}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Level);
        int32_t ok = -1;
        fn_SetVolumeLevel(m_Menu, &ok, 1, c.Level);
        EXPECT_NEAR(g.GroupDb[1], c.Db, 0.001f);
        EXPECT_EQ(ok, c.Ok);
        EXPECT_EQ(Level(1), c.ReadBack);
    }
}

// Groups 0, 1 and 2 use the four bits from 24, 20 and 16. Levels 9, 5 and 0 turn 0xf000f0f3 into
// 0xf950f0f3, and the bits around them stay.
TEST_F(MenuOptions, VolumesGoIntoTheirFieldsAndBack)
{
    Word() = static_cast<int32_t>(0xf000f0f3u);
    int32_t ok = 0;
    fn_SetVolumeLevel(m_Menu, &ok, 0, 9);
    fn_SetVolumeLevel(m_Menu, &ok, 1, 5);
    fn_SetVolumeLevel(m_Menu, &ok, 2, 0);
    fn_StoreVolumeOptions(m_Menu);
    EXPECT_EQ(static_cast<uint32_t>(Word()), 0xf950f0f3u);

    // All levels are moved to 1, so the values read below can come from nothing but the word.
    fn_SetVolumeLevel(m_Menu, &ok, 0, 1);
    fn_SetVolumeLevel(m_Menu, &ok, 1, 1);
    fn_SetVolumeLevel(m_Menu, &ok, 2, 1);
    fn_RestoreVolumeOptions(m_Menu);
    EXPECT_EQ(Level(0), 9);
    EXPECT_EQ(Level(1), 5);
    EXPECT_EQ(Level(2), 0);
}

// Bits 0 and 1 hold the frequency, 4 the look axis and 8 the navigation axis.
TEST_F(MenuOptions, CameraOptionsInTheLowBits)
{
    State("mi_InvertLookAxis") = 1;
    State("mi_InvertNavigationAxis") = 0;
    State("mi_CameraInsertFrequency") = 5;
    Word() = 0x100;
    fn_StoreCameraOptions(m_Menu);
    EXPECT_TRUE(Logged("Camera insert frequency out of range"));
    // Frequency 5 is clamped to 3, and the 0x100 of another option is untouched.
    EXPECT_EQ(Word(), 0x100 | 4 | 3);

    // Below the range it is clamped to 0, which also clears the 3 stored before.
    State("mi_CameraInsertFrequency") = -1;
    fn_StoreCameraOptions(m_Menu);
    EXPECT_EQ(Word(), 0x100 | 4);

    // 0x1e is 0x10 + 8 + 4 + 2. The axes come back as their masked bits, 4 and 8, not as 1, and
    // 0x10 belongs to the language field.
    Word() = 0x1e;
    fn_RestoreCameraOptions(m_Menu);
    EXPECT_EQ(State("mi_InvertLookAxis"), 4);
    EXPECT_EQ(State("mi_InvertNavigationAxis"), 8);
    EXPECT_EQ(State("mi_CameraInsertFrequency"), 2);
}

TEST_F(MenuOptions, LanguageTutorialsAndInputOption)
{
    g.Language = 7;
    Word() = 0xf0;
    fn_StoreLanguageOption(m_Menu);
    EXPECT_TRUE(Logged("Language not valid"));
    // An invalid language is stored as 0, and the old field is cleared rather than kept.
    EXPECT_EQ(Word(), 0);
    g.Language = 3;
    fn_StoreLanguageOption(m_Menu);
    // The language sits in bits 4 to 7: 3 << 4 is 0x30.
    EXPECT_EQ(Word(), 0x30);

    // The bit is inverted: 0x200 means tutorials are off, so storing them as on leaves the word at
    // 0x30.
    State("mi_TutorialsOn") = 1;
    EXPECT_EQ(fn_StoreTutorialsOption(m_Menu), 0x30);
    Word() |= 0x200;
    fn_ApplyTutorialsOption(m_Menu);
    EXPECT_EQ(State("mi_TutorialsOn"), 0);

    g.InputOption = 1;
    fn_StoreInputOption(m_Menu);
    EXPECT_EQ(Word() & 0x100, 0x100);
    // The device is set to the other value, so the 1 read below must come from the word.
    g.InputOption = 0;
    fn_ApplyInputOption(m_Menu);
    EXPECT_EQ(g.InputOption, 1);
}

TEST_F(MenuOptions, ProfileOptionsKeepLanguageInputAndStateBits)
{
    // The profile: frequency 2, look axis, tutorials off, volumes 1.0, 0.6
    // and 0 as fifteenths.
    g.ProfileWord = 2 | 4 | 0x200 | 15 << 24 | 9 << 20 | 0 << 16;
    // The word starts as 0xf1fb. The state bits 0xf000, input option 0x100 and language 0xf0 must
    // survive, while the frequency 3 and the navigation axis 8 must give way to the profile's 2
    // and 4.
    Word() = static_cast<int32_t>(0x0000f1f0u | 0x3u | 0x8u);
    fn_LoadOptionsFromProfile(m_Menu);
    // Volumes come in as levels 0-9.
    EXPECT_EQ(static_cast<uint32_t>(Word()), 0x0950f3f6u);
    EXPECT_EQ(Level(0), 9);
    EXPECT_EQ(Level(1), 5);
    EXPECT_EQ(Level(2), 0);
    EXPECT_EQ(State("mi_InvertLookAxis"), 4);
    EXPECT_EQ(State("mi_InvertNavigationAxis"), 0);
    EXPECT_EQ(State("mi_CameraInsertFrequency"), 2);
    EXPECT_EQ(State("mi_TutorialsOn"), 0);
    EXPECT_EQ(g.InputOption, 1);
}

TEST_F(MenuOptions, StoringTheWordAddsTheStateFlagsOnly)
{
    Word() = 0x5000;
    // The flags overlap other options in their low bits, so just the top four may be taken: 0x5000
    // with 0xa000 gives 0xf000.
    State("mi_StateFlagWord") = static_cast<int32_t>(0xa0ffu);
    State("mi_TutorialsOn") = 1;
    fn_StoreOptionsWord(m_Menu);
    EXPECT_EQ(Word() & 0xf000, 0xf000);
    // No volume was set in this test, so the three groups are stored at their full level.
    EXPECT_EQ(Word() & 0x0fff'0000, 9 << 24 | 9 << 20 | 9 << 16);
}

TEST_F(MenuOptions, PauseForMenu)
{
    struct Case
    {
        bool Recording;
        bool Rewinding;
        int32_t Paused;
    };
    // The recording is paused when it is running and not being rewound. mi_RecordingPaused keeps
    // that choice.
    for (const Case& c : {Case{true, false, 1}, Case{true, true, 0}, Case{false, false, 0}})
    {
        SCOPED_TRACE(c.Paused);
        m_Bench->Calls.clear();
        g.Recording = c.Recording;
        g.Rewinding = c.Rewinding;
        // A factor other than 1 shows that the old value is saved before time is set back to
        // normal speed.
        AI_TIMESetGlobalFactor(0.25f);
        fn_PauseForMenu(m_Menu);
        EXPECT_FLOAT_EQ(Float("mf_SavedTimeFactor"), 0.25f);
        EXPECT_FLOAT_EQ(AI_TIMEGetGlobalFactor(), 1.0f);
        EXPECT_EQ(Calls("AI_TIMEPause").size(), 1u);
        ASSERT_EQ(Calls("AI_WORDisableObjects").size(), 1u);
        EXPECT_EQ(Calls("AI_WORDisableObjects")[0].Args, (std::vector<double>{0, -1}));
        EXPECT_EQ(Int("mi_RecordingPaused"), c.Paused);
        EXPECT_EQ(Calls("AI_VCRPause").size(), static_cast<size_t>(c.Paused));
        std::vector<double> groups;
        for (const fix::BuiltinCall& p : Calls("SOUND_PauseGroup"))
            groups.push_back(p.Args[0]);
        // Groups 1 and 2 are paused, in that order, and group 0 is left running.
        EXPECT_EQ(groups, (std::vector<double>{1, 2}));
    }
    AI_TIMESetGlobalFactor(1.0f);
}
} // namespace
} // namespace menus
