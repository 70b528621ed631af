// The sector manager, its sectors and the main actors on the script bench:
// objects whose boxes the tests read, volumes and positions set by hand, a
// world that broadcasts reach, and a listener that notes the frame in
// which it takes each message.
#pragma once

#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AImain.h"
#include "AIstruct.h"
#include "GameFlowManagers.h"
#include "HeroVars.h"
#include "LOAdefs.h"
#include "OBJstruct.h"
#include "Ptr32.h"
#include "SCRguard.h"
#include "ScriptBench.h"
#include "SectorKeys.h"
#include "SectorManagerVars.h"
#include "SectorVars.h"
#include "WorldTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace gft
{
// A message a listener took, with the frame it took it in.
struct Taken
{
    uint32_t Frame;
    AI_tdst_Message Message;
};

inline constexpr uint32_t ListenerKey = 0x7e570a01;

class SectorBench : public LoaderTest
{
public:
    static std::vector<Taken> s_Taken;

protected:
    void SetUp() override;
    void TearDown() override;

    // A scripted object of the bench, in the world's object table too (so
    // that broadcasts reach it).
    template <uint32_t N>
    OBJ_tdst_GameObject* Object(uint32_t key, const SCR_tdst_Var (&vars)[N],
                                std::initializer_list<uint32_t> tracks = {})
    {
        return Joined(m_Bench->Object(key, vars, tracks));
    }
    OBJ_tdst_GameObject* Joined(OBJ_tdst_GameObject* o);
    // Objects made before the game state, the Global and the manager.
    virtual void MakeFirst() {}
    // A sector of the Sector model, a box of half size 1 at the position.
    OBJ_tdst_GameObject* Sector(MATH_tdst_Vector position, int32_t event = -1, uint32_t key = 0);
    // An actor (hero variables) at the position; main actor n when n >= 0.
    OBJ_tdst_GameObject* Actor(MATH_tdst_Vector position, int32_t mainActor = -1, uint32_t key = 0);
    // A listener whose track 0 notes every message it takes.
    OBJ_tdst_GameObject* Listener();

    static void Place(OBJ_tdst_GameObject* o, MATH_tdst_Vector position);
    // Gives the object detection zones 0-2, zone 2 a box of half size 1
    // whose value byte is given, and puts it in the world's zone table.
    void GiveZones(OBJ_tdst_GameObject* o, uint8_t zone2Value);
    // Runs the routine of the key on the object, as its track would.
    static int32_t Run(OBJ_tdst_GameObject* o, uint32_t key);
    template <class T> static T& Var(OBJ_tdst_GameObject* o, const SCR_tdst_Var& v, uint32_t i = 0)
    {
        return *SCR_pVar<T>(fix::ScriptBench::Vars(o), v, i);
    }
    template <class T> static T& M(OBJ_tdst_GameObject* o, std::string_view name, uint32_t i = 0)
    {
        return Var<T>(o, SCR_Var(SectorManager_Vars, name), i);
    }
    template <class T> static T& S(OBJ_tdst_GameObject* o, std::string_view name, uint32_t i = 0)
    {
        return Var<T>(o, SCR_Var(Sector_Vars, name), i);
    }
    template <class T> static T& G(OBJ_tdst_GameObject* o, std::string_view name)
    {
        return Var<T>(o, SCR_Var(GameState_Vars, name));
    }
    // The manager's registered sectors and actors, in slot order (0 = free).
    std::vector<OBJ_tdst_GameObject*> Sectors() const;
    std::vector<OBJ_tdst_GameObject*> Actors() const;
    static std::vector<AI_tdst_Message> Box(OBJ_tdst_GameObject* o) { return fix::ScriptBench::Messages(o); }
    bool Logged(const std::string& line) const;
    std::vector<fix::BuiltinCall> Calls(const std::string& name) const;

    std::optional<fix::ScriptBench> m_Bench;
    OBJ_tdst_GameObject* m_State = nullptr;
    OBJ_tdst_GameObject* m_Global = nullptr;
    OBJ_tdst_GameObject* m_Manager = nullptr;
    AI_tdst_Model* m_SectorModel = nullptr;
    std::vector<std::pair<AI_tdst_Instance*, AI_tdst_Model*>> m_OwnModels;
};
} // namespace gft
