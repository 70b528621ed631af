// Script messages: building, sending, reading, searching and removing the
// messages of an object's box; the broadcast and the send with a sound.
#include "AIfunctions_msg.h"

#include "AIcontext.h"
#include "AIfunctions.h"
#include "AIfunctions_eval.h"
#include "AIfunctions_list.h"
#include "AImain.h"
#include "AImsg.h"
#include "OBJgameobject.h"
#include "OBJstruct.h"
#include "SOUNDbinding.h"
#include "Math/TABles.h"
#include "WORstruct.h"
#include "WORworldlist.h"

#include <cstring>

namespace
{
AI_tdst_Message g_Spare;
OBJ_tdst_GameObject* g_Owner;

AI_tdst_MessageBox* BoxOf(OBJ_tdst_GameObject* o)
{
    if (!o || !o->pst_Extended || !(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Msg))
        return nullptr;
    return reinterpret_cast<AI_tdst_MessageBox*>(o->pst_Extended->pst_Msg.Get());
}
static_assert(sizeof(AI_tdst_MessageBox) == sizeof(OBJ_tdst_MessageBox));

AI_tdst_Message* Empty()
{
    g_Spare.i_Type = 0;
    return &g_Spare;
}

void SendCopy(OBJ_tdst_GameObject* target, const AI_tdst_Message& m)
{
    AI_tdst_Message copy = m;
    AI_MSGSend(target, &copy);
}

AI_tdst_Message Make(int32_t type, int32_t id, int32_t param)
{
    AI_tdst_Message m = {};
    m.pst_Sender = AI_gpst_CurrentGameObject;
    m.i_Type = type;
    m.i_Id = id;
    m.i_Param = param;
    return m;
}
} // namespace

AI_tdst_Message* AI_MSGSpare()
{
    return &g_Spare;
}

OBJ_tdst_GameObject* AI_MSGOwner()
{
    return g_Owner;
}

void AI_MSGResetOwner()
{
    g_Owner = nullptr;
}

void AI_MSGSend(OBJ_tdst_GameObject* target, AI_tdst_Message* message)
{
    if (!message->pst_Sender)
        message->pst_Sender = AI_gpst_CurrentGameObject;
    // A full box drops nothing: the delayed pass delivers once a slot frees.
    if (AI_MSGDeliver(target, message) == 0)
        AI_PostDelayedMessage(target, message, 0.0f);
}

AI_tdst_Message* AI_MSGPop(OBJ_tdst_GameObject* target)
{
    AI_tdst_MessageBox* box = BoxOf(target);
    if (!box)
        return Empty();
    if (!box->ul_Count)
    {
        box->ast_Messages[0].i_Type = 0;
        return &box->ast_Messages[0];
    }
    return &box->ast_Messages[--box->ul_Count];
}

void AI_MSGClearBox(OBJ_tdst_GameObject* target)
{
    if (AI_tdst_MessageBox* box = BoxOf(target))
        box->ul_Count = 0;
}

void AI_MSGAddMessageBox(OBJ_tdst_GameObject* target)
{
    if (target && !(target->ul_IdentityFlags & OBJ_C_IdentityFlag_Msg))
        OBJ_ChangeIdentityFlags(target, target->ul_IdentityFlags | OBJ_C_IdentityFlag_Msg, target->ul_IdentityFlags);
}

void AI_MSGSendTypeId(OBJ_tdst_GameObject* target, int32_t type, int32_t id)
{
    SendCopy(target, Make(type, id, 0));
}

void AI_MSGSendTypeIdParam(OBJ_tdst_GameObject* target, int32_t type, int32_t id, int32_t param)
{
    SendCopy(target, Make(type, id, param));
}

AI_tdst_Message* AI_MSGRemoveByType(OBJ_tdst_GameObject* target, int32_t type)
{
    AI_tdst_MessageBox* box = BoxOf(target);
    if (!box)
        return Empty();
    const uint32_t n = box->ul_Count < AI_C_MessageBoxSize ? box->ul_Count : AI_C_MessageBoxSize;
    for (uint32_t i = 0; i < n; ++i)
    {
        if (box->ast_Messages[i].i_Type != type)
            continue;
        // The last waiting message moves into the freed slot; the removed
        // one stays readable just past the new count.
        if (i != n - 1)
            std::swap(box->ast_Messages[i], box->ast_Messages[n - 1]);
        box->ul_Count = n - 1;
        return &box->ast_Messages[n - 1];
    }
    return Empty();
}

void AI_MSGSendFull(OBJ_tdst_GameObject* target, int32_t type, OBJ_tdst_GameObject* sender,
                    OBJ_tdst_GameObject* second, MATH_tdst_Vector* a, MATH_tdst_Vector* b, float fa, float fb,
                    int32_t id, int32_t param)
{
    AI_tdst_Message m = {sender, second, *a, *b, fa, fb, id, param, type};
    AI_MSGSend(target, &m);
}

namespace
{
// Waiting messages from the oldest, at most a full box.
template <class Fn> int32_t FindIndex(OBJ_tdst_GameObject* target, Fn match)
{
    AI_tdst_MessageBox* box = BoxOf(target);
    if (!box)
        return -1;
    for (uint32_t i = 0; i < box->ul_Count && i < AI_C_MessageBoxSize; ++i)
        if (match(box->ast_Messages[i]))
            return static_cast<int32_t>(i);
    return -1;
}
} // namespace

int32_t AI_MSGHasMessage(OBJ_tdst_GameObject* target, int32_t type, int32_t idMask)
{
    return FindIndex(target, [&](const AI_tdst_Message& m) { return m.i_Type == type && (m.i_Id & idMask); }) >= 0;
}

AI_tdst_Message* AI_MSGGetMessage(OBJ_tdst_GameObject* target, int32_t index)
{
    AI_tdst_MessageBox* box = BoxOf(target);
    if (!box || index < 0 || static_cast<uint32_t>(index) >= box->ul_Count ||
        static_cast<uint32_t>(index) >= AI_C_MessageBoxSize)
        return Empty();
    return &box->ast_Messages[index];
}

AI_tdst_Message* AI_MSGGetByType(OBJ_tdst_GameObject* target, int32_t type)
{
    const int32_t i = FindIndex(target, [&](const AI_tdst_Message& m) { return m.i_Type == type; });
    return i < 0 ? Empty() : &BoxOf(target)->ast_Messages[i];
}

int32_t AI_MSGGetCount(OBJ_tdst_GameObject* target)
{
    AI_tdst_MessageBox* box = BoxOf(target);
    return box ? static_cast<int32_t>(box->ul_Count) : 0;
}

void AI_MSGSendAllOwner(OBJ_tdst_GameObject* target, int32_t type, OBJ_tdst_GameObject* second,
                        MATH_tdst_Vector* a, MATH_tdst_Vector* b, float fa, float fb, int32_t id, int32_t param)
{
    if (!BoxOf(g_Owner))
        return;
    AI_tdst_Message m = {AI_gpst_CurrentGameObject, second, *a, *b, fa, fb, id, param, type};
    AI_MSGSend(target, &m);
}

void AI_MSGSetOwner(OBJ_tdst_GameObject* target)
{
    g_Owner = target;
}

int32_t AI_MSGClear(OBJ_tdst_GameObject*, AI_tdst_Message* message)
{
    *message = AI_tdst_Message{};
    return 0;
}

void AI_MSGSendWithSound(OBJ_tdst_GameObject* target, int32_t group, int32_t event, int32_t type, int32_t id)
{
    if (!SOUND_gb_SoundOn || SOUND_gb_SoundDisabled)
        event = 0;
    if (BoxOf(target))
        AI_MSGSendTypeId(target, type, id);
    SOUND_PlayEventEx(1, target, static_cast<uint32_t>(group), static_cast<uint32_t>(event), 0);
}

void AI_MSGBroadcast(OBJ_tdst_GameObject*, AI_tdst_Message* message)
{
    for (uint32_t wi = 0; WOR_WorldTable.p_Table && wi < TAB_EndIndex(&WOR_WorldTable); ++wi)
    {
        const uint32_t we = TAB_PairTable_First(&WOR_WorldTable)[wi].ul_Ptr;
        if (TAB_IsFreeOrEmpty(we))
            continue;
        TAB_tdst_Table* t = &host::FromAddr32<WOR_tdst_World>(we)->st_AllWorldObjects;
        for (uint32_t i = 0; t->p_Table && i < TAB_EndIndex(t); ++i)
        {
            const uint32_t entry = TAB_PairTable_First(t)[i].ul_Ptr;
            if (TAB_IsFreeOrEmpty(entry))
                continue;
            OBJ_tdst_GameObject* o = host::FromAddr32<OBJ_tdst_GameObject>(entry);
            constexpr uint32_t Listens = OBJ_C_IdentityFlag_AI | OBJ_C_IdentityFlag_Msg;
            if ((o->ul_StatusFlags & (OBJ_C_StatusFlag_Present | OBJ_C_StatusFlag_Deactivated)) !=
                    OBJ_C_StatusFlag_Present ||
                (o->ul_IdentityFlags & Listens) != Listens)
                continue;
            if (!message->pst_Sender)
                message->pst_Sender = AI_gpst_CurrentGameObject;
            SendCopy(o, *message);
        }
    }
}

void AI_MSGSendDelayed(OBJ_tdst_GameObject* target, AI_tdst_Message* message, float delay)
{
    AI_PostDelayedMessage(target, message, delay);
}

int32_t AI_MSGFindMessage(OBJ_tdst_GameObject* target, int32_t type, int32_t id)
{
    return FindIndex(target, [&](const AI_tdst_Message& m) { return m.i_Type == type && (id == -1 || m.i_Id == id); });
}

AI_tdst_Message* AI_MSGTakeMessage(OBJ_tdst_GameObject* target, int32_t index)
{
    AI_tdst_MessageBox* box = BoxOf(target);
    const uint32_t n = box ? (box->ul_Count < AI_C_MessageBoxSize ? box->ul_Count : AI_C_MessageBoxSize) : 0;
    if (index < 0 || static_cast<uint32_t>(index) >= n)
    {
        g_Spare = AI_tdst_Message{};
        return &g_Spare;
    }
    const uint32_t i = static_cast<uint32_t>(index);
    g_Spare = box->ast_Messages[i];
    if (n > 1)
    {
        std::memmove(&box->ast_Messages[i], &box->ast_Messages[i + 1], (n - i - 1) * sizeof(AI_tdst_Message));
        box->ast_Messages[n - 1] = AI_tdst_Message{};
    }
    box->ul_Count = n - 1;
    box->ast_Messages[n - 1].i_Type = 0;
    return &g_Spare;
}

AI_FUNCTIONS_MSG(AI_DEFINE_EVALUATOR, AI_NO_ROW)
