// The doubles of the traps' and breakables' tests.
#include "TrapsNeighbours.h"

#include "AIfunctions_act.h"
#include "AIfunctions_col.h"
#include "AIfunctions_eve.h"
#include "AIfunctions_msg.h"
#include "ActorManager.h"
#include "HurtZone.h"
#include "AIfunctions_grid.h"
#include "AIfunctions_gro.h"
#include "AIfunctions_math.h"
#include "AIfunctions_objcreate.h"
#include "AIfunctions_prt.h"
#include "AIfunctions_snd.h"
#include "CameraProcs.h"
#include "AIhook.h"
#include "HeroProcs.h"
#include "Ptr32.h"
#include "PulseRequests.h"

#include <algorithm>
#include <cmath>

namespace trapstest
{
// Stands in for the engine and neighbouring scripts with functions that answer from two globals,
// g_Grid and g_World. A test fills these in, runs the scripts, and reads back either the changed
// state or the calls passed to AI_ReportBuiltin. Many doubles ignore some of their arguments, so a
// test can rely only on what is stored or reported. The globals outlast a test and need resetting
// between tests.
Grid g_Grid;
World g_World;

std::pair<int32_t, int32_t> Grid::Cell(const MATH_tdst_Vector& p)
{
    // Floor, not a cast alone, keeps cells one metre wide across zero: -0.5 goes to cell -1, where
    // truncation would put it in cell 0 together with 0.5.
    return {static_cast<int32_t>(std::floor(p.x)), static_cast<int32_t>(std::floor(p.y))};
}
} // namespace trapstest

using trapstest::g_Grid;
using trapstest::g_World;

int32_t AI_GRIDGetGridCount(OBJ_tdst_GameObject*)
{
    return g_Grid.Exists ? 1 : 0;
}

int32_t AI_GRIDIsOnGrid(OBJ_tdst_GameObject*, const MATH_tdst_Vector* position)
{
    // A position is on the grid only if its cell has an entry, whatever the value; writing a value
    // with AI_GRIDSetCellValue therefore also adds the cell.
    return g_Grid.Exists && g_Grid.Cells.count(trapstest::Grid::Cell(*position)) ? 1 : 0;
}

void AI_GRIDSetCellValue(OBJ_tdst_GameObject*, const MATH_tdst_Vector* position, int32_t value)
{
    g_Grid.Cells[trapstest::Grid::Cell(*position)] = value;
}

void fn_AddVibrationRequest(OBJ_tdst_GameObject* manager, int32_t type, float duration, float a, float b)
{
    AI_ReportBuiltin("fn_AddVibrationRequest", manager, {double(type), double(duration), double(a), double(b)});
}

void AI_COLActivateZones(OBJ_tdst_GameObject* object, int32_t set, int32_t clear)
{
    int32_t& mask = g_World.ActiveZones[object];
    // Clearing happens before setting, so a bit in both arguments ends up set. With mask 12, set 1
    // and clear 9, 12 loses bit 8 to give 4, and adding 1 gives 5.
    mask = set | (mask & ~clear);
}

int32_t AI_COLGetActiveZones(OBJ_tdst_GameObject* object)
{
    return g_World.ActiveZones[object];
}

int32_t AI_COLGetZoneValue(OBJ_tdst_GameObject* object, int32_t zone)
{
    // Uses find so that a zone never set answers -1; indexing the map would create an entry of 0.
    auto it = g_World.ZoneValues.find({object, zone});
    return it == g_World.ZoneValues.end() ? -1 : it->second;
}

void AI_COLSetZoneValue(OBJ_tdst_GameObject* object, int32_t zone, int32_t value)
{
    g_World.ZoneValues[{object, zone}] = value;
}

int32_t AI_COLCollectObjects(OBJ_tdst_GameObject* object, uint32_t* objects, int32_t zone, int32_t test, int32_t mask,
                             int32_t exclusion, int32_t kind)
{
    // Reported before the zone check, so a query of an inactive zone is still on record.
    AI_ReportBuiltin("AI_COLCollectObjects", object,
                     {double(zone), double(test), double(mask), double(exclusion), double(kind)});
    // Bit 8 is 1 << 3, the mask bit of zone 3. Other zones answer whether active or not.
    if (zone == 3 && !(g_World.ActiveZones[object] & 8))
        return 0;
    const auto& touching = g_World.Touching[{object, zone}];
    for (size_t i = 0; i < touching.size(); i++)
        objects[i] = host::Addr32(touching[i]);
    return static_cast<int32_t>(touching.size());
}

int32_t AI_ANIIsMainPlayerDone(OBJ_tdst_GameObject* object)
{
    return g_World.ActionDone[object] ? 1 : 0;
}

void AI_ACTSetAction(OBJ_tdst_GameObject* object, int32_t action)
{
    g_World.Actions.push_back({object, action});
    // A new action starts unfinished, so a test must set ActionDone again after each request for
    // the script to see it end.
    g_World.ActionDone[object] = false;
}

float AI_ACTGetPlayerFrequency(OBJ_tdst_GameObject* object, int32_t)
{
    auto it = g_World.Frequency.find(object);
    // 30 is the frequency of a player whose frequency was never set.
    return it == g_World.Frequency.end() ? 30.0f : it->second;
}

void AI_ACTSetPlayerFrequency(OBJ_tdst_GameObject* object, int32_t, float frequency)
{
    g_World.Frequency[object] = frequency;
}

float AI_ACTGetPlayerFrame(OBJ_tdst_GameObject* object, int32_t)
{
    return g_World.Frame[object];
}

int32_t AI_ACTGetPlayerFrameCount(OBJ_tdst_GameObject* object, int32_t)
{
    return g_World.FrameCount[object];
}

OBJ_tdst_GameObject* AI_ACTGetBone(OBJ_tdst_GameObject* object, int32_t bone)
{
    auto it = g_World.Bones.find({object, bone});
    return it == g_World.Bones.end() ? nullptr : it->second;
}

OBJ_tdst_GameObject* AI_OBJCreateCopy(OBJ_tdst_GameObject* source, MATH_tdst_Vector*, OBJ_tdst_GameObject*)
{
    AI_ReportBuiltin("AI_OBJCreateCopy", source, {});
    if (g_World.Copies.empty())
        return nullptr;
    // Copies are handed out from the front and removed, so each object is given once per listing;
    // an empty list makes the copy fail with null.
    OBJ_tdst_GameObject* copy = g_World.Copies.front();
    g_World.Copies.erase(g_World.Copies.begin());
    return copy;
}

void fn_iGetLifePoints(OBJ_tdst_GameObject*, int32_t* out)
{
    *out = g_World.LifePoints;
}

SoundPlayId AI_SNDMusicPlayEvent(MusicKind kind, SoundEventEditorId event)
{
    AI_ReportBuiltin("AI_SNDMusicPlayEvent", nullptr, {double(kind), double(event)});
    return 0;
}

int32_t AI_OBJGeneratorAddElement(OBJ_tdst_GameObject* object, MATH_tdst_Vector* position, MATH_tdst_Vector*,
                                  MATH_tdst_Vector*, MATH_tdst_Vector*, OBJ_tdst_GameObject* link)
{
    // Position is read without a check, so callers must pass one; the other three vectors are not
    // recorded.
    AI_ReportBuiltin("AI_OBJGeneratorAddElement", object,
                     {double(host::Addr32(link)), position->x, position->y, position->z});
    return 1;
}

void fn_StartCameraShake(OBJ_tdst_GameObject* camera, float duration, float rollAmplitude, float posAmplitude,
                         int32_t force, float fadeIn, float fadeOut)
{
    AI_ReportBuiltin("fn_StartCameraShake", camera,
                     {duration, rollAmplitude, posAmplitude, double(force), fadeIn, fadeOut});
}

MATH_tdst_Vector* AI_COLGetBVMax(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out)
{
    *out = g_World.BVMax[object];
    return out;
}

int32_t AI_COLHasReport(OBJ_tdst_GameObject*, int32_t selector)
{
    // The hero's touch shows only through selector 64; another selector answers 0 even while
    // HeroTouches is set.
    return g_World.HeroTouches && selector == 64 ? 1 : 0;
}

// The actors of the volume get the source's message, as the manager sends it.
int32_t fn_iHurtActorsInVolume(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* source)
{
    AI_ReportBuiltin("fn_iHurtActorsInVolume", manager, {double(host::Addr32(source))});
    for (OBJ_tdst_GameObject* actor : g_World.ActorsInVolume)
    {
        AI_tdst_Message m;
        // The message is built anew for each actor by the source's own routine, then sent at once,
        // so an actor's reaction happens inside this call.
        fn_BuildHurtMessage(source, &m, actor);
        AI_MSGSend(actor, &m);
    }
    return static_cast<int32_t>(g_World.ActorsInVolume.size());
}

void AI_EVEPlayTrack(OBJ_tdst_GameObject* object, int32_t track)
{
    g_World.TracksStarted.push_back({object, track});
    // Stays playing until the test sets the entry to false; no time passes for tracks here.
    g_World.TrackPlaying[{object, track}] = true;
}

void AI_EVEPlayAllTracks(OBJ_tdst_GameObject* object)
{
    g_World.TracksStarted.push_back({object, -1});
    // Key -1 is an entry of its own: starting all tracks does not make AI_EVEIsTrackStopped see
    // track 0 as playing, nor does starting track 0 affect AI_EVEAreTracksStopped.
    g_World.TrackPlaying[{object, -1}] = true;
}

int32_t AI_EVEIsTrackStopped(OBJ_tdst_GameObject* object, int32_t track)
{
    // A track never started has no entry yet, reads as false and so counts as stopped.
    return g_World.TrackPlaying[{object, track}] ? 0 : 1;
}

int32_t AI_EVEAreTracksStopped(OBJ_tdst_GameObject* object)
{
    return g_World.TrackPlaying[{object, -1}] ? 0 : 1;
}

MATH_tdst_Vector* AI_COLGetBVMin(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out)
{
    *out = g_World.BVMin[object];
    return out;
}

OBJ_tdst_GameObject* AI_COLRayCastVector(OBJ_tdst_GameObject* caster, MATH_tdst_Vector* origin, MATH_tdst_Vector*,
                                         int32_t, int32_t, int32_t, int32_t)
{
    // Only the origin's x picks the ground: 2.7 looks up metre 2. The direction, y and z have no
    // part in whether the ray hits.
    auto it = g_World.GroundZ.find(static_cast<int32_t>(std::floor(origin->x)));
    if (it == g_World.GroundZ.end())
        return nullptr;
    // The hit is kept for AI_COLGetRayHitPoint. A miss returns earlier and leaves the previous
    // point in place, so the point means something only after a non-null result.
    g_World.RayHit = {origin->x, origin->y, it->second};
    return caster;
}

MATH_tdst_Vector* AI_COLGetRayHitPoint(OBJ_tdst_GameObject*, MATH_tdst_Vector* out)
{
    *out = g_World.RayHit;
    return out;
}

MATH_tdst_Vector* AI_COLGetRayHitNormal(OBJ_tdst_GameObject*, MATH_tdst_Vector* out)
{
    *out = {0.0f, 0.0f, 1.0f};
    return out;
}

int32_t AI_GRIDAddCostInRect(OBJ_tdst_GameObject*, const MATH_tdst_Vector* a, const MATH_tdst_Vector*, int32_t delta)
{
    // Records only the first corner's x and the delta; the costs in g_Grid stay unchanged.
    AI_ReportBuiltin("AI_GRIDAddCostInRect", nullptr, {a->x, double(delta)});
    return 1;
}

void fn_iGetWeaponKind(OBJ_tdst_GameObject*, int32_t* out)
{
    *out = g_World.WeaponKind;
}

void AI_GROEnableMaterialLayer(OBJ_tdst_GameObject* object, int32_t material, int32_t layer, int32_t on)
{
    AI_ReportBuiltin("AI_GROEnableMaterialLayer", object, {double(material), double(layer), double(on)});
}

void AI_GROSetLayerMode(OBJ_tdst_GameObject* object, int32_t material, int32_t layer, int32_t mode)
{
    AI_ReportBuiltin("AI_GROSetLayerMode", object, {double(material), double(layer), double(mode)});
}

int32_t AI_COLBVContainsPoint(OBJ_tdst_GameObject* object, MATH_tdst_Vector*)
{
    const auto& v = g_World.VolumesHoldingPoints;
    // The point is ignored, so a listed object contains every point; a test that wants some points
    // outside must keep them from being asked about.
    return std::find(v.begin(), v.end(), object) != v.end() ? 1 : 0;
}

int32_t AI_MATHRandomInt(int32_t, int32_t b)
{
    // Keeps the upper bound alone and returns the fixed answer without fitting it to the range, so
    // the test must choose one that suits the bounds.
    g_World.RandomBounds.push_back(b);
    return g_World.RandomAnswer;
}
