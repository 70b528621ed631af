// The chained areas' bench: the area bench with the Actor_Manager (its flag
// word the three gates), the IO_Manager, a camera manager with a message
// box, and an area instance made on its model's variables with its object
// list filled with plain spots.
#pragma once

#include "ActorManager.h"
#include "ActorManagerVars.h"
#include "AIfactory.h"
#include "AIfunctions_obj.h"
#include "AreaErrands.h"
#include "AreaEventVars.h"
#include "AreasBench.h"
#include "ChainNeighbours.h"
#include "IOManager.h"

#include <vector>

namespace chain
{
// One area: its object, its routines by key and its spots.
struct Area
{
    OBJ_tdst_GameObject* Object = nullptr;
    uint32_t Messages = 0, Update = 0, Register = 0, Remove = 0, SaveNow = 0;
    std::vector<OBJ_tdst_GameObject*> Spots;
};

class ChainTest : public areas::AreaTest
{
protected:
    void SetUp() override
    {
        AreaTest::SetUp();
        g = Neighbours{};
        m_Manager = m_Bench->Object(Actor_C_ManagerKey, Actor_Vars);
        m_Bench->Plain(IO_C_ManagerKey);
        AI_MSGAddMessageBox(m_Camera);
    }
    // The Actor_Manager's flag bit, read and written through its accessors.
    bool Gate(int32_t bit)
    {
        int32_t out = 0;
        fn_bTestActorManagerFlag(m_Manager, &out, bit);
        return out != 0;
    }
    void SetGate(int32_t bit, bool on) { fn_SetActorManagerFlag(m_Manager, bit, on ? 1 : 0); }

    template <uint32_t N>
    Area Make(uint32_t key, const SCR_tdst_Var (&vars)[N], uint32_t messages, uint32_t update, uint32_t reg,
              uint32_t remove, uint32_t saveNow)
    {
        Area a{m_Bench->Object(key, vars), messages, update, reg, remove, saveNow, {}};
        const SCR_tdst_Var* list = nullptr;
        for (const SCR_tdst_Var& v : vars)
            if (std::string(v.sz_Name) == "mo_Spot")
                list = &v;
        for (uint32_t k = 0; list && k < list->ul_Elements; k++)
        {
            a.Spots.push_back(m_Bench->Plain(key + 0x40 + k));
            SetObject(a.Object, list->ul_Offset + 4 * k, a.Spots.back());
        }
        Run(a.Object, reg);
        return a;
    }
    template <uint32_t N> static int32_t& Word(const Area& a, const SCR_tdst_Var (&vars)[N], const char* name)
    {
        return *SCR_pVar<int32_t>(fix::ScriptBench::Vars(a.Object), SCR_Var(vars, name));
    }
    template <uint32_t N> static float& Time(const Area& a, const SCR_tdst_Var (&vars)[N], const char* name)
    {
        return *SCR_pVar<float>(fix::ScriptBench::Vars(a.Object), SCR_Var(vars, name));
    }
    template <uint32_t N> static bool Bit(const Area& a, const SCR_tdst_Var (&vars)[N], const char* name, int32_t n)
    {
        return (static_cast<uint32_t>(Word(a, vars, name)) >> n) & 1u;
    }
    void On(const Area& a, int32_t p) { Send(a.Object, a.Messages, 2, 350, p); }
    void OffMsg(const Area& a, int32_t p) { Send(a.Object, a.Messages, 2, 351, p); }
    void RunMsg(const Area& a, int32_t p) { Send(a.Object, a.Messages, 2, 352, p); }
    void Tick(const Area& a) { Run(a.Object, a.Update); }
    // Lines on the companion and the hero, and how many notices of the type
    // are waiting at the object.
    std::vector<areas::Line> Hers() const { return Lines(m_Companion); }
    std::vector<areas::Line> His() const { return Lines(m_Hero); }
    static size_t Waiting(OBJ_tdst_GameObject* o, int32_t type)
    {
        size_t n = 0;
        for (const AI_tdst_Message& m : fix::ScriptBench::Messages(o))
            n += m.i_Type == type ? 1 : 0;
        return n;
    }
    void Place(OBJ_tdst_GameObject* o, float x, float y, float z)
    {
        const MATH_tdst_Vector p{x, y, z};
        AI_OBJSetPos(o, &p);
    }

    OBJ_tdst_GameObject* m_Manager = nullptr;
};
} // namespace chain
