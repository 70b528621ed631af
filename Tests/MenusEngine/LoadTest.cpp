// Textures, fonts and packages from the data archive before the disk, the
// errors of missing and empty files, shared textures, and the texts the
// reader takes from the local text settings.
#include "MenusEngineFixture.h"

#include "FNT_FontServer.h"
#include "FNT_PixmapFontKesh.h"
#include "MNU_Area.h"
#include "MNU_Element.h"
#include "MNU_Instance.h"
#include "MNU_LoadVisitorKesh.h"
#include "MNU_MaterialKesh.h"
#include "MNU_Package.h"
#include "MNU_PackageKesh.h"
#include "MNU_Text.h"
#include "MenuPackageWriter.h"
#include "PCTextureMgr.h"
#include "PixmapFontWriter.h"

using namespace mnuengine;

namespace
{
// The archive takes its contents as bytes, while the package writer returns a string.
std::vector<uint8_t> Bytes(const std::string& s)
{
    return {s.begin(), s.end()};
}

// Builds a small valid font file. The alpha map is cut to 2 x 2, and its data must then hold
// exactly 2 x 2 = 4 bytes. The 6 is the character width that the font test reads back.
std::vector<uint8_t> SmallFont(const std::string& name)
{
    fix::PixmapFont f = fix::MonospacedFont(name, 8, 6);
    f.AlphaWidth = f.AlphaHeight = 2;
    f.Alpha.assign(4, 255);
    return fix::WritePixmapFont(f);
}

// Finds an element by the exact names of its area and itself, and returns null if there is none.
MNU_CElement* Find(MNU_CPackage* p, const char* area, const char* element)
{
    for (MNU_CArea* a : p->GetAreas())
        if (std::string(a->GetName()) == area)
            for (MNU_CElement* e : a->GetElements())
                if (std::string(e->GetName()) == element)
                    return e;
    return nullptr;
}

// A missing element gives a marker text, so the comparison fails with a readable message instead
// of a crash. The cast is unchecked: the element must hold a text widget.
std::u16string TextOf(MNU_CElement* e)
{
    return e ? static_cast<MNU_CText*>(e->GetWidget())->GetText() : u"(none)";
}

using MenusEngineLoadTest = MenusEngineTest;
} // namespace

TEST_F(MenusEngineLoadTest, TexturesComeFromTheArchiveBeforeTheDisk)
{
    // The archive's 2 x 2 texture wins over the 4 x 4 file of the same name;
    // a name only on disk is read from there.
    OpenArchive({{"menu/textures/back.tga", SolidTga(2, 2, 0xFFFF0000u)}});
    // The different sizes tell which source was used. The archive entry is in lower case with
    // forward slashes, while the request has capitals and backslashes, so it has to be matched
    // regardless of both.
    WriteFile(m_dir / "Menu" / "Textures" / "Back.tga", SolidTga(4, 4, 0xFF00FF00u));
    WriteFile(m_dir / "Menu" / "Textures" / "Disk.tga", SolidTga(8, 4, 0xFF00FF00u));
    struct Case
    {
        const char* file;
        int width, height;
    };
    for (const Case& c : {Case{"Textures\\Back.tga", 2, 2}, Case{"Textures\\Disk.tga", 8, 4}})
    {
        MNU_CMaterialKesh m;
        EXPECT_TRUE(m.LoadTexture("Menu", c.file)) << c.file;
        // Starting at -1 shows that the size was really written, also where 0 is expected.
        int w = -1, h = -1;
        m.GetTextureSize(w, h);
        EXPECT_EQ(std::pair(w, h), std::pair(c.width, c.height)) << c.file;
    }
    // A name that is absent from the archive but present on disk is not an error.
    EXPECT_EQ(Log().find("[Error]"), std::string::npos) << Log();
}

TEST_F(MenusEngineLoadTest, MissingAndEmptyTexturesAreLoggedAndLeaveNoTexture)
{
    WriteFile(m_dir / "Menu" / "Empty.tga", std::string());
    WriteFile(m_dir / "Menu" / "Junk.tga", std::string("not an image"));
    struct Case
    {
        const char* file;
        const char* line; // besides "Unable to load"
    };
    // Each failure logs the general line, and a missing or empty file also logs its cause. The
    // junk file is found and is not empty, so no cause is expected from the disk reader for it.
    const Case cases[] = {
        {"Missing.tga", "[Error] MNU_CMaterialKesh::LoadFileFromDisk() - Texture file 'Menu\\Missing.tga' was not "
                        "found\n"},
        {"Empty.tga", "[Error] MNU_CMaterialKesh::LoadFileFromDisk() - Texture file 'Menu\\Empty.tga' is empty\n"},
        {"Junk.tga", nullptr},
    };
    for (const Case& c : cases)
    {
        MNU_CMaterialKesh m;
        EXPECT_FALSE(m.LoadTexture("Menu", c.file)) << c.file;
        EXPECT_EQ(m.GetTexture(), nullptr);
        int w = -1, h = -1;
        m.GetTextureSize(w, h);
        EXPECT_EQ(std::pair(w, h), std::pair(0, 0));
        const std::string log = Log();
        if (c.line)
        {
            EXPECT_NE(log.find(c.line), std::string::npos) << log;
        }
        // The line names the file, so a message left by an earlier case cannot satisfy this check.
        EXPECT_NE(log.find(std::string("[Error] MNU_CMaterialKesh::LoadTexture() - Unable to load 'Menu\\") + c.file +
                           "'\n"),
                  std::string::npos)
            << log;
    }
}

TEST_F(MenusEngineLoadTest, MaterialsOfOneFileShareOneNamedTexture)
{
    WriteFile(m_dir / "Menu" / "Back.tga", SolidTga(2, 2, 0xFFFFFFFFu));
    // On the heap, so that each material can be deleted on its own and the count followed down.
    auto* a = new MNU_CMaterialKesh;
    auto* b = new MNU_CMaterialKesh;
    ASSERT_TRUE(a->LoadTexture("Menu", "Back.tga"));
    ASSERT_TRUE(b->LoadTexture("Menu", "Back.tga"));
    ASSERT_EQ(a->GetTexture(), b->GetTexture());
    // Two materials and one texture: the second load takes another reference instead of making a
    // new texture.
    EXPECT_EQ(a->GetTexture()->l_RefCount, 2);
    // Reloading gives the old reference back before taking the new one.
    ASSERT_TRUE(b->LoadTexture("Menu", "Back.tga"));
    // If the old reference were kept, the count would be 3 here and the texture would outlive both
    // materials.
    EXPECT_EQ(a->GetTexture()->l_RefCount, 2);
    delete a;
    EXPECT_EQ(b->GetTexture()->l_RefCount, 1);
    delete b;
    // The manager knows the texture by folder and file name joined with a backslash, and forgets
    // it with its last reference.
    EXPECT_EQ(PCTextureMgr::Get().FindTexture("Menu\\Back.tga"), nullptr);
}

TEST_F(MenusEngineLoadTest, MaterialsWithoutTextureBorrowTheDefaults)
{
    WriteFile(m_dir / "Menu" / "A.tga", SolidTga(2, 2, 0xFFFFFFFFu));
    WriteFile(m_dir / "Menu" / "B.tga", SolidTga(4, 4, 0xFFFFFFFFu));
    MNU_CMaterialKesh a, b, bare;
    ASSERT_TRUE(a.LoadTexture("Menu", "A.tga"));
    ASSERT_TRUE(b.LoadTexture("Menu", "B.tga"));
    // Every material is offered the default, including the default itself, but only the one
    // without a texture takes it. The count of 2 is a itself plus the borrower.
    for (MNU_CMaterialKesh* m : {&a, &b, &bare})
        m->ShareTexture(&a, nullptr);
    EXPECT_EQ(bare.GetTexture(), a.GetTexture());
    EXPECT_EQ(a.GetTexture()->l_RefCount, 2);
    // A new default: the borrowed texture goes back, the new one is lent; the
    // old default keeps its own.
    for (MNU_CMaterialKesh* m : {&a, &b, &bare})
        m->ShareTexture(&b, &a);
    // The borrower has moved from one texture to the other, so the counts change from 2 and 1 to 1
    // and 2.
    EXPECT_EQ(bare.GetTexture(), b.GetTexture());
    ASSERT_NE(a.GetTexture(), nullptr);
    EXPECT_EQ(a.GetTexture()->l_RefCount, 1);
    EXPECT_EQ(b.GetTexture()->l_RefCount, 2);
}

TEST_F(MenusEngineLoadTest, FontsComeFromTheArchiveOrTheDiskAndFailLoudly)
{
    // Each font exists in just one place, the first in the archive and the others on disk.
    OpenArchive({{"menu/fonts/big.mft", SmallFont("Big")}});
    WriteFile(m_dir / "Menu" / "Fonts" / "Small.mft", SmallFont("Small"));
    std::vector<uint8_t> cut = SmallFont("Cut");
    // A hundred bytes remain, so the file is found and is not empty, but it still cannot be loaded
    // as a font.
    cut.resize(100);
    WriteFile(m_dir / "Menu" / "Fonts" / "Cut.mft", cut);
    WriteFile(m_dir / "Menu" / "Fonts" / "Empty.mft", std::string());
    struct Case
    {
        const char* name;
        bool loads;
        const char* line;
    };
    const Case cases[] = {
        {"Big", true, nullptr},
        {"Small", true, nullptr},
        {"Cut", false, nullptr},
        {"Empty", false, "[Error] FNT_CPixmapFontKesh::LoadFileFromDisk() - Font file 'Menu\\Fonts\\Empty.mft' is empty\n"},
        {"None", false,
         "[Error] FNT_CPixmapFontKesh::LoadFileFromDisk() - Font file 'Menu\\Fonts\\None.mft' was not found\n"},
    };
    for (const Case& c : cases)
    {
        FNT_CPixmapFontKesh f;
        // Load takes the folder with its closing backslash and the name without an extension; it
        // adds ".mft" itself.
        EXPECT_EQ(f.Load("Menu\\Fonts\\", c.name), c.loads) << c.name;
        EXPECT_EQ(f.GetTexture() != nullptr, c.loads) << c.name;
        const std::string log = Log();
        const std::string unable = std::string("[Error] FNT_CPixmapFontKesh::Load() - Unable to load 'Menu\\Fonts\\") +
                                   c.name + ".mft\n";
        // Comparing the two conditions checks both directions: the line must be there when the
        // load fails and must be absent when it succeeds.
        EXPECT_EQ(log.find(unable) != std::string::npos, !c.loads) << log;
        if (c.line)
        {
            EXPECT_NE(log.find(c.line), std::string::npos) << log;
        }
        if (c.loads)
        {
            // The texture is the alpha map: 2 x 2, named after the font.
            EXPECT_EQ(f.GetTexture()->ul_Width, 2u);
            EXPECT_EQ(f.GetTexture()->s_Name, c.name);
            EXPECT_EQ(f.GetCharWidth(u'A'), 6);
        }
    }
}

TEST_F(MenusEngineLoadTest, PackagesComeFromTheArchiveBeforeTheDisk)
{
    // Builds a package with a single empty page. Its inner name differs from the file name, so the
    // name read back tells which source was used.
    auto package = [](const char* name)
    {
        return fix::WriteMenuPackage(fix::MgmPackage(name, "4.0", {}, {fix::MgmArea("PAGE", "P", {})}));
    };
    OpenArchive({{"menu/kvt4common.mgm", Bytes(package("FromArchive"))}});
    WriteFile(m_dir / "Menu" / "KVT4Common.MGM", package("FromDisk"));
    WriteFile(m_dir / "Menu" / "KVT4MainMenu.MGM", package("OnlyOnDisk"));
    MNU_CPackage* a = m_system->LoadPackage("Menu", "KVT4Common.MGM");
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->GetName(), "FromArchive");
    // The system has to create the engine's own kind of package, not just the base class.
    EXPECT_NE(dynamic_cast<MNU_CPackageKesh*>(a), nullptr);
    MNU_CPackage* b = m_system->LoadPackage("Menu", "KVT4MainMenu.MGM");
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(b->GetName(), "OnlyOnDisk");
    // A file found in neither place gives null and adds nothing to the list, which keeps the two
    // packages loaded before.
    EXPECT_EQ(m_system->LoadPackage("Menu", "KVT4InGameMenu.MGM"), nullptr);
    EXPECT_EQ(m_system->GetPackages().size(), 2u);
}

TEST_F(MenusEngineLoadTest, TextsAndLabelsComeFromTheSectionOfTheirAreaOrPage)
{
    m_settings->LoadText("[P]\r\nE=Hello\r\nGo=Start\r\n[A]\r\nE=In area\r\n", 47);
    const fix::MgmTag textKey = fix::MgmRectKeyframe(0, 0, 10, 0, 10, true);
    // Each text is stored as "data", so a text that the reader failed to replace would show in the
    // checks.
    auto text = [&](const char* name)
    { return fix::MgmElement("TEXT", name, {textKey}, {fix::MgmLeaf("STRING", "data")}); };
    // "Late" is a text rejected by the reader (a frame index used twice):
    // its widget is gone before the page is localised.
    const fix::MgmTag late = fix::MgmElement("TEXT", "Late", {textKey, textKey}, {fix::MgmLeaf("STRING", "data")});
    // The order of the areas matters. The button template comes before the page, so its text is
    // still waiting when the page is read and is looked up in the page's section.
    const std::string mgm = fix::WriteMenuPackage(fix::MgmPackage(
        "T", "4.0", {},
        {fix::MgmArea("AREA", "A", {text("E")}), fix::MgmArea("BUTTON", "B", {text("InButton")}),
         fix::MgmArea("PAGE", "P",
                      {text("E"), text("Missing"), late,
                       fix::MgmElement("BUTTONINST", "Go", {fix::MgmKeyframe(0, 0, 0)},
                                       {fix::MgmLeaf("LABEL", "data"), fix::MgmLink("LINK", "", "B")},
                                       {fix::MgmNeighbors()})})}));
    WriteFile(m_dir / "Menu" / "T.MGM", mgm);
    std::vector<std::string> pages;
    // The callback captures nothing, so it reaches the local list through a static pointer.
    static std::vector<std::string>* s_pages;
    s_pages = &pages;
    MNU_CLoadVisitorKesh::m_pfnAttachHandlers = [](MNU_CPage* p) { s_pages->push_back(p->GetName()); };
    MNU_CPackage* p = m_system->LoadPackage("Menu", "T.MGM");
    // Reset before the first ASSERT, which may leave the test at once. A later load would
    // otherwise call back into a list that no longer exists.
    MNU_CLoadVisitorKesh::m_pfnAttachHandlers = nullptr;
    ASSERT_NE(p, nullptr);
    // Both elements are called E; the section named after the area or page decides which text each
    // one gets.
    EXPECT_EQ(TextOf(Find(p, "A", "E")), u"In area");
    EXPECT_EQ(TextOf(Find(p, "P", "E")), u"Hello");
    // A name without an entry in its section gets a single space, not the text stored in the
    // package.
    EXPECT_EQ(TextOf(Find(p, "P", "Missing")), u" ");
    // The rejected element is gone, while the rest of the page was still read and localised.
    EXPECT_EQ(Find(p, "P", "Late"), nullptr);
    // A button template is no section: its text waits for the next page.
    EXPECT_EQ(TextOf(Find(p, "B", "InButton")), u" ");
    MNU_CElement* go = Find(p, "P", "Go");
    ASSERT_NE(go, nullptr);
    // The label is looked up by the name of the button's element, "Go", in the section of the page
    // that holds it.
    EXPECT_EQ(static_cast<MNU_CButtonInstance*>(go->GetWidget())->m_Label, u"Start");
    // The callback runs once, for the page; the plain area and the button template are not
    // reported.
    EXPECT_EQ(pages, std::vector<std::string>{"P"});
}
