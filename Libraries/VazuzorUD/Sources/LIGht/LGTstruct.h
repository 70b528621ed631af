// The light record (graphic-object type 2), its loader and the display's light list.
#pragma once

#include <cstdint>

#include "GOBJtypes.h"
#include "Math/MATHstruct.h"
#include "Ptr32.h"

struct LOA_tdst_Handle;
struct DISP_tdst_LightList;
struct OBJ_tdst_GameObject;
struct VIEW_tdst_Camera;

inline constexpr uint32_t LGT_C_MaxListEntries = 8;
inline constexpr uint32_t LGT_C_Kind_Objects = 3;

// Objects of a kind-3 light: entry i is handle i with vector i.
struct LGT_tdst_ObjectList
{
    uint32_t ul_Count;
    Ptr32<LOA_tdst_Handle> apst_Handle[LGT_C_MaxListEntries];
    MATH_tdst_Vector ast_Vector[LGT_C_MaxListEntries];
};
static_assert(sizeof(LGT_tdst_ObjectList) == 132);

// Two vectors, padded to 18 words.
struct LGT_tdst_MatrixEntry
{
    MATH_tdst_Vector st_A;
    MATH_tdst_Vector st_B;
    uint32_t aul_Pad[12];
};
static_assert(sizeof(LGT_tdst_MatrixEntry) == 72);

struct LGT_tdst_MatrixList
{
    MATH_tdst_Matrix ast_Matrix[LGT_C_MaxListEntries];
    LGT_tdst_MatrixEntry ast_Entry[LGT_C_MaxListEntries];
    uint32_t ul_Count;
};
static_assert(sizeof(LGT_tdst_MatrixList) == 1124);

struct LGT_tdst_Light
{
    GOBJ_tdst_Object st_Header;
    uint32_t ul_Flags;
    uint32_t ul_Color;
    float f_Near;
    float f_Far;
    float f_Factor1;
    // Factors 2 and 3, or for a kind-3 light its two lists.
    union
    {
        float f_Factor2;
        Ptr32<LGT_tdst_ObjectList> pst_Objects;
    };
    union
    {
        float f_Factor3;
        Ptr32<LGT_tdst_MatrixList> pst_Matrices;
    };
    uint32_t ul_RunTime;
};
static_assert(sizeof(LGT_tdst_Light) == 40);

inline uint32_t LGT_ul_Kind(const LGT_tdst_Light* light)
{
    return light->ul_Flags & 0x0Fu;
}

LGT_tdst_Light* LGT_Create();
void LGT_Release(GOBJ_tdst_Object* light);

// The object when it holds a light of that kind, else null.
OBJ_tdst_GameObject* LGT_GetObjectLightOfKind(void* unused, OBJ_tdst_GameObject* object, uint32_t kind);
// Fog volumes: depth along the sight of where the ray from the camera to the object
// enters its box, and distance from the camera to where a ray from 1000 units ahead
// back to the camera meets it. 0 when the ray misses.
struct COL_tdst_MinMax;
// The object's bounding box placed at its position; false without one.
bool LGT_ObjectBox(const OBJ_tdst_GameObject* object, COL_tdst_MinMax* box);
float LGT_FogEntryDepth(const VIEW_tdst_Camera* camera, const OBJ_tdst_GameObject* object);
float LGT_FogExitDistance(const VIEW_tdst_Camera* camera, const OBJ_tdst_GameObject* object);

inline constexpr int32_t DISP_C_MaxLights = 100;
void DISP_LightListInit(DISP_tdst_LightList* list, int32_t capacity);
void DISP_LightListFree(DISP_tdst_LightList* list);
void DISP_LightListClear(DISP_tdst_LightList* list);
void DISP_LightListAdd(DISP_tdst_LightList* list, void* light);
