// The save-point vision trigger's steps that reach other models.
#include "VisionTrigger.h"

#include "AIlog.h"
#include "GameFlowManagers.h"
#include "GameFlowPrivate.h"
#include "MenusProcs.h"
#include "OBJstruct.h"
#include "SCRguard.h"
#include "SectorProcs.h"

namespace
{
template <class T> T& Var(char* v, std::string_view name)
{
    return *SCR_pVar<T>(v, SCR_Var(VisionTrigger_Vars, name));
}
} // namespace

void fn_StartVisionSequence(OBJ_tdst_GameObject* trigger)
{
    SCR_tdst_ProcGuard guard(trigger);
    char* v = guard.Vars();
    if (!v)
        return;
    OBJ_tdst_GameObject* sector = AI_ActorCodeToObject(Var<Ptr32<OBJ_tdst_GameObject>>(v, "mo_Checkpoint"));
    if (!sector)
        return;
    if (sector->pst_World.Get() != guard.pst_Object->pst_World.Get())
        EmptyRoutine("AI Error: The Checkpoint in the vision is not part of the same world as the SornVision");
    fn_ReplaySectorAction(sector);
}

void fn_RequestVisionSave(OBJ_tdst_GameObject* trigger)
{
    SCR_tdst_ProcGuard guard(trigger);
    char* v = guard.Vars();
    if (!v)
        return;
    fn_SavegameRequest(GF_pst_Object(GameFlow_C_GlobalKey));
    SaveGameMessageBox(GF_pst_Object(GameFlow_C_InGameMenuKey), Var<int32_t>(v, "mi_SavePointGroup"),
                       Var<int32_t>(v, "mi_SavePointNumber"));
}
