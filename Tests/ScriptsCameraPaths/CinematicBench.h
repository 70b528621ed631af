// The camera bench with the cinematic models: the Global object, scripted
// paths and cinematic triggers, the cinematic key list installed beside the
// camera's, the script clock in the test's hands, a display for the letterbox.
#pragma once

#include "CameraBench.h"
#include "CinematicKeys.h"
#include "CinematicTriggerVars.h"
#include "DISdata.h"
#include "ENGloop.h"
#include "AItime.h"
#include "PCClock.h"
#include "PathDoubles.h"
#include "ScriptedPathVars.h"

// Extends the camera fixture so tests can build scripted paths and triggers, set their script
// variables, message them and step time by hand. SetUp saves the process-wide clock and display
// pointer before replacing them, and TearDown puts them back, so a derived fixture must call both.
class CinematicBench : public CameraBench
{
protected:
    void SetUp() override
    {
        CameraBench::SetUp();
        const SCR_tdst_KeyList lists[] = {Camera_KeyList(), Cinematic_KeyList()};
        ASSERT_TRUE(SCR_b_InstallKeyLists(lists, 2));
        PathDoubles::Reset();
        m_SavedClock = g_PCClock.m_f_TotalSeconds;
        m_SavedFrame = g_PCClock.m_f_FrameSeconds;
        // Code that sums frame times moves 0.1 s per run, so twelve runs of a path make 1.2 s.
        g_PCClock.m_f_FrameSeconds = 0.1f;
        g_PCClock.m_f_TotalSeconds = 100.0f;
        m_Global = m_Bench->Object(Camera_C_GlobalObject, Global_Vars);
        // The letterbox lives in the display data.
        m_SavedDisplay = ENG_gpst_DisplayData;
        ENG_gpst_DisplayData = m_Display = DISP_CreateDisplay();
        // Cleared last, so a test's log checks see nothing from the setup.
        m_Bench->Log.clear();
    }
    void TearDown() override
    {
        g_PCClock.m_f_TotalSeconds = m_SavedClock;
        g_PCClock.m_f_FrameSeconds = m_SavedFrame;
        // Set to 1 rather than to a saved value, in case a script under test changed it.
        AI_TIMESetGlobalFactor(1.0f);
        // The global pointer is restored before the display is destroyed, so it never points at a
        // freed one.
        ENG_gpst_DisplayData = m_SavedDisplay;
        DISP_DestroyDisplay(m_Display);
        CameraBench::TearDown();
    }
    // Moves the script clock on.
    static void Advance(float seconds) { g_PCClock.m_f_TotalSeconds += seconds; }

    // Returns a live reference into the object's variables, so assigning to it sets the script's
    // state. T must match the variable's type; i picks an array element.
    template <class T> static T& PathVar(OBJ_tdst_GameObject* path, std::string_view name, uint32_t i = 0)
    {
        return *SCR_pVar<T>(fix::ScriptBench::Vars(path), ScriptedPath_Var(name), i);
    }
    template <class T> static T& TrigVar(OBJ_tdst_GameObject* trigger, std::string_view name, uint32_t i = 0)
    {
        return *SCR_pVar<T>(fix::ScriptBench::Vars(trigger), CinematicTrigger_Var(name), i);
    }
    OBJ_tdst_GameObject* Path(int32_t ownerKey = -1)
    {
        OBJ_tdst_GameObject* path = m_Bench->Object(m_NextZoneKey++, ScriptedPath_Vars);
        PathVar<int32_t>(path, "mk_owner") = ownerKey;
        return path;
    }
    // The exit key stays unset here; a test that ends a run by message sets mi_ExitKey itself.
    OBJ_tdst_GameObject* Trigger(OBJ_tdst_GameObject* target, int32_t armKey, int32_t uses)
    {
        OBJ_tdst_GameObject* trigger = m_Bench->Object(m_NextZoneKey++, CinematicTrigger_Vars);
        TrigVar<Ptr32<OBJ_tdst_GameObject>>(trigger, "mo_CamTarget") = target;
        TrigVar<int32_t>(trigger, "mi_ArmKey") = armKey;
        TrigVar<int32_t>(trigger, "mi_UsesLeft") = uses;
        return trigger;
    }
    int32_t GlobalInt(std::string_view name) const
    {
        return *SCR_pVar<int32_t>(fix::ScriptBench::Vars(m_Global), SCR_Var(Global_Vars, name));
    }
    // The id and param go last in the engine call, after the value. Send(trigger, 213, ArmKey, 0,
    // 0.5f) carries 0.5 as the value, which arms at a threshold of 0.5.
    static void Send(OBJ_tdst_GameObject* to, int32_t type, int32_t id, int32_t param = 0, float value = 0.0f,
                     OBJ_tdst_GameObject* sender = nullptr, OBJ_tdst_GameObject* second = nullptr)
    {
        MATH_tdst_Vector none{};
        AI_MSGSendFull(to, type, sender, second, &none, &none, value, 0.0f, id, param);
    }

    OBJ_tdst_GameObject* m_Global = nullptr;
    DISP_tdst_DisplayData* m_Display = nullptr;
    DISP_tdst_DisplayData* m_SavedDisplay = nullptr;
    float m_SavedClock = 0.0f;
    float m_SavedFrame = 0.0f;
};
