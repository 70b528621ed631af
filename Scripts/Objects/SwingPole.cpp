// The swing pole's model: the grab types, the grab effect, and the
// decaying swing about its rest sight.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIinterp.h"
#include "AIfunctions_math.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_prt.h"
#include "AIlog.h"
#include "AItime.h"
#include "ObjectsKeys.h"
#include "ObjectsPrivate.h"
#include "SCRguard.h"
#include "SCRresolve.h"
#include "SwingPole.h"

#include <cmath>

// Runs the swing pole: stores its rest sight, takes the hero's grab, and swings the sight about
// the rest until the swing has died away. SwingPole_Init must run first, since the swing is
// measured from the rest sight it stores. fn_SetGrabType then sets the amplitude,
// fn_StartPoleSwing records the starting sight and sets the track, and SwingPole_Swing runs a
// frame at a time until it stops that track. All of them share the pole's variable buffer.
#define POLE_FLOAT(v, name) (*SCR_pVar<float>(v, PoleVar(name)))
#define POLE_VEC(v, name) (*SCR_pVar<MATH_tdst_Vector>(v, PoleVar(name)))

namespace
{
constexpr uint32_t GrabEffect = 0x2e00be37;
constexpr int32_t ExtFlagsPole = 0x4010;
// Radians a second: a full swing takes about 0.21 seconds.
constexpr float PhaseRate = 30.0f;
// Intensity lost a second, so a swing started at 1 lasts half a second.
constexpr float Decay = 2.0f;
constexpr float FiveDegrees = 0.087266f;
constexpr float TwoPi = 6.283185f;

// Asks for the buffer up to the end of the last pole variable, so one non-null check by the caller
// covers every field.
char* Vars(OBJ_tdst_GameObject* o)
{
    return IO_pc_ObjectVar(o, 0, SCR_ul_VarsEnd(SwingPole_Vars));
}

void Settle(OBJ_tdst_GameObject* pole, const MATH_tdst_Vector& sight)
{
    const MATH_tdst_Vector up = {0.0f, 0.0f, 1.0f};
    AI_OBJSetSightAndUp(pole, &sight, &up);
}
} // namespace

// Puts the element 0.1 units from the pole's position along its sight. Nothing is spawned when the
// pole or the generator object is not there.
void fn_SpawnPoleGrabEffect(OBJ_tdst_GameObject* pole)
{
    SCR_tdst_ProcGuard guard(pole);
    OBJ_tdst_GameObject* generator = SCR_pst_ObjectOfKey(GrabEffect);
    if (!guard.pst_Object || !generator)
        return;
    MATH_tdst_Vector at, sight;
    AI_OBJGetPos(guard.pst_Object, &at);
    AI_OBJGetSight(guard.pst_Object, &sight);
    at = {at.x + 0.1f * sight.x, at.y + 0.1f * sight.y, at.z + 0.1f * sight.z};
    AI_OBJGeneratorAddElement(generator, &at, nullptr, nullptr, nullptr, nullptr);
}

// Types 0 and 1 zero the amplitude and intensity, and 2 sets both to 1, but no type starts the
// track: that is left to fn_StartPoleSwing. An unknown type is reported and leaves the variables
// as they were, yet the effect is spawned all the same.
void fn_SetGrabType(OBJ_tdst_GameObject* pole, int32_t grabType)
{
    SCR_tdst_ProcGuard guard(pole);
    char* v = Vars(guard.pst_Object);
    if (v && (grabType == 0 || grabType == 1 || grabType == 2))
    {
        const float on = grabType == 2 ? 1.0f : 0.0f;
        POLE_FLOAT(v, "mf_SwingAmplitude") = on;
        POLE_FLOAT(v, "mf_SwingIntensity") = on;
        POLE_FLOAT(v, "mf_SwingPhase") = 0.0f;
    }
    else if (v)
        EmptyRoutine("SwingPole : Invalid grab type recieved.");
    fn_SpawnPoleGrabEffect(guard.pst_Object);
}

// Leaves mf_SwingAmplitude alone, so after grab type 0 or 1 the track runs but the angle stays 0.
// The current sight becomes the reference that, with the rest sight, gives the plane of the swing.
void fn_StartPoleSwing(OBJ_tdst_GameObject* pole)
{
    SCR_tdst_ProcGuard guard(pole);
    char* v = Vars(guard.pst_Object);
    if (!v)
        return;
    fn_SpawnPoleGrabEffect(guard.pst_Object);
    AI_OBJGetSight(guard.pst_Object, &POLE_VEC(v, "mv_SwingRef"));
    POLE_FLOAT(v, "mf_SwingIntensity") = 1.0f;
    POLE_FLOAT(v, "mf_SwingPhase") = 0.0f;
    // The call names no object, so the track goes to whatever object the script context holds,
    // which is why it is made under the guard.
    AI_AITrackSet(2, AI_pst_FunctionOfKey(Objects_C_Key_SwingPole_Swing));
}

int32_t SwingPole_Init()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Vars(self);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    AI_OBJGetSight(self, &POLE_VEC(v, "mv_RestSight"));
    AI_OBJSetExtFlagsA(self, ExtFlagsPole, 0);
    return AI_C_Code_CompiledEnd;
}

// One frame of the swing. With a frame time of 0.02 from a fresh start, the phase becomes 0.6 and
// the intensity 0.96, so at amplitude 1 the angle is 0.96 * 0.825 * 5, about 4 degrees.
int32_t SwingPole_Swing()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Vars(self);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    const float dt = AI_TIMEGetObjectFrameTime();
    float& phase = POLE_FLOAT(v, "mf_SwingPhase");
    float& intensity = POLE_FLOAT(v, "mf_SwingIntensity");
    // The wrap keeps the phase within one turn, so it does not grow and lose precision.
    phase = std::fmod(phase + PhaseRate * dt, TwoPi);
    intensity -= Decay * dt;
    // Written as a negated test so that a NaN intensity also ends at 0 and stops the swing.
    if (!(intensity >= 0.0f))
        intensity = 0.0f;
    const MATH_tdst_Vector rest = POLE_VEC(v, "mv_RestSight");
    if (intensity == 0.0f)
    {
        // The last swung frame may have left the pole tilted, so the exact rest sight is put back
        // before the track stops.
        Settle(self, rest);
        AI_AITrackCurStop();
        return AI_C_Code_CompiledEnd;
    }
    const float angle = intensity * std::cos(phase) * POLE_FLOAT(v, "mf_SwingAmplitude") * FiveDegrees;
    const MATH_tdst_Vector& ref = POLE_VEC(v, "mv_SwingRef");
    // Cross product of the rest and reference sights: turning about it keeps the pole in the plane
    // of the two, and the sign of the cosine picks the side.
    MATH_tdst_Vector axis = {rest.y * ref.z - rest.z * ref.y, rest.z * ref.x - rest.x * ref.z,
                             rest.x * ref.y - rest.y * ref.x};
    MATH_tdst_Vector sight;
    AI_MATHVecRotateAxis(&rest, &axis, angle, &sight);
    Settle(self, sight);
    return AI_C_Code_CompiledEnd;
}
