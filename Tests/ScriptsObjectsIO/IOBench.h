// The interactive objects' bench: the game state with the IO manager
// present, the manager itself, and an event listener linked to it that
// keeps the relayed event messages in its box.
#pragma once

#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_fact.h"
#include "AIfunctions_msg.h"
#include "AImain.h"
#include "AIobject.h"
#include "AIfunctions_obj.h"
#include "LOAdefs.h"
#include "OBJstruct.h"
#include "PCClock.h"
#include "GridStub.h"
#include "WorldStub.h"
#include "IOManager.h"
#include "IOManagerVars.h"
#include "ObjectsKeys.h"
#include "Ptr32.h"
#include "SCRbuiltins.h"
#include "SCRguard.h"
#include "ScriptBench.h"
#include "WorldTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace iobench
{
inline constexpr uint32_t GameStateKey = 0xcc00008e;
inline constexpr SCR_tdst_Var StateVars[] = {{"mi_IOManagerPresent", 280, SCR_C_Int}};
// One placeholder entry, because C++ has no arrays of length zero and Var takes the table by its
// length.
inline constexpr SCR_tdst_Var NoVars[] = {{"mi_Unused", 0, SCR_C_Int}};

class IOTest : public LoaderTest
{
protected:
    // The key lists go in before the manager's init, because Run finds procedures by key. The
    // clock values are saved before they are changed. The listener is linked last, to a manager
    // that is already initialised.
    void SetUp() override
    {
        LoaderTest::SetUp();
        const SCR_tdst_KeyList lists[] = {Objects_KeyList()};
        ASSERT_TRUE(SCR_b_InstallKeyLists(lists, 1));
        gridstub::Reset();
        worldstub::Reset();
        m_SavedClock = g_PCClock.m_f_TotalSeconds;
        m_SavedFrame = g_PCClock.m_f_FrameSeconds;
        // A fixed start, so script times do not depend on tests that ran earlier.
        g_PCClock.m_f_TotalSeconds = 100.0f;
        m_Bench.emplace();
        AI_gul_WorldLoadCounter++;
        m_State = m_Bench->Object(GameStateKey, StateVars);
        m_Manager = m_Bench->Object(IO_C_ManagerKey, IOManager_Vars);
        Run(m_Manager, Objects_C_Key_IO_Manager_Init);
        m_Events = m_Bench->Object(0x0d0000e0, NoVars);
        fn_LinkObject(m_Manager, m_Events);
    }
    // The main actors are cleared while the bench still exists, since tests set them to its
    // objects. The grid count returns to 0, which stops recording, and the global clock gets its
    // old values back for later tests.
    void TearDown() override
    {
        AI_AIClearMainActor(0);
        AI_AIClearMainActor(1);
        m_Bench.reset();
        gridstub::Reset(0);
        worldstub::Reset();
        g_PCClock.m_f_TotalSeconds = m_SavedClock;
        g_PCClock.m_f_FrameSeconds = m_SavedFrame;
        AI_b_InstallCompiledScripts(nullptr, 0);
        LoaderTest::TearDown();
    }
    // Runs a procedure at once for the object, outside a frame and without moving the clock. The
    // key must belong to an installed list, because the function found is called directly.
    static int32_t Run(OBJ_tdst_GameObject* o, uint32_t key)
    {
        SCR_tdst_ProcGuard guard(o);
        return AI_pfni_FindCompiledScript(key)();
    }
    // One frame of the bench with the script clock moved on by its time.
    void Step(float seconds = 0.05f)
    {
        // The clock moves before the frame runs, so procedures in that frame already see the new
        // time.
        g_PCClock.m_f_TotalSeconds += seconds;
        g_PCClock.m_f_FrameSeconds = seconds;
        m_Bench->Frame(seconds);
    }
    // Frames until the script clock has run the seconds.
    void Frames(float seconds, float step = 0.05f)
    {
        // The small margin absorbs rounding in the summed steps. Frames(0.1f) runs two steps of
        // 0.05; a sum just short of 0.1 would otherwise add a third.
        for (float t = 0.0f; t < seconds - 1e-4f; t += step)
            Step(step);
    }
    // Returns a reference into the object's own variables, so tests both read and write through
    // it. The index picks an element of an array variable.
    template <class T, uint32_t N>
    static T& Var(OBJ_tdst_GameObject* o, const SCR_tdst_Var (&vars)[N], const char* name, uint32_t i = 0)
    {
        return *SCR_pVar<T>(fix::ScriptBench::Vars(o), SCR_Var(vars, name), i);
    }
    int32_t Reports(const std::string& line) const
    {
        // Counts log lines equal to the whole text; a line that merely contains it does not count.
        return static_cast<int32_t>(std::count(m_Bench->Log.begin(), m_Bench->Log.end(), line));
    }
    // Event-run parameters waiting at the linked listener, oldest first.
    std::vector<int32_t> Relayed() const
    {
        std::vector<int32_t> out;
        for (const AI_tdst_Message& m : fix::ScriptBench::Messages(m_Events))
            if (m.i_Type == C_Msg_EventRun.i_Type && m.i_Id == C_Msg_EventRun.i_Id)
                out.push_back(m.i_Param);
        return out;
    }
    std::vector<uint32_t> Sounds(OBJ_tdst_GameObject* o) const
    {
        std::vector<uint32_t> out;
        for (const fix::SoundEvent& s : m_Bench->SoundsStarted())
            if (s.Object == o)
                out.push_back(s.Event);
        return out;
    }
    // The integer word of the record under the key; -1 without one.
    static int32_t SavedWord(OBJ_tdst_GameObject* o, uint32_t key)
    {
        // The record must be attached before its flags can be tested. A record without flag 0x20
        // gives -1 too.
        if (!AI_FACTAttach(o, key) || !AI_FACTTestFlags(o, 0x20))
            return -1;
        return AI_FACTGetInteger(o);
    }
    // The message waits in the receiver's box until its message procedure runs, by Step or by Run.
    // Fields not set here are zero.
    static void Send(OBJ_tdst_GameObject* to, OBJ_tdst_GameObject* from, int32_t type, int32_t id, float value = 0.0f)
    {
        AI_tdst_Message m{};
        m.pst_Sender = from;
        m.i_Type = type;
        m.i_Id = id;
        m.f_ValueA = value;
        AI_MSGSend(to, &m);
    }

    // Optional, so that SetUp and TearDown decide when the bench is made and destroyed, rather
    // than the fixture's own lifetime.
    std::optional<fix::ScriptBench> m_Bench;
    OBJ_tdst_GameObject* m_State = nullptr;
    OBJ_tdst_GameObject* m_Manager = nullptr;
    OBJ_tdst_GameObject* m_Events = nullptr;
    float m_SavedClock = 0.0f;
    float m_SavedFrame = 0.0f;
};
} // namespace iobench
