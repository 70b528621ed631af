// The CAM_Manager's scan of its zone table for the actor the camera follows.
#include "AIlog.h"
#include "CamManagerProcs.h"
#include "CamManagerVars.h"
#include "CameraZoneChoice.h"
#include "CameraZonePrivate.h"
#include "CameraZoneProcs.h"
#include "SCRguard.h"

#include <algorithm>

namespace
{
// The rows the scan reads, found once at compile time.
constexpr const SCR_tdst_Var& VarActor = CamManager_Var("mo_CurrentActor");
constexpr const SCR_tdst_Var& VarCamera = CamManager_Var("mo_Camera");
constexpr const SCR_tdst_Var& VarZones = CamManager_Var("mk_Zones");
constexpr const SCR_tdst_Var& VarCount = CamManager_Var("mi_ZoneCount");
constexpr const SCR_tdst_Var& VarCursor = CamManager_Var("mi_ZoneCursor");
constexpr const SCR_tdst_Var& VarSelected = CamManager_Var("mi_SelectedZone");

// Resolves actor codes as well as objects; i picks the element in an array row such as the zone
// table.
OBJ_tdst_GameObject* ObjectAt(char* vars, const SCR_tdst_Var& row, uint32_t i = 0)
{
    return AI_ActorCodeToObject(SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(vars, row, i)->Get());
}
} // namespace

// Walks the table from the cursor and queues the zones that contain the actor, leaving out those
// the camera's current zone excludes. The free-camera fallback runs only if nothing was queued.
void fn_ScanZones(OBJ_tdst_GameObject* manager, int32_t afterRewind)
{
    SCR_tdst_ProcGuard guard(manager);
    if (!guard)
        return;
    char* v = guard.Vars();
    OBJ_tdst_GameObject* actor = ObjectAt(v, VarActor);
    OBJ_tdst_GameObject* camera = ObjectAt(v, VarCamera);
    // The count comes from data: never past the table.
    const int32_t count = std::clamp(*SCR_pVar<int32_t>(v, VarCount), 0, CamManager_C_MaxZones);
    // A reference, so the manager's own variable follows the loop's progress.
    int32_t& cursor = *SCR_pVar<int32_t>(v, VarCursor);
    // With 5 zones, a cursor of 3 skips entries 0 to 2 in this call, while a cursor of 7 or -1
    // starts at 0.
    const int32_t start = cursor >= 0 && cursor < count ? cursor : 0;
    bool queued = false;
    auto queue = [&](OBJ_tdst_GameObject* zone)
    {
        // Only a zone the camera really took counts; one refused leaves the rewind fallback open.
        int32_t added = 0;
        fn_QueueZone(camera, &added, zone);
        queued = queued || added != 0;
    };
    // Without an actor no zone is tested, yet the code after the loop still runs.
    for (int32_t k = start; actor && k < count; k++)
    {
        cursor = k;
        OBJ_tdst_GameObject* zone = ObjectAt(v, VarZones, static_cast<uint32_t>(k));
        if (!zone || !CameraZone_b_Contains(zone, actor))
            continue;
        int32_t& selected = *SCR_pVar<int32_t>(v, VarSelected);
        // The first containing zone fills an empty selection and is queued without the exclusion
        // test. From then on the selection is no longer -1, so later zones take the checked way
        // below.
        if (selected == -1)
        {
            selected = k;
            queue(zone);
            continue;
        }
        if (!camera)
            continue;
        OBJ_tdst_GameObject* current = nullptr;
        fno_GetCameraZone(camera, &current);
        // Stays 0 when the camera has no zone or is already in this one, so a zone is never asked
        // whether it excludes itself.
        int32_t excluded = 0;
        if (current && current != zone)
            fnb_IsExcludedZone(current, &excluded, zone);
        if (!excluded)
            queue(zone);
    }
    // The next scan starts from the first entry again.
    cursor = 0;
    if (queued || !afterRewind)
        return;
    OBJ_tdst_GameObject* freecam = nullptr;
    fno_GetFirstFreecamZone(manager, &freecam);
    if (!freecam)
    {
        EmptyRoutine("==> CamWarning: Cannot find any Freecam zone to return after a rewind, camera may stall <==");
        return;
    }
    queue(freecam);
}
