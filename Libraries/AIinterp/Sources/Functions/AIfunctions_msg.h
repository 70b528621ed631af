// The direct forms of the script message built-ins, and the message kind of
// the built-in list: a message argument is the caller's record itself, a
// message result names a box slot or the shared spare record.
#pragma once

#include "AIinterp.h"
#include "AIstruct.h"
#include "AIvaluestack.h"
#include "Math/MATHstruct.h"

#include <cstdint>

struct OBJ_tdst_GameObject;

struct AI_Message
{
    using Type = AI_tdst_Message*;
    static Type From(AI_tdst_TypedRef r) { return reinterpret_cast<AI_tdst_Message*>(r.p_Value.Get()); }
    static Type Pop() { return From(AI_PopTypedRef()); }
    static Type Pass(Type v) { return v; }
    static void Push(AI_tdst_Message* m)
    {
        AI_tdst_TypedRef r;
        r.w_Type = AI_C_TypeIdx_Message;
        r.p_Value = reinterpret_cast<char*>(m);
        AI_PushTypedRef(r);
    }
};

// The record outside every box that the reads answer with when they find
// nothing (type 0) and that AI_MSGTakeMessage copies into.
AI_tdst_Message* AI_MSGSpare();
// The object stored by AI_MSGSetOwner; 0 at start.
OBJ_tdst_GameObject* AI_MSGOwner();
void AI_MSGResetOwner();

void AI_MSGSend(OBJ_tdst_GameObject* target, AI_tdst_Message* message);
AI_tdst_Message* AI_MSGPop(OBJ_tdst_GameObject* target);
void AI_MSGClearBox(OBJ_tdst_GameObject* target);
void AI_MSGAddMessageBox(OBJ_tdst_GameObject* target);
void AI_MSGSendTypeId(OBJ_tdst_GameObject* target, int32_t type, int32_t id);
AI_tdst_Message* AI_MSGRemoveByType(OBJ_tdst_GameObject* target, int32_t type);
void AI_MSGSendFull(OBJ_tdst_GameObject* target, int32_t type, OBJ_tdst_GameObject* sender,
                    OBJ_tdst_GameObject* second, MATH_tdst_Vector* a, MATH_tdst_Vector* b, float fa, float fb,
                    int32_t id, int32_t param);
int32_t AI_MSGHasMessage(OBJ_tdst_GameObject* target, int32_t type, int32_t idMask);
AI_tdst_Message* AI_MSGGetMessage(OBJ_tdst_GameObject* target, int32_t index);
AI_tdst_Message* AI_MSGGetByType(OBJ_tdst_GameObject* target, int32_t type);
int32_t AI_MSGGetCount(OBJ_tdst_GameObject* target);
void AI_MSGSendAllOwner(OBJ_tdst_GameObject* target, int32_t type, OBJ_tdst_GameObject* second,
                        MATH_tdst_Vector* a, MATH_tdst_Vector* b, float fa, float fb, int32_t id, int32_t param);
void AI_MSGSetOwner(OBJ_tdst_GameObject* target);
int32_t AI_MSGClear(OBJ_tdst_GameObject* target, AI_tdst_Message* message);
void AI_MSGSendWithSound(OBJ_tdst_GameObject* target, int32_t group, int32_t event, int32_t type, int32_t id);
void AI_MSGBroadcast(OBJ_tdst_GameObject* target, AI_tdst_Message* message);
void AI_MSGSendDelayed(OBJ_tdst_GameObject* target, AI_tdst_Message* message, float delay);
void AI_MSGSendTypeIdParam(OBJ_tdst_GameObject* target, int32_t type, int32_t id, int32_t param);
int32_t AI_MSGFindMessage(OBJ_tdst_GameObject* target, int32_t type, int32_t id);
AI_tdst_Message* AI_MSGTakeMessage(OBJ_tdst_GameObject* target, int32_t index);
