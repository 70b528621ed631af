// The swing pole swaying while the hero hangs from it: the wobble of the
// grab dies away and the pole leans toward where he hangs.
#include "AIfunctions_math.h"
#include "AIfunctions_obj.h"
#include "AItime.h"
#include "ObjectsPrivate.h"
#include "SCRguard.h"
#include "SwingPole.h"

#include <algorithm>
#include <cmath>

namespace
{
// Sways the pole for one frame toward a given point, with a fading wobble on top of the lean. It
// shares the phase, intensity and rest sight with the swing in SwingPole.cpp, while the lean is a
// value of its own that eases from frame to frame. It must be called each frame the sway should go
// on, after SwingPole_Init has stored the rest sight.
constexpr float SwayRate = 30.0f;
constexpr float WobbleDecay = 2.0f;
// Distance that gives the full lean: a point 1.25 units away aims for a lean of 0.5.
constexpr float LeanReach = 2.5f;
constexpr float LeanRate = 5.0f;
constexpr float MostLean = 0.087266f;
constexpr float FullTurn = 6.283185f;
} // namespace

// The point must not be null; it is read without a test.
void fn_LeanHangObject(OBJ_tdst_GameObject* pole, const MATH_tdst_Vector* point)
{
    SCR_tdst_ProcGuard guard(pole);
    OBJ_tdst_GameObject* self = guard.pst_Object;
    char* v = IO_pc_ObjectVar(self, 0, SCR_ul_VarsEnd(SwingPole_Vars));
    if (!v)
        return;
    const float dt = AI_TIMEGetObjectFrameTime();
    float& phase = *SCR_pVar<float>(v, PoleVar("mf_SwingPhase"));
    float& amplitude = *SCR_pVar<float>(v, PoleVar("mf_SwingIntensity"));
    float& lean = *SCR_pVar<float>(v, PoleVar("mf_SwingLean"));
    const MATH_tdst_Vector rest = *SCR_pVar<MATH_tdst_Vector>(v, PoleVar("mv_RestSight"));
    phase = std::fmod(phase + SwayRate * dt, FullTurn);
    amplitude = std::max(amplitude - WobbleDecay * dt, 0.0f);
    const float wobble = amplitude * std::cos(phase);
    MATH_tdst_Vector at;
    AI_OBJGetPos(self, &at);
    const MATH_tdst_Vector to = {point->x - at.x, point->y - at.y, point->z - at.z};
    const float distance = std::sqrt(to.x * to.x + to.y * to.y + to.z * to.z);
    // With a frame time of 0.02 the lean covers a tenth of the way to its target: from 0 toward 1
    // it goes to 0.1, then 0.19. The clamp keeps a long frame from overshooting.
    lean = AI_MATHLerp(lean, std::min(distance / LeanReach, 1.0f), std::clamp(LeanRate * dt, 0.0f, 1.0f));
    // At distance 0 there is no direction to divide out, so the sight stays as it is; the lean and
    // wobble have already moved on.
    if (distance <= 0.0f)
        return;
    const MATH_tdst_Vector d = {to.x / distance, to.y / distance, to.z / distance};
    MATH_tdst_Vector axis = {rest.y * d.z - rest.z * d.y, rest.z * d.x - rest.x * d.z, rest.x * d.y - rest.y * d.x};
    MATH_tdst_Vector leaned = rest, sight = rest;
    // Straight along the rest sight there is no side to lean to.
    if (axis.x != 0.0f || axis.y != 0.0f || axis.z != 0.0f)
    {
        AI_MATHVecRotateAxis(&rest, &axis, lean * MostLean, &leaned);
        // The wobble turns the leaned sight further about the same axis, in proportion to the
        // lean: at full lean and a wobble of 0.5 the pole stands 5 + 2.5 degrees from rest.
        AI_MATHVecRotateAxis(&leaned, &axis, lean * MostLean * wobble, &sight);
    }
    const MATH_tdst_Vector up = {0.0f, 0.0f, 1.0f};
    AI_OBJSetSightAndUp(self, &sight, &up);
}
