// Collision-map cob and box-motion built-ins: the active cobs of a collision
// map, and the pushable boxes that slide along guiding edges, tip over,
// settle on a face and turn their edges with them.
#include "AIfunctions.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_list.h"
#include "COLcontext.h"
#include "COLlineevt.h"
#include "COLstruct.h"
#include "DYNboxtip.h"
#include "DYNstruct.h"
#include "Math/MATHmatrix.h"
#include "OBJhierarchy.h"
#include "OBJstruct.h"

namespace
{
constexpr uint32_t c_ul_Tolerance = 0x38D1B717; // 0.0001

DYN_tdst_Rotation* Rotation(const OBJ_tdst_GameObject* o)
{
    const DYN_tdst_Dyna* d = AI_COLGetDynamics(o);
    return d && (d->ul_Flags & DYN_C_Rotation) ? d->pst_Rotation.Get() : nullptr;
}

COL_tdst_ColMap* Map(const OBJ_tdst_GameObject* o)
{
    return COL_pst_GetColMap(o);
}
} // namespace

DYN_tdst_Dyna* AI_COLGetDynamics(const OBJ_tdst_GameObject* object)
{
    return object && object->pst_Base ? object->pst_Base->pst_Dyna.Get() : nullptr;
}

// Still: where the zone set saw it before the last dynamics pass, and not
// turning.
int32_t AI_COLObjectIsStill(OBJ_tdst_GameObject* object)
{
    const COL_tdst_ObjectCollision* col = object->pst_Extended ? object->pst_Extended->pst_Col.Get() : nullptr;
    const COL_tdst_DetectionZoneSet* set = col ? col->pst_Zones.Get() : nullptr;
    if (!set)
        return 1;
    if (const MATH_tdst_Matrix* previous = set->pst_PreviousMatrix)
        if (!AI_DYNVectorsEqual(&previous->st_T, &OBJ_pst_GetGlobalMatrix(object)->st_T, c_ul_Tolerance))
            return 0;
    if (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Dyna)
        if (const DYN_tdst_Rotation* r = Rotation(object))
        {
            const MATH_tdst_Vector& l = r->st_AngularMomentum;
            if (l.x != 0.0f || l.y != 0.0f || l.z != 0.0f)
                return 0;
        }
    return 1;
}

int32_t AI_COLBoxStep(OBJ_tdst_GameObject* object, float push, float turn)
{
    return Rotation(object) ? DYN_BoxTipStep(object, push, turn) : 0;
}

int32_t AI_COLBoxAlign(OBJ_tdst_GameObject* object)
{
    return Rotation(object) ? DYN_BoxAlign(object) : 0;
}

void AI_COLBoxReseatEdges(OBJ_tdst_GameObject* object)
{
    if (const DYN_tdst_Rotation* r = Rotation(object))
        COL_TurnLineEvtsToUpFace(object, OBJ_pst_GetGlobalMatrix(object), &r->st_CenterOfMass);
}

MATH_tdst_Vector* AI_COLBoxGetReseatOrigin(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out)
{
    const MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(object);
    const DYN_tdst_Rotation* r = Rotation(object);
    MATH_tdst_Matrix turn;
    if (r && COL_GetUpFaceTurn(m, &r->st_CenterOfMass, &turn))
        MATH_TransformPoint(out, m, &turn.st_T);
    else
        *out = m->st_T;
    return out;
}

// The box turned by the quarter or half turn that brings the face it rests
// on to the bottom of its local frame: its local Z points up again, its
// origin goes where the reseat origin says, and its edges take their loaded
// geometry, which matches that frame.
void AI_COLBoxRealign(OBJ_tdst_GameObject* object)
{
    const DYN_tdst_Rotation* r = Rotation(object);
    if (!r)
        return;
    const MATH_tdst_Matrix m = *OBJ_pst_GetGlobalMatrix(object);
    MATH_tdst_Matrix turn, seated;
    if (COL_GetUpFaceTurn(&m, &r->st_CenterOfMass, &turn))
    {
        MATH_MulMatrix(&seated, &turn, &m);
        OBJ_SetGlobalMatrix(object, &seated);
    }
    COL_RestoreLineEvts(COL_GetLineEvtList(object));
}

int32_t AI_COLGetFirstCobFlags(OBJ_tdst_GameObject* object)
{
    const COL_tdst_ColMap* map = Map(object);
    const COL_tdst_Cob* first = map && map->uc_NbCobs && map->ppst_Cobs ? map->ppst_Cobs.Get()[0].Get() : nullptr;
    return first ? first->uc_Flags : 0;
}

void AI_COLChangeActiveCobs(OBJ_tdst_GameObject* object, int32_t set, int32_t clear)
{
    if (COL_tdst_ColMap* map = Map(object))
        map->uc_ActiveMask =
            static_cast<uint8_t>(static_cast<uint32_t>(set) | (map->uc_ActiveMask & ~static_cast<uint32_t>(clear)));
}

int32_t AI_COLGetActiveCobs(OBJ_tdst_GameObject* object)
{
    const COL_tdst_ColMap* map = Map(object);
    return map ? map->uc_ActiveMask : 0;
}

AI_FUNCTIONS_COLCOB(AI_DEFINE_EVALUATOR, AI_NO_ROW)
