// The per-frame script pass: every present scripted object of a world runs
// its five tracks, a father before its children; callbacks and the
// re-initialisation of instances.
#include "AImain.h"

#include "AIalloc.h"
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIdynfunc.h"
#include "AIfactory.h"
#include "AIinterpprivate.h"
#include "AIlinktable.h"
#include "AIobject.h"
#include "ENGloop.h"
#include "OBJstruct.h"
#include "OBJtables.h"
#include "WORstruct.h"
#include "WORworldlist.h"

#include <cstring>

// Drives a world's scripts from two sides. AI_MainCall walks the world's AI table and hands each
// eligible object's instance to AI_ExecuteInstance, which resumes each track at its saved node and
// stores where it stopped. AI_RunCallback runs handlers in the middle of that, so it saves the
// global interpreter state and puts it back afterwards. AI_ReinitInstance sets the tracks, waits
// and variables that the other two start from. All of them share the AI_gpst_ current and target
// globals, which must be set before a function runs.
uint8_t AI_gub_FrameCounter = 0;

namespace
{
constexpr uint16_t FlagB_NeedsDisplay = 0x0004;

// Null both for an object without extended data and for one that has no instance, so callers need
// a single test.
AI_tdst_Instance* InstanceOf(const OBJ_tdst_GameObject* o)
{
    return o->pst_Extended ? o->pst_Extended->pst_Ai.Get() : nullptr;
}

OBJ_tdst_GameObject* FatherOf(const OBJ_tdst_GameObject* o)
{
    const OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o);
    return h ? h->pst_Father.Get() : nullptr;
}

// The node a track starts from: -1 for a compiled routine.
Ptr32<AI_tdst_Node> StartNode(const AI_tdst_Function* f)
{
    if (!f)
        return nullptr;
    // A compiled routine wins even when the function also has nodes. The -1 is a marker, stored
    // raw because it is no address.
    if (AI_pfni_RoutineToRun(f))
        return Ptr32<AI_tdst_Node>::FromRaw(AI_C_TrackCompiled);
    return f->pst_Nodes;
}

void ClearTrackContext(int32_t track)
{
    AI_gul_SizeLocalStack = 0;
    AI_gst_ValueStack.ul_Depth = 0;
    AI_gst_ValueStack.ul_Bias = 0;
    // The parameter stack is cleared by AI_RunFunction.
    AI_gi_FunctionStackLevel = 0;
    AI_gul_LocalHighWater = 0;
    AI_gi_CurrentTrack = track;
}

// Target and current start out the same: a function acts on its own object until something changes
// the target.
void SetCurrent(OBJ_tdst_GameObject* o, AI_tdst_Instance* in)
{
    AI_gpst_CurrentGameObject = AI_gpst_TargetGameObject = o;
    AI_gpst_CurrentInstance = AI_gpst_TargetInstance = in;
}
} // namespace

int32_t AI_ExecuteInstance(AI_tdst_Instance* instance)
{
    if (!instance || !instance->pst_Model || instance->pst_Model->c_Suspended)
        return 1;
    AI_gpst_CurrentInstance = AI_gpst_TargetInstance = instance;
    for (int32_t t = 0; t < AI_C_NumTracks; t++)
    {
        // A reference, so the countdown persists between frames. With a wait of 0.05 and frames of
        // 0.02 the track is skipped at 0.03 and 0.01, then falls below zero, is clamped to 0 and
        // runs on the third frame.
        float& wait = instance->af_Wait[t];
        if (wait > 0.0f)
        {
            wait -= AI_gf_FrameTime;
            if (wait < 0.0f)
                wait = 0.0f;
            else if (wait > 0.0f)
                continue;
        }
        AI_tdst_Function* f = instance->apst_Tracks[t];
        if (!f)
            continue;
        // Only a track that runs starts from a clean context.
        ClearTrackContext(t);
        // The slot is passed by address. After Halt or Wait it is left alone, so the track resumes
        // from the node it holds.
        const uint32_t c = AI_RunFunction(f, &instance->apst_CurrentNode[t], 0, 0);
        if (c == AI_C_Code_Halt)
            break;
        // The track is read again rather than taken from f, since the function that just ran may
        // have changed it.
        if (c != AI_C_Code_Wait)
            instance->apst_CurrentNode[t] = StartNode(instance->apst_Tracks[t]);
        if (c == AI_C_Code_Stop)
            break;
        // The 0 makes AI_MainCall leave its loop, so objects later in the table do not run in this
        // pass. Stop ends only this instance's remaining tracks.
        if (c == AI_C_Code_EndPass)
            return 0;
        // Cancels the loop's increment, so the same track runs again at once, unless its wait is
        // now above zero.
        if (c == AI_C_Code_Restart)
            t--;
    }
    return 1;
}

int32_t AI_MainCall(WOR_tdst_World* world)
{
    AI_gub_FrameCounter++;
    AI_ProcessDelayedMessages();
    TAB_tdst_Table& table = world->st_AITable;
    const int32_t parity = world->l_AIParity;
    TAB_tdst_PairElem* pairs = reinterpret_cast<TAB_tdst_PairElem*>(table.p_Table.Get());
    // Freed entries leave holes among the live ones, so the walk covers both: 5 live and 2 free
    // entries make 7 to visit.
    const int32_t count = pairs ? static_cast<int32_t>(table.ul_NbElems + table.ul_NbFree) : 0;
    for (int32_t i = 0; i < count; i++)
    {
        if (TAB_IsFreeOrEmpty(pairs[i].ul_Ptr))
            continue;
        OBJ_tdst_GameObject* o = host::FromAddr32<OBJ_tdst_GameObject>(pairs[i].ul_Ptr);
        if (!(o->ul_StatusFlags & OBJ_C_StatusFlag_Present) || OBJ_IsPassDone(o, parity, OBJ_C_Mark_ScriptPass))
            continue;
        if (o->pst_Extended && (o->pst_Extended->uw_FlagsB & FlagB_NeedsDisplay) && o->uc_DisplayLevel == 0)
            continue;
        // A father runs before its children: the entry is visited again
        // after it.
        bool moved = false;
        // Climbs to the topmost ancestor reachable through fathers not yet done. For a child C
        // under B under A, the first visit runs A, the second runs B and the third runs C, all
        // from C's table entry.
        for (OBJ_tdst_GameObject* f = FatherOf(o); f && !OBJ_IsPassDone(f, parity, OBJ_C_Mark_ScriptPass);
             f = FatherOf(o))
        {
            o = f;
            moved = true;
        }
        if (moved)
            i--;
        // Marked before the instance test: a father without scripts must count as done too, or its
        // child's entry would climb to it again without end.
        OBJ_MarkPassDone(o, parity, OBJ_C_Mark_ScriptPass);
        AI_tdst_Instance* in = InstanceOf(o);
        if (!in)
            continue;
        if (!(o->ul_StatusFlags & OBJ_C_StatusFlag_Hidden) &&
            (o->ul_IdentityFlags & (OBJ_C_IdentityFlag_Visu | OBJ_C_IdentityFlag_Anims)) &&
            !(o->ul_StatusFlags & 0x10000))
            AI_UpdateObjectZone(o);
        AI_gpst_CurrentGameObject = AI_gpst_TargetGameObject = o;
        // The zone update above still happens for a deactivated object; only its tracks are held
        // back.
        if (!(o->ul_StatusFlags & OBJ_C_StatusFlag_Deactivated) && !AI_ExecuteInstance(in))
            break;
    }
    return ++world->l_AIParity;
}

// Runs the model's own handler for n first, then each listener registered for n.
int32_t AI_RunCallback(OBJ_tdst_GameObject* object, int32_t n)
{
    AI_tdst_Instance* in = object ? InstanceOf(object) : nullptr;
    if (!in || !in->pst_Model)
        return 0;
    AI_tdst_Vars* vars = in->pst_Model->pst_Vars;
    const uint32_t nbCallbacks = vars ? vars->ul_NbCallbacks : 0;
    if (nbCallbacks == 0 && in->ul_NbListeners == 0)
        return 0;
    auto handler = [&](int32_t k) -> AI_tdst_Function*
    {
        return (k >= 0 && static_cast<uint32_t>(k) < nbCallbacks && vars->ppst_Callbacks)
                   ? vars->ppst_Callbacks.Get()[k].Get()
                   : nullptr;
    };
    uint8_t& control = object->uc_ControlFlags;
    // Read before the flag can change below. Callbacks 4 and 5 are refused once it is set, while 6
    // on a deactivated object needs it set.
    const bool initialised = control & OBJ_C_ControlFlag_StartCallbacksDone;
    if (object->ul_StatusFlags & OBJ_C_StatusFlag_Deactivated)
    {
        if (n != 8 && !(n == 6 && initialised))
            return 0;
    }
    else if (n == 4 || n == 5)
    {
        if (initialised)
            return 0;
        bool set = n == 4;
        // Callback 4 closes the start phase by itself. Callback 5 closes it only when the model
        // has no handler for 4, listeners exist, and the first one for 4 or 5 is not for 4. With
        // listeners for 7, 4 and 5 in that order, 4 is met first, so the flag stays clear and
        // callback 4 can still run.
        if (n == 5 && !handler(4) && in->ul_NbListeners)
        {
            set = true;
            for (uint32_t l = 0; l < in->ul_NbListeners; l++)
            {
                const int32_t k = in->pst_Listeners.Get()[l].i_Callback;
                if (k == 4 || k == 5)
                {
                    set = k == 5;
                    break;
                }
            }
        }
        if (set)
            control |= OBJ_C_ControlFlag_StartCallbacksDone;
    }

    // The callback runs on top of whatever script is running.
    AI_tdst_Function* const savedFunction = AI_gpst_CurrentFunction;
    Ptr32<AI_tdst_Node>* const savedSlot = AI_gp_CurrentTrackNode;
    AI_tdst_Instance* const savedInstance = AI_gpst_CurrentInstance;
    AI_tdst_Instance* const savedTargetInstance = AI_gpst_TargetInstance;
    OBJ_tdst_GameObject* const savedObject = AI_gpst_CurrentGameObject;
    OBJ_tdst_GameObject* const savedTarget = AI_gpst_TargetGameObject;
    // The frame and the stack offset are also the base handed to each function run here, so it
    // works above the interrupted script's data.
    const uint32_t savedFrame = AI_gul_SizeLocalStack;
    const uint32_t savedOffset = AI_ul_ValueStackOffset();
    const uint32_t savedHighWater = AI_gul_LocalHighWater;

    auto run = [&](AI_tdst_Function* f, OBJ_tdst_GameObject* o, AI_tdst_Instance* oi)
    {
        SetCurrent(o, oi);
        AI_ClearParamStack();
        // A fresh slot per run: a callback starts at its first node each time and its position is
        // not kept.
        Ptr32<AI_tdst_Node> slot = f->pst_Nodes;
        AI_RunFunction(f, &slot, savedFrame, savedOffset);
        AI_gul_SizeLocalStack = savedFrame;
    };
    if (AI_tdst_Function* f = handler(n))
        run(f, object, in);
    for (uint32_t l = 0; l < in->ul_NbListeners; l++)
    {
        const AI_tdst_Listener& li = in->pst_Listeners.Get()[l];
        // A listener's function runs with the listener's object as current, not the object that
        // received the callback. Without an object, both current object and instance are null.
        if (li.i_Callback == n && li.pst_Function)
            run(li.pst_Function, li.pst_Object, li.pst_Object ? InstanceOf(li.pst_Object) : nullptr);
    }

    AI_gpst_CurrentFunction = savedFunction;
    AI_gp_CurrentTrackNode = savedSlot;
    AI_gpst_CurrentInstance = savedInstance;
    AI_gpst_TargetInstance = savedTargetInstance;
    AI_gpst_CurrentGameObject = savedObject;
    AI_gpst_TargetGameObject = savedTarget;
    AI_gul_SizeLocalStack = savedFrame;
    AI_SetValueStackOffset(savedOffset);
    AI_gul_LocalHighWater = savedHighWater;
    // Means that the tests above let the callback through, even if neither the model nor a
    // listener had a function for n.
    return 1;
}

int32_t AI_RunCallbackOnAllObjects(WOR_tdst_World* world, int32_t n)
{
    if (!ENG_gi_LoopRunning)
        return 0;
    TAB_tdst_PairElem* pairs = reinterpret_cast<TAB_tdst_PairElem*>(world->st_AITable.p_Table.Get());
    const uint32_t count = pairs ? world->st_AITable.ul_NbElems + world->st_AITable.ul_NbFree : 0;
    int32_t ran = 0;
    for (uint32_t i = 0; i < count; i++)
    {
        if (TAB_IsFreeOrEmpty(pairs[i].ul_Ptr))
            continue;
        OBJ_tdst_GameObject* o = host::FromAddr32<OBJ_tdst_GameObject>(pairs[i].ul_Ptr);
        if (o->ul_StatusFlags & OBJ_C_StatusFlag_Present)
            ran |= AI_RunCallback(o, n);
    }
    return ran;
}

// The all argument matters only for the universe instance, which keeps its tracks and listeners
// and otherwise restores only variables flagged for it. Other instances restore all of theirs.
void AI_ReinitInstance(AI_tdst_Instance* instance, int32_t all)
{
    if (!instance)
        return;
    AI_DetachFactoryRecord(instance);
    AI_tdst_Model* m = instance->pst_Model;
    const bool universe = instance == AI_gpst_UniverseInstance;
    AI_tdst_Vars* vars = m ? m->pst_Vars.Get() : nullptr;
    if (!universe)
    {
        for (int32_t t = 0; t < AI_C_NumTracks; t++)
        {
            AI_tdst_Function* f = vars ? vars->apst_Tracks[t].Get() : nullptr;
            instance->apst_Tracks[t] = f;
            // A function with nodes starts at the first one; without nodes, StartNode gives the
            // compiled marker or null.
            instance->apst_CurrentNode[t] =
                (f && !f->pst_Nodes) ? StartNode(f) : Ptr32<AI_tdst_Node>(f ? f->pst_Nodes : nullptr);
            instance->af_Wait[t] = 0.0f;
        }
        AI_Free(instance->pst_Listeners);
        instance->pst_Listeners = nullptr;
        instance->ul_NbListeners = 0;
    }
    if (!vars || !instance->pc_VarsBuffer)
        return;
    // The instance's own initial values come first, since they may hold what its variables file
    // saved; the model's are the fallback.
    const char* init = instance->pc_VarsBufferInit ? instance->pc_VarsBufferInit.Get() : vars->pc_BufferInit.Get();
    if (!init)
        return;
    const uint32_t size = vars->ul_BufferSize;
    for (uint32_t d = 0; d < vars->ul_NbDesc; d++)
    {
        const AI_tdst_VarDesc& desc = vars->pst_Desc.Get()[d];
        if (universe && !(desc.uw_Flags & AI_C_VarFlag_Reinit) && !all)
            continue;
        // Translation replaces type ids by table indices, so an id is converted only while the
        // model is untranslated.
        const uint32_t type = m->c_Translated ? desc.uw_Type : static_cast<uint32_t>(AI_w_IdToIndex(desc.uw_Type));
        // Dimension words precede the elements: one dimension and 10 elements of 4 bytes make 4 +
        // 40 = 44 bytes. A type outside the table counts as 4 bytes per element.
        const uint64_t bytes = uint64_t(AI_ul_Dimensions(desc.ul_CountWord)) * 4 +
                               uint64_t(AI_ul_Elements(desc.ul_CountWord)) *
                                   (type < AI_C_TypeIdx_Count ? AI_ul_TypeSize(static_cast<int32_t>(type)) : 4);
        // A variable past the buffer is copied as far as the buffer goes.
        if (desc.i_Offset < 0 || static_cast<uint32_t>(desc.i_Offset) >= size)
            continue;
        // Cannot wrap, as the offset was just checked to be below size. With size 100 and offset
        // 92, a 12-byte variable gets only 8 bytes copied.
        const uint64_t room = size - static_cast<uint32_t>(desc.i_Offset);
        std::memcpy(instance->pc_VarsBuffer.Get() + desc.i_Offset, init + desc.i_Offset, bytes < room ? bytes : room);
    }
}

// Empties the local, value and parameter stacks first, then restores every universe variable,
// flagged or not.
void AI_ReinitUniverseInstance()
{
    AI_gul_SizeLocalStack = 0;
    AI_SetValueStackOffset(0);
    AI_ClearParamStack();
    AI_ReinitInstance(AI_gpst_UniverseInstance, 1);
}
