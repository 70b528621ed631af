// The script bench.
#include "ScriptBench.h"

#include "AIalloc.h"
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfactory.h"
#include "AIfunctions_msg.h"
#include "AIhook.h"
#include "AIinterp.h"
#include "AIlinktable.h"
#include "AIlog.h"
#include "AImain.h"
#include "LOAdefs.h"
#include "Math/TABles.h"
#include "OBJgameobject.h"
#include "OBJstruct.h"
#include "OBJtables.h"
#include "WORobjects.h"
#include "WORstruct.h"
#include "WORworldlist.h"
#include "base/memory/Allocator.h"

#include <cmath>
#include <cstring>

namespace fix
{
namespace
{
// The hooks are plain function pointers and carry no bench, so these two name the vectors of the
// living bench. The constructor sets them and the destructor clears them. One pair serves the
// whole program, so only one bench may live at a time.
std::vector<std::string>* g_pLog = nullptr;
std::vector<BuiltinCall>* g_pCalls = nullptr;

void KeepLine(const char* line)
{
    if (g_pLog)
        g_pLog->emplace_back(line);
}

void KeepCall(const AI_tdst_BuiltinCall* call)
{
    // The argument range is copied into the record's own vector, so a kept call does not depend on
    // the caller's array.
    if (g_pCalls)
        g_pCalls->push_back({call->psz_Name, call->pst_Object, {call->ad_Args, call->ad_Args + call->ul_Count}});
}

double Arg(const BuiltinCall& c, size_t i)
{
    // An argument the call did not carry reads as 0, so callers may ask for a fixed position
    // without checking the count.
    return i < c.Args.size() ? c.Args[i] : 0.0;
}

void FreeInstance(AI_tdst_Instance* in)
{
    if (!in)
        return;
    // Object allocates a model and a variables table for each instance, so both are freed with it;
    // a model shared by two instances would be freed twice. Inner blocks go first, since their
    // pointers are read from the outer ones.
    if (AI_tdst_Model* m = in->pst_Model)
    {
        if (AI_tdst_Vars* v = m->pst_Vars)
        {
            AI_Free(v->pc_BufferInit);
            AI_Free(v);
        }
        AI_Free(m);
    }
    AI_Free(in->pc_VarsBuffer);
    AI_Free(in->pc_VarsBufferInit);
    AI_Free(in->pst_Listeners);
    AI_Free(in);
}
} // namespace

ScriptBench::ScriptBench()
{
    // The switch is global, so its former value is kept here and put back by the destructor.
    m_ul_SavedEnable = AI_gul_CompiledScriptsEnable;
    AI_gul_CompiledScriptsEnable = 1;
    AI_InitLinkTable();
    AI_ResetContext();
    TAB_Registry_Init();
    m_pst_World = WOR_AllocWorld();
    WOR_InitWorld(m_pst_World, 64, 1);
    WOR_gpst_CurrentWorld = m_pst_World;
    AI_gf_FrameTime = 1.0f / 60.0f;
    AI_gull_ScriptTime = 0;
    g_pLog = &Log;
    AI_gpfv_ScriptLogHook = KeepLine;
    g_pCalls = &Calls;
    AI_gpfv_BuiltinHook = KeepCall;
    AI_FactoryClear(true);
}

ScriptBench::~ScriptBench()
{
    // The hooks are detached before the teardown, so nothing it does is recorded in Log or Calls.
    AI_gpfv_ScriptLogHook = nullptr;
    g_pLog = nullptr;
    AI_gpfv_BuiltinHook = nullptr;
    g_pCalls = nullptr;
    AI_FactoryClear(true);
    // No object of the bench stays on the frame's destroyed list.
    AI_ClearObjectFrameState();
    AI_ClearDelayedMessages();
    for (OBJ_tdst_GameObject* o : m_Objects)
    {
        LOA_DeleteAddress(host::Addr32(o));
        FreeInstance(o->pst_Extended->pst_Ai);
        // The instance is already freed, so the pointer is cleared before the object's removal can
        // meet it.
        o->pst_Extended->pst_Ai = nullptr;
        OBJ_GameObject_Remove(o, 0);
    }
    // The world goes after its objects, which point to it and may have joined its script table.
    WOR_DestroyTables(m_pst_World);
    nok::Free(m_pst_World);
    WOR_gpst_CurrentWorld = nullptr;
    TAB_Registry_Free();
    AI_gul_CompiledScriptsEnable = m_ul_SavedEnable;
    AI_ResetContext();
}

OBJ_tdst_GameObject* ScriptBench::Make(uint32_t key, uint32_t identity)
{
    OBJ_tdst_GameObject* o = OBJ_GameObject_Create(identity | OBJ_C_IdentityFlag_ExtendedObject |
                                                   OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Hierarchy);
    o->pst_World = m_pst_World;
    o->ul_StatusFlags |= OBJ_C_StatusFlag_Present;
    // The pass marks alternate with the frames: made between two frames, it
    // has not run in the next one, whatever the parity.
    OBJ_ClearPassDone(o, m_pst_World->l_AIParity, OBJ_C_Mark_ScriptPass);
    // Key 0 leaves the object unregistered, but it still joins m_Objects and is destroyed with the
    // bench.
    if (key)
        LOA_AddAddress(key, host::Addr32(o));
    m_Objects.push_back(o);
    return o;
}

OBJ_tdst_GameObject* ScriptBench::Plain(uint32_t key)
{
    return Make(key, 0);
}

OBJ_tdst_GameObject* ScriptBench::Object(uint32_t key, const SCR_tdst_Var* vars, uint32_t count,
                                         std::initializer_list<uint32_t> trackKeys)
{
    OBJ_tdst_GameObject* o = Make(key, OBJ_C_IdentityFlag_AI | OBJ_C_IdentityFlag_Msg);
    AI_MSGAddMessageBox(o);

    auto* v = AI_New<AI_tdst_Vars>();
    // The buffer reaches the furthest end of any variable, so order and gaps in the table do not
    // matter: 4 bytes at offset 8 and 4 at offset 0 give 12. An empty table gives size 0 and null
    // buffers.
    uint32_t size = 0;
    for (uint32_t i = 0; i < count; i++)
        size = std::max(size, vars[i].ul_Offset + SCR_ul_VarBytes(vars[i]));
    v->ul_BufferSize = size;
    v->pc_BufferInit = size ? static_cast<char*>(AI_p_AllocZero(size)) : nullptr;
    // Each element of an array gets the same initial value, stored as a 32-bit word without
    // conversion.
    for (uint32_t i = 0; i < count; i++)
        for (uint32_t e = 0; e < vars[i].ul_Elements; e++)
            *SCR_pVar<uint32_t>(v->pc_BufferInit, vars[i], e) = vars[i].ul_Init;
    auto* m = AI_New<AI_tdst_Model>();
    m->pst_Vars = v;
    m->c_Translated = 1;
    auto* in = AI_New<AI_tdst_Instance>();
    in->pst_Model = m;
    if (size)
    {
        // The instance has its own current and initial values, so changing a variable in one
        // object leaves its initial copy and other objects alone.
        in->pc_VarsBuffer = static_cast<char*>(AI_p_AllocZero(size));
        in->pc_VarsBufferInit = static_cast<char*>(AI_p_AllocZero(size));
        std::memcpy(in->pc_VarsBuffer, v->pc_BufferInit, size);
        std::memcpy(in->pc_VarsBufferInit, v->pc_BufferInit, size);
    }
    // The instance must be attached before the tracks are set, because SetTrack finds it through
    // the object.
    o->pst_Extended->pst_Ai = in;
    OBJ_TableJoin(&m_pst_World->st_AITable, o);
    int32_t t = 0;
    // The track number advances for key 0 too, so keys {0, k} leave track 0 empty and put k on
    // track 1.
    for (uint32_t k : trackKeys)
        SetTrack(o, t++, k);
    return o;
}

AI_tdst_Instance* ScriptBench::Instance(OBJ_tdst_GameObject* object)
{
    return object && object->pst_Extended ? object->pst_Extended->pst_Ai.Get() : nullptr;
}

char* ScriptBench::Vars(OBJ_tdst_GameObject* object)
{
    AI_tdst_Instance* in = Instance(object);
    return in ? in->pc_VarsBuffer.Get() : nullptr;
}

void ScriptBench::SetTrack(OBJ_tdst_GameObject* object, int32_t track, uint32_t functionKey)
{
    // The object must have an instance; it is used below without a test.
    AI_tdst_Instance* in = Instance(object);
    AI_tdst_Function* f = functionKey ? AI_pst_FunctionOfKey(functionKey) : nullptr;
    in->apst_Tracks[track] = f;
    // A function with a routine to run gets a raw marker in place of a node address. Another
    // function starts at its first node, and no function leaves the node null.
    in->apst_CurrentNode[track] = f && AI_pfni_RoutineToRun(f) ? Ptr32<AI_tdst_Node>::FromRaw(AI_C_TrackCompiled)
                                                                : Ptr32<AI_tdst_Node>(f ? f->pst_Nodes : nullptr);
}

std::vector<AI_tdst_Message> ScriptBench::Messages(OBJ_tdst_GameObject* object)
{
    std::vector<AI_tdst_Message> out;
    const OBJ_tdst_MessageBox* box = object->pst_Extended ? object->pst_Extended->pst_Msg.Get() : nullptr;
    // At most five messages are read, so a count of 7 still gives 5. An object without a box gives
    // an empty list.
    for (uint32_t i = 0; box && i < box->ul_Count && i < 5; i++)
    {
        AI_tdst_Message m;
        std::memcpy(&m, box->auc_Messages + i * sizeof m, sizeof m);
        out.push_back(m);
    }
    return out;
}

void ScriptBench::Frame(float seconds)
{
    AI_gf_FrameTime = seconds;
    // The clock counts whole microseconds and moves before the pass, so scripts see the new time.
    // A frame of 1/60 s rounds to 16667, and sixty of them add 1000020.
    AI_gull_ScriptTime += static_cast<uint64_t>(std::lround(seconds * 1e6f));
    if (m_pst_World->b_AIListChanged)
    {
        WOR_SortScriptTable(&m_pst_World->st_AITable);
        m_pst_World->b_AIListChanged = 0;
    }
    AI_MainCall(m_pst_World);
}

std::vector<BuiltinCall> ScriptBench::CallsOf(const std::string& prefix) const
{
    std::vector<BuiltinCall> out;
    // A name shorter than the prefix does not match, and an empty prefix matches every call.
    for (const BuiltinCall& c : Calls)
        if (c.Name.compare(0, prefix.size(), prefix) == 0)
            out.push_back(c);
    return out;
}

std::vector<SoundEvent> ScriptBench::SoundsStarted() const
{
    std::vector<SoundEvent> out;
    // The prefix gathers the variants of the play call, but it also matches the voice call, which
    // VoiceLines reports instead.
    for (const BuiltinCall& c : CallsOf("AI_SNDPlay"))
        if (c.Name != "AI_SNDPlayVoice")
            out.push_back({c.Object, static_cast<int32_t>(Arg(c, 0)), static_cast<uint32_t>(Arg(c, 1))});
    return out;
}

std::vector<BuiltinCall> ScriptBench::SoundsStopped() const
{
    std::vector<BuiltinCall> out;
    for (const BuiltinCall& c : CallsOf("AI_SNDStop"))
        if (c.Name != "AI_SNDStopVoices")
            out.push_back(c);
    return out;
}

std::vector<VoiceLine> ScriptBench::VoiceLines() const
{
    std::vector<VoiceLine> out;
    for (const BuiltinCall& c : Calls)
    {
        // The two calls order their arguments differently: a played line gives bank, line, mode
        // and delay, a queued one event, mode and delay. Queued arguments 500, 1, 0.5 become event
        // 500, mode 1 and delay 0.5, with bank and line at -1.
        if (c.Name == "AI_SNDPlayVoice")
            out.push_back({c.Object, static_cast<int32_t>(Arg(c, 0)), static_cast<int32_t>(Arg(c, 1)), 0,
                           static_cast<int32_t>(Arg(c, 2)), static_cast<float>(Arg(c, 3))});
        else if (c.Name == "AI_SNDQueueVoice")
            out.push_back({c.Object, -1, -1, static_cast<uint32_t>(Arg(c, 0)), static_cast<int32_t>(Arg(c, 1)),
                           static_cast<float>(Arg(c, 2))});
    }
    return out;
}

bool ScriptBench::FactoryHolds(uint32_t key)
{
    // The search hands back the record through this pointer; only its result is used here.
    AI_tdst_FactoryData* record = nullptr;
    return AI_FactoryFind(key, &record) != 0;
}

uint32_t ScriptBench::FactoryRecords()
{
    return AI_FactoryRecordCount();
}
} // namespace fix
