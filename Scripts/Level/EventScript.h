// The area event scripts: one engine that every instance model runs with its
// own layout (base, event counts, flag-word offsets, save order, gate) and
// its own table of event bodies. The instance's table routines are one-line
// calls of the engine with the instance's description.
#pragma once

#include "SCRvars.h"

#include <array>
#include <cstdint>
#include <string_view>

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
    // The progress flags the bodies keep (the engine leaves them alone).
    LEV_tdst_Flags st_Step;
    uint32_t ul_Owner = LEV_C_NoVar;
    uint32_t ul_Hero = LEV_C_NoVar;
    uint32_t ul_Companion = LEV_C_NoVar;
    // Nonzero: the message routine runs the resume body once and clears it.
    uint32_t ul_ResumePending = LEV_C_NoVar;
    // Bit of the Actor_Manager's flag word without which event messages are
    // taken and dropped; -1 for an instance without a gate.
    int32_t i_GateBit = -1;
    // The run event that opens the closed gate when its run bit is clear
    // (sets the gate bit, clears i_GateOpenClears), then runs as any run
    // event; -1 for none.
    int32_t i_GateOpenerRun = -1;
    int32_t i_GateOpenClears = -1;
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
    // An instance with more words than one record holds keeps the rest in
    // the record of a store object (its own key is its first variable): the
    // store is moved to the default world at enter, its words saved and
    // loaded with the own ones, and it is destroyed at leave.
    uint32_t ul_Store = LEV_C_NoVar;
    const LEV_tdst_SavedWord* pst_StoreSaved = nullptr;
    uint32_t ul_StoreSavedCount = 0;
};

// The offsets of n object references in a row from the first: an
// instance's object list.
template <uint32_t N> consteval std::array<uint32_t, N> LEV_ListOffsets(uint32_t first)
{
    std::array<uint32_t, N> offsets{};
    for (uint32_t k = 0; k < N; k++)
        offsets[k] = first + 4 * k;
    return offsets;
}

// The offset of the variable of the name; LEV_C_NoVar when the table has
// none.
template <uint32_t N> constexpr uint32_t LEV_ul_OffsetOr(const SCR_tdst_Var (&vars)[N], std::string_view name)
{
    for (const SCR_tdst_Var& v : vars)
        if (v.sz_Name == name)
            return v.ul_Offset;
    return LEV_C_NoVar;
}

// The layout of an instance whose variables carry the usual names: the
// flags mi_OnBits, mi_DoneBits, mi_RunBits, mi_OnWaitBits, mi_RunWaitBits
// and mi_StepBits (each with its ...High word where it has one), mk_owner,
// mo_Hero, mo_Companion and mi_ResumePending; the instance sets the rest.
template <uint32_t N>
constexpr LEV_tdst_EventLayout LEV_st_AreaLayout(const SCR_tdst_Var (&vars)[N], const char* model, int32_t base,
                                                 int32_t onCount, int32_t runCount)
{
    auto flags = [&](std::string_view low, std::string_view high) {
        return LEV_tdst_Flags{LEV_ul_OffsetOr(vars, low), LEV_ul_OffsetOr(vars, high)};
    };
    LEV_tdst_EventLayout l{};
    l.sz_Model = model;
    l.i_Base = base;
    l.i_OnCount = onCount;
    l.i_RunCount = runCount;
    l.st_On = flags("mi_OnBits", "mi_OnBitsHigh");
    l.st_Done = flags("mi_DoneBits", "mi_DoneBitsHigh");
    l.st_Run = flags("mi_RunBits", "mi_RunBitsHigh");
    l.st_OnWait = flags("mi_OnWaitBits", "mi_OnWaitBitsHigh");
    l.st_RunWait = flags("mi_RunWaitBits", "mi_RunWaitBitsHigh");
    l.st_Step = flags("mi_StepBits", "mi_StepBitsHigh");
    l.ul_Owner = LEV_ul_OffsetOr(vars, "mk_owner");
    l.ul_Hero = LEV_ul_OffsetOr(vars, "mo_Hero");
    l.ul_Companion = LEV_ul_OffsetOr(vars, "mo_Companion");
    l.ul_ResumePending = LEV_ul_OffsetOr(vars, "mi_ResumePending");
    return l;
}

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

// Bit n of a flag array in the object's variables; false outside them.
bool LEV_b_Flag(OBJ_tdst_GameObject* self, const LEV_tdst_Flags& flags, int32_t n);
// The object reference at the offset, actor codes resolved; null when unset.
OBJ_tdst_GameObject* LEV_pst_LayoutObject(OBJ_tdst_GameObject* self, uint32_t offset);

// An instance's readers of its own variables, made from its layout:
// CompanionOf, HeroOf, Spot (object list entry k), and Ran, IsOn, Step and
// Done (bit n of the run, on, progress and ever-on flags).
#define LEV_AREA_READERS(Layout)                                                                                       \
    [[maybe_unused]] inline OBJ_tdst_GameObject* CompanionOf(OBJ_tdst_GameObject* self)                                \
    {                                                                                                                  \
        return LEV_pst_LayoutObject(self, (Layout).ul_Companion);                                                      \
    }                                                                                                                  \
    [[maybe_unused]] inline OBJ_tdst_GameObject* HeroOf(OBJ_tdst_GameObject* self)                                     \
    {                                                                                                                  \
        return LEV_pst_LayoutObject(self, (Layout).ul_Hero);                                                           \
    }                                                                                                                  \
    [[maybe_unused]] inline OBJ_tdst_GameObject* Spot(OBJ_tdst_GameObject* self, uint32_t k)                           \
    {                                                                                                                  \
        return k < (Layout).ul_SpotCount ? LEV_pst_LayoutObject(self, (Layout).pul_Spots[k]) : nullptr;                \
    }                                                                                                                  \
    [[maybe_unused]] inline bool Ran(OBJ_tdst_GameObject* self, int32_t n)                                             \
    {                                                                                                                  \
        return LEV_b_Flag(self, (Layout).st_Run, n);                                                                   \
    }                                                                                                                  \
    [[maybe_unused]] inline bool IsOn(OBJ_tdst_GameObject* self, int32_t n)                                            \
    {                                                                                                                  \
        return LEV_b_Flag(self, (Layout).st_On, n);                                                                    \
    }                                                                                                                  \
    [[maybe_unused]] inline bool Step(OBJ_tdst_GameObject* self, int32_t n)                                            \
    {                                                                                                                  \
        return LEV_b_Flag(self, (Layout).st_Step, n);                                                                  \
    }                                                                                                                  \
    [[maybe_unused]] inline bool Done(OBJ_tdst_GameObject* self, int32_t n)                                            \
    {                                                                                                                  \
        return LEV_b_Flag(self, (Layout).st_Done, n);                                                                  \
    }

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

// The store object's record: word n written (the record created when
// missing) while the store's own key is set; read as 0 without a key or a
// record. Each runs in the store object's context.
void fn_SetStoreValue(OBJ_tdst_GameObject* store, int32_t n, int32_t value);
void fn_SetStoreFloatValue(OBJ_tdst_GameObject* store, int32_t n, float value);
void fn_GetStoreValue(OBJ_tdst_GameObject* store, int32_t* out, int32_t n);
void fn_GetStoreFloatValue(OBJ_tdst_GameObject* store, float* out, int32_t n);

// The procedures and table routines every instance has, made from its
// script description: fn_Ev<Id>Switch, Run, Save and Restore, and the
// message, update and leave routines <Model>_Messages, _Update and _Remove.
#define LEV_EVENT_SCRIPT_ROUTINES(Id, Model, Script)                                                                   \
    void fn_Ev##Id##Switch(OBJ_tdst_GameObject* object, int32_t n, int32_t on)                                         \
    {                                                                                                                  \
        LEV_SwitchEvent(object, Script, n, on);                                                                        \
    }                                                                                                                  \
    void fn_Ev##Id##Run(OBJ_tdst_GameObject* object, int32_t n)                                                        \
    {                                                                                                                  \
        LEV_RunEvent(object, Script, n);                                                                               \
    }                                                                                                                  \
    void fn_Ev##Id##Save(OBJ_tdst_GameObject* object)                                                                  \
    {                                                                                                                  \
        LEV_SaveEventState(object, Script);                                                                            \
    }                                                                                                                  \
    void fn_Ev##Id##Restore(OBJ_tdst_GameObject* object)                                                               \
    {                                                                                                                  \
        LEV_LoadEventState(object, Script);                                                                            \
    }                                                                                                                  \
    int32_t Model##_Messages()                                                                                         \
    {                                                                                                                  \
        return LEV_i_EventMessages(Script);                                                                            \
    }                                                                                                                  \
    int32_t Model##_Update()                                                                                           \
    {                                                                                                                  \
        return LEV_i_EventUpdate(Script);                                                                              \
    }                                                                                                                  \
    int32_t Model##_Remove()                                                                                           \
    {                                                                                                                  \
        return LEV_i_EventLeave(Script);                                                                               \
    }

// The enter and save routines of an instance that does nothing more there:
// <Model>_Register and <Model>_SaveNow.
#define LEV_EVENT_SCRIPT_ENTER_AND_SAVE(Model, Script)                                                                 \
    int32_t Model##_Register()                                                                                         \
    {                                                                                                                  \
        return LEV_i_EventEnter(Script);                                                                               \
    }                                                                                                                  \
    int32_t Model##_SaveNow()                                                                                          \
    {                                                                                                                  \
        return LEV_i_EventSaveNow(Script);                                                                             \
    }

// The init shared by every event object: a message box and execution
// order 100.
int32_t fn_EnableMessageReceiveP100();
