/*
 * Serves pixmap fonts from an in-memory map of files and checks how the font server shares, counts
 * and releases them. A request goes from the server to the factory, which makes a font object, and
 * then to its Load, which looks the path up in the map and parses the bytes. Fixture tests must
 * release each font they get, because destroying the server checks that the reference counts are
 * zero. The last test needs no server and feeds bytes straight to Parse.
 */
#include "MenuTestSupport.h"

#include "PixmapFontWriter.h"

#include <map>

using namespace mnutest;

namespace
{
// Font files by path, as the engine binding would read them.
std::map<std::string, std::vector<uint8_t>> g_Files;

class FileFont : public FNT_CPixmapFont
{
public:
    // The path is folder, name and extension joined as they are, so the folder must bring its own
    // trailing separator. The requested name is set first, and a successful Parse replaces it with
    // the name stored in the file.
    bool Load(const char* szFolder, const char* szName) override
    {
        SetName(szName);
        auto it = g_Files.find(std::string(szFolder) + szName + ".mft");
        return it != g_Files.end() && Parse(it->second.data(), it->second.size());
    }
    void DrawText(const char16_t*, float, float, float, uint32_t, bool, bool, bool, int) override {}
};

class FileFontFactory : public FNT_CFontFactory
{
public:
    explicit FileFontFactory(int* pMade) : m_pMade(pMade) {}
    // Counts each request, including kinds passed on to the base factory, so an unchanged count
    // proves that the server reused a font.
    FNT_CFont* CreateFont(int eKind) override
    {
        ++*m_pMade;
        return eKind == FNT_KIND_PIXMAP ? new FileFont : FNT_CFontFactory::CreateFont(eKind);
    }
    int* m_pMade;
};

struct FontServerFixture : ::testing::Test
{
    FontServerFixture()
    {
        FNT_CFontServer::Create(new FileFontFactory(&m_iMade));
        server = FNT_CFontServer::GetInstance();
        server->SetFontPath("Fonts\\");
        fix::PixmapFont font = fix::MonospacedFont("Menu", 16, 9);
        // Glyphs start at character 32, so 'W' is entry 55. Its width of 15 against 9 for the
        // others lets a test tell per-glyph widths from a fixed one.
        font.Glyphs['W' - 32].Advance = 15;
        g_Files["Fonts\\Menu.mft"] = fix::WritePixmapFont(font);
        // The same bytes under another path: the name inside is still Menu.
        g_Files["Fonts\\Alias.mft"] = g_Files["Fonts\\Menu.mft"];
    }
    ~FontServerFixture() override
    {
        FNT_CFontServer::Destroy();
        g_Files.clear();
    }
    int m_iMade = 0;
    FNT_CFontServer* server;
};

// The second request returns the same object and only raises its count. After the last release the
// server no longer knows the font, and GetRefCount answers -1.
TEST_F(FontServerFixture, AFontIsLoadedOnceAndDeletedWithItsLastReference)
{
    FNT_CFont* a = server->GetFont("Menu", FNT_KIND_PIXMAP);
    FNT_CFont* b = server->GetFont("Menu", FNT_KIND_PIXMAP);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(m_iMade, 1);
    EXPECT_EQ(server->GetRefCount(a), 2);
    server->ReleaseFont(a);
    EXPECT_EQ(server->GetRefCount(a), 1);
    server->ReleaseFont(a);
    EXPECT_EQ(server->GetRefCount(a), -1);
}

// The external kind can be created but not obtained through GetFont, which also needs a successful
// load. CreateFont on the server skips loading and counting, so the test owns the result and holds
// it in a unique_ptr.
TEST_F(FontServerFixture, KindsTheFactoryCannotMakeOrLoadGiveNone)
{
    EXPECT_EQ(server->GetFont("Menu", FNT_KIND_VECTOR), nullptr);
    EXPECT_EQ(server->GetFont("Menu", FNT_KIND_EXTERNAL), nullptr);
    EXPECT_EQ(server->GetFont("Missing", FNT_KIND_PIXMAP), nullptr);
    std::unique_ptr<FNT_CFont> external(server->CreateFont(FNT_KIND_EXTERNAL));
    ASSERT_NE(external, nullptr);
    EXPECT_EQ(external->GetKind(), FNT_KIND_EXTERNAL);
    EXPECT_FALSE(external->HasNominalSize());
    EXPECT_EQ(external->GetTextWidth(u"abc"), 0);
}

// The server looks fonts up by the name they carry after loading. The file Alias yields a font
// named Menu, so a request for Menu finds it, while a second request for Alias matches nothing and
// loads another object. Hence two releases for pFont and one for pAgain.
TEST_F(FontServerFixture, TheFilesNameReplacesTheRequestedOne)
{
    FNT_CFont* pFont = server->GetFont("Alias", FNT_KIND_PIXMAP);
    ASSERT_NE(pFont, nullptr);
    EXPECT_STREQ(pFont->GetName(), "Menu");
    EXPECT_EQ(server->GetFont("Menu", FNT_KIND_PIXMAP), pFont);
    FNT_CFont* pAgain = server->GetFont("Alias", FNT_KIND_PIXMAP);
    EXPECT_NE(pAgain, pFont);
    EXPECT_EQ(m_iMade, 2);
    server->ReleaseFont(pFont);
    server->ReleaseFont(pFont);
    server->ReleaseFont(pAgain);
}

TEST_F(FontServerFixture, MetricsOfThePixmapFont)
{
    FNT_CFont* pFont = server->GetFont("Menu", FNT_KIND_PIXMAP);
    ASSERT_NE(pFont, nullptr);
    EXPECT_EQ(pFont->m_ucNominalSize, 16);
    EXPECT_TRUE(pFont->HasNominalSize());
    EXPECT_EQ(pFont->GetCharWidth(u'W'), 15);
    EXPECT_EQ(pFont->GetCharWidth(u'\n'), 0);
    EXPECT_EQ(pFont->GetCharWidth(u'\u0100'), 0);
    // 9 for 'a' plus 15 for 'W' gives 24. The line break keeps the next width at 2 * 9 = 18, not
    // 36 for all four letters.
    EXPECT_EQ(pFont->GetTextWidth(u"aW"), 24);
    EXPECT_EQ(pFont->GetTextWidth(u"ab\ncd"), 18);
    server->ReleaseFont(pFont);
}

// Each failing call runs in a child process, so the server here keeps its valid folder and can
// still load Menu. The release at the end is needed for the fixture's own Destroy.
TEST_F(FontServerFixture, OutstandingReferencesAndBadFoldersFailTheirChecks)
{
    EXPECT_DEATH(server->SetFontPath("Fonts"), "strFontPath.size\\(\\) - 1\\] ==");
    EXPECT_DEATH(server->SetFontPath(""), "strFontPath.size\\(\\)");
    FNT_CFont* pFont = server->GetFont("Menu", FNT_KIND_PIXMAP);
    EXPECT_DEATH(FNT_CFontServer::Destroy(), "\\(\\*it\\).m_iRefCount == 0");
    server->ReleaseFont(pFont);
}

TEST(PixmapFontFile, ABareHeaderLoadsAndAnyShortFileFails)
{
    fix::PixmapFont desc = fix::MonospacedFont("Small", 8, 5);
    const std::vector<uint8_t> bare = fix::WritePixmapFont(desc);
    ASSERT_EQ(bare.size(), 5248u);
    FileFont font;
    ASSERT_TRUE(font.Parse(bare.data(), bare.size()));
    EXPECT_STREQ(font.GetName(), "Small");
    EXPECT_TRUE(font.m_AlphaMap.empty());

    // 64 characters leave no room for a terminator, so the reader must stop by length and give
    // back exactly 64.
    desc.Name = std::string(64, 'N'); // no terminator in the file
    desc.AlphaWidth = 4;
    desc.AlphaHeight = 3;
    desc.Alpha.assign(12, 0x80);
    // Entry 1 is '!', character 33. A negative offset shows that the field is read as signed.
    desc.Glyphs[1].OffsetX = -3;
    const std::vector<uint8_t> full = fix::WritePixmapFont(desc);
    FileFont loaded;
    ASSERT_TRUE(loaded.Parse(full.data(), full.size()));
    EXPECT_EQ(std::string(loaded.GetName()), std::string(64, 'N'));
    EXPECT_EQ(loaded.m_AlphaMap, std::vector<uint8_t>(12, 0x80));
    EXPECT_EQ(loaded.GetGlyph(u'!')->m_cOffsetX, -3);

    // The full file is 5248 + 4 * 3 = 5260 bytes. 5247 is one byte short of the part before the
    // alpha map and 5259 one byte short of its end. Each failure must leave the earlier name in
    // place, so Parse may not change the font before it knows the size is enough.
    for (size_t size : {size_t{0}, size_t{15}, size_t{84}, size_t{5236}, size_t{5247}, full.size() - 1})
    {
        FileFont truncated;
        truncated.SetName("Before");
        EXPECT_FALSE(truncated.Parse(full.data(), size)) << size;
        EXPECT_STREQ(truncated.GetName(), "Before");
    }
}
} // namespace
