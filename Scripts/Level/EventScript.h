// The area event scripts: one engine that every instance model runs with its
// own layout (base, event counts, flag-word offsets, save order, gate) and
// its own table of event bodies. The instance's table routines are one-line
// calls of the engine with the instance's description.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

enum : uint32_t
{
    LEV_C_NoVar = 0xFFFFFFFFu,
};

enum : int32_t
{
    LEV_C_EventsPerBlock = 100,
    LEV_C_MostEvents = 64,
};

// A flag array: one word for events 0-31, a second word (anywhere) for
// 32-63. LEV_C_NoVar for an absent word.
struct LEV_tdst_Flags
{
    uint32_t ul_Low = LEV_C_NoVar;
    uint32_t ul_High = LEV_C_NoVar;
};

// One word of the save record: a flag word, or a timer saved as the time
// left (a script-clock stamp; 0 stays 0).
struct LEV_tdst_SavedWord
{
    uint32_t ul_Offset;
    bool b_Timer = false;
    // Records written before timers were kept as time left hold the stamp
    // itself (a positive clock value): read as a stamp, never in the future.
    bool b_LoadsStamp = false;
};

// How the update routine looks at the on bit before an update body.
enum LEV_tde_UpdateForm : uint8_t
{
    LEV_C_UpdateAlways,   // the body runs whether or not the event is on
    LEV_C_UpdateWhileOn,  // the body runs only while the event is on
    LEV_C_UpdateReported, // a report when it is on, then the body
};

struct LEV_tdst_EventLayout
{
    const char* sz_Model;
    int32_t i_Base;     // a multiple of 100; 0: the parameter is the event number
    int32_t i_OnCount;  // on/off events 0 .. count - 1
    int32_t i_RunCount; // run events 0 .. count - 1
    LEV_tdst_Flags st_On, st_Done, st_Run, st_OnWait, st_RunWait;
    uint32_t ul_Owner = LEV_C_NoVar;
    uint32_t ul_Hero = LEV_C_NoVar;
    uint32_t ul_Companion = LEV_C_NoVar;
    // Nonzero: the message routine runs the resume body once and clears it.
    uint32_t ul_ResumePending = LEV_C_NoVar;
    // Bit of the Actor_Manager's flag word without which event messages are
    // taken and dropped; -1 for an instance without a gate.
    int32_t i_GateBit = -1;
    // Written to the game state's area number at enter; -1: not written.
    int32_t i_AreaNumber = -1;
    bool b_SetsGlobalFlag = false;
    // Whether enter and leave join the Sector_Manager and link with the
    // IO_Manager (each as the game state asks).
    bool b_JoinsSectors = true;
    bool b_LinksIOManager = true;
    bool b_RefreshCompanion = true;                // the message routine stores main actor 1
    // Whether switch-off messages are taken.
    bool b_TakesOff = true;
    // Where a run message's two value words go (raw bits) when its first
    // value, read as a float, is not 0.0; LEV_C_NoVar: not kept.
    uint32_t ul_RunValue = LEV_C_NoVar;
    uint32_t ul_RunValue2 = LEV_C_NoVar;
    const LEV_tdst_SavedWord* pst_Saved = nullptr; // in record order: word i
    uint32_t ul_SavedCount = 0;
    const uint32_t* pul_Spots = nullptr; // objects the companion forgets at leave
    uint32_t ul_SpotCount = 0;
};

using LEV_tdpfn_Body = void (*)(OBJ_tdst_GameObject* self);

// The bodies of one on/off event; each optional. First runs at a switch-on
// while the ever-on bit is clear, Again while it is set, Every at each
// switch-on after First/Again.
struct LEV_tdst_OnOffBodies
{
    LEV_tdpfn_Body pfn_First = nullptr;
    LEV_tdpfn_Body pfn_Again = nullptr;
    LEV_tdpfn_Body pfn_Every = nullptr;
    LEV_tdpfn_Body pfn_Off = nullptr;
    LEV_tdpfn_Body pfn_Update = nullptr; // while the event's update bit is set
    LEV_tde_UpdateForm e_UpdateForm = LEV_C_UpdateAlways;
};

struct LEV_tdst_RunBodies
{
    LEV_tdpfn_Body pfn_Run = nullptr;
    LEV_tdpfn_Body pfn_Update = nullptr; // while the run-update bit is set
};

struct LEV_tdst_EventScript
{
    const LEV_tdst_EventLayout* pst_Layout;
    const LEV_tdst_OnOffBodies* pst_OnOff;    // i_OnCount entries (or null)
    const LEV_tdst_RunBodies* pst_Run;        // i_RunCount entries (or null)
    LEV_tdpfn_Body pfn_MarkPending = nullptr; // the save fix-up, run before a save
    LEV_tdpfn_Body pfn_Resume = nullptr;      // the first-pass resume
};

// The event number a parameter addresses in the block, or -1 when the
// instance does not take it (outside the block, -1, negative, or beyond
// the count).
int32_t LEV_i_EventOf(const LEV_tdst_EventLayout& layout, int32_t parameter, int32_t count);

// Bit n of a flag array in the variables: the mask (bit value) when set.
uint32_t LEV_ul_FlagBit(const char* vars, const LEV_tdst_Flags& flags, int32_t n);
void LEV_SetFlagBit(char* vars, const LEV_tdst_Flags& flags, int32_t n, bool set);

// The table routines, on the current object.
int32_t LEV_i_EventMessages(const LEV_tdst_EventScript& script);
int32_t LEV_i_EventUpdate(const LEV_tdst_EventScript& script);
int32_t LEV_i_EventEnter(const LEV_tdst_EventScript& script);
int32_t LEV_i_EventLeave(const LEV_tdst_EventScript& script);
int32_t LEV_i_EventSaveNow(const LEV_tdst_EventScript& script);

// The procedures, on the given event object.
void LEV_SwitchEvent(OBJ_tdst_GameObject* object, const LEV_tdst_EventScript& script, int32_t n, int32_t on);
void LEV_RunEvent(OBJ_tdst_GameObject* object, const LEV_tdst_EventScript& script, int32_t n);
void LEV_SaveEventState(OBJ_tdst_GameObject* object, const LEV_tdst_EventScript& script);
void LEV_LoadEventState(OBJ_tdst_GameObject* object, const LEV_tdst_EventScript& script);

// The init shared by every event object: a message box and execution
// order 100.
int32_t fn_EnableMessageReceiveP100();
