// The doubles of ObjectsDoubles.h. The program links with multiple
// definitions allowed and its own objects first: these win.
#include "ObjectsDoubles.h"

#include "AIfunctions_act.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_gfx.h"
#include "AIfunctions_gro.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objcreate.h"
#include "AIfunctions_snd.h"
#include "AIfunctions_view.h"
#include "AIhook.h"
#include "GameFlowManagers.h"
#include "HeroProcs.h"
#include "IOManager.h"
#include "IOManagerVars.h"
#include "ObjectsProcs.h"
#include "PulseRequests.h"
#include "SCRguard.h"

#include <cmath>

namespace heroObjects
{
// Holds the answers for the functions below, which take the place of the engine's and the
// managers' under the same names. Queries read g, which a test fills before it calls a script
// procedure; calls with an outside effect are handed to AI_ReportBuiltin with their name, object
// and arguments, for the tests to look up afterwards. The speed goes both ways: scripts write it
// and read it back through g. Parameters without a name have no influence on the answer. As g is
// one global, a setting stays until it is overwritten or Reset() is called.
Doubles g;
} // namespace heroObjects

using heroObjects::g;

namespace
{
float Dot(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// Gives the vector from b to a; the wall check needs this order to get the signed side of the
// plane.
MATH_tdst_Vector Sub(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
} // namespace

// The pad and the stick.
int32_t fn_iIsActionHeld(OBJ_tdst_GameObject*, int32_t, int32_t)
{
    // The same answer for whichever action is asked about, so a test cannot hold one button and
    // release another.
    return g.Held ? 255 : 0;
}
int32_t fn_bIsStickInHeroSector(OBJ_tdst_GameObject*, int32_t sector)
{
    // One sector at a time: with g.Sector at 2, asking for 1 gives 0. At the default of 0, asking
    // for sector 0 gives 1.
    return g.Sector == sector ? 1 : 0;
}

// Actions and the animation.
void AI_ACTSetAction(OBJ_tdst_GameObject* o, int32_t action)
{
    // The arguments travel as a braced list of doubles. An int32_t variable needs the cast, since
    // the language forbids that narrowing inside braces; a float widens by itself and keeps its
    // exact value, so tests compare with 0.4f and not with 0.4.
    AI_ReportBuiltin("AI_ACTSetAction", o, {double(action)});
}
int32_t AI_ACTGetSecondaryAction(OBJ_tdst_GameObject*)
{
    return g.Secondary;
}
int32_t AI_ANIIsMainPlayerDone(OBJ_tdst_GameObject*)
{
    return g.AnimationDone ? 1 : 0;
}
int32_t AI_ACTTestCurrentItemFlags(OBJ_tdst_GameObject*, int32_t mask)
{
    // One shared bit is enough: flags 6 with mask 4 give 1, flags 6 with mask 1 give 0.
    return (g.ItemFlags & mask) != 0 ? 1 : 0;
}
int32_t AI_ACTIsChannelUsed(OBJ_tdst_GameObject*, int32_t channel)
{
    return g.ChannelUsed && channel == 1 ? 1 : 0;
}
void AI_ACTSetChannelWeight(OBJ_tdst_GameObject* o, int32_t channel, float weight)
{
    AI_ReportBuiltin("AI_ACTSetChannelWeight", o, {double(channel), weight});
}
void AI_ACTSetPlayerFrequency(OBJ_tdst_GameObject* o, int32_t player, float frequency)
{
    AI_ReportBuiltin("AI_ACTSetPlayerFrequency", o, {double(player), frequency});
}
void AI_ACTRemoveKitActions(OBJ_tdst_GameObject* o, OBJ_tdst_GameObject*)
{
    AI_ReportBuiltin("AI_ACTRemoveKitActions", o, {});
}

// Collision queries.
OBJ_tdst_GameObject* AI_COLRayCastVectorEx(OBJ_tdst_GameObject* caster, MATH_tdst_Vector* origin,
                                           MATH_tdst_Vector* ray, int32_t, int32_t, int32_t, int32_t, int32_t,
                                           OBJ_tdst_GameObject*)
{
    // The ray is an offset from the origin that carries its own length, so the end is a plain sum.
    const MATH_tdst_Vector end = {origin->x + ray->x, origin->y + ray->y, origin->z + ray->z};
    // The two signed distances have opposite signs when the ray crosses the plane. From y 0.4 to y
    // -0.6 against a plane at y 0 facing +y, 0.4 times -0.6 is below 0 and hits; a ray that ends
    // exactly on the plane gives 0 and misses. The plane has no edges, and a crossing counts from
    // either side. A hit returns the caster, so only hit or no hit can be told.
    for (const heroObjects::Wall& w : g.Walls)
        if (Dot(Sub(*origin, w.Point), w.Normal) * Dot(Sub(end, w.Point), w.Normal) < 0.0f)
            return caster;
    return nullptr;
}
int32_t AI_COLCollectObjectsNearColMaps(OBJ_tdst_GameObject*, uint32_t* objects, MATH_tdst_Vector* centre, float radius,
                                        int32_t, int32_t, int32_t, int32_t, int32_t count)
{
    int32_t n = 0;
    for (const MATH_tdst_Vector& c : g.Crowds)
    {
        const MATH_tdst_Vector d = Sub(c, *centre);
        // A spot exactly at the radius is outside, and spots beyond the caller's array size are
        // left out. The slots are filled with 0, so the returned count is what carries the answer.
        if (n < count && std::sqrt(Dot(d, d)) < radius)
            objects[n++] = 0;
    }
    return n;
}
int32_t AI_COLGetReportObjects(OBJ_tdst_GameObject*, uint32_t* objects, int32_t count, int32_t)
{
    int32_t n = 0;
    // Objects keep the order of g.Touched and stop at the array's size. The slots are 32 bits
    // wide, so an object's address must fit into 32 bits to come back whole.
    for (OBJ_tdst_GameObject* o : g.Touched)
        if (n < count)
            objects[n++] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(o));
    return n;
}
int32_t AI_COLLineEvtFindInFrontBox(OBJ_tdst_GameObject*, int32_t, MATH_tdst_Vector*, float, float)
{
    const MATH_tdst_Vector d = Sub(g.LineB, g.LineA);
    // Equal ends give a squared length of 0 and so no line; this is how the default state answers
    // that there is no handle.
    return Dot(d, d) > 0.0f ? 1 : 0;
}
int32_t AI_COLLineEvtFindNearest(OBJ_tdst_GameObject* o, int32_t slot, MATH_tdst_Vector* p, int32_t, int32_t mask)
{
    // Returns an index, not a truth value: 0 is the found line and -1 means none. The mask must be
    // exactly 0x100100; other masks find nothing even when the line exists.
    return mask == 0x100100 && AI_COLLineEvtFindInFrontBox(o, slot, p, 0, 0) ? 0 : -1;
}
int32_t AI_COLLineEvtGetEnd(OBJ_tdst_GameObject*, int32_t, int32_t, int32_t end, MATH_tdst_Vector* out)
{
    *out = end ? g.LineB : g.LineA;
    // Succeeds even for a line without length; whether there is a line at all is decided by the
    // two find functions above.
    return 1;
}
int32_t AI_COLLineEvtGetDirection(OBJ_tdst_GameObject*, int32_t, int32_t, MATH_tdst_Vector* out)
{
    *out = g.LineDirection;
    return 1;
}
int32_t AI_COLHasReport(OBJ_tdst_GameObject*, int32_t selector)
{
    // Only selector 128 can answer 1; the comparison binds before the choice, so other selectors
    // give 0 whatever WallReport says.
    return selector == 128 && g.WallReport ? 1 : 0;
}
int32_t AI_COLBVContainsObject(OBJ_tdst_GameObject*, OBJ_tdst_GameObject*)
{
    return g.InZone ? 1 : 0;
}
void AI_COLSetZoneSize(OBJ_tdst_GameObject* o, int32_t zone, MATH_tdst_Vector* size)
{
    AI_ReportBuiltin("AI_COLSetZoneSize", o, {double(zone), size->x, size->y, size->z});
}

// The dynamics: the speed is kept, the friction reported.
int32_t AI_DYNSetSpeed(OBJ_tdst_GameObject*, MATH_tdst_Vector* speed)
{
    g.Speed = *speed;
    return 1;
}
MATH_tdst_Vector* AI_DYNGetSpeed(OBJ_tdst_GameObject*, MATH_tdst_Vector* out)
{
    *out = g.Speed;
    // Hands back the caller's own vector, so changing it does not alter g.Speed until
    // AI_DYNSetSpeed is called.
    return out;
}
int32_t AI_DYNSetFrictionVector(OBJ_tdst_GameObject* o, MATH_tdst_Vector* f)
{
    AI_ReportBuiltin("AI_DYNSetFrictionVector", o, {f->x, f->y, f->z});
    return 1;
}

// Music, screen effects, looks and the view.
SoundPlayId AI_SNDMusicPlayKind(MusicKind kind)
{
    AI_ReportBuiltin("AI_SNDMusicPlayKind", nullptr, {double(kind)});
    // A play id other than 0, the same for each call, so two plays cannot be told apart by it.
    return 1;
}
SoundPlayId AI_SNDMusicPlayEvent(MusicKind kind, SoundEventEditorId event)
{
    AI_ReportBuiltin("AI_SNDMusicPlayEvent", nullptr, {double(kind), double(event)});
    return 1;
}
int32_t AI_SNDGetMusicState()
{
    return g.MusicState;
}
void AI_GFXSetScreenEffect(OBJ_tdst_GameObject* o, int32_t effect, int32_t on, int32_t parameter, float value)
{
    AI_ReportBuiltin("AI_GFXSetScreenEffect", o, {double(effect), double(on), double(parameter), value});
}
void AI_GROSetLayerMode(OBJ_tdst_GameObject* o, int32_t material, int32_t layer, int32_t mode)
{
    AI_ReportBuiltin("AI_GROSetLayerMode", o, {double(material), double(layer), double(mode)});
}
void AI_GROCloneMaterial(OBJ_tdst_GameObject* o)
{
    AI_ReportBuiltin("AI_GROCloneMaterial", o, {});
}
void AI_GROSetMaterialColor(OBJ_tdst_GameObject* o, int32_t colour, int32_t material)
{
    // The detour through uint32_t keeps a colour with its top bit set positive: 0xffffffff is
    // reported as 4294967295 and not as -1.
    AI_ReportBuiltin("AI_GROSetMaterialColor", o, {double(static_cast<uint32_t>(colour)), double(material)});
}
void AI_OBJSetScale(OBJ_tdst_GameObject* o, const MATH_tdst_Vector* scale)
{
    AI_ReportBuiltin("AI_OBJSetScale", o, {scale->x, scale->y, scale->z});
}
OBJ_tdst_GameObject* AI_OBJCreateCopy(OBJ_tdst_GameObject* source, MATH_tdst_Vector* p, OBJ_tdst_GameObject*)
{
    // Reported before the stock is looked at, so a request that ends in null is seen as well.
    AI_ReportBuiltin("AI_OBJCreateCopy", source, {p->x, p->y, p->z});
    if (g.Copies.empty())
        return nullptr;
    OBJ_tdst_GameObject* copy = g.Copies.front();
    // Taken off the front, so each entry is handed out once and in the order the test listed them.
    g.Copies.erase(g.Copies.begin());
    AI_OBJSetPos(copy, p);
    return copy;
}
void AI_MSGBroadcast(OBJ_tdst_GameObject*, AI_tdst_Message* message)
{
    AI_ReportBuiltin("AI_MSGBroadcast", message->pst_Sender.Get(), {double(message->i_Type), double(message->i_Id)});
}
MATH_tdst_Vector* AI_VIEWWorldToScreen(int32_t, const MATH_tdst_Vector*, MATH_tdst_Vector* out)
{
    *out = {0.25f, 0.75f, 0.0f};
    return out;
}

// Managers and neighbours.
void fn_TransitionToMovement(OBJ_tdst_GameObject* hero, int32_t move, int32_t transition, int32_t flags, int32_t blend)
{
    AI_ReportBuiltin("fn_TransitionToMovement", hero,
                     {double(move), double(transition), double(flags), double(blend)});
}
void fn_TransitionToBhv_OrientToObject(OBJ_tdst_GameObject* hero, int32_t step, const MATH_tdst_Vector* position,
                                       const MATH_tdst_Vector* sight, const MATH_tdst_Vector*, float time,
                                       int32_t action, int32_t frequencyFlag, AI_tdst_Function*, int32_t endAction)
{
    // Split over two reports: the action sits at index 5 of this one, which the item test reads,
    // while the sight goes out under OrientStepSight. The second sight vector and the function are
    // not reported.
    AI_ReportBuiltin("fn_TransitionToBhv_OrientToObject", hero,
                     {double(step), position->x, position->y, position->z, time, double(action)});
    AI_ReportBuiltin("OrientStepSight", hero, {sight->x, sight->y, sight->z, double(frequencyFlag), double(endAction)});
}
void fn_StartBhv_OrientToObject(OBJ_tdst_GameObject* hero, int32_t stop, int32_t value)
{
    AI_ReportBuiltin("fn_StartBhv_OrientToObject", hero, {double(stop), double(value)});
}
void fn_AddVibrationRequest(OBJ_tdst_GameObject* manager, int32_t type, float duration, float a, float b)
{
    AI_ReportBuiltin("fn_AddVibrationRequest", manager, {double(type), duration, a, b});
}
void fn_SyncHeroGauges(OBJ_tdst_GameObject* manager, int32_t value)
{
    AI_ReportBuiltin("fn_SyncHeroGauges", manager, {double(value)});
}
void fn_StartTimedDisplay(OBJ_tdst_GameObject* manager, float duration)
{
    AI_ReportBuiltin("fn_StartTimedDisplay", manager, {duration});
}
void fn_SetRewindBlockTime(OBJ_tdst_GameObject* manager, float seconds)
{
    AI_ReportBuiltin("fn_SetRewindBlockTime", manager, {seconds});
}
void fn_CutRewindHistory(OBJ_tdst_GameObject* manager, float seconds)
{
    AI_ReportBuiltin("fn_CutRewindHistory", manager, {seconds});
}
void fn_ApplyEquipmentSet(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject* source, int32_t kind)
{
    // Only whether a source was given is kept, as 1 or 0, not which object it was.
    AI_ReportBuiltin("fn_ApplyEquipmentSet", hero, {source ? 1.0 : 0.0, double(kind)});
}

// The IO manager's grab line, and the box's faces.
void fn_FindGrabLine(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject** out, OBJ_tdst_GameObject* actor,
                     float offset)
{
    // Filed under the actor, not the manager. The found object goes back through out, while point
    // and direction are left in the manager's variables, where they are written even when GrabLine
    // is null.
    AI_ReportBuiltin("fn_FindGrabLine", actor, {offset});
    *out = g.GrabLine;
    SCR_tdst_ProcGuard guard(manager);
    if (char* v = guard.Vars())
    {
        *SCR_pVar<MATH_tdst_Vector>(v, IOVar("mv_GrabPoint")) = g.GrabPoint;
        *SCR_pVar<MATH_tdst_Vector>(v, IOVar("mv_GrabLineDirection")) = g.GrabDirection;
    }
}
void fn_StartPush(OBJ_tdst_GameObject* box, const MATH_tdst_Vector* direction)
{
    AI_ReportBuiltin("fn_StartPush", box, {direction->x, direction->y, direction->z});
}
void fn_bIsFaceFree(OBJ_tdst_GameObject*, int32_t* out, const MATH_tdst_Vector*)
{
    *out = g.FaceFree ? 1 : 0;
}
// Grants the wanted move unchanged, so a push is never cut down here.
void fn_iGetAllowedMove(OBJ_tdst_GameObject*, int32_t* out, int32_t wanted, int32_t)
{
    *out = wanted;
}
