/*
 * Checks the menu package reader from end to end. Each fixture test describes a package as a tree
 * of MgmTag values, which Load writes to a file in a private temporary folder and hands to a real
 * MNU_CMenuSystem; the test then inspects the areas, elements, fonts and materials that result.
 * The three factories given to the system decide which classes the reader creates, so that texture
 * requests can be recorded while text, placeholders and external fonts come from the library.
 * Messages about bad data are gathered in the fixture's error lines. The first test compares the
 * writer's output with literal text, because the fixture tests build their input with that same
 * writer.
 */
#include "WidgetsTestSupport.h"

#include "MNU_EditBox.h"
#include "MNU_Instance.h"
#include "MNU_List.h"
#include "MNU_LoadVisitor.h"
#include "MNU_Slider.h"
#include "MenuPackageWriter.h"

#include <filesystem>
#include <fstream>

#include <unistd.h>

using namespace mnutest;
using namespace fix;

namespace
{
// A material that records where it was asked to find its texture.
class PathMaterial : public TestMaterial
{
public:
    bool LoadTexture(const char* szFolder, const char* szFile) override
    {
        // Folder and file are kept apart by a '|' so that a check can tell which part came from
        // which argument. Returning true makes the request count as a successful load, without any
        // real texture file.
        s_Loads.push_back(std::string(szFolder) + "|" + szFile);
        return true;
    }
    // Static because the materials are created inside the load, where a test has no object to ask.
    // The list therefore outlives each material, and the fixture's constructor has to empty it
    // before a test counts its entries.
    static inline std::vector<std::string> s_Loads;
};

// Images become logging test widgets, while text and placeholders are the library's own classes,
// since the tests read back the alignment and string that the reader stored in the MNU_CText.
class ReaderWidgets : public MNU_CWidgetFactory
{
public:
    MNU_CWidget* CreateImage() override { return new TestWidget(&m_Log, MNU_WT_IMAGE); }
    MNU_CWidget* CreateText() override { return new MNU_CText; }
    MNU_CWidget* CreatePlaceholder() override { return new MNU_CPlaceholder; }
    MNU_CMaterial* CreateMaterial() override { return new PathMaterial; }
    Log m_Log;
};

class LibraryReaders : public MNU_CVisitorFactory
{
public:
    MNU_CLoadVisitor* CreateLoadVisitor(MNU_CPackage* p, const std::string& root, MNU_CMenuSystem* s) override
    {
        // The visitor receives the address of the system's own package list, which is where a link
        // to a package loaded earlier can be looked up.
        return new MNU_CLoadVisitor(p, root, &s->GetPackages());
    }
};

class KindFonts : public FNT_CFontFactory
{
public:
    FNT_CFont* CreateFont(int eKind) override
    {
        // Just the pixmap kind is replaced. The other kinds go on to the base factory, so an
        // External font is a true FNT_CExternalFont and the dynamic_cast in the font test can
        // succeed.
        if (eKind == FNT_KIND_PIXMAP)
            return new RecordingFont;
        return FNT_CFontFactory::CreateFont(eKind);
    }
};

struct ReaderFixture : ::testing::Test
{
    ReaderFixture() : m_System(new LibraryReaders, new ReaderWidgets, new KindFonts)
    {
        static int s_iCount = 0;
        // Process id and counter together keep folders apart, both between test programs running
        // at once and between tests in one run: process 812 gets mgm_812_1, then mgm_812_2.
        m_Dir = std::filesystem::temp_directory_path() /
                ("mgm_" + std::to_string(::getpid()) + "_" + std::to_string(++s_iCount));
        std::filesystem::create_directories(m_Dir);
        PathMaterial::s_Loads.clear();
    }
    // This body runs before the members are destroyed, so the folder disappears while m_System
    // still exists. Nothing the system does on shutdown may need these files.
    ~ReaderFixture() override { std::filesystem::remove_all(m_Dir); }

    MNU_CPackage* Load(const std::string& file, const MgmTag& package)
    {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before LoadPackage opens the file. Giving it a name would leave it open during the load.
        // Binary mode keeps the writer's \r\n pairs unchanged.
        std::ofstream(m_Dir / file, std::ios::binary) << WriteMenuPackage(package);
        return m_System.LoadPackage(m_Dir.string(), file.c_str());
    }
    static MNU_CElement* Element(MNU_CPackage* p, const char* area, const char* name)
    {
        MNU_CArea* pArea = MNU_CUtil::FindPage(p, area);
        // A missing area gives null instead of a crash here, but the link tests use the result
        // unchecked, so a wrong area name there fails on a null pointer.
        return pArea ? MNU_CUtil::FindElement(pArea, name) : nullptr;
    }

    // Declared ahead of m_System, so it is constructed first and destroyed last, and covers the
    // system's whole life.
    ErrorLines errors;
    std::filesystem::path m_Dir;
    MNU_CMenuSystem m_System;
};

// Makes a button area to link to, holding one placeholder 40 wide and 10 high. Tags in `after` are
// added to the area itself, which is how the timing test supplies TIMINGS and STATES.
MgmTag Button(const std::string& name, std::vector<MgmTag> after = {})
{
    return MgmArea("BUTTON", name, {MgmElement("PLACEHOLDER", "P", {MgmRectKeyframe(0, 0, 40, 0, 10)}, {})},
                   std::move(after));
}

// Makes an element with one keyframe at frame 0 and a link naming a package and an area. The
// neighbours node goes in last, and the data error test relies on that when it replaces
// Children.back().
MgmTag Instance(const std::string& type, const std::string& name, const std::string& package, const std::string& area)
{
    return MgmElement(type, name, {MgmKeyframe(0, 0, 0)}, {MgmLink("LINK", package, area)}, {MgmNeighbors()});
}

TEST(MenuPackageWriter, WritesTheHandCheckedBytes)
{
    // The rectangle arguments after the frame index are left, right, top, bottom, so 1, 2, 3, 4
    // must come out under those tags in that order. The text a<b&c covers escaping: '<' becomes
    // &lt; and '&' becomes &amp;.
    const MgmTag package = MgmPackage(
        "P", "4.5", {}, {MgmArea("AREA", "A", {MgmElement("PLACEHOLDER", "E", {MgmRectKeyframe(0, 1, 2, 3, 4)}, {})})},
        {}, {MgmLeaf("LASTACTIVEAREA", "a<b&c")});
    const std::string expected = "<PACKAGE>\r\n"
                                 "  <NAME>P</NAME>\r\n"
                                 "  <VERSION>4.5</VERSION>\r\n"
                                 "  <MATERIALS>\r\n"
                                 "  </MATERIALS>\r\n"
                                 "  <CHILDREN>\r\n"
                                 "    <AREA>\r\n"
                                 "      <NAME>A</NAME>\r\n"
                                 "      <FRAMERATE>10</FRAMERATE>\r\n"
                                 "      <CURRENTFRAME>0</CURRENTFRAME>\r\n"
                                 "      <CHILDREN>\r\n"
                                 "        <PLACEHOLDER>\r\n"
                                 "          <NAME>E</NAME>\r\n"
                                 "          <KEYFRAMES>\r\n"
                                 "            <KEYFRAME>\r\n"
                                 "              <IDX>0</IDX>\r\n"
                                 "              <INTERPOLATION>None</INTERPOLATION>\r\n"
                                 "              <LEFT>1</LEFT>\r\n"
                                 "              <RIGHT>2</RIGHT>\r\n"
                                 "              <TOP>3</TOP>\r\n"
                                 "              <BOTTOM>4</BOTTOM>\r\n"
                                 "            </KEYFRAME>\r\n"
                                 "          </KEYFRAMES>\r\n"
                                 "        </PLACEHOLDER>\r\n"
                                 "      </CHILDREN>\r\n"
                                 "    </AREA>\r\n"
                                 "  </CHILDREN>\r\n"
                                 "  <LASTACTIVEAREA>a&lt;b&amp;c</LASTACTIVEAREA>\r\n"
                                 "</PACKAGE>\r\n";
    EXPECT_EQ(WriteMenuPackage(package), expected);
}

TEST_F(ReaderFixture, PageSizeFrameRatesAndStartTime)
{
    // With no page size in the package, the reader falls back to 640 by 480.
    MNU_CPackage* plain = Load("a.mgm", MgmPackage("A", "4.5", {}, {}));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->m_wPageWidth, 640);
    EXPECT_EQ(plain->m_wPageHeight, 480);

    MgmTag area =
        MgmArea("AREA", "R30", {MgmElement("PLACEHOLDER", "E", {MgmRectKeyframe(15, 0, 1, 0, 1)}, {})}, {}, 30);
    // An area's children start with NAME, FRAMERATE, CURRENTFRAME, as the expected text of the
    // writer test shows, hence index 2. Changing that order in the writer would make this line
    // edit another tag.
    area.Children[2].Text = "12"; // CURRENTFRAME
    MNU_CPackage* p =
        Load("b.mgm",
             MgmPackage("B", "4.5", {}, {MgmArea("AREA", "R25", {}, {}, 25), area, MgmArea("AREA", "R0", {}, {}, 0)},
                        {}, {}, "800 600"));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_wPageWidth, 800);
    // The height is read from the global here, since a load sets the global page size as well as
    // the package's own members.
    EXPECT_EQ(MNU_g_wPageHeight, 600);
    // Durations are whole milliseconds, 1000 divided by the rate: 1000 / 25 = 40, and 1000 / 30 =
    // 33.3 is cut to 33.
    EXPECT_EQ(MNU_CUtil::FindPage(p, "R25")->m_iFrameDuration, 40);
    MNU_CArea* r30 = MNU_CUtil::FindPage(p, "R30");
    EXPECT_EQ(r30->m_iFrameDuration, 33);
    // Keyframe times build on the truncated duration: frame 15 at 33 ms is 495 ms, so 0.495 s and
    // not the 0.5 s that 15 / 30 would give.
    EXPECT_FLOAT_EQ(r30->GetElements()[0]->GetKeyframes()[0]->GetTime(r30->m_iFrameDuration), 0.495f);
    EXPECT_EQ(r30->GetTime(), 0.0f) << "CURRENTFRAME 12 still starts at 0";
    // A rate of 0 would mean dividing by zero. The area is kept with a duration of 100 ms, which
    // corresponds to 10 frames a second, and the bad value is reported.
    EXPECT_EQ(MNU_CUtil::FindPage(p, "R0")->m_iFrameDuration, 100) << "FRAMERATE 0 refused";
    EXPECT_TRUE(errors.Any("FRAMERATE 0"));
}

TEST_F(ReaderFixture, FontFormsFollowTheVersion)
{
    // In a version 4.0 package the text of a tag inside FONTS is itself the font name, whatever
    // the tag is called. The same ANY leaf appears again below under 4.5, where it yields no font.
    const std::vector<MgmTag> old{MgmNode("FONTS", {MgmLeaf("ANY", "Old")})};
    MNU_CPackage* a = Load("a.mgm", MgmPackage("A", "4.0", {}, {}, old));
    ASSERT_EQ(a->GetFonts().size(), 1u);
    EXPECT_STREQ(a->GetFonts()[0]->GetName(), "Old");
    EXPECT_EQ(FNT_CFontServer::GetInstance()->GetFontPath(), m_Dir.string() + "\\Fonts\\");

    // In version 4.5 the tag names the kind and NAME holds the font's name. The substitution says
    // that Ext takes the place of Gone, so the Pixmap entry for Gone must not be loaded.
    const std::vector<MgmTag> fonts{
        MgmNode("FONTSUBST", {MgmNode("External", {MgmLeaf("NAME", "Ext"), MgmLeaf("REPLACES", "Gone"),
                                                   MgmLeaf("SIZE", "300"), MgmLeaf("OFFSETY", "-2")})}),
        MgmNode("FONTS", {MgmNode("Pixmap", {MgmLeaf("NAME", "New")}), MgmNode("Pixmap", {MgmLeaf("NAME", "Gone")}),
                          MgmLeaf("ANY", "Old")})};
    MNU_CPackage* b = Load("b.mgm", MgmPackage("B", "4.5", {}, {}, fonts));
    ASSERT_EQ(b->GetFonts().size(), 1u) << "a replaced name loads nothing; a bare name is not a kind";
    EXPECT_STREQ(b->GetFonts()[0]->GetName(), "New");
    // The substitute is found under the name it replaces, so widgets that ask for Gone receive the
    // external font. It is not counted in GetFonts, which held just New above.
    auto* pExternal = dynamic_cast<FNT_CExternalFont*>(b->FindFont("Gone"));
    ASSERT_NE(pExternal, nullptr);
    // The size is kept in one byte, so 300 becomes 300 - 256 = 44.
    EXPECT_EQ(pExternal->m_ucNominalSize, 300 % 256);
    EXPECT_EQ(pExternal->m_iOffsetY, -2);
}

TEST_F(ReaderFixture, TagsAreReadInOrderAndValuesAsWritten)
{
    // \xE9 is a single byte in the file and is expected back as the one UTF-16 unit U+00E9, so
    // bytes above 127 map straight to the code point of the same value. The label \xFF below
    // follows the same rule.
    const MgmTag text = MgmElement("TEXT", "T", {MgmRectKeyframe(0, 0, 100, 0, 20, true)},
                                   {MgmLeaf("STRING", "caf\xE9"), MgmLeaf("ALIGNMENT", "RIGHT")});
    const MgmTag button = MgmElement("BUTTONINST", "Wide", {MgmKeyframe(0, static_cast<int>(4294967295u), -1)},
                                     {MgmLeaf("LABEL", "\xFF!"), MgmLeaf("MATERIAL", "nobody")}, {MgmNeighbors()});
    // Holds the same two tags as the first text but with ALIGNMENT ahead of STRING, the order in
    // which the reader asks for them, so both values arrive. The lower-case "center" also shows
    // that the value is matched without regard to case.
    const MgmTag inOrder = MgmElement("TEXT", "T2", {MgmRectKeyframe(0, 0, 100, 0, 20, true)},
                                      {MgmLeaf("ALIGNMENT", "center"), MgmLeaf("STRING", "caf\xE9")});
    MNU_CPackage* p = Load("a.mgm", MgmPackage("A", "4.5", {}, {MgmArea("AREA", " Spaced", {text, button, inOrder})}));
    ASSERT_NE(p, nullptr);
    // The leading space is part of the name, so looking the area up without it finds nothing.
    EXPECT_EQ(MNU_CUtil::FindPage(p, "Spaced"), nullptr);
    MNU_CArea* pArea = MNU_CUtil::FindPage(p, " Spaced");
    ASSERT_NE(pArea, nullptr);
    // Out of order, the tag asked for first wins: ALIGNMENT is found past
    // STRING, and STRING, now behind the reader, is not seen.
    auto* pText = static_cast<MNU_CText*>(pArea->GetElements()[0]->GetWidget());
    EXPECT_EQ(pText->m_eAlignment, MNU_CText::E_RIGHT);
    EXPECT_EQ(pText->GetText(), u"New text");
    auto* pInOrder = static_cast<MNU_CText*>(pArea->GetElements()[2]->GetWidget());
    EXPECT_EQ(pInOrder->m_eAlignment, MNU_CText::E_CENTER);
    EXPECT_EQ(pInOrder->GetText(), u"caf\u00E9");
    auto* pButton = static_cast<MNU_CButtonInstance*>(pArea->GetElements()[1]->GetWidget());
    EXPECT_EQ(pButton->m_Label, u"\u00FF!");
    // No material called "nobody" exists in the package; the name resolves to null and the button
    // is still loaded.
    EXPECT_EQ(pButton->m_pMaterial, nullptr);
    int16_t x, y;
    pButton->GetState()->GetPosition(x, y);
    EXPECT_EQ(x, -1) << "4294967295 wraps to -1";
    EXPECT_EQ(y, -1);
}

TEST_F(ReaderFixture, ButtonTimingsKeepTheirDefaultsAndCursorsTheirHotSpot)
{
    MNU_CPackage* p =
        Load("a.mgm", MgmPackage("A", "4.5", {},
                                 {Button("B", {MgmNode("TIMINGS", {MgmLeaf("PRESSED", "5")})}),
                                  Button("S", {MgmNode("STATES", {MgmLeaf("OVER", "7")})}),
                                  MgmArea("CHECKBOX", "C", {}, {MgmNode("TIMINGS", {MgmLeaf("CHKOVER", "99")})}),
                                  MgmArea("CURSOR", "K", {}, {MgmLeaf("HOTSPOT", "3 4")})}));
    // PRESSED is entry 1 of the timings. It alone changes to 5, and the entries the file leaves
    // out keep the values they had.
    EXPECT_EQ(static_cast<MNU_CButton*>(MNU_CUtil::FindPage(p, "B"))->m_Timings,
              (std::vector<int32_t>{0, 5, 20, 30, 40}));
    // STATES is accepted as another name for TIMINGS, and OVER is entry 4. CHKOVER below is entry
    // 9, so a checkbox area needs a table of at least ten entries.
    EXPECT_EQ(static_cast<MNU_CButton*>(MNU_CUtil::FindPage(p, "S"))->m_Timings[4], 7);
    EXPECT_EQ(static_cast<MNU_CButton*>(MNU_CUtil::FindPage(p, "C"))->m_Timings[9], 99);
    auto* pCursor = static_cast<MNU_CCursor*>(MNU_CUtil::FindPage(p, "K"));
    // The hot spot is stored negated, 3 4 becoming -3 and -4, so adding it to the pointer position
    // puts the hot spot on the pointer.
    EXPECT_EQ(pCursor->m_wHotSpotX, -3);
    EXPECT_EQ(pCursor->m_wHotSpotY, -4);
}

TEST_F(ReaderFixture, LinksReachThisPackageAndEarlierOnesOnly)
{
    // Loaded while Second does not exist yet. Links are solved during the load and not revisited,
    // so Late stays empty even after Second arrives, as checked further down.
    MNU_CPackage* first =
        Load("first.mgm",
             MgmPackage("First", "4.5", {},
                        {Button("Tpl"), MgmArea("PAGE", "Pg", {Instance("BUTTONINST", "Late", "Second", "Tpl2")})}));
    const MgmTag edit = MgmElement(
        "EDITBOX", "E", {MgmKeyframe(0, 0, 0)},
        {MgmLeaf("LIMIT", "8"), MgmLink("FIELDLINK", "Second", "Tpl2"), MgmLink("CURSORLINK", "First", "Tpl")},
        {MgmNeighbors()});
    // The elements cover the cases in turn: an earlier package with the area name in other letter
    // case, the package's own area, an empty package name, and an empty area name.
    MNU_CPackage* second =
        Load("second.mgm", MgmPackage("Second", "4.5", {},
                                      {Button("Tpl2"), MgmArea("PAGE", "Pg2",
                                                               {Instance("BUTTONINST", "Early", "First", "TPL"),
                                                                Instance("BUTTONINST", "Own", "Second", "Tpl2"),
                                                                Instance("BUTTONINST", "NoPackage", "", "Tpl"),
                                                                Instance("AREAINST", "NoArea", "First", ""), edit})}));
    ASSERT_NE(second, nullptr);
    // The cast is unchecked, so this may be used just for elements whose widget is an area
    // instance or derives from it.
    auto link = [](MNU_CElement* e) -> const MNU_CAreaLink&
    { return static_cast<MNU_CAreaInstance*>(e->GetWidget())->m_Link; };
    EXPECT_EQ(link(Element(second, "Pg2", "Early")).GetArea(), MNU_CUtil::FindPage(first, "Tpl"));
    EXPECT_EQ(link(Element(second, "Pg2", "Early")).GetPackage(), first);
    EXPECT_EQ(link(Element(second, "Pg2", "Own")).GetArea(), MNU_CUtil::FindPage(second, "Tpl2"));
    // An empty package name does not stand for the current package or search the others; the link
    // has no area. With an empty area name, by contrast, the package part is still solved.
    EXPECT_EQ(link(Element(second, "Pg2", "NoPackage")).GetArea(), nullptr);
    EXPECT_EQ(link(Element(second, "Pg2", "NoArea")).GetArea(), nullptr);
    EXPECT_EQ(link(Element(second, "Pg2", "NoArea")).GetPackage(), first);
    EXPECT_EQ(link(Element(first, "Pg", "Late")).GetArea(), nullptr) << "a later package is not seen";
    EXPECT_EQ(link(Element(second, "Pg2", "Own")).GetLinkTags(), nullptr) << "names freed once solved";

    auto* pEdit = static_cast<MNU_CEditBox*>(Element(second, "Pg2", "E")->GetWidget());
    EXPECT_EQ(pEdit->m_wLimit, 8);
    // The CURSORLINK tag of the edit box fills m_CaretLink. The ASSERT is needed because the next
    // line follows the pointer.
    ASSERT_NE(pEdit->m_CaretLink.GetArea(), nullptr);
    EXPECT_FALSE(pEdit->m_CaretLink.GetArea()->m_bVisible) << "the caret area is hidden at load";
}

TEST_F(ReaderFixture, DataErrorsAreReportedAndTheElementSkipped)
{
    // Both keyframes claim frame 3, which leaves no order between them, so the element is refused.
    const MgmTag dupe =
        MgmElement("PLACEHOLDER", "Dupe", {MgmRectKeyframe(3, 0, 1, 0, 1), MgmRectKeyframe(3, 0, 1, 0, 1)}, {});
    const MgmTag badKind = MgmElement("AREAINST", "BadKind", {MgmKeyframe(0, 0, 0, "Wobbly")}, {});
    // The range is empty, as the minimum and the maximum are both 5, while the reader demands a
    // minimum strictly below the maximum.
    const MgmTag slider = MgmElement("SLIDER", "Flat", {MgmKeyframe(0, 0, 0)},
                                     {MgmLeaf("RANGEMIN", "5"), MgmLeaf("RANGEMAX", "5"), MgmLeaf("MARGIN", "0"),
                                      MgmLeaf("ORIENTATION", "Horizontal")},
                                     {MgmNeighbors()});
    const MgmTag keep = Instance("CHECKBOXINST", "Keep", "A", "Box");
    // The link itself resolves, but to a BUTTON area where a CHECKBOXINST needs a CHECKBOX one.
    // Keep has the same type with a fitting target and must survive.
    MgmTag onButton = Instance("CHECKBOXINST", "OnButton", "A", "Tpl");
    MgmTag neighbour = Instance("BUTTONINST", "N", "A", "Tpl");
    // Points N at an element that will be refused, to see what becomes of a neighbour name whose
    // target is gone.
    neighbour.Children.back() = MgmNeighbors("OnButton");
    MNU_CPackage* p = Load(
        "a.mgm",
        MgmPackage("A", "4.5", {},
                   {Button("Tpl"), MgmArea("CHECKBOX", "Box", {}), MgmArea("WIDGETS", "Nope", {}),
                    MgmArea("PAGE", "Pg",
                            {dupe, badKind, slider, keep, onButton, neighbour, MgmElement("MOVIE", "Film", {}, {})})}));
    ASSERT_NE(p, nullptr);
    MNU_CArea* pPage = MNU_CUtil::FindPage(p, "Pg");
    ASSERT_NE(pPage, nullptr);
    // An unknown area kind costs that area alone; the package and its other areas still load.
    EXPECT_EQ(MNU_CUtil::FindPage(p, "Nope"), nullptr);
    std::vector<std::string> names;
    for (MNU_CElement* e : pPage->GetElements())
        names.push_back(e->GetName());
    // Of seven elements two remain, in file order. N stays although its neighbour was dropped,
    // since a lost neighbour is no reason to refuse an element.
    EXPECT_EQ(names, (std::vector<std::string>{"Keep", "N"}));
    auto* pNeighbour = static_cast<MNU_CFocusable*>(MNU_CUtil::FindElement(pPage, "N"));
    EXPECT_EQ(pNeighbour->GetNeighbor(MNU_DIR_UP), nullptr) << "no pointer to the skipped element";
    for (const char* part :
         {"Frame index used twice", "Wobbly", "min < max", "CHECKBOXINST 'OnButton'", "MOVIE", "WIDGETS"})
        EXPECT_TRUE(errors.Any(part)) << part;
}

TEST_F(ReaderFixture, TexturePathsStayInsideTheDataFolder)
{
    auto material = [](const std::string& name, const std::string& file)
    {
        return MgmNode("MATERIAL",
                       {MgmLeaf("NAME", name), MgmNode("STAGE", {MgmLeaf("BLENDOP", "1"), MgmLeaf("FILE", file),
                                                                 MgmLeaf("REGION", "8 16 24 48")})});
    };
    // Besides a normal path these are: a step up at once, a path that goes down one folder and
    // then up two, an absolute path, a drive letter, and a material with no STAGE at all. The
    // third must be refused although it starts inside: the depth runs 1, 0, -1.
    std::vector<MgmTag> materials{material("ok", "Menu\\a.tga"),        material("up", "..\\x.tga"),
                                  material("deep", "a\\..\\..\\x.tga"), material("abs", "/etc/x"),
                                  material("drive", "C:\\x.tga"),       MgmNode("MATERIAL", {MgmLeaf("NAME", "bare")})};
    const std::vector<MgmTag> fonts{MgmNode("FONTS", {MgmNode("Pixmap", {MgmLeaf("NAME", "..\\evil")})})};
    MNU_CPackage* p =
        Load("a.mgm", MgmPackage("A", "4.5", std::move(materials), {}, fonts, {MgmLeaf("DEFAULTMATERIAL", "OK")}));
    ASSERT_NE(p, nullptr);
    // Comparing the whole list proves that the refused paths never reached LoadTexture. The file
    // name is passed on as written, backslash included, with the folder as a separate argument.
    EXPECT_EQ(PathMaterial::s_Loads, (std::vector<std::string>{m_Dir.string() + "|Menu\\a.tga"}));
    EXPECT_EQ(p->GetMaterials().size(), 6u) << "a refused texture leaves the material without one";
    // DEFAULTMATERIAL says OK while the material is called ok, so the name is matched without
    // regard to case.
    MNU_CMaterial* ok = p->GetDefaultMaterial();
    ASSERT_NE(ok, nullptr);
    EXPECT_STREQ(ok->GetName(), "ok");
    EXPECT_EQ(ok->m_ucBlendMode, 1);
    EXPECT_EQ(ok->m_wU0, 8);
    EXPECT_EQ(ok->m_wV1, 48);
    EXPECT_TRUE(p->GetFonts().empty());
    EXPECT_TRUE(errors.Any("Font name '..\\evil' refused"));
    // Two dots inside a longer name are ordinary characters; a path part counts as a step up when
    // it is exactly "..".
    EXPECT_EQ(MNU_CLoadVisitor::IsSafeDataPath("a..b\\c.tga"), true);
}

TEST_F(ReaderFixture, FilesThatAreNotPackagesDoNotLoad)
{
    // Well formed, but the outermost tag is PAGE and not PACKAGE. The next file has the right tag
    // and is never closed.
    std::ofstream(m_Dir / "bad.mgm") << "<PAGE><NAME>x</NAME></PAGE>";
    EXPECT_EQ(m_System.LoadPackage(m_Dir.string(), "bad.mgm"), nullptr);
    std::ofstream(m_Dir / "cut.mgm") << "<PACKAGE><NAME>x</NAME>";
    EXPECT_EQ(m_System.LoadPackage(m_Dir.string(), "cut.mgm"), nullptr);
    EXPECT_EQ(m_System.LoadPackage(m_Dir.string(), "missing.mgm"), nullptr);
    // A Ctrl-Z ends the text.
    std::ofstream(m_Dir / "z.mgm", std::ios::binary)
        << WriteMenuPackage(MgmPackage("Z", "4.5", {}, {})) << "\x1A<garbage";
    EXPECT_NE(m_System.LoadPackage(m_Dir.string(), "z.mgm"), nullptr);
    // One entry, for Z: the three failed loads must not leave a half-read package in the list.
    EXPECT_TRUE(m_System.GetPackages().size() == 1);
}
} // namespace
