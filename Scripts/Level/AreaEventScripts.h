// The procedures of the area event scripts 1100, 1400, S140 and S163 and of
// the small event models that other models and tests call by name.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

void fn_Ev1100Switch(OBJ_tdst_GameObject* object, int32_t n, int32_t on);
void fn_Ev1100Run(OBJ_tdst_GameObject* object, int32_t n);
void fn_Ev1100Save(OBJ_tdst_GameObject* object);
void fn_Ev1100Restore(OBJ_tdst_GameObject* object);

void fn_Ev1400Switch(OBJ_tdst_GameObject* object, int32_t n, int32_t on);
void fn_Ev1400Run(OBJ_tdst_GameObject* object, int32_t n);
void fn_Ev1400Save(OBJ_tdst_GameObject* object);
void fn_Ev1400Restore(OBJ_tdst_GameObject* object);

void fn_EvS140Switch(OBJ_tdst_GameObject* object, int32_t n, int32_t on);
void fn_EvS140Save(OBJ_tdst_GameObject* object);
// Also serves the event model 1300, whose saved words lie the same way.
void fn_EvS140Restore(OBJ_tdst_GameObject* object);

void fn_EvS163Switch(OBJ_tdst_GameObject* object, int32_t n, int32_t on);
void fn_EvS163Run(OBJ_tdst_GameObject* object, int32_t n);
void fn_EvS163Save(OBJ_tdst_GameObject* object);
void fn_EvS163Restore(OBJ_tdst_GameObject* object);

// The chained areas S198, 2400 and 2200 and the small areas 1200 and 6200.
void fn_EvS198Switch(OBJ_tdst_GameObject* object, int32_t n, int32_t on);
void fn_EvS198Run(OBJ_tdst_GameObject* object, int32_t n);
void fn_EvS198Save(OBJ_tdst_GameObject* object);
void fn_EvS198Restore(OBJ_tdst_GameObject* object);
void fn_Ev2400Switch(OBJ_tdst_GameObject* object, int32_t n, int32_t on);
void fn_Ev2400Run(OBJ_tdst_GameObject* object, int32_t n);
void fn_Ev2400Save(OBJ_tdst_GameObject* object);
void fn_Ev2400Restore(OBJ_tdst_GameObject* object);
// The save's mark of an interrupted errand, and its finish after a load.
void fn_Ev2400PackResume(OBJ_tdst_GameObject* object);
void fn_Ev2400Resume(OBJ_tdst_GameObject* object);
// How many of the three finds are recorded (0-3).
void fn_iEv2400FindCount(OBJ_tdst_GameObject* object, int32_t* out);
void fn_Ev2200Switch(OBJ_tdst_GameObject* object, int32_t n, int32_t on);
void fn_Ev2200Run(OBJ_tdst_GameObject* object, int32_t n);
void fn_Ev2200Save(OBJ_tdst_GameObject* object);
void fn_Ev2200Restore(OBJ_tdst_GameObject* object);
// The save's mark of an interrupted errand, and its finish after a load.
void fn_Ev2200PackResume(OBJ_tdst_GameObject* object);
void fn_Ev2200Resume(OBJ_tdst_GameObject* object);
void fn_Ev1200Switch(OBJ_tdst_GameObject* object, int32_t n, int32_t on);
void fn_Ev1200Run(OBJ_tdst_GameObject* object, int32_t n);
void fn_Ev1200Save(OBJ_tdst_GameObject* object);
void fn_Ev1200Restore(OBJ_tdst_GameObject* object);
void fn_Ev6200Switch(OBJ_tdst_GameObject* object, int32_t n, int32_t on);
void fn_Ev6200Run(OBJ_tdst_GameObject* object, int32_t n);
void fn_Ev6200Save(OBJ_tdst_GameObject* object);
void fn_Ev6200Restore(OBJ_tdst_GameObject* object);

void fn_Ev1500Run(OBJ_tdst_GameObject* object, int32_t n);
void fn_Ev1500Save(OBJ_tdst_GameObject* object);
void fn_Ev1500Restore(OBJ_tdst_GameObject* object);
void fn_Ev1300Switch(OBJ_tdst_GameObject* object, int32_t n, int32_t on);
void fn_Ev1300Save(OBJ_tdst_GameObject* object);
void fn_Ev1300WhileOn0(OBJ_tdst_GameObject* object);
// The model 4000's dispatcher (its own fn_SwitchEvent) and its ever-on
// flag of event n.
void fn_Ev4000Switch(OBJ_tdst_GameObject* object, int32_t n, int32_t on);
void fn_bGetEverOnFlag(OBJ_tdst_GameObject* object, int32_t* out, int32_t n);

// The companion placement tool's two placements of spot index.
void fn_PlaceCompanion(OBJ_tdst_GameObject* object, int32_t index);
void fn_PlaceCompanionAndSend(OBJ_tdst_GameObject* object, int32_t index);

void fn_Ev3100Switch(OBJ_tdst_GameObject* object, int32_t n, int32_t on);
void fn_Ev3100Run(OBJ_tdst_GameObject* object, int32_t n);
void fn_Ev3100Save(OBJ_tdst_GameObject* object);
void fn_Ev3100Restore(OBJ_tdst_GameObject* object);

void fn_Ev7400Switch(OBJ_tdst_GameObject* object, int32_t n, int32_t on);
void fn_Ev7400Run(OBJ_tdst_GameObject* object, int32_t n);
void fn_Ev7400Save(OBJ_tdst_GameObject* object);
void fn_Ev7400Restore(OBJ_tdst_GameObject* object);

void fn_Ev200Run(OBJ_tdst_GameObject* object, int32_t n);
void fn_Ev200Save(OBJ_tdst_GameObject* object);
void fn_Ev200Restore(OBJ_tdst_GameObject* object);

void fn_Ev7200Switch(OBJ_tdst_GameObject* object, int32_t n, int32_t on);
void fn_Ev7200Run(OBJ_tdst_GameObject* object, int32_t n);
void fn_Ev7200Save(OBJ_tdst_GameObject* object);
void fn_Ev7200Restore(OBJ_tdst_GameObject* object);

void fn_Ev7300Switch(OBJ_tdst_GameObject* object, int32_t n, int32_t on);
void fn_Ev7300Run(OBJ_tdst_GameObject* object, int32_t n);
void fn_Ev7300Save(OBJ_tdst_GameObject* object);
void fn_Ev7300Restore(OBJ_tdst_GameObject* object);

// The area 2600 keeps one int a event; fn_GetEverOn writes its ever-on
// entry of event n (0 outside the events).
void fn_Ev2600Switch(OBJ_tdst_GameObject* object, int32_t n, int32_t on);
void fn_Ev2600Run(OBJ_tdst_GameObject* object, int32_t n);
void fn_GetEverOn(OBJ_tdst_GameObject* object, int32_t* out, int32_t n);
// The area event scripts 2500, 3500, 5100 and 6100.
void fn_Ev2500Switch(OBJ_tdst_GameObject* object, int32_t n, int32_t on);
void fn_Ev2500Run(OBJ_tdst_GameObject* object, int32_t n);
void fn_Ev2500Save(OBJ_tdst_GameObject* object);
void fn_Ev2500Restore(OBJ_tdst_GameObject* object);
void fn_Ev3500Switch(OBJ_tdst_GameObject* object, int32_t n, int32_t on);
void fn_Ev3500Run(OBJ_tdst_GameObject* object, int32_t n);
void fn_Ev3500Save(OBJ_tdst_GameObject* object);
void fn_Ev3500Restore(OBJ_tdst_GameObject* object);
void fn_Ev5100Switch(OBJ_tdst_GameObject* object, int32_t n, int32_t on);
void fn_Ev5100Run(OBJ_tdst_GameObject* object, int32_t n);
void fn_Ev5100Save(OBJ_tdst_GameObject* object);
void fn_Ev5100Restore(OBJ_tdst_GameObject* object);
void fn_Ev6100Switch(OBJ_tdst_GameObject* object, int32_t n, int32_t on);
void fn_Ev6100Run(OBJ_tdst_GameObject* object, int32_t n);
void fn_Ev6100Save(OBJ_tdst_GameObject* object);
void fn_Ev6100Restore(OBJ_tdst_GameObject* object);
