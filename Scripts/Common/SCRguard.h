// Procedures run on a target object: fn_X(target, args..., out*) switches
// the script context to the target's instance for its body. The guard
// restores the caller's context on every path out, early returns included.
//
// The guard and the actor codes are inline: the queries over many actors
// take one guard or more for each, and a call for each switch cost more
// than the switch.
#pragma once

#include "AIcontext.h"
#include "AIobject.h"
#include "AIstruct.h"
#include "OBJstruct.h"

#include <cstdint>

// The universe's instance (kept with the world list).
extern AI_tdst_Instance* AI_gpst_UniverseInstance;

// The object a stored reference stands for: actor code 1 is the hero
// (main actor 0), 2 the companion (main actor 1), anything else itself.
inline OBJ_tdst_GameObject* AI_ActorCodeToObject(OBJ_tdst_GameObject* reference)
{
    const uintptr_t code = reinterpret_cast<uintptr_t>(reference);
    if (code == 1 || code == 2)
        return AI_gapst_MainActors[code - 1];
    return reference;
}

// The script instance of that object; null when it has none. The universe
// instance, passed as a reference, is returned as it is.
inline AI_tdst_Instance* AI_ActorCodeToInstance(OBJ_tdst_GameObject* reference)
{
    if (AI_gpst_UniverseInstance && reinterpret_cast<void*>(reference) == AI_gpst_UniverseInstance)
        return AI_gpst_UniverseInstance;
    OBJ_tdst_GameObject* o = AI_ActorCodeToObject(reference);
    return o && o->pst_Extended ? o->pst_Extended->pst_Ai.Get() : nullptr;
}

struct SCR_tdst_ProcGuard
{
    explicit SCR_tdst_ProcGuard(OBJ_tdst_GameObject* target)
        : pst_Object(AI_ActorCodeToObject(target)),
          pst_Instance(AI_ActorCodeToInstance(target)),
          m_pst_SavedObject(AI_gpst_CurrentGameObject),
          m_pst_SavedTarget(AI_gpst_TargetGameObject),
          m_pst_SavedInstance(AI_gpst_CurrentInstance),
          m_pst_SavedTargetInstance(AI_gpst_TargetInstance),
          m_pst_SavedFunction(AI_gpst_CurrentFunction)
    {
        if (!pst_Instance)
            return;
        AI_gpst_CurrentGameObject = AI_gpst_TargetGameObject = pst_Object;
        AI_gpst_CurrentInstance = AI_gpst_TargetInstance = pst_Instance;
    }
    ~SCR_tdst_ProcGuard()
    {
        AI_gpst_CurrentGameObject = m_pst_SavedObject;
        AI_gpst_TargetGameObject = m_pst_SavedTarget;
        AI_gpst_CurrentInstance = m_pst_SavedInstance;
        AI_gpst_TargetInstance = m_pst_SavedTargetInstance;
        AI_gpst_CurrentFunction = m_pst_SavedFunction;
    }
    SCR_tdst_ProcGuard(const SCR_tdst_ProcGuard&) = delete;
    SCR_tdst_ProcGuard& operator=(const SCR_tdst_ProcGuard&) = delete;

    // False when the target is none or has no script instance: the
    // procedure has nothing to act on.
    explicit operator bool() const { return pst_Instance != nullptr; }
    // The target's variables buffer; null without an instance.
    char* Vars() const { return pst_Instance ? pst_Instance->pc_VarsBuffer.Get() : nullptr; }

    OBJ_tdst_GameObject* pst_Object;
    AI_tdst_Instance* pst_Instance;

private:
    OBJ_tdst_GameObject* m_pst_SavedObject;
    OBJ_tdst_GameObject* m_pst_SavedTarget;
    AI_tdst_Instance* m_pst_SavedInstance;
    AI_tdst_Instance* m_pst_SavedTargetInstance;
    AI_tdst_Function* m_pst_SavedFunction;
};
