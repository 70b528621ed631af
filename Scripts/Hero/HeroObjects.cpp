// Steps the hero routines share on the running instance and on the objects
// they place.
#include "AIfunctions_obj.h"
#include "AIfunctions_objhier.h"
#include "AIobject.h"
#include "HeroPrivate.h"
#include "SCRresolve.h"

// Small steps on game objects, shared by the hero routines. The ones that attach, place, show or
// detach do nothing when an object is null, while the father query and the move to the default
// world hand their pointer straight on. Cached references are resolved again from their keys after
// a world load.
char* Hero_pc_CurrentVars()
{
    return SCR_pc_Vars(AI_gpst_CurrentInstance);
}

bool Hero_b_RefreshRefs(SCR_tdst_ObjectRef* refs, uint32_t count, uint32_t* stamp)
{
    // The stamp holds the load count of the last refresh. Each array needs its own stamp: with a
    // shared one, the second array would be skipped and keep its old pointers.
    if (*stamp == AI_gul_WorldLoadCounter)
        return false;
    for (uint32_t i = 0; i < count; i++)
        refs[i].pst_Object = SCR_pst_ObjectOfKey(refs[i].ul_Key);
    *stamp = AI_gul_WorldLoadCounter;
    return true;
}

void Hero_Attach(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* father, const MATH_tdst_Vector& position,
                 const MATH_tdst_Vector& axis, const MATH_tdst_Vector& sight, const MATH_tdst_Vector& third)
{
    if (!object || !father)
        return;
    AI_OBJSetFather(object, father);
    AI_OBJSetLocalMatrix(object, &position, &axis, &sight, &third);
}

void Hero_PlaceOnBone(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* bone)
{
    if (!object || !bone)
        return;
    MATH_tdst_Vector at;
    // Only the position is taken from the bone here, before the bone becomes the father.
    AI_OBJSetPos(object, AI_OBJGetPos(bone, &at));
    AI_OBJSetFather(object, bone);
}

void Hero_Show(OBJ_tdst_GameObject* object, bool shown)
{
    if (!object)
        return;
    AI_OBJSetHidden(object, shown ? 0 : 1);
    AI_OBJSetInactive(object, shown ? 0 : 1);
}

void Hero_Detach(OBJ_tdst_GameObject* object)
{
    if (object)
        AI_OBJDetachFromFather(object);
}

OBJ_tdst_GameObject* Hero_pst_FatherIfChild(OBJ_tdst_GameObject* object)
{
    return AI_OBJGetFatherIfChild(object);
}

void Hero_SetFather(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* father)
{
    if (object && father)
        AI_OBJSetFather(object, father);
}

void Hero_MoveToDefaultWorld(OBJ_tdst_GameObject* object)
{
    AI_OBJMoveToDefaultWorld(object);
}
