// The fight orbit's per-frame adjustment: turning the wanted position about
// the target point and changing the distance so that walls do not hide the
// hero and the framed enemies stay on screen. The yaw step lives within one
// adjustment and is back at 0 when it ends.
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_math.h"
#include "AIfunctions_obj.h"
#include "CameraBlend.h"
#include "CameraFight.h"
#include "CameraPlacement.h"
#include "CameraPrivate.h"
#include "CameraProcs.h"
#include "CameraVector.h"
#include "CameraZoneVars.h"
#include "HeroVars.h"
#include "SCRguard.h"
#include "SCRresolve.h"

#include <algorithm>
#include <cmath>

namespace
{
// Keeps mv_WantedPos and mv_GoalPos placed about the aim point, the goal raised by the fight's
// height shift. An adjustment first places them with the distance and yaw as they stand, then
// takes one branch of an ordered chain: wall escape, hidden hero, targets off screen, framing
// angle, framing side, and last centring and contacts. A branch changes the distance or
// mf_YawStep, and every turn is applied by a second OrbitStep. A step whose checks fail puts both
// positions back, so a correction may leave them unchanged.
constexpr float OrbitReach = 8.0f;
constexpr float TopMargin = 0.2f;
constexpr float Turn = 0.1f;
constexpr float WallTurn = 0.05f;
constexpr float PullOut = 0.25f;
constexpr float SideGap = 0.25f;
const MATH_tdst_Vector Up{0.0f, 0.0f, 1.0f};

// The aim point: the target's point, or the one the caller found for it
// this frame, lifted by the target offset.
MATH_tdst_Vector Aim(char* v, const MATH_tdst_Vector* targetPoint)
{
    const MATH_tdst_Vector point = targetPoint ? *targetPoint : Cam_st_TargetPoint(v, CAM_OBJ(v, "mg_Target").Get());
    return Cam_Add(point, CAM_VEC(v, "mv_TargetOffset"));
}

MATH_tdst_Vector Local(OBJ_tdst_GameObject* self, MATH_tdst_Vector local)
{
    MATH_tdst_Vector world{};
    AI_MATHVecLocalToWorld(self, &local, &world);
    return world;
}

bool Ray(OBJ_tdst_GameObject* self, char* v, int32_t slot, const MATH_tdst_Vector& origin, const MATH_tdst_Vector& ray,
         int32_t flags)
{
    return Cam_b_TestRay(self, v, slot, origin, ray, flags);
}

// Exact comparison is enough, because a refused step copies the kept values back unchanged.
bool SameVector(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Both flags must be set. Cam_AdjustOrbit then skips the off-screen, angle, side and centring
// corrections, while wall escape, the hidden hero and contacts are still handled.
bool ZoneKeepsFraming(char* v)
{
    OBJ_tdst_GameObject* zone = AI_ActorCodeToObject(CAM_OBJ(v, "mg_Zone").Get());
    return Cam_i_VarAt(zone, CamZoneVar("mb_ZoneEnabled").ul_Offset) &&
           Cam_i_VarAt(zone, CamZoneVar("mb_ZoneKeepFraming").ul_Offset);
}

// Gives 0 without a hero, which matches none of the states tested in this code.
int32_t HeroState()
{
    char* hv = SCR_pc_Vars(AI_ActorCodeToInstance(SCR_pst_ObjectOfKey(Hero_C_Object)));
    return hv ? *SCR_pVar<int32_t>(hv, CamHeroVar("mi_State")) : 0;
}

// The upper bound is never below the minimum, as std::clamp requires. With limits 1 and 5, a
// distance of 4.7 changed by 0.25 stops at 4.8; with limits 5 and 5.1 the range shrinks to 5
// alone.
void ClampDistance(char* v, float change)
{
    float& d = CAM_FLOAT(v, "mf_Distance");
    d = std::clamp(d + change, CAM_FLOAT(v, "mf_MinDistance"),
                   std::max(CAM_FLOAT(v, "mf_MinDistance"), CAM_FLOAT(v, "mf_MaxDistance") - TopMargin));
}
} // namespace

namespace
{
// What the steps of one adjustment share: the aim point, the height shift,
// the hero's head, and the camera's place and its side gap (an adjustment
// neither moves nor turns the camera), found once.
struct OrbitFixed
{
    MATH_tdst_Vector centre;
    float shift;
    MATH_tdst_Vector head, here, side;
};

// The result holds only while the hero, the target and the camera stay where they are, so build it
// anew for each adjustment.
OrbitFixed Fixed(OBJ_tdst_GameObject* self, char* v, const MATH_tdst_Vector* targetPoint = nullptr)
{
    MATH_tdst_Vector head = CAM_VEC(v, "mv_HeroPos");
    head.z += 2.0f;
    return {Aim(v, targetPoint), Cam_f_FightZShift(v), head, Cam_Position(self), Local(self, {SideGap, 0.0f, 0.0f})};
}

// One step about the aim point.
void OrbitStep(OBJ_tdst_GameObject* self, char* v, const OrbitFixed& fixed, int32_t checkWalls)
{
    const MATH_tdst_Vector& centre = fixed.centre;
    MATH_tdst_Vector& wanted = CAM_VEC(v, "mv_WantedPos");
    MATH_tdst_Vector& goal = CAM_VEC(v, "mv_GoalPos");
    const MATH_tdst_Vector keptWanted = wanted, keptGoal = goal;
    // mf_Distance is counted from OrbitReach, so a value of 2 asks for a length of 10. Height is
    // left out here and added back in h, so a change of distance does not raise or lower the
    // wanted position.
    const MATH_tdst_Vector flat =
        Cam_Scaled({wanted.x - centre.x, wanted.y - centre.y, 0.0f}, CAM_FLOAT(v, "mf_Distance") + OrbitReach);
    const MATH_tdst_Vector h{flat.x, flat.y, wanted.z - centre.z};
    const float yaw = CAM_FLOAT(v, "mf_YawStep");
    const MATH_tdst_Vector turned = yaw != 0.0f ? Cam_TurnedAboutUp(h, -yaw) : h;
    const MATH_tdst_Vector placed = Cam_Add(centre, turned);
    wanted = placed;
    // Only the goal gets the height shift. The wanted position stays without it, or the shift
    // would add up, since the next step starts from the wanted position.
    goal = {placed.x, placed.y, placed.z + fixed.shift};

    bool refused = false;
    // Asked after both positions are written, as the check gets nothing but the camera's
    // variables. The rays below are tested even when checkWalls is 0.
    if (checkWalls)
        refused = !Cam_b_DirectionAllowed(v);
    const MATH_tdst_Vector &head = fixed.head, &here = fixed.here, &side = fixed.side;
    // The two side rays are one direction and its opposite.
    refused = refused || Ray(self, v, 9, head, Cam_Sub(goal, head), 0x6f) || Ray(self, v, 10, here, side, 0x4f) ||
              Ray(self, v, 11, here, {-side.x, -side.y, -side.z}, 0x4f);
    if (refused)
    {
        wanted = keptWanted;
        goal = keptGoal;
    }
    // A refused step has restored the goal, so it starts no blend.
    if (checkWalls && !SameVector(goal, keptGoal))
        Cam_StartPositionBlend(self, v, 0.1f);
}
} // namespace

// Uses mf_YawStep as the caller left it and does not clear it; a second call would turn again by
// the same amount.
void fn_ApplyOrbitStep(OBJ_tdst_GameObject* camera, int32_t checkWalls)
{
    SCR_tdst_ProcGuard g(camera);
    if (g)
        OrbitStep(g.pst_Object, g.Vars(), Fixed(g.pst_Object, g.Vars()), checkWalls);
}

void fn_AdjustOrbit(OBJ_tdst_GameObject* camera)
{
    SCR_tdst_ProcGuard g(camera);
    if (g)
        Cam_AdjustOrbit(g.pst_Object, g.Vars(), nullptr);
}

void Cam_AdjustOrbit(OBJ_tdst_GameObject* self, char* v, const MATH_tdst_Vector* targetPoint)
{
    const float before = CAM_FLOAT(v, "mf_Distance");
    float& yaw = CAM_FLOAT(v, "mf_YawStep");
    // The height shift of the camera's place on the fight trajectory
    // depends on that place alone, which an adjustment leaves as it is.
    const OrbitFixed fixed = Fixed(self, v, targetPoint);
    const MATH_tdst_Vector& target = fixed.centre;
    const auto step = [&](int32_t checkWalls) { OrbitStep(self, v, fixed, checkWalls); };
    // The yaw is normally 0 here, so this step only brings the positions to the current distance
    // and aim point before a correction is chosen.
    step(0);
    const int32_t contact = Cam_i_Contacts(self);
    const MATH_tdst_Vector& head = fixed.head;
    const bool blocked = Ray(self, v, 6, head, Cam_Sub(fixed.here, head), 0x4f);
    // The first target's angle and the targets' screen side serve one
    // framing mode each: asked only when that mode's turn is tested.
    const auto firstTargetAngle = [&]
    {
        OBJ_tdst_GameObject* first = AI_ActorCodeToObject(CAM_OBJ(v, "mg_Targets", 0).Get());
        if (!first)
            return 0.0f;
        MATH_tdst_Vector reference{};
        if (CAM_INT(v, "mb_Blending"))
            reference = CAM_VEC(v, "mv_SightRef");
        else
            AI_OBJGetSight(self, &reference);
        const MATH_tdst_Vector to = Cam_Sub(Cam_Position(first), CAM_VEC(v, "mv_HeroPos"));
        return AI_MATHVecAngleSigned(&reference, &to, &Up);
    };
    const auto screenSide = [&]
    {
        int32_t side = -1;
        fn_iGetTargetsScreenSide(self, &side);
        return side;
    };
    const int32_t turn = Cam_i_EscapeTurn(self, v);
    const bool keepFraming = ZoneKeepsFraming(v);
    const float top = CAM_FLOAT(v, "mf_MaxDistance") - TopMargin;

    if (turn != 0 && contact == 0)
    {
        yaw += turn > 0 ? WallTurn : -WallTurn;
        step(0);
    }
    else if (blocked && contact == 0)
    {
        float dt = 0.0f;
        fn_fGetCameraFrameTime(self, &dt);
        // A trial yaw, stored in the field before the orbit position is asked for and replaced by
        // the real turn below.
        yaw = dt * CAM_FLOAT(v, "mf_TurnSpeed") * 2.0f;
        MATH_tdst_Vector next{};
        fn_GetOrbitPosition(self, &next);
        // The ray starts 1 above the aim point but takes its direction from the aim point itself,
        // so it also ends 1 above the trial position. If it hits, the turn goes the other way.
        const MATH_tdst_Vector from{target.x, target.y, target.z + 1.0f};
        const bool hit = Ray(self, v, -1, from, Cam_Sub(next, target), 0x4f);
        yaw = hit ? -Turn : Turn;
        step(1);
    }
    else
    {
        const bool visible = keepFraming || Cam_b_TargetsOnScreen(v);
        if (!keepFraming && !visible && contact == 0)
        {
            // The distance and the yaw kept in hand through the targets and
            // stored once: nothing in the loop reads them back.
            const float least = CAM_FLOAT(v, "mf_MinDistance");
            // Covers a minimum above top, where std::clamp would otherwise get its bounds
            // reversed.
            const float most = std::max(least, top);
            float distance = CAM_FLOAT(v, "mf_Distance"), turned = 0.0f;
            for (uint32_t i = 0; i < CameraVar("mg_Targets").ul_Elements; i++)
            {
                if (!AI_ActorCodeToObject(CAM_OBJ(v, "mg_Targets", i).Get()))
                    continue;
                const int32_t off = CAM_INT(v, "mi_TargetOffscreen", i);
                if (off == 1 || off == 2)
                {
                    // Distance is used up before turning. With top at 5.05 and a distance of 5,
                    // the first target off to a side brings it to 5.05 and the second adds a turn;
                    // turns to opposite sides cancel out.
                    if (distance < top)
                        distance += Turn;
                    else
                        turned += off == 1 ? -Turn : Turn;
                    distance = std::clamp(distance, least, most);
                }
                else if (off == 3)
                {
                    const int32_t state = HeroState();
                    // In these hero states a target with code 3 does not pull the camera out.
                    if (!((state >= 1601 && state <= 1603) || state == 1042))
                        distance = std::clamp(distance + PullOut, least, most);
                }
            }
            CAM_FLOAT(v, "mf_Distance") = distance;
            yaw = turned;
            step(1);
        }
        else if (float a = 0.0f; !keepFraming && CAM_INT(v, "mi_FramingMode") == 1 && contact == 0 &&
                                 !AI_MATHNearlyEqual(std::fabs(a = firstTargetAngle()), 0.7f, 0.2f))
        {
            const MATH_tdst_Vector stick = Cam_st_PadStick(CamGlobalVar("mv_MoveSticks"), CAM_INT(v, "mi_Pad"));
            // Moves the angle's size towards the band from 0.5 to 0.9: 1.0 and -0.2 turn by -0.1,
            // while 0.2 and -1.2 turn by 0.1. A pushed stick adds no turn, though the step still
            // runs.
            if (Camera_b_StickCentred(stick.x) && Camera_b_StickCentred(stick.y))
                yaw += (a > 0.9f || (a > -0.5f && a < 0.0f)) ? -Turn : Turn;
            step(1);
        }
        else if (int32_t side = -1;
                 !keepFraming && CAM_INT(v, "mi_FramingMode") > 2 && contact == 0 && (side = screenSide()) != -1)
        {
            yaw += side == 0 ? -Turn : Turn;
            step(1);
        }
        else
        {
            int32_t centred = 0;
            if (!keepFraming && !CAM_INT(v, "mb_SlowMotionCut"))
                fn_bAreTargetsCentred(self, &centred);
            // No step follows from this change itself; unless a side contact below takes one, the
            // shorter distance is applied by the next adjustment.
            if (centred && CAM_FLOAT(v, "mf_Distance") > CAM_FLOAT(v, "mf_MinDistance"))
                ClampDistance(v, -PullOut);
            if (contact & 2)
            {
                const MATH_tdst_Vector here = Cam_Position(self);
                MATH_tdst_Vector hit{};
                Ray(self, v, 7, here, Local(self, {50.0f, 0.0f, 0.0f}), 0x61);
                // The hit point is asked for without naming a ray, so it must be read before the
                // next ray is cast.
                AI_COLGetRayHitPoint(self, &hit);
                const float right = Cam_Length(Cam_Sub(hit, here));
                Ray(self, v, 8, here, Local(self, {-50.0f, 0.0f, 0.0f}), 0x61);
                AI_COLGetRayHitPoint(self, &hit);
                const float left = Cam_Length(Cam_Sub(hit, here));
                yaw += right > left ? Turn : -Turn;
                step(1);
            }
            else if (contact & 1)
            {
                if (CAM_FLOAT(v, "mf_Distance") < top)
                    ClampDistance(v, PullOut);
                else
                    CAM_INT(v, "mb_WallTurnDone") = 1;
            }
            else if (contact != 0)
                CAM_INT(v, "mb_WallTurnDone") = 1;
        }
    }
    // Moves the horizontal distance by the net change of this adjustment: from 4 to 4.25 adds
    // 0.25.
    if (CAM_FLOAT(v, "mf_Distance") != before)
        CAM_FLOAT(v, "mf_HorizontalDistance") += CAM_FLOAT(v, "mf_Distance") - before;
    // Without this the first step of the next adjustment would repeat the turn.
    yaw = 0.0f;
}
