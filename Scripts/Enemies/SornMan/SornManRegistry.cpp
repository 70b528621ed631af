// The SornMan's action registry: the action words registered at start, the
// attack table's per-attack values and the attack history.
#include "AIlog.h"
#include "SornManBehaviours.h"
#include "SornManPrivate.h"
#include "SornManProcs.h"

namespace
{
// The fixed words, in their order; the wait and attack groups go between.
constexpr int32_t FirstWords[] = {0x08000000, 0x08020001, 0x08020003};
constexpr int32_t MiddleWords[] = {0x0408005e, 0x02020012, 0x02020013, 0x02020014, 0x02020015,
                                   0x0804001e, 0x0404003a, 0x0404003b, 0x0404003c};
constexpr int32_t LastWords[] = {0x02080018, 0x02080017, 0x0208001b, 0x0208001c, 0x0208007e, 0x02040019, 0x02040078,
                                 0x02040079, 0x0204007a, 0x0204002e, 0x08080054, 0x08080060, 0x02080057, 0x08080058,
                                 0x02080059, 0x0208007c, 0x0208007d, 0x0208005f, 0x0208004a, 0x0208004c, 0x0408002b,
                                 0x0408005b, 0x04080061, 0x0408002a, 0x0408002c, 0x04080029, 0x0408005a, 0x0808003f,
                                 0x04080027, 0x02040032, 0x02040033, 0x0202004e, 0x0202004f, 0x02020051, 0x08000050,
                                 0x08040007, 0x08040004, 0x08040080, 0x02080082, 0x04040022, 0x02040071, 0x02040072};
constexpr uint32_t HistoryEntries = 11;

// The index of the id in the attack table, -1 none.
int32_t AttackIndex(char* v, int32_t id)
{
    for (uint32_t i = 0; i < SornMan_C_Attacks; i++)
        if (SM_INT("mi_AttackActions", i) == id)
            return static_cast<int32_t>(i);
    return -1;
}

int32_t CheckedAttackIndex(OBJ_tdst_GameObject* self, char* v, int32_t id, bool wanted)
{
    const int32_t index = AttackIndex(v, id);
    if (id != 0 && index >= 0 && (!wanted || !SM_pst_Target(v)))
        SM_Report("AI Error: Attack Wanted in a BAD behavior. See an engineer", self);
    return index;
}
} // namespace

void fn_RegisterAction(OBJ_tdst_GameObject* sornMan, int32_t word)
{
    SM_ENTER(sornMan, );
    int32_t& count = SM_INT("mi_RegisteredCount");
    if (count < 0 || count >= static_cast<int32_t>(SornMan_C_MaxRegistered))
    {
        SM_Report("Array is full", self);
        return;
    }
    SM_INT("mi_RegisteredActions", static_cast<uint32_t>(count)) = word;
    count++;
}

void fn_RegisterActions(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    for (int32_t w : FirstWords)
        fn_RegisterAction(self, w);
    for (uint32_t i = 0; i < SornMan_C_IdleActions; i++)
        if (SM_INT("mi_WaitActions", i) != -1)
            fn_RegisterAction(self, SM_INT("mi_WaitActions", i) | 0x08000000);
    for (int32_t w : MiddleWords)
        fn_RegisterAction(self, w);
    fn_ClearAttackHistory(self);
    for (uint32_t i = 0; i < SornMan_C_Attacks; i++)
    {
        const int32_t id = SM_INT("mi_AttackActions", i);
        if (id == 0)
            continue;
        fn_AddAttackHistory(self, id);
        fn_RegisterAction(self, id | 0x04040000);
    }
    for (int32_t w : LastWords)
        fn_RegisterAction(self, w);
}

// The same tests the action choice made under other names.
int32_t fn_bIsWaitAction(OBJ_tdst_GameObject* sornMan, int32_t id)
{
    return fn_bIsInIdleList(sornMan, id);
}

int32_t fn_bIsHitAction(OBJ_tdst_GameObject* sornMan, int32_t id)
{
    return fn_bIsHurtAction(sornMan, id);
}

int32_t fn_bIsHeavyReaction(OBJ_tdst_GameObject* sornMan, int32_t id)
{
    return fn_bIsUninterruptibleAction(sornMan, id);
}

int32_t fn_iGetAttackOptions(OBJ_tdst_GameObject* sornMan, int32_t id)
{
    SM_ENTER(sornMan, 0);
    if (SM_INT("mb_AltActionSet"))
        id -= 150;
    const int32_t index = id != 0 ? AttackIndex(v, id) : -1;
    return index < 0 ? 0 : SM_INT("mi_AttackOptions", static_cast<uint32_t>(index));
}

int32_t fn_iGetAttackLimit(OBJ_tdst_GameObject* sornMan, int32_t id)
{
    SM_ENTER(sornMan, -1);
    if (SM_INT("mb_AltActionSet"))
        id -= 150;
    const int32_t index = id != 0 ? AttackIndex(v, id) : -1;
    const int32_t limit = index < 0 ? -1 : SM_INT("mi_AttackLimits", static_cast<uint32_t>(index));
    return limit < 1 ? -1 : limit;
}

// The id as given: a second-stance id is no attack here.
float fn_fGetAttackHoldTime(OBJ_tdst_GameObject* sornMan, int32_t id)
{
    SM_ENTER(sornMan, 0.0f);
    const int32_t index = id != 0 ? AttackIndex(v, id) : -1;
    return index < 0 ? 0.0f : SM_FLOAT("mf_AttackHoldTimes", static_cast<uint32_t>(index));
}

int32_t fn_iCheckAttackWanted(OBJ_tdst_GameObject* sornMan, int32_t id)
{
    SM_ENTER(sornMan, -1);
    return CheckedAttackIndex(self, v, id, true);
}

int32_t fn_iCheckAttackUnwanted(OBJ_tdst_GameObject* sornMan, int32_t id)
{
    SM_ENTER(sornMan, -1);
    return CheckedAttackIndex(self, v, id, false);
}

void fn_ClearAttackHistory(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    for (uint32_t i = 0; i < HistoryEntries; i++)
    {
        SM_INT("mi_AttackHistory", i) = -1;
        SM_INT("mi_AttackHistory", HistoryEntries + i) = 0;
    }
}

void fn_AddAttackHistory(OBJ_tdst_GameObject* sornMan, int32_t id)
{
    SM_ENTER(sornMan, );
    if (id == 0)
        return;
    for (uint32_t i = 0; i < HistoryEntries; i++)
    {
        if (SM_INT("mi_AttackHistory", i) != -1)
            continue;
        SM_INT("mi_AttackHistory", i) = id;
        if (++SM_INT("mi_AttackHistoryCount") > 10)
            SM_Report("Attack History array is Too Small", self);
        return;
    }
    SM_Report("Missing some space to fill the attack history", self);
}
