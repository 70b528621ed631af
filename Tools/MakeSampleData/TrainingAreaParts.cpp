/*
 * Builds the scripted objects that the yard's areas share, as plain data handed back by value.
 * YardVolume lays down a blank volume, and the relay, sector and voice holder builders each start
 * from it, then fill in variables by name through YardSet and hook up their callback, track and
 * function keys. A sector's messages reach an area through a relay, which holds the area as its
 * target and the event number as its parameter.
 */
#include "TrainingAreaParts.h"

#include "LevelKeys.h"
#include "LevelToolVars.h"
#include "SampleSound.h"
#include "ScriptVarsWriter.h"
#include "SectorKeys.h"
#include "SectorVars.h"
#include "TrainingEventRelay.h"

#include <utility>

// Callback slots start as six zeros, so callers may assign slots 4 and 5 by index.
fix::TrainingScript YardVolume(uint32_t key, fix::VarsFile vars, std::array<float, 3> centre, std::array<float, 3> half)
{
    fix::TrainingScript s;
    s.ObjectKey = key;
    s.Vars = std::move(vars);
    s.Vars.WithCallbacks = true;
    s.Vars.CallbackKeys = {0, 0, 0, 0, 0, 0};
    s.Volume = true;
    s.Centre = centre;
    s.Half = half;
    return s;
}

// Writes only words the variable already has: an unknown name or an index past its end changes
// nothing, silently.
void YardSet(fix::VarsFile& vars, const char* name, uint32_t word, size_t i)
{
    for (fix::VarFile& v : vars.Vars)
        if (v.Name == name && i < v.Words.size())
            v.Words[i] = word;
}

// A point along the yard's west side, out of the way in.
std::array<float, 3> WestSide(float y)
{
    return {-6.0f, y, fix::kTrainingFloorZ + 0.5f};
}

fix::TrainingScript Relay(uint32_t key, uint32_t target, int32_t param, float y)
{
    fix::TrainingScript relay = YardVolume(key, fix::VarsFileOf(TrainingEventRelay_Vars), WestSide(y));
    YardSet(relay.Vars, "mo_Target", target);
    YardSet(relay.Vars, "mi_Param", static_cast<uint32_t>(param));
    relay.Vars.CallbackKeys[5] = YardAreaInit;
    relay.Vars.TrackKeys[0] = Level_C_Key_TrainingEventRelay_Messages;
    relay.FunctionKeys = {YardAreaInit, Level_C_Key_TrainingEventRelay_Messages};
    return relay;
}

fix::TrainingScript YardSector(uint32_t key, std::array<float, 3> centre, std::initializer_list<YardTarget> targets,
                               std::array<float, 3> half)
{
    fix::TrainingScript sector = YardVolume(key, fix::VarsFileOf(Sector_Vars), centre, half);
    sector.FunctionKeys = SCR_OfcKeys(Sector_KeyList());
    sector.ModelKey = Sector_C_Model;
    sector.Vars.CallbackKeys = {0, 0, 0, 0, Sector_C_Key_Sector_InitState, Sector_C_Key_Sector_Init};
    // Settings go into a second copy of the table, kept as instance variables; the sector's own
    // Vars keep the table's values.
    fix::VarsFile own = fix::VarsFileOf(Sector_Vars);
    YardSet(own, "mi_SwitchedOn", 1);
    YardSet(own, "mi_ActionKind", uint32_t(Sector_C_KindPerTarget));
    YardSet(own, "mi_Event", 0xFFFFFFFFu);
    // The owner key follows from the sector's: 0x100 gives 0x10F.
    YardSet(own, "mk_OwnerKey", key + 0xF);
    size_t i = 0;
    bool leaves = false;
    for (const YardTarget& t : targets)
    {
        // Index i ties a target to its two kinds across the three arrays.
        YardSet(own, "mo_Targets", t.Relay, i);
        YardSet(own, "mi_EnterKinds", static_cast<uint32_t>(t.Enter), i);
        YardSet(own, "mi_LeaveKinds", static_cast<uint32_t>(t.Leave), i);
        leaves = leaves || t.Leave != 0;
        i++;
    }
    // One target with a nonzero leave kind enables leaving for the whole sector.
    YardSet(own, "mi_LeaveEnabled", leaves ? 1 : 0);
    YardSet(own, "mi_ActorFilter", 2); // not the companion
    sector.InstanceVars = std::move(own);
    return sector;
}

fix::TrainingScript Voices(uint32_t key, int32_t list, std::initializer_list<uint32_t> lines, float y)
{
    fix::TrainingScript voices = YardVolume(key, fix::VarsFileOf(VoiceListHolder_Vars), WestSide(y));
    YardSet(voices.Vars, "mi_VoiceListKey", static_cast<uint32_t>(list));
    // Lines are indices: {0, 2} fills words 0 and 2 and leaves word 1 alone.
    for (uint32_t line : lines)
        YardSet(voices.Vars, "mk_VoiceEvents", fix::kSampleVoice, line);
    voices.Vars.CallbackKeys[4] = Level_C_Key_VoiceListHolder_Register;
    voices.FunctionKeys = {Level_C_Key_VoiceListHolder_Register, Level_C_Key_VoiceListHolder_Remove};
    return voices;
}
