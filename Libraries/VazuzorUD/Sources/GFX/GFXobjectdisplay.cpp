// Object display (type 17): draws its owner game object at an offset from
// where it stands, at a screen position or at a world position.
#include "DISplay/DISobject.h"
#include "GFXprivate.h"
#include "OBJhierarchy.h"
#include "OBJstruct.h"
#include "WORskeleton.h"

namespace
{
// Draws an effect's owner object at a chosen place by changing the live object for one draw and
// then putting it back. The create function records the owner and a default vector, and the draw
// function turns that vector into a position according to the effect's flags. Visibility, display
// level, translation and matrix type are saved before the draw and restored after it, so the steps
// must keep that order.
struct GFX_tdst_ObjectDisplay
{
    Ptr32<OBJ_tdst_GameObject> pst_Owner;
    float f_Stored;
    MATH_tdst_Vector st_Vector;
};

void* GFX_CreateObjectDisplay(OBJ_tdst_GameObject* owner)
{
    if (!owner || !OBJ_pst_GetVisual(owner))
        return nullptr;
    auto* o = GFX_New<GFX_tdst_ObjectDisplay>();
    o->pst_Owner = owner;
    o->st_Vector = {1.0f, 1.0f, 1.0f};
    return o;
}

int32_t GFX_DrawObjectDisplay(GFX_tdst_Effect* e)
{
    auto* od = static_cast<GFX_tdst_ObjectDisplay*>(e->p_Data.Get());
    OBJ_tdst_GameObject* o = od->pst_Owner;
    // Drawn as if it were in the display list, whatever its own state.
    const uint32_t status = o->ul_StatusFlags;
    const uint8_t level = o->uc_DisplayLevel;
    o->ul_StatusFlags |= OBJ_C_StatusFlag_Visible;
    if (!o->uc_DisplayLevel)
        o->uc_DisplayLevel = 1;
    MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(o);
    // Copied by value because m points at the object's live matrix, which is moved before the draw
    // and needs this translation back afterwards.
    const MATH_tdst_Vector at = m->st_T;
    const uint32_t matrixType = m->ul_Type;

    MATH_tdst_Vector p;
    if (e->uw_Flags & GFX_C_OwnerRelative)
        VEC_Add(&p, &at, &od->st_Vector);
    else if (e->uw_Flags & GFX_C_ScreenPlaced)
    {
        float ox, oy, w, h;
        GFX_Viewport(&ox, &oy, &w, &h);
        // With ox 0, w 640 and x 0.5 the pixel is 320; z is passed on unscaled as the depth.
        const MATH_tdst_Vector pixel = {ox + od->st_Vector.x * w, oy + od->st_Vector.y * h, od->st_Vector.z};
        VIEW_ScreenToWorld(GFX_Camera(), &p, &pixel);
    }
    else
        p = od->st_Vector;
    OBJ_SetPosition(o, &p);

    if (OBJ_pst_GetAnim(o))
    {
        OBJ_ComputeSkeletonPose(o);
        OBJ_UpdateSkeletonDisplay(o);
    }
    else
        DISP_DrawObject(o);

    m->st_T = at;
    m->ul_Type = matrixType;
    o->uc_DisplayLevel = level;
    // Restores the visible bit alone, so other status bits changed during the draw survive.
    o->ul_StatusFlags = (o->ul_StatusFlags & ~OBJ_C_StatusFlag_Visible) | (status & OBJ_C_StatusFlag_Visible);
    return 1;
}

constexpr uint16_t kObjectDisplayFloat[1] = {GFX_FIELD(GFX_tdst_ObjectDisplay, f_Stored)};
constexpr uint16_t kObjectDisplayVector[1] = {GFX_FIELD(GFX_tdst_ObjectDisplay, st_Vector)};
} // namespace

const GFX_tdst_Type GFX_gst_ObjectDisplayType = {
    GFX_CreateObjectDisplay,
    GFX_DrawObjectDisplay,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    {{17000, 1, kObjectDisplayFloat}, {}, {17200, 1, kObjectDisplayVector}, {}},
};
