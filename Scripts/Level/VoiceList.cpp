// The voice-list holder (VoiceListHolder, also called VoiceListScript),
// which keeps one voice list registered while its object exists and hands
// a companion list to the companion, and the idle voice reminder
// (IdleVoiceReminder, also called HeroSoundReminder), which once activated plays a line on the hero and
// then another every 5 s while his movement choice (his variable at 908)
// stays 0.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_snd.h"
#include "AIinterp.h"
#include "AItime.h"
#include "AreaProcs.h"
#include "CompanionSettings.h"
#include "LevelKeys.h"
#include "LevelToolVars.h"
#include "ObjectVars.h"
#include "Ptr32.h"
#include "SCRguard.h"
#include "SCRresolve.h"

namespace
{
constexpr int32_t CompanionListsEnd = 1000;
constexpr int32_t VoiceGroup = 1;
constexpr float RepeatSeconds = 5.0f;
constexpr uint32_t HeroKey = 0xcc000431;
constexpr uint32_t HeroMoveChoiceOffset = 908;

template <class T> T* Var(OBJ_tdst_GameObject* self, const SCR_tdst_Var& v, uint32_t i = 0)
{
    return GameFlow_pObjectVar<T>(self, v, i);
}
const SCR_tdst_Var& Holder(std::string_view name)
{
    return SCR_Var(VoiceListHolder_Vars, name);
}
const SCR_tdst_Var& Reminder(std::string_view name)
{
    return SCR_Var(IdleVoiceReminder_Vars, name);
}

bool Activation(const AI_tdst_Message& m)
{
    return m.i_Type == 110 || (m.i_Type == 2 && m.i_Id == 206);
}
bool Deactivation(const AI_tdst_Message& m)
{
    return m.i_Type == 111 || (m.i_Type == 2 && m.i_Id == 207);
}

OBJ_tdst_GameObject* Target(OBJ_tdst_GameObject* self)
{
    const auto* target = Var<Ptr32<OBJ_tdst_GameObject>>(self, Reminder("mo_VoiceTarget"));
    return target ? AI_ActorCodeToObject(target->Get()) : nullptr;
}
} // namespace

// The list's lines up to its last non-zero entry; a zero entry before it
// keeps its line number and plays nothing.
int32_t VoiceListHolder_Register()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    const int32_t* key = Var<int32_t>(self, Holder("mi_VoiceListKey"));
    auto* events = Var<uint32_t>(self, Holder("mk_VoiceEvents"), LEV_C_VoiceListEntries - 1);
    if (!key || !events)
        return AI_C_Code_CompiledEnd;
    events = Var<uint32_t>(self, Holder("mk_VoiceEvents"));
    if (OBJ_tdst_GameObject* companion = AI_AIGetMainActor(1); companion && *key >= 0 && *key < CompanionListsEnd)
        fn_SetCompanionVoiceList(companion, *key);
    int32_t count = LEV_C_VoiceListEntries;
    while (count > 0 && events[count - 1] == 0)
        count--;
    if (count > 0)
        AI_SNDAddVoiceList(self, *key, count, events);
    return AI_C_Code_CompiledEnd;
}

int32_t VoiceListHolder_Remove()
{
    if (const int32_t* key = Var<int32_t>(AI_gpst_CurrentGameObject, Holder("mi_VoiceListKey")))
        AI_SNDRemoveVoiceList(*key);
    return AI_C_Code_CompiledEnd;
}

int32_t IdleVoiceReminder_Init()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    int32_t* active = Var<int32_t>(self, Reminder("mi_Active"));
    float* last = Var<float>(self, Reminder("mf_LastTime"));
    if (!active || !last)
        return AI_C_Code_CompiledEnd;
    *active = 0;
    *last = 0.0f;
    AI_AITrackSet(0, AI_pst_FunctionOfKey(Level_C_Key_IdleVoiceReminder_Messages));
    AI_MSGAddMessageBox(self);
    return AI_C_Code_CompiledEnd;
}

int32_t IdleVoiceReminder_SetTarget()
{
    if (auto* target = Var<Ptr32<OBJ_tdst_GameObject>>(AI_gpst_CurrentGameObject, Reminder("mo_VoiceTarget")))
        *target = AI_AIGetMainActor(0);
    return AI_C_Code_CompiledEnd;
}

// A second activation while active neither replays the start line nor
// restarts the interval.
int32_t IdleVoiceReminder_Messages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    int32_t* active = Var<int32_t>(self, Reminder("mi_Active"));
    const uint32_t* start = Var<uint32_t>(self, Reminder("mk_StartVoice"));
    if (!active || !start)
        return AI_C_Code_CompiledEnd;
    while (AI_MSGGetCount(self) > 0)
    {
        const AI_tdst_Message m = *AI_MSGPop(self);
        if (Activation(m))
        {
            if (*active == 0)
            {
                AI_SNDPlay(Target(self), VoiceGroup, *start);
                AI_AITrackSet(4, AI_pst_FunctionOfKey(Level_C_Key_IdleVoiceReminder_Repeat));
            }
            *active = 1;
        }
        else if (Deactivation(m))
        {
            *active = 0;
            AI_AITrackStop(4);
        }
    }
    return AI_C_Code_CompiledEnd;
}

// The first pass after activation, or after the hero moved, only starts
// the interval; the reminder plays once more than 5 s have passed.
int32_t IdleVoiceReminder_Repeat()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    float* last = Var<float>(self, Reminder("mf_LastTime"));
    const uint32_t* repeat = Var<uint32_t>(self, Reminder("mk_RepeatVoice"));
    const char* choice = GameFlow_pc_ObjectVar(SCR_pst_ObjectOfKey(HeroKey), HeroMoveChoiceOffset, sizeof(int32_t));
    if (!last || !repeat || !choice)
        return AI_C_Code_CompiledEnd;
    if (*reinterpret_cast<const int32_t*>(choice) != 0)
    {
        *last = 0.0f;
        return AI_C_Code_CompiledEnd;
    }
    const float now = AI_TIMEGetTime();
    if (*last == 0.0f)
        *last = now;
    else if (*last + RepeatSeconds < now)
    {
        AI_SNDPlay(Target(self), VoiceGroup, *repeat);
        *last = now;
    }
    return AI_C_Code_CompiledEnd;
}
