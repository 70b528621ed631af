// Script control built-ins: tracks, nested execution, main actors, execution
// order, listeners, frame spreading and the vector constructor.
#include "AIfunctions_ai.h"

#include "AIalloc.h"
#include "AIcompiled.h"
#include "AIdynfunc.h"
#include "AIfunctions.h"
#include "AIfunctions_eval.h"
#include "AIfunctions_list.h"
#include "AImain.h"
#include "AIobject.h"
#include "OBJstruct.h"
#include "WORobjects.h"
#include "WORstruct.h"
#include "WORworldlist.h"

// Lets scripts switch the functions on an instance's tracks, run a function inside another, spread
// work over frames, and manage listeners, execution order and the two main actors held here. Each
// track has a function slot and a current-node slot, which are written together so that the node
// belongs to the function. Some track calls act on the target instance, which they use up, and
// others on the running instance and track. Calls that must alter the interpreter's flow return a
// code, which their evaluators pass on in place of the next node.
OBJ_tdst_GameObject* AI_gapst_MainActors[2] = {nullptr, nullptr};

namespace
{
// Executions nested in one another; deeper ones would only run out of stack.
constexpr int32_t MaxExecuteDepth = 32;
// Raised and lowered around AI_RunFunction in AI_AIExecute, so it is back at 0 once the outermost
// execution has returned.
int32_t s_i_ExecuteDepth = 0;

bool IsTrack(int32_t track)
{
    return track >= 0 && track < AI_C_NumTracks;
}

bool IsMainActor(int32_t index)
{
    return index == 0 || index == 1;
}

AI_tdst_Instance* InstanceOf(const OBJ_tdst_GameObject* o)
{
    return o && o->pst_Extended ? o->pst_Extended->pst_Ai.Get() : nullptr;
}

// Where a track starts the function: its first node, or -1 when only a
// compiled routine runs it.
Ptr32<AI_tdst_Node> StartOf(const AI_tdst_Function* f)
{
    if (!f)
        return nullptr;
    // Script nodes win over a compiled routine. The marker is returned only when there are no
    // nodes, compiled scripts are enabled and a routine exists; it is not an address and must not
    // be dereferenced.
    if (!f->pst_Nodes && AI_gul_CompiledScriptsEnable && f->pfni_Compiled)
        return Ptr32<AI_tdst_Node>::FromRaw(AI_C_TrackCompiled);
    return f->pst_Nodes;
}

void SetTrack(AI_tdst_Instance* in, int32_t track, AI_tdst_Function* f)
{
    // Setting the function a track already has changes nothing, so the track keeps its position
    // instead of starting over.
    if (!in || !IsTrack(track) || in->apst_Tracks[track].Get() == f)
        return;
    in->apst_Tracks[track] = f;
    in->apst_CurrentNode[track] = StartOf(f);
}

void StopTrack(AI_tdst_Instance* in, int32_t track)
{
    if (!in || !IsTrack(track))
        return;
    in->apst_Tracks[track] = nullptr;
    in->apst_CurrentNode[track] = nullptr;
}

AI_tdst_Instance* TakeTargetInstance()
{
    // Read before the reset, which ends the target's use. Callers take the instance before
    // checking the track number, so a bad number still uses up the target.
    AI_tdst_Instance* in = AI_gpst_TargetInstance;
    AI_ResetTarget();
    return in;
}

int32_t EveryNthFrame(const OBJ_tdst_GameObject* object, uint32_t n)
{
    // The address shifts each object's turn, so that objects need not all fire in the same frame.
    // At address 4096 the phase is 1024; with n = 5 that leaves 4, so the object fires when the
    // counter leaves 1.
    const uint32_t phase = object ? host::Addr32(object) / 4 : 0;
    return (AI_gub_FrameCounter + phase) % n == 0 ? 1 : 0;
}

AI_tdst_Function* AI_AITrackCurGet()
{
    AI_tdst_Instance* in = AI_gpst_CurrentInstance;
    return in && IsTrack(AI_gi_CurrentTrack) ? in->apst_Tracks[AI_gi_CurrentTrack].Get() : nullptr;
}

int32_t AI_AIGetExecOrder(OBJ_tdst_GameObject* object)
{
    return object && object->pst_Extended ? object->pst_Extended->uc_AiPrio : 127;
}

int32_t AI_AIGetCurrentTrack()
{
    return AI_gi_CurrentTrack;
}

void AI_AIReinitUniverse()
{
    AI_ReinitInstance(AI_gpst_UniverseInstance, 1);
}

void AI_AIReinit(OBJ_tdst_GameObject* object)
{
    AI_ReinitInstance(InstanceOf(object), 0);
}
} // namespace

MATH_tdst_Vector* AI_AIMakeVector(float x, float y, float z, MATH_tdst_Vector* out)
{
    *out = {x, y, z};
    return out;
}

int32_t AI_AIEveryOtherFrame(OBJ_tdst_GameObject* object)
{
    return EveryNthFrame(object, 2);
}

int32_t AI_AIEvery5Frames(OBJ_tdst_GameObject* object)
{
    return EveryNthFrame(object, 5);
}

int32_t AI_AIEvery11Frames(OBJ_tdst_GameObject* object)
{
    return EveryNthFrame(object, 11);
}

int32_t AI_AITrackIs(int32_t track, AI_tdst_Function* function)
{
    AI_tdst_Instance* in = TakeTargetInstance();
    // A null function matches an empty track, which makes this a test for a stopped one.
    return in && IsTrack(track) && in->apst_Tracks[track].Get() == function ? 1 : 0;
}

int32_t AI_AIExecute(AI_tdst_Function* function)
{
    // A refused run returns the same code as an ordinary finish, so the caller cannot tell them
    // apart.
    if (!function || host::Addr32(function) == Ptr32<AI_tdst_Function>::Invalid || s_i_ExecuteDepth >= MaxExecuteDepth)
        return AI_C_Code_CompiledEnd;
    AI_tdst_Function* const savedFunction = AI_gpst_CurrentFunction;
    Ptr32<AI_tdst_Node>* const savedSlot = AI_gp_CurrentTrackNode;
    const uint32_t savedFrame = AI_gul_SizeLocalStack;
    const uint32_t savedOffset = AI_ul_ValueStackOffset();
    // The function's locals go above the running function's.
    const uint32_t frame = savedFrame + (savedFunction ? savedFunction->ul_SizeLocal : 0);
    // The nested run gets its own node slot, leaving the track's position alone. The slot dies
    // with this call, so AI_gp_CurrentTrackNode must be restored before returning.
    Ptr32<AI_tdst_Node> slot = function->pst_Nodes;
    s_i_ExecuteDepth++;
    const uint32_t code = AI_RunFunction(function, &slot, frame, savedOffset);
    s_i_ExecuteDepth--;
    AI_gpst_CurrentFunction = savedFunction;
    AI_gp_CurrentTrackNode = savedSlot;
    AI_gul_SizeLocalStack = savedFrame;
    AI_SetValueStackOffset(savedOffset);
    // These four codes also concern the calling function, so they travel up through nested
    // executions; any other ends here as a normal finish.
    const bool passedUp = code == AI_C_Code_Stop || code == AI_C_Code_EndPass || code == AI_C_Code_ReturnTrack ||
                          code == AI_C_Code_Restart;
    return passedUp ? static_cast<int32_t>(code) : static_cast<int32_t>(AI_C_Code_CompiledEnd);
}

void AI_AITrackSet(int32_t track, AI_tdst_Function* function)
{
    SetTrack(TakeTargetInstance(), track, function);
}

void AI_AITrackStop(int32_t track)
{
    StopTrack(TakeTargetInstance(), track);
}

void AI_AITrackCurChange(AI_tdst_Function* function)
{
    SetTrack(AI_gpst_CurrentInstance, AI_gi_CurrentTrack, function);
}

int32_t AI_AITrackCurStop()
{
    StopTrack(AI_gpst_CurrentInstance, AI_gi_CurrentTrack);
    return 0;
}

int32_t AI_AITrackCurChangeNow(AI_tdst_Function* function)
{
    // Changing to the function already running is no restart; the script simply goes on.
    if (function == AI_gpst_CurrentFunction)
        return AI_C_Code_CompiledEnd;
    AI_gpst_CurrentFunction = function;
    AI_tdst_Instance* in = AI_gpst_CurrentInstance;
    if (in && IsTrack(AI_gi_CurrentTrack))
    {
        in->apst_Tracks[AI_gi_CurrentTrack] = function;
        in->apst_CurrentNode[AI_gi_CurrentTrack] = StartOf(function);
    }
    return AI_C_Code_Restart;
}

AI_tdst_Function* AI_AITrackGet(int32_t track)
{
    AI_tdst_Instance* in = AI_gpst_CurrentInstance;
    return in && IsTrack(track) ? in->apst_Tracks[track].Get() : nullptr;
}

int32_t AI_AIHasModel(OBJ_tdst_GameObject* object, AI_tdst_Model* model)
{
    const AI_tdst_Instance* in = InstanceOf(object);
    return in && in->pst_Model.Get() == model ? 1 : 0;
}

void AI_AISetExecOrder(OBJ_tdst_GameObject* object, int32_t order)
{
    if (!object || !object->pst_Extended)
        return;
    // Only the low byte is kept: 300 is stored as 44.
    object->pst_Extended->uc_AiPrio = static_cast<uint8_t>(order);
    // Sorted at the world's next update: sorting now, inside the script
    // pass over the same table, could let an object miss its frame.
    WOR_tdst_World* world = object->pst_World ? object->pst_World.Get() : WOR_gpst_CurrentWorld;
    if (world)
        world->b_AIListChanged = 1;
}

void AI_AISetMainActor(OBJ_tdst_GameObject* object, int32_t index)
{
    if (IsMainActor(index))
        AI_gapst_MainActors[index] = object;
}

OBJ_tdst_GameObject* AI_AIGetMainActor(int32_t index)
{
    return IsMainActor(index) ? AI_gapst_MainActors[index] : nullptr;
}

void AI_AIClearMainActor(int32_t index)
{
    if (IsMainActor(index))
        AI_gapst_MainActors[index] = nullptr;
}

void AI_AIAddListener(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* listened, int32_t callback,
                      AI_tdst_Function* function)
{
    AI_tdst_Instance* in = InstanceOf(listened);
    if (!in)
        return;
    AI_tdst_Listener* entries = in->pst_Listeners.Get();
    uint32_t slot = 0;
    // An entry with a null function is free, and the first such entry is reused. Duplicates are
    // not looked for, so adding the same listener twice takes two entries.
    while (slot < in->ul_NbListeners && entries[slot].pst_Function)
        slot++;
    if (slot == in->ul_NbListeners)
    {
        // No free entry: the array grows by one.
        AI_tdst_Listener* grown = AI_New<AI_tdst_Listener>(in->ul_NbListeners + 1);
        if (entries)
            std::memcpy(grown, entries, sizeof(AI_tdst_Listener) * in->ul_NbListeners);
        AI_Free(entries);
        // The instance and the local pointer must both move to the new array, since the old one
        // has just been freed.
        in->pst_Listeners = entries = grown;
        in->ul_NbListeners++;
    }
    entries[slot] = {function, callback, object};
}

void AI_AIRemoveListener(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* listened, int32_t callback,
                         AI_tdst_Function* function)
{
    AI_tdst_Instance* in = InstanceOf(listened);
    if (!in)
        return;
    AI_tdst_Listener* entries = in->pst_Listeners.Get();
    for (uint32_t i = 0; i < in->ul_NbListeners; i++)
    {
        AI_tdst_Listener& e = entries[i];
        if (e.pst_Function.Get() == function && e.i_Callback == callback && e.pst_Object.Get() == object)
        {
            // Clearing the function frees the entry without moving the others or shrinking the
            // array. Only the first match goes, so a listener added twice needs two removals.
            e.pst_Function = nullptr;
            return;
        }
    }
}

AI_tdst_Node* AI_EvalFunc_AIExecute(AI_tdst_Node* node)
{
    AI_CheckNotInFunction("AIExecute");
    return AI_NextOrCode(node, AI_AIExecute(AI_Function::Pop()));
}

AI_tdst_Node* AI_EvalFunc_AITrackCurStop(AI_tdst_Node* node)
{
    // Only the track's slots are emptied; evaluation still goes on at the next node.
    AI_AITrackCurStop();
    return node + 1;
}

AI_tdst_Node* AI_EvalFunc_AITrackCurChangeNow(AI_tdst_Node* node)
{
    AI_CheckNotInFunction("AITrackCurChangeNow");
    return AI_NextOrCode(node, AI_AITrackCurChangeNow(AI_Function::Pop()));
}

AI_FUNCTIONS_AI(AI_DEFINE_EVALUATOR, AI_NO_ROW)
