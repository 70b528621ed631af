// Procedures run on a target object: fn_X(target, args..., out*) switches
// the script context to the target's instance for its body. The guard
// restores the caller's context on every path out, early returns included.
#pragma once

#include <cstdint>

struct AI_tdst_Function;
struct AI_tdst_Instance;
struct OBJ_tdst_GameObject;

// The object a stored reference stands for: actor code 1 is the hero
// (main actor 0), 2 the companion (main actor 1), anything else itself.
OBJ_tdst_GameObject* AI_ActorCodeToObject(OBJ_tdst_GameObject* reference);
// The script instance of that object; null when it has none. The universe
// instance, passed as a reference, is returned as it is.
AI_tdst_Instance* AI_ActorCodeToInstance(OBJ_tdst_GameObject* reference);

struct SCR_tdst_ProcGuard
{
    explicit SCR_tdst_ProcGuard(OBJ_tdst_GameObject* target);
    ~SCR_tdst_ProcGuard();
    SCR_tdst_ProcGuard(const SCR_tdst_ProcGuard&) = delete;
    SCR_tdst_ProcGuard& operator=(const SCR_tdst_ProcGuard&) = delete;

    // False when the target is none or has no script instance: the
    // procedure has nothing to act on.
    explicit operator bool() const { return pst_Instance != nullptr; }
    // The target's variables buffer; null without an instance.
    char* Vars() const;

    OBJ_tdst_GameObject* pst_Object;
    AI_tdst_Instance* pst_Instance;

private:
    OBJ_tdst_GameObject* m_pst_SavedObject;
    OBJ_tdst_GameObject* m_pst_SavedTarget;
    AI_tdst_Instance* m_pst_SavedInstance;
    AI_tdst_Instance* m_pst_SavedTargetInstance;
    AI_tdst_Function* m_pst_SavedFunction;
};
