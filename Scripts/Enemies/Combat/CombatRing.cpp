// The layout of a main actor's ring: the slot directions, the ground tests
// of each slot's place (an outward ray for walls, a downward ray for
// drops, spread over the 16-frame cycle), the slot markers, and the
// placeholder that holds a slot nobody can reach.
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_obj.h"
#include "AIlog.h"
#include "AItime.h"
#include "CombatManager.h"
#include "CombatPrivate.h"
#include "SCRguard.h"

#include <array>
#include <cmath>

namespace
{
constexpr float TwoPi = 6.283185f;
// Slot places are tested at chest height above the main actor's feet.
constexpr float ChestHeight = 1.0f;
constexpr float MarkerLift = 3.0f;
constexpr float DropMarkerLift = 2.0f;
constexpr float WallDrop = 1.0f;
constexpr float WallBack = 1.0f;
constexpr float NearestWall = 2.0f;
constexpr float DownRay = 2.0f;
constexpr float PlaceholderLife = 1.0f;
constexpr float DropLife = 5.0f;
constexpr float ReachLife = 10.0f;
constexpr int32_t ZoneBusyBit = 32;
constexpr int32_t NoFollowBits = 0x18;
constexpr int32_t NoFollowCost = 16;
// Ray filters of the slot tests: every mask, collision maps.
constexpr int32_t RayMask = -1;
constexpr int32_t RayType = 1;

// (1, 0, 0) turned about (0, 0, 1) by the angle.
MATH_tdst_Vector Turned(float angle)
{
    return {std::cos(angle), std::sin(angle), 0.0f};
}

// The turns by k half sectors of a ring of n slots, n = 1 .. 5, k < 2n: the
// ring's directions are the phase's turned by them, which spares a sine and
// a cosine for each of them every frame.
using HalfSectorTurns = std::array<MATH_tdst_Vector, 2 * Combat_C_SlotsPerRing>;
const HalfSectorTurns& Turns(int32_t n)
{
    static const auto turns = []
    {
        std::array<HalfSectorTurns, Combat_C_SlotsPerRing + 1> t{};
        for (int32_t m = 1; m <= Combat_C_SlotsPerRing; m++)
            for (int32_t k = 0; k < 2 * m; k++)
                t[static_cast<size_t>(m)][static_cast<size_t>(k)] =
                    Turned(static_cast<float>(k) * TwoPi / static_cast<float>(2 * m));
        return t;
    }();
    return turns[static_cast<size_t>(n)];
}

MATH_tdst_Vector TurnedBy(const MATH_tdst_Vector& d, const MATH_tdst_Vector& turn)
{
    return {d.x * turn.x - d.y * turn.y, d.x * turn.y + d.y * turn.x, 0.0f};
}

MATH_tdst_Vector Along(const MATH_tdst_Vector& from, const MATH_tdst_Vector& dir, float length, float lift)
{
    return {from.x + dir.x * length, from.y + dir.y * length, from.z + dir.z * length + lift};
}

float Distance(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The main actor's zone flags, with the busy bit from the first ray of the
// frame until the ring is laid out.
struct Zones
{
    explicit Zones(OBJ_tdst_GameObject* a) : actor(a) {}
    OBJ_tdst_GameObject* actor;
    bool busy = false;
    int32_t saved = 0;

    void MarkBusy()
    {
        if (busy)
            return;
        busy = true;
        saved = AI_COLGetZoneFlags(actor);
        AI_COLSetZoneFlags(actor, saved | ZoneBusyBit);
    }
    ~Zones()
    {
        if (busy)
            AI_COLSetZoneFlags(actor, saved);
    }
    Zones(const Zones&) = delete;
    Zones& operator=(const Zones&) = delete;
};

// One slot of the ring being laid out.
struct Slot
{
    OBJ_tdst_GameObject* manager;
    char* v;
    int32_t slot;
    int32_t mainActor;
    OBJ_tdst_GameObject* marker; // none for a slot without one
    Ptr32<OBJ_tdst_GameObject> placeholder;
    Zones& zones;
    // The frame of the 16-frame cycle (the rays leave it as it is).
    int32_t frame;
    // The clock, read once for the ring: it stands still within a frame.
    float now;

    uint32_t Index() const { return Combat_ul_Slot(slot, mainActor); }
    Ptr32<OBJ_tdst_GameObject>& Owner() const { return CMB_OBJ(v, "mo_Attacker", Index()); }
    float& Taken() const { return CMB_FLOAT(v, "mt_SlotTime", Index()); }
    bool HeldByPlaceholder() const { return placeholder && Owner() == placeholder; }
    void MoveMarker(const MATH_tdst_Vector& at) const
    {
        if (marker)
            AI_OBJSetPos(marker, &at);
    }
    // Nobody is sent to a blocked slot: the placeholder holds it and its
    // marker floats above the ring.
    void Block(const MATH_tdst_Vector& markerAt) const
    {
        Owner() = placeholder;
        Taken() = now;
        MoveMarker(markerAt);
    }
    bool TakenFor(float life) const { return Combat_b_Elapsed(now, Taken(), life); }

    // Casts the slot's ray and keeps what it hit (in the frame of the ray's
    // turn only: the caller asks IsTurn first and builds the ray then).
    bool IsTurn(int32_t turn) const { return frame == turn; }
    void Cast(OBJ_tdst_GameObject* caster, int32_t ray, const MATH_tdst_Vector& from,
              const MATH_tdst_Vector& along) const
    {
        const uint32_t r = Combat_ul_SlotRay(ray, slot, mainActor);
        zones.MarkBusy();
        MATH_tdst_Vector origin = from, vector = along;
        OBJ_tdst_GameObject* hit = AI_COLRayCastVector(caster, &origin, &vector, RayMask, 0, 0, RayType);
        CMB_OBJ(v, "mo_SlotRayHit", r) = hit;
        if (hit)
        {
            AI_COLGetRayHitPoint(caster, &CMB_VEC(v, "mv_SlotRayPoint", r));
            AI_COLGetRayHitNormal(caster, &CMB_VEC(v, "mv_SlotRayNormal", r));
        }
    }
    bool Hit(int32_t ray) const { return CMB_OBJ(v, "mo_SlotRayHit", Combat_ul_SlotRay(ray, slot, mainActor)); }
    const MATH_tdst_Vector& Point(int32_t ray) const
    {
        return CMB_VEC(v, "mv_SlotRayPoint", Combat_ul_SlotRay(ray, slot, mainActor));
    }
};
} // namespace

void fn_ComputeFormationRing(OBJ_tdst_GameObject* manager, int32_t mainActor, int32_t layout, int32_t slots,
                             float radius, float depth, float angle)
{
    SCR_tdst_ProcGuard g(manager);
    if (g)
        Combat_LayoutFormation(manager, g.Vars(), mainActor, layout, slots, radius, depth, angle);
}

void fn_LayoutFormation(OBJ_tdst_GameObject* manager, int32_t mainActor, int32_t layout, int32_t slots,
                        float paramB, float paramA, float phase)
{
    fn_ComputeFormationRing(manager, mainActor, layout, slots, paramB, paramA, phase);
}

int32_t fn_bFitSlotMarker(OBJ_tdst_GameObject* manager, const MATH_tdst_Vector* centre, OBJ_tdst_GameObject* marker)
{
    // The marker is walked in from the centre like an actor placed near it.
    return fn_bPlaceActorNearPoint(manager, centre, marker);
}

void Combat_LayoutFormation(OBJ_tdst_GameObject* manager, char* v, int32_t mainActor, int32_t layout, int32_t slots,
                            float paramB, float paramA, float phase)
{
    if (mainActor < 0 || mainActor >= Combat_C_MainActors || layout != 0)
        return;
    const int32_t n = slots < 0 ? 0 : (slots > Combat_C_SlotsPerRing ? Combat_C_SlotsPerRing : slots);
    const float reach = paramA / 4.0f + paramB;
    OBJ_tdst_GameObject* actor = AI_ActorCodeToObject(CMB_OBJ(v, "mo_MainActor", static_cast<uint32_t>(mainActor)));
    // Slot j's direction is the phase's turned by 2j half sectors, the middle
    // of its sector by 2j + 1.
    const MATH_tdst_Vector base = n > 0 ? Turned(phase) : MATH_tdst_Vector{};
    const HalfSectorTurns& turns = Turns(n);
    auto direction = [&](int32_t k) { return TurnedBy(base, turns[static_cast<size_t>(k)]); };
    // The directions first, in one pass: the slots' tests below read them.
    MATH_tdst_Vector* directions = &CMB_VEC(v, "mv_SlotDirection", Combat_ul_Slot(0, mainActor));
    for (int32_t j = 0; j < n; j++)
        directions[j] = direction(2 * j);
    if (actor && n > 0)
    {
        MATH_tdst_Vector centre{};
        AI_OBJGetPos(actor, &centre);
        centre.z += ChestHeight;
        const int32_t cost = CMB_INT(v, "mi_MainActorCellCost", static_cast<uint32_t>(mainActor));
        const bool noFollow = (cost & NoFollowBits) == NoFollowBits || cost == NoFollowCost;
        int32_t owners = 0;
        for (uint32_t i = 0; i < Combat_C_MainActors; i++)
            owners += CMB_OBJ(v, "mo_MainActor", i) ? 1 : 0;
        const int32_t waveSize = CMB_INT(v, "mi_WaveSize");
        const int32_t frame = CMB_INT(v, "mi_FrameCount16");
        const Ptr32<OBJ_tdst_GameObject> placeholder = CMB_OBJ(v, "mo_SkipActor");
        const float now = AI_TIMEGetTime();
        // While its rays run, the main actor's zones carry the busy bit.
        Zones zones(actor);
        for (int32_t j = 0; j < n; j++)
        {
            OBJ_tdst_GameObject* marker =
                j < Combat_C_MarkersPerMainActor
                    ? AI_ActorCodeToObject(CMB_OBJ(v, "mo_DebugMarkers",
                                                   static_cast<uint32_t>(j + Combat_C_MarkersPerMainActor * mainActor)))
                    : nullptr;
            const Slot s{manager, v, j, mainActor, marker, placeholder, zones, frame, now};
            // The middle of the slot's sector and where a blocked slot's
            // marker floats, worked out only for the slots that need them.
            auto mid = [&] { return direction(2 * j + 1); };
            auto above = [&] { return Along(centre, mid(), reach, MarkerLift); };
            const bool wasPlaceholder = s.HeldByPlaceholder();
            if (noFollow)
            {
                // Nobody can follow the main actor where he stands.
                if (wasPlaceholder)
                {
                    s.Taken() = now;
                    s.MoveMarker(above());
                }
                else if (!s.Owner() || s.TakenFor(PlaceholderLife))
                    s.Block(above());
            }
            else
            {
                const int32_t turn = mainActor * owners + j * waveSize;
                if (s.IsTurn(turn))
                    s.Cast(actor, Combat_C_RayOut, centre, Along({}, mid(), reach, 0.0f));
                if (s.Hit(Combat_C_RayOut))
                {
                    MATH_tdst_Vector wall = s.Point(Combat_C_RayOut);
                    wall.z -= WallDrop;
                    if (Distance(centre, wall) < NearestWall)
                        s.Block(above());
                    else if (!wasPlaceholder || s.TakenFor(PlaceholderLife))
                        s.MoveMarker(Along(wall, mid(), -WallBack, 0.0f));
                }
                else
                {
                    if (s.IsTurn(turn + 1))
                        s.Cast(actor, Combat_C_RayDown, Along(centre, mid(), reach, 0.0f), {0.0f, 0.0f, -DownRay});
                    if (s.Hit(Combat_C_RayDown))
                        s.MoveMarker(s.Point(Combat_C_RayDown));
                    else if (wasPlaceholder)
                    {
                        if (s.TakenFor(PlaceholderLife))
                        {
                            s.Taken() = now;
                            s.MoveMarker(s.Point(Combat_C_RayDown));
                        }
                    }
                    else if (s.Owner() && s.TakenFor(DropLife))
                        s.Block(Along(s.Point(Combat_C_RayDown), {}, 0.0f, DropMarkerLift));
                }
            }
            // Where nobody can follow, a held slot's marker floats along the
            // slot's own direction.
            if (wasPlaceholder)
                s.MoveMarker(Along(centre, noFollow ? directions[j] : mid(), reach, MarkerLift));
            // Without a marker there is no place to check on the grid.
            if (!marker)
                continue;
            if (!fn_bFitSlotMarker(manager, &centre, marker))
                s.Block(above());
            else if (s.TakenFor(ReachLife))
                fn_FreeSlot(manager, j, mainActor);
        }
    }
    if (!(paramA > 0.0f))
        EmptyRoutine("Invalid Segment length");
    CMB_INT(v, "mi_LayoutCount", static_cast<uint32_t>(mainActor)) = n;
    CMB_FLOAT(v, "mf_RingRadiusUsed", static_cast<uint32_t>(mainActor)) = paramB;
    CMB_FLOAT(v, "mf_RingDepthUsed", static_cast<uint32_t>(mainActor)) = paramA;
}
