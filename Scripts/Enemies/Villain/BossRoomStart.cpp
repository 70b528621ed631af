// The sample's boss room is a world list over the Training level, whose
// start checkpoint places the hero at its own mark as the level starts.
// The room's start point puts him at its place, facing as it does, over
// the first frames (after the checkpoint has placed him), then rests.
// Placed, he is not walked there: what he carries and would drag along (a
// pull handle) is let go of where he stood before he is moved.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objhier.h"
#include "SCRguard.h"
#include "VillainKeys.h"
#include "VillainPrivate.h"

int32_t BossRoom_PlaceHero()
{
    VL_tdst_State s;
    if (!s)
        return AI_C_Code_CompiledEnd;
    int32_t& frames = VL_Ref<int32_t>(s.vars, SCR_Var(BossRoomPlace_Vars, "mi_Frames"));
    OBJ_tdst_GameObject* hero = AI_AIGetMainActor(0);
    if (hero && frames < BossRoomPlace_C_Frames)
    {
        OBJ_tdst_GameObject* const named = VL_Ref<VL_Obj>(s.vars, SCR_Var(BossRoomPlace_Vars, "mo_LetGo"));
        OBJ_tdst_GameObject* carried = AI_ActorCodeToObject(named);
        if (carried && AI_OBJGetFatherIfChild(carried) == hero)
            AI_OBJDetachFromFather(carried);
        MATH_tdst_Vector at = VL_st_Pos(s.self);
        const MATH_tdst_Vector sight = VL_st_Sight(s.self);
        const MATH_tdst_Vector up{0.0f, 0.0f, 1.0f};
        AI_OBJSetPos(hero, &at);
        AI_OBJSetSightAndUp(hero, &sight, &up);
        AI_COLSetZonePrevPosition(hero, &at);
        AI_OBJSetWorldFromObject(hero, s.self);
        frames++;
    }
    if (frames >= BossRoomPlace_C_Frames)
        AI_OBJSetInactive(s.self, 1);
    return AI_C_Code_CompiledEnd;
}
