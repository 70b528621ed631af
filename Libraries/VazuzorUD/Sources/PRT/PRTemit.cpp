// Emission: how many particles a set emits this frame, and where each starts
// and where it goes, by emitter shape and velocity mode.
#include <cmath>

#include "DISdata.h"
#include "GEOmetric/GEOstruct.h"
#include "LOAhandle.h"
#include "Math/MATHmatrix.h"
#include "OBJstruct.h"
#include "PRTprivate.h"
#include "VISstruct.h"

namespace
{
// Where a new particle starts and from what.
struct PRT_tdst_Emitter
{
    // Set by PRT_Emit for each set: the set's own matrix, or the object's global matrix when the
    // set's ul_Type is 0.
    const MATH_tdst_Matrix* pst_Matrix; // axes
    MATH_tdst_Vector st_T;              // position this step
    GEO_tdst_Object* pst_Geometry;      // shape 6
    OBJ_tdst_GameObject* pst_Object;    // its matrix places the geometry
    // The current display points or the geometry's own, as PRT_GeometryPoints chose; null when
    // there is no geometry.
    const MATH_tdst_Vector* pst_Points;
    int32_t l_Vertex; // chosen by shape 6, else -1
};

void PRT_AddAxis(MATH_tdst_Vector* p, const MATH_tdst_Vector* axis, float f)
{
    VEC_AddScaled(p, p, axis, f);
}

// Shapes 2, 3, 4, 8, 9 and 10 around T.
void PRT_Round(MATH_tdst_Vector* p, const PRT_tdst_Emitter* e, float theta, float phi, float rho, bool ball)
{
    const MATH_tdst_Matrix* m = e->pst_Matrix;
    *p = e->st_T;
    // The flat case ignores phi: the point lies in the X-Z plane through T, at distance rho.
    if (!ball)
    {
        PRT_AddAxis(p, &m->st_X, MTH_FastCos(theta) * rho);
        PRT_AddAxis(p, &m->st_Z, MTH_FastSin(theta) * rho);
        return;
    }
    // Theta turns in the X-Y plane and phi lifts toward Z. With phi at a quarter turn cp is 0, so
    // the whole of rho goes along Z.
    const float cp = MTH_FastCos(phi);
    PRT_AddAxis(p, &m->st_X, MTH_FastCos(theta) * cp * rho);
    PRT_AddAxis(p, &m->st_Y, MTH_FastSin(theta) * cp * rho);
    PRT_AddAxis(p, &m->st_Z, MTH_FastSin(phi) * rho);
}

// Picks a triangle of element 0 and keeps it as an index and three byte weights, then leaves the
// position to PRT_PlaceParticle. A missing or empty geometry gives triangle 0.
void PRT_OnTriangle(const PRT_tdst_Generator* g, PRT_tdst_Emitter* e, PRT_tdst_Particle* p)
{
    const GEO_tdst_Object* geo = e->pst_Geometry;
    const int32_t count = geo && geo->l_NbElements > 0 ? geo->dst_Element[0].l_NbTriangles : 0;
    p->ul_Flags |= PRT_C_OnTriangle;
    PRT_tdst_TriangleSlot& t = p->st_Tri;
    t.uc_Element = 0;
    // Rounds to the nearest index: of 10 triangles, a draw of 0.5 gives 9 * 0.5 + 0.5 = 5. The
    // check below holds the index under the count.
    t.uw_Triangle = count > 0 ? static_cast<uint16_t>(PRT_Rand01() * static_cast<float>(count - 1) + 0.5f) : 0;
    if (count > 0 && t.uw_Triangle >= count)
        t.uw_Triangle = static_cast<uint16_t>(count - 1);
    const float r[3] = {PRT_Rand01(), PRT_Rand01(), PRT_Rand01()};
    const float sum = r[0] + r[1] + r[2];
    if (sum > 0.0f)
    {
        // The draws are scaled so that the weights share 255. The third takes what truncation
        // left, so the sum is exact: 0.5, 0.25 and 0.25 give 127, 63 and 65.
        t.auc_Weight[0] = static_cast<uint8_t>(r[0] * 255.0f / sum);
        t.auc_Weight[1] = static_cast<uint8_t>(r[1] * 255.0f / sum);
        t.auc_Weight[2] = static_cast<uint8_t>(255 - t.auc_Weight[0] - t.auc_Weight[1]);
    }
    else
        t.auc_Weight[0] = t.auc_Weight[1] = t.auc_Weight[2] = 85;
    // The speed range serves as a distance along the normal here; PRT_Emit gives these particles
    // no velocity from it.
    t.f_NormalOffset = PRT_Rand(g->af_Speed[0], g->af_Speed[1]);
    p->st_Pos = e->st_T;
    PRT_PlaceParticle(const_cast<PRT_tdst_Generator*>(g), p, 0);
}

// Starts the particle on a random point of the geometry and leaves the index in l_Vertex, where
// velocity mode 4 finds the matching normal. Without points it falls back to the emitter's
// position.
void PRT_OnVertex(PRT_tdst_Emitter* e, PRT_tdst_Particle* p)
{
    const GEO_tdst_Object* geo = e->pst_Geometry;
    if (!geo || geo->l_NbPoints <= 0 || !e->pst_Points)
    {
        p->st_Pos = e->st_T;
        return;
    }
    int32_t i = static_cast<int32_t>(PRT_Rand01() * static_cast<float>(geo->l_NbPoints));
    // A draw at the very top of the range would give the count itself, one past the last point.
    i = i >= geo->l_NbPoints ? geo->l_NbPoints - 1 : i;
    e->l_Vertex = i;
    // Points are in the geometry's own space. Without an emitter that has matrices they are used
    // as they are.
    if (e->pst_Object && e->pst_Object->pst_Matrices)
        MATH_TransformPoint(&p->st_Pos, OBJ_pst_GetGlobalMatrix(e->pst_Object), &e->pst_Points[i]);
    else
        p->st_Pos = e->pst_Points[i];
}

// Works out the start position from the shape, then moves it by the common offset. Must run before
// PRT_Attach and PRT_Velocity, which read the position, and in mode 4 the vertex, that it leaves.
void PRT_Place(const PRT_tdst_Generator* g, PRT_tdst_Emitter* e, PRT_tdst_Particle* p)
{
    const MATH_tdst_Matrix* m = e->pst_Matrix;
    const float* s = g->af_ShapeSize;
    MATH_tdst_Vector& pos = p->st_Pos;
    // One emitter record serves all the particles of a call, so a vertex left by an earlier
    // particle must not reach this one.
    e->l_Vertex = -1;
    switch (g->uc_Shape)
    {
    // A rectangle centred on T, with s[0] and s[1] as half sizes: with s[0] = 2, a draw of 0.25
    // gives -1 along X. Shape 5 adds a depth of up to s[2] against Y.
    case 1:
    case 5:
        pos = e->st_T;
        PRT_AddAxis(&pos, &m->st_X, (2.0f * PRT_Rand01() - 1.0f) * s[0]);
        PRT_AddAxis(&pos, &m->st_Z, (2.0f * PRT_Rand01() - 1.0f) * s[1]);
        if (g->uc_Shape == 5)
            PRT_AddAxis(&pos, &m->st_Y, -PRT_Rand01() * s[2]);
        break;
    case 2:
    case 3:
    {
        // Two full turns cover the same circle as one would. The radius is drawn evenly, so
        // particles gather toward the centre; shape 3 then spreads the disc against Y.
        const float theta = 4.0f * PRT_C_Pi * PRT_Rand01();
        PRT_Round(&pos, e, theta, 0.0f, PRT_Rand01() * s[0], false);
        if (g->uc_Shape == 3)
            PRT_AddAxis(&pos, &m->st_Y, -PRT_Rand01() * s[1]);
        break;
    }
    case 4:
    case 10:
    {
        const float theta = 2.0f * PRT_C_Pi * PRT_Rand01();
        // Shape 4 takes phi from minus to plus a quarter turn, the whole ball. Shape 10 takes only
        // the positive quarter, the half on the +Z side.
        const float phi = g->uc_Shape == 4 ? PRT_C_Pi * PRT_Rand01() - PRT_C_Pi * 0.5f : PRT_C_Pi * 0.5f * PRT_Rand01();
        PRT_Round(&pos, e, theta, phi, PRT_Rand01() * s[0], true);
        break;
    }
    case 6:
        if (g->ul_Flags & PRT_C_OnTriangles)
            PRT_OnTriangle(g, e, p);
        else
            PRT_OnVertex(e, p);
        break;
    case 8:
    case 9:
        // The radius is fixed at s[0], unlike shapes 2 and 3, so particles start on the rim and
        // not inside it.
        PRT_Round(&pos, e, 4.0f * PRT_C_Pi * PRT_Rand01(), 0.0f, s[0], false);
        if (g->uc_Shape == 9)
            PRT_AddAxis(&pos, &m->st_Y, -PRT_Rand01() * s[1]);
        break;
    default:
        // Point, and shape 7, which has no place of its own: the emitter's position.
        pos = e->st_T;
        break;
    }
    // Applies to all shapes, and runs along the emitter's sight, the negative Y axis, even for a
    // particle placed on a vertex or triangle.
    PRT_AddAxis(&pos, &m->st_Y, -g->f_Offset);
}

// Keeps the position relative to the reference matrix in force now, so PRT_SetReferenceMatrix has
// to be called before the emission that should use it.
void PRT_Attach(PRT_tdst_Particle* p)
{
    MATH_tdst_Vector local;
    MATH_InverseTransformPoint(&local, &PRT_gst_Reference, &p->st_Pos);
    const float l[3] = {local.x, local.y, local.z};
    for (int32_t k = 0; k < 3; k++)
    {
        // Only positions within one unit of the reference fit the 16-bit words.
        const float v = !std::isfinite(l[k]) ? 0.0f : (l[k] > 1.0f ? 1.0f : (l[k] < -1.0f ? -1.0f : l[k]));
        // One unit is 32767 steps and the fraction is dropped: 0.5 becomes 16383. The clamp keeps
        // the cast within 16 bits.
        p->st_Attach.aw_Local[k] = static_cast<int16_t>(v * 32767.0f);
    }
    // Only the low eight bits of the reference index are kept.
    p->st_Attach.uc_Matrix = static_cast<uint8_t>(PRT_gul_ReferenceIndex);
    p->ul_Flags |= PRT_C_OnMatrix;
}

// Sets the starting speed by velocity mode, with its size drawn from af_Speed. Negative Y is the
// forward direction.
void PRT_Velocity(const PRT_tdst_Generator* g, const PRT_tdst_Emitter* e, PRT_tdst_Particle* p)
{
    const MATH_tdst_Matrix* m = e->pst_Matrix;
    const float s = PRT_Rand(g->af_Speed[0], g->af_Speed[1]);
    MATH_tdst_Vector& v = p->st_Speed;
    v = {0.0f, 0.0f, 0.0f};
    switch (g->uc_VelocityMode)
    {
    case 0:
        VEC_Scale(&v, &m->st_Y, -s);
        break;
    case 1:
    {
        // A fan in the X-Y plane, up to af_Spread[0] radians to each side of forward. Sine and
        // cosine share s, so with unit axes the speed stays s at any angle.
        const float a = PRT_Rand(-g->af_Spread[0], g->af_Spread[0]);
        VEC_Scale(&v, &m->st_Y, -MTH_FastCos(a) * s);
        PRT_AddAxis(&v, &m->st_X, MTH_FastSin(a) * s);
        break;
    }
    case 2:
    {
        const float a = PRT_Rand(-g->af_Spread[0], g->af_Spread[0]);
        const float b = PRT_Rand(-g->af_Spread[0], g->af_Spread[1]);
        // Scaling the X and Y parts by cb while Z takes the sine of b keeps the length at s for
        // unit axes at right angles.
        const float cb = MTH_FastCos(b);
        VEC_Scale(&v, &m->st_Y, -MTH_FastCos(a) * cb * s);
        PRT_AddAxis(&v, &m->st_X, MTH_FastSin(a) * cb * s);
        PRT_AddAxis(&v, &m->st_Z, MTH_FastSin(b) * s);
        break;
    }
    case 3:
    {
        // Straight away from the emitter. The position already includes f_Offset, so a point
        // emitter with a positive offset sends particles forward; with no offset the distance is 0
        // and they stay at rest.
        MATH_tdst_Vector d;
        VEC_Sub(&d, &p->st_Pos, &e->st_T);
        const float l = VEC_Length(&d);
        if (l > 0.0f)
            VEC_Scale(&v, &d, s / l);
        break;
    }
    case 4:
    {
        // Without a chosen vertex the emitter's sight stands for the normal.
        MATH_tdst_Vector n = {-m->st_Y.x, -m->st_Y.y, -m->st_Y.z};
        const GEO_tdst_Object* geo = e->pst_Geometry;
        if (e->l_Vertex >= 0 && geo && geo->dst_PointNormal)
        {
            n = geo->dst_PointNormal[e->l_Vertex];
            // The normal is turned by the same matrix that placed the vertex in PRT_OnVertex.
            if (e->pst_Object && e->pst_Object->pst_Matrices)
                MATH_TransformVector(&n, OBJ_pst_GetGlobalMatrix(e->pst_Object), &n);
        }
        VEC_Scale(&v, &n, s);
        // In this mode af_Spread is a range of speed added to each world axis, not an angle.
        v.x += PRT_Rand(g->af_Spread[0], g->af_Spread[1]);
        v.y += PRT_Rand(g->af_Spread[0], g->af_Spread[1]);
        v.z += PRT_Rand(g->af_Spread[0], g->af_Spread[1]);
        break;
    }
    default:
        // Modes above 4 give no speed of their own: the particle starts at rest.
        break;
    }
}

void PRT_Rotations(const PRT_tdst_Generator* g, PRT_tdst_Set* s, uint32_t index, PRT_tdst_Particle* p)
{
    const bool on = (g->ul_Flags & PRT_C_Rotation) != 0;
    p->ul_Rotation = on ? PRT_PackRotation(PRT_Rand(g->af_Angle[0], g->af_Angle[1]),
                                           PRT_Rand(g->af_AngularSpeed[0], g->af_AngularSpeed[1]))
                        : 0;
    // These extra words exist only for generators drawn as objects; PRT_EnsureBlocks allocates
    // them.
    if (!s->dul_Rotations)
        return;
    // Two words per particle, so particle 3 owns words 6 and 7. They are written even with
    // rotation off, which overwrites whatever the slot held.
    uint32_t* w = &s->dul_Rotations[2 * index];
    w[0] = on ? PRT_PackRotation(PRT_Rand(g->af_Angle2[0], g->af_Angle2[1]),
                                 PRT_Rand(g->af_AngularSpeed2[0], g->af_AngularSpeed2[1]))
              : 0;
    w[1] = on ? PRT_PackRotation(PRT_Rand(g->af_Angle3[0], g->af_Angle3[1]),
                                 PRT_Rand(g->af_AngularSpeed3[0], g->af_AngularSpeed3[1]))
              : 0;
}

// How many the set emits: the frame's share of the rate or the burst, cut to
// the room and, for budgeted sets, the budget.
uint32_t PRT_Count(const PRT_tdst_Generator* g, const PRT_tdst_Instance* in, PRT_tdst_Set* s, float dt, int32_t burst)
{
    int64_t n = 0;
    if (g->f_Rate != 0.0f)
    {
        // The carry is time, not particles. At rate 10 with 0.25 s gathered, 2.5 rounds down to 2,
        // 0.2 s is taken off and 0.05 s waits for the next frame.
        s->f_EmitCarry += dt;
        const float want = std::floor(s->f_EmitCarry * g->f_Rate);
        n = want > 0.0f ? (want > 65535.0f ? 65535 : static_cast<int64_t>(want)) : 0;
        // Taken off before the cuts for room and budget below, so particles refused there are not
        // made up later.
        s->f_EmitCarry -= static_cast<float>(n) / g->f_Rate;
    }
    // A burst replaces the rate's count and does not add to it, though the carry above has still
    // moved on.
    if (burst > 0)
        n = burst;
    // Signed, so a set holding more than ul_NbPerSet gives a negative room, which the next lines
    // turn into 0.
    const int64_t room = static_cast<int64_t>(in->ul_NbPerSet) - s->uw_NbLive;
    n = n > room ? room : n;
    n = n < 0 ? 0 : n;
    // Bursts neither obey nor use up the budget. Otherwise a budget of 5 cuts a request for 8 to 5
    // and falls to 0, and the set counts as finished once its live particles are gone.
    if ((g->ul_Flags & PRT_C_BudgetedSets) && burst <= 0)
    {
        n = n > s->ul_Budget ? s->ul_Budget : n;
        s->ul_Budget -= static_cast<uint32_t>(n);
    }
    return static_cast<uint32_t>(n);
}

OBJ_tdst_GameObject* PRT_HandleObject(const LOA_tdst_Handle* h)
{
    // Starts at 0, so a handle for which no address is written yields a null object.
    uint32_t a = 0;
    LOA_Handle_GetAddress(h, &a);
    return reinterpret_cast<OBJ_tdst_GameObject*>(static_cast<uintptr_t>(a));
}
} // namespace

// Finds the geometry particles start from. The emitter object's visual, if there is one, overrides
// pst_EmitterGeometry even when it shows nothing. The emitter is handed back whether or not a
// geometry is found.
GEO_tdst_Object* PRT_EmitterGeometry(const PRT_tdst_Generator* g, OBJ_tdst_GameObject** emitter)
{
    OBJ_tdst_GameObject* o = g->pst_Emitter;
    *emitter = o;
    GOBJ_tdst_Object* geo = g->pst_EmitterGeometry;
    if (const VIS_tdst_Visual* v = o ? OBJ_pst_GetVisual(o) : nullptr)
        geo = v->pst_Object;
    // A level-of-detail object is replaced by its first level before the type check, which then
    // guards the cast.
    if (geo && GOBJ_ul_GetType(geo) == GOBJ_C_Type_Lod)
        geo = GOBJ_GetFirstLevel(geo);
    return geo && GOBJ_ul_GetType(geo) == GOBJ_C_Type_Geometry ? reinterpret_cast<GEO_tdst_Object*>(geo) : nullptr;
}

const MATH_tdst_Vector* PRT_GeometryPoints(const GEO_tdst_Object* geo, int32_t useDisplayPoints)
{
    if (!geo)
        return nullptr;
    const DISP_tdst_DisplayData* d = DISP_gpst_Current;
    // The display's points count only if they belong to this very geometry; otherwise the indices
    // would refer to another mesh.
    if (useDisplayPoints && d && d->pst_CurrentGeometry.Get() == geo && d->pst_CurrentPoints)
        return d->pst_CurrentPoints;
    return geo->dst_Point;
}

// Packs an angle into the high 16 bits and a speed into the low 16, as a sign bit and 15 bits of
// size, at 65536 units a turn. Angle 1.0 and speed -0.01 radians give 0x2880 and 0x8068.
uint32_t PRT_PackRotation(float angle, float speed)
{
    constexpr float k = 65536.0f / (2.0f * PRT_C_Pi);
    // Whole turns drop out; a value that is no number turns nothing.
    float turns = std::fmod(angle * k, 65536.0f);
    turns = std::isfinite(turns) ? turns : 0.0f;
    // The mask wraps negative angles into one turn and clears the low six bits, leaving 1024 steps
    // a turn.
    const auto a = static_cast<uint32_t>(static_cast<int32_t>(std::floor(turns)) & 0xFFC0);
    float v = speed * k;
    const uint32_t sign = v < 0.0f ? 0x8000u : 0u;
    v = std::fabs(v);
    // Speeds past 0x7FFF, just under half a turn a step, are held there so they cannot spill into
    // the sign bit.
    const uint32_t mag = std::isnan(v) ? 0u : (v >= 32767.0f ? 0x7FFFu : static_cast<uint32_t>(v));
    return (a << 16) | sign | mag;
}

// Adds the packed speed to the angle once, with no time step, and keeps the low half as it was. A
// negative speed is added as 0x10000 minus its size, so angle 0x0010 with speed 0x8020 wraps to
// 0xFFF0.
uint32_t PRT_TurnRotation(uint32_t w)
{
    const uint32_t mag = w & 0x7FFFu;
    const uint32_t angle = (w >> 16) + ((w & 0x8000u) ? 0x10000u - mag : mag);
    return ((angle & 0xFFFFu) << 16) | (w & 0xFFFFu);
}

// Runs through the sets: refresh the matrix, count, make sure of storage, then start, place,
// attach, launch and rotate each new particle.
void PRT_Emit(OBJ_tdst_GameObject* o, PRT_tdst_Generator* g, PRT_tdst_Instance* in, float dt, int32_t burst,
              int32_t useDisplayPoints)
{
    if (!o || !g || !in || (g->f_Rate == 0.0f && burst <= 0))
        return;
    PRT_tdst_Emitter e{};
    e.pst_Geometry = PRT_EmitterGeometry(g, &e.pst_Object);
    e.pst_Points = PRT_GeometryPoints(e.pst_Geometry, useDisplayPoints);
    for (int32_t i = 0; i < in->l_NbSets; i++)
    {
        PRT_tdst_Set* s = &in->dst_Sets[i];
        // Done before the count, so a set that follows an object keeps moving with it even on
        // frames when it emits nothing.
        if (OBJ_tdst_GameObject* follow = s->pst_Emitter ? PRT_HandleObject(s->pst_Emitter) : nullptr;
            follow && follow->pst_Matrices)
            MATH_MulMatrix(&s->st_Matrix, &s->st_Local, OBJ_pst_GetGlobalMatrix(follow));
        const uint32_t n = PRT_Count(g, in, s, dt, burst);
        if (!n)
            continue;
        o->uc_ControlFlags &= static_cast<uint8_t>(~OBJ_C_ControlFlag_GeneratorIdle);
        // The first set, as PRT_ResetInstance leaves it, has type 0 and so emits from the object
        // itself.
        e.pst_Matrix = s->st_Matrix.ul_Type ? &s->st_Matrix : OBJ_pst_GetGlobalMatrix(o);
        if (!PRT_EnsureBlocks(g, in, s))
            continue;
        const MATH_tdst_Vector current = e.pst_Matrix->st_T;
        const bool spread = (g->ul_Flags & PRT_C_SpreadAlongMove) != 0;
        // On the first emission there is no earlier position, so the path shrinks to the current
        // point.
        const MATH_tdst_Vector from = spread && (s->uc_Flags & PRT_C_Set_LastPosKnown) ? s->st_LastEmitPos : current;
        for (uint32_t k = 0; k < n; k++)
        {
            if (spread)
            {
                // With n = 4 the fractions are 0.25, 0.5, 0.75 and 1, so the last particle starts
                // at the current position and none repeats the previous end.
                const float f = static_cast<float>(k + 1) / static_cast<float>(n);
                e.st_T = {from.x + (current.x - from.x) * f, from.y + (current.y - from.y) * f,
                          from.z + (current.z - from.z) * f};
            }
            else
                e.st_T = current;
            // PRT_Count has cut n to the free room, so the index stays below ul_NbPerSet.
            const uint32_t index = s->uw_NbLive++;
            PRT_tdst_Particle* p = &s->dst_Particles[index];
            // Has to come first: it assigns ul_Flags outright and would wipe the bits that
            // PRT_Place and PRT_Attach add.
            PRT_StartLife(g, p);
            PRT_Place(g, &e, p);
            if (g->ul_Flags & PRT_C_Attached)
                PRT_Attach(p);
            if (!(g->ul_Flags & (PRT_C_OnTriangles | PRT_C_Attached)))
                PRT_Velocity(g, &e, p);
            PRT_Rotations(g, s, index, p);
        }
        // Reached only when the set emitted, so the next spread covers the straight path since the
        // last emission, not just the last frame.
        s->st_LastEmitPos = current;
        s->uc_Flags |= PRT_C_Set_LastPosKnown;
    }
}
