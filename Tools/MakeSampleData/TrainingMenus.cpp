// The in-game menu object of the Training list: its model's variables from
// the Menus table, its pages built at set-up, its start on track 2.
#include "TrainingScripts.h"

#include "GameFlowManagers.h"
#include "MenusKeys.h"
#include "MenusVars.h"
#include "ScriptVarsWriter.h"

namespace
{
// The pause that holds the game leaves the menu object active.
constexpr uint32_t kNeverExcluded = 0x08000000;
} // namespace

fix::TrainingScript TrainingMenu()
{
    fix::TrainingScript menu;
    menu.ObjectKey = GameFlow_C_InGameMenuKey;
    menu.Vars = fix::VarsFileOf(Menus_Vars);
    menu.Vars.WithCallbacks = true;
    menu.Vars.CallbackKeys = {0, 0, 0, 0, 0, Menus_C_Key_Menus_Build};
    menu.Vars.TrackKeys[2] = Menus_C_Key_Menus_Start;
    menu.FunctionKeys = SCR_OfcKeys(Menus_KeyList());
    menu.Volume = true;
    menu.Centre = {0.0f, 20.0f, -20.0f};
    menu.Half = {0.1f, 0.1f, 0.1f};
    menu.StatusFlags = kNeverExcluded;
    return menu;
}
