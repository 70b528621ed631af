// The CameraZone model's variables. Two descriptions of the model name them
// differently: each row has one name and the other as its alias. Arrays are
// plain runs of elements (no header word: the next variables follow at once).
#pragma once

#include "SCRvars.h"

#include <cstdint>
#include <string_view>

// Zone types (mi_ZoneType).
enum : int32_t
{
    // The numbers are the ones held in a zone's data at +436, so they are part of the data format.
    // Types 2 to 4 share the rules based on a reference: start position, box clamp and axis lock.
    CameraZone_C_TypeReference = 2,
    CameraZone_C_TypeLookObject = 3,
    // Type 4 is also the one whose value depends on distance, through the trajectory variables.
    CameraZone_C_TypeFree = 4,
};

// How the zone tests the followed actor (mi_ZoneVolumeKind).
enum : int32_t
{
    // Held at +28. Zero is a real choice here and does not mean unset, so a zone whose data leaves
    // this at 0 tests with bounding volumes.
    CameraZone_C_VolumeBV = 0,
    // A value outside these two selects no test, so such a zone holds no actor.
    CameraZone_C_VolumeZone = 1,
};

// mi_ZoneUsedAs: an alternative camera is never entered into the manager's table.
inline constexpr int32_t CameraZone_C_UsedAsAlternative = 2;
// Sizes two arrays that are read in step, mg_ZoneLinks and mi_ZoneLinkRelations. Eight entries of
// 4 bytes take 32, so the links run from 72 to 104 and the relations from 320 to 352, and in both
// cases the next variable starts right there. A ninth entry would run into mv_LookOffsetFar and
// mf_ZoneEntryAccel and stop the build.
inline constexpr int32_t CameraZone_C_MaxLinks = 8;
// Five entries of 4 bytes fill 544 to 564, where mf_ZoneTrajOffset begins, so the group cannot
// grow without moving that variable.
inline constexpr int32_t CameraZone_C_MaxGroup = 5;

// Each row gives name, byte offset, type, then an element count where it is written out, and the
// alias last. Offsets are typed in, not summed from the rows above, so a new row moves nothing.
// Vectors take 12 bytes and the other types 4. The prefix follows the stored type: mv_ vector, mf_
// float, mi_ and mb_ int, mo_ and mg_ object. Some byte ranges have no row, such as 68 to 72 and
// 116 to 128.
inline constexpr SCR_tdst_Var CameraZone_Vars[] = {
    {"mv_PlacementOffset", 0, SCR_C_Vector},
    {"mb_HasCombatSettings", 12, SCR_C_Int},
    // A zone switch into this zone ends a running fight framing.
    {"mb_EndFightOnEntry", 16, SCR_C_Int},
    {"mf_ZoneCombat_FarValue", 20, SCR_C_Float},
    {"mo_ZoneActor", 24, SCR_C_Object},
    {"mi_ZoneVolumeKind", 28, SCR_C_Int, 1, 0, 0, "mi_DetectShape"},
    {"mi_ReferenceAxisLock", 32, SCR_C_Int},
    {"mv_ZoneEntrySpeed", 36, SCR_C_Vector, 1, 0, 0, "mv_EntryAxisSpeedMax"},
    // The distance offset (8 + value) where the free camera starts.
    {"mf_ZoneDistance", 48, SCR_C_Float, 1, 0, 0, "mf_StartTrajPos"},
    {"mf_ZoneAngle", 52, SCR_C_Float, 1, 0, 0, "mf_StartAngle"},
    {"mf_ZoneCombat_NearValue", 56, SCR_C_Float},
    {"mf_ZoneLookRate", 60, SCR_C_Float, 1, 0, 0, "mf_AxisSpeed"},
    {"mf_ZonePitchMin", 64, SCR_C_Float},
    // Linked zones and related actors: one list, each entry with its relation at +320.
    {"mg_ZoneLinks", 72, SCR_C_Object, CameraZone_C_MaxLinks, 0, 0, "mo_RelatedActors"},
    {"mv_LookOffsetFar", 104, SCR_C_Vector},
    {"mf_ZoneBlendStart", 128, SCR_C_Float, 1, 0, 0, "mf_FollowStart"},
    {"mf_ZonePitchMax", 132, SCR_C_Float},
    {"mb_ZoneEnabled", 136, SCR_C_Int},
    {"mb_ZoneOn", 140, SCR_C_Int, 1, 0, 0, "mb_Registered"},
    {"mf_TurnFactor", 144, SCR_C_Float},
    {"mi_ZoneRewindState", 148, SCR_C_Int, 1, 0, 0, "mi_LoadStep"},
    {"mv_ZoneSpeed", 152, SCR_C_Vector, 1, 0, 0, "mv_FreeAxisSpeedMax"},
    // The other description places mi_ZoneUsedAs at +492, where the follow
    // blend reads its acceleration as a float; the manager reads it here.
    {"mi_ZoneUsedAs", 164, SCR_C_Int},
    {"mg_ZoneReference", 168, SCR_C_Object, 1, 0, 0, "mo_LinkedZone"},
    {"mv_ClampMargin", 172, SCR_C_Vector},
    {"mi_ZoneDefaultRelation", 184, SCR_C_Int, 1, 0, 0, "mi_DefaultRelation"},
    {"mf_TurnSpeed", 188, SCR_C_Float},
    // Flags kept as floats, read rounded.
    {"mf_ZoneFixedDirection", 192, SCR_C_Float, 1, 0, 0, "mf_FixedStart"},
    {"mb_NoLook", 196, SCR_C_Int},
    {"mv_ZoneLookOffset", 200, SCR_C_Vector, 1, 0, 0, "mv_ZoneAimOffset"},
    {"mg_ZoneLookObject", 212, SCR_C_Object, 1, 0, 0, "mo_LookObject"},
    {"mb_StickOrbit", 216, SCR_C_Int},
    {"mv_LookOffsetNear", 220, SCR_C_Vector},
    {"mb_ZoneFollowHeight", 236, SCR_C_Int},
    {"mv_ZoneCombat_Offset", 240, SCR_C_Vector},
    {"mi_ZonePriority", 252, SCR_C_Int},
    {"mb_ZoneOffsetBlend", 256, SCR_C_Int, 1, 0, 0, "mb_TrackTarget"},
    {"mb_RaiseAimHeight", 272, SCR_C_Int},
    {"mb_ClampToBox", 276, SCR_C_Int},
    {"mf_ZoneTrajFarValue", 296, SCR_C_Float},
    {"mb_ZoneNoHeroRay", 300, SCR_C_Int, 1, 0, 0, "mb_KeepBlend"},
    {"mf_ZoneCombat_Offset", 304, SCR_C_Float},
    {"mf_ZoneAccel", 308, SCR_C_Float, 1, 0, 0, "mf_AxisAcceleration"},
    {"mb_KeepFollowingHeight", 312, SCR_C_Int},
    {"mi_ZoneLinkRelations", 320, SCR_C_Int, CameraZone_C_MaxLinks, 0, 0, "mi_RelationTypes"},
    {"mf_ZoneEntryAccel", 352, SCR_C_Float, 1, 0, 0, "mf_EntryAxisAcceleration"},
    {"mf_ZoneTrajNearValue", 356, SCR_C_Float},
    {"mf_ZoneFixedPlacement", 360, SCR_C_Float, 1, 0, 0, "mf_KeepAngleAfterFight"},
    {"mf_Combat_TrajMax", 364, SCR_C_Float},
    {"mb_ReturnToSelf", 368, SCR_C_Int},
    {"mf_TurnLimitLow", 372, SCR_C_Float},
    {"mf_ZoneMaxDistance", 376, SCR_C_Float, 1, 0, 0, "mf_ZoneTrajTop"},
    // With mb_ZoneEnabled: the fight framing neither turns nor pulls out for
    // targets off screen.
    {"mb_ZoneKeepFraming", 380, SCR_C_Int},
    {"mf_Combat_TrajMin", 384, SCR_C_Float},
    {"mf_FightFocal", 388, SCR_C_Float},
    // The zone's reference (waypoint) object.
    {"mg_ZoneTrackObject", 396, SCR_C_Object, 1, 0, 0, "mo_Reference"},
    {"mf_TurnLimitHigh", 400, SCR_C_Float},
    {"mb_ZoneLetterbox", 416, SCR_C_Int},
    {"mf_ZoneCompass", 420, SCR_C_Float, 1, 0, 0, "mf_FreeStartAngle"},
    {"mf_ZoneMinDistance", 424, SCR_C_Float, 1, 0, 0, "mf_ZoneTrajBottom"},
    {"mf_ZoneTrajExponent", 428, SCR_C_Float},
    {"mf_ZoneCombat_Exponent", 432, SCR_C_Float},
    {"mi_ZoneType", 436, SCR_C_Int},
    {"mf_ZoneMinStay", 440, SCR_C_Float, 1, 0, 0, "mf_MinStayTime"},
    {"mf_ZoneFocal", 444, SCR_C_Float},
    {"mb_ZoneHold", 448, SCR_C_Int, 1, 0, 0, "mb_CameraAtZone"},
    {"mf_FocalSpeed", 452, SCR_C_Float},
    {"mb_ZoneLookLocal", 456, SCR_C_Int, 1, 0, 0, "mb_OffsetInTargetAxes"},
    {"mf_ZoneOffsetBlendTime", 460, SCR_C_Float, 1, 0, 0, "mf_BlendTime"},
    {"mv_ZoneBoundMin", 464, SCR_C_Vector, 1, 0, 0, "mv_BoxMin"},
    {"mv_ReferenceSight", 476, SCR_C_Vector},
    {"mg_ZoneScriptedPath", 488, SCR_C_Object},
    // mi_ZoneUsedAs in the other description (the name is kept for +164).
    {"mf_FollowAccel", 492, SCR_C_Float},
    {"mb_ZoneCarry", 496, SCR_C_Int},
    {"mv_AxisSpeedMax", 500, SCR_C_Vector},
    {"mv_ZoneBoundMax", 512, SCR_C_Vector, 1, 0, 0, "mv_BoxMax"},
    {"mb_CollideInType2", 524, SCR_C_Int},
    {"mv_ReferenceLocalPos", 528, SCR_C_Vector},
    {"mg_ZoneGroup", 544, SCR_C_Object, CameraZone_C_MaxGroup, 0, 0, "mo_ExcludedZones"},
    {"mf_ZoneTrajOffset", 564, SCR_C_Float},
};
// Guards the hand-written offsets, counts and types together. For instance, the vector at 36 ends
// at 48, exactly where mf_ZoneDistance starts, so moving it up by 4 would fail here. A row moved
// into an unnamed gap still passes, which is why the offsets are also checked one by one below.
static_assert(!SCR_b_VarsOverlap(CameraZone_Vars), "two zone variables share bytes");
// The last row is a 4-byte float at 564, which gives 568. This catches a row added past the end or
// a last row that moved, but not a gap inside the block.
static_assert(SCR_ul_VarsEnd(CameraZone_Vars) == 568);

// The row of a zone variable, by name or alias, found at compile time.
constexpr const SCR_tdst_Var& CameraZone_Var(std::string_view name)
{
    // The reference points into the constexpr table, which lives for the whole program, so callers
    // may keep it.
    return SCR_Var(CameraZone_Vars, name);
}

// Compares the offset only. A wrong type or element count in a row gets past this check and is
// seen only if it changes the overlap or the end.
constexpr bool CameraZone_b_At(std::string_view name, uint32_t offset)
{
    // Because no two rows share bytes, a name and an alias that both match one offset must come
    // from the same row.
    return CameraZone_Var(name).ul_Offset == offset;
}

// Both descriptions place these names at these offsets.
static_assert(CameraZone_b_At("mv_PlacementOffset", 0) && CameraZone_b_At("mb_HasCombatSettings", 12));
static_assert(CameraZone_b_At("mf_ZoneCombat_FarValue", 20) && CameraZone_b_At("mo_ZoneActor", 24));
static_assert(CameraZone_b_At("mi_ZoneVolumeKind", 28) && CameraZone_b_At("mi_DetectShape", 28));
static_assert(CameraZone_b_At("mi_ReferenceAxisLock", 32));
// This limit applies on entry. The general one, mv_AxisSpeedMax, is a separate vector at 500.
static_assert(CameraZone_b_At("mv_ZoneEntrySpeed", 36) && CameraZone_b_At("mv_EntryAxisSpeedMax", 36));
static_assert(CameraZone_b_At("mf_ZoneDistance", 48) && CameraZone_b_At("mf_StartTrajPos", 48));
static_assert(CameraZone_b_At("mf_ZoneAngle", 52) && CameraZone_b_At("mf_StartAngle", 52));
static_assert(CameraZone_b_At("mf_ZoneCombat_NearValue", 56));
// Also the fallback for mv_AxisSpeedMax: when that vector is (0, 0, 0), this one value serves for
// all three axes.
static_assert(CameraZone_b_At("mf_ZoneLookRate", 60) && CameraZone_b_At("mf_AxisSpeed", 60));
static_assert(CameraZone_b_At("mf_ZonePitchMin", 64));
// Link i pairs with relation i at 320. For i = 3 the object is at 72 + 12 = 84 and its relation at
// 320 + 12 = 332, so entries must be moved or removed in both arrays together.
static_assert(CameraZone_b_At("mg_ZoneLinks", 72) && CameraZone_b_At("mo_RelatedActors", 72));
static_assert(CameraZone_b_At("mv_LookOffsetFar", 104));
static_assert(CameraZone_b_At("mf_ZoneBlendStart", 128) && CameraZone_b_At("mf_FollowStart", 128));
static_assert(CameraZone_b_At("mf_ZonePitchMax", 132) && CameraZone_b_At("mb_ZoneEnabled", 136));
static_assert(CameraZone_b_At("mb_ZoneOn", 140) && CameraZone_b_At("mb_Registered", 140));
// Counts only above 0; at 0 or below, the caller's default is used instead.
static_assert(CameraZone_b_At("mf_TurnFactor", 144));
static_assert(CameraZone_b_At("mi_ZoneRewindState", 148) && CameraZone_b_At("mi_LoadStep", 148));
static_assert(CameraZone_b_At("mv_ZoneSpeed", 152) && CameraZone_b_At("mv_FreeAxisSpeedMax", 152));
// A lookup by this name gives 164, never the float at 492, so code that needs the follow
// acceleration must ask for mf_FollowAccel.
static_assert(CameraZone_b_At("mi_ZoneUsedAs", 164));
// Easy to confuse: mg_ZoneReference is the linked zone, while the alias mo_Reference belongs to
// mg_ZoneTrackObject at 396.
static_assert(CameraZone_b_At("mg_ZoneReference", 168) && CameraZone_b_At("mo_LinkedZone", 168));
// Widens the box given by mv_ZoneBoundMin and mv_ZoneBoundMax, and matters only when mb_ClampToBox
// is set.
static_assert(CameraZone_b_At("mv_ClampMargin", 172));
// Used for an actor or zone that is not found among the eight links.
static_assert(CameraZone_b_At("mi_ZoneDefaultRelation", 184) && CameraZone_b_At("mi_DefaultRelation", 184));
static_assert(CameraZone_b_At("mf_TurnSpeed", 188));
// Stored as a float although it acts as a flag, so reading these bytes as an int would give the
// bit pattern: 1.0 would read as 1065353216.
static_assert(CameraZone_b_At("mf_ZoneFixedDirection", 192) && CameraZone_b_At("mf_FixedStart", 192));
static_assert(CameraZone_b_At("mb_NoLook", 196));
static_assert(CameraZone_b_At("mv_ZoneLookOffset", 200) && CameraZone_b_At("mv_ZoneAimOffset", 200));
static_assert(CameraZone_b_At("mg_ZoneLookObject", 212) && CameraZone_b_At("mo_LookObject", 212));
static_assert(CameraZone_b_At("mb_StickOrbit", 216) && CameraZone_b_At("mv_LookOffsetNear", 220));
// mv_ZoneCombat_Offset is a vector. The float at 304 has the same name apart from its prefix, so
// the prefix decides which one a lookup returns.
static_assert(CameraZone_b_At("mb_ZoneFollowHeight", 236) && CameraZone_b_At("mv_ZoneCombat_Offset", 240));
static_assert(CameraZone_b_At("mi_ZonePriority", 252));
static_assert(CameraZone_b_At("mb_ZoneOffsetBlend", 256) && CameraZone_b_At("mb_TrackTarget", 256));
static_assert(CameraZone_b_At("mb_RaiseAimHeight", 272) && CameraZone_b_At("mb_ClampToBox", 276));
static_assert(CameraZone_b_At("mf_ZoneTrajFarValue", 296));
static_assert(CameraZone_b_At("mb_ZoneNoHeroRay", 300) && CameraZone_b_At("mb_KeepBlend", 300));
static_assert(CameraZone_b_At("mf_ZoneCombat_Offset", 304));
static_assert(CameraZone_b_At("mf_ZoneAccel", 308) && CameraZone_b_At("mf_AxisAcceleration", 308));
static_assert(CameraZone_b_At("mb_KeepFollowingHeight", 312));
static_assert(CameraZone_b_At("mi_ZoneLinkRelations", 320) && CameraZone_b_At("mi_RelationTypes", 320));
static_assert(CameraZone_b_At("mf_ZoneEntryAccel", 352) && CameraZone_b_At("mf_EntryAxisAcceleration", 352));
static_assert(CameraZone_b_At("mf_ZoneTrajNearValue", 356));
static_assert(CameraZone_b_At("mf_ZoneFixedPlacement", 360) && CameraZone_b_At("mf_KeepAngleAfterFight", 360));
static_assert(CameraZone_b_At("mf_Combat_TrajMax", 364) && CameraZone_b_At("mb_ReturnToSelf", 368));
static_assert(CameraZone_b_At("mf_TurnLimitLow", 372));
static_assert(CameraZone_b_At("mf_ZoneMaxDistance", 376) && CameraZone_b_At("mf_ZoneTrajTop", 376));
// The fight focal needs mb_ZoneEnabled set and a value above 0; otherwise mf_ZoneFocal at 444
// applies. The step from 376 to 384 leaves room for mb_ZoneKeepFraming at 380.
static_assert(CameraZone_b_At("mf_Combat_TrajMin", 384) && CameraZone_b_At("mf_FightFocal", 388));
static_assert(CameraZone_b_At("mg_ZoneTrackObject", 396) && CameraZone_b_At("mo_Reference", 396));
static_assert(CameraZone_b_At("mf_TurnLimitHigh", 400) && CameraZone_b_At("mb_ZoneLetterbox", 416));
static_assert(CameraZone_b_At("mf_ZoneCompass", 420) && CameraZone_b_At("mf_FreeStartAngle", 420));
static_assert(CameraZone_b_At("mf_ZoneMinDistance", 424) && CameraZone_b_At("mf_ZoneTrajBottom", 424));
static_assert(CameraZone_b_At("mf_ZoneTrajExponent", 428) && CameraZone_b_At("mf_ZoneCombat_Exponent", 432));
static_assert(CameraZone_b_At("mi_ZoneType", 436));
static_assert(CameraZone_b_At("mf_ZoneMinStay", 440) && CameraZone_b_At("mf_MinStayTime", 440));
static_assert(CameraZone_b_At("mf_ZoneFocal", 444));
static_assert(CameraZone_b_At("mb_ZoneHold", 448) && CameraZone_b_At("mb_CameraAtZone", 448));
static_assert(CameraZone_b_At("mf_FocalSpeed", 452));
static_assert(CameraZone_b_At("mb_ZoneLookLocal", 456) && CameraZone_b_At("mb_OffsetInTargetAxes", 456));
// Zero means no time of its own, so the caller's default is taken; a zone cannot ask for a blend
// of length 0 this way.
static_assert(CameraZone_b_At("mf_ZoneOffsetBlendTime", 460) && CameraZone_b_At("mf_BlendTime", 460));
static_assert(CameraZone_b_At("mv_ZoneBoundMin", 464) && CameraZone_b_At("mv_BoxMin", 464));
static_assert(CameraZone_b_At("mv_ReferenceSight", 476) && CameraZone_b_At("mg_ZoneScriptedPath", 488));
static_assert(CameraZone_b_At("mf_FollowAccel", 492) && CameraZone_b_At("mb_ZoneCarry", 496));
static_assert(CameraZone_b_At("mv_AxisSpeedMax", 500));
// The two box corners are not adjacent: the minimum ends at 476 and the maximum starts at 512, so
// they cannot be read as one run of six floats.
static_assert(CameraZone_b_At("mv_ZoneBoundMax", 512) && CameraZone_b_At("mv_BoxMax", 512));
static_assert(CameraZone_b_At("mb_CollideInType2", 524) && CameraZone_b_At("mv_ReferenceLocalPos", 528));
static_assert(CameraZone_b_At("mg_ZoneGroup", 544) && CameraZone_b_At("mo_ExcludedZones", 544));
// The final 4 bytes, 564 to 568. A buffer must hold at least 568 bytes before this variable can be
// read.
static_assert(CameraZone_b_At("mf_ZoneTrajOffset", 564));
