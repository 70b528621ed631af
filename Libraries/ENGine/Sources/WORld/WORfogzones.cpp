// Fog zones around the camera: the table of zone lights, the zone the camera
// is in, and every other zone's fog pushed out to where the camera sees it.
#include <cfloat>

#include "CLRops.h"
#include "COLinter.h"
#include "DISdata.h"
#include "DISfogzones.h"
#include "LGTstruct.h"
#include "Math/MATHmatrix.h"
#include "Math/TABles.h"
#include "LOAhandle.h"
#include "Ptr32.h"
#include "WORfrustum.h"
#include "OBJstruct.h"
#include "WORdisplay.h"
#include "WORstruct.h"

// Rebuilds the fog-zone table from the world's light table and hands the ordinary display lights
// to the display's light list. One walk over the lights fills both, stores each zone's index and
// whether the camera is inside in the light's run-time word, and picks the smallest zone around
// the camera as current. A second walk then moves the other zones' fog along the camera's sight
// and mixes the current zone's fog into it. The meeting-point search reads the global frustum, so
// that has to be set up for the same camera beforehand.
inline constexpr uint32_t LGT_C_Flag_FogZone = 0x200000;
inline constexpr uint32_t LGT_C_Flag_DenseZone = 0x4000;
inline constexpr uint32_t LGT_C_Flag_Display = 0x200;
inline constexpr uint32_t LGT_C_Kind_Ambient = 5;
// The light's run-time word: zone index in the low byte, the camera inside at 0x100.
inline constexpr uint32_t LGT_C_RunTime_Zone = 0xFF;
// Written in the first walk and read back in the second, which saves testing the zone's boxes
// again.
inline constexpr uint32_t LGT_C_RunTime_Inside = 0x100;
// Set in kind 5 (binary 101) and clear in kind 1, so a dense zone keeps the near and far values of
// its light.
inline constexpr uint8_t DISP_C_FogKind_NoFollow = 0x4;

// Null for an object without a light. The type is checked before the cast because the slot holds a
// generic object.
static LGT_tdst_Light* WOR_LightOf(OBJ_tdst_GameObject* o)
{
    if (!(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Lights) || !o->pst_Extended || !o->pst_Extended->pst_Light)
        return nullptr;
    GOBJ_tdst_Object* g = o->pst_Extended->pst_Light;
    return GOBJ_ul_GetType(g) == GOBJ_C_Type_Light ? reinterpret_cast<LGT_tdst_Light*>(g) : nullptr;
}

static bool WOR_InBox(const MATH_tdst_Vector& lo, const MATH_tdst_Vector& hi, const MATH_tdst_Vector& p)
{
    return COL_IsPointInBox(&lo, &hi, &p) != 0;
}

// The camera inside one of the light's sub-boxes, or without any, inside the
// object's box around its position.
static bool WOR_CameraInZone(OBJ_tdst_GameObject* o, const LGT_tdst_Light* l, const MATH_tdst_Vector& cam)
{
    const LGT_tdst_MatrixList* subs = l->pst_Matrices;
    if (subs && subs->ul_Count)
    {
        // The stored count is capped, so a larger one cannot carry the index past the list limit.
        const uint32_t n = subs->ul_Count < LGT_C_MaxListEntries ? subs->ul_Count : LGT_C_MaxListEntries;
        for (uint32_t i = 0; i < n; i++)
        {
            MATH_tdst_Vector local;
            // Taking the camera into the sub-box's own space lets the box be rotated while the
            // test stays a plain min/max comparison.
            MATH_InverseTransformPoint(&local, &subs->ast_Matrix[i], &cam);
            if (WOR_InBox(subs->ast_Entry[i].st_A, subs->ast_Entry[i].st_B, local))
                return true;
        }
        // A light with sub-boxes never falls back to the object's box.
        return false;
    }
    if (!o->pst_BV || !o->pst_Matrices)
        return false;
    // Only the translation is applied, so the box stays aligned to the world axes: -5 to 5 at x =
    // 100 becomes 95 to 105.
    const MATH_tdst_Vector& t = OBJ_pst_GetGlobalMatrix(o)->st_T;
    const OBJ_tdst_BV* bv = o->pst_BV;
    const MATH_tdst_Vector lo = {bv->st_Min.x + t.x, bv->st_Min.y + t.y, bv->st_Min.z + t.z};
    const MATH_tdst_Vector hi = {bv->st_Max.x + t.x, bv->st_Max.y + t.y, bv->st_Max.z + t.z};
    return WOR_InBox(lo, hi, cam);
}

// Ranks the zones around the camera. Without a box the result is 0, which ranks before any
// positive volume; such a zone can still hold the camera through its sub-boxes.
static float WOR_BoxVolume(const OBJ_tdst_GameObject* o)
{
    if (!o->pst_BV)
        return 0.0f;
    const OBJ_tdst_BV* bv = o->pst_BV;
    return (bv->st_Max.x - bv->st_Min.x) * (bv->st_Max.y - bv->st_Min.y) * (bv->st_Max.z - bv->st_Min.z);
}

// The depth along the camera's sight of where this zone's light says it
// meets the current zone: of its object-list entries that lead to the current
// zone's object, the nearest to the camera, a point in view before any other.
static bool WOR_MeetingDepth(const LGT_tdst_Light* l, const OBJ_tdst_GameObject* current,
                             const VIEW_tdst_Camera* camera, float* t)
{
    const LGT_tdst_ObjectList* list = l ? l->pst_Objects.Get() : nullptr;
    if (!list)
        return false;
    const MATH_tdst_Vector& eye = camera->st_Matrix.st_T;
    const uint32_t n = list->ul_Count < LGT_C_MaxListEntries ? list->ul_Count : LGT_C_MaxListEntries;
    const MATH_tdst_Vector* chosen = nullptr;
    bool chosenInView = false;
    float nearest = 0.0f;
    for (uint32_t i = 0; i < n; i++)
    {
        const LOA_tdst_Handle* h = list->apst_Handle[i];
        if (!h || h->ul_Address != host::Addr32(current))
            continue;
        const MATH_tdst_Vector& p = list->ast_Vector[i];
        const float x = p.x - eye.x, y = p.y - eye.y, z = p.z - eye.z;
        const float d2 = x * x + y * y + z * z;
        const bool inView = !OBJ_FrustumTestSphere(&p, 1.0f);
        if (!chosen || (d2 < nearest && (inView || !chosenInView)))
        {
            chosen = &p;
            chosenInView = inView;
            nearest = d2;
        }
    }
    if (!chosen)
        return false;
    // Projecting on the sight axis gives a depth, not a distance: a point 10 ahead and 10 aside
    // gives 10. A point behind the camera gives a negative depth.
    const MATH_tdst_Vector& sight = camera->st_Matrix.st_Z;
    *t = (chosen->x - eye.x) * sight.x + (chosen->y - eye.y) * sight.y + (chosen->z - eye.z) * sight.z;
    return true;
}

// Another zone seen from inside the current zone z, at depth t.
static void WOR_BlendZone(DISP_tdst_Fog* f, const DISP_tdst_Fog& z, float t)
{
    // Up to the current zone's near depth its fog has not begun, so the other zone is left wholly
    // unchanged.
    if (t <= z.f_Near)
        return;
    f->f_Near += t;
    f->f_Far += t;
    // Both values are divisors below. With either case the zone is only shifted.
    if (z.f_Density == 0.0f || z.f_Far == z.f_Near)
        return;
    // The current zone's fog built up at depth t. With near 10, far 110 and density 0.5, t = 60
    // gives 50 / 200 = 0.25; the cap of 0.5 is reached at the far depth.
    float fraction = (t - z.f_Near) / ((z.f_Far - z.f_Near) / z.f_Density);
    if (fraction > z.f_Density)
        fraction = z.f_Density;
    // The weight of the current zone's fog rises three times as fast: 0.25 gives 0.75, and from a
    // third upwards it is 1.
    const float i = 3.0f * fraction < 1.0f ? 3.0f * fraction : 1.0f;
    f->ul_Colour = CLR_Blend(f->ul_Colour, z.ul_Colour, i);
    const float density = f->f_Density + (z.f_Density - f->f_Density) * i;
    f->f_Density = density;
    // Guards the division below.
    if (density == 0.0f)
        return;
    // Pulls the zone back by the stretch its own ramp needs to reach the same fraction, plus the
    // current near depth. Continuing the example, fog from 0 to 50 with density 1 was shifted to
    // 60 to 110 and now has density 0.625; back is 0.25 * 50 / 0.625 + 10 = 30, leaving 30 to 80.
    const float back = fraction * (f->f_Far - f->f_Near) / density + z.f_Near;
    f->f_Near -= back;
    f->f_Far -= back;
}

void WOR_ComputeFogZones(WOR_tdst_World* w, DISP_tdst_DisplayData* d)
{
    DISP_tdst_FogZones& z = DISP_gst_FogZones;
    // Has to be read before the table is reset. The pointer is only compared later, never
    // followed.
    const OBJ_tdst_GameObject* last =
        z.l_Current >= 0 && z.l_Current < z.l_Count ? z.ast_Zone[z.l_Current].pst_Object.Get() : nullptr;
    z.l_Count = 0;
    z.l_Current = -1;
    const VIEW_tdst_Camera* camera = &d->st_Camera;
    const MATH_tdst_Vector cam = camera->st_Matrix.st_T;
    float smallest = FLT_MAX;
    const TAB_tdst_Table* table = &w->st_LightDisplay;
    for (TAB_tdst_PairElem* p = TAB_PairTable_First(table); table->p_Table && p < TAB_PairTable_End(table); p++)
    {
        if (TAB_IsFreeOrEmpty(p->ul_Ptr))
            continue;
        auto* o = reinterpret_cast<OBJ_tdst_GameObject*>(static_cast<uintptr_t>(p->ul_Ptr));
        LGT_tdst_Light* l = WOR_LightOf(o);
        if (!l || !(o->ul_StatusFlags & OBJ_C_StatusFlag_Present))
            continue;
        const uint32_t kind = LGT_ul_Kind(l);
        // An object-kind light that is no fog zone loses its zone index and does not enter the
        // light list.
        if (kind == LGT_C_Kind_Objects && !(l->ul_Flags & LGT_C_Flag_FogZone))
            l->ul_RunTime &= ~LGT_C_RunTime_Zone;
        else if (kind == LGT_C_Kind_Objects)
        {
            if (z.l_Count >= DISP_C_MaxFogZones)
                continue;
            const int32_t i = z.l_Count++;
            DISP_tdst_FogZone& zone = z.ast_Zone[i];
            zone.st_Fog = {};
            zone.st_Fog.uc_Kind = (l->ul_Flags & LGT_C_Flag_DenseZone) ? 5 : 1;
            zone.st_Fog.f_Near = l->f_Near;
            zone.st_Fog.f_Far = l->f_Far;
            zone.st_Fog.ul_Colour = l->ul_Color;
            zone.st_Fog.f_Density = l->f_Factor1;
            zone.pst_Object = o;
            zone.f_Volume = WOR_BoxVolume(o);
            const bool inside = WOR_CameraInZone(o, l, cam);
            // Zone 3 with the camera inside stores 0x103; the word's other bits are kept.
            l->ul_RunTime = (l->ul_RunTime & ~(LGT_C_RunTime_Zone | LGT_C_RunTime_Inside)) | static_cast<uint32_t>(i) |
                            (inside ? LGT_C_RunTime_Inside : 0);
            // Among nested zones the smallest wins; on equal volumes the one found first stays.
            if (inside && zone.f_Volume < smallest)
            {
                smallest = zone.f_Volume;
                z.l_Current = i;
            }
        }
        else if ((l->ul_Flags & LGT_C_Flag_Display) && kind != LGT_C_Kind_Ambient &&
                 !(o->ul_StatusFlags & OBJ_C_StatusFlag_SectoHide))
            DISP_LightListAdd(&d->st_Lights, o);
    }
    // With the camera outside every zone, the previous current zone stays current as long as it is
    // still in the table.
    if (z.l_Current < 0 && last)
        for (int32_t i = 0; i < z.l_Count; i++)
            if (z.ast_Zone[i].pst_Object.Get() == last)
                z.l_Current = i;
    for (int32_t i = 0; i < z.l_Count; i++)
    {
        DISP_tdst_FogZone& zone = z.ast_Zone[i];
        if (i == z.l_Current || (zone.st_Fog.uc_Kind & DISP_C_FogKind_NoFollow))
            continue;
        // With no current zone there is nothing to blend, so the fog just starts at the entry
        // depth: 0 to 50 entered at 40 becomes 40 to 90.
        if (z.l_Current < 0)
        {
            const float t = LGT_FogEntryDepth(camera, zone.pst_Object);
            zone.st_Fog.f_Near += t;
            zone.st_Fog.f_Far += t;
            continue;
        }
        // This loop never changes the current entry, so the result does not depend on the order of
        // the zones.
        const DISP_tdst_FogZone& cur = z.ast_Zone[z.l_Current];
        const LGT_tdst_Light* l = WOR_LightOf(zone.pst_Object);
        const bool inside = l && (l->ul_RunTime & LGT_C_RunTime_Inside);
        float t = 0.0f;
        // A meeting point set in the light takes precedence. Otherwise, when the camera is in both
        // zones the depth is where it leaves the current one, else where it enters the other.
        if (!WOR_MeetingDepth(l, cur.pst_Object, camera, &t))
            t = inside ? LGT_FogExitDistance(camera, cur.pst_Object) : LGT_FogEntryDepth(camera, zone.pst_Object);
        WOR_BlendZone(&zone.st_Fog, cur.st_Fog, t);
    }
}
