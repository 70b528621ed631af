// The companion on the script bench: her object as main actor 1 with her
// variables table, the hero as main actor 0, a 32 x 32 grid of free cells
// under them, the script clock under the test's control and the reported
// calls by name.
#pragma once

#include "AIcontext.h"
#include "AIfunctions_obj.h"
#include "AIobject.h"
#include "CompanionKeys.h"
#include "CompanionPrivate.h"
#include "GridTestSupport.h"
#include "PCClock.h"
#include "SCRguard.h"
#include "ScriptBench.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

class CompanionTest : public GridTest
{
protected:
    static constexpr uint32_t CompanionKey = 0x0d000700;

    void SetUp() override;
    void TearDown() override;

    // The grid: every cell free, with the costs given by (x, y, cost).
    struct Cost
    {
        int X, Y;
        uint8_t Value;
    };
    void MakeGrid(std::initializer_list<Cost> costs = {});

    static void SetClock(float now, float frame = 1.0f / 60.0f)
    {
        g_PCClock.m_f_TotalSeconds = now;
        g_PCClock.m_f_FrameSeconds = frame;
    }
    // Runs the routine as the object's script would.
    static int32_t RunAs(OBJ_tdst_GameObject* object, int32_t (*routine)())
    {
        SCR_tdst_ProcGuard guard(object);
        return routine();
    }

    template <class T> T& At(std::string_view name, uint32_t i = 0)
    {
        return *SCR_pVar<T>(fix::ScriptBench::Vars(m_Her), SCR_Var(Companion_Vars, name), i);
    }
    int32_t& Int(std::string_view name, uint32_t i = 0) { return At<int32_t>(name, i); }
    float& Float(std::string_view name, uint32_t i = 0) { return At<float>(name, i); }
    MATH_tdst_Vector& Vec(std::string_view name, uint32_t i = 0) { return At<MATH_tdst_Vector>(name, i); }
    Ptr32<OBJ_tdst_GameObject>& Obj(std::string_view name, uint32_t i = 0)
    {
        return At<Ptr32<OBJ_tdst_GameObject>>(name, i);
    }
    template <class T> static T& Side(OBJ_tdst_GameObject* o, std::string_view name)
    {
        return *SCR_pVar<T>(fix::ScriptBench::Vars(o), SCR_Var(SideModel_Vars, name));
    }
    // A side-model object asking the type of her, at the priority.
    OBJ_tdst_GameObject* SideObject(int32_t type, int32_t priority, OBJ_tdst_GameObject* destination = nullptr);

    std::vector<fix::BuiltinCall> Calls(const std::string& name) const;
    bool Logged(const std::string& prefix) const;
    AI_tdst_Function* Track(OBJ_tdst_GameObject* o, int32_t track) const
    {
        return fix::ScriptBench::Instance(o)->apst_Tracks[track].Get();
    }
    std::vector<int32_t> LinesOf(OBJ_tdst_GameObject* o) const;

    // Gives the object an action kit holding the actions, each one looping
    // item of the frames at the frequency; the first one plays.
    void Animate(OBJ_tdst_GameObject* o, std::initializer_list<uint32_t> actions, uint16_t frames = 60,
                 float frequency = 60.0f);

    static void Place(OBJ_tdst_GameObject* o, float x, float y, float z = 0.0f)
    {
        const MATH_tdst_Vector p = {x, y, z};
        AI_OBJSetPos(o, &p);
    }
    static MATH_tdst_Vector Pos(OBJ_tdst_GameObject* o)
    {
        MATH_tdst_Vector p;
        return *AI_OBJGetPos(o, &p);
    }
    static void Face(OBJ_tdst_GameObject* o, const MATH_tdst_Vector& sight)
    {
        const MATH_tdst_Vector up = {0, 0, 1};
        AI_OBJSetSightAndUp(o, &sight, &up);
    }

    std::optional<fix::ScriptBench> m_Bench;
    OBJ_tdst_GameObject* m_Her = nullptr;
    OBJ_tdst_GameObject* m_Hero = nullptr;
};

#define EXPECT_VEC_NEAR(a, b, tolerance)                                                                               \
    do                                                                                                                 \
    {                                                                                                                  \
        const MATH_tdst_Vector va = (a), vb = (b);                                                                     \
        EXPECT_NEAR(va.x, vb.x, tolerance);                                                                            \
        EXPECT_NEAR(va.y, vb.y, tolerance);                                                                            \
        EXPECT_NEAR(va.z, vb.z, tolerance);                                                                            \
    } while (0)
