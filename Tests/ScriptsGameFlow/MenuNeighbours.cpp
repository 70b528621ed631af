// Recording stand-ins of the in-game menu's and the map change's procedures:
// these tests read the calls the game-state and Global routines make.
#include "AIhook.h"
#include "GameFlowManagers.h"
#include "MenusProcs.h"

void fn_ChangeMap(OBJ_tdst_GameObject* global, int32_t map, int32_t checkpoint)
{
    AI_ReportBuiltin("fn_ChangeMap", global, {double(map), double(checkpoint)});
}

void fn_ChangeMapDefaultEntry(OBJ_tdst_GameObject* global, int32_t map)
{
    AI_ReportBuiltin("fn_ChangeMapDefaultEntry", global, {double(map)});
}

void fn_OpenInGameMenu(OBJ_tdst_GameObject* menu)
{
    AI_ReportBuiltin("fn_OpenInGameMenu", menu, {});
}

void SaveGameMessageBox(OBJ_tdst_GameObject* menu, int32_t group, int32_t number)
{
    AI_ReportBuiltin("SaveGameMessageBox", menu, {double(group), double(number)});
}
