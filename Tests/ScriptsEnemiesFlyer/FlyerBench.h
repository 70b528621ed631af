// The script bench with flyers: the Combat_Manager, the hero as main actor 0
// with his behaviour class, the impact generators and the camera as plain
// level objects, and the script clock under the test's control. The
// animation, material, particle and camera calls the creatures make are
// recorded (FlyerDoubles.cpp): each object plays one action whose end and
// frame the test sets.
#pragma once

#include "AIcompiled.h"
#include "AIcontext.h"
#include "SCRguard.h"
#include "SCRresolve.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_obj.h"
#include "AIobject.h"
#include "CombatKeys.h"
#include "CombatManager.h"
#include "CombatVars.h"
#include "CreatureProcs.h"
#include "HeroVars.h"
#include "OBJstruct.h"
#include "PCClock.h"
#include "ScriptBench.h"
#include "SornFlyerKeys.h"
#include "SornFlyerProcs.h"
#include "SornFlyerVars.h"
#include "SornManPrivate.h"
#include "SornManKeys.h"
#include "SpawnGroupVars.h"
#include "OBJtables.h"
#include "WORstruct.h"
#include "WorldTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <optional>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Shared store through which a test and the recording doubles talk. Queries made by the creature
// scripts read what the test planted (action end, frame, bones, contact reports, random numbers),
// while setters leave records that the test checks after a frame. FlyerBench below builds the
// world around it, gives typed access to script variables by name and runs single frames. The
// store is static and keyed by object pointer, so it must be cleared between tests: an entry left
// behind could match a new object at the same address.
struct FlyerRig
{
    struct Anim
    {
        // -1 means that no action has been set yet. It cannot be confused with action 0, which the
        // tests expect as a real action.
        int32_t Action = -1;
        // Set by the test and cleared by each AI_ACTSetAction, so a state that starts another
        // action needs Done again before that one counts as ended.
        bool Done = false;
        float Frame = 0.0f;
        float Frequency = 0.0f;
        std::vector<int32_t> Played;
        // Frame and options of each frame set, in call order. This stays empty for an object whose
        // frame was only read.
        std::vector<std::pair<float, int32_t>> FramesSet;
    };
    struct Element
    {
        OBJ_tdst_GameObject* Generator;
        // Copies of the caller's vectors, so they stay valid after the call. An axis passed as
        // null is stored as zero.
        MATH_tdst_Vector At, X, Y, Z;
    };
    struct Param
    {
        OBJ_tdst_GameObject* Object;
        int32_t Id, Parameter;
        float Value;
    };
    struct Layer
    {
        OBJ_tdst_GameObject* Object;
        int32_t Material, Layer, On;
    };
    // Reading through operator[] creates an entry, so an object's presence here does not prove
    // that it played anything.
    static std::map<OBJ_tdst_GameObject*, Anim> Anims;
    static std::map<std::pair<OBJ_tdst_GameObject*, int32_t>, OBJ_tdst_GameObject*> Bones;
    static std::vector<Element> Elements;
    static std::vector<Param> Params;
    static std::vector<Layer> Layers;
    static std::vector<std::pair<OBJ_tdst_GameObject*, float>> TimeFactors;
    static std::map<OBJ_tdst_GameObject*, bool> Hidden;
    static std::map<std::pair<OBJ_tdst_GameObject*, int32_t>, int32_t> ZoneValues;
    static std::vector<std::vector<float>> Shakes;
    // Answers for the coming random draws, taken from the front. Once the queue is empty a draw
    // returns its first argument, which keeps unscripted draws repeatable.
    static std::deque<int32_t> RandomInts;
    // Contact reports by object and flag: the object met.
    static std::map<std::pair<OBJ_tdst_GameObject*, int32_t>, OBJ_tdst_GameObject*> Reports;
    static void Clear()
    {
        Anims.clear();
        Bones.clear();
        Elements.clear();
        Params.clear();
        Layers.clear();
        TimeFactors.clear();
        Hidden.clear();
        ZoneValues.clear();
        Shakes.clear();
        RandomInts.clear();
        Reports.clear();
    }
};

inline constexpr uint32_t FlyerTest_C_HeroKey = 0xcc000431;

class FlyerBench : public LoaderTest
{
protected:
    // The key lists go in before the bench and its objects are made. If that assertion fails,
    // gtest skips the test body but still runs TearDown, which copes with an empty m_Bench. The
    // rig is cleared last, so calls recorded during set-up do not count in the test.
    void SetUp() override
    {
        LoaderTest::SetUp();
        const SCR_tdst_KeyList lists[] = {Combat_KeyList(),     SornMan_KeyList(),     SornFlyer_KeyList(),
                                          SornCorpse_KeyList(), Glider_KeyList(),      CreatureProcs_KeyList(),
                                          SpawnGroup_KeyList()};
        ASSERT_TRUE(SCR_b_InstallKeyLists(lists, sizeof lists / sizeof lists[0]));
        m_Bench.emplace();
        AI_gul_WorldLoadCounter++;
        m_Manager = m_Bench->Object(Combat_C_ManagerKey, Combat_Vars);
        m_Hero = m_Bench->Object(FlyerTest_C_HeroKey, Hero_Vars);
        AI_AISetMainActor(m_Hero, 0);
        Place(m_Hero, {0, 0, 0}, {0, 1, 0});
        for (uint32_t key : {SornFlyer_C_ImpactGeneratorA, SornFlyer_C_ImpactGeneratorB, 0x3300014fu, 0xcc000403u})
            m_Bench->Plain(key);
        // Tests give their times relative to this start: a wait begun at 90 is ten seconds old,
        // and 116 is sixteen seconds on.
        SetClock(100.0f, 1.0f / 60.0f);
        FlyerRig::Clear();
    }
    // The main actor slots are emptied while the bench objects still exist, since they refer to
    // them. Slot 1 is emptied too, for a test that filled it. The clock and the rig are global and
    // would otherwise carry over into the next test.
    void TearDown() override
    {
        AI_AIClearMainActor(0);
        AI_AIClearMainActor(1);
        m_Bench.reset();
        AI_b_InstallCompiledScripts(nullptr, 0);
        g_PCClock.m_f_TotalSeconds = 0.0f;
        g_PCClock.m_f_FrameSeconds = 0.0f;
        FlyerRig::Clear();
        LoaderTest::TearDown();
    }

    // Jumps to an absolute time without running a frame; scripts notice the new time at their next
    // run or direct call.
    static void SetClock(float now, float frame)
    {
        g_PCClock.m_f_TotalSeconds = now;
        g_PCClock.m_f_FrameSeconds = frame;
    }
    // Up is fixed to +z, so the sight given here should not be parallel to z.
    static void Place(OBJ_tdst_GameObject* o, MATH_tdst_Vector at, MATH_tdst_Vector sight = {0, 1, 0})
    {
        AI_OBJSetPos(o, &at);
        const MATH_tdst_Vector up = {0, 0, 1};
        AI_OBJSetSightAndUp(o, &sight, &up);
    }
    void HeroClass(int32_t c)
    {
        *SCR_pVar<int32_t>(fix::ScriptBench::Vars(m_Hero), SCR_Var(Hero_Vars, "mi_BehaviourClass")) = c;
    }
    // A flyer at the position with its data defaults, its position copied.
    OBJ_tdst_GameObject* Flyer(MATH_tdst_Vector at = {0, 10, 3})
    {
        // Each object takes a fresh key from the counter, so one test can hold several flyers side
        // by side.
        OBJ_tdst_GameObject* f = m_Bench->Object(m_NextKey++, SornFlyer_Vars);
        Place(f, at);
        // The scripts keep position and sight in variables of their own, so these are set to agree
        // with what Place gave the object.
        Vec(f, "mv_Pos") = at;
        Vec(f, "mv_Sight") = {0, 1, 0};
        return f;
    }
    // Returns a reference into the object's variable storage, so assigning to the result changes
    // what the script sees. The name is looked up in the flyer's table: the object must have been
    // made with SornFlyer_Vars, and T must match the variable's type. The index picks an element
    // of an array variable.
    template <class T> static T& V(OBJ_tdst_GameObject* o, std::string_view name, uint32_t i = 0)
    {
        return *SCR_pVar<T>(fix::ScriptBench::Vars(o), SCR_Var(SornFlyer_Vars, name), i);
    }
    static int32_t& Int(OBJ_tdst_GameObject* o, std::string_view name, uint32_t i = 0)
    {
        return V<int32_t>(o, name, i);
    }
    static float& Float(OBJ_tdst_GameObject* o, std::string_view name, uint32_t i = 0)
    {
        return V<float>(o, name, i);
    }
    static MATH_tdst_Vector& Vec(OBJ_tdst_GameObject* o, std::string_view name)
    {
        return V<MATH_tdst_Vector>(o, name);
    }
    static Ptr32<OBJ_tdst_GameObject>& Obj(OBJ_tdst_GameObject* o, std::string_view name, uint32_t i = 0)
    {
        return V<Ptr32<OBJ_tdst_GameObject>>(o, name, i);
    }
    // Puts the state of the key on track 2 and runs one frame.
    void Step(OBJ_tdst_GameObject* o, uint32_t key)
    {
        // An object made after an odd number of frames would count as run.
        OBJ_ClearPassDone(o, m_Bench->World()->l_AIParity, OBJ_C_Mark_ScriptPass);
        // The track is put again at every Step. A test that wants to see where a state led by
        // itself calls m_Bench->Frame instead.
        fix::ScriptBench::SetTrack(o, 2, key);
        m_Bench->Frame(g_PCClock.m_f_FrameSeconds);
    }
    static FlyerRig::Anim& Anim(OBJ_tdst_GameObject* o) { return FlyerRig::Anims[o]; }
    // The action runs out (or not) on the object.
    static void Done(OBJ_tdst_GameObject* o, bool done = true) { FlyerRig::Anims[o].Done = done; }
    static int32_t Action(OBJ_tdst_GameObject* o) { return FlyerRig::Anims[o].Action; }
    // Whether track 2 of the object runs the routine of the key.
    static bool OnTrack2(OBJ_tdst_GameObject* o, uint32_t key)
    {
        // AI_AITrackGet takes no object and works on the current one, so the guard makes o current
        // for the length of the check.
        SCR_tdst_ProcGuard g(o);
        return AI_AITrackGet(2) == AI_pst_FunctionOfKey(key);
    }
    bool Logged(const std::string& prefix) const
    {
        // A match anywhere in a line counts, not just at its start.
        for (const std::string& line : m_Bench->Log)
            if (line.find(prefix) != std::string::npos)
                return true;
        return false;
    }

    // Optional so that SetUp can build it after the key lists are in, and TearDown can destroy it
    // before the scripts are uninstalled. The object pointers below are valid only while it lives.
    std::optional<fix::ScriptBench> m_Bench;
    OBJ_tdst_GameObject* m_Manager = nullptr;
    OBJ_tdst_GameObject* m_Hero = nullptr;
    uint32_t m_NextKey = 0x0a300000;
};

// Compares axis by axis, not by distance. The bound is strict, so a tolerance of 0 would reject
// even equal vectors.
inline bool Near(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b, float e = 1e-4f)
{
    return std::fabs(a.x - b.x) < e && std::fabs(a.y - b.y) < e && std::fabs(a.z - b.z) < e;
}
