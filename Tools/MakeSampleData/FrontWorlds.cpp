// The boot world (the first map the game state asks for): the boot object
// blacks the screen, builds the message-box pages, checks the save medium,
// plays the start-up movies in turn and asks for the title map. The title
// world (that map): the title object's pages over the Training level, which
// "New game" starts. The credits world: the credits object rolls its bank
// of texts up the screen and goes back to the title map. The title's texts
// are the sample's global bank of the main menu.
#include "FrontWorlds.h"

#include "BootVars.h"
#include "CreditsVars.h"
#include "FlowModelsKeys.h"
#include "GameFlowManagers.h"
#include "MenusKeys.h"
#include "MenusVars.h"
#include "SampleFrontWorlds.h"
#include "SampleTraining.h"
#include "TrainingHintYard.h"
#include "ScriptVarsWriter.h"
#include "TitleMenuVars.h"

#include <string>
#include <vector>

namespace
{
constexpr uint32_t kBootObject = 0x0E048001;
constexpr uint32_t kBootKeys = 0x0E048010;
constexpr uint32_t kCreditsWorld = 0x0E048101;
constexpr uint32_t kCreditsObject = 0x0E048102;
constexpr uint32_t kCreditsKeys = 0x0E048110;
constexpr uint32_t kTitleObject = 0x0E048201;
constexpr uint32_t kTitleKeys = 0x0E048210;

// The legend texts the box pages take as text variables, and their answer line.
std::vector<std::string> LegendTexts()
{
    return {"Accept", "Back", "Up", "Down", "Left", "Right", "Pause", "", "Choose an answer"};
}

// A heading after an empty line: short, so the roll ends soon.
std::vector<std::string> CreditTexts()
{
    return {"Credits", "", "Made by", "the sample team"};
}

fix::TrainingScript Scripted(uint32_t key, fix::VarsFile vars, std::vector<uint32_t> functions)
{
    fix::TrainingScript s;
    s.ObjectKey = key;
    s.Vars = std::move(vars);
    s.Vars.WithCallbacks = true;
    s.FunctionKeys = std::move(functions);
    return s;
}

void Set(fix::VarsFile& vars, const char* name, std::vector<uint32_t> words)
{
    for (fix::VarFile& v : vars.Vars)
        if (v.Name == name)
            v.Words = words;
}
} // namespace

void AddFrontWorlds(fix::BigFileWriter& writer, fix::UniverseFiles& universe)
{
    // The boot object: the black screen at its start, the box pages once
    // the world stands, then the save checks on track 0 up to the movies.
    fix::TrainingScript boot = Scripted(kBootObject, fix::VarsFileOf(Boot_Vars), SCR_OfcKeys(Menus_KeyList()));
    boot.Vars.CallbackKeys = {0, 0, 0, 0, Menus_C_Key_Boot_BlackScreen, Menus_C_Key_Boot_MessageBoxPages};
    boot.Vars.TrackKeys[0] = Menus_C_Key_Boot_SaveStatusCheck;
    fix::FrontWorld bootWorld;
    static_assert(kBootList == GameFlow_C_FirstMap);
    bootWorld.ListKey = kBootList;
    bootWorld.WorldKey = kBootWorld;
    bootWorld.Name = "Boot";
    bootWorld.SharedWorlds = {fix::kTrainingWorld};
    bootWorld.KeyBase = kBootKeys;
    bootWorld.Plain = {{Menus_C_BoxOwnerKey}};
    bootWorld.Scripts = {boot};
    bootWorld.TextBanks = {{Menus_C_LegendBank, LegendTexts()}};
    fix::AddFrontWorld(writer, universe, bootWorld);

    // The title object: its pages built at its start (after the in-game
    // menu's), the main ones and the fade-in on track 2.
    fix::TrainingScript title =
        Scripted(kTitleObject, fix::VarsFileOf(TitleMenu_Vars), SCR_OfcKeys(Menus_KeyList()));
    title.Vars.CallbackKeys = {0, 0, 0, 0, 0, Menus_C_Key_TitleMenu_BuildPages};
    title.Vars.TrackKeys[2] = Menus_C_Key_TitleMenu_Start;
    Set(title.Vars, "mt_TitleText", {Menus_C_TitleBank, 0});
    title.StatusFlags = 0x08000000; // never excluded: the pause leaves it running
    fix::FrontWorld titleWorld;
    titleWorld.ListKey = GameFlow_C_TitleMap;
    titleWorld.WorldKey = kTitleWorld;
    titleWorld.Name = "Title";
    titleWorld.SharedWorlds = {fix::kTrainingWorld};
    // The level's own sky behind it: the title is shown over the level.
    titleWorld.BackgroundColour = 0xFF202830;
    titleWorld.KeyBase = kTitleKeys;
    titleWorld.Scripts = {title};
    fix::AddFrontWorld(writer, universe, titleWorld);

    // The credits object: its bank at set-up (5), the world frozen at start
    // (4), the roll on track 0. The freeze comes once the Training world's
    // objects have started: the camera it parks must already be the view's
    // camera (a camera deactivated before its start never becomes it, and
    // the view would keep showing the level from where the last map left it).
    fix::TrainingScript credits =
        Scripted(kCreditsObject, fix::VarsFileOf(Credits_Vars), SCR_OfcKeys(FlowModels_KeyList()));
    credits.Vars.CallbackKeys = {0, 0, 0, 0, FlowModels_C_Key_CreditsRoll_Freeze, FlowModels_C_Key_CreditsRoll_SetUp};
    credits.Vars.TrackKeys[0] = FlowModels_C_Key_CreditsRoll_Scroll;
    fix::FrontWorld creditsWorld;
    // The title's credits commands ask for this map.
    static_assert(kCreditsList == TitleMenu_C_TitleWorld);
    creditsWorld.ListKey = kCreditsList;
    creditsWorld.WorldKey = kCreditsWorld;
    creditsWorld.Name = "Credits";
    creditsWorld.SharedWorlds = {fix::kTrainingWorld};
    creditsWorld.KeyBase = kCreditsKeys;
    creditsWorld.Scripts = {credits};
    creditsWorld.TextBanks = {{Credits_C_TextBank, CreditTexts()}};
    // The hint's font, drawn from the menus' typeface: the lines can be read.
    creditsWorld.LetterMaterial = fix::kTrainingHintFontMaterial;
    fix::AddFrontWorld(writer, universe, creditsWorld);
}
