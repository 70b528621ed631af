// The camera bench's zones and the doubles its tests read.
#include "CameraBench.h"

#include "CameraProcs.h"
#include "CombatManager.h"
#include "WORstruct.h"
#include "base/memory/Allocator.h"

// Answers the camera's questions about slow motion, hero power and the active zone from
// CameraDoubles, whatever object is passed, so a test sets the answer beforehand. The bench
// methods build the data around it: zones under successive keys, boxes for them and view 0 of the
// world. GiveView and DropView form a pair, and DropView has to run while the bench's world still
// exists.
int32_t fn_bIsSlowMotionActive(OBJ_tdst_GameObject*)
{
    return CameraDoubles::CombatSlowMotion;
}

int32_t fn_bIsHeroPowerActive(OBJ_tdst_GameObject*)
{
    return CameraDoubles::HeroPower;
}

void fno_GetCameraZone(OBJ_tdst_GameObject*, OBJ_tdst_GameObject** out)
{
    *out = CameraDoubles::ActiveZone;
}

void CameraBench::GiveBox(OBJ_tdst_GameObject* object, float halfSize, MATH_tdst_Vector at)
{
    OBJ_pst_GetGlobalMatrix(object)->st_T = at;
    object->pst_BV = static_cast<OBJ_tdst_BV*>(Allocator::MallocOrThrow(nok::GetMainAllocator(), sizeof(OBJ_tdst_BV)));
    *object->pst_BV = OBJ_tdst_BV{};
    object->pst_BV->st_Min = {-halfSize, -halfSize, -halfSize};
    object->pst_BV->st_Max = {halfSize, halfSize, halfSize};
}

OBJ_tdst_GameObject* CameraBench::Zone(int32_t type, float halfSize, MATH_tdst_Vector at)
{
    OBJ_tdst_GameObject* zone = m_Bench->Object(m_NextZoneKey++, Zone_Vars);
    ZoneVar<int32_t>(zone, "mi_ZoneType") = type;
    // Without a half size the zone has no box and the position is ignored.
    if (halfSize > 0.0f)
        GiveBox(zone, halfSize, at);
    return zone;
}

void CameraBench::GiveView()
{
    WOR_tdst_World* world = m_Bench->World();
    world->pst_View =
        static_cast<WOR_tdst_View*>(Allocator::MallocOrThrow(nok::GetMainAllocator(), sizeof(WOR_tdst_View)));
    *world->pst_View = WOR_tdst_View{};
    world->ul_NbViews = 1;
}

void CameraBench::DropView()
{
    WOR_tdst_World* world = m_Bench->World();
    nok::Free(world->pst_View.Get());
    world->pst_View = nullptr;
    world->ul_NbViews = 0;
}
