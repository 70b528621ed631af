// Drawing one game object: its draw mask, its matrix on the stack and in the
// driver, and its type's draw callback.
#include "DISobject.h"

#include "AIobject.h"
#include "DISdata.h"
#include "DISpending.h"
#include "DISwork.h"
#include "GOBJtypes.h"
#include "Math/MATHmatrix.h"
#include "OBJstruct.h"
#include "VISstruct.h"

void DISP_PushBillboardMatrix(DISP_tdst_DisplayData* d, OBJ_tdst_GameObject* o)
{
    const MATH_tdst_Matrix* cam = &d->st_Camera.st_Matrix;
    const MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(o);
    MATH_tdst_Vector sight = {m->st_T.x - cam->st_T.x, m->st_T.y - cam->st_T.y, m->st_T.z - cam->st_T.z};
    MATH_tdst_Vector up = {-cam->st_Y.x, -cam->st_Y.y, -cam->st_Y.z};
    MATH_tdst_Matrix r{};
    MATH_MakeFromSightUp(&r, &sight, &up, true);
    MATH_tdst_Matrix b = r;
    b.st_X = r.st_X;
    b.st_Y = r.st_Z;
    b.st_Z = {-r.st_Y.x, -r.st_Y.y, -r.st_Y.z};
    b.st_T = m->st_T;
    b.f_W = 1.0f;
    b.ul_Type |= MATH_Cul_Translation;
    if (MATH_b_HasScale(m))
    {
        MATH_tdst_Vector s;
        MATH_GetScale(&s, m);
        MATH_SetScale(&b, &s);
    }
    MSTK_PushMultiply(&d->st_MatrixStack, &b);
}

// Pushes a matrix, hands the new top to the driver; false when the stack was full.
static bool DISP_PushToDriver(DISP_tdst_DisplayData* d, const MATH_tdst_Matrix* m)
{
    if (!MSTK_PushMultiply(&d->st_MatrixStack, m))
        return false;
    d->st_Driver.pfnl_SetWorldMatrix(d->st_MatrixStack.pst_Top.Get());
    return true;
}

static bool DISP_PushObjectMatrix(DISP_tdst_DisplayData* d, OBJ_tdst_GameObject* o, bool billboard)
{
    if (billboard)
    {
        const uint16_t depth = d->st_MatrixStack.uw_Depth;
        DISP_PushBillboardMatrix(d, o);
        if (d->st_MatrixStack.uw_Depth == depth)
            return false;
        d->st_Driver.pfnl_SetWorldMatrix(d->st_MatrixStack.pst_Top.Get());
        return true;
    }
    return DISP_PushToDriver(d, OBJ_pst_GetGlobalMatrix(o));
}

static int32_t DISP_SortTable(int8_t layer)
{
    const int32_t t = layer + DISP_C_DefaultSortTable;
    // A layer far below 0 would name a table that does not exist.
    return t > 7 ? 7 : (t < 0 ? 0 : t);
}

void DISP_DrawObject(OBJ_tdst_GameObject* o)
{
    DISP_tdst_DisplayData* d = DISP_gpst_Current;
    VIS_tdst_Visual* v = OBJ_pst_GetVisual(o);
    GOBJ_tdst_Object* g = v ? v->pst_Object.Get() : nullptr;
    GOBJ_tdst_TypeRow* row = g ? g->pst_Type.Get() : nullptr;
    if (!d || !row || !row->pfn_Draw || !o->pst_Matrices)
        return;
    SOFT_SetCurrentTable(DISP_SortTable(v->c_SortLayer));
    d->ul_PassFlags &= DISP_C_Pass_KeptPerObject;
    const uint32_t vm = v->ul_DrawMask;
    d->ul_CurrentDrawMask = (d->ul_GlobalDrawMask & (vm | DISP_C_Mask_EitherSide)) | (vm & DISP_C_Mask_EitherSide);
    d->pst_CurrentGameObject = o;
    d->pst_CurrentGeometry = nullptr;
    DISP_pst_Work(d)->ul_Flags = 0;
    const bool billboard = (o->ul_StatusFlags & OBJ_C_StatusFlag_Billboard) != 0;

    GOBJ_tdst_Object* standIn = nullptr;
    if (row->pfn_PreDraw && !row->pfn_PreDraw(v, &standIn))
    {
        // Not drawn, but the driver still learns where it stands.
        if (DISP_PushObjectMatrix(d, o, billboard))
            MSTK_Drop(&d->st_MatrixStack);
    }
    else if (d->ul_DisplayFlags & DISP_C_MatricesOnly)
    {
        if (DISP_PushToDriver(d, OBJ_pst_GetGlobalMatrix(o)))
            MSTK_Drop(&d->st_MatrixStack);
    }
    else
    {
        if (o->ul_IdentityFlags & OBJ_C_IdentityFlag_AI)
            AI_RunCallback(o, 0);
        bool pushed;
        if (d->ul_CurrentDrawMask & DISP_C_Mask_CameraAttached)
        {
            // Times the camera's own matrix: the view cancels and the object
            // keeps its place on the screen.
            MATH_tdst_Matrix m{};
            MATH_MulMatrix(&m, OBJ_pst_GetGlobalMatrix(o), &d->st_Camera.st_Matrix);
            pushed = DISP_PushToDriver(d, &m);
        }
        else
            pushed = DISP_PushObjectMatrix(d, o, billboard);
        // A full stack draws nothing rather than with a wrong matrix.
        if (pushed)
        {
            // The current matrix is the object's while it draws: the sorted
            // list, the shadow receivers and the water pass copy it.
            const Ptr32<MATH_tdst_Matrix> kept = d->pst_CurrentMatrix;
            d->pst_CurrentMatrix = d->st_MatrixStack.pst_Top;
            row->pfn_Draw(o);
            MSTK_Drop(&d->st_MatrixStack);
            d->pst_CurrentMatrix = kept;
        }
    }
    d->ul_PassFlags &= ~DISP_C_Pass_Skinned;
    SOFT_SetCurrentTable(DISP_C_DefaultSortTable);
}
