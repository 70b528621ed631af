// The update of live particles: atlas frames, phases and deaths, rotation and
// motion in whole 1/60 s steps, floor and ceiling.
#include <cmath>

#include "LOAhandle.h"
#include "OBJsoundemitter.h"
#include "OBJstruct.h"
#include "PRTprivate.h"
#include "SOUNDbinding.h"

namespace
{
// Turns the frame time into whole 1/60 s steps for each set, keeps the remainder for the next
// call, and takes each live particle through its atlas frame, its life and then one kind of
// movement. A dying particle is replaced by the last live one, so a loop may advance only when the
// particle at its index survived. Phase ends and deaths can start bursts in sub-generators through
// PRT_FeedSubGenerator. Sets left with neither particles nor budget give their blocks back.
constexpr float PRT_C_Step = 1.0f / 60.0f;

// Timer, frame and direction live in bit fields of ul_Flags. The timer counts 1/120 s units: at 60
// updates a second and a duration of 4 it goes 0, 2, 4, and the third update changes the frame.
void PRT_AdvanceFrame(const PRT_tdst_Generator* g, PRT_tdst_Particle* p, float frameTime)
{
    const int32_t frames = g->uc_AtlasColumns * g->uc_AtlasRows;
    if (frames < 2)
        return;
    uint32_t timer = (p->ul_Flags & PRT_C_TimerMask) >> PRT_C_TimerShift;
    int32_t frame = static_cast<int32_t>((p->ul_Flags & PRT_C_FrameMask) >> PRT_C_FrameShift);
    uint32_t backwards = p->ul_Flags & PRT_C_FrameBackwards;
    if (timer < g->uc_FrameDuration)
    {
        const float t = static_cast<float>(timer) + frameTime * 120.0f;
        timer = t >= 255.0f ? 255u : (t > 0.0f ? static_cast<uint32_t>(t) : 0u);
    }
    else
    {
        timer = 0;
        const uint32_t mode = g->ul_Flags2 & PRT_C2_FrameMode;
        // Ping-pong wins over random, and random over looping; with none of these bits the last
        // frame is held. Four frames in ping-pong show 0, 1, 2, 3, 2, 1, 0, 1.
        if (mode & 4)
        {
            if (!backwards)
            {
                if (++frame >= frames)
                {
                    frame = frames - 2;
                    backwards = PRT_C_FrameBackwards;
                }
            }
            else if (--frame < 0)
            {
                frame = 1;
                backwards = 0;
            }
        }
        else if (mode & 2)
            frame = static_cast<int32_t>(static_cast<float>(frames - 1) * PRT_Rand01());
        else if (++frame >= frames)
            frame = (mode & 1) ? 0 : frames - 1;
    }
    // Atlases of more than 128 frames show their first 128.
    frame = frame < 0 ? 0 : (frame > 127 ? 127 : frame);
    p->ul_Flags = (p->ul_Flags & ~(PRT_C_TimerMask | PRT_C_FrameMask | PRT_C_FrameBackwards)) |
                  (timer << PRT_C_TimerShift) | (static_cast<uint32_t>(frame) << PRT_C_FrameShift) | backwards;
}

// The particle ends its phase; false when it dies.
bool PRT_NextPhase(PRT_tdst_Generator* g, PRT_tdst_Particle* p)
{
    switch (p->ul_Flags & PRT_C_PhaseMask)
    {
    case PRT_C_PhaseBirth:
        p->ul_Flags &= ~PRT_C_PhaseMask;
        PRT_SetLife(p, g->af_MainLife);
        return true;
    case PRT_C_PhaseMain:
        PRT_FeedSubGenerator(g, g->pst_PhaseEndSub, g->auw_Burst[0], &p->st_Pos);
        p->ul_Flags = (p->ul_Flags & ~PRT_C_PhaseMask) | PRT_C_PhaseFade;
        PRT_SetLife(p, g->af_FadeLife);
        return true;
    default:
        return false;
    }
}

void PRT_PlayImpact(OBJ_tdst_GameObject* o, PRT_tdst_Generator* g, const MATH_tdst_Vector* at)
{
    if (g->l_ImpactEvent == -1)
        return;
    // Every tenth death on the floor, the first included.
    if (g->ul_FloorDeaths++ % 10 != 0 || !SOUND_gb_SoundOn)
        return;
    if (OBJ_tdst_SoundEmitter* slots = OBJ_GetSoundEmitterSlots())
        OBJ_PlaySoundAtPoint(slots, static_cast<uint32_t>(g->l_ImpactEvent), o, at);
}

// One 1/60 s step of a free particle; false when it died on the floor or at the ceiling.
bool PRT_Step(OBJ_tdst_GameObject* o, PRT_tdst_Generator* g, PRT_tdst_Particle* p)
{
    const float dt = PRT_C_Step;
    VEC_AddScaled(&p->st_Pos, &p->st_Pos, &g->st_Gravity, dt * dt * 0.5f);
    VEC_AddScaled(&p->st_Pos, &p->st_Pos, &p->st_Speed, dt);
    const float rest = (g->ul_Flags & PRT_C_RestWithOffset) ? p->f_Size2 : 0.0f;
    bool hit = false;
    if ((g->ul_Flags & PRT_C_Floor) && p->st_Pos.z - p->f_Size2 < g->f_FloorHeight)
    {
        hit = true;
        p->st_Pos.z = g->f_FloorHeight + rest;
        if (g->ul_Flags & PRT_C_DieOnFloor)
        {
            PRT_PlayImpact(o, g, &p->st_Pos);
            return false;
        }
        p->st_Speed.z = -g->f_FloorBounce * p->st_Speed.z;
    }
    if ((g->ul_Flags & PRT_C_Ceiling) && p->st_Pos.z + p->f_Size2 > g->f_CeilingHeight)
    {
        hit = true;
        p->st_Pos.z = g->f_CeilingHeight - rest;
        if (g->ul_Flags & PRT_C_DieAtCeiling)
            return false;
        p->st_Speed.z = -g->f_CeilingBounce * p->st_Speed.z;
    }
    // A step that hit skips gravity, so the pull does not eat into the reflected speed at once.
    if (!hit)
        VEC_AddScaled(&p->st_Speed, &p->st_Speed, &g->st_Gravity, dt);
    // Applied per step: a damping of 0.98 leaves about 30% of the speed after a second.
    if (g->ul_Flags & PRT_C_Damping)
        VEC_MulInPlace(&p->st_Speed, g->f_Damping);
    return true;
}

void PRT_Kill(PRT_tdst_Generator* g, PRT_tdst_Set* s, uint32_t i)
{
    PRT_tdst_Particle* p = &s->dst_Particles[i];
    const MATH_tdst_Vector at = p->st_Pos;
    // With 5 live, killing particle 1 moves particle 4 into slot 1 and leaves 4 live. The two
    // rotation words of a particle must move with it.
    const uint32_t last = --s->uw_NbLive;
    *p = s->dst_Particles[last];
    if (s->dul_Rotations)
    {
        s->dul_Rotations[2 * i] = s->dul_Rotations[2 * last];
        s->dul_Rotations[2 * i + 1] = s->dul_Rotations[2 * last + 1];
    }
    for (int32_t k = 0; k < 2; k++)
    {
        OBJ_tdst_GameObject* sub = g->apst_DeathSub[k];
        // A generator with emission stopped does not feed itself.
        if ((g->ul_Flags & PRT_C_NoEmission) && PRT_GetGenerator(sub) == g)
            continue;
        PRT_FeedSubGenerator(g, sub, g->auw_Burst[1 + k], &at);
    }
}

// Updates particle i; false when it died (the last one took its place).
bool PRT_UpdateParticle(OBJ_tdst_GameObject* o, PRT_tdst_Generator* g, PRT_tdst_Set* s, uint32_t i, int32_t steps,
                        float frameTime, int32_t useDisplayPoints)
{
    PRT_tdst_Particle* p = &s->dst_Particles[i];
    const float t = static_cast<float>(steps) * PRT_C_Step;
    PRT_AdvanceFrame(g, p, frameTime);
    // A life that runs out is replaced whole, without carrying over the excess, and at most one
    // phase ends per update. With 0 steps t is 0, so nothing ages.
    if (p->f_Life < t)
    {
        if (!PRT_NextPhase(g, p))
        {
            PRT_Kill(g, s, i);
            return false;
        }
    }
    else
        p->f_Life -= t;
    if (p->ul_Flags & PRT_C_Placed)
        return true;
    if ((g->ul_Flags & PRT_C_Rotation) && steps > 0)
    {
        p->ul_Rotation = PRT_TurnRotation(p->ul_Rotation);
        if (s->dul_Rotations)
        {
            s->dul_Rotations[2 * i] = PRT_TurnRotation(s->dul_Rotations[2 * i]);
            s->dul_Rotations[2 * i + 1] = PRT_TurnRotation(s->dul_Rotations[2 * i + 1]);
        }
    }
    if (p->ul_Flags & (PRT_C_OnMatrix | PRT_C_OnTriangle))
        PRT_PlaceParticle(g, p, useDisplayPoints);
    else if (g->ul_Flags & PRT_C_SpecialMotion)
        PRT_MoveSpecial(o, g, p, t, frameTime);
    else
        for (int32_t k = 0; k < steps; k++)
            if (!PRT_Step(o, g, p))
            {
                PRT_Kill(g, s, i);
                return false;
            }
    return true;
}
} // namespace

// Moves the sub-object itself to the point, by overwriting the position in its global matrix, and
// emits there; the object is not moved back afterwards.
void PRT_FeedSubGenerator(PRT_tdst_Generator*, OBJ_tdst_GameObject* sub, uint32_t count, const MATH_tdst_Vector* at)
{
    PRT_tdst_Generator* sg = PRT_GetGenerator(sub);
    if (!sg || !count || !sub->pst_Matrices)
        return;
    PRT_tdst_Instance* in = PRT_ObjectInstance(sub, sg);
    MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(sub);
    m->st_T = *at;
    m->ul_Type |= MATH_Cul_Translation;
    PRT_Emit(sub, sg, in, 0.0f, static_cast<int32_t>(count), 0);
}

void PRT_Update(OBJ_tdst_GameObject* o, PRT_tdst_Generator* g, PRT_tdst_Instance* in, float dt,
                int32_t useDisplayPoints)
{
    if (!o || !g || !in)
        return;
    for (int32_t i = 0; i < in->l_NbSets; i++)
    {
        PRT_tdst_Set* s = &in->dst_Sets[i];
        s->f_UpdateCarry += dt;
        const float whole = std::floor(s->f_UpdateCarry * 60.0f);
        // A dt of 0.04 with no carry gives 2.4, so 2 steps run and about 0.0067 s waits. At most
        // 600 steps, 10 s, run in one call.
        const int32_t steps = whole > 0.0f ? (whole > 600.0f ? 600 : static_cast<int32_t>(whole)) : 0;
        s->f_UpdateCarry -= static_cast<float>(steps) * PRT_C_Step;
        // Written as a negated test so that a NaN carry is reset too; rounding or the 600-step cap
        // can also leave the carry outside one step.
        if (!(s->f_UpdateCarry >= 0.0f && s->f_UpdateCarry < PRT_C_Step))
            s->f_UpdateCarry = 0.0f;
        for (uint32_t k = 0; k < s->uw_NbLive;)
            if (PRT_UpdateParticle(o, g, s, k, steps, dt, useDisplayPoints))
                k++;
        if (s->uw_NbLive || s->ul_Budget)
            continue;
        PRT_FreeSetParticles(in, s);
        LOA_Handle_Release(s->pst_Emitter);
        s->pst_Emitter = nullptr;
        if ((g->ul_Flags2 & PRT_C2_OneShot) && in->l_NbSets == 1)
        {
            g->ul_Flags &= ~PRT_C_On;
            // A non-zero budget also keeps later updates from releasing this set again.
            s->ul_Budget = in->ul_NbPerSet;
        }
    }
}
