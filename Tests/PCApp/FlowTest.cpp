// The program started through the launcher on the sample data, offscreen,
// driven by scripted keys: it starts into the front end, a profile is
// created, the main menu shows its button texts and "New game" starts the
// sample world list.
#include "ChildRun.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
using ::testing::HasSubstr;

// A 24-bit bottom-up screenshot.
class Shot
{
public:
    explicit Shot(const std::string& bytes) : m_Bytes(bytes)
    {
        if (m_Bytes.size() < 54 || m_Bytes.compare(0, 2, "BM") != 0)
            return;
        m_Offset = Word(10);
        m_Width = static_cast<int>(Word(18));
        m_Height = static_cast<int>(Word(22));
        m_Valid = Word16(28) == 24 && m_Width > 0 && m_Height > 0 &&
                  m_Offset + uint64_t(Row()) * uint64_t(m_Height) <= m_Bytes.size();
    }
    bool Valid() const { return m_Valid; }
    int Width() const { return m_Width; }
    int Height() const { return m_Height; }
    // Pixels as bright as the glyphs of the menu texts, in a band of rows
    // across the middle of the screen (rows in 800x600 units).
    int TextPixels(int top, int bottom) const
    {
        int n = 0;
        for (int y = top * m_Height / 600; y < bottom * m_Height / 600; ++y)
            for (int x = 280 * m_Width / 800; x < 520 * m_Width / 800; ++x)
            {
                const auto [b, g, r] = Pixel(x, y);
                n += b >= 240 && g >= 240 && r >= 240 ? 1 : 0;
            }
        return n;
    }
    // Pixels of the courtyard's checkered cube (orange or sky blue).
    int CubePixels() const
    {
        int n = 0;
        for (int y = 300 * m_Height / 600; y < 400 * m_Height / 600; ++y)
            for (int x = 245 * m_Width / 800; x < 345 * m_Width / 800; ++x)
            {
                const auto [b, g, r] = Pixel(x, y);
                n += (r > 180 && g > 100 && b < 100) || (b > 180 && g > 100 && r < 100) ? 1 : 0;
            }
        return n;
    }

private:
    uint32_t Word(size_t at) const
    {
        uint32_t w = 0;
        for (int i = 3; i >= 0; --i)
            w = w << 8 | static_cast<uint8_t>(m_Bytes[at + static_cast<size_t>(i)]);
        return w;
    }
    uint32_t Word16(size_t at) const
    {
        return static_cast<uint8_t>(m_Bytes[at]) | static_cast<uint32_t>(static_cast<uint8_t>(m_Bytes[at + 1])) << 8;
    }
    uint32_t Row() const { return (static_cast<uint32_t>(m_Width) * 3 + 3) & ~3u; }
    std::array<uint8_t, 3> Pixel(int x, int y) const
    {
        const size_t at = m_Offset + size_t(m_Height - 1 - y) * Row() + size_t(x) * 3;
        return {static_cast<uint8_t>(m_Bytes[at]), static_cast<uint8_t>(m_Bytes[at + 1]),
                static_cast<uint8_t>(m_Bytes[at + 2])};
    }

    std::string m_Bytes;
    uint32_t m_Offset = 0;
    int m_Width = 0;
    int m_Height = 0;
    bool m_Valid = false;
};

// The rows of the menus' buttons: the main menu fills all six bands; the
// profile creation page only the second and third ("Create", "Back").
constexpr std::array<std::array<int, 2>, 6> kButtonRows = {
    {{150, 185}, {210, 245}, {270, 305}, {330, 365}, {450, 485}, {510, 545}}};

bool IsMainMenu(const Shot& shot)
{
    for (const auto& [top, bottom] : kButtonRows)
        if (shot.TextPixels(top, bottom) < 200)
            return false;
    return true;
}

bool IsProfileCreation(const Shot& shot)
{
    return shot.TextPixels(210, 245) >= 200 && shot.TextPixels(270, 305) >= 200 && shot.TextPixels(150, 185) == 0 &&
           shot.TextPixels(450, 485) == 0 && shot.TextPixels(510, 545) == 0;
}

// Keys are held long enough for a slow frame (sanitizers, a loaded machine)
// to see them; steps are seconds apart.
const char kInput[] = "# to the name field, the name \"ada\", Enter creates the profile\n"
                      "8.0 key down Up\n8.3 key up Up\n"
                      "10.0 key down A\n10.3 key up A\n"
                      "11.0 key down D\n11.3 key up D\n"
                      "12.0 key down A\n12.3 key up A\n"
                      "14.0 key down Return\n14.3 key up Return\n"
                      "# \"New game\" has the focus\n"
                      "20.0 key down Return\n20.3 key up Return\n";

TEST(GameFlow, StartsIntoTheFrontEndCreatesAProfileAndStartsAGame)
{
    apptest::GameFolder folder;
    {
        std::ofstream input(folder / "input.txt");
        input << kInput;
    }
    auto env = apptest::HeadlessEnvironment(true);
    env.push_back({"VAREK_RUN_SECONDS", "30"});
    env.push_back({"VAREK_SCREENSHOTS", "7,18,28"});
    env.push_back({"VAREK_INPUT_SCRIPT", (folder / "input.txt").string()});
    const apptest::Result r = apptest::Run({VAREK_LAUNCHER_PROGRAM, folder.Game().string()}, env);
    ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    EXPECT_THAT(r.Out, HasSubstr("Varek: screenshot at 28.000 s"));

    const Shot first(apptest::ReadWhole(folder / "Screenshot0000.BMP"));
    const Shot menu(apptest::ReadWhole(folder / "Screenshot0001.BMP"));
    const Shot game(apptest::ReadWhole(folder / "Screenshot0002.BMP"));
    ASSERT_TRUE(first.Valid() && menu.Valid() && game.Valid());

    // No profile yet: the game's main menu request shows profile creation,
    // over the courtyard.
    EXPECT_TRUE(IsProfileCreation(first));
    EXPECT_FALSE(IsMainMenu(first));
    EXPECT_TRUE(std::filesystem::exists(folder / "Profiles" / "ada" / "Profile.DAT"));
    EXPECT_TRUE(IsMainMenu(menu));
    // "New game": the menu has gone and the courtyard is played.
    EXPECT_FALSE(IsMainMenu(game));
    EXPECT_EQ(game.TextPixels(150, 185), 0);
    EXPECT_GT(game.CubePixels(), 1000);
    EXPECT_THAT(apptest::ReadWhole(folder / "KVT.LOG"), HasSubstr("Loading WOL: 0XE000001"));
}
} // namespace
