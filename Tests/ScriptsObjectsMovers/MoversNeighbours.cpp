/*
 * Stands in for the engine and neighbour functions that the scripts under test call, recording the
 * calls instead of carrying out their effects. Most records go into the lists in movers, while
 * copies, camera shakes and vibrations are reported to the bench through AI_ReportBuiltin. A test
 * steers the answers through InZone, Copier and RewindInState5. All of this is global and the
 * lists only grow, so Reset has to run between tests or the calls of one would show up in the
 * next.
 */
#include "MoversNeighbours.h"

#include "AIfunctions_obj.h"
#include "AIhook.h"
#include "Ptr32.h"

namespace movers
{
std::vector<OBJ_tdst_GameObject*> InZone;
std::vector<float> RewindCuts;
std::vector<std::pair<OBJ_tdst_GameObject*, MATH_tdst_Vector>> Teleports;
std::vector<std::pair<OBJ_tdst_GameObject*, OBJ_tdst_GameObject*>> WorldChanges;
std::vector<int32_t> EffectResets;
std::vector<ColourWrite> Colours;
std::vector<std::pair<OBJ_tdst_GameObject*, float>> Scales;
std::vector<std::pair<OBJ_tdst_GameObject*, int32_t>> Hidden;
std::function<OBJ_tdst_GameObject*(OBJ_tdst_GameObject*)> Copier;
std::vector<GeneratorWrite> Generators;
std::vector<OBJ_tdst_GameObject*> GeneratorClones;
std::vector<std::pair<OBJ_tdst_GameObject*, bool>> Cobs;
bool RewindInState5 = false;

// Goes through the whole log and keeps the last value for the object; -1 means its visibility was
// never set.
int32_t HiddenNow(OBJ_tdst_GameObject* object)
{
    int32_t h = -1;
    for (const auto& [o, value] : Hidden)
        if (o == object)
            h = value;
    return h;
}

// Has to cover every variable above, so a new one needs its line here. Dropping Copier also lets
// go of the fixture or objects its lambda holds.
void Reset()
{
    InZone.clear();
    RewindCuts.clear();
    Teleports.clear();
    WorldChanges.clear();
    EffectResets.clear();
    Colours.clear();
    Scales.clear();
    Hidden.clear();
    Copier = nullptr;
    Generators.clear();
    GeneratorClones.clear();
    Cobs.clear();
    RewindInState5 = false;
}
} // namespace movers

// Ignores the zone and its other arguments and returns InZone in the order the test gave. The
// caller's array must have room for that many entries.
int32_t AI_COLCollectObjectsInZone(OBJ_tdst_GameObject*, uint32_t* objects, int32_t, int32_t, int32_t, int32_t)
{
    int32_t n = 0;
    for (OBJ_tdst_GameObject* o : movers::InZone)
        objects[n++] = host::Addr32(o);
    return n;
}

void fn_CutRewindHistory(OBJ_tdst_GameObject*, float seconds)
{
    movers::RewindCuts.push_back(seconds);
}

void fn_TeleportHero(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector* position, const MATH_tdst_Vector*)
{
    // Copies the position, as the caller's vector need not outlive the call.
    movers::Teleports.emplace_back(hero, *position);
}

void fn_StopSlowMotion(OBJ_tdst_GameObject*, int32_t) {}

void AI_OBJSetWorldFromObject(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* other)
{
    movers::WorldChanges.emplace_back(object, other);
}

void AI_GFXResetEffect1023(OBJ_tdst_GameObject*, int32_t value, float, float, float)
{
    movers::EffectResets.push_back(value);
}

void AI_MDFParticleGeneratorSetParam(OBJ_tdst_GameObject*, int32_t, int32_t, float) {}

void AI_MDFParticleGeneratorSetParamB(OBJ_tdst_GameObject* object, int32_t, int32_t parameter, int32_t value)
{
    movers::Colours.push_back({object, parameter, value});
}

void AI_OBJSetScale(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* scale)
{
    // Keeps x alone, which describes the whole scale only if it is the same along all axes.
    movers::Scales.emplace_back(object, scale->x);
}

void AI_OBJSetHidden(OBJ_tdst_GameObject* object, int32_t hidden)
{
    movers::Hidden.emplace_back(object, hidden);
}

OBJ_tdst_GameObject* AI_OBJCreateCopy(OBJ_tdst_GameObject* source, MATH_tdst_Vector* position, OBJ_tdst_GameObject*)
{
    // Reported before the copy is tried, so the call is logged even when no Copier is set and the
    // result is null.
    AI_ReportBuiltin("AI_OBJCreateCopy", source, {});
    OBJ_tdst_GameObject* copy = movers::Copier ? movers::Copier(source) : nullptr;
    // Without a position the copy stays where the Copier left it.
    if (copy && position)
        AI_OBJSetPos(copy, position);
    return copy;
}

// The camera's shake and the pad pulses, as recorded calls.
void fn_StartCameraShake(OBJ_tdst_GameObject* camera, float duration, float roll, float position, int32_t force,
                         float fadeIn, float fadeOut)
{
    // The casts are needed because a braced list does not accept an int32_t as a double without
    // one.
    AI_ReportBuiltin("fn_StartCameraShake", camera, {duration, roll, position, double(force), fadeIn, fadeOut});
}

void fn_AddVibrationRequest(OBJ_tdst_GameObject* manager, int32_t type, float duration, float a, float b)
{
    AI_ReportBuiltin("fn_AddVibrationRequest", manager, {double(type), duration, a, b});
}

void AI_OBJGeneratorSetFlags(OBJ_tdst_GameObject* object, int32_t set, int32_t clear)
{
    // Both masks are stored as passed; which flag means on or off is left to the test.
    movers::Generators.push_back({object, set, clear});
}

void AI_OBJGeneratorClone(OBJ_tdst_GameObject* object)
{
    movers::GeneratorClones.push_back(object);
}

void AI_COLChangeActiveCobs(OBJ_tdst_GameObject* object, int32_t set, int32_t clear)
{
    // All bits set and none cleared means everything on, the reverse everything off. A call for
    // single bits is not recorded.
    if (set == -1 && clear == 0)
        movers::Cobs.emplace_back(object, true);
    else if (set == 0 && clear == -1)
        movers::Cobs.emplace_back(object, false);
}

int32_t AI_VCRIsInState5()
{
    return movers::RewindInState5 ? 1 : 0;
}
