// The slot search: which slot of a main actor's ring an attacker takes,
// from the side it comes from, and what the search leaves for the caller to
// read (the slot's marker, its index, where the attacker stands in its
// sector); and the counts of a ring's owners.
#include "AIcontext.h"
#include "AIfunctions_obj.h"
#include "AIlog.h"
#include "AItime.h"
#include "CombatManager.h"
#include "CombatPrivate.h"
#include "SCRguard.h"

#include <cmath>

namespace
{
constexpr float TwoPi = 6.283185f;
constexpr float KeepAge = 5.0f;
// Bits of the flags argument, combined freely. They pick which results Search stores in the
// manager's variables; the choice of slot does not depend on them.
enum : int32_t
{
    ResultMarker = 1,
    ResultMarkerCopy = 2,
    ResultSlot = 4,
    ResultPlaceInSector = 8,
    ResultLayout = 0x10,
    ResultAngle = 0x20,
};

MATH_tdst_Vector Pos(OBJ_tdst_GameObject* o)
{
    MATH_tdst_Vector p{};
    AI_OBJGetPos(o, &p);
    return p;
}

float Length(float x, float y, float z)
{
    return std::sqrt(x * x + y * y + z * z);
}

// The ring's slot count, kept to the slots the arrays hold.
int32_t Count(char* v, int32_t m)
{
    // The stored count is clamped before use because it bounds the loops and the modulo steps that
    // index the slot arrays.
    const int32_t n = CMB_INT(v, "mi_LayoutCount", static_cast<uint32_t>(m));
    return n < 0 ? 0 : (n > Combat_C_SlotsPerRing ? Combat_C_SlotsPerRing : n);
}

// Resolved through AI_ActorCodeToObject, as the searching attacker is, so that the two pointers
// can be compared directly.
OBJ_tdst_GameObject* Owner(char* v, int32_t slot, int32_t m)
{
    return AI_ActorCodeToObject(CMB_OBJ(v, "mo_SlotOwner", Combat_ul_Slot(slot, m)));
}

// Where slot K's marker stands; a ring without marker objects answers the
// middle of the slot's sector on the ring, at the main actor's feet.
MATH_tdst_Vector MarkerPos(char* v, int32_t slot, int32_t m, int32_t count, const MATH_tdst_Vector& target)
{
    if (slot < Combat_C_MarkersPerMainActor)
        if (OBJ_tdst_GameObject* marker = AI_ActorCodeToObject(
                CMB_OBJ(v, "mo_SlotMarker", static_cast<uint32_t>(slot + Combat_C_MarkersPerMainActor * m))))
            return Pos(marker);
    const uint32_t i = static_cast<uint32_t>(m);
    // The same reach at which Combat_LayoutFormation tests the slots: radius plus a quarter of the
    // depth, so radius 4 and depth 2 give 4.5.
    const float g = CMB_FLOAT(v, "mf_RingRadiusUsed", i) + CMB_FLOAT(v, "mf_RingDepthUsed", i) * 0.25f;
    const MATH_tdst_Vector d = CMB_VEC(v, "mv_SlotDir", Combat_ul_Slot(slot, m));
    // Half a sector, 45 degrees in a ring of four; the slot's direction is turned by it to reach
    // the sector's middle. The count must not be 0, which Search rules out before calling.
    const float half = TwoPi / static_cast<float>(2 * count);
    const float c = std::cos(half), s = std::sin(half);
    return {target.x + (d.x * c - d.y * s) * g, target.y + (d.x * s + d.y * c) * g, target.z};
}

// The angle of the horizontal direction about (0, 0, 1) from (1, 0, 0), in
// [0, 2 pi), less the ring's angle and kept in [0, 2 pi).
float SectorAngle(float x, float y, float ringAngle)
{
    // atan2 answers from -pi to pi, so a negative angle gains one turn. The direction (0, -1)
    // gives -1.571, then 4.712; less a ring angle of 5 that is -0.288, which wraps to 5.995. Only
    // one turn is added back, so the ring angle itself has to lie within [0, 2 pi).
    float d = std::atan2(y, x);
    if (d < 0.0f)
        d += TwoPi;
    d -= ringAngle;
    if (d < 0.0f)
        d += TwoPi;
    return d;
}

// Works in three steps: keep a slot the attacker already holds or walk to the nearest free one,
// store the results the flags ask for, then record a newly taken slot. Every early return comes
// before the first change to the slots.
void Search(OBJ_tdst_GameObject* manager, char* v, OBJ_tdst_GameObject* target, OBJ_tdst_GameObject* attacker,
            int32_t flags)
{
    if (!target)
    {
        EmptyRoutine("AI Error: Invalid Actor to search for");
        return;
    }
    const int32_t m = Combat_i_MainActorIndex(v, target);
    OBJ_tdst_GameObject* self = AI_ActorCodeToObject(attacker);
    if (m < 0 || !self)
        return;
    // Counted before the search changes an owner. The attacker itself is left out, so the number
    // means the same whether or not it already holds a slot.
    const int32_t others = fn_iCountSlotOwners(manager, target, attacker);
    const int32_t a = GetBestLayoutFromActor(manager, m, attacker);
    if (a < 0)
        return;
    if (a > 0)
    {
        // Only layout 0 has room in the arrays.
        EmptyRoutine("MatrixLayout: Invalid Layout Index");
        return;
    }
    const int32_t count = Count(v, m);
    if (count <= 0)
        return;
    const MATH_tdst_Vector p = Pos(self), t = Pos(AI_ActorCodeToObject(target));
    const float ox = p.x - t.x, oy = p.y - t.y;
    const float s = TwoPi / static_cast<float>(count);
    const float d = SectorAngle(ox, oy, CMB_FLOAT(v, "mf_LayoutAngle", static_cast<uint32_t>(m)));
    // The angle past the start of the sector. With four slots s is 1.571, so d = 4.0 leaves h =
    // 0.858 and falls in sector 2.
    const float h = std::fmod(d, s);

    // A slot held for less than KeepAge is kept. An older one is freed here, so the walks below
    // see it as empty and the attacker may take it again with a new time.
    int32_t k = -1;
    for (int32_t j = 0; j < count && k < 0; j++)
    {
        if (Owner(v, j, m) != self)
            continue;
        if (!AI_TIMEIsElapsed(CMB_FLOAT(v, "mf_SlotTakenTime", Combat_ul_Slot(j, m)), KeepAge))
            k = j;
        else
            fn_FreeSlot(manager, j, m);
    }
    const bool kept = k >= 0;
    if (!kept)
    {
        // d - h is a whole number of sectors except for float error, which the rounding removes;
        // the modulo brings a result equal to count back to slot 0.
        const int32_t sector = static_cast<int32_t>(std::lround((d - h) / s)) % count;
        // Both walks start at the attacker's own sector and pass every held slot, whoever holds
        // it. With five slots and 0 and 1 held, back reaches 4 in one step and fwd reaches 2 in
        // two, so 4 is chosen. In a full ring both stop after count steps where they began, and
        // the attacker takes over that slot.
        int32_t back = sector, b = 0;
        while (b < count && Owner(v, back, m))
        {
            back = (back + count - 1) % count;
            b++;
        }
        int32_t fwd = sector, f = 0;
        while (f < count && Owner(v, fwd, m))
        {
            fwd = (fwd + 1) % count;
            f++;
        }
        // Equal walks: the side whose direction vector lies nearer to the
        // attacker's own position.
        const auto away = [&](int32_t j) {
            const MATH_tdst_Vector& dir = CMB_VEC(v, "mv_SlotDir", Combat_ul_Slot(j, m));
            return Length(p.x - dir.x, p.y - dir.y, p.z - dir.z);
        };
        k = f < b ? fwd : b < f ? back : (fwd != back && away(fwd) < away(back) ? fwd : back);
    }
    const int32_t next = (k + 1) % count;
    if (CMB_INT(v, "mb_DebugDraw"))
    {
        fn_DrawSlot(manager, m, a, k, 0, 0);
        fn_DrawSlot(manager, m, a, next, 0, 0);
    }

    if (flags & (ResultMarker | ResultMarkerCopy))
        CMB_VEC(v, "mv_ChosenMarkerPos") = CMB_VEC(v, "mv_ChosenMarkerPosCopy") = MarkerPos(v, k, m, count, t);
    if (flags & ResultSlot)
    {
        CMB_INT(v, "mi_ChosenSlot") = k;
        CMB_INT(v, "mi_NextSlot") = next;
    }
    if (flags & ResultPlaceInSector)
    {
        // Read from the manager's variables, so the marker step above has to run first. Without
        // either marker bit this is the position an earlier search left.
        const MATH_tdst_Vector& marker = CMB_VEC(v, "mv_ChosenMarkerPos");
        // The ratio compares the attacker's distance to the main actor with its distance to the
        // marker, in units of half the ring's depth: 6 and 1 at depth 4 give (6 - 1) / 2 = 2.5.
        const float depth = CMB_FLOAT(v, "mf_RingDepthUsed", static_cast<uint32_t>(m)) * 0.5f;
        // The share of the sector already passed, from 0 to 1; it stays 0 unless at least two
        // others hold slots.
        CMB_FLOAT(v, "mf_ChosenSectorFraction") = others > 1 ? h / s : 0.0f;
        // A zero depth would divide by zero: the ratio stays 0.
        float ratio = 0.0f;
        if (depth == 0.0f)
            EmptyRoutine("Bad Layout Len");
        else
            ratio = (Length(ox, oy, 0.0f) - Length(p.x - marker.x, p.y - marker.y, t.z - marker.z)) / depth;
        if (!std::isfinite(ratio))
        {
            EmptyRoutine("Infinite Dist number");
            ratio = 0.0f;
        }
        CMB_FLOAT(v, "mf_ChosenDepthRatio") = ratio;
    }
    if (flags & ResultAngle)
        CMB_FLOAT(v, "mf_ChosenAngleOffset") = others > 1 ? d - static_cast<float>(k) * s - 0.5f : 0.0f;
    // Always 0 here, as other layouts returned above. It replaces the -1 set by
    // fn_FindFormationSlot, which tells a caller passing this bit whether a slot was found.
    if (flags & ResultLayout)
        CMB_INT(v, "mi_ChosenLayout") = a;
    // A kept slot's time is not renewed, so its age runs on to KeepAge even if the attacker
    // searches every frame.
    if (kept)
        return;
    const float now = AI_TIMEGetTime();
    // Zero stands for not yet set, so later takers in the same ring leave the first time alone.
    float& first = CMB_FLOAT(v, "mf_SlotFirstTakenTime", static_cast<uint32_t>(m));
    if (first == 0.0f)
        first = now;
    CMB_OBJ(v, "mo_SlotOwner", Combat_ul_Slot(k, m)) = attacker;
    CMB_FLOAT(v, "mf_SlotTakenTime", Combat_ul_Slot(k, m)) = now;
}
} // namespace

void fn_FindFormationSlot(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* mainActor,
                          OBJ_tdst_GameObject* attacker, int32_t flags)
{
    SCR_tdst_ProcGuard g(manager);
    if (!g)
        return;
    char* v = g.Vars();
    // A failed search leaves the slots and the other results as they were.
    if (flags & ResultLayout)
        CMB_INT(v, "mi_ChosenLayout") = -1;
    Search(manager, v, mainActor, attacker, flags);
}

void fn_RequestSlot(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* mainActor, OBJ_tdst_GameObject* attacker,
                    int32_t flags)
{
    fn_FindFormationSlot(manager, mainActor, attacker, flags);
}

// Answers the position left by the last search that asked for a marker, whichever attacker it was
// for, so read it before another search runs. The zero vector comes back when the guard does not
// open.
void fn_GetChosenMarkerPos(OBJ_tdst_GameObject* manager, MATH_tdst_Vector* out)
{
    SCR_tdst_ProcGuard g(manager);
    *out = g ? CMB_VEC(g.Vars(), "mv_ChosenMarkerPos") : MATH_tdst_Vector{};
}

int32_t fn_iCountSlotOwners(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* mainActor,
                            OBJ_tdst_GameObject* attacker)
{
    SCR_tdst_ProcGuard g(manager);
    if (!g)
        return 0;
    char* v = g.Vars();
    const int32_t m = Combat_i_MainActorIndex(v, mainActor);
    if (m < 0)
        return 0;
    OBJ_tdst_GameObject* self = AI_ActorCodeToObject(attacker);
    OBJ_tdst_GameObject* placeholder = AI_ActorCodeToObject(CMB_OBJ(v, "mo_BlockedSlotMark"));
    int32_t owners = 0;
    for (int32_t j = 0; j < Count(v, m); j++)
    {
        OBJ_tdst_GameObject* o = Owner(v, j, m);
        // Empty slots, the blocked-slot mark and the asking attacker do not count: a ring holding
        // the mark, the attacker and two others answers 2.
        owners += o && o != placeholder && o != self ? 1 : 0;
    }
    return owners;
}

int32_t fn_iCountCloseSlotOwners(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* mainActor)
{
    return fn_iCountCloseAttackers(manager, mainActor);
}
