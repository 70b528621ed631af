// Private to the griffin, the network carrier, the komodo with its column
// manager and the proximity animator: variable access, level references,
// small vector steps and the script log.
#pragma once

#include "AIstruct.h"
#include "Ptr32.h"
#include "SCRguard.h"
#include "SCRvars.h"

#include <cstdint>

struct AI_tdst_Function;
struct OBJ_tdst_GameObject;
struct WOR_tdst_Network;

template <class T> inline T& CRK_Ref(char* vars, const SCR_tdst_Var& v, uint32_t i = 0)
{
    return *SCR_pVar<T>(vars, v, i);
}

using CRK_Obj = Ptr32<OBJ_tdst_GameObject>;

// Enters a procedure on a creature: the guard switches the context to it;
// self and v name the object and its variables.
#define CRK_ENTER(object, fail)                                                                                        \
    SCR_tdst_ProcGuard guard(object);                                                                                  \
    if (!guard || !guard.Vars())                                                                                       \
        return fail;                                                                                                   \
    [[maybe_unused]] OBJ_tdst_GameObject* self = guard.pst_Object;                                                    \
    char* v = guard.Vars()

// The same for a script function on the current object.
#define CRK_CURRENT()                                                                                                  \
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;                                                            \
    char* v = SCR_pc_Vars(AI_gpst_CurrentInstance);                                                                   \
    if (!self || !v)                                                                                                   \
    return AI_C_Code_CompiledEnd

enum CRK_tde_Ref : uint32_t
{
    CRK_C_RefCombatManager,
    CRK_C_RefActorManager,
    CRK_C_RefCount,
};
// Level objects, resolved again after each world load.
OBJ_tdst_GameObject* CRK_pst_Ref(CRK_tde_Ref ref);

float CRK_f_Now();
float CRK_f_FrameTime();
MATH_tdst_Vector CRK_st_Pos(OBJ_tdst_GameObject* object);
MATH_tdst_Vector CRK_st_Sight(OBJ_tdst_GameObject* object);
// Writes a line to the script log.
void CRK_Report(const char* text, OBJ_tdst_GameObject* about = nullptr);
AI_tdst_Function* CRK_Routine(uint32_t key);
// The network a 4-byte variable names (none for 0).
WOR_tdst_Network* CRK_pst_Network(int32_t word);
// Whether the current action item carries the flag and has not run out.
bool CRK_b_ItemHolds(OBJ_tdst_GameObject* object, int32_t flag);
// All collision zones (-1) and collision elements off.
void CRK_AllZonesAndCobsOff(OBJ_tdst_GameObject* object);
// Drains the box: each waiting message in turn, oldest first.
int32_t CRK_i_TakeMessages(OBJ_tdst_GameObject* self, AI_tdst_Message* out, int32_t room);
