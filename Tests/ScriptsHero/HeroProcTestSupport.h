// A bench hero for the tests of the hero's procedures: the hero object with
// his variables table, the script clock and frame time under the test's
// control, and the reported calls by name.
#pragma once

#include "AIcompiled.h"
#include "AIobject.h"
#include "AIfunctions_obj.h"
#include "HeroKeys.h"
#include "HeroVars.h"
#include "PCClock.h"
#include "ScriptBench.h"
#include "WorldTestSupport.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

// Fixture that owns the bench for the length of one test. A test sets the hero's variables and the
// clock, calls a procedure directly, then checks the variables, track 2 and the recorded calls or
// log lines.
class HeroProcTest : public LoaderTest
{
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        const SCR_tdst_KeyList lists[] = {Hero_KeyList()};
        // If this fails, SetUp stops and the test body is skipped, but TearDown still runs;
        // resetting the empty m_Bench is then harmless.
        ASSERT_TRUE(SCR_b_InstallKeyLists(lists, 1));
        m_Bench.emplace();
        AI_gul_WorldLoadCounter++;
        m_Hero = m_Bench->Object(Hero_C_Object, Hero_Vars);
        // A start at 10 s rather than 0 lets tests tell a time stamped by a procedure from a
        // variable that was never written.
        SetClock(10.0f, 1.0f / 60.0f);
    }
    void TearDown() override
    {
        // The bench goes before the loader's own teardown, the reverse of the order in SetUp. The
        // clock is global, so it is put back to zero for the next test.
        m_Bench.reset();
        AI_b_InstallCompiledScripts(nullptr, 0);
        g_PCClock.m_f_TotalSeconds = 0.0f;
        g_PCClock.m_f_FrameSeconds = 0.0f;
        LoaderTest::TearDown();
    }

    static void SetClock(float now, float frame)
    {
        g_PCClock.m_f_TotalSeconds = now;
        g_PCClock.m_f_FrameSeconds = frame;
    }

    // Returns a reference into the hero's live variables, so tests use it both to prepare state
    // and to check it. T has to match the variable's declared type, and i picks the element of an
    // array variable.
    template <class T> T& At(std::string_view name, uint32_t i = 0)
    {
        return *SCR_pVar<T>(fix::ScriptBench::Vars(m_Hero), SCR_Var(Hero_Vars, name), i);
    }
    int32_t& Int(std::string_view name, uint32_t i = 0) { return At<int32_t>(name, i); }
    float& Float(std::string_view name, uint32_t i = 0) { return At<float>(name, i); }
    MATH_tdst_Vector& Vec(std::string_view name, uint32_t i = 0) { return At<MATH_tdst_Vector>(name, i); }

    // Returns copies in the order of recording, so a result outlives a later clear of
    // m_Bench->Calls. Calls pile up over a test until it clears them.
    std::vector<fix::BuiltinCall> Calls(const std::string& name) const
    {
        std::vector<fix::BuiltinCall> out;
        for (const fix::BuiltinCall& c : m_Bench->Calls)
            if (c.Name == name)
                out.push_back(c);
        return out;
    }
    // A match on the start of a line is enough, which lets a test leave out the rest of a message.
    bool Logged(const std::string& prefix) const
    {
        for (const std::string& line : m_Bench->Log)
            if (line.compare(0, prefix.size(), prefix) == 0)
                return true;
        return false;
    }
    AI_tdst_Function* Track(int32_t track) const
    {
        return fix::ScriptBench::Instance(m_Hero)->apst_Tracks[track].Get();
    }

    // Gives the hero an action kit holding the actions, each one looping
    // item of the frames at the frequency; the first one plays.
    void Animate(std::initializer_list<uint32_t> actions, uint16_t frames = 60, float frequency = 60.0f);
    int32_t CurrentAction() const;
    // Gives the hero a zone set: ids 0-4, movable spheres.
    void GiveZones();

    static OBJ_tdst_GameObject* Father(OBJ_tdst_GameObject* o);
    static MATH_tdst_Vector Pos(OBJ_tdst_GameObject* o)
    {
        MATH_tdst_Vector p;
        return *AI_OBJGetPos(o, &p);
    }
    static MATH_tdst_Vector Sight(OBJ_tdst_GameObject* o)
    {
        MATH_tdst_Vector s;
        return *AI_OBJGetSight(o, &s);
    }
    // The sight is passed before the up vector, although the function's name has them the other
    // way round. Up is fixed to the vertical, so the sight should not be vertical itself.
    static void Face(OBJ_tdst_GameObject* o, const MATH_tdst_Vector& sight)
    {
        const MATH_tdst_Vector up = {0, 0, 1};
        AI_OBJSetUpAndSight(o, &sight, &up);
    }

    std::optional<fix::ScriptBench> m_Bench;
    // Belongs to the bench and is valid only until TearDown resets it.
    OBJ_tdst_GameObject* m_Hero = nullptr;
};

// Each argument is evaluated once, into va and vb, so arguments must not use those names
// themselves. A braced vector needs parentheses around it, because the preprocessor would split it
// at its commas.
#define EXPECT_VEC_NEAR(a, b, tolerance)                                                                               \
    do                                                                                                                 \
    {                                                                                                                  \
        const MATH_tdst_Vector va = (a), vb = (b);                                                                     \
        EXPECT_NEAR(va.x, vb.x, tolerance);                                                                            \
        EXPECT_NEAR(va.y, vb.y, tolerance);                                                                            \
        EXPECT_NEAR(va.z, vb.z, tolerance);                                                                            \
    } while (0)
