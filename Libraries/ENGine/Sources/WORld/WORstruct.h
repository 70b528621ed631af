// The record of one loaded world and its views.
#pragma once

#include <cstdint>

#include "Math/LSTlist.h"
#include "Math/MATHstruct.h"
#include "Math/TABles.h"
#include "Ptr32.h"

struct OBJ_tdst_GameObject;
struct COL_tdst_BroadPhase;
struct COL_tdst_Report;
struct COL_tdst_GameMaterial;
struct DISP_tdst_DisplayData;
struct GRID_tdst_GroupGrid;
struct GFX_tdst_Effect;
struct WOR_tdst_Portal;
struct COL_tdst_LineEvtQuery;

struct WOR_tdst_View;
typedef void (*WOR_tdst_ViewRefresh)(WOR_tdst_View* view);

struct WOR_tdst_View
{
    MATH_tdst_Matrix st_CameraMatrix;
    MATH_tdst_Matrix st_SecondMatrix;
    Ptr32<OBJ_tdst_GameObject> pst_Father; // camera object
    uint32_t ul_Flags;
    Ptr32<DISP_tdst_DisplayData> pst_DisplayData;
    float f_Focal;
    float f_ViewportX;
    float f_ViewportY;
    float f_ViewportW;
    float f_ViewportH;
    WOR_tdst_ViewRefresh pfn_Refresh; // null: the slot is free
};

enum : uint32_t
{
    WOR_C_View_Enabled = 0x1,
    WOR_C_View_Refresh = 0x2,
};

struct WOR_tdst_Networks
{
    Ptr32<Ptr32<uint8_t>> ppst_Networks;
    uint32_t ul_Count;
};

inline constexpr uint32_t WOR_C_RayPassedCapacity = 16;

// What the collision passes keep in the world: the reports, and the ray-hit
// fields that the last recorded ray hit wrote.
struct WOR_tdst_CollisionState
{
    uint32_t ul_NbReports;
    Ptr32<OBJ_tdst_GameObject> apst_RayPassed[WOR_C_RayPassedCapacity]; // objects the rays went through
    int32_t l_RayPassedCount;
    Ptr32<COL_tdst_Report> pst_Reports; // 64,000 bytes
    Ptr32<OBJ_tdst_GameObject> pst_RayHitObject;
    MATH_tdst_Vector st_RayHitPoint;
    MATH_tdst_Vector st_RayHitNormal;
    int32_t l_RayHitElement;  // -1 for a primitive hit
    int32_t l_RayHitTriangle; // within the element
    int32_t l_RayHitFace;     // across the whole mesh
    Ptr32<COL_tdst_GameMaterial> pst_RayHitMaterial;
};
static_assert(sizeof(WOR_tdst_CollisionState) == 120);
inline constexpr uint32_t WOR_C_ReportBufferSize = 64000;

struct WOR_tdst_World
{
    uint32_t ul_NbTotalGameObjects; // capacity of the all-objects table
    uint32_t ul_NbViews;
    uint32_t b_AIListChanged;
    uint32_t b_TablesChanged;
    TAB_tdst_Table st_AllWorldObjects;
    Ptr32<COL_tdst_BroadPhase> pst_BroadPhase;
    Ptr32<WOR_tdst_View> pst_View;
    LST_tdst_List st_DisplayList;
    TAB_tdst_Table st_ActivObjects;
    TAB_tdst_Table st_LightDisplay;
    TAB_tdst_Table st_SecondDisplay;
    TAB_tdst_Table st_AnimTable;
    TAB_tdst_Table st_DynaTable;
    TAB_tdst_Table st_AITable;
    TAB_tdst_Table st_ColMapTable;
    TAB_tdst_Table st_ZDMTable;
    TAB_tdst_Table st_ZDETable;
    TAB_tdst_Table st_EventsTable;
    TAB_tdst_Table st_HierarchyTable;
    TAB_tdst_Table st_LateHierarchyTable;
    TAB_tdst_Table st_ModifierTableA;
    TAB_tdst_Table st_ModifierTableB;
    uint32_t ul_BackgroundColor;
    Ptr32<WOR_tdst_Networks> pst_Networks;
    char sz_Name[60];
    Ptr32<GRID_tdst_GroupGrid> pst_Grids;
    MATH_tdst_Matrix st_WorldMatrix;
    WOR_tdst_CollisionState st_Collision;
    int32_t l_AIParity;
    int32_t l_DynaParity;
    int32_t l_HierarchyParity;
    Ptr32<GFX_tdst_Effect> pst_GfxDynamicList;
    Ptr32<GFX_tdst_Effect> pst_GfxFixedList;
    Ptr32<GFX_tdst_Effect> pst_GfxHighList;
    uint32_t ul_DisplayThreshold;
    uint32_t ul_NbPortals;
    Ptr32<Ptr32<WOR_tdst_Portal>> ppst_Portals;
    Ptr32<uint32_t> pul_SilenceList;
    uint32_t ul_Key;
    uint32_t ul_TextKey;
    Ptr32<uint8_t> p_Sectors;
    Ptr32<COL_tdst_LineEvtQuery> pst_LineEvtQueries; // the two line-event query slots, made on first use
    uint32_t ul_UserValue;                            // the scripts' own word, carried into the super world
};

// The world being updated; the object tables use it where no world is given.
extern WOR_tdst_World* WOR_gpst_CurrentWorld;
// The super world holding the merged worlds of the current list.
extern WOR_tdst_World* WOR_gpst_SuperWorld;

WOR_tdst_World* WOR_AllocWorld();
void WOR_InitWorld(WOR_tdst_World* world, uint32_t capacity, int32_t full);
uint32_t WOR_AddView(WOR_tdst_World* world);
void WOR_SetViewport(WOR_tdst_View* view, float x, float y, float width, float height);
void WOR_ViewRefresh(WOR_tdst_View* view);
void WOR_InitComponentTables(WOR_tdst_World* world);
void WOR_DestroyComponentTables(WOR_tdst_World* world);
// Destroys the tables, the display list, the views and the report buffer made by WOR_InitWorld.
void WOR_DestroyTables(WOR_tdst_World* world);

// Display order of the display list.
int32_t WOR_CompareDisplayOrder(const LST_tdst_Node* newNode, const LST_tdst_Node* node);
// The display created by the PC layer, handed to new views.
DISP_tdst_DisplayData* WOR_GetMainDisplayData();
