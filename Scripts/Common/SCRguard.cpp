// The procedure guard and the actor codes of stored references.
#include "SCRguard.h"

#include "AIcontext.h"
#include "AIobject.h"
#include "AIstruct.h"
#include "OBJstruct.h"
#include "WORworldlist.h"

// Stored references are turned into objects and instances here, and the guard builds on both to
// switch the script context for its lifetime. Its constructor saves five context globals and
// points four at the target; its destructor puts all five back.
OBJ_tdst_GameObject* AI_ActorCodeToObject(OBJ_tdst_GameObject* reference)
{
    const uintptr_t code = reinterpret_cast<uintptr_t>(reference);
    if (code == 1 || code == 2)
        return AI_gapst_MainActors[code - 1];
    return reference;
}

// The universe test comes first because that pointer is an instance, and reading it as a game
// object would misread its memory.
AI_tdst_Instance* AI_ActorCodeToInstance(OBJ_tdst_GameObject* reference)
{
    // A reference to the universe already is its instance.
    if (AI_gpst_UniverseInstance && reinterpret_cast<void*>(reference) == AI_gpst_UniverseInstance)
        return AI_gpst_UniverseInstance;
    OBJ_tdst_GameObject* o = AI_ActorCodeToObject(reference);
    return o && o->pst_Extended ? o->pst_Extended->pst_Ai.Get() : nullptr;
}

SCR_tdst_ProcGuard::SCR_tdst_ProcGuard(OBJ_tdst_GameObject* target)
    : pst_Object(AI_ActorCodeToObject(target)),
      pst_Instance(AI_ActorCodeToInstance(target)),
      m_pst_SavedObject(AI_gpst_CurrentGameObject),
      m_pst_SavedTarget(AI_gpst_TargetGameObject),
      m_pst_SavedInstance(AI_gpst_CurrentInstance),
      m_pst_SavedTargetInstance(AI_gpst_TargetInstance),
      m_pst_SavedFunction(AI_gpst_CurrentFunction)
{
    // Without an instance the caller's context stays in force, so a procedure must test the guard
    // before its body.
    if (!pst_Instance)
        return;
    AI_gpst_CurrentGameObject = AI_gpst_TargetGameObject = pst_Object;
    AI_gpst_CurrentInstance = AI_gpst_TargetInstance = pst_Instance;
}

SCR_tdst_ProcGuard::~SCR_tdst_ProcGuard()
{
    AI_gpst_CurrentGameObject = m_pst_SavedObject;
    AI_gpst_TargetGameObject = m_pst_SavedTarget;
    AI_gpst_CurrentInstance = m_pst_SavedInstance;
    AI_gpst_TargetInstance = m_pst_SavedTargetInstance;
    // The constructor never changes this one; restoring it undoes a change made during the body.
    AI_gpst_CurrentFunction = m_pst_SavedFunction;
}

char* SCR_tdst_ProcGuard::Vars() const
{
    return pst_Instance ? pst_Instance->pc_VarsBuffer.Get() : nullptr;
}
