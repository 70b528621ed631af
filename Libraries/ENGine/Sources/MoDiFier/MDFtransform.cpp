// Face camera, camera link and noise scale: placed, turned or scaled from
// the display's camera or the clock just before their object is drawn.
#include "MDFtransform.h"

#include "AItime.h"
#include "CAMera/VIEWcamera.h"
#include "DISdata.h"
#include "LOAcursor.h"
#include "MDFnoise.h"
#include "MDFprivate.h"
#include "MDFvec.h"
#include "Math/MATHfloat.h"
#include "Math/MATHmatrix.h"
#include "Math/MATHvars.h"
#include "OBJhierarchy.h"
#include "OBJload.h"
#include "OBJstruct.h"

using namespace mdfv;

namespace
{
// Null while no display is current; the two camera-driven Apply functions then return and leave
// the object as it was.
const VIEW_tdst_Camera* DisplayCamera()
{
    return DISP_gpst_Current ? &DISP_gpst_Current->st_Camera : nullptr;
}

// Writes the three axes only, leaving translation and scale alone, and adds the rotation bit to
// the type so that it agrees with what the matrix now holds.
void SetAxes(MATH_tdst_Matrix* m, const MATH_tdst_Vector& x, const MATH_tdst_Vector& y, const MATH_tdst_Vector& z)
{
    m->st_X = x;
    m->st_Y = y;
    m->st_Z = z;
    m->ul_Type |= MATH_Cul_Rotation;
}

void SetScaleFlagged(MATH_tdst_Matrix* m, float x, float y, float z)
{
    m->f_ScaleX = x;
    m->f_ScaleY = y;
    m->f_ScaleZ = z;
    m->ul_Type |= MATH_Cul_Scale;
}

// A scale factor over a box extent; a zero extent leaves the axis unscaled.
float ScaleOver(float value, float extent)
{
    // An extent of -2 and a value of -8 give 4, so the box edge at -2 lands on -8.
    return extent != 0.0f ? value / extent : 1.0f;
}
} // namespace

uint32_t MDF_SkipWordLoad(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor)
{
    // Set before the read, so the bit is there even when the word is absent; the returned count is
    // then 0, since it is taken from what the cursor really used.
    modifier->ul_Flags |= MDF_C_Flag_DisplayPass;
    const uint32_t before = LOA_Cursor_Left(cursor);
    LOA_Cursor_Long(cursor, LOA_ReadFlag_EditorOnly);
    return before - LOA_Cursor_Left(cursor);
}

void MDF_FaceCamera_Create(OBJ_tdst_GameObject*, MDF_tdst_Modifier* modifier, const void*)
{
    modifier->p_Data = nullptr;
    modifier->ul_Flags |= MDF_C_Flag_DisplayPass;
}

// Turns the object about its own Z axis until its Y axis points away from the camera. With Z
// (0,0,1) and the object 5 units from the camera along Y, d is (0,5,0), x becomes (1,0,0) and y
// (0,1,0).
void MDF_FaceCamera_Apply(MDF_tdst_Modifier* modifier, void*)
{
    OBJ_tdst_GameObject* o = modifier->pst_Owner;
    const VIEW_tdst_Camera* camera = DisplayCamera();
    if (!o || !camera)
        return;
    // The position and Z axis read below come from the global matrix, so it is brought up to date
    // first; the local matrix is derived from the turned one at the end.
    OBJ_ComputeGlobalMatrix(o);
    MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(o);
    const MATH_tdst_Vector d = Sub(m->st_T, camera->st_Matrix.st_T);
    const MATH_tdst_Vector x = Unit(Cross(d, m->st_Z));
    // A camera on the object's own Z axis gives no direction: the object
    // keeps its turn.
    if (x.x == 0.0f && x.y == 0.0f && x.z == 0.0f)
        return;
    SetAxes(m, x, Cross(m->st_Z, x), m->st_Z);
    OBJ_ComputeLocalMatrix(o);
}

void MDF_CameraLink_Create(OBJ_tdst_GameObject*, MDF_tdst_Modifier* modifier, const void* source)
{
    // The list fills the struct in member order, so moving a member changes which default it gets:
    // no group index, no target, and 5 for the distance and both parameters.
    modifier->p_Data = MDF_NewData<MDF_tdst_CameraLink>(
        source, {MDF_C_CameraLink_TurnedFromTarget, {0, 0, 0}, -1, nullptr, 5.0f, 5.0f, 5.0f});
    modifier->ul_Flags |= MDF_C_Flag_DisplayPass;
}

uint32_t MDF_CameraLink_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor)
{
    auto* d = static_cast<MDF_tdst_CameraLink*>(modifier->p_Data);
    const uint32_t before = LOA_Cursor_Left(cursor);
    const uint32_t form = LOA_Cursor_Long(cursor);
    d->uc_Mode = static_cast<uint8_t>(LOA_Cursor_Long(cursor));
    d->f_Distance = LOA_Cursor_Float(cursor);
    // Only form 28 carries a group index, and it sits before the key. The key word is read in
    // either case, to keep the cursor in step.
    d->l_TargetIndex = form == 28 ? static_cast<int32_t>(LOA_Cursor_Long(cursor)) : -1;
    const uint32_t key = LOA_Cursor_Long(cursor);
    if (form != 4)
    {
        d->f_Param2 = LOA_Cursor_Float(cursor);
        d->f_Param3 = LOA_Cursor_Float(cursor);
    }
    else
        d->f_Param2 = d->f_Param3 = 1000.0f;
    // Cleared ahead of the short-read exit, so a truncated block leaves no target.
    d->pst_Target = nullptr;
    if (cursor->b_Short)
        return 0;
    // With a group index the key is dropped: Apply looks the member up instead.
    if (d->l_TargetIndex == -1)
        OBJ_ReferObjectKey(key, LOA_SlotOf(&d->pst_Target));
    return before - LOA_Cursor_Left(cursor);
}

void MDF_CameraLink_Apply(MDF_tdst_Modifier* modifier, void*)
{
    auto* d = static_cast<MDF_tdst_CameraLink*>(modifier->p_Data);
    OBJ_tdst_GameObject* o = modifier->pst_Owner;
    const VIEW_tdst_Camera* camera = DisplayCamera();
    if (!d || !o || !camera)
        return;
    // Looked up again on each call, so a change in the group's members shows at the next draw.
    if (d->l_TargetIndex != -1)
        d->pst_Target = MDF_GroupMember(MDF_GetGroup(modifier), d->l_TargetIndex);
    const MATH_tdst_Matrix& c = camera->st_Matrix;
    MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(o);
    const OBJ_tdst_GameObject* target = d->pst_Target;

    switch (d->uc_Mode)
    {
    // Puts the object f_Distance along the camera's Z axis and scales it so that its box corner
    // meets the screen's (0,0) corner at that depth. Z is scaled with a minus sign because the
    // object's Z axis is the camera's Y axis reversed.
    case MDF_C_CameraLink_ScreenPlane:
    {
        m->st_T = Add(c.st_T, Mul(c.st_Z, d->f_Distance));
        m->ul_Type |= MATH_Cul_Translation;
        SetAxes(m, c.st_X, Mul(c.st_Z, -1.0f), Mul(c.st_Y, -1.0f));
        const MATH_tdst_Vector screen = V(0.0f, 0.0f, d->f_Distance);
        MATH_tdst_Vector s;
        VIEW_ScreenToCamera(camera, &s, &screen);
        // Without a box the extents are zero, and the scales come out as 1 on X and -1 on Z.
        const MATH_tdst_Vector boxMin = o->pst_BV ? o->pst_BV->st_Min : V(0.0f, 0.0f, 0.0f);
        SetScaleFlagged(m, ScaleOver(s.x, boxMin.x), 1.0f, -ScaleOver(s.y, boxMin.z));
        break;
    }
    // Places a disc on the circle where sight lines from the camera touch a sphere of radius
    // f_Distance round the target. With radius 5 and the camera 10 away, the centre lies 25/100 of
    // the way to the camera, 2.5 units out, and the circle's radius is the root of 25 - 6.25,
    // about 4.33.
    case MDF_C_CameraLink_TangentDisc:
    {
        if (!target)
            return;
        const MATH_tdst_Vector& t = OBJ_pst_GetGlobalMatrix(target)->st_T;
        const MATH_tdst_Vector v = Sub(c.st_T, t);
        const float v2 = Dot(v, v);
        // A camera at the sphere's centre sees no disc.
        if (v2 == 0.0f)
            return;
        const float r2 = d->f_Distance * d->f_Distance;
        m->st_T = Add(t, Mul(v, r2 / v2));
        m->ul_Type |= MATH_Cul_Translation;
        const MATH_tdst_Vector toCentre = Sub(m->st_T, t);
        const float s = MTH_FastSqrt(r2 - Dot(toCentre, toCentre));
        const MATH_tdst_Vector y = Mul(Unit(v), -1.0f);
        const MATH_tdst_Vector z = Unit(Cross(c.st_X, y));
        SetAxes(m, Cross(y, z), y, z);
        // Dividing by 100 makes a disc modelled with radius 100 match the circle.
        SetScaleFlagged(m, s / 100.0f, 1.0f, s / 100.0f);
        break;
    }
    // Keeps the position and only turns the object: Y points from the target to the object, and
    // the camera's X axis settles the roll.
    case MDF_C_CameraLink_TurnedFromTarget:
    {
        if (!target)
            return;
        const MATH_tdst_Vector y = Unit(Sub(m->st_T, OBJ_pst_GetGlobalMatrix(target)->st_T));
        const MATH_tdst_Vector z = Unit(Cross(c.st_X, y));
        SetAxes(m, Cross(y, z), y, z);
        break;
    }
    default:
        break;
    }
}

void MDF_NoiseScale_Create(OBJ_tdst_GameObject*, MDF_tdst_Modifier* modifier, const void* source)
{
    const MATH_tdst_Vector one = V(1.0f, 1.0f, 1.0f);
    // Equal limits of 1 and zero speed, so the defaults leave the object at scale 1.
    modifier->p_Data = MDF_NewData<MDF_tdst_NoiseScale>(source, {one, one, V(0.0f, 0.0f, 0.0f), one, one});
    modifier->ul_Flags = MDF_C_Flag_DisplayPass;
}

uint32_t MDF_NoiseScale_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor)
{
    auto* d = static_cast<MDF_tdst_NoiseScale*>(modifier->p_Data);
    LOA_Cursor_Skip(cursor, 4);
    LOA_Cursor_Vector(cursor, &d->st_MinScale);
    LOA_Cursor_Vector(cursor, &d->st_MaxScale);
    LOA_Cursor_Vector(cursor, &d->st_Speed);
    modifier->ul_Flags = MDF_C_Flag_DisplayPass;
    // The skipped word and three vectors of three floats: 4 + 3 * 12.
    return 40;
}

void MDF_NoiseScale_Apply(MDF_tdst_Modifier* modifier, void*)
{
    auto* d = static_cast<MDF_tdst_NoiseScale*>(modifier->p_Data);
    OBJ_tdst_GameObject* o = modifier->pst_Owner;
    if (!d || !o)
        return;
    const float t = AI_TIMEGetTime();
    const float* lo = &d->st_MinScale.x;
    const float* hi = &d->st_MaxScale.x;
    const float* speed = &d->st_Speed.x;
    float* scale = &d->st_Scale.x;
    // A different start in the noise for each axis, so that axes with equal speeds don't swell
    // together.
    static const float s_seeds[3] = {6.11f, 22.0f, 16.34f};
    for (int k = 0; k < 3; k++)
    {
        const float n = MDF_Noise1D(&MATH_gst_NoiseTables, t * speed[k] + s_seeds[k]);
        // Noise of -1 gives the low limit and 1 the high one: limits 1 and 3 with noise 0 give 1 +
        // 0.5 * 2 = 2.
        scale[k] = lo[k] + (n + 1.0f) * 0.5f * (hi[k] - lo[k]);
    }
    MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(o);
    // Saved before it is overwritten, for Unapply to put back. A second Apply without an Unapply
    // between would save the noisy scale as the original.
    MATH_GetScale(&d->st_SavedScale, m);
    MATH_SetScale(m, &d->st_Scale);
    OBJ_ComputeLocalMatrix(o);
}

void MDF_NoiseScale_Unapply(MDF_tdst_Modifier* modifier, void*)
{
    auto* d = static_cast<MDF_tdst_NoiseScale*>(modifier->p_Data);
    if (d && modifier->pst_Owner)
        MATH_SetScale(OBJ_pst_GetGlobalMatrix(modifier->pst_Owner), &d->st_SavedScale);
}
