// The puzzles' test doubles.
#include "PuzzleDoubles.h"

#include "AIhook.h"
#include "AIstruct.h"
#include "Math/MATHstruct.h"

#include <cmath>
#include <cstdint>
#include <utility>

namespace puzzles
{
// Tests fill these lists directly. The lookups below go through them in order and use the first
// match, so a second entry for the same object has no effect.
std::vector<Panel> g_Panels;
std::vector<Bone> g_Bones;
std::vector<ZoneHit> g_ZoneHits;
std::vector<std::pair<OBJ_tdst_GameObject*, int32_t>> g_ZoneValues;
int32_t g_Casts = 0;
std::vector<std::pair<OBJ_tdst_GameObject*, int32_t>> g_GeneratorFlags;
// Ready-made answers for questions the scripts ask each frame. The defaults describe a settled
// hero, sounds still playing and event tracks stopped.
bool g_HeroSettled = true;
bool g_PlaysPlaying = true;
bool g_EventTracksPlaying = false;
int32_t g_NextPlay = 100;

// An object whose flags were never set reads as 0, so the setter can build on this result without
// a special case.
int32_t GeneratorFlags(OBJ_tdst_GameObject* object)
{
    for (const auto& [o, flags] : g_GeneratorFlags)
        if (o == object)
            return flags;
    return 0;
}
namespace
{
// Result of the latest ray that hit something. AI_COLRayCast writes it together with
// g_HitMaterial, and the two getters read them afterwards; a miss leaves the old values in place.
MATH_tdst_Vector g_HitPoint{};
std::vector<std::pair<OBJ_tdst_GameObject*, int32_t>> g_Zones;
int32_t g_HitMaterial = 0;

float Dot(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
double Addr(const void* p)
{
    return static_cast<double>(reinterpret_cast<uintptr_t>(p));
}
} // namespace

// Puts every global of the doubles back to its starting value, including the hidden ones that
// tests can't reach. A new global needs its line here, or its value leaks from one test into the
// next.
void Reset()
{
    g_Panels.clear();
    g_Bones.clear();
    g_Casts = 0;
    g_HitPoint = {};
    g_HitMaterial = 0;
    g_Zones.clear();
    g_ZoneHits.clear();
    g_ZoneValues.clear();
    g_GeneratorFlags.clear();
    g_HeroSettled = true;
    g_PlaysPlaying = true;
    g_EventTracksPlaying = false;
    g_NextPlay = 100;
}
} // namespace puzzles

using namespace puzzles;

// Declared early because the ray cast records the caster's flags, while the function is defined
// further down.
int32_t AI_COLGetZoneFlags(OBJ_tdst_GameObject* object);

// The nearest panel the ray crosses from either side within the length.
OBJ_tdst_GameObject* AI_COLRayCast(OBJ_tdst_GameObject* caster, MATH_tdst_Vector* origin, MATH_tdst_Vector* direction,
                                   float length, int32_t, int32_t, int32_t, int32_t type)
{
    // The caster's zone flags as they stand during the cast.
    AI_ReportBuiltin("AI_COLRayCast", caster, {double(length), double(type), double(AI_COLGetZoneFlags(caster))});
    g_Casts++;
    const Panel* best = nullptr;
    // Starts at the full length, so the same comparison rejects panels beyond reach and panels
    // behind a nearer one.
    float bestT = length;
    for (const Panel& p : g_Panels)
    {
        // Where the ray meets the panel's plane is t = ((centre - origin) . normal) / (direction .
        // normal). From the origin along (0, 1, 0) to a panel at (0, 5, 0) with normal (0, -1, 0)
        // this gives -5 / -1 = 5. Turning the normal round flips both signs, so either side is
        // hit.
        const float along = Dot(*direction, p.Normal);
        // A ray running along the plane would divide by nearly zero.
        if (std::fabs(along) < 1e-6f)
            continue;
        const MATH_tdst_Vector to = {p.Centre.x - origin->x, p.Centre.y - origin->y, p.Centre.z - origin->z};
        const float t = Dot(to, p.Normal) / along;
        // Drops panels behind the origin and the one the ray starts on, so a reflected ray can
        // leave its own panel. A hit exactly at the length still counts. The values of t are
        // distances only if the direction has length 1.
        if (t <= 1e-4f || t > bestT)
            continue;
        const MATH_tdst_Vector at = {origin->x + direction->x * t - p.Centre.x,
                                     origin->y + direction->y * t - p.Centre.y,
                                     origin->z + direction->z * t - p.Centre.z};
        // Panels are discs. Comparing squares saves the root, and a hit on the rim counts.
        if (Dot(at, at) > p.Radius * p.Radius)
            continue;
        best = &p;
        bestT = t;
    }
    if (!best)
        return nullptr;
    g_HitPoint = {origin->x + direction->x * bestT, origin->y + direction->y * bestT,
                  origin->z + direction->z * bestT};
    g_HitMaterial = best->Material;
    return best->Object;
}

// The object is ignored: the answer belongs to the latest hit of any caster, so it has to be read
// before the next cast.
MATH_tdst_Vector* AI_COLGetRayHitPoint(OBJ_tdst_GameObject*, MATH_tdst_Vector* out)
{
    *out = g_HitPoint;
    return out;
}

int32_t AI_COLGetReportMaterialFlags(OBJ_tdst_GameObject*, int32_t selector)
{
    // The material is given for selector 0xffff only; other selectors read 0.
    return selector == 0xffff ? g_HitMaterial : 0;
}

// The owner and the number both have to match. Null means that the test registered no such bone.
OBJ_tdst_GameObject* AI_ACTGetBone(OBJ_tdst_GameObject* object, int32_t bone)
{
    for (const Bone& b : g_Bones)
        if (b.Owner == object && b.Id == bone)
            return b.Object;
    return nullptr;
}

OBJ_tdst_GameObject* AI_OBJSetFather(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* father)
{
    // Only the call is recorded; no link is kept and the object doesn't move. Tests therefore
    // check the hierarchy through the recorded calls.
    AI_ReportBuiltin("AI_OBJSetFather", object, {Addr(father)});
    return father;
}

void AI_GROSetLayerMode(OBJ_tdst_GameObject* object, int32_t material, int32_t layer, int32_t mode)
{
    AI_ReportBuiltin("AI_GROSetLayerMode", object, {double(material), double(layer), double(mode)});
}

void AI_GROEnableMaterialLayer(OBJ_tdst_GameObject* object, int32_t material, int32_t layer, int32_t on)
{
    AI_ReportBuiltin("AI_GROEnableMaterialLayer", object, {double(material), double(layer), double(on)});
}

void AI_GROCloneMaterial(OBJ_tdst_GameObject* object)
{
    AI_ReportBuiltin("AI_GROCloneMaterial", object, {});
}

void fn_RelayMessage(OBJ_tdst_GameObject* manager, const AI_tdst_Message* m)
{
    // The message is taken apart into numbers during the call, so the record doesn't depend on how
    // long the caller keeps it.
    AI_ReportBuiltin("fn_RelayMessage", manager,
                     {double(m->i_Type), double(m->i_Id), double(m->i_Param), Addr(m->pst_Sender.Get())});
}

void fn_SetRotationLimits(OBJ_tdst_GameObject* lever, float up, float down)
{
    // The order is up, then down, and the tests read the pairs that way.
    AI_ReportBuiltin("fn_SetRotationLimits", lever, {double(up), double(down)});
}

// Zone flag words by object (0 until set).
int32_t AI_COLGetZoneFlags(OBJ_tdst_GameObject* object)
{
    for (const auto& [o, flags] : g_Zones)
        if (o == object)
            return flags;
    return 0;
}

void AI_COLSetZoneFlags(OBJ_tdst_GameObject* object, int32_t value)
{
    // The loop needs a reference, since writing to a copy would leave the list as it was. An
    // object gets a new entry only if it has none, which keeps one entry per object.
    for (auto& [o, flags] : g_Zones)
        if (o == object)
        {
            flags = value;
            return;
        }
    g_Zones.emplace_back(object, value);
}

void AI_COLChangeZoneFlags(OBJ_tdst_GameObject* object, int32_t set, int32_t clear)
{
    // Setting comes before clearing, so a bit given in both ends up clear: flags 1 with set 6 and
    // clear 4 give 7, then 3.
    AI_COLSetZoneFlags(object, (AI_COLGetZoneFlags(object) | set) & ~clear);
}

int32_t AI_COLCollectObjects(OBJ_tdst_GameObject* object, uint32_t* objects, int32_t zone, int32_t test, int32_t,
                             int32_t, int32_t)
{
    // The zone and the test are recorded but don't filter the result.
    AI_ReportBuiltin("AI_COLCollectObjects", object, {double(zone), double(test)});
    for (const ZoneHit& h : g_ZoneHits)
        if (h.Object == object)
        {
            // At most one object is reported, the first hit listed for the caller. The return
            // value is the number found, so the array is untouched when it is 0.
            objects[0] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(h.Found));
            return 1;
        }
    return 0;
}

int32_t AI_COLGetZoneValue(OBJ_tdst_GameObject* object, int32_t zone)
{
    for (const auto& [o, value] : g_ZoneValues)
        if (o == object && zone == 2)
            return value;
    return -1;
}

void AI_COLSetZoneValue(OBJ_tdst_GameObject* object, int32_t zone, int32_t value)
{
    // The zone goes into the record, while the list below keeps one value per object.
    AI_ReportBuiltin("AI_COLSetZoneValue", object, {double(zone), double(value)});
    for (auto& [o, v] : g_ZoneValues)
        if (o == object)
        {
            v = value;
            return;
        }
    g_ZoneValues.emplace_back(object, value);
}

int32_t AI_ANIIsMainPlayerDone(OBJ_tdst_GameObject*)
{
    // Animations count as finished at once, so a script waiting for one goes on without extra
    // frames.
    return 1;
}

void AI_ACTSetAction(OBJ_tdst_GameObject* object, int32_t action)
{
    AI_ReportBuiltin("AI_ACTSetAction", object, {double(action)});
}

void fn_LockLever(OBJ_tdst_GameObject* lever, int32_t on)
{
    AI_ReportBuiltin("fn_LockLever", lever, {double(on)});
}

void fn_CutRewindHistory(OBJ_tdst_GameObject* manager, float seconds)
{
    AI_ReportBuiltin("fn_CutRewindHistory", manager, {double(seconds)});
}

void fn_StartCameraShake(OBJ_tdst_GameObject* camera, float duration, float roll, float position, int32_t force,
                         float fadeIn, float fadeOut)
{
    AI_ReportBuiltin("fn_StartCameraShake", camera,
                     {double(duration), double(roll), double(position), double(force), double(fadeIn), double(fadeOut)});
}

void fn_SetPlayerControl(OBJ_tdst_GameObject* hero, int32_t control)
{
    // The hero's own control flag is not changed by this; a test that needs it writes it into his
    // variables.
    AI_ReportBuiltin("fn_SetPlayerControl", hero, {double(control)});
}

void AI_OBJGeneratorSetFlags(OBJ_tdst_GameObject* object, int32_t set, int32_t clear)
{
    // Worked out before the search, so an object without an entry starts from 0 and gets the same
    // result as one that has an entry. As with the zone flags, clearing wins over setting.
    const int32_t flags = (GeneratorFlags(object) | set) & ~clear;
    for (auto& [o, f] : g_GeneratorFlags)
        if (o == object)
        {
            f = flags;
            return;
        }
    g_GeneratorFlags.emplace_back(object, flags);
}

void fn_TeleportHero(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector* at, const MATH_tdst_Vector* d)
{
    // Position first, then direction, flattened to six numbers.
    AI_ReportBuiltin("fn_TeleportHero", hero, {at->x, at->y, at->z, d->x, d->y, d->z});
}

void fn_bIsHeroSettled(OBJ_tdst_GameObject*, int32_t* out)
{
    *out = g_HeroSettled ? 1 : 0;
}

bool SOUND_IsPlaying(int32_t)
{
    // One answer for every handle, set by the test; it doesn't follow which sounds were started.
    return g_PlaysPlaying;
}

void SOUND_SetObjectVolume(OBJ_tdst_GameObject* object, int32_t group, float value)
{
    AI_ReportBuiltin("SOUND_SetObjectVolume", object, {double(group), double(value)});
}

int32_t AI_SNDPlayAndTrack(OBJ_tdst_GameObject* object, int32_t group, uint32_t event)
{
    AI_ReportBuiltin("AI_SNDPlayAndTrack", object, {double(group), double(event)});
    // Each start gets a new handle, 100, 101 and so on from Reset, so a test can tell two plays
    // apart.
    return g_NextPlay++;
}

void AI_GFXResetEffect1023(OBJ_tdst_GameObject* object, int32_t value, float a, float b, float c)
{
    AI_ReportBuiltin("AI_GFXResetEffect1023", object, {double(value), double(a), double(b), double(c)});
}

void AI_EVEPlayTrack(OBJ_tdst_GameObject* object, int32_t track)
{
    // Starting a track doesn't change g_EventTracksPlaying; the test sets that itself to make a
    // script wait.
    AI_ReportBuiltin("AI_EVEPlayTrack", object, {double(track)});
}

int32_t AI_EVEAreTracksStopped(OBJ_tdst_GameObject*)
{
    // The script asks whether the tracks have stopped, the opposite of what the flag says, hence
    // the swapped values.
    return g_EventTracksPlaying ? 0 : 1;
}

void AI_OBJDetachFromFather(OBJ_tdst_GameObject* object)
{
    AI_ReportBuiltin("AI_OBJDetachFromFather", object, {});
}
