// In-game interface built-ins that answer on their own: the text buffer the
// scripts fill, the game settings word, and pages asked for when none exists.
#include "AIfunctions_gui.h"
#include "BuiltinTestSupport.h"
#include "GameSettingsMgr.h"

#include <string>

namespace
{
using namespace bt;

// Zeroed at start, and Append copies at most 255 bytes into it, so the last byte stays a
// terminator even for the longest text.
char g_Text[256];

class BuiltinInterface : public BuiltinTest
{
protected:
    static void Append(const std::string& s)
    {
        std::strncpy(g_Text, s.c_str(), sizeof g_Text - 1);
        RunNodes({{Word(host::Addr32(g_Text), AI_C_TypeIdx_String), Builtin(16218)}});
        EXPECT_EQ(AI_ul_ValueStackDepth(), 0u);
    }
    static int32_t Settings()
    {
        RunNodes({{Builtin(16311)}});
        return Pop().Int();
    }
};

// An append is taken whole or not at all. After the first 200 bytes another 200 would pass the
// end, so nothing of them is kept; filling up to 255 characters plus the terminator is still
// allowed, and one more is not.
TEST_F(BuiltinInterface, TheTextBufferTakesOnlyWhatFits)
{
    const std::string a(200, 'a'), b(200, 'b');
    Append("");
    // Text may already be in the buffer, so lengths are reckoned from here; with 0 before, the
    // filling piece is 55 long.
    const size_t before = std::strlen(AI_GUIGetTextBuffer());
    Append(a);
    Append(b); // 400 bytes would not fit in 256
    EXPECT_EQ(std::string(AI_GUIGetTextBuffer() + before), a);
    Append(std::string(255 - before - 200, 'c')); // exactly fills it
    EXPECT_EQ(std::strlen(AI_GUIGetTextBuffer()), 255u);
    Append("d");
    EXPECT_EQ(std::strlen(AI_GUIGetTextBuffer()), 255u);
}

// Each volume takes four bits, the first at bits 24 to 27 and the next two below it: 1.0 gives F,
// 0.5 gives 7 and 0.0 gives 0, hence 0F7 followed by 0, and by F once the third volume is raised.
// The frequency sits in the lowest bits.
TEST_F(BuiltinInterface, GameSettingsPackIntoOneWord)
{
    GameSettingsMgr& s = GameSettingsMgr::Get();
    s.SetVolume(0, 1.0f);
    s.SetVolume(1, 0.5f);
    s.SetVolume(2, 0.0f);
    s.SetFrequency(2);
    s.SetTutorials(true);
    s.SetAxisSwitch(0, 1);
    s.SetAxisSwitch(1, 1);
    EXPECT_EQ(Settings(), 0x0F700002);
    s.SetTutorials(false);
    s.SetAxisSwitch(1, 0);
    s.SetFrequency(3);
    s.SetVolume(2, 1.0f);
    EXPECT_EQ(AI_GUIGetGameSettings(), 0x0F7F020B);
}

TEST_F(BuiltinInterface, WithoutPagesNothingIsOpenOrClosed)
{
    EXPECT_EQ(AI_GUIHasActivePage(), 0);
    RunNodes({{Int(-1), Int(0), Builtin(16131)}});
    RunNodes({{Builtin(16106)}});
    EXPECT_EQ(Pop().Int(), -1);
    RunNodes({{Builtin(16297)}});
    const Value none = Pop();
    // The missing name is a string-typed 0, so the type has to be checked apart from the value.
    EXPECT_EQ(none.Type, AI_C_TypeIdx_String);
    EXPECT_EQ(none.Int(), 0);
    EXPECT_EQ(AI_ul_ValueStackDepth(), 0u);
}
} // namespace
