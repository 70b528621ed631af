// Particle instances held by visuals and their particle sets.
#include <cstring>

#include "LOAhandle.h"
#include "Math/MATHmatrix.h"
#include "GFX/GFX.h"
#include "Math/MATHquat.h"
#include "OBJstruct.h"
#include "PRTprivate.h"
#include "VISstruct.h"
#include "Win32.h"

// The id the next added set receives. The first set of an instance takes no id from here;
// PRT_ResetInstance gives it 1.
uint32_t PRT_gul_NextSetId = PRT_C_FirstSetId;
// Identity until PRT_SetReferenceMatrix replaces it; PRT_Attach expresses positions relative to
// it.
MATH_tdst_Matrix PRT_gst_Reference = {{1, 0, 0}, 0, {0, 1, 0}, 0, {0, 0, 1}, 0, {0, 0, 0}, 1, 0};
uint32_t PRT_gul_ReferenceIndex;

namespace
{
// Ids run from PRT_C_FirstSetId up to, but not including, PRT_C_SetIdWrap and then start over, so
// an id can come round again.
uint32_t PRT_NewSetId()
{
    const uint32_t id = PRT_gul_NextSetId++;
    if (PRT_gul_NextSetId >= PRT_C_SetIdWrap)
        PRT_gul_NextSetId = PRT_C_FirstSetId;
    return id;
}

// The instance's 32-bit address lives in the first word of the visual's ambient floats. It is
// copied as bytes, since a float conversion would change it.
void PRT_StoreInstance(VIS_tdst_Visual* v, PRT_tdst_Instance* instance)
{
    const uint32_t a = host::Addr32(instance);
    std::memcpy(&v->af_AmbientStart[0], &a, 4);
}

// Frees what the sets own, then the array. Zeroing the count lets PRT_ResetInstance run straight
// afterwards without touching the freed sets.
void PRT_FreeSets(PRT_tdst_Instance* in)
{
    for (int32_t i = 0; i < in->l_NbSets; i++)
    {
        PRT_tdst_Set* s = &in->dst_Sets[i];
        PRT_FreeSetParticles(in, s);
        LOA_Handle_Release(s->pst_Emitter);
        s->pst_Emitter = nullptr;
    }
    PRT_Free(in->dst_Sets.Get());
    in->dst_Sets = nullptr;
    in->l_NbSets = 0;
    in->l_Capacity = 0;
}

// A set with no live particle and no budget left.
bool PRT_SetFinished(const PRT_tdst_Set* s)
{
    return !s->ul_Budget && !s->uw_NbLive;
}
} // namespace

// Returns null unless the object's visual shows a particle generator; the type check makes the
// cast valid.
PRT_tdst_Generator* PRT_GetGenerator(OBJ_tdst_GameObject* o)
{
    const VIS_tdst_Visual* v = o ? OBJ_pst_GetVisual(o) : nullptr;
    GOBJ_tdst_Object* g = v ? v->pst_Object.Get() : nullptr;
    if (!g || GOBJ_ul_GetType(g) != GOBJ_C_Type_ParticleGenerator)
        return nullptr;
    return reinterpret_cast<PRT_tdst_Generator*>(g);
}

PRT_tdst_Instance* PRT_GetInstance(const VIS_tdst_Visual* v)
{
    // Other visuals keep their ambient state in that word.
    if (!v || !v->pst_Object || GOBJ_ul_GetType(v->pst_Object) != GOBJ_C_Type_ParticleGenerator)
        return nullptr;
    uint32_t a;
    std::memcpy(&a, &v->af_AmbientStart[0], 4);
    return reinterpret_cast<PRT_tdst_Instance*>(static_cast<uintptr_t>(a));
}

// Creating the instance already syncs it with the visual's own generator. The second sync matters
// when the caller passes another one, and returns at once if the stamps agree.
PRT_tdst_Instance* PRT_InitSetRecord(VIS_tdst_Visual* visual, PRT_tdst_Generator* generator)
{
    PRT_tdst_Instance* instance = PRT_CreateInstance(visual);
    if (instance)
        PRT_SyncInstance(generator, instance);
    return instance;
}

// Returns the existing instance if the visual has one, so repeated calls for a visual showing a
// generator do not replace it.
PRT_tdst_Instance* PRT_CreateInstance(VIS_tdst_Visual* v)
{
    if (!v)
        return nullptr;
    if (PRT_tdst_Instance* old = PRT_GetInstance(v))
        return old;
    auto* in = static_cast<PRT_tdst_Instance*>(PRT_p_AllocZero(sizeof(PRT_tdst_Instance)));
    // A newly loaded generator has stamp 0. A zeroed stamp here would look already synced and the
    // sets would never be built.
    in->ul_Stamp = 0xFFFFFFFFu;
    in->ul_LastFrame = 0xFFFFFFFFu;
    PRT_StoreInstance(v, in);
    GOBJ_tdst_Object* g = v->pst_Object;
    if (g && GOBJ_ul_GetType(g) == GOBJ_C_Type_ParticleGenerator)
        PRT_SyncInstance(reinterpret_cast<PRT_tdst_Generator*>(g), in);
    return in;
}

// The sets go first because freeing them needs the instance's count; the visual's word is then
// cleared so PRT_GetInstance no longer finds the freed memory.
void PRT_FreeInstance(VIS_tdst_Visual* v)
{
    PRT_tdst_Instance* in = PRT_GetInstance(v);
    if (!in)
        return;
    PRT_FreeSets(in);
    PRT_Free(in);
    PRT_StoreInstance(v, nullptr);
}

// Rebuilds the instance when the generator's stamp has changed. All live particles and added sets
// are dropped, so set ids handed out earlier no longer lead anywhere.
void PRT_SyncInstance(PRT_tdst_Generator* g, PRT_tdst_Instance* in)
{
    if (!g || !in || in->ul_Stamp == g->ul_Stamp)
        return;
    // Must come before ul_NbPerSet changes: the particle blocks are given back by the count they
    // were allocated with.
    PRT_FreeSets(in);
    in->l_Capacity = g->ul_SetCapacity ? static_cast<int32_t>(g->ul_SetCapacity) : 1;
    if (in->l_Capacity > PRT_C_MaxSets)
        in->l_Capacity = PRT_C_MaxSets;
    in->ul_NbPerSet = g->ul_NbPerSet > PRT_C_MaxPerSet ? 32 : g->ul_NbPerSet;
    in->dst_Sets = static_cast<PRT_tdst_Set*>(
        PRT_p_AllocZero(static_cast<uint32_t>(sizeof(PRT_tdst_Set)) * static_cast<uint32_t>(in->l_Capacity)));
    PRT_ResetInstance(in);
    in->ul_Stamp = g->ul_Stamp;
}

// Drops all the sets and starts again with a single empty one in slot 0. The array itself is kept,
// and an instance without one is left with no new set.
void PRT_ResetInstance(PRT_tdst_Instance* in)
{
    for (int32_t i = 0; i < in->l_NbSets; i++)
    {
        PRT_FreeSetParticles(in, &in->dst_Sets[i]);
        LOA_Handle_Release(in->dst_Sets[i].pst_Emitter);
    }
    if (!in->dst_Sets)
        return;
    PRT_tdst_Set* s = &in->dst_Sets[0];
    *s = PRT_tdst_Set{};
    MTX_SetIdentity(&s->st_Matrix);
    // Type 0 marks the matrix as unset, which makes PRT_Emit use the object's global matrix.
    s->st_Matrix.ul_Type = 0;
    s->st_Local = s->st_Matrix;
    s->ul_Id = 1;
    // Enough budget to fill the set once; it is only drawn on when the generator has
    // PRT_C_BudgetedSets.
    s->ul_Budget = in->ul_NbPerSet;
    in->l_NbSets = 1;
}

PRT_tdst_Instance* PRT_ObjectInstance(OBJ_tdst_GameObject* o, PRT_tdst_Generator* g)
{
    VIS_tdst_Visual* v = o ? OBJ_pst_GetVisual(o) : nullptr;
    PRT_tdst_Instance* in = PRT_GetInstance(v);
    // A visual that shows a generator and has no instance yet gets one.
    if (!in && v && PRT_GetGenerator(o))
        in = PRT_CreateInstance(v);
    // The usual point where a changed stamp takes effect, so set pointers taken before this call
    // may be stale after it.
    if (in && g)
        PRT_SyncInstance(g, in);
    return in;
}

// Allocates a set's storage on first use, so idle sets hold none. False means there are no
// particle blocks and the caller must not write a particle.
bool PRT_EnsureBlocks(const PRT_tdst_Generator* g, const PRT_tdst_Instance* in, PRT_tdst_Set* s)
{
    if (!s->dst_Particles)
    {
        s->dst_Particles = PRT_AllocBlocks(in->ul_NbPerSet);
        if (!s->dst_Particles)
            return false;
    }
    if ((g->ul_Flags & PRT_C_AsObjects) && !s->dul_Rotations && in->ul_NbPerSet)
        s->dul_Rotations = static_cast<uint32_t*>(PRT_p_AllocZero(8 * in->ul_NbPerSet));
    return true;
}

// Leaves the set itself usable: PRT_EnsureBlocks allocates again when needed. The live count goes
// to 0 with the blocks, so loops over particles never reach the null pointer.
void PRT_FreeSetParticles(const PRT_tdst_Instance* in, PRT_tdst_Set* s)
{
    if (s->dst_Particles)
        PRT_FreeBlocks(s->dst_Particles, in->ul_NbPerSet);
    s->dst_Particles = nullptr;
    PRT_Free(s->dul_Rotations.Get());
    s->dul_Rotations = nullptr;
    s->uw_NbLive = 0;
}

void PRT_SetLife(PRT_tdst_Particle* p, const float* range)
{
    p->f_Life = PRT_Rand(range[0], range[1]);
    // A life of zero gets an inverse of zero instead of a division by zero.
    p->f_InvLife = p->f_Life != 0.0f ? 1.0f / p->f_Life : 0.0f;
}

// Resets a slot for a new particle and picks its first phase: birth if that range has an upper
// end, else main, else fade when the main life drawn is exactly 0. With birth and main at 0 and
// fade at 1 to 1, it starts fading with life 1.
void PRT_StartLife(const PRT_tdst_Generator* g, PRT_tdst_Particle* p)
{
    p->st_Speed = {0.0f, 0.0f, 0.0f};
    p->ul_Rotation = 0;
    uint32_t phase = PRT_C_PhaseMain;
    const float* range = g->af_MainLife;
    if (g->af_BirthLife[1] != 0.0f)
    {
        phase = PRT_C_PhaseBirth;
        range = g->af_BirthLife;
    }
    float life = PRT_Rand(range[0], range[1]);
    if (phase == PRT_C_PhaseMain && life == 0.0f && g->af_FadeLife[1] != 0.0f)
    {
        phase = PRT_C_PhaseFade;
        life = PRT_Rand(g->af_FadeLife[0], g->af_FadeLife[1]);
    }
    // A plain assignment, which drops the flags of whatever used the slot before; callers add
    // theirs afterwards.
    p->ul_Flags = phase;
    p->f_Life = life;
    p->f_InvLife = life != 0.0f ? 1.0f / life : 0.0f;
    p->f_Size = PRT_Rand(g->af_Size[0], g->af_Size[1]);
    // A square particle reuses the size already drawn, since a second draw would make the sides
    // differ.
    p->f_Size2 = (g->ul_Flags & PRT_C_Square) ? p->f_Size : PRT_Rand(g->af_Size2[0], g->af_Size2[1]);
}

// Adds a set at a position and returns its id, or -1 when arguments are missing or no slot can be
// had. When full, it first removes finished sets and only then grows the array.
int32_t PRT_AddParticleSet(PRT_tdst_Generator* g, OBJ_tdst_GameObject* o, const MATH_tdst_Vector* position,
                           const MATH_tdst_Vector* x, const MATH_tdst_Vector* y, const MATH_tdst_Vector* z,
                           OBJ_tdst_GameObject* emitter)
{
    PRT_tdst_Instance* in = PRT_ObjectInstance(o, g);
    if (!g || !in || !position)
        return -1;
    if (in->l_NbSets >= in->l_Capacity)
    {
        PRT_RemoveFinishedSets(g, in);
        if (in->l_NbSets >= in->l_Capacity)
        {
            // Growth goes two at a time: from 1 it runs 3, 5 and so on to 31 and 33, and then
            // stops.
            if (in->l_Capacity > 31)
                return -1;
            const int32_t capacity = in->l_Capacity + 2;
            auto* sets = static_cast<PRT_tdst_Set*>(
                PRT_p_AllocZero(static_cast<uint32_t>(sizeof(PRT_tdst_Set)) * static_cast<uint32_t>(capacity)));
            // The particle blocks and emitter handles move over with the bytes, so the old array
            // is freed without releasing them. Pointers into the old array are dead from here on.
            if (in->l_NbSets)
                std::memcpy(sets, in->dst_Sets.Get(), sizeof(PRT_tdst_Set) * static_cast<uint32_t>(in->l_NbSets));
            PRT_Free(in->dst_Sets.Get());
            in->dst_Sets = sets;
            in->l_Capacity = capacity;
        }
    }
    o->uc_ControlFlags &= static_cast<uint8_t>(~OBJ_C_ControlFlag_GeneratorIdle);
    PRT_tdst_Set* s = &in->dst_Sets[in->l_NbSets++];
    *s = PRT_tdst_Set{};
    s->ul_Id = PRT_NewSetId();
    s->ul_Budget = in->ul_NbPerSet;
    if (emitter)
        s->pst_Emitter = LOA_Handle_GetByAddress(host::Addr32(emitter));
    // Without usable axes the set takes the object's current orientation at the given position.
    if (!x || !y || !z || VEC_IsNull(x))
    {
        s->st_Matrix = *OBJ_pst_GetGlobalMatrix(o);
        s->st_Matrix.st_T = *position;
        // Makes the type non-zero, so PRT_Emit uses this matrix and not the object's.
        s->st_Matrix.ul_Type |= MATH_Cul_Translation;
    }
    else
    {
        const MATH_tdst_Vector unit = {1.0f, 1.0f, 1.0f};
        MATH_MakeMatrix(&s->st_Matrix, x, y, z, position, &unit, MATH_Cul_Translation | MATH_Cul_Rotation);
    }
    // For a set that follows an emitter, PRT_Emit multiplies this copy by the emitter's matrix and
    // overwrites st_Matrix.
    s->st_Local = s->st_Matrix;
    return static_cast<int32_t>(s->ul_Id);
}

// Fills the gap with the last set, so the order of sets changes and a pointer to the last one goes
// stale. An unknown id does nothing.
void PRT_RemoveSet(PRT_tdst_Instance* in, uint32_t id)
{
    if (!in)
        return;
    for (int32_t i = 0; i < in->l_NbSets; i++)
    {
        PRT_tdst_Set* s = &in->dst_Sets[i];
        if (s->ul_Id != id)
            continue;
        // What the set owns has to go before the copy below overwrites its pointers.
        LOA_Handle_Release(s->pst_Emitter);
        PRT_FreeSetParticles(in, s);
        *s = in->dst_Sets[in->l_NbSets - 1];
        in->l_NbSets--;
        return;
    }
}

void PRT_RemoveFinishedSets(PRT_tdst_Generator* g, PRT_tdst_Instance* in)
{
    if (!g || !in || !(g->ul_Flags & PRT_C_BudgetedSets))
        return;
    // Goes backward because PRT_RemoveSet moves the last set into the gap, and that one has been
    // checked already. Slot 0 is left out, so the instance keeps its first set.
    for (int32_t i = in->l_NbSets - 1; i >= 1; i--)
        if (PRT_SetFinished(&in->dst_Sets[i]))
            PRT_RemoveSet(in, in->dst_Sets[i].ul_Id);
}

// Puts one particle straight into the first set at a given place, without the emitter shape,
// velocity mode or budget.
void PRT_SpawnParticle(PRT_tdst_Generator* g, OBJ_tdst_GameObject* o, const MATH_tdst_Vector* position,
                       const MATH_tdst_Vector* x, const MATH_tdst_Vector* y, const MATH_tdst_Vector* z, uint32_t flags)
{
    PRT_tdst_Instance* in = PRT_ObjectInstance(o, g);
    if (!g || !in || !in->l_NbSets || !position)
        return;
    PRT_tdst_Set* s = &in->dst_Sets[0];
    if (s->uw_NbLive + 1u >= in->ul_NbPerSet || !PRT_EnsureBlocks(g, in, s))
        return;
    PRT_tdst_Particle* p = &s->dst_Particles[s->uw_NbLive++];
    PRT_StartLife(g, p);
    // Added after PRT_StartLife, which assigns the flags. PRT_C_Placed marks a particle whose
    // speed and rotation words hold something else.
    p->ul_Flags |= flags | PRT_C_Placed;
    p->st_Pos = *position;
    // The particle keeps its orientation as a quaternion in its speed and rotation words.
    MATH_tdst_Quaternion q = {0.0f, 0.0f, 0.0f, 1.0f};
    // If an axis is missing, the identity quaternion above stands.
    if (x && y && z)
    {
        MATH_tdst_Matrix m{};
        const MATH_tdst_Vector unit = {1.0f, 1.0f, 1.0f};
        MATH_MakeMatrix(&m, x, y, z, position, &unit, MATH_Cul_Translation | MATH_Cul_Rotation);
        MATH_MatrixToQuat(&q, &m);
    }
    p->st_Speed = {q.x, q.y, q.z};
    // Copies the float's bits, so this word does not have the layout of PRT_PackRotation and must
    // not go through PRT_TurnRotation.
    std::memcpy(&p->ul_Rotation, &q.w, 4);
}

// Gives live particles a speed of a * (1 - b / r) toward the point, r being the distance. With a =
// 2 and b = 1, a particle at 4 moves in at 1.5, one at 1 stands still and one at 0.5 moves out at
// 2.
void PRT_SetVelocitiesTowardPoint(PRT_tdst_Generator*, PRT_tdst_Instance* in, const MATH_tdst_Vector* point, float a,
                                  float b, float noise)
{
    if (!in || !point)
        return;
    for (int32_t i = 0; i < in->l_NbSets; i++)
    {
        PRT_tdst_Set* s = &in->dst_Sets[i];
        for (uint32_t k = 0; k < s->uw_NbLive; k++)
        {
            PRT_tdst_Particle* p = &s->dst_Particles[k];
            MATH_tdst_Vector d;
            VEC_Sub(&d, &p->st_Pos, point);
            const float r = VEC_Length(&d);
            // A particle on the point has no direction to take.
            if (r > 0.0f)
                VEC_Scale(&p->st_Speed, &d, (1.0f - b / r) * (-a / r));
            else
                p->st_Speed = {0.0f, 0.0f, 0.0f};
            // Added on each axis after the pull, so even a particle exactly on the point can be
            // set moving.
            if (noise != 0.0f)
            {
                p->st_Speed.x += PRT_Rand(-noise, noise);
                p->st_Speed.y += PRT_Rand(-noise, noise);
                p->st_Speed.z += PRT_Rand(-noise, noise);
            }
        }
    }
}

// A null matrix changes only the index and keeps the matrix already in place.
void PRT_SetReferenceMatrix(const MATH_tdst_Matrix* m, uint32_t index)
{
    if (m)
        PRT_gst_Reference = *m;
    PRT_gul_ReferenceIndex = index;
}

// Tells which id comes next without using it up.
uint32_t PRT_GetNextSetId()
{
    return PRT_gul_NextSetId;
}

uint32_t PRT_CountLive(const PRT_tdst_Instance* in)
{
    uint32_t n = 0;
    // The null test sits in the loop condition, so no instance counts as 0 particles.
    for (int32_t i = 0; in && i < in->l_NbSets; i++)
        n += in->dst_Sets[i].uw_NbLive;
    return n;
}
