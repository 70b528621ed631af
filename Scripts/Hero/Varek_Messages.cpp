// The hero's message box, emptied once a frame by the frame controller:
// hurts, events and sequence messages go to their processors.
#include "AIfunctions_ai.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_prt.h"
#include "AImain.h"
#include "HeroKeys.h"
#include "HeroPrivate.h"
#include "HeroProcs.h"
#include "SCRguard.h"
#include "SCRmessages.h"
#include "SCRresolve.h"

namespace
{
enum : int32_t
{
    HurtType = 1,
    EventType = 2,
    SequenceType = 7,
    // A sequence message that must come after its sender's pending event.
    SequenceAfterEvent = 3,
};

// Objects of this model that the hero holds are let go when he is hurt.
constexpr uint32_t HeldObjectModelKey = 0x320000dc;
constexpr SCR_tdst_Var HeldObject_Vars[] = {{"mi_Held", 4, SCR_C_Int}};
constexpr AI_tdst_MessageKind C_Msg_HeldObjectDropped{2, 207};
constexpr int32_t HurtParticleFlag = 0x40000;

SCR_tdst_ObjectRef g_Refs[] = {{Hero_C_ParticleObject}};
AI_tdst_Model* g_HeldObjectModel = nullptr;
bool g_Resolved = false;

void Resolve()
{
    if (!SCR_b_RefreshObjects(g_Refs) && g_Resolved)
        return;
    g_HeldObjectModel = SCR_pst_ModelOfKey(HeldObjectModelKey);
    g_Resolved = true;
}

// Puts the sequence message back behind a waiting event of the same sender,
// so that the event is taken first; false when no such event waits.
bool DeferBehindEvent(OBJ_tdst_GameObject* hero, const AI_tdst_Message& sequence)
{
    OBJ_tdst_GameObject* sender = AI_ActorCodeToObject(sequence.pst_Sender);
    const int32_t count = AI_MSGGetCount(hero);
    for (int32_t i = 0; i < count; i++)
    {
        const AI_tdst_Message* waiting = AI_MSGGetMessage(hero, i);
        if (waiting->i_Type != EventType || AI_ActorCodeToObject(waiting->pst_Sender) != sender)
            continue;
        const AI_tdst_Message event = *AI_MSGTakeMessage(hero, i);
        // Last in is taken first: the event goes in last.
        AI_MSGDeliver(hero, &sequence);
        AI_MSGDeliver(hero, &event);
        return true;
    }
    return false;
}

void ReleaseHeldObject(char* v)
{
    Ptr32<OBJ_tdst_GameObject>& held = HERO_OBJ(v, "mo_HangObject");
    OBJ_tdst_GameObject* object = AI_ActorCodeToObject(held);
    if (object && g_HeldObjectModel && AI_AIHasModel(object, g_HeldObjectModel))
        if (char* heldVars = SCR_pc_Vars(AI_ActorCodeToInstance(object)))
        {
            *SCR_pVar<int32_t>(heldVars, HeldObject_Vars[0]) = 0;
            SCR_Send(object, C_Msg_HeldObjectDropped);
        }
    held = nullptr;
}
} // namespace

int32_t Varek_Messages()
{
    OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
    char* v = Hero_pc_CurrentVars();
    if (!hero || !v)
        return 1000;
    Resolve();
    while (AI_MSGGetCount(hero) > 0)
    {
        AI_tdst_Message message = *AI_MSGPop(hero);
        int32_t handled = 0;
        switch (message.i_Type)
        {
        case SequenceType:
            if (message.i_Id == SequenceAfterEvent && DeferBehindEvent(hero, message))
                break;
            fn_bProcessSequenceMessages(hero, &handled, &message);
            break;
        case HurtType:
            ProcessHurtMessages(hero, &handled, &message);
            if (!handled)
                break;
            ReleaseHeldObject(v);
            if (g_Refs[0].pst_Object)
                AI_OBJGeneratorSetFlags(g_Refs[0].pst_Object, HurtParticleFlag, 0);
            break;
        case EventType:
            ProcessEventMessages(hero, &handled, &message);
            break;
        default:
            break;
        }
    }
    return 1000;
}
