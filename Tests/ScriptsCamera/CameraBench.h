// The script bench with the camera's objects: the game state, the camera,
// the CAM_Manager, the hero as main actor 0 and camera zones, with the
// camera key list installed.
#pragma once

#include "AIcompiled.h"
#include "AIfunctions_ai.h"
#include "AIobject.h"
#include "AIstruct.h"
#include "CamManagerVars.h"
#include "CameraKeys.h"
#include "CameraProcs.h"
#include "CameraVars.h"
#include "GameFlowManagers.h"
#include "HeroVars.h"
#include "OBJstruct.h"
#include "SCRguard.h"
#include "ScriptBench.h"
#include "WorldTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

// The zone variables the camera and the manager read.
inline constexpr SCR_tdst_Var Zone_Vars[] = {
    {"mo_ZoneActor", 24, SCR_C_Object},  {"mi_DetectShape", 28, SCR_C_Int},          {"mi_ZoneUsedAs", 164, SCR_C_Int},
    {"mb_ReturnToSelf", 368, SCR_C_Int}, {"mb_ZoneLetterbox", 416, SCR_C_Int},       {"mi_ZoneType", 436, SCR_C_Int},
    {"mf_ZoneFocal", 444, SCR_C_Float},  {"mo_ExcludedZones", 544, SCR_C_Object, 5},
};

// Doubles of the combat manager's and the camera's answers.
struct CameraDoubles
{
    static inline int32_t CombatSlowMotion = 0;
    static inline int32_t HeroPower = 0;
    static inline OBJ_tdst_GameObject* ActiveZone = nullptr;
};

class CameraBench : public LoaderTest
{
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        CameraDoubles::CombatSlowMotion = CameraDoubles::HeroPower = 0;
        CameraDoubles::ActiveZone = nullptr;
        const SCR_tdst_KeyList lists[] = {Camera_KeyList()};
        ASSERT_TRUE(SCR_b_InstallKeyLists(lists, 1));
        m_Bench.emplace();
        AI_gul_WorldLoadCounter++;
        m_State = m_Bench->Object(GameFlow_C_GameStateKey, GameState_Vars);
        m_Hero = m_HeroVars ? m_Bench->Object(Hero_C_Object, Hero_Vars) : m_Bench->Plain(Hero_C_Object);
        AI_AISetMainActor(m_Hero, 0);
        m_Camera = m_Bench->Object(Camera_C_Object, Camera_Vars);
        m_Manager = m_Bench->Object(Camera_C_ManagerObject, CamManager_Vars);
        MgrObj("mo_Camera") = m_Camera;
        GiveView();
    }
    void TearDown() override
    {
        DropView();
        AI_AIClearMainActor(0);
        m_Bench.reset();
        AI_b_InstallCompiledScripts(nullptr, 0);
        LoaderTest::TearDown();
    }

    template <class T> T& Cam(std::string_view name, uint32_t i = 0)
    {
        return *SCR_pVar<T>(fix::ScriptBench::Vars(m_Camera), Camera_Var(name), i);
    }
    template <class T> T& Mgr(std::string_view name, uint32_t i = 0)
    {
        return *SCR_pVar<T>(fix::ScriptBench::Vars(m_Manager), CamManager_Var(name), i);
    }
    Ptr32<OBJ_tdst_GameObject>& MgrObj(std::string_view name, uint32_t i = 0)
    {
        return Mgr<Ptr32<OBJ_tdst_GameObject>>(name, i);
    }
    int32_t& State(std::string_view name)
    {
        return *SCR_pVar<int32_t>(fix::ScriptBench::Vars(m_State), SCR_Var(GameState_Vars, name));
    }
    template <class T> static T& ZoneVar(OBJ_tdst_GameObject* zone, std::string_view name, uint32_t i = 0)
    {
        return *SCR_pVar<T>(fix::ScriptBench::Vars(zone), SCR_Var(Zone_Vars, name), i);
    }

    // A zone of the type; with a half size it gets a box around its
    // position (detection by bounding volumes).
    OBJ_tdst_GameObject* Zone(int32_t type = 2, float halfSize = 0.0f, MATH_tdst_Vector at = {0, 0, 0});
    // Gives the object a box of the half size around its position.
    static void GiveBox(OBJ_tdst_GameObject* object, float halfSize, MATH_tdst_Vector at);

    // Every ray slot of the camera casts on each request (no cache waits).
    void UncachedRays()
    {
        for (uint32_t i = 0; i < 20; i++)
        {
            Cam<float>("mf_RayCacheInterval", i) = 0.0f;
            Cam<float>("mf_RayCacheMinFrames", i) = 0.0f;
        }
        fn_ResetCameraRayCache(m_Camera);
    }

    // View 0 of the bench world, whose focal the camera sets.
    void GiveView();
    void DropView();

    // Runs a routine once in the object's context; its result.
    static int32_t Run(OBJ_tdst_GameObject* object, uint32_t key)
    {
        SCR_tdst_ProcGuard guard(object);
        AI_tdpfni_Compiled routine = AI_pfni_FindCompiledScript(key);
        return guard && routine ? routine() : -1;
    }
    static AI_tdst_Function* Track(OBJ_tdst_GameObject* object, int32_t track)
    {
        return fix::ScriptBench::Instance(object)->apst_Tracks[track].Get();
    }
    // The reported calls of a procedure (no other name starts with its).
    std::vector<fix::BuiltinCall> Calls(const std::string& name) const { return m_Bench->CallsOf(name); }
    bool Logged(const std::string& line) const
    {
        return std::find(m_Bench->Log.begin(), m_Bench->Log.end(), line) != m_Bench->Log.end();
    }
    static double Addr(OBJ_tdst_GameObject* o) { return double(reinterpret_cast<uintptr_t>(o)); }

    std::optional<fix::ScriptBench> m_Bench;
    OBJ_tdst_GameObject* m_State = nullptr;
    OBJ_tdst_GameObject* m_Hero = nullptr;
    OBJ_tdst_GameObject* m_Camera = nullptr;
    OBJ_tdst_GameObject* m_Manager = nullptr;
    uint32_t m_NextZoneKey = 0x70000001;
    // Set before SetUp for a hero with his variables (state, class, fighting).
    bool m_HeroVars = false;
};
