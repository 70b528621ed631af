// The bench of the hero's life tests and its doubles: the recorder's
// history and rewinds, the weapons and the interface, which the bench
// cannot play, answer as the tests say and record what they were asked.
#include "HeroLifeBench.h"

#include "AIhook.h"
#include "AIobject.h"
#include "GameFlowManagers.h"
#include "HeroMessages.h"
#include "HeroProcs.h"
#include "InterfaceVars.h"
#include "INOjoy.h"

namespace life
{
// The doubles below take their answers from this one record and leave in it what they were asked.
// It is global, so SetUp and TearDown both reset it to keep one test's answers out of the next.
Doubles g;
} // namespace life

using life::g;

float AI_VCRGetFillRatio()
{
    return g.FillRatio;
}

int32_t AI_VCRIsRecording()
{
    return g.Recording ? 1 : 0;
}

// The time is only noted: FillRatio stays as the test set it, so a test that needs an empty
// recorder sets the ratio to 0 itself.
void AI_VCRConsumeTime(float seconds)
{
    g.Consumed.push_back(seconds);
}

int32_t fn_StartRewind(OBJ_tdst_GameObject*, float length, int32_t hold, int32_t clearAfter)
{
    g.Rewinds.push_back({length, hold, clearAfter});
    // The request is recorded before this answer is given, so a start that the test has refused
    // still counts in Rewinds.
    return g.RewindStarts;
}

void fn_SetWeaponActivation(OBJ_tdst_GameObject*, int32_t slot, int32_t on)
{
    g.Weapons.push_back({slot, on});
}

void fn_UpdateHudGauges(OBJ_tdst_GameObject*, int32_t kind)
{
    g.Gauges.push_back(kind);
}

// The camera's blend as a recorded call: these tests see the request only.
void fn_StartCameraBlend(OBJ_tdst_GameObject* camera, float time)
{
    // This goes to the bench's call log, not to g, so g.Reset does not touch it.
    AI_ReportBuiltin("fn_StartCameraBlend", camera, {time});
}

void fn_AddVibrationRequest(OBJ_tdst_GameObject*, int32_t type, float duration, float a, float b)
{
    g.Pulses.push_back({type, duration, a, b});
}

int32_t AI_ANIIsMainPlayerDone(OBJ_tdst_GameObject*)
{
    return g.AnimationDone ? 1 : 0;
}

int32_t AI_VCRIsInState5()
{
    return g.ReplayEnd ? 1 : 0;
}

MATH_tdst_Vector* AI_INOGetLookStick(int32_t, MATH_tdst_Vector* out)
{
    *out = g.LookStick;
    return out;
}

int32_t AI_DYNSetSpeed(OBJ_tdst_GameObject*, MATH_tdst_Vector* speed)
{
    // Only the last speed is kept, and it overwrites any starting value a test put there.
    g.Speed = *speed;
    return 1;
}

void AI_SNDStartLevelFade(float, float)
{
    g.LevelFades++;
}

namespace life
{
void HeroLife::SetUp()
{
    HeroProcTest::SetUp();
    g.Reset();
    JoyActionMask = JoyLastActionMask = 0;
    JoyEnableMask = 0xFFFFFFFF;
    m_Global = m_Bench->Object(GameFlow_C_GlobalKey, Global_Vars);
    m_Interface = m_Bench->Object(GameFlow_C_InterfaceManagerKey, Interface_Vars);
    m_Vcr = m_Bench->Object(GameFlow_C_VcrManagerKey, VcrManager_Vars);
    m_Trap = m_Bench->Plain(0x33007001);
    AI_gul_WorldLoadCounter++;
}

void HeroLife::TearDown()
{
    JoyActionMask = JoyLastActionMask = 0;
    g.Reset();
    HeroProcTest::TearDown();
}

AI_tdst_Message HeroLife::Message(int32_t type, int32_t id, int32_t param, float value)
{
    // The braces zero the whole message, so sender and object stay null until Trap or Event fills
    // them in.
    AI_tdst_Message m{};
    m.i_Type = type;
    m.i_Id = id;
    m.i_Param = param;
    m.f_ValueA = value;
    return m;
}

AI_tdst_Message HeroLife::Trap(int32_t type, float damage, int32_t param)
{
    // The trap type sits above the low four bits of the id: type 2 adds 0x20 to Hero_C_HurtTrap.
    // The damage travels as the float value.
    AI_tdst_Message m = Message(Hero_C_HurtType, Hero_C_HurtTrap | (type << 4), param, damage);
    m.pst_Sender = m_Trap;
    return m;
}

int32_t HeroLife::Event(int32_t id, int32_t param, OBJ_tdst_GameObject* second, float value)
{
    AI_tdst_Message m = Message(Hero_C_EventType, id, param, value);
    m.pst_Object = second;
    // Starting from -1 tells a handler that wrote no answer apart from one that answered 0.
    int32_t handled = -1;
    ProcessEventMessages(m_Hero, &handled, &m);
    return handled;
}

int32_t HeroLife::Sequence(int32_t id, int32_t param)
{
    AI_tdst_Message m = Message(Hero_C_SequenceType, id, param);
    int32_t handled = -1;
    fn_bProcessSequenceMessages(m_Hero, &handled, &m);
    return handled;
}

int32_t HeroLife::Hurt(AI_tdst_Message m)
{
    int32_t handled = -1;
    ProcessHurtMessages(m_Hero, &handled, &m);
    return handled;
}

// Life is not held to the maximum of 200, and Alive(0) gives a hero without life. Class and state
// are overwritten too, so a test sets its own values after this call, as Dead does.
void HeroLife::Alive(int32_t life)
{
    Int("mi_PlayerControl") = 1;
    Int("mi_LifePoints") = life;
    Int("mi_MaxLifePoints") = 200;
    Int("mi_BehaviourClass") = 3;
    Int("mi_State") = 1031;
}
} // namespace life

// The climb set is the ledge tests' business: here the call is recorded.
void fn_SetClimbSubtype(OBJ_tdst_GameObject* hero, int32_t subtype)
{
    AI_ReportBuiltin("fn_SetClimbSubtype", hero, {double(subtype)});
}
