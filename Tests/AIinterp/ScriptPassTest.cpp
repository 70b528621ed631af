// The per-frame script pass: the order in which a world's objects run their
// tracks, track timers and control codes, callbacks, delayed messages.
#include "AIalloc.h"
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIinterp.h"
#include "AIlinktable.h"
#include "AImain.h"
#include "AIobject.h"
#include "ENGloop.h"
#include "WORupdate.h"
#include "WORworldlist.h"
#include "OBJgameobject.h"
#include "OBJstruct.h"
#include "OBJtables.h"
#include "WORstruct.h"
#include "WorldTestSupport.h"
#include "base/memory/Allocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> g_Log;
std::vector<std::pair<OBJ_tdst_GameObject*, std::string>> g_Names;
int32_t g_Code = 1000;

std::string NameOf(const OBJ_tdst_GameObject* o)
{
    for (auto& [obj, name] : g_Names)
        if (obj == o)
            return name;
    return "?";
}

int32_t Record()
{
    g_Log.push_back(NameOf(AI_gpst_CurrentGameObject));
    return g_Code;
}

// Records, then moves its object to the end of the execution order, as an
// initialisation routine does.
int32_t RecordAndReorder()
{
    g_Log.push_back(NameOf(AI_gpst_CurrentGameObject));
    AI_AISetExecOrder(AI_gpst_CurrentGameObject, 200);
    return 1000;
}

int32_t RecordAlt()
{
    g_Log.push_back(NameOf(AI_gpst_CurrentGameObject) + "'");
    return 1000;
}

class ScriptPass : public LoaderTest
{
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        m_SavedEnable = AI_gul_CompiledScriptsEnable;
        AI_gul_CompiledScriptsEnable = 1;
        AI_InitLinkTable();
        AI_ResetContext();
        TAB_Registry_Init();
        m_World = WOR_AllocWorld();
        WOR_InitWorld(m_World, 16, 1);
        WOR_gpst_CurrentWorld = m_World;
        m_Record.pfni_Compiled = Record;
        m_Alt.pfni_Compiled = RecordAlt;
        g_Log.clear();
        g_Names.clear();
        g_Code = 1000;
        AI_gf_FrameTime = 0.02f;
        AI_gull_ScriptTime = 0;
    }
    void TearDown() override
    {
        AI_ClearDelayedMessages();
        for (OBJ_tdst_GameObject* o : m_Objects)
        {
            o->pst_Extended->pst_Ai = nullptr;
            OBJ_GameObject_Remove(o, 0);
        }
        for (AI_tdst_Instance* in : m_Instances)
            delete in;
        WOR_DestroyTables(m_World);
        nok::Free(m_World);
        WOR_gpst_CurrentWorld = nullptr;
        TAB_Registry_Free();
        AI_gul_CompiledScriptsEnable = m_SavedEnable;
        AI_ResetContext();
        LoaderTest::TearDown();
    }

    // A present scripted object whose track 0 records its name, joined to
    // the world's script table in call order.
    OBJ_tdst_GameObject* Object(const char* name, OBJ_tdst_GameObject* father = nullptr)
    {
        OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_ExtendedObject | OBJ_C_IdentityFlag_AI |
                                                       OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Hierarchy |
                                                       OBJ_C_IdentityFlag_Msg);
        o->pst_World = m_World;
        o->ul_StatusFlags |= OBJ_C_StatusFlag_Present;
        if (father)
            OBJ_pst_GetHierarchy(o)->pst_Father = father;
        auto* in = new AI_tdst_Instance{};
        in->pst_Model = &m_Model;
        in->apst_Tracks[0] = &m_Record;
        in->apst_CurrentNode[0] = Ptr32<AI_tdst_Node>::FromRaw(AI_C_TrackCompiled);
        o->pst_Extended->pst_Ai = in;
        OBJ_TableJoin(&m_World->st_AITable, o);
        m_Objects.push_back(o);
        m_Instances.push_back(in);
        g_Names.push_back({o, name});
        return o;
    }
    AI_tdst_Instance* In(OBJ_tdst_GameObject* o) { return o->pst_Extended->pst_Ai; }

    std::vector<std::string> Frame()
    {
        g_Log.clear();
        AI_gull_ScriptTime += 20000;
        AI_MainCall(m_World);
        return g_Log;
    }

    uint32_t m_SavedEnable = 0;
    WOR_tdst_World* m_World = nullptr;
    AI_tdst_Model m_Model = {};
    AI_tdst_Function m_Record = {};
    AI_tdst_Function m_Alt = {};
    std::vector<OBJ_tdst_GameObject*> m_Objects;
    std::vector<AI_tdst_Instance*> m_Instances;
};

using Log = std::vector<std::string>;

TEST_F(ScriptPass, ChildListedFirstRunsAfterItsFather)
{
    // The child joins the table before its father exists in it.
    OBJ_tdst_GameObject* child = Object("B");
    OBJ_tdst_GameObject* father = Object("A");
    OBJ_tdst_GameObject* grand = Object("G");
    Object("C");
    OBJ_pst_GetHierarchy(child)->pst_Father = father;
    OBJ_pst_GetHierarchy(father)->pst_Father = grand;
    EXPECT_EQ(Frame(), (Log{"G", "A", "B", "C"}));
    EXPECT_EQ(Frame(), (Log{"G", "A", "B", "C"}));
    // Deactivated objects run no track, fathers or not; an absent object
    // runs only as the father of a present one.
    father->ul_StatusFlags |= OBJ_C_StatusFlag_Deactivated;
    grand->ul_StatusFlags |= OBJ_C_StatusFlag_Deactivated;
    EXPECT_EQ(Frame(), (Log{"B", "C"}));
    grand->ul_StatusFlags &= ~(OBJ_C_StatusFlag_Present | OBJ_C_StatusFlag_Deactivated);
    child->ul_StatusFlags &= ~OBJ_C_StatusFlag_Present;
    EXPECT_EQ(Frame(), (Log{"G", "C"}));
}

TEST_F(ScriptPass, AnOrderSetDuringThePassTakesEffectAtTheNextWorldUpdate)
{
    static AI_tdst_Function reorder = {};
    reorder.pfni_Compiled = RecordAndReorder;
    OBJ_tdst_GameObject* a = Object("A");
    Object("B");
    Object("C");
    In(a)->apst_Tracks[0] = &reorder;
    // Every object runs once in the frame that changes the order.
    EXPECT_EQ(Frame(), (Log{"A", "B", "C"}));
    EXPECT_EQ(m_World->b_AIListChanged, 1u);
    In(a)->apst_Tracks[0] = &m_Record;
    WOR_UpdateWorld(m_World);
    EXPECT_EQ(m_World->b_AIListChanged, 0u);
    // The sort keeps no order among equals: A comes last, after B and C.
    Log next = Frame();
    ASSERT_EQ(next.size(), 3u);
    EXPECT_EQ(next[2], "A");
    std::sort(next.begin(), next.end() - 1);
    EXPECT_EQ(next, (Log{"B", "C", "A"}));
}

TEST_F(ScriptPass, TrackTimerSkipsFramesUntilItRunsOut)
{
    OBJ_tdst_GameObject* a = Object("A");
    In(a)->af_Wait[0] = 0.05f;
    EXPECT_EQ(Frame(), Log{});
    EXPECT_EQ(Frame(), Log{});
    EXPECT_EQ(Frame(), Log{"A"});
    EXPECT_EQ(In(a)->af_Wait[0], 0.0f);
    // A negative timer is a stopwatch: the track runs and it is left alone.
    In(a)->af_Wait[0] = -1.0f;
    EXPECT_EQ(Frame(), Log{"A"});
    EXPECT_EQ(In(a)->af_Wait[0], -1.0f);
}

int32_t SwitchTrack()
{
    g_Log.push_back("switch");
    AI_gpst_CurrentInstance->apst_Tracks[0] = AI_gpst_CurrentInstance->apst_Tracks[1];
    return AI_C_Code_Restart;
}

TEST_F(ScriptPass, CodesFromTracks)
{
    OBJ_tdst_GameObject* a = Object("A");
    Object("B");
    // Code 5: the new function runs from its start in the same frame.
    static AI_tdst_Function sw;
    sw.pfni_Compiled = SwitchTrack;
    In(a)->apst_Tracks[0] = &sw;
    In(a)->apst_Tracks[1] = &m_Alt;
    EXPECT_EQ(Frame(), (Log{"switch", "A'", "A'", "B"}));
    EXPECT_EQ(In(a)->apst_Tracks[0].Get(), &m_Alt);
    // Code 3 from the first object ends the world's pass.
    In(a)->apst_Tracks[0] = &m_Record;
    In(a)->apst_Tracks[1] = &m_Record;
    g_Code = AI_C_Code_EndPass;
    EXPECT_EQ(Frame(), Log{"A"});
    // Code 1 ends the object's tracks, not the pass. B, unmarked in the cut
    // pass, reads as done in the next one and runs in the one after.
    g_Code = AI_C_Code_Stop;
    EXPECT_EQ(Frame(), (Log{"A"}));
    EXPECT_EQ(Frame(), (Log{"A", "B"}));
    g_Code = 1000;
    EXPECT_EQ(Frame(), (Log{"A", "A", "B"}));
    // A suspended model runs nothing.
    m_Model.c_Suspended = 1;
    EXPECT_EQ(Frame(), Log{});
}

TEST_F(ScriptPass, InterpretedTrackWaitsAndRestarts)
{
    OBJ_tdst_GameObject* a = Object("A");
    // Track 1: v += 1; wait; v += 10; end of list (reset).
    const int16_t intType = 1;
    static AI_tdst_Node nodes[8];
    static char vars[8];
    static AI_tdst_Vars v;
    std::memset(vars, 0, sizeof vars);
    v.ul_BufferSize = sizeof vars;
    m_Model.pst_Vars = &v;
    In(a)->pc_VarsBuffer = vars;
    nodes[0] = {0, intType, 0, 8};
    nodes[1] = {1, intType, 0, 0};
    nodes[2] = {0, AI_w_IdToIndex(2201), 0, 1};
    nodes[3] = {1, AI_w_IdToIndex(2053), 0, 1};
    nodes[4] = {0, intType, 0, 8};
    nodes[5] = {10, intType, 0, 0};
    nodes[6] = {0, AI_w_IdToIndex(2201), 0, 1};
    nodes[7] = {0, 0, 0, AI_C_Category_End};
    static AI_tdst_Function f;
    f.pst_Nodes = nodes;
    In(a)->apst_Tracks[0] = nullptr;
    In(a)->apst_Tracks[1] = &f;
    In(a)->apst_CurrentNode[1] = nodes;
    auto value = []
    {
        int32_t x;
        std::memcpy(&x, vars, 4);
        return x;
    };
    Frame();
    EXPECT_EQ(value(), 1);
    EXPECT_EQ(In(a)->apst_CurrentNode[1].Get(), nodes + 4);
    // Resumes after the wait; the end of the list resets the track.
    Frame();
    EXPECT_EQ(value(), 11);
    EXPECT_EQ(In(a)->apst_CurrentNode[1].Get(), nodes);
    Frame();
    EXPECT_EQ(value(), 12);
    EXPECT_EQ(In(a)->apst_CurrentNode[1].Get(), nodes + 4);
    m_Model.pst_Vars = nullptr;
}

TEST_F(ScriptPass, Callback5RunsUntilAListenerOf5)
{
    OBJ_tdst_GameObject* a = Object("A");
    static AI_tdst_Vars v;
    static Ptr32<AI_tdst_Function> callbacks[9];
    callbacks[5] = &m_Record;
    v.ul_NbCallbacks = 9;
    v.ppst_Callbacks = callbacks;
    m_Model.pst_Vars = &v;
    g_Log.clear();
    EXPECT_EQ(AI_RunCallback(a, 5), 1);
    EXPECT_EQ(AI_RunCallback(a, 5), 1);
    EXPECT_EQ(g_Log, (Log{"A", "A"}));
    static AI_tdst_Listener listener;
    listener = {&m_Alt, 5, a};
    In(a)->pst_Listeners = &listener;
    In(a)->ul_NbListeners = 1;
    g_Log.clear();
    EXPECT_EQ(AI_RunCallback(a, 5), 1);
    EXPECT_EQ(AI_RunCallback(a, 5), 0);
    EXPECT_EQ(g_Log, (Log{"A", "A'"}));
    // Deactivated: only 8, and 6 once initialised.
    a->ul_StatusFlags |= OBJ_C_StatusFlag_Deactivated;
    EXPECT_EQ(AI_RunCallback(a, 1), 0);
    EXPECT_EQ(AI_RunCallback(a, 6), 1);
    In(a)->pst_Listeners = nullptr;
    In(a)->ul_NbListeners = 0;
    m_Model.pst_Vars = nullptr;
}

AI_tdst_Message Msg(int32_t id)
{
    AI_tdst_Message m = {};
    m.i_Id = id;
    return m;
}

TEST_F(ScriptPass, DelayedMessagesAcrossFramesAndARewind)
{
    OBJ_tdst_GameObject* a = Object("A");
    OBJ_tdst_MessageBox* box = a->pst_Extended->pst_Msg;
    ASSERT_NE(box, nullptr);
    const AI_tdst_Message m = Msg(7);
    AI_gull_ScriptTime = 1000000;
    AI_PostDelayedMessage(a, &m, 0.05f);
    Frame(); // 1.02 s
    Frame(); // 1.04 s
    EXPECT_EQ(box->ul_Count, 0u);
    Frame(); // 1.06 s
    ASSERT_EQ(box->ul_Count, 1u);
    AI_tdst_Message got;
    std::memcpy(&got, box->auc_Messages, sizeof got);
    EXPECT_EQ(got.i_Id, 7);
    box->ul_Count = 0;
    // Delivered once only while the clock runs forward.
    AI_gull_ScriptTime = 3000000;
    Frame();
    EXPECT_EQ(box->ul_Count, 0u);
    EXPECT_EQ(AI_ul_DelayedMessageCount(), 1u);
    // Rewind before its due time: delivered again when the clock reaches it.
    AI_gull_ScriptTime = 1020000;
    Frame(); // 1.04 s
    EXPECT_EQ(box->ul_Count, 0u);
    Frame(); // 1.06 s
    EXPECT_EQ(box->ul_Count, 1u);
    box->ul_Count = 0;
    // A rewind before it was posted removes it; 13 s after its due time too.
    AI_gull_ScriptTime = 500000;
    Frame();
    EXPECT_EQ(AI_ul_DelayedMessageCount(), 0u);
    AI_gull_ScriptTime = 0;
    AI_PostDelayedMessage(a, &m, 0.0f);
    Frame();
    EXPECT_EQ(box->ul_Count, 1u);
    AI_gull_ScriptTime = 12980000;
    Frame(); // 13.0 s after its due time: kept
    EXPECT_EQ(AI_ul_DelayedMessageCount(), 1u);
    Frame();
    EXPECT_EQ(AI_ul_DelayedMessageCount(), 0u);
}

TEST_F(ScriptPass, FullBoxKeepsAMessageFiveSeconds)
{
    OBJ_tdst_GameObject* a = Object("A");
    OBJ_tdst_MessageBox* box = a->pst_Extended->pst_Msg;
    box->ul_Count = 5;
    const AI_tdst_Message m = Msg(1);
    AI_PostDelayedMessage(a, &m, 0.0f);
    AI_gull_ScriptTime = 4980000;
    Frame(); // 5.0 s after due: still kept
    EXPECT_EQ(AI_ul_DelayedMessageCount(), 1u);
    box->ul_Count = 4;
    Frame();
    EXPECT_EQ(box->ul_Count, 5u);
    // Another, never given room, is lost past 5 s.
    box->ul_Count = 5;
    AI_PostDelayedMessage(a, &m, 0.0f);
    AI_gull_ScriptTime += 5000000;
    Frame();
    EXPECT_EQ(AI_ul_DelayedMessageCount(), 1u); // the delivered one stays
    // Removing the object's messages.
    AI_RemoveDelayedMessages(a);
    EXPECT_EQ(AI_ul_DelayedMessageCount(), 0u);
}
} // namespace

namespace
{
int32_t RecordUniverse()
{
    g_Log.push_back(ENG_gi_InScriptPass ? "U in pass" : "U");
    return 1000;
}
int32_t RecordPassFlag()
{
    g_Log.push_back(NameOf(AI_gpst_CurrentGameObject) + (ENG_gi_InScriptPass ? " in pass" : ""));
    return 1000;
}
int32_t RecordCallback()
{
    g_Log.push_back("cb2 " + NameOf(AI_gpst_CurrentGameObject));
    return 1000;
}
void RecordRefresh(WOR_tdst_View*)
{
    g_Log.push_back("view");
}

TEST_F(ScriptPass, GameUpdateRunsTheUniverseThenEachFlaggedWorld)
{
    OBJ_tdst_GameObject* a = Object("A");
    static AI_tdst_Function passFlag, universeFn, callback;
    passFlag.pfni_Compiled = RecordPassFlag;
    universeFn.pfni_Compiled = RecordUniverse;
    callback.pfni_Compiled = RecordCallback;
    In(a)->apst_Tracks[0] = &passFlag;
    static AI_tdst_Vars v;
    static Ptr32<AI_tdst_Function> callbacks[3];
    callbacks[2] = &callback;
    v.ul_NbCallbacks = 3;
    v.ppst_Callbacks = callbacks;
    m_Model.pst_Vars = &v;
    // The universe instance runs its tracks first.
    static AI_tdst_Model universeModel;
    auto* universe = new AI_tdst_Instance{};
    universe->pst_Model = &universeModel;
    universe->apst_Tracks[0] = &universeFn;
    m_Instances.push_back(universe);
    AI_gpst_UniverseInstance = universe;
    // A view with display data is refreshed after the passes.
    static WOR_tdst_View view;
    static uint32_t displayData;
    view.pst_DisplayData = reinterpret_cast<DISP_tdst_DisplayData*>(&displayData);
    view.pfn_Refresh = RecordRefresh;
    WOR_tdst_View* const savedViews = m_World->pst_View;
    const uint32_t savedCount = m_World->ul_NbViews;
    m_World->pst_View = &view;
    m_World->ul_NbViews = 1;
    // A second world, not flagged, holds an object that never runs.
    WOR_tdst_World* other = WOR_AllocWorld();
    WOR_InitWorld(other, 16, 1);
    WOR_tdst_World* const saved = m_World;
    m_World = other;
    Object("never");
    m_World = saved;
    const TAB_tdst_Table savedTable = WOR_WorldTable;
    WOR_WorldTable = TAB_tdst_Table{};
    TAB_PairTable_Init(&WOR_WorldTable, 4, 1.0f);
    TAB_PairTable_Append(&WOR_WorldTable, host::Addr32(other), 0);
    TAB_PairTable_Append(&WOR_WorldTable, host::Addr32(m_World), 1);

    ENG_gi_BroadPhaseResort = 1;
    ENG_gi_LoopRunning = 0;
    g_Log.clear();
    ENG_GameUpdate();
    EXPECT_EQ(g_Log, (Log{"U in pass", "A in pass", "view"}));
    EXPECT_EQ(ENG_gi_InScriptPass, 0);
    EXPECT_EQ(ENG_gi_BroadPhaseResort, 0);
    EXPECT_EQ(WOR_gpst_CurrentWorld, m_World);
    // While the engine loop runs, callback 2 follows the collision pass.
    ENG_gi_LoopRunning = 1;
    g_Log.clear();
    ENG_GameUpdate();
    EXPECT_EQ(g_Log, (Log{"U in pass", "A in pass", "cb2 A", "view"}));
    ENG_gi_LoopRunning = 0;

    TAB_Destroy(&WOR_WorldTable);
    WOR_WorldTable = savedTable;
    AI_gpst_UniverseInstance = nullptr;
    m_World->pst_View = savedViews;
    m_World->ul_NbViews = savedCount;
    m_Model.pst_Vars = nullptr;
    m_Objects.back()->pst_Extended->pst_Ai = nullptr;
    OBJ_GameObject_Remove(m_Objects.back(), 0);
    m_Objects.pop_back();
    WOR_DestroyTables(other);
    nok::Free(other);
}
} // namespace

namespace
{
TEST_F(ScriptPass, DuplicatedInstanceHasItsOwnReinitialisedBuffers)
{
    // A model of one integer variable at offset 0 in an 8-byte buffer.
    auto* vars = AI_New<AI_tdst_Vars>();
    vars->ul_BufferSize = 8;
    const int32_t init[2] = {5, 6};
    vars->pc_BufferInit = static_cast<char*>(AI_p_AllocZero(8));
    std::memcpy(vars->pc_BufferInit, init, 8);
    vars->pst_Desc = AI_New<AI_tdst_VarDesc>();
    *vars->pst_Desc.Get() = {0, 1, AI_C_TypeIdx_Int, 0};
    vars->ul_NbDesc = 1;
    auto* model = AI_New<AI_tdst_Model>();
    model->pst_Vars = vars;
    model->c_Translated = 1;
    model->uw_RefCount = 1;
    auto* source = AI_New<AI_tdst_Instance>();
    source->pst_Model = model;
    source->pc_VarsBufferInit = static_cast<char*>(AI_p_AllocZero(8));
    std::memcpy(source->pc_VarsBufferInit, init, 8);
    source->pc_VarsBuffer = static_cast<char*>(AI_p_AllocZero(8));
    const int32_t live[2] = {9, 9};
    std::memcpy(source->pc_VarsBuffer, live, 8);
    source->pst_Listeners = AI_New<AI_tdst_Listener>();
    source->ul_NbListeners = 1;

    AI_tdst_Instance* copy = AI_DuplicateInstance(source, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->pc_VarsBuffer.Get(), source->pc_VarsBuffer.Get());
    EXPECT_NE(copy->pc_VarsBufferInit.Get(), source->pc_VarsBufferInit.Get());
    int32_t got[2];
    std::memcpy(got, copy->pc_VarsBuffer, 8);
    EXPECT_EQ(got[0], 5); // the variable from the init buffer
    EXPECT_EQ(got[1], 0); // no variable there
    EXPECT_EQ(copy->ul_NbListeners, 0u);
    EXPECT_EQ(model->uw_RefCount, 2);

    // Without an init buffer the copy is refused.
    char* const savedInit = source->pc_VarsBufferInit;
    source->pc_VarsBufferInit = nullptr;
    EXPECT_THROW(AI_DuplicateInstance(source, nullptr), FatalError);
    source->pc_VarsBufferInit = savedInit;

    // The model goes with its last instance.
    AI_FreeInstance(source);
    EXPECT_EQ(model->uw_RefCount, 1);
    AI_FreeInstance(copy);
}
} // namespace

namespace
{
TEST_F(ScriptPass, FreedEntriesAreSkippedWhateverTheValues)
{
    OBJ_tdst_GameObject* a = Object("A");
    OBJ_tdst_GameObject* b = Object("B");
    Object("C");
    // A value whose low bits read 01 still belongs to a live entry.
    TAB_PairTable_Find(&m_World->st_AITable, host::Addr32(a))->ul_Value = 0x2001;
    OBJ_TableLeave(&m_World->st_AITable, b);
    EXPECT_EQ(Frame(), (Log{"A", "C"}));
}
} // namespace

namespace
{
TEST_F(ScriptPass, OnlyLiveObjectsReachObjectKeywordsAndFields)
{
    OBJ_tdst_GameObject* a = Object("A");
    TAB_PairTable_Append(&m_World->st_AllWorldObjects, host::Addr32(a), a->ul_IdentityFlags);
    static OBJ_tdst_ParamRecord design;
    design = {};
    design.ul_MaskA = 0x77;
    a->ul_IdentityFlags |= OBJ_C_IdentityFlag_DesignStruct;
    a->pst_Extended->pst_Design = &design;
    static AI_tdst_Node nodes[8];
    const AI_tdst_Node objConst = {static_cast<int32_t>(host::Addr32(a)), AI_C_TypeIdx_Object, 0, 0};
    const AI_tdst_Node junk = {0x1234560, AI_C_TypeIdx_Object, 0, 0};
    const AI_tdst_Node qualifier = {0, AI_w_IdToIndex(2054), 0, 1};
    const AI_tdst_Node maskA = {0, AI_w_IdToIndex(550), 0, 3};
    const AI_tdst_Node end = {0, 0, 0, AI_C_Category_End};
    AI_ResetContext();
    // A live object: its instance becomes the target; its field reads its record.
    nodes[0] = objConst, nodes[1] = qualifier, nodes[2] = objConst, nodes[3] = maskA, nodes[4] = end;
    AI_RunNodeList(nodes);
    EXPECT_EQ(AI_gpst_TargetGameObject, a);
    EXPECT_EQ(AI_gpst_TargetInstance, In(a));
    EXPECT_EQ(AI_PopInt(), 0x77);
    // A number that is no object of the world reaches nothing.
    nodes[0] = junk, nodes[2] = junk;
    AI_RunNodeList(nodes);
    EXPECT_EQ(AI_gpst_TargetGameObject, nullptr);
    EXPECT_EQ(AI_gpst_TargetInstance, nullptr);
    EXPECT_EQ(AI_PopInt(), 0);
    a->pst_Extended->pst_Design = nullptr;
    a->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_DesignStruct;
}
} // namespace

TEST_F(ScriptPass, LoadCallbacksRunCallback5OnEveryScriptedObjectBeforeAnyCallback4)
{
    OBJ_tdst_GameObject* a = Object("A");
    OBJ_tdst_GameObject* b = Object("B");
    static AI_tdst_Vars v;
    static Ptr32<AI_tdst_Function> callbacks[9];
    callbacks[5] = &m_Record;
    callbacks[4] = &m_Alt;
    v.ul_NbCallbacks = 9;
    v.ppst_Callbacks = callbacks;
    m_Model.pst_Vars = &v;
    for (OBJ_tdst_GameObject* o : {a, b})
        TAB_PairTable_Append(&m_World->st_AllWorldObjects, host::Addr32(o), 0);
    const TAB_tdst_Table savedTable = WOR_WorldTable;
    WOR_WorldTable = TAB_tdst_Table{};
    TAB_PairTable_Init(&WOR_WorldTable, 4, 1.0f);
    TAB_PairTable_Append(&WOR_WorldTable, host::Addr32(m_World), 0);

    // Nothing pending: nothing runs.
    WOR_gi_LoadCallbacksPending = 0;
    g_Log.clear();
    WOR_SendLoadCallbacks();
    EXPECT_TRUE(g_Log.empty());

    WOR_gi_LoadCallbacksPending = 1;
    WOR_SendLoadCallbacks();
    EXPECT_EQ(g_Log, (Log{"A", "B", "A'", "B'"}));
    EXPECT_EQ(ENG_gi_LoopRunning, 0) << "raised only while the callbacks run";

    WOR_gi_LoadCallbacksPending = 0;
    TAB_Destroy(&WOR_WorldTable);
    WOR_WorldTable = savedTable;
    m_Model.pst_Vars = nullptr;
}
