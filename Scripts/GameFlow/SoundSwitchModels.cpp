// Small sound and switch models of the level data: sound players started by
// a message or a track, a two-way music switcher, a sound switch whose state
// survives in a factory record, an integer table, the return world key and
// routines that do nothing.
#include "AIcompiled.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_fact.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_snd.h"
#include "AIlog.h"
#include "FlowModelsKeys.h"
#include "FlowModelsVars.h"
#include "GameFlowPrivate.h"
#include "OBJstruct.h"

#include <utility>

namespace
{
using Object = OBJ_tdst_GameObject;

// Type 2 serves two models: with id 206 it plays the sound list, with other ids it drives the
// music switcher. Type 7 with id 1 makes the sound switch store its state, and type 111 is
// accepted whatever its id.
constexpr int32_t MsgEvent = 2;
constexpr int32_t MsgSoundsId = 206;
constexpr int32_t MsgSave = 7;
constexpr int32_t MsgSaveId = 1;
constexpr int32_t MsgReduced = 111;
constexpr int32_t FactInteger = 0x20;
constexpr int32_t SetUpOrder = 30;
constexpr int32_t ExtFlagReceive = 0x4000;
constexpr uint32_t CheckedModel = 0x320007af;
constexpr uint32_t ReturnWorldKey = 0x0e00016c;
constexpr int32_t MusicGroup = 0;

template <uint32_t N> int32_t& Var(char* v, const SCR_tdst_Var (&vars)[N], std::string_view name, uint32_t i = 0)
{
    // A reference into the variable buffer, so callers both read and store through it.
    return *SCR_pVar<int32_t>(v, SCR_Var(vars, name), i);
}

// Plays each set sound of the list in its group; unset ones are skipped.
template <uint32_t N> void PlayList(Object* o, char* v, const SCR_tdst_Var (&vars)[N], uint32_t count)
{
    // The two arrays run side by side: sound 2 plays in group 2's value. The count must therefore
    // fit both of them.
    for (uint32_t i = 0; i < count; i++)
        if (const int32_t sound = Var(v, vars, "mk_Sounds", i))
            AI_SNDPlay(o, Var(v, vars, "mi_Groups", i), static_cast<uint32_t>(sound));
}

int32_t& SW(char* v, std::string_view name)
{
    return Var(v, SoundSwitch_Vars, name);
}

// A filter packs a message type in its low 16 bits and an id in its high 16: 0x00CE0002 means type
// 2, id 206.
int32_t FilterType(int32_t filter)
{
    return filter & 0xFFFF;
}

bool FilterTakes(int32_t filter, const AI_tdst_Message& m)
{
    // Shifted as unsigned, so a filter with its top bit set gives an id from 0x8000 to 0xFFFF and
    // not a negative one. Id 0 in the filter takes any id.
    const int32_t id = static_cast<int32_t>(static_cast<uint32_t>(filter) >> 16);
    return id == 0 || id == m.i_Id;
}

// The switch's state from the record of its key; none is created.
void ReadSwitch(Object* o, char* v)
{
    const int32_t key = SW(v, "mk_Factory");
    // The key must be set, the record found and its integer flag present, tested in that order. If
    // one fails, mb_State keeps the value it had. Any stored number but 0 reads as 1.
    if (key != -1 && AI_FACTAttachSaved(o, static_cast<uint32_t>(key)) && AI_FACTTestFlags(o, FactInteger))
        SW(v, "mb_State") = AI_FACTGetInteger(o) != 0;
}

// Unlike ReadSwitch, this creates the record when there is none. A key of -1 means the switch
// keeps no state, and nothing is written.
void WriteSwitch(Object* o, char* v)
{
    const int32_t key = SW(v, "mk_Factory");
    if (key == -1)
        return;
    AI_FACTAttachOrCreate(o, static_cast<uint32_t>(key));
    AI_FACTSetInteger(o, SW(v, "mb_State"));
}

void PlaySwitchSound(Object* o, char* v, const char* sound)
{
    // A sound of 0 is unset and plays nothing.
    if (const int32_t event = SW(v, sound))
        AI_SNDPlay(o, SW(v, "mi_Group"), static_cast<uint32_t>(event));
}

int32_t& MS(char* v, std::string_view name)
{
    return Var(v, MusicSwitcher_Vars, name);
}

// Ends a loop: its end sound plays when it plays and has one.
void EndLoop(Object* o, char* v, const char* playing, const char* end)
{
    // The mark is cleared together with playing the end sound; a loop without an end sound keeps
    // its mark.
    if (MS(v, playing) && MS(v, end))
    {
        AI_SNDPlay(o, MusicGroup, static_cast<uint32_t>(MS(v, end)));
        MS(v, playing) = 0;
    }
}

// Starts a loop again from its start sound, even while it plays.
void StartLoop(Object* o, char* v, const char* playing, const char* start)
{
    // An unset start sound changes neither the music nor the mark.
    if (MS(v, start))
    {
        AI_SNDPlay(o, MusicGroup, static_cast<uint32_t>(MS(v, start)));
        MS(v, playing) = 1;
    }
}

// The integer table: runs of values from a first offset, 4 bytes apart.
struct Run
{
    // A byte offset in the variable buffer, not an index in the table.
    uint32_t ul_First;
    std::initializer_list<int32_t> Values;
};
} // namespace

// Empties the message box on each run. Every matching message plays the list, so two of them play
// it twice; the rest are dropped.
int32_t SmallFlow_SoundsOnMessage()
{
    Object* o = AI_gpst_CurrentGameObject;
    char* v = GF_pc_CurrentVars();
    if (!o || !v)
        return AI_C_Code_CompiledEnd;
    while (AI_MSGGetCount(o) > 0)
    {
        // Copied as soon as it is popped, so the handling does not depend on the box's own
        // storage. The count test above makes sure there is one to pop.
        const AI_tdst_Message m = *AI_MSGPop(o);
        if (m.i_Type == MsgEvent && m.i_Id == MsgSoundsId)
            PlayList(o, v, SoundsOnMessage_Vars, 4);
    }
    return AI_C_Code_CompiledEnd;
}

// Leaves the world key in the game state as a request; the change of world itself is not made
// here.
int32_t SmallFlow_ReturnWorld()
{
    if (char* s = GF_pc_StateVars())
        GF_INT(s, StateVar, "mi_RequestedMap") = static_cast<int32_t>(ReturnWorldKey);
    return AI_C_Code_CompiledEnd;
}

// Writes fixed values over the table each time it runs. The runs follow one another except at
// offsets 372, 376 and 404, whose entries keep what they hold.
int32_t SmallFlow_IntegerTable()
{
    char* v = GF_pc_CurrentVars();
    if (!v)
        return AI_C_Code_CompiledEnd;
    static const Run Runs[] = {
        {72, {9, 19, 19, 19, 25, 18, 20, 50, 20, 20, 19, 50, 50}},
        {124, {23, 31, 30, 41, 40, 35, 25, 30, 20, 20, 20, 20, 35, 41, 50}},
        {184, {10, 11, 10, 20, 30, 10, 11, 12, 10, 9, 10, 10, 10, 10}},
        {240, {9, 11, 10, 11, 10, 20, 9, 21, 10, 21}},
        {280, {10, 10, 10, 10, 10, 10, 10}},
        {308, {11, 9, 10, 18}},
        {324, {10, 10, 10, 10, 10, 10, 10, 10}},
        {356, {20, 9, 10, 10}},
        {380, {32, 33, 25, 26, 20, 21}},
        {408, {55, 35, 10, 10, 20, 20, 20}},
    };
    const SCR_tdst_Var& table = IntegerTable_Vars[0];
    for (const Run& run : Runs)
    {
        // Turns a byte offset into an element index. The first run covers 13 elements, 52 bytes,
        // from 72, so the run at 124 begins 13 elements later. An offset below the table's own
        // would wrap around.
        uint32_t i = (run.ul_First - table.ul_Offset) / 4;
        for (int32_t value : run.Values)
            *SCR_pVar<int32_t>(v, table, i++) = value;
    }
    return AI_C_Code_CompiledEnd;
}

int32_t SmallFlow_Nothing()
{
    return AI_C_Code_CompiledEnd;
}

int32_t SmallFlow_Idle()
{
    return AI_C_Code_CompiledEnd;
}

// Writes a log line when the object has the model and changes nothing.
int32_t SmallFlow_ModelCheck()
{
    char* v = GF_pc_CurrentVars();
    if (!v)
        return AI_C_Code_CompiledEnd;
    Object* checked = *SCR_pVar<Ptr32<Object>>(v, ModelCheck_Vars[0]);
    if (checked && AI_AIHasModel(checked, SCR_pst_ModelOfKey(CheckedModel)))
        EmptyRoutine("SmallFlowModels: object has the checked model");
    return AI_C_Code_CompiledEnd;
}

// Reads the stored state before anything else, so that sound A starts again when the switch was
// left on. Track 0 then goes to the message routine.
int32_t SoundSwitch_Start()
{
    Object* o = AI_gpst_CurrentGameObject;
    char* v = GF_pc_CurrentVars();
    if (!o || !v)
        return AI_C_Code_CompiledEnd;
    ReadSwitch(o, v);
    if (SW(v, "mb_State"))
        PlaySwitchSound(o, v, "mk_SoundA");
    AI_AITrackSet(0, AI_pst_FunctionOfKey(FlowModels_C_Key_SoundSwitch_Messages));
    return AI_C_Code_CompiledEnd;
}

// Plays a sound according to the present state: A while it is 0, B while it is not. The state
// itself is not changed here. A save message is looked at after both filters, so it counts when
// its type belongs to neither.
int32_t SoundSwitch_Messages()
{
    Object* o = AI_gpst_CurrentGameObject;
    char* v = GF_pc_CurrentVars();
    if (!o || !v)
        return AI_C_Code_CompiledEnd;
    while (AI_MSGGetCount(o) > 0)
    {
        const AI_tdst_Message m = *AI_MSGPop(o);
        const int32_t a = SW(v, "mi_FilterA");
        const int32_t b = SW(v, "mi_FilterB");
        if (m.i_Type == FilterType(a))
        {
            if (FilterTakes(a, m) && !SW(v, "mb_State"))
                PlaySwitchSound(o, v, "mk_SoundA");
        }
        else if (m.i_Type == FilterType(b))
        {
            // Sound B plays when B itself is set.
            if (FilterTakes(b, m) && SW(v, "mb_State"))
                PlaySwitchSound(o, v, "mk_SoundB");
        }
        else if (m.i_Type == MsgSave && m.i_Id == MsgSaveId)
            WriteSwitch(o, v);
    }
    return AI_C_Code_CompiledEnd;
}

// Does the same write as the save message, without needing one.
int32_t SoundSwitch_Save()
{
    Object* o = AI_gpst_CurrentGameObject;
    if (char* v = GF_pc_CurrentVars(); o && v)
        WriteSwitch(o, v);
    return AI_C_Code_CompiledEnd;
}

int32_t SmallFlow_OneShotSounds()
{
    Object* o = AI_gpst_CurrentGameObject;
    if (char* v = GF_pc_CurrentVars(); o && v)
        PlayList(o, v, OneShotSounds_Vars, 5);
    // Stopping the track keeps the list from playing again; this happens even when there was
    // nothing to play.
    AI_AITrackStop(2);
    return AI_C_Code_CompiledEnd;
}

int32_t SmallFlow_SetUp()
{
    if (Object* o = AI_gpst_CurrentGameObject)
    {
        AI_AISetExecOrder(o, SetUpOrder);
        AI_OBJSetIdentityFlags(o, 0, OBJ_C_IdentityFlag_Msg);
    }
    return AI_C_Code_CompiledEnd;
}

int32_t SmallFlow_SetExtFlag()
{
    if (Object* o = AI_gpst_CurrentGameObject)
        AI_OBJSetExtFlagsA(o, ExtFlagReceive, 0);
    return AI_C_Code_CompiledEnd;
}

// Keeps one playing mark for each of the two loops. All waiting messages are handled in one run,
// so the last command decides which loop goes on.
int32_t MusicSwitcher_Messages()
{
    Object* o = AI_gpst_CurrentGameObject;
    char* v = GF_pc_CurrentVars();
    if (!o || !v)
        return AI_C_Code_CompiledEnd;
    while (AI_MSGGetCount(o) > 0)
    {
        const AI_tdst_Message m = *AI_MSGPop(o);
        // The mark is set here, and the type test below then skips the message, as 111 is not 2.
        if (m.i_Type == MsgReduced)
            MS(v, "mb_Reduced") = 1;
        if (m.i_Type != MsgEvent)
            continue;
        switch (m.i_Id)
        {
        case MusicSwitcher_C_ToA:
            // B's end sound goes out before A's start sound, both in the same music group. When B
            // is not marked as playing, only A starts.
            EndLoop(o, v, "mb_PlayingB", "mk_EndB");
            StartLoop(o, v, "mb_PlayingA", "mk_StartA");
            break;
        case MusicSwitcher_C_ToB:
            EndLoop(o, v, "mb_PlayingA", "mk_EndA");
            StartLoop(o, v, "mb_PlayingB", "mk_StartB");
            break;
        case MusicSwitcher_C_EndBoth:
            EndLoop(o, v, "mb_PlayingA", "mk_EndA");
            EndLoop(o, v, "mb_PlayingB", "mk_EndB");
            break;
        default:
            break;
        }
    }
    return AI_C_Code_CompiledEnd;
}
