/*
 * Builds the sample's menu packages, font, textures and menu texts from tables of page
 * descriptions. Each table becomes one package: Page lays a description out on a 640 x 480 page,
 * and Package adds the materials and the font's name. Button, row and slider shapes exist only in
 * the common package, and pages link to them by name. SampleMenuTexts walks the same tables to
 * write one text section per page, so an element's name in a table serves both as its name in the
 * package and as the key of its text.
 */
#include "SampleMenus.h"

#include "MenuPackageWriter.h"
#include "PixmapFontRaster.h"
#include "PixmapFontWriter.h"
#include "TextureWriter.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

namespace fix
{
namespace
{
// One page as data. The strings are kept as bare pointers, so they must outlive the description,
// as the literals in the tables do. An empty title or caption is written "", not null, since the
// code reads its first character. A name that starts with P_MessageBox selects the message box
// layout in Page.
struct PageDesc
{
    const char* Name;
    const char* Title;
    // Buttons: element name and caption.
    std::vector<std::pair<const char*, const char*>> Buttons;
    // "list", "savelist" (rows with "Caption", "Time" and "Pct"), "edit",
    // "image", "slider" (0 to 10, "slider<max>" 0 to max), "text" or "check"
    // element names placed above the buttons.
    std::vector<std::pair<const char*, const char*>> Widgets;
    // How many "text" and "check" widgets share a line.
    int Columns = 3;
};

// Used both as the common package's own name and as the package named in each page's links; the
// two must stay equal for the links to find their templates.
const char* const c_Common = "KVT4Common";

// Real glyphs at 30 pixels to the em: the buttons' texts, 24 units high on
// the 640 x 480 pages, are 30 pixels high on the 800 x 600 screen, texel for
// pixel.
std::vector<uint8_t> Font()
{
    // The name KVTFont is repeated in Text, which asks for it, and in Package, which lists it; all
    // three have to change together.
    return WritePixmapFont(RasterPixmapFont(c_sz_MenuTypeface, "KVTFont", 30));
}

// The region covers the whole square texture, so size must be the side in texels of the file that
// SampleMenuEntries stores: 4 for the panel and the button, 2 for the cursor.
MgmTag Material(const char* name, const char* file, int size)
{
    const std::string n = std::to_string(size);
    return MgmNode("MATERIAL", {MgmLeaf("NAME", name), MgmNode("STAGE", {MgmLeaf("BLENDOP", "2"), MgmLeaf("FILE", file),
                                                                         MgmLeaf("REGION", "0 0 " + n + " " + n)})});
}

// Takes both x edges first and then both y edges, not two corners, and so do Image and Text, which
// pass theirs on.
std::vector<MgmTag> Rect(int x0, int x1, int y0, int y1)
{
    return {MgmLeaf("LEFT", std::to_string(x0)), MgmLeaf("RIGHT", std::to_string(x1)),
            MgmLeaf("TOP", std::to_string(y0)), MgmLeaf("BOTTOM", std::to_string(y1))};
}

// An image with a single keyframe, hence without movement. The packed colour is written as a
// decimal number, 0xFF808080 as 4286611584, and given to all four corners so that the surface is
// even.
MgmTag Image(const char* name, const char* material, int x0, int x1, int y0, int y1, uint32_t colour)
{
    std::vector<MgmTag> key{MgmLeaf("IDX", "0"), MgmLeaf("INTERPOLATION", "None")};
    for (const char* c : {"COLOR1", "COLOR2", "COLOR3", "COLOR4"})
        key.push_back(MgmLeaf(c, std::to_string(colour)));
    for (MgmTag& t : Rect(x0, x1, y0, y1))
        key.push_back(std::move(t));
    return MgmElement("IMAGE", name, {MgmNode("KEYFRAME", std::move(key))}, {MgmLeaf("MATERIAL", material)});
}

// The string is a lone space as a placeholder: a page's title is not put into the package but
// supplied by the Title line of its section in SampleMenuTexts.
MgmTag Text(const char* name, int x0, int x1, int y0, int y1, int height, const char* alignment = "Left")
{
    std::vector<MgmTag> key{MgmLeaf("IDX", "0"),
                            MgmLeaf("INTERPOLATION", "None"),
                            MgmLeaf("COLOR", "255 255 255 255"),
                            MgmLeaf("SHADOWCOLOR", "0 0 0 160"),
                            MgmLeaf("HEIGHT", std::to_string(height)),
                            MgmLeaf("SHADOWOFFSETX", "2"),
                            MgmLeaf("SHADOWOFFSETY", "-2")};
    for (MgmTag& t : Rect(x0, x1, y0, y1))
        key.push_back(std::move(t));
    return MgmElement("TEXT", name, {MgmNode("KEYFRAME", std::move(key))},
                      {MgmLeaf("FONT", "KVTFont"), MgmLeaf("ALIGNMENT", alignment), MgmLeaf("STRING", " ")});
}

// The common package's templates: a button, a list row, the slider's track
// and handle, the edit box's field and caret, and the pointer.
std::vector<MgmTag> Templates()
{
    // Each shape starts at 0, 0 and Page places it with a keyframe. Page's steps rely on these
    // sizes: rows 30 high between arrows of 16, buttons 200 x 40, check boxes 140 x 24. Changing a
    // size here means changing the matching step there, or elements overlap.
    return {
        MgmArea("BUTTON", "B_Button",
                {Image("Face", "Button", 0, 200, 0, 40, 0xC0804020u), Text("Label", 10, 190, 8, 36, 24, "Center")}),
        MgmArea("BUTTON", "L_Row", {Image("Face", "Panel", 0, 300, 0, 30, 0x80FFFFFFu), Text("Label", 8, 292, 4, 28, 20)}),
        MgmArea("AREA", "L_Up", {Image("Arrow", "Button", 0, 300, 0, 16, 0xFF808080u)}),
        MgmArea("AREA", "L_Down", {Image("Arrow", "Button", 0, 300, 0, 16, 0xFF808080u)}),
        MgmArea("BUTTON", "L_SaveRow",
                {Image("Face", "Panel", 0, 300, 0, 30, 0x80FFFFFFu), Text("Caption", 8, 160, 4, 28, 20),
                 Text("Time", 164, 240, 4, 28, 20), Text("Pct", 244, 292, 4, 28, 20)}),
        MgmArea("AREA", "S_Track", {Image("Surface", "Panel", 0, 200, 0, 12, 0xFFFFFFFFu)}),
        MgmArea("AREA", "S_Handle", {Image("Knob", "Button", 0, 16, 0, 12, 0xFF40C0FFu)}),
        MgmArea("AREA", "E_Field",
                {Image("Back", "Panel", 0, 240, 0, 36, 0xFFFFFFFFu), Text("Text", 8, 232, 6, 32, 22)}),
        MgmArea("AREA", "E_Caret", {Image("Bar", "Button", 0, 2, 0, 24, 0xFFFFFFFFu)}),
        MgmArea("CHECKBOX", "K_Check",
                {Image("Face", "Button", 0, 140, 0, 24, 0xC0406080u), Text("Label", 6, 134, 3, 21, 16)}),
    };
}

// Lays out one page. A first pass over the widgets and buttons records the focus order, then a
// second pass places them from top to bottom with y as the running line. Both passes must visit
// the elements in the same order, because the second looks up its neighbours by position in the
// first.
MgmTag Page(const PageDesc& desc, const char* templates)
{
    // Message boxes: a dark panel, a one-line body the front end centres
    // (x 310-330, centre-aligned), the timed box's countdown line, and the
    // buttons side by side.
    const bool box = std::strncmp(desc.Name, "P_MessageBox", 12) == 0;
    std::vector<MgmTag> elements;
    if (box)
    {
        // The one-line body is 20 units wide around the page's centre line at x 320, and the panel
        // reaches 160 to either side of that line.
        elements = {Image("BlackRectangle", "Panel", 160, 480, 180, 300, 0xE0000000u),
                    Text("Text", 310, 330, 200, 230, 24, "Center")};
        if (std::strcmp(desc.Name, "P_MessageBoxYNTimed") == 0)
            elements.push_back(Text("Line4", 310, 330, 240, 264, 20, "Center"));
    }
    else if (desc.Title[0] || !desc.Buttons.empty() || !desc.Widgets.empty())
        elements = {Image("Background", "Panel", 0, 640, 0, 480, 0xFFFFFFFFu),
                    Text("Title", 40, 600, 40, 80, 32, "Center")};
    // A page of nothing (the pause's entry page) leaves the dimmed game in
    // sight until the menu comes over it.
    auto link = [&](const char* tag, const char* area) { return MgmLink(tag, templates, area); };
    // Focus runs down the page: the widgets, then the buttons, passing over
    // texts and images (a text as a neighbour would stop the walk there).
    std::vector<std::string> order;
    // Runs parallel to order: entry n tells whether the element named there can hold the focus.
    // Texts and images are still entered, so that positions match the placing loops.
    std::vector<bool> takesFocus;
    for (const auto& w : desc.Widgets)
    {
        order.push_back(w.second);
        takesFocus.push_back(std::strcmp(w.first, "text") != 0 && std::strcmp(w.first, "image") != 0);
    }
    for (const auto& b : desc.Buttons)
    {
        order.push_back(b.first);
        takesFocus.push_back(true);
    }
    // Finds the nearest elements before and after position i that take the focus. On the sound
    // page MusicSlider is followed by the text MusicVal, which is passed over, so its next
    // neighbour is VoicesSlider. At either end the name stays empty and the focus does not wrap
    // round. Message boxes hand the pair over as the last two arguments, because their buttons
    // stand side by side.
    auto neighbours = [&](size_t i)
    {
        std::string before, after;
        // The test reads j before lowering it, so for i = 0 the loop ends at once even though the
        // unsigned j then wraps.
        for (size_t j = i; j-- > 0 && before.empty();)
            if (takesFocus[j])
                before = order[j];
        for (size_t j = i + 1; j < order.size() && after.empty(); ++j)
            if (takesFocus[j])
                after = order[j];
        return box ? MgmNeighbors("", "", before, after) : MgmNeighbors(before, after);
    };
    // The page's first focus: its name field, where it has one (letters
    // typed at once go there), else its first button.
    size_t first = desc.Widgets.size();
    // Stops at the first edit field. Without one, first stays at the number of widgets, which is
    // the position of the first button: on P_ProfileMenu, with one list, that is 1, the CreateNew
    // button.
    for (size_t w = 0; w < desc.Widgets.size() && first == desc.Widgets.size(); ++w)
        if (std::strcmp(desc.Widgets[w].first, "edit") == 0)
            first = w;
    // Only edit fields and buttons are given this mark; lists, sliders and check boxes are placed
    // without it.
    auto isDefault = [&](size_t at) { return MgmLeaf("DEFAULT", at == first ? "1" : "0"); };
    int y = 110;
    // Position of the current element in order. It runs on from the widgets into the buttons and
    // must rise exactly once per element, images and texts included, or neighbours and the default
    // mark would belong to another element.
    size_t i = 0;
    size_t column = 0;
    bool flowed = false;
    for (const auto& [kind, name] : desc.Widgets)
    {
        // Copied into a string so that the comparisons below look at the characters and not at the
        // pointers.
        const std::string k = kind;
        const bool small = k == "text" || k == "check";
        if (!small && column != 0)
        {
            // A wide widget starts on a line of its own.
            column = 0;
            y += 26;
        }
        if (k == "list" || k == "savelist")
        {
            // Rows are 300 wide, so from x 170 the list ends at 470, just short of the picture
            // that starts at 480. The button count of 5 is the same five rows that the step below
            // allows for.
            elements.push_back(MgmElement("LIST", name, {MgmKeyframe(0, 170, y)},
                                          {MgmLeaf("BUTTONCOUNT", "5"),
                                           link("ITEMLINK", k == "list" ? "L_Row" : "L_SaveRow"),
                                           link("HEADERLINK", "L_Up"), link("FOOTERLINK", "L_Down")},
                                          {neighbours(i)}));
            // Up arrow, five rows, down arrow.
            y += 16 + 5 * 30 + 16 + 10;
        }
        else if (k == "image")
        {
            // The picture has a fixed place at the right and leaves y alone, so whatever follows
            // it continues under the list on the left.
            elements.push_back(Image(name, "Panel", 480, 620, 110, 215, 0xFFFFFFFFu));
        }
        else if (k == "edit")
        {
            // The field is 240 wide, so x 200 centres it on the page; it is 36 high, and the step
            // of 50 leaves a gap of 14 below it.
            elements.push_back(
                MgmElement("EDITBOX", name, {MgmKeyframe(0, 200, y)},
                           {MgmLeaf("LIMIT", "10"), link("FIELDLINK", "E_Field"), link("CURSORLINK", "E_Caret")},
                           {neighbours(i), isDefault(i)}));
            y += 50;
        }
        else if (small)
        {
            // Small widgets flow in columns.
            const int pitch = 600 / desc.Columns;
            // With three columns the pitch is 200 and the cells start at x 20, 220 and 420. With
            // four it is 150, which leaves 10 units beside a check box of 140; five columns would
            // give 120 and make the boxes overlap.
            const int x = 20 + static_cast<int>(column) * pitch;
            flowed = true;
            if (k == "text")
                elements.push_back(Text(name, x, x + pitch - 10, y, y + 22, 18));
            else
                elements.push_back(MgmElement("CHECKBOXINST", name, {MgmKeyframe(0, x, y)},
                                              {MgmLeaf("LABEL", " "), link("LINK", "K_Check")}, {neighbours(i)}));
            // A full line moves on at once, so column is 0 again and neither a wide widget nor the
            // end of the loop adds a second step.
            if (static_cast<int>(++column) == desc.Columns)
            {
                column = 0;
                y += 26;
            }
            // This branch skips the shared increment at the end of the loop, so it counts its
            // element here.
            ++i;
            continue;
        }
        else
        {
            // Every kind not matched above is treated as a slider. What follows the six letters of
            // "slider" is the maximum: "slider100" gives 100, and plain "slider" gives 10.
            const std::string max = k.size() > 6 ? k.substr(6) : "10";
            elements.push_back(MgmElement("SLIDER", name, {MgmKeyframe(0, 220, y)},
                                          {MgmLeaf("RANGEMIN", "0"), MgmLeaf("RANGEMAX", max), MgmLeaf("MARGIN", "2"),
                                           MgmLeaf("ORIENTATION", "Horizontal"), link("HANDLELINK", "S_Handle"),
                                           link("SURFACELINK", "S_Track")},
                                          {neighbours(i)}));
            y += 30;
        }
        ++i;
    }
    // Closes a line that was only partly filled. On the sound page the last two check boxes stand
    // at y 304 in the first two columns, so y becomes 330 and the buttons start below them.
    if (column != 0)
        y += 26;
    // With the small widgets, the buttons flow in three columns as well.
    const bool grid = flowed;
    // Centres the row on x 320, with buttons 200 wide and gaps of 10. One button starts at 220,
    // two at 115 and three at 10.
    const int boxLeft = 320 - (static_cast<int>(desc.Buttons.size()) * 210 - 10) / 2;
    size_t b = 0;
    for (const auto& button : desc.Buttons)
    {
        // Three layouts: a message box's row, the grid with columns at 20, 230 and 440, or a
        // single column at 220, where a button 200 wide is centred. A single small widget is
        // enough to choose the grid: P_SaveGame has a text and gets it, while P_LoadSavedGame has
        // none and stacks its buttons.
        const int x = box ? boxLeft + 210 * static_cast<int>(b) : grid ? 20 + static_cast<int>(b % 3) * 210 : 220;
        elements.push_back(MgmElement("BUTTONINST", button.first, {MgmKeyframe(0, x, y)},
                                      {MgmLeaf("LABEL", button.second), link("LINK", "B_Button")},
                                      {neighbours(i), isDefault(i)}));
        // The grid goes down 44 after every third button, the single column 48 after each one, and
        // a message box stays on one line.
        if (!box && (!grid || b % 3 == 2))
            y += grid ? 44 : 48;
        ++b;
        ++i;
    }
    return MgmArea("PAGE", desc.Name, std::move(elements));
}

// The options pages and message boxes. The column counts and the order of the widgets form the
// lines: four columns put each video label beside its three choices, three put each action beside
// its two key cells, and two keep the advanced On and Off pairs together. On the controls page the
// text BlackRectangle3 fills the third cell after the FL pair, so that the Nav pair starts a new
// line. Adding or removing a small widget shifts all those after it up to the next wide one.
const std::vector<PageDesc>& CommonPages()
{
    // Built on the first call and kept, so the reference returned stays valid and SampleMenuTexts
    // can hold its address.
    static const std::vector<PageDesc> pages = {
        {"P_SoundsMenu",
         "Sound",
         {{"DefaultSettings", "Defaults"}, {"Back", "Back"}},
         {{"slider100", "MusicSlider"},
          {"text", "MusicVal"},
          {"slider100", "VoicesSlider"},
          {"text", "VoicesVal"},
          {"slider100", "EffectsSlider"},
          {"text", "EffectsVal"},
          {"check", "3DAudioOn"},
          {"check", "3DAudioOff"},
          {"check", "EAXOn"},
          {"check", "EAXOff"},
          {"check", "VirtualizationNone"},
          {"check", "VirtualizationLight"},
          {"check", "VirtualizationFull"}}},
        {"P_VideoMenu",
         "Video",
         {{"Basic", "Basic"},
          {"Effects", "Effects"},
          {"Advanced", "Advanced"},
          {"DefaultSettings", "Defaults"},
          {"Back", "Back"}},
         {{"text", "Item1_Label"},        {"check", "Item1_Choice1"},
          {"check", "Item1_Choice2"},     {"check", "Item1_Choice3"},
          {"text", "Item2_Label"},        {"check", "Item2_Choice1"},
          {"check", "Item2_Choice2"},     {"check", "Item2_Choice3"},
          {"text", "Item3_Label"},        {"check", "Item3_Choice1"},
          {"check", "Item3_Choice2"},     {"check", "Item3_Choice3"},
          {"text", "Item4_Label"},        {"check", "Item4_Choice1"},
          {"check", "Item4_Choice2"},     {"check", "Item4_Choice3"},
          {"text", "ShmueButton"},        {"text", "ShmueButton2"},
          {"slider", "ResolutionSlider"}, {"text", "ResolutionVal"},
          {"slider100", "GammaSlider"},   {"text", "GammaVal"}},
         4},
        {"P_ControlsMenu",
         "Controls",
         {{"ActionUp", "Up"},
          {"ActionDown", "Down"},
          {"Keyboard", "Keyboard"},
          {"Gamepad", "Gamepad"},
          {"DefaultSettings", "Defaults"},
          {"Back", "Back"}},
         {{"text", "Action_1"},        {"check", "Key_1_1"},   {"check", "Key_1_2"},     {"text", "Action_2"},
          {"check", "Key_2_1"},        {"check", "Key_2_2"},   {"text", "Action_3"},     {"check", "Key_3_1"},
          {"check", "Key_3_2"},        {"text", "Action_4"},   {"check", "Key_4_1"},     {"check", "Key_4_2"},
          {"text", "Action_5"},        {"check", "Key_5_1"},   {"check", "Key_5_2"},     {"text", "Action_6"},
          {"check", "Key_6_1"},        {"check", "Key_6_2"},   {"check", "FLNormal"},    {"check", "FLInverted"},
          {"text", "BlackRectangle3"}, {"check", "NavNormal"}, {"check", "NavInverted"}, {"slider100", "MouseSlider"},
          {"text", "MouseVal"}}},
        {"P_Options",
         "Options",
         {{"Sounds", "Sound"}, {"Video", "Video"}, {"Controls", "Controls"}, {"Game", "Game"}, {"Back", "Back"}},
         {}},
        {"P_MessageBoxOK", "", {{"OK", "OK"}}, {}},
        {"P_MessageBoxYN", "", {{"Yes", "Yes"}, {"No", "No"}}, {}},
        {"P_MessageBoxYNTimed", "", {{"Yes", "Yes"}, {"No", "No"}}, {}},
        {"P_VideoAdvanced",
         "Advanced video",
         {{"Back", "Back"}},
         {{"check", "PinchOn"},
          {"check", "PinchOff"},
          {"check", "SmartBlurOn"},
          {"check", "SmartBlurOff"},
          {"check", "ColorDiffusionOn"},
          {"check", "ColorDiffusionOff"},
          {"check", "MotionSmoothOn"},
          {"check", "MotionSmoothOff"},
          {"check", "MotionBlurOn"},
          {"check", "MotionBlurOff"},
          {"check", "LightmapsOn"},
          {"check", "LightmapsOff"},
          {"check", "HaloOcclusionOn"},
          {"check", "HaloOcclusionOff"},
          {"check", "BitDepth16"},
          {"check", "BitDepth32"}},
         2},
        {"P_GameOptions",
         "Game options",
         {{"DefaultSettings", "Defaults"}, {"Back", "Back"}},
         {{"slider3", "FrequencySlider"},
          {"text", "FrequencyVal"},
          {"check", "TutorialsOn"},
          {"check", "TutorialsOff"}}},
        {"P_MessageBoxYNC", "", {{"Yes", "Yes"}, {"No", "No"}, {"Cancel", "Cancel"}}, {}},
        {"P_MessageBoxInfo", "", {}, {}},
    };
    return pages;
}

// The pages of the main menu's package. The numbered buttons of P_SpecialLoad have empty captions,
// so SampleMenuTexts writes no lines for them.
const std::vector<PageDesc>& MainPages()
{
    static const std::vector<PageDesc> pages = {
        {"P_MainMenu",
         "Main menu",
         {{"NewGame", "New game"},
          {"LoadGame", "Load game"},
          {"Options", "Options"},
          {"Credits", "Credits"},
          {"SpecialLoad", "Levels"},
          {"Back", "Profiles"},
          {"Quit", "Quit"}},
         {}},
        {"P_CreateProfile", "New profile", {{"Create", "Create"}, {"Back", "Back"}}, {{"edit", "ProfileName"}}},
        {"P_ProfileMenu",
         "Profiles",
         {{"CreateNew", "New"}, {"Select", "Select"}, {"Delete", "Delete"}, {"Quit", "Quit"}},
         {{"list", "ProfileList"}}},
        {"P_SpecialLoad", "Levels",
         {{"000", ""}, {"001", ""}, {"002", ""}, {"003", ""}, {"004", ""}, {"005", ""}, {"006", ""}, {"007", ""},
          {"008", ""}, {"009", ""}, {"010", ""}, {"011", ""}, {"012", ""}, {"013", ""}, {"014", ""},
          {"Prev15", "Previous"}, {"Next15", "Next"}, {"Back", "Back"}},
         {}},
        {"P_LoadSavedGame", "Load game", {{"Load", "Load"}, {"Delete", "Delete"}, {"Back", "Back"}},
         {{"savelist", "SaveLoadList"}, {"image", "SPImage"}}},
    };
    return pages;
}

// The pages shown over the game. P_PreInGameMenu has neither title, buttons nor widgets, so Page
// gives it no elements at all, not even a background.
const std::vector<PageDesc>& InGamePages()
{
    static const std::vector<PageDesc> pages = {
        {"P_InGameMenu", "Paused", {{"Continue", "Continue"}, {"Options", "Options"}, {"MainMenu", "Main menu"}}, {}},
        {"P_SaveGame", "Save game", {{"Save", "Save"}, {"Delete", "Delete"}, {"Back", "Back"}},
         {{"savelist", "SaveList"}, {"text", "SaveGameDesc"}, {"image", "SPImage"}}},
        {"P_PreInGameMenu", "", {}, {}},
        {"P_GameOver", "Game over", {{"Retry", "Retry"}, {"Quit", "Quit"}}, {}},
        {"P_SaveConfirmation", "Save the game?", {{"Yes", "Yes"}, {"No", "No"}, {"ReplayVision", "Replay"}}, {}},
    };
    return pages;
}

// The caption of a check box: "On" and "Off" for the pairs, else the name
// after its group ("VirtualizationLight" -> "Light"); the handlers write the
// captions of the key cells and video choices themselves.
std::string CheckCaption(const std::string& name)
{
    // The first matching ending wins, and the name must be longer than the ending. "BitDepth16"
    // gives "16 bits" and "NavInverted" gives "Inverted"; "Key_1_1" matches nothing and gets a
    // single space.
    for (const char* suffix : {"On", "Off", "Normal", "Inverted", "None", "Light", "Full", "16", "32"})
    {
        const std::string t = suffix;
        if (name.size() > t.size() && name.compare(name.size() - t.size(), t.size(), t) == 0)
            return t == "16" || t == "32" ? t + " bits" : t;
    }
    return " ";
}

// The texts the options pages read by key, and their message boxes.
std::string OptionsTexts()
{
    // These page sections are also opened by the loop in SampleMenuTexts, so the finished text
    // holds each of them twice and its reader has to join them. The keys here differ from those
    // the loop writes, so no key gets two values.
    std::string text = "\r\n[P_VideoMenu]\r\n"
                       "Filtering=Texture filtering\r\nFiltering1=Anisotropic\r\nFiltering2=Trilinear\r\n"
                       "Filtering3=Bilinear\r\nVSync=Vertical sync\r\nVSync1=On\r\nVSync2=Off\r\n"
                       "TextureQuality=Texture quality\r\nTextureQuality1=High\r\nTextureQuality2=Low\r\n"
                       "SpecialFX=Special effects\r\nSpecialFX1=High\r\nSpecialFX2=Medium\r\nSpecialFX3=Low\r\n"
                       "Shadow=Shadows\r\nShadow1=High\r\nShadow2=Low\r\nShadow3=Off\r\n"
                       "Water=Water\r\nWater1=On\r\nWater2=Off\r\nFog=Fog\r\nFog1=On\r\nFog2=Off\r\n"
                       "\r\n[P_ControlsMenu]\r\nTitleKeyboard=Keyboard and mouse\r\nTitleGamepad=Gamepad\r\n"
                       "\r\n[P_GameOptions]\r\nIF_0=Never\r\nIF_1=Rarely\r\nIF_2=Often\r\nIF_3=Always\r\n"
                       "\r\n[Actions]\r\n";
    // The numbers become part of the keys, as in Action_37=Left. They have gaps, so they are
    // written out and not counted from the list's order.
    static const std::pair<int, const char*> c_Actions[] = {
        {0, "Jump"},      {1, "Attack"},     {2, "Grab"},        {3, "Special"},  {4, "Look"},       {5, "Shield"},
        {6, "Item"},      {7, "Pause"},      {10, "Map"},        {37, "Left"},    {38, "Right"},     {39, "Forward"},
        {40, "Backward"}, {41, "Look left"}, {42, "Look right"}, {43, "Look up"}, {44, "Look down"}, {45, "Walk"}};
    for (const auto& [action, name] : c_Actions)
        text += "Action_" + std::to_string(action) + "=" + name + "\r\n";
    // Buttons holds one letter per button: Y for Yes, N for No, C for Cancel, and any other letter
    // for OK. Name is written as the section's name exactly as spelled here.
    static const struct
    {
        const char* Name;
        const char* Text;
        const char* Buttons;
    } c_Boxes[] = {
        {"SoundApplyConfirm", "Keep the new sound settings?", "YNC"},
        {"SoundDefaultConfirm", "Restore the default sound settings?", "YN"},
        {"VideoBackConfrim", "Apply the new video settings?", "YNC"},
        {"VideoDefaultConfirm", "Restore the default video settings?", "YN"},
        {"VideoApplyValidation", "Keep this display mode?", "YN"},
        {"ControlsBackConfrim", "Keep the new controls?", "YNC"},
        {"GameSettingsDefaultConfirm", "Restore the default controls?", "YN"},
        {"BindReplaceConfirm", "{0} is used by {1}. Use it for {2}?", "YN"},
        {"GameOptionsBackConfrim", "Keep the new game options?", "YNC"},
        {"GameOptionsDefaultConfirm", "Restore the default game options?", "YN"},
        {"ProfileSavingFailed", "The profile could not be saved.", "O"},
    };
    for (const auto& box : c_Boxes)
    {
        // The placeholders {0} to {2} and the %d of the timed box pass into the text unchanged;
        // nothing is filled in here.
        text += std::string("\r\n[") + box.Name + "]\r\nText=" + box.Text + "\r\n";
        // "YNC" writes the lines Yes, No and Cancel, whose keys are the button names of
        // P_MessageBoxYNC. The timed box's Line4 likewise bears the name of the extra text that
        // Page adds to P_MessageBoxYNTimed; Line4S is the wording for a single second.
        for (const char* b = box.Buttons; *b; ++b)
            text += *b == 'Y' ? "Yes=Yes\r\n" : *b == 'N' ? "No=No\r\n" : *b == 'C' ? "Cancel=Cancel\r\n" : "OK=OK\r\n";
        // The timed box counts down on its fourth line.
        if (std::string(box.Name) == "VideoApplyValidation")
            text += "Line4=Restoring the display in %d seconds\r\nLine4S=Restoring the display in %d second\r\n";
    }
    return text;
}

// Makes one package's bytes. Only the common one carries the templates and the pointer, and with
// them the button and cursor materials. The others declare the panel alone, which is enough
// because Page's own images use nothing else; an image of another material in Page would need that
// material declared here too.
std::vector<uint8_t> Package(const char* name, const std::vector<PageDesc>& pages, bool common)
{
    std::vector<MgmTag> areas;
    if (common)
    {
        // Assigned, not appended, so the templates must come before the cursor and the pages are
        // added.
        areas = Templates();
        areas.push_back(MgmArea("CURSOR", "C_Default", {Image("Arrow", "Cursor", 0, 12, 0, 18, 0xFFFFFFFFu)},
                                {MgmLeaf("HOTSPOT", "0 0")}));
    }
    for (const PageDesc& p : pages)
        areas.push_back(Page(p, c_Common));
    std::vector<MgmTag> materials;
    if (common)
        materials = {Material("Panel", "Textures\\Panel.tga", 4), Material("Button", "Textures\\Button.tga", 4),
                     Material("Cursor", "Textures\\Cursor.tga", 2)};
    else
        materials = {Material("Panel", "Textures\\Panel.tga", 4)};
    const std::string text = WriteMenuPackage(
        MgmPackage(name, "4.5", std::move(materials), std::move(areas),
                   {MgmNode("FONTS", {MgmNode("Pixmap", {MgmLeaf("NAME", "KVTFont")})})}, {}, "640 480"));
    // The braces hold iterators, which cannot be list elements of bytes, so the vector is built
    // from the range: the text's characters without a terminating zero.
    return {text.begin(), text.end()};
}
} // namespace

std::vector<ArchiveEntry> SampleMenuEntries()
{
    // Entry paths are lower case with forward slashes under menu, while the materials name the
    // same textures as Textures\Panel.tga; the two spellings differ in case, slash and folder. The
    // texture sizes have to agree with those given to Material.
    std::vector<ArchiveEntry> entries = {
        {"menu/kvt4common.mgm", Package(c_Common, CommonPages(), true)},
        {"menu/kvt4mainmenu.mgm", Package("KVT4MainMenu", MainPages(), false)},
        {"menu/kvt4ingamemenu.mgm", Package("KVT4InGameMenu", InGamePages(), false)},
        {"menu/fonts/kvtfont.mft", Font()},
        {"menu/textures/panel.tga", SolidTga(4, 4, 0xC0203040u)},
        {"menu/textures/button.tga", SolidTga(4, 4, 0xFFFFFFFFu)},
        {"menu/textures/cursor.tga", SolidTga(2, 2, 0xFFFFFFFFu)},
    };
    // The load and save pages show the picture of a save's save point,
    // "sp_%02u.dds" of its code less one: one for every code below 100 (the
    // sample's save points have such codes), each of a shade of its own.
    for (uint32_t picture = 0; picture < 100; ++picture)
    {
        // The longest path, the one ending in sp_99.dds, takes 33 characters and its terminating
        // zero, so it fits. These pictures lie under texture, not under textures like the menu's
        // own.
        char name[48];
        std::snprintf(name, sizeof name, "menu/texture/savepoints/sp_%02u.dds", picture);
        // Runs from 80 to 179, so neither it nor 255 less it leaves a byte's range, and no two
        // pictures have the same colour.
        const uint8_t shade = static_cast<uint8_t>(80 + picture);
        Bytes texels;
        for (int i = 0; i < 8 * 8; ++i)
            texels.insert(texels.end(), {shade, static_cast<uint8_t>(255 - shade), 160, 255});
        entries.push_back({name, DdsImage(8, 8, texels)});
    }
    return entries;
}

// Returns the texts as sections of key=value lines ended by carriage return and line feed. The
// pages' sections come first, then the front end's own and at last those of OptionsTexts. Each
// block opens with a line end of its own, so that blocks can be joined in any order.
std::string SampleMenuTexts()
{
    std::string text;
    for (const auto* pages : {&CommonPages(), &MainPages(), &InGamePages()})
        for (const PageDesc& p : *pages)
        {
            text += std::string("\r\n[") + p.Name + "]\r\n";
            if (p.Title[0])
                text += std::string("Title=") + p.Title + "\r\n";
            // Buttons without a caption get no line instead of an empty one.
            for (const auto& b : p.Buttons)
                if (b.second[0])
                    text += std::string(b.first) + "=" + b.second + "\r\n";
            // Only check boxes get a caption line here. The names of texts, sliders, lists and
            // images are left out, as the tables hold no words for them.
            for (const auto& w : p.Widgets)
                if (std::string(w.first) == "check")
                    text += std::string(w.second) + "=" + CheckCaption(w.second) + "\r\n";
        }
    // The front end's own texts: play times, the new-save row, the profile
    // page's Back or Quit, the level names and the questions it asks.
    text += "\r\n[P_LoadSavedGame]\r\nSaveTime=%dh%02d\r\n";
    // Opens P_SaveGame a second time, as the lines around it do with their pages, and adds only
    // keys that the loop did not write. The format %dh%02d is stored as it is; one hour and five
    // minutes would read 1h05.
    text += "\r\n[P_SaveGame]\r\nSaveTime=%dh%02d\r\nEmptySlot=New save\r\n";
    text += "\r\n[P_CreateProfile]\r\nQuit=Quit\r\n";
    text += "\r\n[MapNames]\r\n";
    // Writes 126 names, with the number padded to three digits in the key but not in the words:
    // SL_007=Level 7, SL_042=Level 42, SL_125=Level 125.
    for (int level = 0; level <= 125; ++level)
        text += "SL_" + std::string(level < 10 ? "00" : level < 100 ? "0" : "") + std::to_string(level) + "=Level " +
                std::to_string(level) + "\r\n";
    static const std::pair<const char*, const char*> c_Questions[] = {
        {"ConfirmQuit", "Quit the game?"},
        {"ConfirmProfileDelete", "Delete the profile {0} and its saved games?"},
        {"ProfileLoadError", "The profile could not be read: it plays with the default options."},
        {"ProfileEmptyName", "Type a name for the profile."},
        {"ProfileInvalidName", "A profile's name holds only letters A to Z and digits."},
        {"ProfileAlreadyExists", "A profile of that name exists already."},
        {"ProfileReservedName", "That name cannot be a profile's."},
        {"ProfileCreationFailed", "The profile could not be made."},
        {"ConfirmInGameQuit", "Leave for the main menu? What was not saved is lost."},
        {"ConfirmGameOverQuit", "Leave for the main menu?"},
        {"SaveAbortConfirm", "Go on without saving?"},
        {"SaveDeleteConfirm", "Delete this saved game?"},
        {"SaveOverwriteConfirm", "Save over this saved game?"},
    };
    // Every question gets all three answers, whichever box shows it, so the table needs no button
    // letters like those in OptionsTexts.
    for (const auto& [question, words] : c_Questions)
        text += std::string("\r\n[") + question + "]\r\nText=" + words + "\r\nYes=Yes\r\nNo=No\r\nOK=OK\r\n";
    // The front end's own boxes after loading and saving.
    text += "\r\n[LoadFailed_InvalidData]\r\nText=The saved game is damaged.\r\nOK=OK\r\n"
            "\r\n[LoadFailed_ReadFailed]\r\nText=The saved game could not be read.\r\nOK=OK\r\n"
            "\r\n[SaveFailed_ReadOnly]\r\nText=The save folder is read-only.\r\nOK=OK\r\n"
            "\r\n[SaveFailed_WriteFailed]\r\nText=The game could not be saved.\r\nOK=OK\r\n"
            "\r\n[SaveSucceded]\r\nText=Game saved.\r\n";
    return text + OptionsTexts();
}
} // namespace fix
