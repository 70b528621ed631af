// Collision reports: one contact of the world frame each, written by the
// collision passes and read by the dynamics response and the scripts.
#pragma once

#include <cstdint>

#include "COLstruct.h"
#include "Math/MATHstruct.h"
#include "WORstruct.h"

struct COL_tdst_Context;

struct COL_tdst_Report
{
    Ptr32<OBJ_tdst_GameObject> pst_A; // pushed out
    Ptr32<OBJ_tdst_GameObject> pst_B; // whose collision map was touched
    MATH_tdst_Vector st_Point;
    MATH_tdst_Vector st_Correction;
    MATH_tdst_Vector st_Normal; // from B towards A
    Ptr32<COL_tdst_GameMaterial> pst_Material;
    uint32_t ul_Flags;
    int32_t l_Triangle;
    int32_t l_Element;
    int32_t l_Extra;
};
static_assert(sizeof(COL_tdst_Report) == 64);
inline constexpr int32_t COL_C_MaxReports = 1000;

// COL_ReportFlags.
enum : uint32_t
{
    COL_C_Report_Face = 0x1,
    COL_C_Report_Edges = 0xE,
    COL_C_Report_Swept = 0x10,
    COL_C_Report_Static = 0x20,
    COL_C_Report_Ground = 0x40,
    COL_C_Report_Wall = 0x80,
    COL_C_Report_SphereCob = 0x100,
    COL_C_Report_BoxCob = 0x200,
    COL_C_Report_CylinderCob = 0x400,
    COL_C_Report_Redundant = 0x1000,
    COL_C_Report_MaterialMatch = 0x2000,
    COL_C_Report_Touching = 0x40000,
    COL_C_Report_Ceiling = 0x100000,
    COL_C_Report_ColMapPass = 0x400000,
    COL_C_Report_Ignored = 0x80000000,
};
// The report selector a query is given: flag bits the reports must match,
// or, negative for the single-report queries, a report index in its low 16
// bits.
using COL_ReportFilter = int32_t;
// Bits a report may carry only when the selector names them too.
inline constexpr uint32_t COL_C_ReportHiddenBits = 0x80063800;
// Bits of a selector that the report must carry.
inline constexpr uint32_t COL_C_ReportKindBits = 0x3FF9C7FF;

inline COL_tdst_Report* COL_pst_Reports(const WOR_tdst_World* world)
{
    return world->st_Collision.pst_Reports;
}

// Writers.
void COL_AddReport(const MATH_tdst_Vector* point, const MATH_tdst_Vector* normal, const MATH_tdst_Vector* correction,
                   int32_t extra, uint32_t flags, int32_t triangle, int32_t element, COL_tdst_Context* context);
// 1 when appended; 0 when refused or when the array is full (the report is
// then left as it was).
int32_t COL_AddMirroredReport(COL_tdst_Report* report, COL_tdst_Context* context);

// Selector matching: the all-bits rule, or the any-bit rule of the list queries.
int32_t COL_ReportMatches(uint32_t flags, COL_ReportFilter selector, int32_t anyBit);
void COL_NormalizeVector(MATH_tdst_Vector* v);

// Queries: see each one for its "none" answer.
int32_t COL_HasReport(const OBJ_tdst_GameObject* object, const WOR_tdst_World* world, COL_ReportFilter selector);
OBJ_tdst_GameObject* COL_GetReportObject(const OBJ_tdst_GameObject* object, const WOR_tdst_World* world,
                                         COL_ReportFilter selector);
const MATH_tdst_Vector* COL_GetReportPoint(const OBJ_tdst_GameObject* object, const WOR_tdst_World* world,
                                           COL_ReportFilter selector);
void COL_GetReportNormal(const OBJ_tdst_GameObject* object, const WOR_tdst_World* world, COL_ReportFilter selector,
                         MATH_tdst_Vector* out);
int32_t COL_GetReportNormalAlong(const OBJ_tdst_GameObject* object, const WOR_tdst_World* world,
                                 COL_ReportFilter selector, const MATH_tdst_Vector* direction, float threshold,
                                 MATH_tdst_Vector* out);
int32_t COL_GetReportMeanNormal(const OBJ_tdst_GameObject* object, const WOR_tdst_World* world,
                                COL_ReportFilter selector, MATH_tdst_Vector* out);
int32_t COL_GetReportMeanPoint(const OBJ_tdst_GameObject* object, const WOR_tdst_World* world,
                               COL_ReportFilter selector, MATH_tdst_Vector* out);
// Each distinct normal once, at most capacity; the count written.
int32_t COL_GetReportNormals(const OBJ_tdst_GameObject* object, const WOR_tdst_World* world, COL_ReportFilter selector,
                             MATH_tdst_Vector* out, int32_t capacity);
int32_t COL_CountReportNormals(const OBJ_tdst_GameObject* object, const WOR_tdst_World* world,
                               COL_ReportFilter selector);
int32_t COL_GetReportObjects(const OBJ_tdst_GameObject* object, const WOR_tdst_World* world, COL_ReportFilter selector,
                             OBJ_tdst_GameObject** out, int32_t capacity);
int32_t COL_GetReportPoints(const OBJ_tdst_GameObject* object, const WOR_tdst_World* world, COL_ReportFilter selector,
                            MATH_tdst_Vector* out, int32_t capacity);
uint32_t COL_GetReportMaterialFlags(const OBJ_tdst_GameObject* object, const WOR_tdst_World* world,
                                    COL_ReportFilter selector);
float COL_GetReportMaterialValue1(const OBJ_tdst_GameObject* object, const WOR_tdst_World* world,
                                  COL_ReportFilter selector);
float COL_GetReportMaterialValue2(const OBJ_tdst_GameObject* object, const WOR_tdst_World* world,
                                  COL_ReportFilter selector);
uint8_t COL_GetReportSoundMaterial(const OBJ_tdst_GameObject* object, const WOR_tdst_World* world,
                                   COL_ReportFilter selector);
uint8_t COL_GetReportMaterialByte(const OBJ_tdst_GameObject* object, const WOR_tdst_World* world,
                                  COL_ReportFilter selector);
int32_t COL_GetReportMaterialId(const OBJ_tdst_GameObject* object, const WOR_tdst_World* world,
                                COL_ReportFilter selector);
// The index with bit 31 set (a selector); -1 when none.
int32_t COL_FindReportByMaterial(const OBJ_tdst_GameObject* object, const WOR_tdst_World* world,
                                 COL_ReportFilter selector, uint32_t mask);
int32_t COL_FindReportByMaterialId(const OBJ_tdst_GameObject* object, const WOR_tdst_World* world,
                                   COL_ReportFilter selector, uint16_t id);
// Zero vector and index -1 when none.
void COL_GetReportPointByMaterial(const OBJ_tdst_GameObject* object, const WOR_tdst_World* world, uint32_t mask,
                                  int32_t* index, MATH_tdst_Vector* out);
// The index written is -1 when none.
OBJ_tdst_GameObject* COL_FindReportAgainstDirection(const OBJ_tdst_GameObject* object, const WOR_tdst_World* world,
                                                    const MATH_tdst_Vector* direction, float tolerance, int32_t* index);
OBJ_tdst_GameObject* COL_FindWallReportAgainstDirection(const OBJ_tdst_GameObject* object, const WOR_tdst_World* world,
                                                        const MATH_tdst_Vector* direction, float tolerance,
                                                        int32_t* index);
OBJ_tdst_GameObject* COL_FindContactObject(const OBJ_tdst_GameObject* object, const WOR_tdst_World* world,
                                           uint32_t allMask, uint32_t someMask);
int32_t COL_GetTouchingObjects(const OBJ_tdst_GameObject* object, const WOR_tdst_World* world,
                               COL_ReportFilter selector, const MATH_tdst_Vector* direction, OBJ_tdst_GameObject** out,
                               int32_t capacity);

// The game material that a selector of 0xFFFF names.
extern COL_tdst_GameMaterial COL_gst_DefaultGameMaterial;
