// What the copy answers other scripts: whether it takes an interaction of
// the hero, its state class, the hit message of its own blows, and how it
// takes a hit.
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_math.h"
#include "EnemyModels.h"
#include "VillainKeys.h"
#include "VillainPrivate.h"

#include <algorithm>
#include <cmath>

namespace
{
// The state word is compared with these values as a whole, not tested bit by bit, so 512 combined
// with another bit would not count as guarding.
constexpr int32_t StateDead = 64;
constexpr int32_t StateGuarding = 512;

int32_t Bits(int32_t word, int32_t low, int32_t count)
{
    // Moves the field down to bit 0 and masks off the rest: Bits(0x2214, 12, 3) gives 2.
    return (word >> low) & ((1 << count) - 1);
}

// The heavy reaction to a blow from the striker, by where it came from.
int32_t HeavyReaction(char* v, OBJ_tdst_GameObject* striker, int32_t side)
{
    // The angle is signed about the vertical axis. 0.610865 is 35 degrees and 2.356194 is 135. The
    // side matters only within 35 degrees of the front: at 20 degrees side 1 gives 42, at 90
    // degrees the result is 41 whatever the side, and at 170 it is 40.
    MATH_tdst_Vector sight = OB_VEC("mv_Sight");
    MATH_tdst_Vector to = VL_st_Sub(VL_st_Pos(striker), OB_VEC("mv_Pos"));
    MATH_tdst_Vector up{0, 0, 1};
    const float a = AI_MATHVecAngleSigned(&sight, &to, &up);
    if (std::fabs(a) < 0.610865f)
        return side == 1 ? 42 : side == 2 ? 41 : 39;
    if (a >= 0.610865f && a < 2.356194f)
        return 41;
    if (a <= -0.610865f && a > -2.356194f)
        return 42;
    return 40;
}

void GrowStagger(char* v, float by)
{
    OB_FLOAT("mf_StaggerLevel") = std::min(OB_FLOAT("mf_StaggerLevel") + by, 2.0f);
}
} // namespace

void fni_Action_ActionInterraction(OBJ_tdst_GameObject* copy, int32_t* accepted, int32_t type)
{
    *accepted = 0;
    VL_ENTER(copy, v, );
    switch (type)
    {
    case 1:
    case 2:
    case 9:
        // fni_Choose_Reaction reads these codes: 2 and 3 lead to a counter or the guard, 5 to its
        // general branch.
        OB_INT("mi_Interaction") = type == 1 ? 5 : type == 2 ? 2 : 3;
        // Must be cleared with the new interaction, or fnv_Boss_Sense_Hero would drop it as
        // already answered.
        OB_INT("mb_Reacted") = 0;
        *accepted = 1;
        break;
    case 7:
        // The interaction is stored although the answer stays 0. The forced flag turns the next
        // heavy blow into a hit reaction, and mb_Reactive holds back the copy's own choice until
        // mf_ReactTime is two seconds old.
        OB_INT("mi_Interaction") = 4;
        OB_INT("mb_ForceHitReaction") = 1;
        OB_INT("mb_Reactive") = 0;
        OB_INT("mb_Reacted") = 0;
        break;
    // Listed so that it does not reach the error report below.
    case 6:
        break;
    default:
        VL_Report("Orvane_Boss : library_External_Call : fni_Action_ActionInterraction(...) : Unsupported interraction "
                  "type",
                  self);
        break;
    }
}

void fni_Get_State_Flags(OBJ_tdst_GameObject* copy, int32_t* out)
{
    *out = 0;
    VL_ENTER(copy, v, );
    *out = OB_INT("mi_StateFlags");
}

void fnv_Build_Hit_Message(OBJ_tdst_GameObject* copy, AI_tdst_Message* out)
{
    *out = {};
    OBJ_tdst_GameObject* self = AI_ActorCodeToObject(copy);
    out->pst_Sender = self;
    out->st_VectorA = {1.0f, 1.0f, 1.0f};
    out->f_ValueA = 10.0f;
    const int32_t x = self ? AI_ACTGetNextItemFlags(self) : 0;
    const int32_t y = self ? (AI_ACTGetCurrentItemFlags(self) & 0xff) : 0;
    // The low four bits are 4, the value fni_Boss_Take_Hit expects of a heavy blow, and bits 12 to
    // 14 are the side it passes to HeavyReaction. With x = 0x20 and y = 0x10 the id is 0x2214.
    out->i_Id = 0x14 | Bits(x, 4, 3) << 8 | Bits(y, 3, 3) << 12 | Bits(y, 1, 2) << 15 | Bits(x, 7, 3) << 17 |
                Bits(x, 10, 2) << 20;
    out->i_Type = 1;
}

// Answers 0 when the blow is ignored, 1 when it counts against life, 2 when it does not, and 4 for
// a forced reaction. The order of the checks decides which one wins.
void fni_Boss_Take_Hit(OBJ_tdst_GameObject* copy, int32_t* out, const AI_tdst_Message* hit)
{
    *out = 0;
    VL_ENTER(copy, v, );
    if (OB_INT("mi_StateFlags") == StateDead || !OB_OBJ("mo_Target"))
        return;
    if ((hit->i_Id & 0xf) != 4)
    {
        OB_Switch(v, Villain_C_Key_st_OrvaneBoss_HitReaction, 6);
        *out = 2;
        return;
    }
    // Set before the forced and guard checks, so those blows update the reaction too.
    OB_INT("mi_HitAction") = HeavyReaction(v, hit->pst_Sender, Bits(hit->i_Id, 12, 3));
    if (hit->i_Param == 64)
        OB_INT("mb_ForceHitReaction") = 1;
    if (OB_INT("mb_ForceHitReaction"))
    {
        // The flag serves one blow. Being tested before the guard, it works on a guarding copy as
        // well, and costs no life.
        OB_INT("mb_ForceHitReaction") = 0;
        OB_Switch(v, Villain_C_Key_st_OrvaneBoss_HitReaction, 6);
        *out = 4;
        return;
    }
    if (OB_INT("mi_StateFlags") == StateGuarding && !OB_INT("mi_HitsInRow"))
    {
        // The blow lands on its guard: it asks its own behaviour instead.
        GrowStagger(v, OB_FLOAT("mf_StaggerGainGuard"));
        OB_Report(self, v, 10005, 100005);
        *out = 2;
        return;
    }
    const int32_t strength = static_cast<int32_t>(std::lround(hit->f_ValueA));
    if (OB_INT("mi_Life") - strength <= 0)
    {
        // Death needs a copy that is already knocked down. Otherwise a blow of 10 against a life
        // of 5 leaves 1 and knocks it down.
        if (OB_INT("mi_Behaviour") == 10)
        {
            VL_CutRewindUnlessPower(2.0f);
            OB_Switch(v, Villain_C_Key_st_OrvaneBoss_Death, 7);
        }
        else
        {
            OB_INT("mi_Life") = 1;
            OB_Switch(v, Villain_C_Key_st_OrvaneBoss_KnockedDown, 10);
        }
        *out = 1;
        return;
    }
    OB_INT("mi_Life") -= strength;
    OB_Switch(v, Villain_C_Key_st_OrvaneBoss_HeavyHit, 9);
    OB_INT("mb_Staggered") = 1;
    OB_FLOAT("mf_HitTime") = VL_f_Now();
    GrowStagger(v, OB_FLOAT("mf_StaggerGain"));
    // Copied after the growth, so this blow's own gain is included.
    OB_FLOAT("mf_Stagger") = OB_FLOAT("mf_StaggerLevel");
    *out = 1;
}

// The combat manager's dispatch asks the copy through these.
int32_t fn_DroneGetState(OBJ_tdst_GameObject* drone)
{
    int32_t flags = 0;
    fni_Get_State_Flags(drone, &flags);
    return flags;
}

int32_t fn_DroneAcceptInteraction(OBJ_tdst_GameObject* drone, int32_t interaction)
{
    int32_t accepted = 0;
    fni_Action_ActionInterraction(drone, &accepted, interaction);
    return accepted;
}

int32_t fn_DroneProcessHit(OBJ_tdst_GameObject* drone, AI_tdst_Message* message)
{
    int32_t answer = 0;
    // fni_Boss_Take_Hit reads the message without a null test, so the test has to be here.
    if (message)
        fni_Boss_Take_Hit(drone, &answer, message);
    return answer;
}
