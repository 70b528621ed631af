// Wave source: an object whose movement, or random drops, disturb every wave
// grid.
#include <cmath>

#include "ANImain.h"
#include "DYNstruct.h"
#include "LOAcursor.h"
#include "LOAdefs.h"
#include "MDFprivate.h"
#include "MDFvec.h"
#include "MDFwavegrid.h"
#include "Math/MATHmatrix.h"
#include "OBJload.h"
#include "OBJstruct.h"
#include "PCClock.h"
#include "Win32.h"

namespace
{
using namespace mdfv;

MDF_tdst_WaveSource* Source(const MDF_tdst_Modifier* modifier)
{
    return static_cast<MDF_tdst_WaveSource*>(modifier->p_Data);
}

// Movement straight up or down counts more.
float Movement(const MATH_tdst_Vector& s, float strength)
{
    // With strength 1 and a move of (0.1, 0, 1), the length gives about 1.005; since 0.2 is below
    // 1 for both x and y, another 5 is added, making about 6.005.
    float v = Length(s) * strength;
    if (std::fabs(s.x) * 2 < std::fabs(s.z) && std::fabs(s.y) * 2 < std::fabs(s.z))
        v += std::fabs(s.z) * strength * 5.0f;
    return v;
}

// The lowest point of the body along its most vertical axis, in world space;
// false without rotation data.
bool BodyPoint(OBJ_tdst_GameObject* o, MATH_tdst_Vector* out)
{
    // The dynamics data is reached only when the identity flag is set and the base exists;
    // otherwise the caller falls back to the object's translation.
    const DYN_tdst_Dyna* dyna =
        (o->ul_IdentityFlags & OBJ_C_IdentityFlag_Dyna) && o->pst_Base ? o->pst_Base->pst_Dyna.Get() : nullptr;
    const DYN_tdst_Rotation* rot = dyna ? dyna->pst_Rotation.Get() : nullptr;
    if (!rot)
        return false;
    const MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(o);
    const MATH_tdst_Vector axes[3] = {m->st_X, m->st_Y, m->st_Z};
    const float diag[3] = {rot->st_Inertia.st_X.x, rot->st_Inertia.st_Y.y, rot->st_Inertia.st_Z.z};
    // The axis with the largest world z component, up or down, wins. Both tests are strict, so on
    // a tie Z stays ahead of X, and Y has to beat the current choice.
    int32_t a = 2;
    if (std::fabs(axes[0].z) > std::fabs(axes[a].z))
        a = 0;
    if (std::fabs(axes[1].z) > std::fabs(axes[a].z))
        a = 1;
    // This is the sum of the two other diagonal terms minus the chosen one: 2, 3 and 4 with a = 2
    // give 9 - 8 = 1. At an inverse mass of 1, the offset is then 0.5 * sqrt(1.5), about 0.61. The
    // fmax keeps a negative result out of the square root.
    const float sum = diag[0] + diag[1] + diag[2] - 2.0f * diag[a];
    const float e = 0.5f * std::sqrt(std::fmax(0.0f, 1.5f * dyna->f_InvMass * sum));
    MATH_tdst_Vector local = rot->st_CenterOfMass;
    float* c = &local.x;
    // The step goes against the axis when it points up and along it when it points down, so the
    // point ends below the centre of mass in both cases. It is made in local space, before the
    // transform.
    c[a] += axes[a].z >= 0.0f ? -e : e;
    MATH_TransformPoint(out, m, &local);
    return true;
}
} // namespace

void MDF_WaveSource_Create(OBJ_tdst_GameObject*, MDF_tdst_Modifier* modifier, const void* source)
{
    MDF_tdst_WaveSource defaults{};
    defaults.f_Strength = 1.0f;
    defaults.f_RandomAmplitude = 1.0f;
    MDF_tdst_WaveSource* s = MDF_NewData(source, defaults);
    modifier->p_Data = s;
    modifier->ul_Flags = MDF_C_Flag_DisplayPass;
    // The data can start from another source's contents, so the runtime state is reset here.
    // Buffers shared by two modifiers would be freed twice, and a leftover ready mark would stop
    // this one from allocating its own.
    s->ul_Ready = 0;
    s->dst_Points = nullptr;
    s->pf_Values = nullptr;
    s->f_RandomTimer = 0.0f;
    s->ast_Spare[0].f_A = 0.0f;
}

void MDF_WaveSource_Destroy(MDF_tdst_Modifier* modifier)
{
    if (MDF_tdst_WaveSource* s = Source(modifier))
    {
        if (s->dst_Points)
            nok::Free(s->dst_Points);
        if (s->pf_Values)
            nok::Free(s->pf_Values);
    }
    MDF_FreeDataAndClear(modifier);
}

uint32_t MDF_WaveSource_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor)
{
    MDF_tdst_WaveSource* s = Source(modifier);
    // The size returned at the end is measured against this mark: 8 bytes for versions below 2, 60
    // for the others, and 0 if the data ran out.
    const uint32_t before = LOA_Cursor_Left(cursor);
    const uint32_t version = LOA_Cursor_Long(cursor);
    LOA_Cursor_Skip(cursor, 4);
    // Loaded sources get this strength instead of the 1.0 set at creation; it is not read from the
    // data.
    s->f_Strength = 1.8f;
    if (version >= 2)
    {
        s->ul_RandomMode = LOA_Cursor_Long(cursor);
        s->f_RandomAmplitude = LOA_Cursor_Float(cursor);
        s->f_RandomInterval = LOA_Cursor_Float(cursor);
        uint32_t keys[3];
        for (int i = 0; i < 3; i++)
        {
            s->ast_Spare[i].f_A = LOA_Cursor_Float(cursor);
            s->ast_Spare[i].f_B = LOA_Cursor_Float(cursor);
            keys[i] = LOA_Cursor_Long(cursor);
            s->ast_Spare[i].pst_Object = nullptr;
        }
        s->af_Spare[0] = LOA_Cursor_Float(cursor);
        // Checked before any reference is made, so keys read past the end of the data never reach
        // the loader.
        if (cursor->b_Short)
            return 0;
        // Keys 0 and 0xFFFFFFFF stand for no object and leave the pointer null.
        for (int i = 0; i < 3; i++)
            if (keys[i] != 0 && keys[i] != 0xFFFFFFFFu)
                LOA_MakeFileRef(keys[i], LOA_SlotOf(&s->ast_Spare[i].pst_Object), OBJ_ReadGao, 1);
    }
    return cursor->b_Short ? 0 : before - LOA_Cursor_Left(cursor);
}

// Prepares the source once. The number of points is settled here and kept, so later changes to the
// owner's skeleton do not alter it.
void MDF_WaveSource_Unapply(MDF_tdst_Modifier* modifier, void*)
{
    MDF_tdst_WaveSource* s = Source(modifier);
    OBJ_tdst_GameObject* o = modifier->pst_Owner;
    if (!s || s->ul_Ready || !o)
        return;
    OBJ_tdst_GameObject** bones = nullptr;
    const uint32_t both = OBJ_C_IdentityFlag_Anims | OBJ_C_IdentityFlag_Dyna;
    // Only the number of members matters here; the bone list itself is not used afterwards.
    const bool skeleton = (o->ul_IdentityFlags & both) == both && ANI_GetSkeletonMembers(o, &bones) > 0;
    s->l_NumPoints = skeleton ? 3 : 1;
    s->dst_Points =
        static_cast<MATH_tdst_Vector*>(MDF_p_AllocZero(uint32_t(s->l_NumPoints) * sizeof(MATH_tdst_Vector)));
    s->pf_Values = static_cast<float*>(MDF_p_AllocZero(uint32_t(s->l_NumPoints) * sizeof(float)));
    s->ul_Ready = 1;
}

void MDF_WaveSource_Apply(MDF_tdst_Modifier* modifier, void*)
{
    MDF_tdst_WaveSource* s = Source(modifier);
    OBJ_tdst_GameObject* o = modifier->pst_Owner;
    if (!s || !s->ul_Ready || !o)
        return;
    const MATH_tdst_Vector t = OBJ_pst_GetGlobalMatrix(o)->st_T;
    MATH_tdst_Vector* p = s->dst_Points;
    float* v = s->pf_Values;
    if (s->l_NumPoints == 3)
    {
        // p[0] still holds the previous translation, so the difference must be taken before it is
        // overwritten below.
        const MATH_tdst_Vector d = Sub(p[0], t);
        v[0] = Length(d) * s->f_Strength;
        // A mainly vertical move gets a large fixed boost: strength 1.8 and a move of 0.1 straight
        // up give 0.18 + (0.18 + 1) * 50 = 59.18. Because of the fixed part, the 0.0001 threshold
        // is needed to keep tiny jitters from adding 50.
        if (std::fabs(d.x) * 2 < std::fabs(d.z) && std::fabs(d.y) * 2 < std::fabs(d.z) && std::fabs(d.z) > 0.0001f)
            v[0] += (std::fabs(d.z) * s->f_Strength + 1.0f) * 50.0f;
        p[0] = t;
        // The two extra points lie 0.05 to either side in world x and 0.05 back in y, whatever the
        // owner's rotation, and carry the same value as the first.
        p[1] = Add(t, V(-0.05f, -0.05f, 0.0f));
        p[2] = Add(t, V(0.05f, -0.05f, 0.0f));
        v[1] = v[2] = v[0];
    }
    else if (s->ul_RandomMode)
    {
        s->f_RandomTimer += g_PCClock.m_f_FrameSeconds;
        // No drop is due yet, so the grids are not disturbed at all in this call.
        if (s->f_RandomTimer <= s->f_RandomInterval)
            return;
        // Subtracting instead of zeroing keeps the average rate: with an interval of 0.5, a timer
        // of 0.51 leaves 0.01 for the next drop. One call makes at most one drop, even after a
        // long frame.
        s->f_RandomTimer -= s->f_RandomInterval;
        // A random value of 0 gives minus the amplitude and 32767 gives plus the amplitude, so
        // drops can push either way.
        v[0] = (float(host::Rand()) / 32767.0f * 2.0f - 1.0f) * s->f_RandomAmplitude;
        p[0] = t;
    }
    else
    {
        MATH_tdst_Vector at;
        // With rotation data the tracked point is on the body, so turning in place can disturb the
        // water too; without it only the translation counts.
        if (BodyPoint(o, &at))
        {
            const MATH_tdst_Vector d = Sub(p[0], at);
            v[0] = Length(d) * s->f_Strength;
            if (d.z > 2 * d.x && d.z > 2 * d.y)
                v[0] += d.z * s->f_Strength * 5.0f;
            p[0] = at;
        }
        else
        {
            v[0] = Movement(Sub(p[0], t), s->f_Strength);
            p[0] = t;
        }
    }
    MDF_WaveGrid_AddDisturbances(o, p, v, s->l_NumPoints);
}
