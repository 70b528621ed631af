// The rope measures and answers of HeroRope.h.
#include "HeroRope.h"

#include "AIfunctions_mdf.h"
#include "HeroProcs.h"
#include "MDFmodifier.h"
#include "MDFrope.h"
#include "OBJstruct.h"

#include <algorithm>

namespace
{
constexpr uint32_t RopeModifier = 20;

// The rope modifier of the object's initial father, as the rope built-ins find it.
const MDF_tdst_Rope* RopeOf(OBJ_tdst_GameObject* hanging)
{
    OBJ_tdst_GameObject* father = hanging ? AI_OBJGetInitialFather(hanging) : nullptr;
    if (!father || !father->pst_Extended)
        return nullptr;
    const MDF_tdst_Modifier* m = MDF_FindModifier(father, RopeModifier, MDF_C_Find_ByOrdinal, 0);
    return m ? static_cast<const MDF_tdst_Rope*>(m->p_Data) : nullptr;
}
} // namespace

float Hero_f_RopeSlideFrequency(float ratio)
{
    return std::max(5.0f, (ratio - 0.6f) / 0.4f * 15.0f);
}

float Hero_f_RopeJumpLength(float distanceFromTop, float ropeLength, float amplitude)
{
    const float reach = ropeLength > 0.0f ? distanceFromTop / (ropeLength * 0.66f) * 6.0f : 6.0f;
    return std::clamp(reach, 2.5f, 6.0f) * std::min(amplitude, 1.0f);
}

float Hero_f_RopeReachLimit(float distance)
{
    return std::clamp((std::clamp(distance, 1.0f, 3.0f) - 1.0f) / 2.0f, 0.0f, 1.0f);
}

bool Hero_b_RopeSwingLocked(OBJ_tdst_GameObject* hanging)
{
    return AI_MDFRopeIsSetUp(hanging) != 0;
}

float Hero_f_RopeSide(OBJ_tdst_GameObject* hanging)
{
    const MDF_tdst_Rope* rope = RopeOf(hanging);
    if (!rope)
        return 1.0f;
    // The rope hands out its signed values negated when exactly one of these is set.
    const bool plane = rope->ul_Flags & MDF_C_Rope_PlaneY;
    const bool mirrored = rope->ul_Flags & MDF_C_Rope_Mirrored;
    return plane != mirrored ? -1.0f : 1.0f;
}

float fn_fGetRopeReach(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject* rope)
{
    float reach = 0.3f;
    fn_fGetRopeDistanceFactor(hero, &reach, rope);
    return reach;
}
