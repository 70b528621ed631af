// The network glider (NetworkGlider) of the villain's level: its answer to the level's
// show-and-fly and hide messages.
#include "AIcompiled.h"
#include "AIinterp.h"
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_net.h"
#include "AIfunctions_obj.h"
// The glider is the flyers' network glider: one table of its words.
#include "SornFlyerVars.h"
#include "VillainKeys.h"
#include "VillainPrivate.h"

struct WOR_tdst_Network;

namespace
{
constexpr int32_t IdFly = 550;
constexpr int32_t IdHide = 527;

Ptr32<WOR_tdst_Network>& Network(char* g)
{
    return VL_Ref<Ptr32<WOR_tdst_Network>>(g, SCR_Var(Glider_Vars, "mk_Network"));
}
} // namespace

void fni_Glider_Message(OBJ_tdst_GameObject* glider, int32_t* out, const AI_tdst_Message* message)
{
    *out = 0;
    VL_ENTER(glider, g, );
    if (message->i_Id == IdFly)
    {
        AI_OBJSetHidden(self, 0);
        // Without a second object the network chosen before stays.
        if (OBJ_tdst_GameObject* on = AI_ActorCodeToObject(message->pst_Object))
            Network(g) = AI_NETGetObjectNetwork(on);
        OBJ_tdst_GameObject* node = AI_NETChooseNextNode(self, Network(g), nullptr, 1, -1);
        VL_Ref<VL_Obj>(g, SCR_Var(Glider_Vars, "mo_NextNode")) = node;
        VL_Ref<MATH_tdst_Vector>(g, SCR_Var(Glider_Vars, "mv_NodePos")) = VL_st_Pos(node);
        AI_ACTSetAction(self, 0);
        if (AI_tdst_Function* flight = AI_pst_FunctionOfKey(Villain_C_Key_GliderFlight))
            AI_AITrackSet(2, flight);
    }
    else if (message->i_Id == IdHide)
    {
        AI_OBJSetHidden(self, 1);
        AI_AITrackStop(2);
    }
}
