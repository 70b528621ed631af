// The CameraZone model's procedures: the accessors of its variables and the
// points, offsets and relations the camera asks a zone for.
#include "AIfunctions_col.h"
#include "AIfunctions_math.h"
#include "AIfunctions_obj.h"
#include "AIlog.h"
#include "CamManagerProcs.h"
#include "CameraVars.h"
#include "CameraZoneKeys.h"
#include "CameraZonePrivate.h"
#include "CameraZoneProcs.h"
#include "CameraPlacement.h"
#include "SCRguard.h"
#include "SCRresolve.h"
#include "ScriptHelpers.h"

#include <cmath>

namespace
{
// Rows looked up when the code is compiled: these run in every camera frame.
consteval const SCR_tdst_Var& ZoneVarC(std::string_view name)
{
    return CameraZone_Var(name);
}
consteval const SCR_tdst_Var& CameraVarC(std::string_view name)
{
    return Camera_Var(name);
}

// A zone variable's row, looked up when the code is compiled: the zone's
// queries run in every camera frame.
struct ZoneRow
{
    const SCR_tdst_Var& var;
    // Being consteval, this implicit conversion lets callers pass a string literal where a ZoneRow
    // is expected, and the lookup then costs nothing at run time. A name built at run time cannot
    // be used here.
    consteval ZoneRow(const char* name) : var(CameraZone_Var(name)) {}
};

// Opens the zone through the guard and copies one variable out. If the guard refuses the zone, T{}
// is written instead, so *out is set on both paths and callers may pass an uninitialised local, as
// fnf_GetBlendTime does.
template <class T> void ReadZone(OBJ_tdst_GameObject* zone, ZoneRow row, T* out)
{
    SCR_tdst_ProcGuard guard(zone);
    *out = guard ? *SCR_pVar<T>(guard.Vars(), row.var) : T{};
}

// Object variables need their own reader because the stored pointer must go through
// AI_ActorCodeToObject before use, which CameraZone_pst_Object does. A refused zone yields null.
void ReadZoneObject(OBJ_tdst_GameObject* zone, std::string_view name, OBJ_tdst_GameObject** out)
{
    SCR_tdst_ProcGuard guard(zone);
    *out = guard ? CameraZone_pst_Object(guard.Vars(), name) : nullptr;
}

constexpr MATH_tdst_Vector Zero{0.0f, 0.0f, 0.0f};
// The answer of fnv_GetZoneLookPoint when the zone offers nothing to look at. It differs from
// Zero, which the other point and offset queries here use for "nothing".
constexpr MATH_tdst_Vector NoLookPoint{1.0f, 1.0f, 1.0f};

MATH_tdst_Vector PositionOf(OBJ_tdst_GameObject* object)
{
    // Starting from Zero keeps the result defined even if AI_OBJGetPos were to leave p unwritten.
    MATH_tdst_Vector p = Zero;
    AI_OBJGetPos(object, &p);
    return p;
}

// Groups the zone types whose start position, box clamp and axis lock are honoured.
// fnv_GetZoneStartPos, fnv_ClampToZone and fnv_ApplyReferenceAxes all test it, so adding a type
// here changes all three.
bool HasReferenceType(int32_t type)
{
    return type == CameraZone_C_TypeReference || type == CameraZone_C_TypeLookObject ||
           type == CameraZone_C_TypeFree;
}

// Gives a at t = 0 and b at t = 1. t is not clamped, so the caller must keep it between 0 and 1 to
// stay between the two points.
MATH_tdst_Vector Lerp(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b, float t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}
} // namespace

// The index i selects an element of array variables such as mo_RelatedActors and must stay below
// the array's length, which is not checked here. vars must not be null. Unlike the ZoneRow
// readers, this looks the row up from a name passed at run time.
OBJ_tdst_GameObject* CameraZone_pst_Object(char* vars, std::string_view name, uint32_t i)
{
    return AI_ActorCodeToObject(SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(vars, CameraZone_Var(name), i)->Get());
}

// Returns the object's variable block for access without a guard, or null if there is none or its
// model declares a buffer smaller than bytes. Callers pass the end of the last field they read: a
// four-byte variable at offset 144 needs 148. With no model or layout to measure against, the
// pointer is returned as it is.
char* CameraZone_pc_VarsOf(OBJ_tdst_GameObject* object, uint32_t bytes)
{
    AI_tdst_Instance* instance = AI_ActorCodeToInstance(object);
    char* vars = SCR_pc_Vars(instance);
    if (!vars)
        return nullptr;
    const AI_tdst_Model* model = instance->pst_Model.Get();
    const AI_tdst_Vars* layout = model ? model->pst_Vars.Get() : nullptr;
    return layout && layout->ul_BufferSize < bytes ? nullptr : vars;
}

bool CameraZone_b_Contains(OBJ_tdst_GameObject* zone, OBJ_tdst_GameObject* actor)
{
    // Called for every registered zone each frame: the row is found at compile time.
    static constexpr const SCR_tdst_Var& VolumeKind = ZoneVarC("mi_ZoneVolumeKind");
    zone = AI_ActorCodeToObject(zone);
    actor = AI_ActorCodeToObject(actor);
    // The 4 is the size of the int32_t read below, so the whole variable has to fit in the zone's
    // buffer and not just its first byte.
    char* vars = CameraZone_pc_VarsOf(zone, VolumeKind.ul_Offset + 4);
    if (!vars || !actor)
        return false;
    // The zone itself chooses its collision test: bounding volumes for one kind, the detection
    // slot of both objects for the other. A kind matching neither contains nobody.
    switch (*SCR_pVar<int32_t>(vars, VolumeKind))
    {
    case CameraZone_C_VolumeBV:
        return AI_COLObjectsIntersect(actor, zone) != 0;
    case CameraZone_C_VolumeZone:
        return AI_COLZonesIntersect(actor, zone, CameraZone_C_DetectSlot, CameraZone_C_DetectSlot) != 0;
    default:
        return false;
    }
}

// This and the plain accessors that follow share one contract: *out is always written, with zero
// or null when the zone cannot be opened. A caller therefore cannot tell a stored zero from a
// refused zone.
void fnf_GetAxisAcceleration(OBJ_tdst_GameObject* zone, float* out)
{
    ReadZone(zone, "mf_AxisAcceleration", out);
}
void fnf_GetMinStayTime(OBJ_tdst_GameObject* zone, float* out)
{
    ReadZone(zone, "mf_MinStayTime", out);
}
void fnf_GetZoneTrajOffset(OBJ_tdst_GameObject* zone, float* out)
{
    ReadZone(zone, "mf_ZoneTrajOffset", out);
}
void fnf_GetZoneFocal(OBJ_tdst_GameObject* zone, float* out)
{
    ReadZone(zone, "mf_ZoneFocal", out);
}
void fnf_GetFocalSpeed(OBJ_tdst_GameObject* zone, float* out)
{
    ReadZone(zone, "mf_FocalSpeed", out);
}
void fnf_GetEntryAxisAcceleration(OBJ_tdst_GameObject* zone, float* out)
{
    ReadZone(zone, "mf_EntryAxisAcceleration", out);
}
void fnf_GetFollowStart(OBJ_tdst_GameObject* zone, float* out)
{
    ReadZone(zone, "mf_FollowStart", out);
}
void fnf_GetFollowAccel(OBJ_tdst_GameObject* zone, float* out)
{
    ReadZone(zone, "mf_FollowAccel", out);
}
void fnf_GetTurnSpeed(OBJ_tdst_GameObject* zone, float* out)
{
    ReadZone(zone, "mf_TurnSpeed", out);
}
void fnf_GetZoneTrajExponent(OBJ_tdst_GameObject* zone, float* out)
{
    ReadZone(zone, "mf_ZoneTrajExponent", out);
}
void fni_GetZoneType(OBJ_tdst_GameObject* zone, int32_t* out)
{
    ReadZone(zone, "mi_ZoneType", out);
}
void fni_GetZonePriority(OBJ_tdst_GameObject* zone, int32_t* out)
{
    ReadZone(zone, "mi_ZonePriority", out);
}
void fni_GetZoneUsedAs(OBJ_tdst_GameObject* zone, int32_t* out)
{
    ReadZone(zone, "mi_ZoneUsedAs", out);
}
void fno_GetZoneActor(OBJ_tdst_GameObject* zone, OBJ_tdst_GameObject** out)
{
    ReadZoneObject(zone, "mo_ZoneActor", out);
}
void fno_GetReference(OBJ_tdst_GameObject* zone, OBJ_tdst_GameObject** out)
{
    ReadZoneObject(zone, "mo_Reference", out);
}
void fnv_GetZoneAimOffset(OBJ_tdst_GameObject* zone, MATH_tdst_Vector* out)
{
    ReadZone(zone, "mv_ZoneAimOffset", out);
}
void fnv_GetEntryAxisSpeedMax(OBJ_tdst_GameObject* zone, MATH_tdst_Vector* out)
{
    ReadZone(zone, "mv_EntryAxisSpeedMax", out);
}
void fnv_GetPlacementOffset(OBJ_tdst_GameObject* zone, MATH_tdst_Vector* out)
{
    ReadZone(zone, "mv_PlacementOffset", out);
}
void fnv_GetFreeAxisSpeedMax(OBJ_tdst_GameObject* zone, MATH_tdst_Vector* out)
{
    ReadZone(zone, "mv_FreeAxisSpeedMax", out);
}

// The fight focal applies only when the zone is enabled and the value is positive; otherwise the
// ordinary zone focal is given. With a fight focal of 0.8 and a zone focal of 1.2, an enabled zone
// gives 0.8 and a disabled one 1.2.
void fnf_GetFightFocal(OBJ_tdst_GameObject* zone, float* out)
{
    SCR_tdst_ProcGuard guard(zone);
    if (!guard)
    {
        *out = 0.0f;
        return;
    }
    char* v = guard.Vars();
    const float fight = *SCR_pVar<float>(v, ZoneVarC("mf_FightFocal"));
    const bool enabled = *SCR_pVar<int32_t>(v, ZoneVarC("mb_ZoneEnabled")) != 0;
    *out = enabled && fight > 0.0f ? fight : *SCR_pVar<float>(v, ZoneVarC("mf_ZoneFocal"));
}

// Zero means "not set", and a refused zone also reads as zero, so both cases give the fallback. A
// negative stored value counts as set and is passed through.
void fnf_GetBlendTime(OBJ_tdst_GameObject* zone, float* out, float fallback)
{
    float value;
    ReadZone(zone, "mf_BlendTime", &value);
    *out = value != 0.0f ? value : fallback;
}

void fnf_GetAxisSpeed(OBJ_tdst_GameObject* zone, float* out, float fallback)
{
    float value;
    ReadZone(zone, "mf_AxisSpeed", &value);
    *out = value != 0.0f ? value : fallback;
}

// Stricter than the two accessors above: a negative factor also gives the fallback, not just zero.
void fnf_GetTurnFactor(OBJ_tdst_GameObject* zone, float* out, float fallback)
{
    float value;
    ReadZone(zone, "mf_TurnFactor", &value);
    *out = value > 0.0f ? value : fallback;
}

// Any nonzero stored value becomes exactly 1, so callers may compare the result with 1. A refused
// zone reads as not tracking.
void fnb_IsTrackingTarget(OBJ_tdst_GameObject* zone, int32_t* out)
{
    int32_t value;
    ReadZone(zone, "mb_TrackTarget", &value);
    *out = value != 0 ? 1 : 0;
}

void fnb_IsExcludedZone(OBJ_tdst_GameObject* zone, int32_t* out, OBJ_tdst_GameObject* object)
{
    SCR_tdst_ProcGuard guard(zone);
    *out = 0;
    object = AI_ActorCodeToObject(object);
    // The null test on object matters for the loop: empty slots resolve to null, and a null object
    // would otherwise match them and be reported as excluded.
    if (!guard || !object)
        return;
    for (int32_t i = 0; i < CameraZone_C_MaxGroup; i++)
        if (CameraZone_pst_Object(guard.Vars(), "mo_ExcludedZones", static_cast<uint32_t>(i)) == object)
            *out = 1;
}

void fnv_GetZoneStartPos(OBJ_tdst_GameObject* zone, MATH_tdst_Vector* out)
{
    SCR_tdst_ProcGuard guard(zone);
    *out = Zero;
    if (!guard || !HasReferenceType(*SCR_pVar<int32_t>(guard.Vars(), ZoneVarC("mi_ZoneType"))))
        return;
    if (OBJ_tdst_GameObject* reference = CameraZone_pst_Object(guard.Vars(), "mo_Reference"))
        *out = PositionOf(reference);
}

// For the reference and free types the look object comes first, moved by the zone's aim offset,
// then the reference object's bare position. The look-object type uses its object's position
// without the aim offset. Whatever finds no object, and any other type, leaves NoLookPoint in
// *out.
void fnv_GetZoneLookPoint(OBJ_tdst_GameObject* zone, MATH_tdst_Vector* out)
{
    SCR_tdst_ProcGuard guard(zone);
    *out = NoLookPoint;
    if (!guard)
        return;
    char* v = guard.Vars();
    const int32_t type = *SCR_pVar<int32_t>(v, ZoneVarC("mi_ZoneType"));
    OBJ_tdst_GameObject* look = CameraZone_pst_Object(v, "mo_LookObject");
    if (type == CameraZone_C_TypeReference || type == CameraZone_C_TypeFree)
    {
        if (look)
        {
            const MATH_tdst_Vector p = PositionOf(look);
            const MATH_tdst_Vector& aim = *SCR_pVar<MATH_tdst_Vector>(v, ZoneVarC("mv_ZoneAimOffset"));
            *out = {p.x + aim.x, p.y + aim.y, p.z + aim.z};
        }
        else if (OBJ_tdst_GameObject* reference = CameraZone_pst_Object(v, "mo_Reference"))
            *out = PositionOf(reference);
        else
            EmptyRoutine("No waypoint associated with the zone");
    }
    else if (type == CameraZone_C_TypeLookObject && look)
        *out = PositionOf(look);
}

// Keeps a position inside the zone's box, widened on both sides by a margin per axis. The position
// is copied to *out first, so every early return hands back the point unchanged.
void fnv_ClampToZone(OBJ_tdst_GameObject* zone, MATH_tdst_Vector* out, const MATH_tdst_Vector* position)
{
    const MATH_tdst_Vector p = *position;
    *out = p;
    SCR_tdst_ProcGuard guard(zone);
    if (!guard)
        return;
    char* v = guard.Vars();
    const int32_t type = *SCR_pVar<int32_t>(v, ZoneVarC("mi_ZoneType"));
    if (!HasReferenceType(type))
        return;
    // Only reported: the clamp below works from the box variables and does not need the reference.
    if (type == CameraZone_C_TypeReference && !CameraZone_pst_Object(v, "mo_Reference"))
        EmptyRoutine("No waypoint associated with the zone");
    if (!*SCR_pVar<int32_t>(v, ZoneVarC("mb_ClampToBox")))
        return;
    // The box corners, the margin and *out are walked as arrays of three floats from x, which
    // relies on MATH_tdst_Vector holding x, y and z next to each other in that order.
    const float* lo = &SCR_pVar<MATH_tdst_Vector>(v, ZoneVarC("mv_BoxMin"))->x;
    const float* hi = &SCR_pVar<MATH_tdst_Vector>(v, ZoneVarC("mv_BoxMax"))->x;
    const float* margin = &SCR_pVar<MATH_tdst_Vector>(v, ZoneVarC("mv_ClampMargin"))->x;
    float* c = &out->x;
    for (int i = 0; i < 3; i++)
    {
        // With a box from 0 to 10 and a margin of 2 the axis may run from -2 to 12, so 15 becomes
        // 12, -5 becomes -2 and 11 stays.
        const float upper = hi[i] + margin[i];
        const float lower = lo[i] - margin[i];
        if (c[i] > upper)
            c[i] = upper;
        else if (c[i] < lower)
            c[i] = lower;
    }
}

void fnv_GetAxisSpeedMax(OBJ_tdst_GameObject* zone, MATH_tdst_Vector* out)
{
    SCR_tdst_ProcGuard guard(zone);
    *out = Zero;
    if (!guard)
        return;
    char* v = guard.Vars();
    *out = *SCR_pVar<MATH_tdst_Vector>(v, ZoneVarC("mv_AxisSpeedMax"));
    // A zero vector means no limits per axis were given, so the single axis speed serves all
    // three: a speed of 4 gives (4, 4, 4).
    if (AI_VectorEqual(out, &Zero))
    {
        const float speed = *SCR_pVar<float>(v, ZoneVarC("mf_AxisSpeed"));
        *out = {speed, speed, speed};
    }
}

// Blends the look offset along the camera's trajectory, from the near offset at the bottom to the
// far offset at the top. With a stored top of 10.2 and a bottom of 2, the blend ends at 10; at
// position 4 the weight is (10 - 4) / 8 = 0.75, so the result is three quarters near and one
// quarter far.
void fnv_GetLookOffsetAtDistance(OBJ_tdst_GameObject* zone, MATH_tdst_Vector* out)
{
    // The camera's position on its trajectory, read before switching to the zone.
    const char* camera = CameraZone_pc_VarsOf(SCR_pst_ObjectOfKey(Camera_C_Object), CameraVarC("mf_TrajPos").ul_Offset + 4);
    // Without usable camera variables the position counts as 0, which picks the near offset for
    // any zone whose bottom lies above 0.
    const float d = camera ? *SCR_pVar<float>(const_cast<char*>(camera), CameraVarC("mf_TrajPos")) : 0.0f;
    SCR_tdst_ProcGuard guard(zone);
    *out = Zero;
    if (!guard)
        return;
    char* v = guard.Vars();
    const MATH_tdst_Vector& nearOffset = *SCR_pVar<MATH_tdst_Vector>(v, ZoneVarC("mv_LookOffsetNear"));
    const MATH_tdst_Vector& farOffset = *SCR_pVar<MATH_tdst_Vector>(v, ZoneVarC("mv_LookOffsetFar"));
    const float top = *SCR_pVar<float>(v, ZoneVarC("mf_ZoneTrajTop")) - 0.2f;
    const float bottom = *SCR_pVar<float>(v, ZoneVarC("mf_ZoneTrajBottom"));
    // Offsets that agree within the tolerance need no blend, so the near one is returned whatever
    // the distance or the range.
    const bool same = std::fabs(farOffset.x - nearOffset.x) < 0.00001f &&
                      std::fabs(farOffset.y - nearOffset.y) < 0.00001f &&
                      std::fabs(farOffset.z - nearOffset.z) < 0.00001f;
    if (same || d < bottom)
        *out = nearOffset;
    // A range of no length has its far offset at its only point.
    else if (d > top || top <= bottom)
        *out = farOffset;
    else
        *out = Lerp(farOffset, nearOffset, (top - d) / (top - bottom));
}

// Maps a distance to a value on the free zone's curve; other types give 0. fromCamera matters only
// when distance is -1, where it picks the camera's present position over its desired one.
void fnf_GetValueAtDistance(OBJ_tdst_GameObject* zone, float* out, float distance, int32_t fromCamera)
{
    *out = 0.0f;
    int32_t type = 0;
    fni_GetZoneType(zone, &type);
    if (type != CameraZone_C_TypeFree)
        return;
    // Exactly -1 asks for the distance to be measured here, so a caller cannot pass -1 as a real
    // distance.
    if (distance == -1.0f)
    {
        OBJ_tdst_GameObject* camera = SCR_pst_ObjectOfKey(Camera_C_Object);
        MATH_tdst_Vector aim = Zero;
        fn_GetHeroAimPoint(camera, &aim);
        MATH_tdst_Vector to = Zero;
        // If the camera's variables cannot be reached for the desired position, the measurement is
        // made from the world origin. The 12 covers the three floats of the vector.
        if (fromCamera)
            to = PositionOf(camera);
        else if (char* cv = CameraZone_pc_VarsOf(camera, CameraVarC("mv_DesiredPos").ul_Offset + 12))
            to = *SCR_pVar<MATH_tdst_Vector>(cv, CameraVarC("mv_DesiredPos"));
        // Only the horizontal distance counts, less a fixed 8: a camera 20 away from the aim point
        // on the ground plane gives 12, whatever its height.
        distance = std::hypot(to.x - aim.x, to.y - aim.y) - 8.0f;
    }
    SCR_tdst_ProcGuard guard(zone);
    char* v = guard.Vars();
    const float farValue = *SCR_pVar<float>(v, ZoneVarC("mf_ZoneTrajFarValue"));
    const float nearValue = *SCR_pVar<float>(v, ZoneVarC("mf_ZoneTrajNearValue"));
    const float top = *SCR_pVar<float>(v, ZoneVarC("mf_ZoneTrajTop"));
    const float bottom = *SCR_pVar<float>(v, ZoneVarC("mf_ZoneTrajBottom"));
    // With a top of 12.2 and a bottom of 2 the span is 10: distance 2 gives the near value, 7 the
    // midpoint and 12 the far value. The result is not clamped, so distances outside the range
    // continue the line beyond both values.
    const float span = top - bottom - 0.2f;
    // A curve of no length gives its far value rather than an infinity.
    *out = std::fabs(span) < 0.00001f ? farValue : farValue + (nearValue - farValue) * (1.0f - (distance - bottom) / span);
}

void fni_GetRelationType(OBJ_tdst_GameObject* zone, int32_t* out, OBJ_tdst_GameObject* actor)
{
    SCR_tdst_ProcGuard guard(zone);
    *out = 0;
    if (!guard)
        return;
    char* v = guard.Vars();
    actor = AI_ActorCodeToObject(actor);
    *out = *SCR_pVar<int32_t>(v, ZoneVarC("mi_DefaultRelation"));
    // mo_RelatedActors and mi_RelationTypes are parallel arrays sharing the index i. The first
    // slot holding the actor decides; a null actor skips the search, so it gets the default
    // relation rather than matching an empty slot.
    for (uint32_t i = 0; actor && i < CameraZone_C_MaxLinks; i++)
    {
        if (CameraZone_pst_Object(v, "mo_RelatedActors", i) != actor)
            continue;
        *out = *SCR_pVar<int32_t>(v, ZoneVarC("mi_RelationTypes"), i);
        // The message does not change the result: a type above 3 is still returned as stored.
        if (*out > 3)
            EmptyRoutine("Unknown Relation Type");
        return;
    }
}

// Replaces chosen coordinates of position with those of referencePosition, measured along the
// reference's axes rather than the world's. Both points are taken into the reference's space,
// mixed there and the result is taken back.
void fnv_ToReferenceAxes(OBJ_tdst_GameObject* zone, MATH_tdst_Vector* out, OBJ_tdst_GameObject* reference,
                         const MATH_tdst_Vector* position, const MATH_tdst_Vector* referencePosition,
                         int32_t lockKind)
{
    SCR_tdst_ProcGuard guard(zone);
    reference = AI_ActorCodeToObject(reference);
    // Without a reference the world's axes stand in.
    if (!reference)
        EmptyRoutine("No reference associated with the zone");
    MATH_tdst_Vector p, r;
    AI_MATHVecWorldToLocal(reference, position, &p);
    AI_MATHVecWorldToLocal(reference, referencePosition, &r);
    // Which of x, y, z come from the reference position.
    static constexpr bool Locked[7][3] = {{true, true, true},  {false, true, true}, {true, false, true},
                                          {true, true, false}, {false, false, true}, {true, false, false},
                                          {false, true, false}};
    // Kind 0 locks everything, 1 to 3 leave x, y or z free in turn, and 4 to 6 lock only z, x or
    // y. For kind 4, local points (3, 4, 5) and (0, 0, 1) give (3, 4, 1). A kind outside the table
    // locks nothing.
    if (lockKind >= 0 && lockKind < 7)
    {
        if (Locked[lockKind][0])
            p.x = r.x;
        if (Locked[lockKind][1])
            p.y = r.y;
        if (Locked[lockKind][2])
            p.z = r.z;
    }
    AI_MATHVecLocalToWorld(reference, &p, out);
}

// Applies the zone's own lock around its reference object's position. *out is left untouched when
// the zone cannot be opened or its type has no reference, so callers should set it beforehand.
void fnv_ApplyReferenceAxes(OBJ_tdst_GameObject* zone, MATH_tdst_Vector* out, const MATH_tdst_Vector* position)
{
    OBJ_tdst_GameObject* reference = nullptr;
    int32_t type = 0;
    int32_t lock = 0;
    {
        // The values are copied out so that this guard closes before fnv_ToReferenceAxes opens its
        // own on the same zone.
        SCR_tdst_ProcGuard guard(zone);
        if (!guard)
            return;
        type = *SCR_pVar<int32_t>(guard.Vars(), ZoneVarC("mi_ZoneType"));
        lock = *SCR_pVar<int32_t>(guard.Vars(), ZoneVarC("mi_ReferenceAxisLock"));
        reference = CameraZone_pst_Object(guard.Vars(), "mo_Reference");
    }
    if (!HasReferenceType(type))
        return;
    const MATH_tdst_Vector at = reference ? PositionOf(reference) : Zero;
    fnv_ToReferenceAxes(zone, out, reference, position, &at, lock);
}

namespace
{
// The trigger's letterbox setting and target-flag kind.
constexpr uint32_t TriggerLetterbox = 48;
// A byte offset into the trigger's variables. It is the higher of the two, so a size check for
// TriggerFlagKind + 4, or 148 bytes, covers the letterbox field as well.
constexpr uint32_t TriggerFlagKind = 144;

int32_t* LetterboxOf(const SCR_tdst_ProcGuard& guard)
{
    return SCR_pVar<int32_t>(guard.Vars(), ZoneVarC("mb_ZoneLetterbox"));
}
} // namespace

// Updates the zone's letterbox, then asks the manager to leave the forced zone. With flag set, the
// trigger's setting is copied as 0 or 1; without it, the letterbox is cleared if the kind has bit
// 0x02 and otherwise kept. The leave request goes out even when the zone or trigger could not be
// read.
void fnv_SetActorFlagAndLeave(OBJ_tdst_GameObject* zone, OBJ_tdst_GameObject* trigger, int32_t flag, int32_t value)
{
    {
        SCR_tdst_ProcGuard guard(zone);
        const char* t = CameraZone_pc_VarsOf(trigger, TriggerFlagKind + 4);
        if (guard && t)
        {
            const int32_t letterbox = *reinterpret_cast<const int32_t*>(t + TriggerLetterbox);
            const int32_t kind = *reinterpret_cast<const int32_t*>(t + TriggerFlagKind);
            if (flag)
                *LetterboxOf(guard) = letterbox != 0 ? 1 : 0;
            else if (kind & 0x02)
                *LetterboxOf(guard) = 0;
        }
    }
    fn_LeaveForcedZone(SCR_pst_ObjectOfKey(Camera_C_ManagerObject), value);
}

// The counterpart for entering: kinds 1 and 3 switch the letterbox on before the zone is forced.
// Kind 3 is thus set here and cleared on leaving without flag, while kind 1 stays on and kind 2 is
// only cleared.
void fnv_SetActorFlagAndEnter(OBJ_tdst_GameObject* zone, OBJ_tdst_GameObject* trigger, int32_t value)
{
    {
        SCR_tdst_ProcGuard guard(zone);
        const char* t = CameraZone_pc_VarsOf(trigger, TriggerFlagKind + 4);
        if (guard && t)
        {
            const int32_t kind = *reinterpret_cast<const int32_t*>(t + TriggerFlagKind);
            if (kind == 1 || kind == 3)
                *LetterboxOf(guard) = 1;
        }
    }
    fn_ForceZone(SCR_pst_ObjectOfKey(Camera_C_ManagerObject), zone, value);
}

// Reports a line from the zone to each related actor and to the zone's own actor, as text passed
// to EmptyRoutine. It changes none of the zone's variables.
void fnv_DrawZoneRelations(OBJ_tdst_GameObject* zone)
{
    SCR_tdst_ProcGuard guard(zone);
    if (!guard)
        return;
    char* v = guard.Vars();
    static constexpr uint32_t RelationColours[4] = {0xffffffffu, 0xffff0000u, 0xff00ff00u, 0xff0000ffu};
    const MATH_tdst_Vector from = PositionOf(guard.pst_Object);
    auto line = [&](OBJ_tdst_GameObject* to, uint32_t colour)
    {
        const MATH_tdst_Vector p = PositionOf(to);
        EmptyRoutine("zone line (%f %f %f) - (%f %f %f) colour %08x", from.x, from.y, from.z, p.x, p.y, p.z,
                     colour);
    };
    for (uint32_t i = 0; i < CameraZone_C_MaxLinks; i++)
        if (OBJ_tdst_GameObject* related = CameraZone_pst_Object(v, "mo_RelatedActors", i))
        {
            const int32_t type = *SCR_pVar<int32_t>(v, ZoneVarC("mi_RelationTypes"), i);
            // Types 1 to 3 index their own colour; anything else falls back to entry 0, which
            // keeps an unexpected stored type from reading past the table.
            line(related, RelationColours[type >= 1 && type <= 3 ? type : 0]);
        }
    if (OBJ_tdst_GameObject* actor = CameraZone_pst_Object(v, "mo_ZoneActor"))
        line(actor, RelationColours[0]);
    EmptyRoutine("zone axes colours %08x %08x %08x", RelationColours[1], RelationColours[2], RelationColours[3]);
}
