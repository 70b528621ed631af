// The hero on the script bench beside the objects he works, with every
// routine of the hero, the interactive objects and the side models
// installed, and the doubles reset for each test.
#pragma once

#include "HeroProcTestSupport.h"
#include "HeroSideModels.h"
#include "LOAdefs.h"
#include "ObjectsDoubles.h"
#include "ObjectsKeys.h"
#include "SCRguard.h"

#include <cmath>

class HeroObjects : public HeroProcTest
{
protected:
    void SetUp() override
    {
        HeroProcTest::SetUp();
        const SCR_tdst_KeyList lists[] = {Hero_KeyList(), Objects_KeyList(), HeroSide_KeyList()};
        ASSERT_TRUE(SCR_b_InstallKeyLists(lists, 3));
        heroObjects::g.Reset();
        Place(m_Hero, {0, 0, 0});
        Face(m_Hero, {0, 1, 0});
    }
    void TearDown() override
    {
        heroObjects::g.Reset();
        HeroProcTest::TearDown();
    }

    // Runs the routine of the key on the object as its script would.
    static int32_t Run(OBJ_tdst_GameObject* object, uint32_t key)
    {
        SCR_tdst_ProcGuard guard(object);
        AI_tdpfni_Compiled routine = AI_pfni_FindCompiledScript(key);
        return routine ? routine() : -1;
    }
    // Runs it for the seconds, one frame at a time.
    void RunFor(OBJ_tdst_GameObject* object, uint32_t key, float seconds, float frame = 1.0f / 60.0f)
    {
        for (float t = 0.0f; t < seconds - 1e-4f; t += frame)
        {
            SetClock(g_PCClock.m_f_TotalSeconds + frame, frame);
            Run(object, key);
        }
    }
    // Frames of the world's script pass for the seconds.
    void Frames(float seconds, float frame = 1.0f / 60.0f)
    {
        for (float t = 0.0f; t < seconds - 1e-4f; t += frame)
        {
            SetClock(g_PCClock.m_f_TotalSeconds + frame, frame);
            m_Bench->Frame(frame);
        }
    }
    static void Place(OBJ_tdst_GameObject* o, const MATH_tdst_Vector& p) { AI_OBJSetPos(o, &p); }
    // The last value of the argument of the last call of that name, NaN without one.
    double Last(const std::string& name, size_t arg = 0) const
    {
        const std::vector<fix::BuiltinCall> calls = Calls(name);
        return calls.empty() || calls.back().Args.size() <= arg ? std::nan("") : calls.back().Args[arg];
    }
    // Makes the object's model the one the key names.
    static void ModelKey(OBJ_tdst_GameObject* o, uint32_t key)
    {
        LOA_AddAddress(key, host::Addr32(fix::ScriptBench::Instance(o)->pst_Model.Get()));
    }
    template <class T, uint32_t N> static T& VarOf(OBJ_tdst_GameObject* o, const SCR_tdst_Var (&vars)[N],
                                                   std::string_view name, uint32_t i = 0)
    {
        return *SCR_pVar<T>(fix::ScriptBench::Vars(o), SCR_Var(vars, name), i);
    }
};
