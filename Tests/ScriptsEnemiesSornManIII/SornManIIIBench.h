// The SornMan bench with what the third set of SornMan tests needs: a
// fixture grid of 32 x 32 unit cells, and doubles of the animation,
// collision and manager answers the tests set (SornManIIIDoubles.cpp).
#pragma once

#include "GridTestSupport.h"
#include "SCRguard.h"
#include "SornManActs.h"
#include "SornManBench.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

struct GRID_tdst_Grid;

// What the doubles answer and what they saw.
struct SornManWorld
{
    // Animation: the action and item playing, whether the main player ran
    // out, the item flags, the player's frame and frame count.
    std::map<OBJ_tdst_GameObject*, int32_t> Action, Item, CurrentFlags, NextFlags;
    std::map<OBJ_tdst_GameObject*, bool> Done;
    std::map<std::pair<OBJ_tdst_GameObject*, int32_t>, OBJ_tdst_GameObject*> Bones;
    // Collision: the objects a weapon segment meets, those touching a body,
    // the zone-2 values; the rays cast and what they hit.
    std::vector<OBJ_tdst_GameObject*> Segment, Touching;
    std::map<OBJ_tdst_GameObject*, int32_t> ZoneValue;
    int32_t Rays = 0;
    OBJ_tdst_GameObject* RayHit = nullptr;
    MATH_tdst_Vector RayPoint{};
    // The Combat_Manager's answers about actors.
    std::map<OBJ_tdst_GameObject*, int32_t> Side, Life, Category;
    OBJ_tdst_GameObject* Nearest = nullptr;
    int32_t Registers = 1;
    bool ScriptedPath = false;
    bool CanEngage = false;
    // What the SornMan asked of its behaviours and the world.
    std::vector<std::pair<OBJ_tdst_GameObject*, int32_t>> CombatActions, SetActions;
    std::vector<std::vector<int32_t>> Requests;
    std::vector<int32_t> ById;
    std::vector<float> RewindCuts;
    std::vector<std::pair<int32_t, float>> Flash;
    std::vector<OBJ_tdst_GameObject*> Rotated;
    std::map<std::pair<OBJ_tdst_GameObject*, int32_t>, int32_t> Layers;
    std::vector<std::pair<OBJ_tdst_GameObject*, int32_t>> LayerValues;

    static SornManWorld& Get()
    {
        static SornManWorld w;
        return w;
    }
    static void Reset() { Get() = SornManWorld{}; }
};

class SornManIII : public SornManBench
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A grid of 32 x 32 free unit cells from (0, 0), with the costs given.
    struct Cost
    {
        int X, Y;
        uint8_t Value;
    };
    void MakeGrid(std::initializer_list<Cost> costs = {}) { MakeGrid(std::vector<Cost>(costs)); }
    void MakeGrid(const std::vector<Cost>& costs);
    static int32_t CellCost(float x, float y);

    // Runs the state routine as the object's script would.
    static int32_t Run(OBJ_tdst_GameObject* object, int32_t (*routine)())
    {
        SCR_tdst_ProcGuard guard(object);
        return routine();
    }
    static SornManWorld& W() { return SornManWorld::Get(); }
    // The calls of the placeholder or built-in reported under the name.
    size_t CountCalls(const std::string& name) const;

    std::vector<GRID_tdst_Grid*> m_Grids;
};
