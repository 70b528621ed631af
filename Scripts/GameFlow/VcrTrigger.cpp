// Rewind triggers (VCR_Trigger): a trigger reached by the hero puts him on
// its destination a tenth of a second later, blocks the rewind history,
// and tells the level what happened. The two slots of the trigger keeper
// register the triggers.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_snd.h"
#include "AIinterp.h"
#include "AItime.h"
#include "GameFlowKeys.h"
#include "GameFlowPrivate.h"
#include "HeroVars.h"
#include "IOManager.h"
#include "ObjectVars.h"
#include "ObjectsProcs.h"
#include "SOUNDbinding.h"

namespace
{
constexpr uint32_t PulseObjectKey = 0x320031fa;
constexpr float FireDelay = 0.1f;
constexpr float RewindBlock = 20.0f;
constexpr float PulseDelay = 0.9f;
constexpr int32_t MsgReached = 110;
constexpr int32_t MsgLevelEffect = 8;
constexpr int32_t EffectMoveHero = 110;
constexpr int32_t HeroPlacedType = 2;
constexpr int32_t HeroPlacedId = 254;
constexpr int32_t DynamicsHeld = 0x40000;
constexpr uint32_t Sounds = 5;

consteval const SCR_tdst_Var& TriggerVar(std::string_view name)
{
    return SCR_Var(VcrTrigger_Vars, name);
}
// The trigger's variables when its buffer holds them all (it comes from
// level data); null otherwise.
char* TriggerVars(OBJ_tdst_GameObject* self)
{
    return GameFlow_pc_ObjectVar(self, 0, SCR_ul_VarsEnd(VcrTrigger_Vars));
}

consteval const SCR_tdst_Var& KeeperVar(std::string_view name)
{
    return SCR_Var(VcrTriggerKeeper_Vars, name);
}

// The trigger's firing, once its destination is set and the delay is over.
void Fire(OBJ_tdst_GameObject* self, char* v, OBJ_tdst_GameObject* hero)
{
    Ptr32<OBJ_tdst_GameObject>& destination = GF_OBJ(v, TriggerVar, "mo_Destination");
    if (hero)
    {
        AI_DYNChangeFlags(hero, DynamicsHeld, 0);
        MATH_tdst_Vector at;
        AI_OBJGetPos(AI_ActorCodeToObject(destination.Get()), &at);
        AI_OBJSetPos(hero, &at);
        // The collision pass starts from the same point: the move sweeps nothing.
        AI_COLSetZonePrevPosition(hero, &at);
    }
    destination = nullptr;
    if (hero)
    {
        AI_OBJSuspend(hero);
        AI_MSGSendTypeIdParam(hero, HeroPlacedType, HeroPlacedId, GF_INT(v, TriggerVar, "mi_HeroMessageParam"));
    }
    fn_SetRewindBlockTime(GF_pst_Object(GameFlow_C_VcrManagerKey), RewindBlock);
    if (OBJ_tdst_GameObject* reset = AI_ActorCodeToObject(GF_OBJ(v, TriggerVar, "mo_ResetObject").Get()))
        fn_ResetInteractiveObject(reset);

    AI_tdst_Message pulse{};
    pulse.i_Type = MsgLevelEffect;
    pulse.i_Id = EffectMoveHero;
    pulse.i_Param = GF_INT(v, TriggerVar, "mi_PulseParam");
    pulse.pst_Object = GF_OBJ(v, TriggerVar, "mo_PulseSecond").Get();
    if (OBJ_tdst_GameObject* pulses = GF_pst_Object(PulseObjectKey))
        AI_MSGSendDelayed(pulses, &pulse, PulseDelay);

    if (OBJ_tdst_GameObject* told = AI_ActorCodeToObject(GF_OBJ(v, TriggerVar, "mo_Told").Get()))
        AI_MSGSendTypeId(told, MsgReached, 0);
    const int32_t event = GF_INT(v, TriggerVar, "mi_RelayedEvent");
    if (event != -1)
    {
        AI_tdst_Message run{};
        run.i_Type = C_Msg_EventRun.i_Type;
        run.i_Id = C_Msg_EventRun.i_Id;
        run.i_Param = event;
        run.pst_Sender = self;
        fn_RelayMessage(GF_pst_Object(IO_C_ManagerKey), &run);
    }
    for (uint32_t i = 0; i < Sounds; i++)
    {
        const uint32_t sound = static_cast<uint32_t>(GF_INT(v, TriggerVar, "mk_Sounds", i));
        if (!sound)
            continue;
        const int32_t kind = GF_INT(v, TriggerVar, "mi_SoundKinds", i);
        if (kind == 1 || kind == 2)
            AI_SNDPlay(self, kind, sound);
        else
            AI_SNDMusicPlayEvent(kind, sound);
    }
}
} // namespace

void fn_RegisterVCRTrigger(OBJ_tdst_GameObject* keeper, int32_t* out, OBJ_tdst_GameObject* trigger)
{
    *out = 0;
    SCR_tdst_ProcGuard guard(keeper);
    char* v = guard.Vars();
    // The keeper's buffer must reach its slots: it comes from level data.
    if (!v || !GameFlow_pc_ObjectVar(guard.pst_Object, KeeperVar("mo_TriggerSlots").ul_Offset, 8))
        return;
    for (uint32_t i = 0; i < 2; i++)
    {
        Ptr32<OBJ_tdst_GameObject>& slot = GF_OBJ(v, KeeperVar, "mo_TriggerSlots", i);
        // A slot holding the code of an absent main actor is free too.
        if (!AI_ActorCodeToObject(slot.Get()))
        {
            slot = trigger;
            *out = 1;
            return;
        }
    }
}

int32_t VCRTrigger_Messages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = TriggerVars(self);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    while (AI_MSGGetCount(self) > 0)
    {
        if (AI_MSGPop(self)->i_Type != MsgReached)
            continue;
        // Each arrival restarts the delay.
        GF_FLOAT(v, TriggerVar, "mf_ReachedAt") = AI_TIMEGetTime();
        AI_AITrackSet(2, AI_pst_FunctionOfKey(GameFlow_C_Key_VCRTrigger_Action));
    }
    return AI_C_Code_CompiledEnd;
}

int32_t VCRTrigger_Register()
{
    int32_t registered = 0;
    fn_RegisterVCRTrigger(GF_pst_Object(GameFlow_C_VcrTriggerKeeperKey), &registered, AI_gpst_CurrentGameObject);
    return AI_C_Code_CompiledEnd;
}

int32_t VCRTrigger_Action()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = TriggerVars(self);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    if (!GF_OBJ(v, TriggerVar, "mo_Destination").Get() ||
        AI_TIMEGetTime() - GF_FLOAT(v, TriggerVar, "mf_ReachedAt") < FireDelay)
        return AI_C_Code_CompiledEnd;
    Fire(self, v, GF_pst_Object(Hero_C_Object));
    return AI_AITrackCurStop();
}
