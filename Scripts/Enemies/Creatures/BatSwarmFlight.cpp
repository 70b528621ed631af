// The bat swarm awake: the wake-up, the flight of its bats (at most 15
// steered a frame, in turn) and the attack on the hero with the sword's
// kills and the scatters.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_math.h"
#include "AIfunctions_mdf.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_snd.h"
#include "AIfunctions_view.h"
#include "AIinterp.h"
#include "BatSwarmPrivate.h"
#include "HeroVars.h"

namespace
{
// A mask tested against the active zones, not a zone number.
constexpr int32_t SwordZoneBit = 8;
constexpr uint32_t SteeredPerFrame = 15;

float Ft()
{
    return BRD_f_FrameTime();
}

// These classes make the hero harder to hurt and let a single swing, not two, scatter the swarm.
bool HeroInGuard(int32_t cls)
{
    return (cls >= 7 && cls <= 9) || cls == 15;
}

// The bats gone: the swarm stops.
void Gone(OBJ_tdst_GameObject* self, char* v)
{
    AI_SNDPlay(self, SOUND_C_GroupEffects, Birds_C_SoundSwarmIdle);
    BS_INT("mb_Awake") = 0;
    BS_INT("mi_SwarmMode") = Swarm_C_Gone;
    // One of these is the caller's own track, 2 from BatSwarm_Fly and 3 from st_BatSwarm_Attack,
    // so both callers return straight after.
    AI_AITrackStop(2);
    AI_AITrackStop(3);
}

// Spreads the bats and restarts the scatter time. The flags are assigned, not added to, so the
// attack flag drops and neither kills nor hurts happen until st_BatSwarm_Attack sets it again.
void Scatter(char* v)
{
    BS_FLOAT("mf_ScatterTime") = BRD_f_Now();
    BS_FLOAT("mf_SeparationRadius") = 9.0f;
    BS_FLOAT("mf_SpeedMin") = 3.0f;
    BS_FLOAT("mf_SpeedMax") = 10.0f;
    BS_INT("mi_SwarmFlags") = Swarm_C_FlagScatter;
}

// A steering push, a quarter of the steering strength at most.
MATH_tdst_Vector Push(char* v, const MATH_tdst_Vector& along)
{
    // The cap comes before the scaling by frame time. With a gain of 1 the push is at most 0.25 in
    // a frame at 60 frames a second, and 0.5 at 30, so the push per second stays the same.
    return BRD_Scale(BRD_Capped(along, BS_FLOAT("mf_FlightGain") * 0.25f), Ft() * 60.0f);
}

// A negative product with the camera's sight means the point lies behind it. Without a camera
// nothing counts as behind, and no leaving bat is removed.
bool BehindCamera(const MATH_tdst_Vector& p)
{
    OBJ_tdst_GameObject* camera = AI_VIEWGetCamera(0);
    return camera && BRD_Dot(BRD_Sub(p, BRD_st_Pos(camera)), BRD_st_Sight(camera)) < 0.0f;
}

// Steers one bat; false when the last bat has left.
bool Steer(OBJ_tdst_GameObject* self, char* v, uint32_t i, OBJ_tdst_GameObject* hero)
{
    // A reference into the array, so each change is stored at once, while the position is a copy.
    MATH_tdst_Vector& vel = BS_VEC("mv_BatSpeed", i);
    const MATH_tdst_Vector pos = BS_VEC("mv_BatPos", i);
    vel = BRD_Add(vel, Push(v, fn_GetBatSeparation(self, int32_t(i), BS_FLOAT("mf_SeparationRadius"))));
    MATH_tdst_Vector target{};
    if (BS_INT("mi_SwarmMode") == Swarm_C_Leaving)
    {
        OBJ_tdst_GameObject* camera = BRD_pst_Ref(BRD_C_RefCameraManager);
        // A new random spot up to 2 to each side on the camera's local x and z at every steering,
        // so the bats don't all head for one point.
        MATH_tdst_Vector local = {AI_MATHRandomFloat(-2.0f, 2.0f), 0.0f, AI_MATHRandomFloat(-2.0f, 2.0f)}, offset{};
        if (camera)
            AI_MATHVecLocalToWorld(camera, &local, &offset);
        target = BRD_Add(BRD_Add(BRD_st_Pos(camera), offset), BS_VEC("mv_LeaveOffset"));
        vel = fn_SwarmBlend(self, &target, &vel, int32_t(i));
        if (BehindCamera(pos))
        {
            // Leaves without counting as killed. The slot now belongs to the next bat, so vel must
            // not be used after this.
            fn_RemoveBat(self, int32_t(i), 0);
            if (Swarm_u_Count(v) == 0)
            {
                Gone(self, v);
                return false;
            }
        }
        return true;
    }
    const MATH_tdst_Vector h = BRD_st_Pos(hero);
    // While scattering, bats less than 4 from the hero (16 squared) are also pushed straight away
    // from him.
    if ((BS_INT("mi_SwarmFlags") & Swarm_C_FlagScatter) && BRD_Dist2(pos, h) < 16.0f)
        vel = BRD_Add(vel, Push(v, BRD_Normalised(BRD_Sub(pos, h))));
    MATH_tdst_Vector heroSpeed{};
    if (hero)
        AI_DYNGetSpeed(hero, &heroSpeed);
    // Aims at where the hero will be in half a second, raised by BRD_C_Up. At a speed of 4 the
    // point lies 2 ahead of him.
    target = BRD_Add(BRD_Add(h, BRD_Scale(heroSpeed, 0.5f)), BRD_C_Up);
    vel = fn_SwarmBlend(self, &target, &vel, int32_t(i));
    return true;
}

// Runs for each bat every frame after the steering: limits the speed, looks ahead for an obstacle,
// then moves and draws the bat. A bat with no speed has no direction to scale and stays where it
// is.
void Move(OBJ_tdst_GameObject* self, char* v, uint32_t i, OBJ_tdst_GameObject* hero)
{
    MATH_tdst_Vector& vel = BS_VEC("mv_BatSpeed", i);
    MATH_tdst_Vector& pos = BS_VEC("mv_BatPos", i);
    if (BRD_b_IsZero(vel))
        return;
    vel = BRD_Clamped(vel, BS_FLOAT("mf_SpeedMin"), BS_FLOAT("mf_SpeedMax"));
    // The ray's length doesn't depend on the speed: at 60 frames a second and a gain of 1 it is
    // about 0.517. At a speed of 10 the bat covers about 0.167 in that frame.
    MATH_tdst_Vector probe = BRD_WithLength(vel, Ft() * BS_FLOAT("mf_FlightGain") + 0.5f), from = pos;
    if (OBJ_tdst_GameObject* met = AI_COLRayCastVector(self, &from, &probe, -1, 0, 1, 1))
    {
        if (met == hero)
            vel = BRD_Scale(vel, 0.7f);
        else
        {
            MATH_tdst_Vector normal{};
            AI_COLGetRayHitNormal(self, &normal);
            // Leaves along the surface normal at half speed; the old direction is dropped, not
            // mirrored.
            vel = BRD_WithLength(normal, BRD_Length(vel) * 0.5f);
        }
    }
    vel = BRD_Scale(vel, BS_FLOAT("mf_Damping"));
    pos = BRD_Add(pos, BRD_Scale(vel, Ft()));
    MATH_tdst_Vector sight = BRD_Normalised(BRD_Flat(vel));
    if (BRD_b_IsZero(sight))
        return;
    // The sight was flattened, so the bat is drawn upright even when it climbs or dives.
    MATH_tdst_Vector up = BRD_C_Up, side = BRD_Cross(sight, up), at = pos;
    AI_MDFInstancerSetPlacement(self, int32_t(i), &at, &side, &sight, &up);
}

// The one bat the sword kills this frame, if any.
bool SwordKill(OBJ_tdst_GameObject* self, char* v, OBJ_tdst_GameObject* sword)
{
    // At least 0.05 seconds between kills, so one stroke through a dense swarm takes bats one
    // after another.
    if (BRD_f_Now() - BS_FLOAT("mf_KillTime") < 0.05f)
        return false;
    MATH_tdst_Vector up{};
    AI_OBJGetUp(sword, &up);
    const MATH_tdst_Vector s = BRD_st_Pos(sword);
    // Two points on the sword, 0.3 to either side of its position along its up axis. A bat within
    // 0.7 of either one is hit (0.49 squared).
    const MATH_tdst_Vector ends[] = {BRD_Add(s, BRD_Scale(up, 0.3f)), BRD_Sub(s, BRD_Scale(up, 0.3f))};
    for (uint32_t i = 0; i < Swarm_u_Count(v); i++)
    {
        const MATH_tdst_Vector p = BS_VEC("mv_BatPos", i);
        if (BRD_Dist2(p, ends[0]) >= 0.49f && BRD_Dist2(p, ends[1]) >= 0.49f)
            continue;
        Swarm_KillEffects(p);
        AI_SNDPlay(self, SOUND_C_GroupEffects, Birds_C_SoundBatKilled);
        fn_RemoveBat(self, int32_t(i), 1);
        BS_FLOAT("mf_KillTime") = BRD_f_Now();
        return true;
    }
    return false;
}

// Hurts the hero while a bat is within 1 of the raised point, at shrinking intervals. With no bat
// near, the wait starts over at 2 seconds, so the first hurt needs 2 seconds of unbroken
// closeness.
void Hurt(OBJ_tdst_GameObject* self, char* v, OBJ_tdst_GameObject* hero, int32_t cls)
{
    const MATH_tdst_Vector h = BRD_Add(BRD_st_Pos(hero), BRD_C_Up);
    bool near = false;
    for (uint32_t i = 0; i < Swarm_u_Count(v) && !near; i++)
        near = BRD_Dist2(BS_VEC("mv_BatPos", i), h) < 1.0f;
    const float now = BRD_f_Now();
    float& interval = BS_FLOAT("mf_HurtInterval");
    if (!near)
    {
        interval = 2.0f;
        BS_FLOAT("mf_HurtTime") = now;
    }
    if (now - BS_FLOAT("mf_HurtTime") < interval || cls == 1)
        return;
    BS_FLOAT("mf_HurtTime") = now;
    // Out of guard the waits run 2, 1.75, 1.5, 1.25 and then stay at 1.2; in guard the next wait
    // is 3.
    interval = HeroInGuard(cls) ? 3.0f : (interval - 0.25f > 1.2f ? interval - 0.25f : 1.2f);
    BRD_Send(hero, Flock_C_Msg_HurtHero, self, nullptr, float(Swarm_u_Count(v)));
}

// Counts sword strokes and scatters the swarm once there are enough, 0.7 seconds after the last
// counted one. Three seconds without a counted stroke clear the count.
void Swings(char* v, bool swordActive, int32_t cls)
{
    const int32_t allowed = HeroInGuard(cls) ? 1 : 2;
    const float now = BRD_f_Now();
    int32_t& count = BS_INT("mi_SwingCount");
    // Only the change from inactive to active counts, so a stroke lasting many frames is one
    // swing.
    if (swordActive && !BS_INT("mb_SwordActive") && count < allowed)
    {
        count++;
        BS_FLOAT("mf_SwingTime") = now;
    }
    BS_INT("mb_SwordActive") = swordActive ? 1 : 0;
    if (now - BS_FLOAT("mf_SwingTime") >= 3.0f)
        count = 0;
    if (count >= allowed && now - BS_FLOAT("mf_SwingTime") >= 0.7f)
        Scatter(v);
}
} // namespace

int32_t BatSwarm_Wake()
{
    BRD_SELF();
    MATH_tdst_Vector home{};
    AI_OBJGetInitialPos(self, &home);
    // Both sides are squared. The distance is taken from the initial position, and mi_ForceWake at
    // 1 wakes the swarm at any distance.
    if (BRD_Dist2(BRD_st_Pos(BRD_pst_Ref(BRD_C_RefHero)), home) >= BS_FLOAT("mf_WakeDistance") &&
        BS_INT("mi_ForceWake") != 1)
        return AI_C_Code_CompiledEnd;
    // Three runs of variants: n/3 + 1 bats, n/3 + 1 more, the rest.
    const uint32_t n = Swarm_u_Count(v), third = n / 3;
    // With 15 bats third is 5: bats 0 to 5 get variant 1, 6 to 11 variant 2 and 12 to 14 variant
    // 3.
    for (uint32_t i = 0; i < n; i++)
        AI_MDFInstancerSetSubObject(self, int32_t(i), i <= third ? 1 : i <= 2 * third + 1 ? 2 : 3);
    BS_FLOAT("mf_SeparationRadius") = 9.0f;
    BS_FLOAT("mf_SpeedMin") = 3.0f;
    BS_FLOAT("mf_SpeedMax") = 10.0f;
    BS_FLOAT("mf_ScatterTime") = BRD_f_Now();
    // The swarm wakes scattered, so st_BatSwarm_Attack holds back for the first 2 seconds.
    BS_INT("mi_SwarmFlags") |= Swarm_C_FlagScatter;
    AI_SNDPlay(self, SOUND_C_GroupEffects, Birds_C_SoundSwarmWake);
    BS_INT("mb_Awake") = 1;
    AI_AITrackSet(2, AI_pst_FunctionOfKey(Birds_C_Key_BatSwarm_Fly));
    AI_AITrackSet(3, AI_pst_FunctionOfKey(Birds_C_Key_st_BatSwarm_Attack));
    return AI_AITrackCurStop();
}

int32_t BatSwarm_Fly()
{
    BRD_SELF();
    OBJ_tdst_GameObject* hero = BRD_pst_Ref(BRD_C_RefHero);
    if (char* hv = BRD_pc_Vars(hero))
        *SCR_pVar<int32_t>(hv, BRD_HeroVar("mi_NoObjectSearch")) = 1;
    MATH_tdst_Vector& offset = BS_VEC("mv_LeaveOffset");
    // While leaving, the goal rises by 1 a second, drawing the bats upwards; otherwise it is set
    // back for the next departure.
    if (BS_INT("mi_SwarmMode") == Swarm_C_Leaving)
        offset.z += Ft();
    else
        offset = {0, 0, 0};
    const uint32_t steps = Swarm_u_Count(v) < SteeredPerFrame ? Swarm_u_Count(v) : SteeredPerFrame;
    // The steps are fixed beforehand, but Steer may remove bats, so the count is tested again at
    // each step.
    for (uint32_t k = 0; k < steps && Swarm_u_Count(v) > 0; k++)
    {
        int32_t& next = BS_INT("mi_UpdateIndex");
        // The index carries over between frames and wraps here, also when removals have left it
        // past the end.
        if (next < 0 || uint32_t(next) >= Swarm_u_Count(v))
            next = 0;
        const uint32_t i = uint32_t(next++);
        if (!Steer(self, v, i, hero))
            return AI_C_Code_CompiledEnd;
    }
    for (uint32_t i = 0; i < Swarm_u_Count(v); i++)
        Move(self, v, i, hero);
    // The swarm object follows bat 0; with no bats left it stays where it is.
    if (Swarm_u_Count(v) > 0)
        AI_OBJSetPos(self, &BS_VEC("mv_BatPos", 0));
    return AI_C_Code_CompiledEnd;
}

int32_t st_BatSwarm_Attack()
{
    BRD_SELF();
    OBJ_tdst_GameObject* hero = BRD_pst_Ref(BRD_C_RefHero);
    OBJ_tdst_GameObject* sword = BRD_pst_HeroObject(BRD_HeroVar("mo_Weapon"));
    const bool swordActive = sword && (AI_COLGetActiveZones(sword) & SwordZoneBit);
    // The order of the tests matters: SwordKill removes a bat, so it may run only in the attack
    // with the sword active. Only when it took the last bat does the swarm stop here.
    if ((BS_INT("mi_SwarmFlags") & Swarm_C_FlagAttack) && swordActive && SwordKill(self, v, sword) &&
        Swarm_u_Count(v) == 0)
    {
        Gone(self, v);
        return AI_C_Code_CompiledEnd;
    }
    // Three bats or fewer give up and leave. This track ends, and BatSwarm_Fly carries them off.
    if (Swarm_u_Count(v) < 4)
    {
        BS_INT("mi_SwarmMode") = Swarm_C_Leaving;
        return AI_AITrackCurStop();
    }
    // Without player control the scatter restarts every frame, so its 2 seconds can't run out and
    // the hero is not attacked.
    if (!BRD_i_HeroInt(BRD_HeroVar("mi_PlayerControl")))
    {
        Scatter(v);
        BS_INT("mb_SwordActive") = 0;
        BS_INT("mi_SwingCount") = 0;
        BS_FLOAT("mf_SwingTime") = BRD_f_Now();
    }
    const float now = BRD_f_Now();
    if (BS_INT("mi_SwarmFlags") & Swarm_C_FlagScatter)
    {
        if (now - BS_FLOAT("mf_ScatterTime") >= 2.0f)
        {
            // The hurt time starts together with the attack, so at least 2 more seconds pass
            // before the first hurt.
            BS_FLOAT("mf_ScatterTime") = BS_FLOAT("mf_HurtTime") = now;
            BS_FLOAT("mf_HurtInterval") = 2.0f;
            // A squared distance again: the bats now push apart only within 0.5, against 3 while
            // scattered, and so close in.
            BS_FLOAT("mf_SeparationRadius") = 0.25f;
            BS_FLOAT("mf_SpeedMin") = 2.0f;
            BS_FLOAT("mf_SpeedMax") = 10.0f;
            BS_INT("mi_SwarmFlags") = Swarm_C_FlagAttack;
        }
        return AI_C_Code_CompiledEnd;
    }
    const int32_t cls = BRD_i_HeroInt(BRD_HeroVar("mi_BehaviourClass"));
    Hurt(self, v, hero, cls);
    Swings(v, swordActive, cls);
    return AI_C_Code_CompiledEnd;
}
