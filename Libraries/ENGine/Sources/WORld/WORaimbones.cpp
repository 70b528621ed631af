// Bone aiming: bones 0 and 1 of a skeleton turned toward a target point,
// within limits, or back to rest when the current action does not allow it.
#include "WORskeleton.h"

#include "ACTstruct.h"
#include "ANIskeleton.h"
#include "ANIstruct.h"
#include "Math/MATHmatrix.h"
#include "Math/MATHvector.h"
#include "OBJhierarchy.h"
#include "OBJstruct.h"

#include <algorithm>
#include <cmath>

namespace
{
// Turns two bones a step per call, so that repeated calls bring them to the target. OBJ_AimBones
// measures yaw and pitch of both bones against the object's own sight, picks the wanted angles,
// limits the step and hands it to Apply. Apply writes the bone's global matrix and derives the
// local one from it. When aiming is not allowed, the wanted angles are those of the father's pose,
// and a counter kept in the animation data ends the return after a few calls.
constexpr float Pi = 3.14159265f;
constexpr float LimitMargin = 0.17453294f; // 10 degrees
constexpr float RestSpeed = 0.4f;
constexpr uint8_t FadeCalls = 6;
constexpr uint8_t ItemAllowsAiming = 0x4;

bool Allows(const ACT_tdst_Action* action, uint32_t item)
{
    // The item index is checked before the item array is read; a null action or an index past the
    // count refuses aiming.
    return action && item < action->uc_ItemCount && (ACT_pst_Items(action)[item].uc_ItemFlags & ItemAllowsAiming);
}

MATH_tdst_Vector SightOf(const MATH_tdst_Matrix& m)
{
    // An object looks along its negative Y axis.
    return {-m.st_Y.x, -m.st_Y.y, -m.st_Y.z};
}

// The bone's matrix as its father's pose puts it: local, then the father's global.
MATH_tdst_Matrix ChainOf(OBJ_tdst_GameObject* bone)
{
    const OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(bone);
    // Without a father the current matrix is its own rest pose, so the wanted rest angles equal
    // the present ones.
    if (!h || !h->pst_Father)
        return *OBJ_pst_GetGlobalMatrix(bone);
    MATH_tdst_Matrix chain;
    MATH_MulMatrix(&chain, &h->st_LocalMatrix, OBJ_pst_GetGlobalMatrix(h->pst_Father));
    return chain;
}

float Elevation(const MATH_tdst_Vector& v)
{
    return std::atan2(v.z, std::sqrt(v.x * v.x + v.y * v.y));
}

// The sight turned about the global Z axis by yaw, then raised by pitch.
MATH_tdst_Vector Turned(const MATH_tdst_Vector& s, float yaw, float pitch)
{
    const float c = std::cos(yaw), n = std::sin(yaw);
    MATH_tdst_Vector v{s.x * c - s.y * n, s.x * n + s.y * c, s.z};
    if (pitch == 0.0f)
        return v;
    // Raising keeps the length: (0, -1, 0) with pitch 0.5 becomes about (0, -0.88, 0.48). A
    // vertical sight has no heading, so +X stands in and the division by zero is avoided.
    const float h = std::sqrt(v.x * v.x + v.y * v.y);
    const float e = Elevation(v) + pitch, length = std::sqrt(h * h + v.z * v.z);
    const float hx = h > 0.0f ? v.x / h : 1.0f, hy = h > 0.0f ? v.y / h : 0.0f;
    return {hx * std::cos(e) * length, hy * std::cos(e) * length, std::sin(e) * length};
}

// A yaw step of (wanted - current) times the speed, with the root's own
// turn r added unless it points against the turn; the whole difference
// when the wanted yaw lies within the root's turn.
float YawStep(float current, float wanted, float speed, float r)
{
    // With current 0, wanted 0.3 and speed 0.4, a root turn of 0.1 gives 0.12 + 0.1 = 0.22, while
    // a root turn of 0.5 covers the difference and gives 0.3. At speed 1 the step is already the
    // whole difference, so r is not added.
    const float diff = wanted - current;
    if (r != 0.0f && diff * r >= 0.0f && std::fabs(diff) <= std::fabs(r))
        return diff;
    float step = diff * speed;
    if (speed != 1.0f && diff * r >= 0.0f)
        step += r;
    return step;
}

void Apply(OBJ_tdst_GameObject* bone, float yaw, float pitch)
{
    MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(bone);
    // Up is copied because MATH_SetSightUp writes into the matrix it comes from.
    const MATH_tdst_Vector up = m->st_Z;
    const MATH_tdst_Vector sight =
        Turned(SightOf(*m), std::fabs(yaw) >= 1e-5f ? yaw : 0.0f, std::fabs(pitch) >= 1e-5f ? pitch : 0.0f);
    MATH_SetSightUp(m, &sight, &up);
    OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(bone);
    if (!h || !h->pst_Father)
        return;
    // The local matrix is recomputed for its rotation only: the saved translation is put back so
    // that the bone keeps its offset. The father's global matrix is refreshed first, as the local
    // one is relative to it.
    const MATH_tdst_Vector keep = h->st_LocalMatrix.st_T;
    OBJ_ComputeGlobalMatrix(h->pst_Father);
    OBJ_ComputeLocalMatrix(bone);
    h->st_LocalMatrix.st_T = keep;
}
} // namespace

void OBJ_AimBones(OBJ_tdst_GameObject* o, const MATH_tdst_Vector* target, float speed, int32_t kind, int32_t limit,
                  int32_t noLimit, int32_t fullYaw, int32_t noYaw)
{
    ANI_tdst_Anim* a = OBJ_pst_GetAnim(o);
    if (!a || !a->pst_Skeleton || !a->pst_ActionKit || !a->pst_CurrentAction)
        return;
    OBJ_tdst_GameObject* b0 = ANI_GetBoneById(o, 0);
    OBJ_tdst_GameObject* b1 = ANI_GetBoneById(o, 1);
    OBJ_tdst_GameObject* root = GRP_GetMember(a->pst_Skeleton, 0);
    if (!b0 || !b1 || !root)
        return;

    // During a blend both the current item and the source player's item must allow aiming.
    bool allowed = Allows(a->pst_CurrentAction, a->uc_CurrentItem);
    if (const ANI_tdst_Player* source = ANI_pst_Player(a->apst_Players[1]);
        source && (a->uc_PlayerFlags & ANI_C_Player_Blend))
        allowed = allowed && Allows(ACT_pst_GetAction(a->pst_ActionKit, source->uw_Action), source->uc_Item);
    uint8_t& fade = a->uc_AimFade;
    bool rest = false;
    if (allowed)
        fade = 0;
    else
    {
        // The counter lets five calls step toward rest; the sixth and later ones return at once,
        // until an allowed call sets it back to 0.
        if (fade >= FadeCalls || ++fade == FadeCalls)
            return;
        speed = RestSpeed;
        rest = true;
    }

    // Yaw limits are 90 degrees for bone 0 and 45 for bone 1; kind 0 widens them to 120 and 60.
    float min0 = -Pi / 2, max0 = Pi / 2, min1 = -Pi / 4, max1 = Pi / 4;
    if (kind == 0)
    {
        min0 = -2 * Pi / 3, max0 = 2 * Pi / 3, min1 = -Pi / 3, max1 = Pi / 3;
    }
    const float offsets[4] = {0.0f, 0.5235988f, 0.6108653f, 0.37088245f};
    const float p = kind >= 0 && kind < 4 ? offsets[kind] : 0.0f;
    // The pitch range runs from 45 degrees below the kind's offset to 25 above it: kind 1, offset
    // 30, allows -15 to 55.
    float pmin = p - 0.7853982f, pmax = p + 0.43633232f;
    if (noLimit)
        min0 = min1 = pmin = -Pi, max0 = max1 = pmax = Pi;

    const MATH_tdst_Vector sight = SightOf(*OBJ_pst_GetGlobalMatrix(o));
    const MATH_tdst_Vector s0 = SightOf(*OBJ_pst_GetGlobalMatrix(b0)), s1 = SightOf(*OBJ_pst_GetGlobalMatrix(b1));
    const float yaw0 = OBJ_AngleXY(o, &sight, &s0), pitch0 = OBJ_PitchDelta(o, &s0, &sight);
    const float yaw1 = OBJ_AngleXY(o, &sight, &s1), pitch1 = OBJ_PitchDelta(o, &s1, &sight);
    const MATH_tdst_Vector r0 = SightOf(ChainOf(b0)), r1 = SightOf(ChainOf(b1));
    const float restYaw0 = OBJ_AngleXY(o, &sight, &r0), restPitch0 = OBJ_PitchDelta(o, &r0, &sight);
    const float restYaw1 = OBJ_AngleXY(o, &sight, &r1), restPitch1 = OBJ_PitchDelta(o, &r1, &sight);
    const MATH_tdst_Vector rootNow = SightOf(*OBJ_pst_GetGlobalMatrix(root)), rootChain = SightOf(ChainOf(root));
    // How far the root is now turned from its chained pose; the yaw steps take this turn into
    // account.
    const float r = OBJ_AngleXY(o, &rootChain, &rootNow);

    float want0 = restYaw0, wantPitch0 = restPitch0;
    // A target of exactly (0, 0, 0) counts as no target, like a null pointer.
    const bool still = !target || (target->x == 0.0f && target->y == 0.0f && target->z == 0.0f);
    if (!rest && !still)
    {
        MATH_tdst_Vector d;
        VEC_Sub(&d, target, &OBJ_pst_GetGlobalMatrix(b0)->st_T);
        want0 = OBJ_AngleXY(o, &sight, &d);
        wantPitch0 = OBJ_PitchDelta(o, &d, &sight) + p;
        // For kind 0 a target at 125 degrees is still followed, clamped to 120, but one at 131
        // sends the bones to rest, at the caller's speed.
        if (limit && (want0 > max0 + LimitMargin || want0 < min0 - LimitMargin))
        {
            rest = true;
            want0 = restYaw0;
            wantPitch0 = restPitch0;
        }
    }
    // fullYaw wins over noYaw; with neither, bone 1 takes a third, so 0.9 for bone 0 wants 0.3
    // here.
    const float want1 = rest || still ? restYaw1 : fullYaw ? want0 : noYaw ? 0.0f : want0 / 3.0f;

    // A bone at one limit whose target lies past the other holds still instead of swinging across
    // the whole range.
    if (!limit &&
        ((std::fabs(yaw0 - max0) < 0.001f && want0 < min0) || (std::fabs(yaw0 - min0) < 0.001f && want0 > max0)))
        return;
    // The resulting angle is clamped, not the step: from 1.5 a step of 0.3 against a limit of
    // 1.571 leaves 0.071.
    const float step0 = std::clamp(yaw0 + YawStep(yaw0, want0, speed, r), min0, max0) - yaw0;
    const float pitchStep0 = std::clamp(pitch0 + (wantPitch0 - pitch0) * speed, pmin, pmax) - pitch0;
    const float diff1 = want1 - yaw1;
    const float turn1 = diff1 * speed + (speed != 1.0f && diff1 * r >= 0.0f ? r : 0.0f);
    const float step1 = std::clamp(yaw1 + turn1, min1, max1) - yaw1;
    Apply(b0, step0, pitchStep0);
    // Bone 1 takes its whole pitch difference to rest at once, without speed or clamp.
    Apply(b1, step1, restPitch1 - pitch1);
}
