// A recording stand-in of the in-game menu's opening: these tests read the
// call the hero makes on his pause key, or at his death with an empty recorder.
#include "AIhook.h"
#include "GameFlowManagers.h"

void fn_OpenInGameMenu(OBJ_tdst_GameObject* menu)
{
    AI_ReportBuiltin("fn_OpenInGameMenu", menu, {});
}
