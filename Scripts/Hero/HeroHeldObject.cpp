// Letting go of the object the hero holds or pushes.
#include "AIfunctions_ai.h"
#include "AImain.h"
#include "HeroMessages.h"
#include "HeroPrivate.h"
#include "HeroProcs.h"
#include "SCRguard.h"
#include "SCRmessages.h"
#include "SCRresolve.h"

namespace
{
// Boxes let go of the hero through their own model's procedure.
constexpr uint32_t BoxModelKey = 0xb6002471;
constexpr AI_tdst_MessageKind C_Msg_Released{Hero_C_EventType, 103};
constexpr int32_t DropState = 2503;

} // namespace

// Frees the object, clears the hero's reference and returns him to movement. The last two steps
// also happen when the stored object no longer resolves.
void fn_ReleaseHeldObject(OBJ_tdst_GameObject* hero)
{
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    if (!v)
        return;
    // A reference into the hero's variables, so the null assigned below clears the stored link
    // itself.
    Ptr32<OBJ_tdst_GameObject>& held = HERO_OBJ(v, "mo_HangObject");
    if (OBJ_tdst_GameObject* object = AI_ActorCodeToObject(held))
    {
        Hero_Detach(object);
        AI_tdst_Model* box = SCR_pst_ModelOfKey(BoxModelKey);
        // If the box model does not resolve, every object gets the message.
        if (!box || !AI_AIHasModel(object, box))
            SCR_Send(object, C_Msg_Released);
    }
    held = nullptr;
    fn_TransitionToMovement(g.pst_Object, 0, -2, 0, 0);
}

// State 2503 drops, 2501 and 2502 release, and other states change nothing.
void Hero_LetGoOfHeldObject(OBJ_tdst_GameObject* hero, char* v)
{
    const int32_t state = HERO_INT(v, "mi_State");
    if (state == DropState)
        fn_DropHeldObject(hero);
    else if (state == 2501 || state == 2502)
        fn_ReleaseHeldObject(hero);
}
