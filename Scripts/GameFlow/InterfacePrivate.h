// Private to the game interface manager: its variables on the running
// instance, the hero's counters and the overlay's components.
#pragma once

#include "InterfaceVars.h"
#include "Ptr32.h"
#include "SCRguard.h"

#include <string_view>

struct OBJ_tdst_GameObject;

consteval const SCR_tdst_Var& IfVar(std::string_view name)
{
    return Interface_Var(name);
}

consteval const SCR_tdst_Var& IfHeroVar(std::string_view name)
{
    return Interface_HeroVar(name);
}

#define IF_INT(vars, name) (*SCR_pVar<int32_t>(vars, IfVar(name)))
#define IF_FLOAT(vars, name) (*SCR_pVar<float>(vars, IfVar(name)))
#define IF_OBJ(vars, name) (*SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(vars, IfVar(name)))
// A hero counter; 0 without the hero.
#define IF_HERO_INT(name) Interface_i_Hero(IfHeroVar(name))
#define IF_HERO_FLOAT(name) Interface_f_Hero(IfHeroVar(name))

// The level objects the manager uses, resolved again after a world load.
OBJ_tdst_GameObject* Interface_pst_Hero();
OBJ_tdst_GameObject* Interface_pst_IOManager();
OBJ_tdst_GameObject* Interface_pst_GameState();
int32_t Interface_i_Hero(const SCR_tdst_Var& v);
float Interface_f_Hero(const SCR_tdst_Var& v);

// Overlay components of the manager's display (overlay id at 108).
void Interface_SetDrawn(OBJ_tdst_GameObject* manager, char* vars, int32_t slot, bool drawn);
void Interface_Restart(OBJ_tdst_GameObject* manager, char* vars, int32_t slot);
// The rewind gauge's fill as the gauge mode gives it.
float Interface_f_RewindGauge(char* vars);
// Creates the two effects and every component of the display.
void Interface_CreateDisplay(OBJ_tdst_GameObject* manager, char* vars);
// Row i of the tank and step columns.
constexpr float Interface_f_Row(float i)
{
    return 0.141667f + 0.04375f * i;
}

// Runs the body on the manager's instance: its object and variables. Nothing
// for an object without a script instance.
template <class F> void Interface_OnManager(OBJ_tdst_GameObject* manager, F&& body)
{
    SCR_tdst_ProcGuard guard(manager);
    if (char* v = guard.Vars())
        body(guard.pst_Object, v);
}
