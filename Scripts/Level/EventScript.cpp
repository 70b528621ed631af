// The area event scripts' engine: message dispatch, the per-frame update,
// enter and leave, and the save record under the owner key.
#include "EventScript.h"

#include "AIcontext.h"
#include "AreaProcs.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_objcreate.h"
#include "AIfunctions_objhier.h"
#include "AIinterp.h"
#include "AIlog.h"
#include "AItime.h"
#include "ActorManager.h"
#include "CompanionProcs.h"
#include "GameFlowManagers.h"
#include "IOManager.h"
#include "ObjectVars.h"
#include "OwnerKeyState.h"
#include "Ptr32.h"
#include "SCRguard.h"
#include "SCRresolve.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr uint32_t SectorManagerKey = 0x080003e2;
// This offset and the two after it are byte positions in the game state object's variables,
// reached through StateInt; they do not index the instance's own buffer.
constexpr uint32_t SectorSwitchOffset = 260;
constexpr uint32_t LinkSwitchOffset = 280;
constexpr uint32_t AreaNumberOffset = 232;

// This and the two accessors after it add a byte offset with no check. The buffer must come from
// VarsOf, which proves it long enough, and the offset must not be LEV_C_NoVar.
int32_t& Int(char* v, uint32_t offset)
{
    return *reinterpret_cast<int32_t*>(v + offset);
}
float& Float(char* v, uint32_t offset)
{
    return *reinterpret_cast<float*>(v + offset);
}
// An object slot takes four bytes, the size LayoutEnd counts for it and the step LEV_ListOffsets
// uses between list entries.
Ptr32<OBJ_tdst_GameObject>& Obj(char* v, uint32_t offset)
{
    return *reinterpret_cast<Ptr32<OBJ_tdst_GameObject>*>(v + offset);
}

// The game state's int at the offset; null without the object or its buffer.
int32_t* StateInt(uint32_t offset)
{
    return reinterpret_cast<int32_t*>(GameFlow_pc_ObjectVar(SCR_pst_ObjectOfKey(GameFlow_C_GameStateKey), offset, 4));
}

bool StateOn(uint32_t offset)
{
    const int32_t* p = StateInt(offset);
    // A game state that can't be reached counts as off, so enter and leave then skip the sector
    // and link calls.
    return p && *p != 0;
}

void Store(char* v, uint32_t offset, OBJ_tdst_GameObject* o)
{
    // An absent variable is skipped, since its offset would land far outside the buffer. A null
    // object is still written, so an old reference does not linger.
    if (offset != LEV_C_NoVar)
        Obj(v, offset) = o;
}

// Whether the instance's gate lets event messages through now.
bool GateOpen(const LEV_tdst_EventLayout& l)
{
    if (l.i_GateBit < 0)
        return true;
    // Starts at 0 so that the gate reads as closed if the test leaves the flag unwritten.
    int32_t flag = 0;
    fn_bTestActorManagerFlag(SCR_pst_ObjectOfKey(Actor_C_ManagerKey), &flag, l.i_GateBit);
    return flag != 0;
}

// The opener run message finds the gate closed and its run bit clear: it
// opens the gate before it is handled.
void OpenGate(const LEV_tdst_EventLayout& l, const char* v, const AI_tdst_Message& m)
{
    // The parameter is compared whole, block base included: with base 300 and opener run 5, 305
    // opens the gate. The run bit is set in LEV_i_EventMessages after the body, so once the opener
    // has run, a gate that closes again is not reopened by a repeat of the message.
    if (l.i_GateOpenerRun < 0 || m.i_Type != C_Msg_EventRun.i_Type || m.i_Id != C_Msg_EventRun.i_Id ||
        m.i_Param != l.i_Base + l.i_GateOpenerRun || GateOpen(l) || LEV_ul_FlagBit(v, l.st_Run, l.i_GateOpenerRun))
        return;
    EmptyRoutine("%s : run %d opens the gate", l.sz_Model, l.i_GateOpenerRun);
    OBJ_tdst_GameObject* manager = SCR_pst_ObjectOfKey(Actor_C_ManagerKey);
    fn_SetActorManagerFlag(manager, l.i_GateBit, 1);
    if (l.i_GateOpenClears >= 0)
        fn_SetActorManagerFlag(manager, l.i_GateOpenClears, 0);
}

uint32_t End(uint32_t offset, uint32_t bytes = 4)
{
    // An absent variable must count as 0 bytes: adding 4 to LEV_C_NoVar would wrap round to 3. A
    // word at offset 196 gives 200.
    return offset == LEV_C_NoVar ? 0 : offset + bytes;
}

// The bytes the layout reaches in a buffer.
uint32_t LayoutEnd(const LEV_tdst_EventLayout& l)
{
    uint32_t end = 0;
    // Keeps the largest end seen, so the order in which the offsets are visited does not matter.
    auto reach = [&](uint32_t offset) { end = End(offset) > end ? End(offset) : end; };
    // st_Step is not measured here, because the engine itself neither reads nor writes it. A new
    // offset that the engine uses directly on the buffer has to be added to this function, or
    // VarsOf will accept a buffer too short for it.
    for (const LEV_tdst_Flags* f : {&l.st_On, &l.st_Done, &l.st_Run, &l.st_OnWait, &l.st_RunWait})
    {
        reach(f->ul_Low);
        reach(f->ul_High);
    }
    for (uint32_t offset :
         {l.ul_Owner, l.ul_Hero, l.ul_Companion, l.ul_ResumePending, l.ul_Store, l.ul_RunValue, l.ul_RunValue2})
        reach(offset);
    for (uint32_t i = 0; i < l.ul_SavedCount; i++)
        reach(l.pst_Saved[i].ul_Offset);
    for (uint32_t i = 0; i < l.ul_StoreSavedCount; i++)
        reach(l.pst_StoreSaved[i].ul_Offset);
    for (uint32_t i = 0; i < l.ul_SpotCount; i++)
        reach(l.pul_Spots[i]);
    return end;
}

// The instance's buffer when it holds every variable of the layout; a
// variables file that does not match the model gives null (nothing runs).
char* VarsOf(AI_tdst_Instance* in, const LEV_tdst_EventLayout& l)
{
    const AI_tdst_Vars* vars = in && in->pst_Model ? in->pst_Model->pst_Vars.Get() : nullptr;
    // If the layout's last word is at offset 196, a buffer of 199 bytes is refused and one of 200
    // is accepted. This one test is what lets the rest of the engine use the layout's offsets
    // unchecked.
    if (!vars || !in->pc_VarsBuffer || vars->ul_BufferSize < LayoutEnd(l))
        return nullptr;
    return in->pc_VarsBuffer.Get();
}

// The run message's two value words, kept as raw bits when the first is
// not 0.0 (a message without values leaves the last ones in place).
void KeepRunValues(char* v, const LEV_tdst_EventLayout& l, const AI_tdst_Message& m)
{
    // The first value decides for both words: with 0.0 and 7.0 nothing is stored, while with 7.0
    // and 0.0 both are, the second as zero.
    if (l.ul_RunValue == LEV_C_NoVar || m.f_ValueA == 0.0f)
        return;
    // Copying the bytes keeps the bit pattern unchanged, so a body may read the word back as
    // another type.
    std::memcpy(v + l.ul_RunValue, &m.f_ValueA, sizeof m.f_ValueA);
    if (l.ul_RunValue2 != LEV_C_NoVar)
        std::memcpy(v + l.ul_RunValue2, &m.f_ValueB, sizeof m.f_ValueB);
}

void Run(LEV_tdpfn_Body body, OBJ_tdst_GameObject* self)
{
    // Bodies are optional, so a table entry may leave out the ones it does not need.
    if (body)
        body(self);
}
} // namespace

// With base 300 and count 40, parameter 305 gives event 5 and 339 gives 39, while 340 and 400 give
// -1. With base 0 the parameter is the event number itself.
int32_t LEV_i_EventOf(const LEV_tdst_EventLayout& layout, int32_t parameter, int32_t count)
{
    // Negative numbers are refused outright: they would reach a negative shift.
    if (parameter == -1 || parameter < layout.i_Base || parameter > layout.i_Base + LEV_C_EventsPerBlock - 1)
        return -1;
    const int32_t n = parameter - layout.i_Base;
    // The second limit holds even if a layout's count is larger, because a flag array has two
    // words of 32 bits.
    return n >= 0 && n < count && n < LEV_C_MostEvents ? n : -1;
}

// Event 37 is bit 5 of the high word, so the result is 32 when it is set. The result is a mask and
// not 0 or 1: test it against zero. An absent word reads as clear.
uint32_t LEV_ul_FlagBit(const char* vars, const LEV_tdst_Flags& flags, int32_t n)
{
    if (n < 0 || n >= LEV_C_MostEvents)
        return 0;
    const uint32_t offset = n < 32 ? flags.ul_Low : flags.ul_High;
    if (offset == LEV_C_NoVar)
        return 0;
    uint32_t word = 0;
    std::memcpy(&word, vars + offset, sizeof word);
    return word & (1u << (n % 32));
}

void LEV_SetFlagBit(char* vars, const LEV_tdst_Flags& flags, int32_t n, bool set)
{
    if (n < 0 || n >= LEV_C_MostEvents)
        return;
    const uint32_t offset = n < 32 ? flags.ul_Low : flags.ul_High;
    // Without the word the change is dropped silently. An instance with events from 32 up but no
    // high done word would therefore take every switch-on of those events as the first.
    if (offset == LEV_C_NoVar)
        return;
    uint32_t word = 0;
    std::memcpy(&word, vars + offset, sizeof word);
    word = set ? word | (1u << (n % 32)) : word & ~(1u << (n % 32));
    std::memcpy(vars + offset, &word, sizeof word);
}

// Unlike LEV_ul_FlagBit, this starts from the object and looks the word up through LEV_pi_Var, so
// event bodies can call it without holding a checked buffer.
bool LEV_b_Flag(OBJ_tdst_GameObject* self, const LEV_tdst_Flags& flags, int32_t n)
{
    if (n < 0 || n >= LEV_C_MostEvents)
        return false;
    const uint32_t offset = n < 32 ? flags.ul_Low : flags.ul_High;
    const int32_t* word = offset == LEV_C_NoVar ? nullptr : LEV_pi_Var(self, offset);
    return word && (static_cast<uint32_t>(*word) & (1u << (n % 32)));
}

OBJ_tdst_GameObject* LEV_pst_LayoutObject(OBJ_tdst_GameObject* self, uint32_t offset)
{
    return offset == LEV_C_NoVar ? nullptr : LEV_pst_VarObject(self, offset);
}

namespace
{
// The switch of event n on the object whose checked buffer is v.
void Switch(OBJ_tdst_GameObject* self, const char* v, const LEV_tdst_EventScript& script, int32_t n, bool on)
{
    const LEV_tdst_EventLayout& l = *script.pst_Layout;
    // LEV_SwitchEvent passes its number straight in, without LEV_i_EventOf, so the range has to be
    // checked here before the table is indexed.
    if (!script.pst_OnOff || n < 0 || n >= l.i_OnCount)
        return;
    const LEV_tdst_OnOffBodies& b = script.pst_OnOff[n];
    if (!on)
    {
        if (!b.pfn_Off)
            EmptyRoutine("%s : event %d has nothing to do when switched off", l.sz_Model, n);
        // A switch-off ends here; pfn_Every belongs to switch-ons alone.
        Run(b.pfn_Off, self);
        return;
    }
    // The done bit must still be as it was before this switch-on. For event 3 the first message
    // finds it clear and runs First then Every; the caller sets the bit afterwards, and the next
    // message runs Again then Every.
    if (!LEV_ul_FlagBit(v, l.st_Done, n))
        Run(b.pfn_First, self);
    else
    {
        EmptyRoutine("%s : event %d switched on again", l.sz_Model, n);
        Run(b.pfn_Again, self);
    }
    Run(b.pfn_Every, self);
}

void RunOf(OBJ_tdst_GameObject* self, const LEV_tdst_EventScript& script, int32_t n)
{
    // As in Switch, the number may come unchecked from a caller, and an instance may have no run
    // table at all.
    if (script.pst_Run && n >= 0 && n < script.pst_Layout->i_RunCount)
        Run(script.pst_Run[n].pfn_Run, self);
}
} // namespace

// Takes an event number, not a message parameter, and runs the bodies without asking the gate. It
// leaves the on and done bits alone, so two calls in a row both run First unless something else
// sets the done bit.
void LEV_SwitchEvent(OBJ_tdst_GameObject* object, const LEV_tdst_EventScript& script, int32_t n, int32_t on)
{
    SCR_tdst_ProcGuard guard(object);
    if (const char* v = VarsOf(guard.pst_Instance, *script.pst_Layout))
        Switch(guard.pst_Object, v, script, n, on != 0);
}

// Like LEV_SwitchEvent, this runs the body and nothing more: the run bit is not set and no run
// values are kept.
void LEV_RunEvent(OBJ_tdst_GameObject* object, const LEV_tdst_EventScript& script, int32_t n)
{
    SCR_tdst_ProcGuard guard(object);
    // The buffer itself is not needed here; the test keeps a body from running on variables that
    // do not fit the layout.
    if (VarsOf(guard.pst_Instance, *script.pst_Layout))
        RunOf(guard.pst_Object, script, n);
}

namespace
{
// Where a record's words go: the attached record of the object itself, or
// the store object's record through the store procedures.
struct Words
{
    // For the object's own record, WithRecord must have attached it before any of these calls. For
    // a store, the store procedures attach its record again on each call.
    OBJ_tdst_GameObject* pst_Object;
    bool b_Store;

    void SetInt(int32_t i, int32_t value) const
    {
        if (b_Store)
            fn_SetStoreValue(pst_Object, i, value);
        else
            IO_b_OwnerSetWord(pst_Object, i, value);
    }
    void SetFloat(int32_t i, float value) const
    {
        if (b_Store)
            fn_SetStoreFloatValue(pst_Object, i, value);
        else
            IO_b_OwnerSetFloatWord(pst_Object, i, value);
    }
    // A store without a key or record yields 0, and LoadWords passes the variable itself as the
    // target, so such a load clears the variable.
    void GetInt(int32_t i, int32_t* out) const
    {
        if (b_Store)
            fn_GetStoreValue(pst_Object, out, i);
        else
            IO_b_OwnerGetWord(pst_Object, i, out);
    }
    bool GetFloat(int32_t i, float* out) const
    {
        if (!b_Store)
            return IO_b_OwnerGetFloatWord(pst_Object, i, out);
        // Reports success every time, because the store procedure turns a missing word into 0.0,
        // which LoadWords takes as an unset timer. For the object's own record a failed read
        // returns false and the variable keeps its value.
        fn_GetStoreFloatValue(pst_Object, out, i);
        return true;
    }
};

// Each word of the save record, in order: flag words as they stand, timers
// as the time still to run (0 stays 0), so a wait survives a reload.
void SaveWords(const Words& to, char* v, const LEV_tdst_SavedWord* saved, uint32_t count)
{
    // The clock is read once, so all timers in the record are measured from the same moment.
    const float now = AI_TIMEGetTime();
    for (uint32_t i = 0; i < count; i++)
    {
        const LEV_tdst_SavedWord& w = saved[i];
        const float stamp = Float(v, w.ul_Offset);
        // A stamp of 130 saved at clock 100 is written as 30, and a load at clock 500 makes it
        // 530. A stamp already past, such as 90, is written as -10 and comes back as 490, still 10
        // behind the clock.
        if (w.b_Timer)
            to.SetFloat(static_cast<int32_t>(i), stamp != 0.0f ? stamp - now : 0.0f);
        else
            to.SetInt(static_cast<int32_t>(i), Int(v, w.ul_Offset));
    }
}

// Word i of the record belongs to entry i of the table, with no name or tag to tell them apart.
// Reordering, inserting or removing entries, or changing b_Timer, makes existing records load into
// the wrong variables or with the wrong meaning.
void LoadWords(const Words& from, char* v, const LEV_tdst_SavedWord* saved, uint32_t count, const char* model)
{
    const float now = AI_TIMEGetTime();
    for (uint32_t i = 0; i < count; i++)
    {
        const LEV_tdst_SavedWord& w = saved[i];
        float left = 0.0f;
        if (!w.b_Timer)
            from.GetInt(static_cast<int32_t>(i), &Int(v, w.ul_Offset));
        else if (from.GetFloat(static_cast<int32_t>(i), &left))
        {
            // A damaged word (not a number, or endless) starts no wait.
            if (!std::isfinite(left))
            {
                EmptyRoutine("%s : saved timer %u is damaged and reads as unset", model, i);
                left = 0.0f;
            }
            // The sign tells the two record forms apart. A positive word is taken as a stamp and
            // capped at the clock: with the clock at 50, 20 stays 20 and 800 becomes 50. A
            // negative word is a time difference and takes the branch below, so -10 becomes 40.
            if (w.b_LoadsStamp && left > 0.0f)
                Float(v, w.ul_Offset) = left < now ? left : now;
            else
                Float(v, w.ul_Offset) = left != 0.0f ? left + now : 0.0f;
        }
    }
}

OBJ_tdst_GameObject* StoreOf(char* v, const LEV_tdst_EventLayout& l)
{
    // The variable may hold an actor code instead of a plain reference, hence the lookup before
    // use.
    return l.ul_Store == LEV_C_NoVar ? nullptr : AI_ActorCodeToObject(Obj(v, l.ul_Store).Get());
}

// Runs the step on the object's record under its owner key, attached for
// a save (created when missing) or for a load (never created); then on the
// store object's record, whatever the own key.
void WithRecord(OBJ_tdst_GameObject* object, const LEV_tdst_EventScript& script, bool save)
{
    SCR_tdst_ProcGuard guard(object);
    const LEV_tdst_EventLayout& l = *script.pst_Layout;
    // Loads and saves both stop here when the variables do not fit the layout, so neither the own
    // record nor the store's is touched.
    char* v = VarsOf(guard.pst_Instance, l);
    if (!v)
        return;
    OBJ_tdst_GameObject* self = guard.pst_Object;
    // Without an owner variable, or with no key in it, the object's own record is skipped, but the
    // store's words below are still handled.
    const int32_t owner = l.ul_Owner == LEV_C_NoVar ? IO_C_NoOwnerKey : Int(v, l.ul_Owner);
    if (owner != IO_C_NoOwnerKey)
    {
        // When there is no record to attach, the object's own variables keep the values they
        // already have.
        if (!save && IO_b_OwnerAttachForLoad(self, owner))
            LoadWords({self, false}, v, l.pst_Saved, l.ul_SavedCount, l.sz_Model);
        else if (save && IO_b_OwnerAttachForSave(self, owner))
        {
            // Runs before the words are copied, so what it changes in the variables goes into the
            // record. It is skipped when the object has no key or its record can't be attached,
            // even if store words are saved afterwards.
            Run(script.pfn_MarkPending, self);
            SaveWords({self, false}, v, l.pst_Saved, l.ul_SavedCount);
        }
    }
    // Leaves before the store is looked up, so an instance that keeps no words there is not
    // reported as lacking a store.
    if (l.ul_StoreSavedCount == 0)
        return;
    OBJ_tdst_GameObject* store = StoreOf(v, l);
    if (!store)
    {
        // The words kept in the store are lost with a save without it.
        static bool reported = false;
        if (save && !reported)
            EmptyRoutine("%s : no store object, the words it keeps are not saved", l.sz_Model);
        // The flag is shared by all models, so the report appears at most once, for the first save
        // that lacks its store. A load does not use it up.
        reported = reported || save;
        return;
    }
    if (save)
        SaveWords({store, true}, v, l.pst_StoreSaved, l.ul_StoreSavedCount);
    else
        LoadWords({store, true}, v, l.pst_StoreSaved, l.ul_StoreSavedCount, l.sz_Model);
}

// The store's record attached for a save or a load; false without a key.
bool AttachStore(OBJ_tdst_GameObject* store, bool save)
{
    // The store's key is read from its variable at offset 0, so that variable has to stay first in
    // the store's model.
    const int32_t key = IO_i_OwnerKey(store, 0);
    if (key == IO_C_NoOwnerKey)
        return false;
    return save ? IO_b_OwnerAttachForSave(store, key) : IO_b_OwnerAttachForLoad(store, key);
}
} // namespace

void fn_SetStoreValue(OBJ_tdst_GameObject* store, int32_t n, int32_t value)
{
    SCR_tdst_ProcGuard guard(store);
    // The record is attached anew for each word, so a caller needs no preparation. Without a key
    // the value is dropped and the caller is not told.
    if (guard && AttachStore(guard.pst_Object, true))
        IO_b_OwnerSetWord(guard.pst_Object, n, value);
}

void fn_SetStoreFloatValue(OBJ_tdst_GameObject* store, int32_t n, float value)
{
    SCR_tdst_ProcGuard guard(store);
    if (guard && AttachStore(guard.pst_Object, true))
        IO_b_OwnerSetFloatWord(guard.pst_Object, n, value);
}

void fn_GetStoreValue(OBJ_tdst_GameObject* store, int32_t* out, int32_t n)
{
    SCR_tdst_ProcGuard guard(store);
    *out = 0;
    // The value is already 0 for a missing object, key or record. It is set to 0 again when the
    // read itself fails, in case that call has written to it.
    if (guard && AttachStore(guard.pst_Object, false) && !IO_b_OwnerGetWord(guard.pst_Object, n, out))
        *out = 0;
}

void fn_GetStoreFloatValue(OBJ_tdst_GameObject* store, float* out, int32_t n)
{
    SCR_tdst_ProcGuard guard(store);
    *out = 0.0f;
    // Same rule as for the int: each way of failing ends in 0.0, so a caller can't tell a missing
    // word from a stored zero.
    if (guard && AttachStore(guard.pst_Object, false) && !IO_b_OwnerGetFloatWord(guard.pst_Object, n, out))
        *out = 0.0f;
}

// Works on the object given, which need not be the current one, since WithRecord enters that
// object's context itself.
void LEV_SaveEventState(OBJ_tdst_GameObject* object, const LEV_tdst_EventScript& script)
{
    WithRecord(object, script, true);
}

void LEV_LoadEventState(OBJ_tdst_GameObject* object, const LEV_tdst_EventScript& script)
{
    WithRecord(object, script, false);
}

int32_t LEV_i_EventMessages(const LEV_tdst_EventScript& script)
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    const LEV_tdst_EventLayout& l = *script.pst_Layout;
    char* v = VarsOf(AI_gpst_CurrentInstance, l);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    // Done before the resume body and the messages, so that bodies run in this pass find the
    // present companion.
    if (l.b_RefreshCompanion)
        Store(v, l.ul_Companion, AI_AIGetMainActor(1));
    // The resume body comes before any message of this pass and still sees the word nonzero. The
    // word is cleared afterwards even if the script has no resume body.
    if (l.ul_ResumePending != LEV_C_NoVar && Int(v, l.ul_ResumePending))
    {
        Run(script.pfn_Resume, self);
        Int(v, l.ul_ResumePending) = 0;
    }
    while (AI_MSGGetCount(self) > 0)
    {
        // The message is copied, so the code below does not depend on the popped entry staying
        // intact while bodies run.
        const AI_tdst_Message m = *AI_MSGPop(self);
        // Tested ahead of the gate, so a closed gate does not stop a save.
        if (m.i_Type == C_Msg_SaveState.i_Type && m.i_Id == C_Msg_SaveState.i_Id)
        {
            LEV_SaveEventState(self, script);
            continue;
        }
        // Has to come before the gate test below, or the message meant to open the gate would be
        // dropped by it.
        OpenGate(l, v, m);
        if (m.i_Type != C_Msg_EventOn.i_Type || !GateOpen(l))
            continue;
        if (m.i_Id == C_Msg_EventOn.i_Id || (m.i_Id == C_Msg_EventOff.i_Id && l.b_TakesOff))
        {
            const int32_t n = LEV_i_EventOf(l, m.i_Param, l.i_OnCount);
            // A number outside this instance's block or count is passed over without a report, and
            // no bit changes.
            if (n < 0)
                continue;
            const bool on = m.i_Id == C_Msg_EventOn.i_Id;
            if (on)
                EmptyRoutine("%s : event %d on", l.sz_Model, n);
            // The bits change after the body: a body sees the state from before this message.
            Switch(self, v, script, n, on);
            // The on bit follows the last message, while the done bit is set here and not cleared
            // by a switch-off. On then off for event 4 leaves mask 16 clear in st_On and set in
            // st_Done. Both are recorded even when the event has no bodies.
            LEV_SetFlagBit(v, l.st_On, n, on);
            if (on)
                LEV_SetFlagBit(v, l.st_Done, n, true);
        }
        else if (m.i_Id == C_Msg_EventRun.i_Id)
        {
            const int32_t n = LEV_i_EventOf(l, m.i_Param, l.i_RunCount);
            if (n < 0)
                continue;
            // Stored before the body runs, so the body can read the values that came with its own
            // message.
            KeepRunValues(v, l, m);
            RunOf(self, script, n);
            // Set after the body, which can thus tell a first run from a repeat. OpenGate tests
            // the same bit for later messages.
            LEV_SetFlagBit(v, l.st_Run, n, true);
        }
    }
    return AI_C_Code_CompiledEnd;
}

int32_t LEV_i_EventUpdate(const LEV_tdst_EventScript& script)
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    const LEV_tdst_EventLayout& l = *script.pst_Layout;
    char* v = VarsOf(AI_gpst_CurrentInstance, l);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    for (int32_t n = 0; script.pst_OnOff && n < l.i_OnCount; n++)
    {
        const LEV_tdst_OnOffBodies& b = script.pst_OnOff[n];
        // The engine reads the wait bits but does not set or clear them; that is left to the
        // bodies. Each is read just before its turn, so a body that clears the bit of a later
        // event stops that event's update in the same pass.
        if (!b.pfn_Update || !LEV_ul_FlagBit(v, l.st_OnWait, n))
            continue;
        const bool on = LEV_ul_FlagBit(v, l.st_On, n) != 0;
        // The wait bit stays set while the event is off, so the updates go on by themselves once
        // it is switched on again.
        if (b.e_UpdateForm == LEV_C_UpdateWhileOn && !on)
            continue;
        if (b.e_UpdateForm == LEV_C_UpdateReported && on)
            EmptyRoutine("%s : event %d polled while on", l.sz_Model, n);
        b.pfn_Update(self);
    }
    // Run updates follow all on/off updates and have no update form: the wait bit alone decides.
    for (int32_t n = 0; script.pst_Run && n < l.i_RunCount; n++)
        if (script.pst_Run[n].pfn_Update && LEV_ul_FlagBit(v, l.st_RunWait, n))
            script.pst_Run[n].pfn_Update(self);
    return AI_C_Code_CompiledEnd;
}

int32_t LEV_i_EventEnter(const LEV_tdst_EventScript& script)
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    const LEV_tdst_EventLayout& l = *script.pst_Layout;
    char* v = VarsOf(AI_gpst_CurrentInstance, l);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    if (int32_t* area = StateInt(AreaNumberOffset); area && l.i_AreaNumber >= 0)
        *area = l.i_AreaNumber;
    Store(v, l.ul_Hero, AI_AIGetMainActor(0));
    Store(v, l.ul_Companion, AI_AIGetMainActor(1));
    // The switch is read here and again at leave, not remembered, so it should not change while
    // the area is active or the two calls will not pair up.
    if (l.b_JoinsSectors && StateOn(SectorSwitchOffset))
        fn_AddSectorObject(SCR_pst_ObjectOfKey(SectorManagerKey), self);
    if (l.b_LinksIOManager && StateOn(LinkSwitchOffset))
        fn_LinkObject(SCR_pst_ObjectOfKey(IO_C_ManagerKey), self);
    if (l.b_SetsGlobalFlag)
        fn_SetGlobalFlags(SCR_pst_ObjectOfKey(GameFlow_C_GlobalKey), 1, 0);
    // The store outlives the area's world.
    if (OBJ_tdst_GameObject* store = StoreOf(v, l))
        AI_OBJMoveToDefaultWorld(store);
    // Comes last, once the hero and companion are stored and the store has been moved, so the load
    // works on an instance that is otherwise set up.
    LEV_LoadEventState(self, script);
    return AI_C_Code_CompiledEnd;
}

int32_t LEV_i_EventLeave(const LEV_tdst_EventScript& script)
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    const LEV_tdst_EventLayout& l = *script.pst_Layout;
    char* v = VarsOf(AI_gpst_CurrentInstance, l);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    if (l.b_JoinsSectors && StateOn(SectorSwitchOffset))
        fn_RemoveSectorObject(SCR_pst_ObjectOfKey(SectorManagerKey), self);
    if (l.b_LinksIOManager && StateOn(LinkSwitchOffset))
        fn_UnlinkObject(SCR_pst_ObjectOfKey(IO_C_ManagerKey), self);
    // Must stay ahead of the destruction of the store below, since the words kept there are
    // written through that object.
    LEV_SaveEventState(self, script);
    // Fetched afresh whatever b_RefreshCompanion says, so the spots are forgotten by the present
    // companion. Without one, the loop does not run.
    OBJ_tdst_GameObject* companion = AI_AIGetMainActor(1);
    Store(v, l.ul_Companion, companion);
    // Empty list entries are skipped; the rest of the list is still handled.
    for (uint32_t k = 0; companion && k < l.ul_SpotCount; k++)
        if (OBJ_tdst_GameObject* spot = AI_ActorCodeToObject(Obj(v, l.pul_Spots[k]).Get()))
            fn_ForgetObject(companion, spot);
    // When a store exists, the result of its destruction becomes this routine's result in place of
    // the usual end code.
    if (OBJ_tdst_GameObject* store = StoreOf(v, l))
        return AI_OBJDestroy(store);
    return AI_C_Code_CompiledEnd;
}

// Writes the same record as the save message and the leave routine, but leaves queued messages
// where they are.
int32_t LEV_i_EventSaveNow(const LEV_tdst_EventScript& script)
{
    LEV_SaveEventState(AI_gpst_CurrentGameObject, script);
    return AI_C_Code_CompiledEnd;
}

int32_t fn_EnableMessageReceiveP100()
{
    // Without a current object nothing is set up, and the routine still ends normally.
    if (OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject)
    {
        AI_MSGAddMessageBox(self);
        AI_AISetExecOrder(self, 100);
    }
    return AI_C_Code_CompiledEnd;
}
