// Special motions (spiral, pull, attractor) and the placing of particles held
// by a matrix or a triangle of the emitter's geometry.
#include "GEOmetric/GEOstruct.h"
#include "Math/MATHmatrix.h"
#include "OBJstruct.h"
#include "PRTprivate.h"

namespace
{
// Moves particles that do not follow the plain speed-and-gravity step. PRT_MoveSpecial picks one
// of three motions by the generator's mode, and PRT_PlaceParticle puts a held particle on a matrix
// or triangle of the emitter. A motion ends by switching the particle to its fade phase, after
// which the end of its life kills it in PRT_NextPhase. The entries of af_Motion mean something
// different in each motion. PRT_PlaceOnGeometry places held particles one last time and lets them
// go.
void PRT_SetFade(PRT_tdst_Particle* p)
{
    p->ul_Flags = (p->ul_Flags & ~PRT_C_PhaseMask) | PRT_C_PhaseFade;
}

const MATH_tdst_Vector* PRT_TargetPoint(const PRT_tdst_Generator* g)
{
    const OBJ_tdst_GameObject* t = g->pst_Target;
    return t && t->pst_Matrices ? &OBJ_pst_GetGlobalMatrix(t)->st_T : &g->st_Reference.st_T;
}

// st_Speed is not a velocity here: x keeps the radius, y the angle left to turn and z the height.
// The distance from the axis is angle x radius, so the particle winds inwards until the angle
// reaches 0.
void PRT_Spiral(const PRT_tdst_Generator* g, PRT_tdst_Particle* p, float dt)
{
    float& radius = p->st_Speed.x;
    float& angle = p->st_Speed.y;
    float& height = p->st_Speed.z;
    if (angle <= 0.0f)
        return;
    MATH_tdst_Vector d;
    VEC_Sub(&d, &p->st_Pos, PRT_TargetPoint(g));
    // The turn per second is 2 pi x af_Motion[0] / r2, so it quickens near the target: with
    // af_Motion[0] at 1 and dt 0.1, a distance of 2 turns 0.157 radians and a distance of 1 turns
    // 0.628.
    const float r2 = VEC_Dot(&d, &d);
    // At the target itself the particle has arrived.
    angle = r2 > 0.0f ? angle - dt * g->af_Motion[0] * 4.0f * PRT_C_Pi * 0.5f / r2 : 0.0f;
    angle = angle < 0.0f ? 0.0f : angle;
    const float step = dt * g->af_Motion[1];
    height = height > 0.0f ? (height > step ? height - step : 0.0f) : (height < -step ? height + step : 0.0f);
    const MATH_tdst_Vector local = {MTH_FastCos(angle) * angle * radius, MTH_FastSin(angle) * angle * radius, height};
    MATH_TransformPoint(&p->st_Pos, &g->st_Reference, &local);
    if (angle < PRT_C_Pi / 8.0f)
        PRT_SetFade(p);
}

// Each call covers a share of the distance, with no time step: with af_Motion[0] at 0 and
// af_Motion[1] at 0.1, a distance of 10 becomes 9, then 8.1.
void PRT_Pull(const PRT_tdst_Generator* g, PRT_tdst_Particle* p)
{
    const OBJ_tdst_GameObject* t = g->pst_Target;
    if (!t || !t->pst_Matrices)
        return;
    const MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(t);
    MATH_tdst_Vector d;
    VEC_Sub(&d, &m->st_T, &p->st_Pos);
    if (VEC_Dot(&d, &d) < 0.1f)
        PRT_SetFade(p);
    VEC_AddScaled(&p->st_Pos, &p->st_Pos, &m->st_Z, VEC_Dot(&d, &m->st_Z) * g->af_Motion[0]);
    VEC_AddScaled(&p->st_Pos, &p->st_Pos, &d, g->af_Motion[1]);
}

// One Euler step of the Lorenz equations around the object, with af_Motion[1], [2] and [3] as
// their coefficients. Once the result comes close to st_MotionVector the particle is caught, and
// later calls take the first branch.
void PRT_Attractor(OBJ_tdst_GameObject* o, const PRT_tdst_Generator* g, PRT_tdst_Particle* p, float frameTime)
{
    if (!o->pst_Matrices)
        return;
    const MATH_tdst_Vector& origin = OBJ_pst_GetGlobalMatrix(o)->st_T;
    const MATH_tdst_Vector& v = g->st_MotionVector;
    MATH_tdst_Vector rel;
    VEC_Sub(&rel, &p->st_Pos, &origin);
    if (p->ul_Flags & (PRT_C_PhaseFade | PRT_C_Attracted))
    {
        const MATH_tdst_Vector away = {rel.x - v.x, rel.y - v.y, rel.z - v.z};
        // Keeps 95% of the remaining offset on each call: 1, 0.95, 0.9025.
        const MATH_tdst_Vector to = {v.x + away.x * 0.95f, v.y + away.y * 0.95f, v.z + away.z * 0.95f};
        VEC_Add(&p->st_Pos, &origin, &to);
        return;
    }
    // A factor of 0 would divide by zero: the attractor then works at scale 1.
    const float s = g->f_MotionFactor != 0.0f ? g->f_MotionFactor : 1.0f;
    const float h = frameTime * g->af_Motion[0];
    const float x = rel.x / s, y = rel.y / s, z = rel.z / s;
    MATH_tdst_Vector q = {x + (y - x) * g->af_Motion[1] * h, y + ((g->af_Motion[2] - z) * x - y) * h,
                          z + (x * y - z * g->af_Motion[3]) * h};
    MATH_tdst_Vector dv;
    VEC_Sub(&dv, &q, &v);
    // af_Motion[4] is a squared distance, compared before the result is scaled back: 0.25 catches
    // within 0.5.
    if (VEC_Dot(&dv, &dv) < g->af_Motion[4])
    {
        p->ul_Flags |= PRT_C_PhaseFade | PRT_C_Attracted;
        p->f_Life = g->af_FadeLife[0];
        p->f_InvLife = p->f_Life != 0.0f ? 1.0f / p->f_Life : 0.0f;
    }
    VEC_Scale(&q, &q, s);
    VEC_Add(&p->st_Pos, &q, &origin);
}

// The matrix an attached particle follows: the emitter's matrix number
// `index` among its additional matrices, else its global matrix, else the
// reference matrix.
const MATH_tdst_Matrix* PRT_AttachMatrix(const PRT_tdst_Generator* g, uint32_t index)
{
    const OBJ_tdst_GameObject* e = g->pst_Emitter;
    if (!e || !e->pst_Matrices)
        return &PRT_gst_Reference;
    const OBJ_tdst_AddMatrices* am = e->pst_Base ? e->pst_Base->pst_AddMatrices.Get() : nullptr;
    if (am && am->p_Array && index < am->ul_Count)
    {
        // With this flag the array holds records that point to a matrix, otherwise the matrices
        // themselves, so the stride differs.
        if (e->ul_IdentityFlags & OBJ_C_IdentityFlag_AddMatArePointer)
        {
            const auto* pos = reinterpret_cast<const OBJ_tdst_AddPosition*>(am->p_Array.Get()) + index;
            if (pos->pst_Matrix)
                return pos->pst_Matrix;
        }
        else
            return reinterpret_cast<const MATH_tdst_Matrix*>(am->p_Array.Get()) + index;
    }
    return OBJ_pst_GetGlobalMatrix(e);
}

// Blends the triangle's corners by the particle's weights. The position stays unchanged when the
// geometry, element, triangle or a point index does not exist.
void PRT_PlaceOnTriangle(PRT_tdst_Generator* g, PRT_tdst_Particle* p, int32_t useDisplayPoints)
{
    OBJ_tdst_GameObject* e = nullptr;
    const GEO_tdst_Object* geo = PRT_EmitterGeometry(g, &e);
    const PRT_tdst_TriangleSlot& t = p->st_Tri;
    if (!geo || t.uc_Element >= geo->l_NbElements)
        return;
    const GEO_tdst_Element& el = geo->dst_Element[t.uc_Element];
    if (t.uw_Triangle >= el.l_NbTriangles || !el.dst_Triangles)
        return;
    const GEO_tdst_Triangle& tri = el.dst_Triangles[t.uw_Triangle];
    const MATH_tdst_Vector* points = PRT_GeometryPoints(geo, useDisplayPoints);
    MATH_tdst_Vector pos = {0.0f, 0.0f, 0.0f}, normal = {0.0f, 0.0f, 0.0f};
    for (int32_t k = 0; k < 3; k++)
    {
        const uint16_t v = tri.auw_Index[k];
        if (v >= geo->l_NbPoints)
            return;
        // Weights of 85, 85, 85 give a third each, the centre; 255, 0, 0 gives the first corner.
        const float w = static_cast<float>(t.auc_Weight[k]) / 255.0f;
        VEC_AddScaled(&pos, &pos, &points[v], w);
        if (geo->dst_PointNormal)
            VEC_AddScaled(&normal, &normal, &geo->dst_PointNormal[v], w);
    }
    if (g->ul_Flags & PRT_C_PushAlongNormal)
        VEC_AddScaled(&pos, &pos, &normal, t.f_NormalOffset);
    if (e && e->pst_Matrices)
        MATH_TransformPoint(&p->st_Pos, OBJ_pst_GetGlobalMatrix(e), &pos);
    else
        p->st_Pos = pos;
}
} // namespace

// dt is a whole number of 1/60 s steps and may be 0, while frameTime is the raw frame time. The
// spiral runs on the first and the attractor on the second.
void PRT_MoveSpecial(OBJ_tdst_GameObject* o, PRT_tdst_Generator* g, PRT_tdst_Particle* p, float dt, float frameTime)
{
    switch (g->uc_MotionMode)
    {
    case 1:
        PRT_Spiral(g, p, dt);
        break;
    case 2:
        PRT_Pull(g, p);
        break;
    case 3:
        PRT_Attractor(o, g, p, frameTime);
        break;
    default:
        break;
    }
}

void PRT_PlaceParticle(PRT_tdst_Generator* g, PRT_tdst_Particle* p, int32_t useDisplayPoints)
{
    if (p->ul_Flags & PRT_C_OnMatrix)
    {
        const PRT_tdst_MatrixSlot& a = p->st_Attach;
        // 16-bit fixed point: 32767 stands for 1.
        const MATH_tdst_Vector local = {a.aw_Local[0] / 32767.0f, a.aw_Local[1] / 32767.0f, a.aw_Local[2] / 32767.0f};
        MATH_TransformPoint(&p->st_Pos, PRT_AttachMatrix(g, a.uc_Matrix), &local);
    }
    else if (p->ul_Flags & PRT_C_OnTriangle)
        PRT_PlaceOnTriangle(g, p, useDisplayPoints);
}

void PRT_PlaceOnGeometry(PRT_tdst_Generator* g, PRT_tdst_Instance* in, int32_t useDisplayPoints)
{
    if (!g || !in)
        return;
    for (int32_t i = 0; i < in->l_NbSets; i++)
    {
        PRT_tdst_Set* s = &in->dst_Sets[i];
        for (uint32_t k = 0; k < s->uw_NbLive; k++)
        {
            PRT_tdst_Particle* p = &s->dst_Particles[k];
            if (!(p->ul_Flags & (PRT_C_OnMatrix | PRT_C_OnTriangle)))
                continue;
            // Must come before the flags are cleared, as they tell it which kind of place to use.
            PRT_PlaceParticle(g, p, useDisplayPoints);
            // Released: from now on the particle moves freely, at rest.
            p->ul_Flags &= ~(PRT_C_OnMatrix | PRT_C_OnTriangle);
            p->st_Speed = {0.0f, 0.0f, 0.0f};
        }
    }
}
