// Built-ins that the behaviour scripts call by names other than the
// built-in's own: each name below does what the named built-in does, mapped
// by behaviour. Where the two differ in a detail, the form here is what the
// scripts rely on.
#pragma once

#include "AIfunctions_act.h"
#include "AIfunctions_col.h"
#include "AIfunctions_fact.h"
#include "AIfunctions_grp.h"
#include "AIfunctions_math.h"
#include "AIfunctions_mdf.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objvisual.h"
#include "AIfunctions_prt.h"
#include "AIfunctions_sav.h"
#include "AIfunctions_snd.h"
#include "AIfunctions_vcr.h"
#include "AIfunctions_vid.h"
#include "AIfunctions_wor.h"
#include "AIstruct.h"
#include "CVCRManager.h"
#include "OBJstruct.h"
#include "WORstruct.h"
#include "WORworldlist.h"

#include <cstdint>

// Frees the object's actions at every index that the source's kit defines.
inline void AI_ACTUnloadKitActions(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* source)
{
    AI_ACTRemoveKitActions(object, source);
}

// Points where the slot's line events of a kind and mask cross a sphere;
// the count written.
inline int32_t AI_COLLineEvtSphereCrossings(OBJ_tdst_GameObject* object, int32_t slot, MATH_tdst_Vector* centre,
                                            float radius, int32_t kind, int32_t mask, uint32_t* indices,
                                            uint32_t* points, int32_t max)
{
    return AI_COLLineEvtIntersectSphere(object, slot, centre, radius, kind, mask, indices, points, max);
}

// The object of the wall contact that blocks a move along the direction:
// its normal opposes the direction by more than the threshold; null when
// none. The index of that report goes to index.
inline OBJ_tdst_GameObject* AI_COLGetBlockingObject(OBJ_tdst_GameObject* object, MATH_tdst_Vector* direction,
                                                    float threshold, int32_t* index)
{
    return AI_COLFindWallAgainstDirectionEx(object, direction, threshold, index);
}

// Where a box stands once AI_COLBoxRealign has stood it upright.
inline MATH_tdst_Vector* AI_COLBoxRealignedPosition(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out)
{
    return AI_COLBoxGetReseatOrigin(object, out);
}

// The collision code keeps the value and uses it nowhere.
inline void AI_COLSetGlobalValue(OBJ_tdst_GameObject* object, float value)
{
    AI_COLSetGlobalFloat(object, value);
}

// The particle generator's source object is its emitter object.
inline void AI_OBJGeneratorSetSource(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* source)
{
    AI_OBJGeneratorSetEmitterObject(object, source);
}

// The generator's matrix is its emitter matrix.
inline void AI_OBJGeneratorSetMatrix(OBJ_tdst_GameObject* object, MATH_tdst_Vector* position, MATH_tdst_Vector* axisX,
                                     MATH_tdst_Vector* axisY, MATH_tdst_Vector* axisZ)
{
    AI_OBJGeneratorSetEmitterMatrix(object, position, axisX, axisY, axisZ);
}

// The axis built-in already reads its axis in the object's own axes.
inline void AI_OBJRotateLocalAxis(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* axis, float angle)
{
    AI_OBJRotateAxis(object, axis, angle);
}

// A texture dissolve's mode value is its integer parameter.
inline void AI_MDFTextureDissolveSetMode(OBJ_tdst_GameObject* object, int32_t key, int32_t mode)
{
    AI_MDFTextureDissolveSetIntParam(object, key, 0, mode);
}

// The visual settings of a bone are its visual reference block.
inline void AI_GROCopyVisualSettings(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* source)
{
    AI_OBJCopyVisualRefBlock(object, source);
}

// A cloth's two vectors (the box its modifier keeps).
inline void AI_MDFClothSetVectors(OBJ_tdst_GameObject* object, MATH_tdst_Vector* first, MATH_tdst_Vector* second)
{
    AI_MDFClothSetBox(object, first, second);
}

// Attaches the key's live or saved record, never creating one; 1 when attached.
inline int32_t AI_FACTAttach(OBJ_tdst_GameObject* object, uint32_t key)
{
    return AI_FACTAttachSaved(object, key);
}

// Attaches the key's record, creating it when needed; 1 when the object's
// instance holds a record afterwards (0 only when every slot is taken).
inline int32_t AI_FACTCreate(OBJ_tdst_GameObject* object, uint32_t key)
{
    AI_FACTAttachOrCreate(object, key);
    const AI_tdst_Instance* in = object && object->pst_Extended ? object->pst_Extended->pst_Ai.Get() : nullptr;
    return in && in->pst_FactoryData ? 1 : 0;
}

// Where the segment from start to end crosses the plane; zero when it does not.
inline MATH_tdst_Vector* AI_MATHSegmentPlaneCrossing(const MATH_tdst_Vector* planePoint,
                                                     const MATH_tdst_Vector* normal, const MATH_tdst_Vector* start,
                                                     const MATH_tdst_Vector* end, MATH_tdst_Vector* out)
{
    return AI_MATHSegmentPlaneIntersect(planePoint, normal, start, end, out);
}

// Where the line through the two points meets the plane; zero when parallel.
inline MATH_tdst_Vector* AI_MATHSegmentPlaneIntersection(const MATH_tdst_Vector* planePoint,
                                                         const MATH_tdst_Vector* normal,
                                                         const MATH_tdst_Vector* start, const MATH_tdst_Vector* end,
                                                         MATH_tdst_Vector* out)
{
    return AI_MATHLinePlaneIntersect(planePoint, normal, start, end, out);
}

// The value word (sub-object) of one placement; negative values are ignored.
inline void AI_MDFInstancerSetVariant(OBJ_tdst_GameObject* object, int32_t placement, int32_t value)
{
    AI_MDFInstancerSetSubObject(object, placement, value);
}

// The rope hung from by the object (its initial father's rope modifier).
inline float AI_MDFRopeGetMaxAngle(OBJ_tdst_GameObject* object)
{
    return AI_MDFRopeGetAmplitude(object);
}

inline float AI_MDFRopeGetSwingAmplitude(OBJ_tdst_GameObject* object)
{
    return AI_MDFRopeGetAmplitudeFactor(object);
}

inline float AI_MDFRopeGetSwingPhase(OBJ_tdst_GameObject* object)
{
    return AI_MDFRopeGetSwingRatio(object);
}

inline float AI_MDFRopeGetSwingSpeed(OBJ_tdst_GameObject* object)
{
    return AI_MDFRopeGetSpeed(object);
}

inline void AI_MDFRopePush(OBJ_tdst_GameObject* object, MATH_tdst_Vector* push, float totalTime, float rampTime)
{
    AI_MDFRopeSetPush(object, push, totalTime, rampTime);
}

// 1 reverses the swing and holds the hanging point (flag 0x40); 0 clears it.
inline void AI_MDFRopeSetReversed(OBJ_tdst_GameObject* object, int32_t reversed)
{
    AI_MDFRopeHold(object, reversed);
}

// 0 without a rope or without a point of the object; else 3 when a point of
// kind 1 lies at or after the object's point, else 1.
inline int32_t AI_MDFRopeTestObjectPoint(OBJ_tdst_GameObject* object)
{
    return AI_MDFRopeFindObjectPoint(object) ? AI_MDFRopeGetObjectState(object) : 0;
}

// The visibility-zone table is the sector registry: a room registers as a
// sector owner, its index names the sector; -1 when the table is full.
inline int32_t AI_OBJRegisterVisZone(OBJ_tdst_GameObject* room)
{
    return AI_GRPAddSector(room, 1);
}

inline void AI_OBJUnregisterVisZone(OBJ_tdst_GameObject* room)
{
    AI_GRPRemoveSector(room);
}

// Keeps the group's members out of the sectors' lists (status bit 0x10000).
inline void AI_OBJMarkGroupMembers(OBJ_tdst_GameObject* group)
{
    AI_GRPExcludeFromSectors(group);
}

// Status bit 0x20000 on (culled) or off for the group's members and the
// objects sorted into the zone.
inline void AI_OBJSetGroupCulled(OBJ_tdst_GameObject* group, int32_t zone, int32_t culled)
{
    AI_GRPSetCulled(group, zone, culled);
}

// Culls what of the group and the zone view n cannot see through the
// portals: a one-dimension object array ended by 0.
inline void AI_OBJCullGroupThroughPortals(OBJ_tdst_GameObject* group, char* portals, int32_t view, int32_t zone)
{
    AI_GRPCullThroughWindows(group, portals, view, zone);
}

inline void AI_OBJSetGroupHidden(OBJ_tdst_GameObject* group, int32_t hidden)
{
    AI_GRPSetHidden(group, hidden);
}

// The source's graphic object and material (references counted), or none.
inline void AI_OBJCopyGraphics(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* source)
{
    AI_OBJShareGraphicObject(object, source);
}

inline void AI_SNDStartGlobalLevelFade(float level, float duration)
{
    AI_SNDStartLevelFade(level, duration);
}

// The rewind recorder leaves its backward replay (rewinding becomes stopping).
inline void AI_VCRStopRewind()
{
    AI_VCRAdvanceRewind();
}

// Clears the recorded time and the interval ring and restarts the sample clock.
inline void AI_VCRClearRecordedTime()
{
    AI_VCRClearHistory();
}

// The recorder's playback speed factor (1.0 = real time).
inline void AI_VCRSetReferenceObject(float speed)
{
    CVCRManager::m_f_RewindSpeed = speed;
}

// Loads the world list of the key; the index of the world it made current.
inline int32_t AI_WORLoadMap(int32_t key)
{
    AI_WORLoadWorldList(key);
    return WOR_GetWorldIndex(WOR_gpst_CurrentWorld);
}

// Marks the world active and makes it the displayed world.
inline void AI_WORActivateWorld(int32_t index)
{
    AI_WORSetDisplayedWorld(index);
}

// The movie player's next movie.
inline void AI_VIDSetNextMovie(int32_t kind, int32_t number)
{
    AI_VIDQueueMovie(kind, number);
}

// The load's result told to the player once: non-zero when it was shown.
inline int32_t AI_SAVReportLoadResult()
{
    return AI_SAVNotifyLoadResult();
}

// Every playing sound stopped, fading over the seconds given.
inline void AI_SNDStopAllPlays(float fade, int32_t mode)
{
    AI_SNDStopAllWithFade(fade, mode);
}

// The system clock's seconds: it runs on while the game is paused.
inline float AI_TIMEGetSystemTime()
{
    return AI_VIDGetRealTime();
}

// The collision map's value of the object: how many of its collision objects
// are active (0 when none is).
inline int32_t AI_COLGetColMapValue(OBJ_tdst_GameObject* object)
{
    return AI_COLGetActiveCobs(object);
}
