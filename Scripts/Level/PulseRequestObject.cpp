// The pulse-request object's routines: its init and the game-state mark,
// the reset on a rewind, and the level effect messages it receives.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_gfx.h"
#include "AIfunctions_gro.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objcreate.h"
#include "AIfunctions_objhier.h"
#include "AIfunctions_prt.h"
#include "AIfunctions_snd.h"
#include "AIfunctions_vcr.h"
#include "AIfunctions_view.h"
#include "AIinterp.h"
#include "AIlog.h"
#include "GameFlowManagers.h"
#include "HeroProcs.h"
#include "HeroVars.h"
#include "LevelKeys.h"
#include "ObjectVars.h"
#include "PulseRequests.h"
#include "PulseRequestsPrivate.h"
#include "Ptr32.h"
#include "SCRguard.h"
#include "SCRresolve.h"

#include <cstring>

namespace
{
// Receives the level's effect messages and turns each into an action: generator and modifier
// switches, camera pulses, effect copies, bursts, vibration requests or moving the hero. The
// message routine empties the box first and then calls fn_UpdatePulseRequests once, so requests
// made by this batch count in the same update. The init routine adds the message box, marks the
// object as present in the game-state object and resets the queue; the absent routine takes that
// mark back. The queue itself lives in the object's variables, which the functions of
// PulseRequests.cpp read and change.
constexpr uint32_t EffectPrototype = 0x33000d47;
constexpr uint32_t BurstGenerator = 0x2e004f22;
constexpr uint32_t SparkGenerators[] = {0x2e005831, 0x2e005836};
constexpr uint32_t MoveSound = 0xf006009c;
constexpr int32_t MoveSoundGroup = 2;
constexpr uint32_t PulseObjectPresentOffset = 12;
constexpr uint32_t CameraMovedOffset = 496;
constexpr int32_t GeneratorRunning = 0x40000;
// The same bit value as GeneratorRunning, but it goes to a different call and a different set of
// flags, so the two constants must stay separate.
constexpr int32_t DynamicsHeld = 0x40000;
constexpr int32_t ReinitPlace = 13;

// The camera pulses of ids 10-15: (a, b, c) of the message's first vector.
constexpr MATH_tdst_Vector CameraPulses[] = {
    {0.3f, 1.05f, 1.05f}, {0.5f, 1.1f, 1.2f},  {0.7f, 1.1f, 1.3f},
    {0.9f, 1.2f, 1.4f},   {1.5f, 1.3f, 1.45f}, {2.0f, 1.35f, 0.8f},
};

// When no variable is found at the offset, nothing is written and the caller is not told.
void SetInt(OBJ_tdst_GameObject* object, uint32_t offset, int32_t value)
{
    if (char* p = GameFlow_pc_ObjectVar(object, offset, sizeof value))
        std::memcpy(p, &value, sizeof value);
}

// The object the generator and modifier ids act on: a bone of the sender
// when the parameter names one, else the sender.
OBJ_tdst_GameObject* Target(const AI_tdst_Message& m)
{
    OBJ_tdst_GameObject* sender = AI_ActorCodeToObject(m.pst_Sender.Get());
    if (!sender)
        return nullptr;
    // A parameter of 0 or below selects the sender itself. The bone lookup's result is returned
    // unchecked, so callers test it for null.
    return m.i_Param > 0 ? AI_ACTGetBone(sender, m.i_Param) : sender;
}

// The offset is added along the world axes and does not turn with the object: a place of (10, 0,
// 2) with offset (0, 0, 1) gives (10, 0, 3). The object is not tested here; both callers do that
// first.
MATH_tdst_Vector PlaceOf(OBJ_tdst_GameObject* second, const MATH_tdst_Vector& offset)
{
    MATH_tdst_Vector p;
    AI_OBJGetPos(second, &p);
    return {p.x + offset.x, p.y + offset.y, p.z + offset.z};
}

void AddBurst(uint32_t generatorKey, OBJ_tdst_GameObject* second)
{
    OBJ_tdst_GameObject* generator = SCR_pst_ObjectOfKey(generatorKey);
    if (!generator || !second)
        return;
    MATH_tdst_Vector p, sight, horizontal, up;
    AI_OBJGetPos(second, &p);
    AI_OBJGetSight(second, &sight);
    AI_OBJGetHorizontal(second, &horizontal);
    AI_OBJGetUp(second, &up);
    AI_OBJGeneratorAddElement(generator, &p, &sight, &horizontal, &up, nullptr);
}

// Id 20: one lasting copy, moved and re-initialised after its creation.
void PlaceLastingCopy(char* v, OBJ_tdst_GameObject* second, const MATH_tdst_Vector& offset)
{
    if (!second)
        return;
    MATH_tdst_Vector at = PlaceOf(second, offset);
    // This is a reference into the object's variables, so the copy assigned below is still known
    // when the next message with id 20 arrives.
    Ptr32<OBJ_tdst_GameObject>& copy = *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(v, PulseVar("mo_EffectCopy"));
    if (OBJ_tdst_GameObject* existing = copy.Get())
    {
        AI_OBJSetPos(existing, &at);
        AI_OBJReinit(existing, ReinitPlace);
        return;
    }
    // Reached only while no copy is recorded. If the prototype cannot be found the variable stays
    // empty, and a later message tries again.
    if (OBJ_tdst_GameObject* prototype = SCR_pst_ObjectOfKey(EffectPrototype))
        copy = AI_OBJCreateCopy(prototype, &at, second);
}

void MoveHero(OBJ_tdst_GameObject* self, const AI_tdst_Message& m)
{
    // The screen effect, the sound and the camera mark come before the hero is looked up, so they
    // happen even when there is no hero to move.
    AI_GFXResetEffect1023(self, AI_GROPackColor(255, 255, 255, 0), 0.0f, 0.0f, 1.0f);
    AI_SNDPlay(self, MoveSoundGroup, MoveSound);
    SetInt(SCR_pst_ObjectOfKey(GameFlow_C_CameraManagerKey), CameraMovedOffset, 1);
    OBJ_tdst_GameObject* hero = SCR_pst_ObjectOfKey(Hero_C_Object);
    OBJ_tdst_GameObject* second = AI_ActorCodeToObject(m.pst_Object.Get());
    if (!hero)
        return;
    // Without a second object the hero keeps the present place, but is still resumed and may still
    // change world.
    if (second)
    {
        MATH_tdst_Vector p, sight;
        AI_OBJGetPos(second, &p);
        AI_OBJGetSight(second, &sight);
        fn_TeleportHero(hero, &p, &sight);
    }
    AI_OBJResume(hero);
    // -1 means no change of world; any other parameter, 0 included, is used as the world's key.
    if (m.i_Param != -1)
        AI_OBJSetWorldByKey(hero, static_cast<uint32_t>(m.i_Param));
    AI_DYNChangeFlags(hero, 0, DynamicsHeld);
    fn_SetHeroBehaviour2401(hero);
}

void LevelEffect(OBJ_tdst_GameObject* self, char* v, OBJ_tdst_GameObject* camera, const AI_tdst_Message& m)
{
    OBJ_tdst_GameObject* second = AI_ActorCodeToObject(m.pst_Object.Get());
    switch (m.i_Id)
    {
    case 1:
    case 2:
        if (OBJ_tdst_GameObject* t = Target(m))
            AI_OBJGeneratorSetFlags(t, m.i_Id == 1 ? 0 : GeneratorRunning, m.i_Id == 1 ? GeneratorRunning : 0);
        break;
    case 3:
        if (OBJ_tdst_GameObject* t = Target(m))
            LEV_SetModifiersOfType(t, -1, true);
        break;
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
    {
        // The table row is the id minus 10: id 12 takes row 2, which is (0.7, 1.1, 1.3). A new id
        // in this range needs its own row, or the index runs past the table.
        const MATH_tdst_Vector& c = CameraPulses[m.i_Id - 10];
        fn_SendCameraPulse(self, camera, c.x, c.y, c.z, 0.0f, 0.0f, 0.0f);
        break;
    }
    case 20:
        PlaceLastingCopy(v, second, m.st_VectorA);
        break;
    case 21:
        EmptyRoutine("PulseRequest : effect message 21");
        break;
    case 22:
        // Unlike id 20, each message makes a new copy, and no reference to it is kept here.
        if (OBJ_tdst_GameObject* prototype = SCR_pst_ObjectOfKey(EffectPrototype); second && prototype)
        {
            MATH_tdst_Vector at = PlaceOf(second, m.st_VectorA);
            OBJ_tdst_GameObject* copy = AI_OBJCreateCopy(prototype, &at, second);
            if (copy)
            {
                AI_OBJMoveToDefaultWorld(copy);
                fn_ScaleCopyVectors(copy, m.f_ValueA);
            }
        }
        break;
    case 30:
    case 31:
    case 32:
        AddBurst(BurstGenerator, second);
        break;
    case 40:
        for (uint32_t key : SparkGenerators)
            AddBurst(key, second);
        break;
    case 50:
        // The a - b part is half of a: with a value of 100 the pulse counts 100 when alone, but
        // adds only 50 on top of others.
        fn_AddVibrationRequest(self, LEV_C_PulseBoth, m.f_ValueA, m.f_ValueB, 0.5f * m.f_ValueB);
        break;
    case 51:
        // This empties the queue but leaves the hold timer running; only the full reset clears
        // both.
        fn_ClearPulseQueueCount(self);
        break;
    case 110:
        MoveHero(self, m);
        break;
    default:
        break;
    }
}
} // namespace

int32_t PulseRequest_Messages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = LEV_pc_PulseVars(self);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    OBJ_tdst_GameObject* camera = AI_VIEWGetCamera(0);
    while (AI_MSGGetCount(self) > 0)
    {
        // The message is copied out of the box, so the handlers below work on a local value.
        const AI_tdst_Message m = *AI_MSGPop(self);
        if (m.i_Type == LEV_C_MsgLevelEffect)
            LevelEffect(self, v, camera, m);
        else if (m.i_Type == 7 && (m.i_Id == 2 || m.i_Id == 3))
            fn_ClearPulseQueueCount(self);
    }
    fn_UpdatePulseRequests(self);
    return AI_C_Code_CompiledEnd;
}

int32_t PulseRequest_Init()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    if (!self)
        return AI_C_Code_CompiledEnd;
    AI_MSGAddMessageBox(self);
    // A wrong object is only reported to the trace; the mark and the reset still follow.
    if (self != SCR_pst_ObjectOfKey(LEV_C_PulseObjectKey))
        EmptyRoutine("PulseRequest : the current object is not the pulse-request object 0x%08x",
                     static_cast<uint32_t>(LEV_C_PulseObjectKey));
    SetInt(SCR_pst_ObjectOfKey(GameFlow_C_GameStateKey), PulseObjectPresentOffset, 1);
    fn_ResetPulseRequests(self);
    return AI_C_Code_CompiledEnd;
}

int32_t PulseRequest_Absent()
{
    SetInt(SCR_pst_ObjectOfKey(GameFlow_C_GameStateKey), PulseObjectPresentOffset, 0);
    return AI_C_Code_CompiledEnd;
}

int32_t PulseRequest_RewindReset()
{
    // Outside this state the queue and the hold timer are left as they are.
    if (AI_VCRIsInState5())
        fn_ResetPulseRequests(AI_gpst_CurrentGameObject);
    return AI_C_Code_CompiledEnd;
}
