// The other description names some of the villain's procedures apart: each
// name here is the same procedure as the one it calls.
#include "VillainPrivate.h"

// Forwards each call with its arguments unchanged to one procedure declared in VillainPrivate.h,
// so both sets of names run the same code; the wrappers keep no state and check nothing
// themselves.
void fn_OrvaneCommand1(OBJ_tdst_GameObject* orvane)
{
    fnv_Start_Effect_Spark(orvane);
}

void fn_OrvaneCommand2(OBJ_tdst_GameObject* orvane)
{
    fnv_Start_Effect_Surge(orvane);
}

void fn_OrvaneCommand3(OBJ_tdst_GameObject* orvane)
{
    fnv_Start_Effect_Palms(orvane);
}

void fn_OrvaneCommand5(OBJ_tdst_GameObject* orvane)
{
    fnv_Start_Effect_Link(orvane);
}

void fn_OrvaneCommand6(OBJ_tdst_GameObject* orvane)
{
    fnv_Start_Effect_Bursts(orvane);
}

void fn_OrvaneRaiseSignalA(OBJ_tdst_GameObject* orvane, OBJ_tdst_GameObject* caller)
{
    fnv_Orvane_React_Swing(orvane, caller);
}

void fn_OrvaneRaiseSignalB(OBJ_tdst_GameObject* orvane, OBJ_tdst_GameObject* caller)
{
    fnv_Orvane_React_Attack_Choice(orvane, caller);
}

void fn_OrvaneRaiseSignalC(OBJ_tdst_GameObject* orvane, OBJ_tdst_GameObject* caller)
{
    fnv_Orvane_React_Hit(orvane, caller);
}

// Not to be confused with fn_OrvaneRaiseSignalC: this one takes no caller and starts the flash
// alone, while the other runs the reaction to a hit.
void fn_OrvaneSignalC(OBJ_tdst_GameObject* orvane)
{
    fnv_Start_Effect_Flash(orvane);
}

void fn_OrvaneOnDroneDeath(OBJ_tdst_GameObject* orvane, OBJ_tdst_GameObject* drone)
{
    fnv_Orvane_Copy_Defeated(orvane, drone);
}

void fn_OrvaneDroneLost(OBJ_tdst_GameObject* orvane)
{
    fnv_Start_Effect_Dissolve(orvane);
}

// The answer comes back through out, which is passed on untouched.
void fn_DroneProbeSurroundings(OBJ_tdst_GameObject* drone, int32_t* out)
{
    fni_Obstacle_Mask(drone, out);
}
