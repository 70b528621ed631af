// The working record that the collision passes of a world frame share: the
// pair and zone under test, the zone geometry, the report counters and the
// objects to test again. Main thread only; never used by two passes at once.
#pragma once

#include <cstdint>

#include "COLstruct.h"
#include "Math/MATHstruct.h"

// Room for every object a broad phase can hold, so that no touched object
// goes untested.
inline constexpr uint32_t COL_C_TouchedCapacity = 512;

struct COL_tdst_Context
{
    int32_t l_NbReports; // kept equal to the world's report count
    WOR_tdst_World* pst_World;
    OBJ_tdst_GameObject* pst_A;
    COL_tdst_DetectionZone* pst_Zone;
    COL_tdst_DetectionZoneSet* pst_ZoneSet;
    Ptr32<COL_tdst_DetectionZone>* ppst_Slots;
    MATH_tdst_Matrix* pst_PrevMatrix;
    MATH_tdst_Matrix* pst_CurMatrix;
    // Zone geometry, in B's axes relative to B's position, without B's scale.
    MATH_tdst_Vector st_LocalSpeed;
    MATH_tdst_Vector st_CenterNow;
    MATH_tdst_Vector st_CenterBefore;
    MATH_tdst_Vector st_Midpoint;
    float f_SweptRadius;
    float f_Radius;
    MATH_tdst_Vector st_Motion;
    MATH_tdst_Vector st_MotionDir;
    OBJ_tdst_GameObject* pst_B;
    COL_tdst_ColMap* pst_ColMap;
    COL_tdst_Cob* pst_Cob;
    COL_tdst_MeshElement* pst_Element;
    COL_tdst_MeshTriangle* pst_Triangle;
    MATH_tdst_Matrix* pst_BMatrix;
    MATH_tdst_Matrix st_BInverse;
    float f_GroundSlope; // cosine limit between ground and wall
    MATH_tdst_Vector st_ObjectUp;
    const MATH_tdst_Vector* pst_Up;
    OBJ_tdst_GameObject* apst_Touched[COL_C_TouchedCapacity];
    uint16_t uw_NbTouched;
    int32_t l_FirstReport;
    int32_t l_IterationRange; // 1 while re-solving: sifting starts at the first report
};

extern COL_tdst_Context COL_gst_Context;
// Set only while the sixth re-solve iteration runs.
extern int32_t COL_gi_LastIteration;
extern const MATH_tdst_Vector COL_gst_WorldUp;

void COL_Context_SetPair(COL_tdst_Context* context, OBJ_tdst_GameObject* a, OBJ_tdst_GameObject* b);
// The active-mask bit of the first zone id naming the slot; 0 when none does.
int32_t COL_ZoneSet_IsZoneActive(const COL_tdst_DetectionZoneSet* set, uint32_t slot);
// 1 when added; 0 when the list is full or already holds the object (then
// only the reason bits are set).
int32_t COL_Context_AddTouchedObject(COL_tdst_Context* context, OBJ_tdst_GameObject* object, uint16_t reasons);

// The collision parts of an object, null when it has none.
COL_tdst_DetectionZoneSet* COL_pst_GetZoneSet(const OBJ_tdst_GameObject* object);
COL_tdst_ColMap* COL_pst_GetColMap(const OBJ_tdst_GameObject* object);
DYN_tdst_Dyna* COL_pst_GetDyna(const OBJ_tdst_GameObject* object);
