#include "SampleMenus.h"

#include "MenuPackageWriter.h"
#include "PixmapFontWriter.h"
#include "TextureWriter.h"

#include <cstdint>
#include <cstring>
#include <utility>

namespace fix
{
namespace
{
struct PageDesc
{
    const char* Name;
    const char* Title;
    // Buttons: element name and caption.
    std::vector<std::pair<const char*, const char*>> Buttons;
    // "list", "savelist" (rows with "Caption", "Time" and "Pct"), "edit",
    // "text", "image" or "slider" element names placed above the buttons.
    std::vector<std::pair<const char*, const char*>> Widgets;
};

const char* const c_Common = "KVT4Common";

// Block glyphs: every printable character an 8 x 12 box, 10 apart.
std::vector<uint8_t> Font()
{
    PixmapFont f = MonospacedFont("KVTFont", 16, 10);
    for (PixmapGlyph& g : f.Glyphs)
    {
        g.Width = 8;
        g.Height = 12;
        g.OffsetY = 12;
        g.U1 = g.V1 = 1.0f;
    }
    f.Glyphs[0].Width = f.Glyphs[0].Height = 0; // the space
    f.AlphaWidth = 8;
    f.AlphaHeight = 12;
    f.Alpha.assign(8 * 12, 255);
    return WritePixmapFont(f);
}

MgmTag Material(const char* name, const char* file, int size)
{
    const std::string n = std::to_string(size);
    return MgmNode("MATERIAL", {MgmLeaf("NAME", name),
                                MgmNode("STAGE", {MgmLeaf("BLENDOP", "2"), MgmLeaf("FILE", file),
                                                  MgmLeaf("REGION", "0 0 " + n + " " + n)})});
}

std::vector<MgmTag> Rect(int x0, int x1, int y0, int y1)
{
    return {MgmLeaf("LEFT", std::to_string(x0)), MgmLeaf("RIGHT", std::to_string(x1)),
            MgmLeaf("TOP", std::to_string(y0)), MgmLeaf("BOTTOM", std::to_string(y1))};
}

MgmTag Image(const char* name, const char* material, int x0, int x1, int y0, int y1, uint32_t colour)
{
    std::vector<MgmTag> key{MgmLeaf("IDX", "0"), MgmLeaf("INTERPOLATION", "None")};
    for (const char* c : {"COLOR1", "COLOR2", "COLOR3", "COLOR4"})
        key.push_back(MgmLeaf(c, std::to_string(colour)));
    for (MgmTag& t : Rect(x0, x1, y0, y1))
        key.push_back(std::move(t));
    return MgmElement("IMAGE", name, {MgmNode("KEYFRAME", std::move(key))}, {MgmLeaf("MATERIAL", material)});
}

MgmTag Text(const char* name, int x0, int x1, int y0, int y1, int height, const char* alignment = "Left")
{
    std::vector<MgmTag> key{MgmLeaf("IDX", "0"), MgmLeaf("INTERPOLATION", "None"),
                            MgmLeaf("COLOR", "255 255 255 255"), MgmLeaf("SHADOWCOLOR", "0 0 0 160"),
                            MgmLeaf("HEIGHT", std::to_string(height)), MgmLeaf("SHADOWOFFSETX", "2"),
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
    return {
        MgmArea("BUTTON", "B_Button",
                {Image("Face", "Button", 0, 200, 0, 40, 0xC0804020u), Text("Label", 10, 190, 8, 36, 24, "Center")}),
        MgmArea("BUTTON", "L_Row", {Image("Face", "Panel", 0, 300, 0, 30, 0x80FFFFFFu), Text("Label", 8, 292, 4, 28, 20)}),
        MgmArea("BUTTON", "L_SaveRow",
                {Image("Face", "Panel", 0, 300, 0, 30, 0x80FFFFFFu), Text("Caption", 8, 160, 4, 28, 20),
                 Text("Time", 164, 240, 4, 28, 20), Text("Pct", 244, 292, 4, 28, 20)}),
        MgmArea("AREA", "S_Track", {Image("Surface", "Panel", 0, 200, 0, 12, 0xFFFFFFFFu)}),
        MgmArea("AREA", "S_Handle", {Image("Knob", "Button", 0, 16, 0, 12, 0xFF40C0FFu)}),
        MgmArea("AREA", "E_Field", {Image("Back", "Panel", 0, 240, 0, 36, 0xFFFFFFFFu), Text("Text", 8, 232, 6, 32, 22)}),
        MgmArea("AREA", "E_Caret", {Image("Bar", "Button", 0, 2, 0, 24, 0xFFFFFFFFu)}),
    };
}

MgmTag Page(const PageDesc& desc, const char* templates)
{
    // Message boxes: a dark panel, a one-line body the front end centres
    // (x 310-330, centre-aligned), the timed box's countdown line, and the
    // buttons side by side.
    const bool box = std::strncmp(desc.Name, "P_MessageBox", 12) == 0;
    std::vector<MgmTag> elements;
    if (box)
    {
        elements = {Image("BlackRectangle", "Panel", 160, 480, 180, 300, 0xE0000000u),
                    Text("Text", 310, 330, 200, 230, 24, "Center")};
        if (std::strcmp(desc.Name, "P_MessageBoxYNTimed") == 0)
            elements.push_back(Text("Line4", 310, 330, 240, 264, 20, "Center"));
    }
    else
        elements = {Image("Background", "Panel", 0, 640, 0, 480, 0xFFFFFFFFu),
                    Text("Title", 40, 600, 40, 80, 32, "Center")};
    auto link = [&](const char* tag, const char* area) { return MgmLink(tag, templates, area); };
    // Focus runs down the page: the widgets, then the buttons.
    std::vector<std::string> order;
    for (const auto& w : desc.Widgets)
        order.push_back(w.second);
    for (const auto& b : desc.Buttons)
        order.push_back(b.first);
    auto neighbours = [&](size_t i)
    {
        const std::string before = i > 0 ? order[i - 1] : "", after = i + 1 < order.size() ? order[i + 1] : "";
        return box ? MgmNeighbors("", "", before, after) : MgmNeighbors(before, after);
    };
    int y = 110;
    size_t i = 0;
    for (const auto& [kind, name] : desc.Widgets)
    {
        const std::string k = kind;
        if (k == "list" || k == "savelist")
        {
            elements.push_back(MgmElement("LIST", name, {MgmKeyframe(0, 170, y)},
                                          {MgmLeaf("BUTTONCOUNT", "5"),
                                           link("ITEMLINK", k == "list" ? "L_Row" : "L_SaveRow")},
                                          {neighbours(i)}));
            y += 160;
        }
        else if (k == "text")
        {
            elements.push_back(Text(name, 170, 470, y, y + 24, 20));
            y += 30;
        }
        else if (k == "image")
        {
            elements.push_back(Image(name, "Panel", 480, 620, 110, 215, 0xFFFFFFFFu));
        }
        else if (k == "edit")
        {
            elements.push_back(MgmElement("EDITBOX", name, {MgmKeyframe(0, 200, y)},
                                          {MgmLeaf("LIMIT", "10"), link("FIELDLINK", "E_Field"),
                                           link("CURSORLINK", "E_Caret")},
                                          {neighbours(i)}));
            y += 50;
        }
        else
        {
            elements.push_back(MgmElement("SLIDER", name, {MgmKeyframe(0, 220, y)},
                                          {MgmLeaf("RANGEMIN", "0"), MgmLeaf("RANGEMAX", "10"), MgmLeaf("MARGIN", "2"),
                                           MgmLeaf("ORIENTATION", "Horizontal"), link("HANDLELINK", "S_Handle"),
                                           link("SURFACELINK", "S_Track")},
                                          {neighbours(i)}));
            y += 30;
        }
        ++i;
    }
    const int boxLeft = 320 - (static_cast<int>(desc.Buttons.size()) * 210 - 10) / 2;
    for (const auto& b : desc.Buttons)
    {
        const int x = box ? boxLeft + 210 * static_cast<int>(i - desc.Widgets.size()) : 220;
        elements.push_back(MgmElement("BUTTONINST", b.first, {MgmKeyframe(0, x, y)},
                                      {MgmLeaf("LABEL", b.second), link("LINK", "B_Button")},
                                      {neighbours(i), MgmLeaf("DEFAULT", i == desc.Widgets.size() ? "1" : "0")}));
        if (!box)
            y += 48;
        ++i;
    }
    return MgmArea("PAGE", desc.Name, std::move(elements));
}

const std::vector<PageDesc>& CommonPages()
{
    static const std::vector<PageDesc> pages = {
        {"P_SoundsMenu", "Sound", {{"DefaultSettings", "Defaults"}, {"Back", "Back"}},
         {{"slider", "VoicesSlider"}, {"slider", "EffectsSlider"}}},
        {"P_VideoMenu", "Video", {{"Advanced", "Advanced"}, {"DefaultSettings", "Defaults"}, {"Back", "Back"}},
         {{"slider", "FrequencySlider"}}},
        {"P_ControlsMenu", "Controls", {{"Keyboard", "Keyboard"}, {"Gamepad", "Gamepad"}, {"Back", "Back"}},
         {{"slider", "MouseSlider"}}},
        {"P_Options", "Options",
         {{"Sounds", "Sound"}, {"Video", "Video"}, {"Controls", "Controls"}, {"Game", "Game"}, {"Back", "Back"}},
         {}},
        {"P_MessageBoxOK", "", {{"OK", "OK"}}, {}},
        {"P_MessageBoxYN", "", {{"Yes", "Yes"}, {"No", "No"}}, {}},
        {"P_MessageBoxYNTimed", "", {{"Yes", "Yes"}, {"No", "No"}}, {}},
        {"P_VideoAdvanced", "Advanced video", {{"DefaultSettings", "Defaults"}, {"Back", "Back"}}, {}},
        {"P_GameOptions", "Game options", {{"TutorialsOn", "Tutorials on"}, {"TutorialsOff", "Tutorials off"}, {"Back", "Back"}},
         {}},
        {"P_MessageBoxYNC", "", {{"Yes", "Yes"}, {"No", "No"}, {"Cancel", "Cancel"}}, {}},
        {"P_MessageBoxInfo", "", {}, {}},
    };
    return pages;
}

const std::vector<PageDesc>& MainPages()
{
    static const std::vector<PageDesc> pages = {
        {"P_MainMenu", "Main menu",
         {{"NewGame", "New game"},
          {"LoadGame", "Load game"},
          {"Options", "Options"},
          {"Credits", "Credits"},
          {"SpecialLoad", "Levels"},
          {"Back", "Profiles"},
          {"Quit", "Quit"}},
         {}},
        {"P_CreateProfile", "New profile", {{"Create", "Create"}, {"Back", "Back"}}, {{"edit", "ProfileName"}}},
        {"P_ProfileMenu", "Profiles", {{"CreateNew", "New"}, {"Select", "Select"}, {"Delete", "Delete"}, {"Quit", "Quit"}},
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

std::vector<uint8_t> Package(const char* name, const std::vector<PageDesc>& pages, bool common)
{
    std::vector<MgmTag> areas;
    if (common)
    {
        areas = Templates();
        areas.push_back(
            MgmArea("CURSOR", "C_Default", {Image("Arrow", "Cursor", 0, 12, 0, 18, 0xFFFFFFFFu)},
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
    const std::string text =
        WriteMenuPackage(MgmPackage(name, "4.5", std::move(materials), std::move(areas),
                                    {MgmNode("FONTS", {MgmNode("Pixmap", {MgmLeaf("NAME", "KVTFont")})})}, {},
                                    "640 480"));
    return {text.begin(), text.end()};
}
} // namespace

std::vector<ArchiveEntry> SampleMenuEntries()
{
    return {
        {"menu/kvt4common.mgm", Package(c_Common, CommonPages(), true)},
        {"menu/kvt4mainmenu.mgm", Package("KVT4MainMenu", MainPages(), false)},
        {"menu/kvt4ingamemenu.mgm", Package("KVT4InGameMenu", InGamePages(), false)},
        {"menu/fonts/kvtfont.mft", Font()},
        {"menu/textures/panel.tga", SolidTga(4, 4, 0xC0203040u)},
        {"menu/textures/button.tga", SolidTga(4, 4, 0xFFFFFFFFu)},
        {"menu/textures/cursor.tga", SolidTga(2, 2, 0xFFFFFFFFu)},
    };
}

std::string SampleMenuTexts()
{
    std::string text;
    for (const auto* pages : {&CommonPages(), &MainPages(), &InGamePages()})
        for (const PageDesc& p : *pages)
        {
            text += std::string("\r\n[") + p.Name + "]\r\n";
            if (p.Title[0])
                text += std::string("Title=") + p.Title + "\r\n";
            for (const auto& b : p.Buttons)
                if (b.second[0])
                    text += std::string(b.first) + "=" + b.second + "\r\n";
        }
    // The front end's own texts: play times, the new-save row, the profile
    // page's Back or Quit, the level names and the questions it asks.
    text += "\r\n[P_LoadSavedGame]\r\nSaveTime=%dh%02d\r\n";
    text += "\r\n[P_SaveGame]\r\nSaveTime=%dh%02d\r\nEmptySlot=New save\r\n";
    text += "\r\n[P_CreateProfile]\r\nQuit=Quit\r\n";
    text += "\r\n[MapNames]\r\n";
    for (int level = 0; level <= 125; ++level)
        text += "SL_" + std::string(level < 10 ? "00" : level < 100 ? "0" : "") + std::to_string(level) + "=Level " +
                std::to_string(level) + "\r\n";
    for (const char* question :
         {"ConfirmQuit", "ConfirmProfileDelete", "ProfileLoadError", "ProfileEmptyName", "ProfileInvalidName",
          "ProfileAlreadyExists", "ProfileReservedName", "ProfileCreationFailed", "ConfirmInGameQuit",
          "ConfirmGameOverQuit", "SaveAbortConfirm", "SaveDeleteConfirm", "SaveOverwriteConfirm"})
        text += std::string("\r\n[") + question + "]\r\nText=" + question + "\r\nYes=Yes\r\nNo=No\r\nOK=OK\r\n";
    // The front end's own boxes after loading and saving.
    text += "\r\n[LoadFailed_InvalidData]\r\nText=The saved game is damaged.\r\nOK=OK\r\n"
            "\r\n[LoadFailed_ReadFailed]\r\nText=The saved game could not be read.\r\nOK=OK\r\n"
            "\r\n[SaveFailed_ReadOnly]\r\nText=The save folder is read-only.\r\nOK=OK\r\n"
            "\r\n[SaveFailed_WriteFailed]\r\nText=The game could not be saved.\r\nOK=OK\r\n"
            "\r\n[SaveSucceded]\r\nText=Game saved.\r\n";
    return text;
}
} // namespace fix
