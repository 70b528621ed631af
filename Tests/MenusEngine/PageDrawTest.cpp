// A package written by the fixture writer, read through the engine's reader
// and drawn offscreen through the display driver, pixels worked out by hand:
// a 32 x 24 page on the 64 x 48 screen, so one menu unit is two pixels.
#include "MenusEngineFixture.h"

#include "MNU_Area.h"
#include "MNU_Element.h"
#include "MNU_List.h"
#include "MNU_Slider.h"
#include "MNU_Package.h"
#include "MenuPackageWriter.h"
#include "PCGraphics.h"
#include "PixmapFontWriter.h"

using namespace mnuengine;

// Mesa's GL driver keeps allocations until the process ends, some from
// modules it has already unloaded; leak checks would only report those.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}

namespace
{
// Glyph 'A': 2 x 3 units, top 3 units above the baseline, the whole
// (opaque) alpha map. '@' is 4 units wide: the italic shift is 4 x 2 / 4.
std::vector<uint8_t> MonoFont()
{
    fix::PixmapFont f;
    f.Name = "Mono";
    f.NominalSize = 3;
    for (char c : {'A', '@'})
    {
        fix::PixmapGlyph& g = f.Glyphs[static_cast<size_t>(c - 32)];
        g = {static_cast<uint16_t>(c), static_cast<uint8_t>(c == '@' ? 4 : 2), 3, 0, 3, 3, 0, 0, 1, 1};
    }
    f.Glyphs[0] = {' ', 0, 0, 0, 0, 3, 0, 0, 0, 0};
    f.AlphaWidth = f.AlphaHeight = 2;
    f.Alpha.assign(4, 255);
    return fix::WritePixmapFont(f);
}

fix::MgmTag Material(const std::string& name, const std::string& file, int blend = 0)
{
    return fix::MgmNode("MATERIAL", {fix::MgmLeaf("NAME", name),
                                     fix::MgmNode("STAGE", {fix::MgmLeaf("BLENDOP", std::to_string(blend)),
                                                            fix::MgmLeaf("FILE", file),
                                                            fix::MgmLeaf("REGION", "0 0 2 2")})});
}

fix::MgmTag ImageKeyframe(int x0, int x1, int y0, int y1, uint32_t colour)
{
    std::vector<fix::MgmTag> tags{fix::MgmLeaf("IDX", "0"), fix::MgmLeaf("INTERPOLATION", "None")};
    for (const char* c : {"COLOR1", "COLOR2", "COLOR3", "COLOR4"})
        tags.push_back(fix::MgmLeaf(c, std::to_string(colour)));
    for (const auto& [tag, v] : {std::pair{"LEFT", x0}, {"RIGHT", x1}, {"TOP", y0}, {"BOTTOM", y1}})
        tags.push_back(fix::MgmLeaf(tag, std::to_string(v)));
    return fix::MgmNode("KEYFRAME", tags);
}

fix::MgmTag TextKeyframe(int x0, int x1, int y0, int y1, const std::string& rgba)
{
    std::vector<fix::MgmTag> tags{fix::MgmLeaf("IDX", "0"), fix::MgmLeaf("INTERPOLATION", "None"),
                                  fix::MgmLeaf("COLOR", rgba), fix::MgmLeaf("SHADOWCOLOR", "0 0 0 255"),
                                  fix::MgmLeaf("HEIGHT", "3")};
    for (const auto& [tag, v] : {std::pair{"LEFT", x0}, {"RIGHT", x1}, {"TOP", y0}, {"BOTTOM", y1}})
        tags.push_back(fix::MgmLeaf(tag, std::to_string(v)));
    return fix::MgmNode("KEYFRAME", tags);
}

fix::MgmTag Image(const std::string& name, const std::string& material, fix::MgmTag keyframe)
{
    return fix::MgmElement("IMAGE", name, {std::move(keyframe)}, {fix::MgmLeaf("MATERIAL", material)});
}

fix::MgmTag Text(const std::string& name, fix::MgmTag keyframe, std::vector<fix::MgmTag> style = {})
{
    std::vector<fix::MgmTag> tags{fix::MgmLeaf("FONT", "Mono")};
    for (fix::MgmTag& t : style)
        tags.push_back(std::move(t));
    tags.push_back(fix::MgmLeaf("STRING", "unlocalised"));
    return fix::MgmElement("TEXT", name, {std::move(keyframe)}, std::move(tags));
}

std::string Package(std::vector<fix::MgmTag> areas, const std::string& pageSize = "32 24")
{
    return fix::WriteMenuPackage(
        fix::MgmPackage("Test", "4.0", {Material("White", "white.tga")}, std::move(areas),
                        {fix::MgmNode("FONTS", {fix::MgmLeaf("FONT", "Mono")})}, {}, pageSize));
}

class PageDrawTest : public MenusEngineTest
{
protected:
    void SetUp() override
    {
        MenusEngineTest::SetUp();
        WriteFile(m_dir / "Menu" / "Fonts" / "Mono.mft", MonoFont());
        WriteFile(m_dir / "Menu" / "white.tga", SolidTga(2, 2, 0xFFFFFFFFu));
    }
    MNU_CPage* Load(const std::string& text, const char* page = "P")
    {
        WriteFile(m_dir / "Menu" / "Test.MGM", text);
        MNU_CPackage* package = m_system->LoadPackage("Menu", "Test.MGM");
        if (!package)
            return nullptr;
        for (MNU_CArea* a : package->GetAreas())
            if (std::string(a->GetName()) == page)
                return static_cast<MNU_CPage*>(a);
        return nullptr;
    }
    // The columns of row y that are not black.
    std::pair<int, int> Span(const std::vector<D3DCOLOR>& px, int y)
    {
        int first = -1, last = -1;
        for (int x = 0; x < static_cast<int>(c_ul_Width); x++)
            if (px[static_cast<size_t>(y) * c_ul_Width + x] != 0xFF000000u)
            {
                if (first < 0)
                    first = x;
                last = x;
            }
        return {first, last};
    }
};
} // namespace

TEST_F(PageDrawTest, ImageAndLocalisedTextLandOnTheirPixels)
{
    m_settings->LoadText("[P]\r\nTitle=A\r\n", 16);
    // Image colour 0xFF2060A0 (red 0xA0 in the low byte), the text 64 128 192.
    MNU_CPage* page =
        Load(Package({fix::MgmArea("PAGE", "P",
                                   {Image("Box", "White", ImageKeyframe(10, 14, 3, 5, 0xFF2060A0u)),
                                    Text("Title", TextKeyframe(2, 20, 12, 20, "64 128 192 255"))})}));
    ASSERT_NE(page, nullptr);
    Xbox_l_Clear(3, 0xFF000000u);
    page->Draw();
    const std::vector<D3DCOLOR> px = ReadBack();
    ASSERT_EQ(px.size(), size_t{c_ul_Width} * c_ul_Height);
    auto at = [&](int x, int y) { return px[static_cast<size_t>(y) * c_ul_Width + x]; };
    // Image: x 10..14 -> from floor(20) - 0.5 to ceil(28) - 0.5: columns 20-27;
    // y 3..5 -> rows 6-9.
    for (int y = 0; y < 12; y++)
    {
        const bool row = y >= 6 && y <= 9;
        EXPECT_EQ(Span(px, y), row ? std::pair(20, 27) : std::pair(-1, -1)) << y;
    }
    EXPECT_TRUE(Near(at(20, 6), 0xFFA06020u)) << std::hex << at(20, 6);
    EXPECT_TRUE(Near(at(27, 9), 0xFFA06020u)) << std::hex << at(27, 9);
    // Text: baseline 12 + 3 = 15, handed over as 24 - 15 = 9 from the bottom;
    // the glyph's top is 3 above it: x (2 x 2) = 4, y (24 - 12) x 2 = 24, 2 x 3
    // units: columns 4-7, rows 24-29.
    for (int y = 12; y < 48; y++)
    {
        const bool row = y >= 24 && y <= 29;
        EXPECT_EQ(Span(px, y), row ? std::pair(4, 7) : std::pair(-1, -1)) << y;
    }
    EXPECT_TRUE(Near(at(4, 24), 0xFF4080C0u)) << std::hex << at(4, 24);
    EXPECT_TRUE(Near(at(7, 29), 0xFF4080C0u)) << std::hex << at(7, 29);
}

TEST_F(PageDrawTest, ItalicShiftsAndBoldDoublesEveryGlyph)
{
    m_settings->LoadText("[P]\r\nT=AA\r\n", 11);
    struct Case
    {
        const char* bold;
        const char* italics;
        std::pair<int, int> span; // columns of the glyph rows
    };
    // Two glyphs at pen 2 and 5 units: columns 4-7 and 10-13. Italic moves
    // them by 4 x 2 x 0.25 = 2 pixels; bold draws each again 2 pixels right.
    const Case cases[] = {{"0", "0", {4, 13}}, {"0", "1", {6, 15}}, {"1", "0", {4, 15}}, {"1", "1", {6, 17}}};
    for (const Case& c : cases)
    {
        MNU_CPage* page = Load(Package({fix::MgmArea(
            "PAGE", "P",
            {Text("T", TextKeyframe(2, 30, 12, 20, "255 255 255 255"),
                  {fix::MgmLeaf("BOLD", c.bold), fix::MgmLeaf("ITALICS", c.italics), fix::MgmLeaf("UNDERLINED", "1")})})}));
        ASSERT_NE(page, nullptr);
        Xbox_l_Clear(3, 0xFF000000u);
        page->Draw();
        const std::vector<D3DCOLOR> px = ReadBack();
        EXPECT_EQ(Span(px, 26), c.span) << c.bold << c.italics;
        // The underline draws nothing below the glyphs.
        EXPECT_EQ(Span(px, 30), std::pair(-1, -1)) << c.bold << c.italics;
        EXPECT_EQ(Span(px, 23), std::pair(-1, -1)) << c.bold << c.italics;
        if (c.bold[0] == '0')
        {
            EXPECT_EQ(px[26 * c_ul_Width + c.span.first + 4], 0xFF000000u) << "gap between the glyphs";
        }
    }
}

TEST_F(PageDrawTest, ButtonListAndSliderDrawTheirTemplates)
{
    m_settings->LoadText("[P]\r\nTitle=A\r\nGo=A\r\n", 27);
    const uint32_t green = 0xFF20A040u, blue = 0xFF800000u, white = 0xFFFFFFFFu;
    auto label = [] { return Text("Label", TextKeyframe(1, 6, 0, 3, "255 255 255 255")); };
    auto link = [](const char* tag, const char* area) { return fix::MgmLink(tag, "Test", area); };
    MNU_CPage* page = Load(Package({
        fix::MgmArea("BUTTON", "B_Button", {Image("Face", "White", ImageKeyframe(0, 6, 0, 3, green)), label()}),
        fix::MgmArea("BUTTON", "L_Row", {Text("Label", TextKeyframe(0, 10, 0, 3, "255 255 255 255"))}),
        fix::MgmArea("AREA", "S_Track", {Image("Surface", "White", ImageKeyframe(0, 20, 0, 2, blue))}),
        fix::MgmArea("AREA", "S_Handle", {Image("Knob", "White", ImageKeyframe(0, 2, 0, 2, white))}),
        fix::MgmArea(
            "PAGE", "P",
            {Text("Title", TextKeyframe(1, 9, 0, 3, "255 255 255 255")),
             fix::MgmElement("BUTTONINST", "Go", {fix::MgmKeyframe(0, 10, 0)},
                             {fix::MgmLeaf("LABEL", "data"), link("LINK", "B_Button")}, {fix::MgmNeighbors()}),
             fix::MgmElement("LIST", "Rows", {fix::MgmKeyframe(0, 1, 8)},
                             {fix::MgmLeaf("BUTTONCOUNT", "2"), link("ITEMLINK", "L_Row")}, {fix::MgmNeighbors()}),
             fix::MgmElement("SLIDER", "Volume", {fix::MgmKeyframe(0, 2, 18)},
                             {fix::MgmLeaf("RANGEMIN", "0"), fix::MgmLeaf("RANGEMAX", "10"),
                              fix::MgmLeaf("MARGIN", "0"), fix::MgmLeaf("ORIENTATION", "Horizontal"),
                              link("HANDLELINK", "S_Handle"), link("SURFACELINK", "S_Track")},
                             {fix::MgmNeighbors()})})}));
    ASSERT_NE(page, nullptr);
    auto widget = [&](const char* name)
    {
        for (MNU_CElement* e : page->GetElements())
            if (std::string(e->GetName()) == name)
                return e->GetWidget();
        return static_cast<MNU_CWidget*>(nullptr);
    };
    auto* list = dynamic_cast<MNU_CList*>(widget("Rows"));
    auto* slider = dynamic_cast<MNU_CSlider*>(widget("Volume"));
    ASSERT_NE(list, nullptr);
    ASSERT_NE(slider, nullptr);
    for (const char16_t* item : {u"A", u"AA", u"A"})
        list->AddItem(item, 0);
    slider->m_fValue = 5.0f;

    Xbox_l_Clear(3, 0xFF000000u);
    page->Draw();
    const std::vector<D3DCOLOR> px = ReadBack();
    ASSERT_EQ(px.size(), size_t{c_ul_Width} * c_ul_Height);
    auto at = [&](int x, int y) { return px[static_cast<size_t>(y) * c_ul_Width + x]; };
    const D3DCOLOR black = 0xFF000000u, glyph = 0xFFFFFFFFu, face = 0xFF40A020u, track = 0xFF000080u;
    struct Point
    {
        int x, y;
        D3DCOLOR colour;
        const char* what;
    };
    const Point points[] = {
        // Title: x 1 -> columns 2-5, baseline 3 -> rows 0-5.
        {2, 0, glyph, "title"}, {5, 5, glyph, "title"}, {6, 2, black, "title's right"},
        // Button at (10, 0): face x 10..16 -> columns 20-31, rows 0-5; its
        // label from the settings at x 11 -> columns 22-25, over the face.
        {20, 0, face, "face"}, {31, 5, face, "face"}, {23, 2, glyph, "label"}, {27, 2, face, "face after label"},
        {32, 2, black, "right of the button"}, {20, 6, black, "below the button"},
        // List at (1, 8), two rows of three units of three items: "A" in rows
        // 16-21, "AA" in rows 22-27 (pen 1 and 4: columns 2-5 and 8-11); the
        // third item is not drawn.
        {2, 16, glyph, "row 0"}, {8, 18, black, "row 0 has one glyph"}, {2, 22, glyph, "row 1"},
        {8, 27, glyph, "row 1 second glyph"}, {2, 28, black, "no third row"}, {2, 33, black, "no third row"},
        // Slider at (2, 18): track x 2..22 -> columns 4-43, rows 36-39; the
        // handle at 2 + 5 x (20 - 2) / 10 = 11 -> columns 22-25.
        {4, 36, track, "track start"}, {43, 39, track, "track end"}, {44, 37, black, "right of the track"},
        {21, 37, track, "left of the handle"}, {22, 37, glyph, "handle"}, {25, 39, glyph, "handle"},
        {26, 37, track, "right of the handle"}, {4, 40, black, "below the track"},
    };
    for (const Point& p : points)
        EXPECT_TRUE(Near(at(p.x, p.y), p.colour)) << p.what << " at " << p.x << "," << p.y << ": " << std::hex
                                                  << at(p.x, p.y);
}
