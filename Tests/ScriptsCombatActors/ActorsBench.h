// The script bench with the combat manager, the actor registry and the
// spawner: stub actors of chosen models, a wall for the line-of-sight rays,
// and records of the calls that leave the models.
#pragma once

#include "AIfunctions_obj.h"
#include "ActorManager.h"
#include "ActorManagerVars.h"
#include "CombatBench.h"
#include "EnemyModels.h"
#include "LOAdefs.h"
#include "SpawnerVars.h"

#include <map>
#include <utility>
#include <vector>

// What the doubles answer and what they saw.
struct ActorsDoubles
{
    // A wall across the rays: the plane x = WallX between WallY0 and WallY1.
    static inline bool Wall = false;
    static inline float WallX = 0.0f, WallY0 = 0.0f, WallY1 = 0.0f;
    static inline OBJ_tdst_GameObject* WallObject = nullptr;
    // The floor under downward rays (none when not set).
    static inline bool Floor = false;
    static inline float FloorZ = 0.0f;
    // The objects the rays may meet at their ends.
    static inline std::vector<OBJ_tdst_GameObject*> Targets;
    static inline std::map<OBJ_tdst_GameObject*, int32_t> StateFlags;
    static inline std::map<OBJ_tdst_GameObject*, int32_t> Life;
    struct Delayed
    {
        OBJ_tdst_GameObject* Target;
        AI_tdst_Message Message;
        float Delay;
    };
    static inline std::vector<Delayed> DelayedSent;
    static inline std::vector<AI_tdst_Message> Relayed;
    static inline std::vector<std::pair<OBJ_tdst_GameObject*, int32_t>> Repulsed;
    // The volumes that hold every point with x below ContainX.
    static inline std::vector<OBJ_tdst_GameObject*> Containing;
    static inline float ContainX = 1e9f;
    static void Reset()
    {
        Wall = Floor = false;
        Targets.clear();
        StateFlags.clear();
        Life.clear();
        DelayedSent.clear();
        Relayed.clear();
        Repulsed.clear();
        Containing.clear();
        ContainX = 1e9f;
        WallObject = nullptr;
    }
};

class ActorsBench : public CombatBench
{
protected:
    void SetUp() override
    {
        CombatBench::SetUp();
        const SCR_tdst_KeyList lists[] = {Combat_KeyList(), Actor_KeyList(), Spawner_KeyList()};
        ASSERT_TRUE(SCR_b_InstallKeyLists(lists, 3));
        ActorsDoubles::Reset();
        m_Registry = m_Bench->Object(Actor_C_ManagerKey, Actor_Vars);
    }
    void TearDown() override
    {
        for (auto& [in, own] : m_Swapped)
            in->pst_Model = own;
        m_Swapped.clear();
        m_Models.clear();
        ActorsDoubles::Reset();
        CombatBench::TearDown();
    }

    // A scripted actor of the model key at the position (0: its own model).
    OBJ_tdst_GameObject* At(float x, float y, float z = 0.0f, uint32_t modelKey = Enemy_C_ModelSornMan,
                            int32_t flags = 0)
    {
        OBJ_tdst_GameObject* o = m_Bench->Object(m_NextKey++, StubVars);
        if (modelKey)
            GiveModel(o, modelKey);
        const MATH_tdst_Vector p{x, y, z};
        AI_OBJSetPos(o, &p);
        ActorsDoubles::Targets.push_back(o);
        ActorsDoubles::StateFlags[o] = flags;
        return o;
    }
    void GiveModel(OBJ_tdst_GameObject* o, uint32_t modelKey)
    {
        AI_tdst_Instance* in = fix::ScriptBench::Instance(o);
        auto it = m_Models.find(modelKey);
        if (it == m_Models.end())
        {
            LOA_AddAddress(modelKey, host::Addr32(in->pst_Model.Get()));
            m_Models[modelKey] = in->pst_Model.Get();
            AI_gul_WorldLoadCounter++;
            return;
        }
        m_Swapped.push_back({in, in->pst_Model.Get()});
        in->pst_Model = it->second;
    }
    static void Place(OBJ_tdst_GameObject* o, float x, float y, float z = 0.0f)
    {
        const MATH_tdst_Vector p{x, y, z};
        AI_OBJSetPos(o, &p);
    }
    template <class T> T& Reg(std::string_view name, uint32_t i = 0)
    {
        return *SCR_pVar<T>(fix::ScriptBench::Vars(m_Registry), Actor_Var(name), i);
    }
    OBJ_tdst_GameObject* Active(int32_t type, int32_t i)
    {
        return Reg<Ptr32<OBJ_tdst_GameObject>>("mo_ActiveActors", static_cast<uint32_t>(type * Actor_C_PerType + i));
    }
    static constexpr const SCR_tdst_Var& Actor_Var(std::string_view name) { return SCR_Var(Actor_Vars, name); }

    // The stub model's buffer reaches the SornMan's spawner word: a SornMan
    // built from its own table and given this model is read through it.
    static constexpr SCR_tdst_Var StubVars[] = {{"f76", 76, SCR_C_Float},
                                                {"f120", 120, SCR_C_Float},
                                                {"i1364", 1364, SCR_C_Int},
                                                {"o1804", 1804, SCR_C_Object}};
    OBJ_tdst_GameObject* m_Registry = nullptr;
    std::map<uint32_t, AI_tdst_Model*> m_Models;
    std::vector<std::pair<AI_tdst_Instance*, AI_tdst_Model*>> m_Swapped;
};
