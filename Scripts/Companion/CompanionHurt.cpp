// The companion's hurt messages: instant deaths, a turn to the attacker
// before dying, and hits, of which the hero's count toward her turning on
// him.
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_math.h"
#include "AIfunctions_snd.h"
#include "AIlog.h"
#include "CompanionPrivate.h"
#include "SCRguard.h"

namespace
{
// The only type expected here; another type is logged and then processed all the same.
constexpr int32_t HurtType = 1;
constexpr int32_t JoinCombatAction = 79;
// When the message's f_ValueA is exactly this, st_VectorA holds the point to use; with another
// value the sender's position is used.
constexpr float FacePointMark = 2000.0f;

int32_t PainLine(int32_t hits)
{
    switch (hits)
    {
    case 2:
        return 19;
    case 3:
        return 20;
    case 4:
    case 5:
        return 21;
    default:
        return 18;
    }
}

void TurnAndDie(OBJ_tdst_GameObject* self, const AI_tdst_Message& m)
{
    if (!m.pst_Sender)
        return;
    const MATH_tdst_Vector point = m.f_ValueA == FacePointMark ? m.st_VectorA : Tw_st_Pos(m.pst_Sender);
    const MATH_tdst_Vector sight = Tw_st_Sight(self);
    const MATH_tdst_Vector up = {0, 0, 1};
    AI_AITrackStop(2);
    // This resets the step index that fn_StartOrientTransition reads, so it comes before the step
    // is stored and started.
    Taweli::fn_SetNbBhv_OrientToObjectTransitions(self, 1);
    // The null next state means that the end of the step leaves track 2 as it is.
    Taweli::fn_TransitionToBhv_OrientToObject(self, 0, &point, &sight, &up, 0.1f, 125, 0, nullptr, 126);
    Taweli::fn_StartOrientTransition(self, 0, 1);
    fn_Die(self, -1);
}

void Hit(OBJ_tdst_GameObject* self, char* v, AI_tdst_Message* m)
{
    TW_FLOAT(v, "mf_AlertTime") = 1.0f;
    OBJ_tdst_GameObject* hero = Tw_pst_Hero();
    // The sender goes through AI_ActorCodeToObject before the comparison; hits from others skip
    // the count and the voice but still reach fn_ReactToHit.
    if (hero && AI_ActorCodeToObject(m->pst_Sender) == hero)
    {
        const int32_t hits = ++TW_INT(v, "mi_HeroHitCount");
        // The count is raised first, so his third hit is the first to make him her combat target.
        if (hits > 2)
        {
            TW_OBJ(v, "mo_CombatTarget") = hero;
            fn_JoinCombat(self, JoinCombatAction);
        }
        float& lastPain = TW_FLOAT(v, "mt_LastPainVoice");
        if (Tw_f_Now() - lastPain >= 2.0f)
        {
            const int32_t line = PainLine(hits);
            OBJ_tdst_GameObject* target = AI_ActorCodeToObject(TW_OBJ(v, "mo_CombatTarget"));
            const int32_t list = TW_INT(v, "mi_VoiceList");
            if ((!target || target == hero) && AI_MATHRandomFloat(0.0f, 1.0f) < 0.25f)
            {
                Tw_Say(self, v, 23, 2, 0.0f, 1.5f);
                AI_SNDPlayVoice(self, list, line, 0, 0.1f);
            }
            else
                Tw_Say(self, v, line, 2, 0.1f);
            lastPain = Tw_f_Now();
        }
    }
    fn_ReactToHit(self, m);
}
} // namespace

void Taweli::ProcessHurtMessages(OBJ_tdst_GameObject* companion, int32_t* handled, AI_tdst_Message* message)
{
    *handled = 0;
    SCR_tdst_ProcGuard guard(companion);
    char* v = guard.Vars();
    if (!v || !message)
        return;
    OBJ_tdst_GameObject* self = guard.pst_Object;
    if (message->i_Type != HurtType)
        EmptyRoutine("Taweli->ProcessHurtMessages : Message ID is not Hurt type.");
    // Once she is dead, each message is reported as handled and has no other effect.
    if (TW_INT(v, "mi_BehaviourClass") == Companion_C_ClassDead)
    {
        *handled = 1;
        return;
    }
    // The low four bits are the kind and the next four the sub-kind; higher bits are ignored. 0xC1
    // gives kind 1 and sub 12, an instant death, while 0x14 gives kind 4 and sub 1, a hit.
    const int32_t kind = message->i_Id & 0xF;
    const int32_t sub = (message->i_Id >> 4) & 0xF;
    if (kind == 1 && sub == 12)
    {
        fn_Die(self, -2);
        AI_DYNDeactivate(self);
        *handled = 1;
    }
    else if (kind == 1 && sub == 2)
        TurnAndDie(self, *message);
    else if ((kind == 4 || kind == 6) && sub == 1)
    {
        Hit(self, v, message);
        *handled = 1;
    }
}
