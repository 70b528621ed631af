// Recording doubles of the built-ins whose effects the bench objects cannot
// show (they have no animation, materials or particle generators), and of
// the camera shake: each object plays one action whose end and frame the
// test sets.
#include "AIfunctions_act.h"
#include "AIfunctions_col.h"
#include "AIfunctions_gro.h"
#include "AIfunctions_math.h"
#include "AIfunctions_mdf.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_prt.h"
#include "AIhook.h"
#include "CameraProcs.h"
#include "FlyerBench.h"

// Storage for the rig, followed by functions with the engine's own signatures that work on it in
// place of real animation, particles, materials and collision. Setters record their arguments, and
// queries answer from what the test planted or an earlier setter stored. The last two functions
// report to the bench's call list instead, where their order among other reported calls can be
// checked.
std::map<OBJ_tdst_GameObject*, FlyerRig::Anim> FlyerRig::Anims;
std::map<std::pair<OBJ_tdst_GameObject*, int32_t>, OBJ_tdst_GameObject*> FlyerRig::Bones;
std::vector<FlyerRig::Element> FlyerRig::Elements;
std::vector<FlyerRig::Param> FlyerRig::Params;
std::vector<FlyerRig::Layer> FlyerRig::Layers;
std::vector<std::pair<OBJ_tdst_GameObject*, float>> FlyerRig::TimeFactors;
std::map<OBJ_tdst_GameObject*, bool> FlyerRig::Hidden;
std::map<std::pair<OBJ_tdst_GameObject*, int32_t>, int32_t> FlyerRig::ZoneValues;
std::vector<std::vector<float>> FlyerRig::Shakes;
std::deque<int32_t> FlyerRig::RandomInts;
std::map<std::pair<OBJ_tdst_GameObject*, int32_t>, OBJ_tdst_GameObject*> FlyerRig::Reports;

// Starting an action clears Done, so a state cannot take the end of the previous action for the
// end of this one. Frame and Frequency keep their values. Setting the same action again is
// recorded again, so Played also shows restarts.
void AI_ACTSetAction(OBJ_tdst_GameObject* o, int32_t action)
{
    FlyerRig::Anim& a = FlyerRig::Anims[o];
    a.Action = action;
    a.Done = false;
    a.Played.push_back(action);
}

int32_t AI_ACTGetCurrentAction(OBJ_tdst_GameObject* o)
{
    return FlyerRig::Anims[o].Action;
}

int32_t AI_ANIIsMainPlayerDone(OBJ_tdst_GameObject* o)
{
    return FlyerRig::Anims[o].Done ? 1 : 0;
}

// The player number is ignored: an object has one frame, shared by all its players.
float AI_ACTGetPlayerFrame(OBJ_tdst_GameObject* o, int32_t)
{
    return FlyerRig::Anims[o].Frame;
}

// The frame is stored as well as recorded, so a later AI_ACTGetPlayerFrame returns it. The options
// are kept for the test to check and have no effect here.
void AI_ACTSetPlayerFrame(OBJ_tdst_GameObject* o, int32_t, float frame, int32_t options)
{
    FlyerRig::Anims[o].Frame = frame;
    FlyerRig::Anims[o].FramesSet.emplace_back(frame, options);
}

void AI_ACTSetPlayerFrequency(OBJ_tdst_GameObject* o, int32_t, float frequency)
{
    FlyerRig::Anims[o].Frequency = frequency;
}

// Uses find, so asking for a bone the test did not plant returns null and adds no entry.
OBJ_tdst_GameObject* AI_ACTGetBone(OBJ_tdst_GameObject* o, int32_t bone)
{
    auto it = FlyerRig::Bones.find({o, bone});
    return it == FlyerRig::Bones.end() ? nullptr : it->second;
}

// The position is required and is read at once. The three axes may be null. The object in the last
// argument is not recorded, and the call reports success with 1 each time.
int32_t AI_OBJGeneratorAddElement(OBJ_tdst_GameObject* o, MATH_tdst_Vector* position, MATH_tdst_Vector* x,
                                  MATH_tdst_Vector* y, MATH_tdst_Vector* z, OBJ_tdst_GameObject*)
{
    FlyerRig::Elements.push_back({o, *position, x ? *x : MATH_tdst_Vector{}, y ? *y : MATH_tdst_Vector{},
                                  z ? *z : MATH_tdst_Vector{}});
    return 1;
}

void AI_MDFParticleGeneratorSetParam(OBJ_tdst_GameObject* o, int32_t id, int32_t parameter, float value)
{
    FlyerRig::Params.push_back({o, id, parameter, value});
}

void AI_GROEnableMaterialLayer(OBJ_tdst_GameObject* o, int32_t material, int32_t layer, int32_t on)
{
    FlyerRig::Layers.push_back({o, material, layer, on});
}

void AI_OBJSetTimeFactor(OBJ_tdst_GameObject* o, float factor)
{
    FlyerRig::TimeFactors.emplace_back(o, factor);
}

void AI_OBJSetHidden(OBJ_tdst_GameObject* o, int32_t hidden)
{
    FlyerRig::Hidden[o] = hidden != 0;
}

void AI_COLSetZoneValue(OBJ_tdst_GameObject* o, int32_t zone, int32_t value)
{
    FlyerRig::ZoneValues[{o, zone}] = value;
}

// The upper bound is ignored and a queued value is not checked against the range, so the test must
// queue numbers that the real draw could give. With {3} queued, the first draw gives 3 and the
// next gives its own lower argument.
int32_t AI_MATHRandomInt(int32_t a, int32_t)
{
    if (FlyerRig::RandomInts.empty())
        return a;
    const int32_t r = FlyerRig::RandomInts.front();
    FlyerRig::RandomInts.pop_front();
    return r;
}

// The six numbers are stored in argument order, with the force turned into a float so that one
// shake fits a single vector.
void fn_StartCameraShake(OBJ_tdst_GameObject*, float duration, float roll, float position, int32_t force,
                         float fadeIn, float fadeOut)
{
    FlyerRig::Shakes.push_back({duration, roll, position, float(force), fadeIn, fadeOut});
}

// Reading does not use up a contact: it holds for every frame until the test removes it.
// AI_COLGetReportObject reads the same entry, so the two agree.
int32_t AI_COLHasReport(OBJ_tdst_GameObject* o, int32_t selector)
{
    return FlyerRig::Reports.count({o, selector}) ? 1 : 0;
}

OBJ_tdst_GameObject* AI_COLGetReportObject(OBJ_tdst_GameObject* o, int32_t selector)
{
    auto it = FlyerRig::Reports.find({o, selector});
    return it == FlyerRig::Reports.end() ? nullptr : it->second;
}

// The villain's copy turning at once, as the turn tests watch it: the call
// is reported.
void fnv_Face_Now(OBJ_tdst_GameObject* copy, OBJ_tdst_GameObject*, const MATH_tdst_Vector* point,
                  const MATH_tdst_Vector*)
{
    // The copy is not actually turned, and just the point is reported. The other object and the
    // last vector are left out, so a test cannot check them here.
    AI_ReportBuiltin("fnv_Face_Now", copy, {point->x, point->y, point->z});
}

// The projectile's trails switched on or off: recorded, in order with its sounds.
void AI_MDFEnableByType(OBJ_tdst_GameObject* object, int32_t type, int32_t index, int32_t disable)
{
    // The numbers are widened to double because reported calls carry their arguments in that type.
    AI_ReportBuiltin("AI_MDFEnableByType", object, {double(type), double(index), double(disable)});
}
