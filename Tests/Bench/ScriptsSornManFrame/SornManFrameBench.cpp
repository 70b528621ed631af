// Twenty SornMen's frames: each reads a message from its box on the message
// track, makes its close-combat decision and steps its time factors. All
// fight the hero, standing around him engaged and waiting in their wait
// word, as engaged enemies do between their attack turns, so the decision
// goes through the choice of the next behaviour every frame.
// The reference does that work plainly: the message popped, the checks that
// keep him in the fight, the path followed and the look along it, the
// destination, the hero's life, the reach test, the attack counted on the
// hero, the response to his combat category (the slot, the attack and the
// wait tests), the wait's word and its blend frames, and what that choice
// does to the running word, each read from the variables in place and
// without calling the product's procedures. After its run it checks that it
// chose, for every fighter, the word and blend the product's procedures
// choose with the same random draws.
//
// The second pair is the per-frame combat update of the same twenty, engaged
// (their fall check kept out), against the same work in plain code: where
// he stands and looks, the effects and time factors at rest, the animation
// rate, the hit history and attack readiness, the weapons' windows, the
// move status with its ground rays, the block decision, the turning and
// turn rates, the destination, the allies about him, the bump, the
// target's data, zone and smoothed samples, the side step, the slot search
// on the target's ring and the slot alignment. Before and after its run it
// checks that it leaves every fighter as the product's update does.
//
// The routines run as the game runs them, without script log or recorder of
// built-in calls.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_grid.h"
#include "AIfunctions_math.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIhook.h"
#include "AIlog.h"
#include "AIobject.h"
#include "CombatKeys.h"
#include "CombatManager.h"
#include "CombatVars.h"
#include "EnemyModels.h"
#include "GameFlowManagers.h"
#include "HeroVars.h"
#include "LOAdefs.h"
#include "SCRguard.h"
#include "SCRkeys.h"
#include "ScriptBench.h"
#include "SornManActs.h"
#include "Win32.h"
#include "AItime.h"
#include "SornManBehaviours.h"
#include "SornManKeys.h"
#include "SornManNeighbours.h"
#include "SornManPrivate.h"
#include "SornManProcs.h"
#include "SornManVars.h"
#include "PlainCombatUpdate.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int NbActors = 20;

template <class T> T& Var(OBJ_tdst_GameObject* o, const char* name, uint32_t i = 0)
{
    return *SCR_pVar<T>(fix::ScriptBench::Vars(o), SCR_Var(SornMan_Vars, name), i);
}

struct World
{
    std::unique_ptr<fix::ScriptBench> bench;
    OBJ_tdst_GameObject* manager = nullptr;
    std::vector<OBJ_tdst_GameObject*> actors;
    // The objects whose variables every case starts from, and those.
    std::vector<OBJ_tdst_GameObject*> kept;
    std::vector<std::vector<char>> start;

    World()
    {
        LOA_Init();
        const SCR_tdst_KeyList lists[] = {Combat_KeyList(), SornMan_KeyList()};
        SCR_InstallAtStartUp(lists, 2);
        bench = std::make_unique<fix::ScriptBench>();
        AI_gpfv_ScriptLogHook = nullptr;
        AI_gpfv_BuiltinHook = nullptr;
        manager = bench->Object(Combat_C_ManagerKey, Combat_Vars);
        OBJ_tdst_GameObject* node = bench->Plain(0x0e024001);
        OBJ_tdst_GameObject* hero = bench->Object(SornMan_C_HeroObject, Hero_Vars);
        AI_AISetMainActor(hero, 0);
        *SCR_pVar<int32_t>(fix::ScriptBench::Vars(hero), SCR_Var(Hero_Vars, "mi_LifePoints")) = 100;
        LOA_AddAddress(Enemy_C_ModelHero, host::Addr32(fix::ScriptBench::Instance(hero)->pst_Model.Get()));
        AI_gul_WorldLoadCounter++;
        for (int i = 0; i < NbActors; i++)
        {
            OBJ_tdst_GameObject* a = bench->Object(0x0e024100u + static_cast<uint32_t>(i), SornMan_Vars);
            const float angle = 6.2831853f * static_cast<float>(i) / NbActors;
            const MATH_tdst_Vector p{2.0f * std::cos(angle), 2.0f * std::sin(angle), 0.0f};
            AI_OBJSetPos(a, &p);
            Var<Ptr32<OBJ_tdst_GameObject>>(a, "mo_Self") = a;
            Var<MATH_tdst_Vector>(a, "mv_Position") = p;
            Var<Ptr32<OBJ_tdst_GameObject>>(a, "mo_CurrentNode") = node;
            Var<Ptr32<OBJ_tdst_GameObject>>(a, "mo_Target") = hero;
            Var<float>(a, "mf_ApproachNear") = -1.0f;
            Var<float>(a, "mf_ApproachFar") = 1.0f;
            Var<float>(a, "mf_KeepDistance") = 3.0f;
            Var<float>(a, "mf_SmoothedTargetDistance") = 2.0f;
            Var<int32_t>(a, "mi_LayoutIndex") = 0;
            Var<int32_t>(a, "mi_Presence") = 2;
            Var<int32_t>(a, "mi_LifePoints") = 5;
            Var<int32_t>(a, "mi_BehaviorWord") = -1;
            for (uint32_t k = 0; k < SornMan_C_IdleActions; k++)
                Var<int32_t>(a, "mi_WaitActions", k) = -1;
            fn_RegisterActions(a);
            Var<int32_t>(a, "mi_Engaged") = 1;
            // Far in the future: the fall check of an actor without ground
            // stays out of the frame.
            Var<float>(a, "mt_LastScriptedPath") = 1.0e9f;
            actors.push_back(a);
        }
        // One frame first: each fighter starts his wait word, and every
        // case starts from him waiting in it.
        for (OBJ_tdst_GameObject* a : actors)
        {
            SCR_tdst_ProcGuard g(a);
            st_SornMan_Fight();
        }
        kept = {manager, hero};
        kept.insert(kept.end(), actors.begin(), actors.end());
        for (OBJ_tdst_GameObject* o : kept)
            start.emplace_back(fix::ScriptBench::Vars(o), fix::ScriptBench::Vars(o) + VarsSize(o));
    }
    static size_t VarsSize(OBJ_tdst_GameObject* o)
    {
        return fix::ScriptBench::Instance(o)->pst_Model->pst_Vars->ul_BufferSize;
    }
    // Every case starts from the fight as it was set up: the frames and the
    // updates change the fighters' variables as they run.
    void Restore()
    {
        for (size_t i = 0; i < kept.size(); i++)
            std::memcpy(fix::ScriptBench::Vars(kept[i]), start[i].data(), start[i].size());
    }
};

World& Shared()
{
    static World w;
    w.Restore();
    return w;
}

void Poke(OBJ_tdst_GameObject* a)
{
    AI_tdst_Message m{};
    m.i_Type = 111;
    m.pst_Sender = a;
    AI_MSGSend(a, &m);
}

void BM_SornManFrames20Actors(benchmark::State& state)
{
    World& w = Shared();
    for (auto _ : state)
    {
        for (OBJ_tdst_GameObject* a : w.actors)
        {
            Poke(a);
            SCR_tdst_ProcGuard g(a);
            benchmark::DoNotOptimize(st_SornMan_Messages());
            benchmark::DoNotOptimize(st_SornMan_Fight());
            fn_UpdateTimeFactors(a);
        }
    }
    state.SetItemsProcessed(state.iterations() * NbActors);
}
BENCHMARK(BM_SornManFrames20Actors);
// A fixed count for instruction counts (callgrind, each case filtered alone).
BENCHMARK(BM_SornManFrames20Actors)->Iterations(500);

// The reference's frame of one engaged SornMan waiting on the hero, done
// plainly: his variables read in place by their offsets, each test written
// out once. It answers the word chosen and its blend frames, or -2 where the
// fighter would leave the wait this frame (a step, an attack, a reaction),
// which the reference does not make.
struct PlainFighter
{
    World& w;
    OBJ_tdst_GameObject* hero = AI_AIGetMainActor(0);
    char* heroVars = fix::ScriptBench::Vars(AI_AIGetMainActor(0));
    char* manager = fix::ScriptBench::Vars(w.manager);

    // The hero's variables, looked up when compiling.
    static constexpr const SCR_tdst_Var& HeroClass = SCR_Var(Hero_Vars, "mi_BehaviourClass");
    static constexpr const SCR_tdst_Var& HeroState = SCR_Var(Hero_Vars, "mi_State");
    static constexpr const SCR_tdst_Var& HeroLife = SCR_Var(Hero_Vars, "mi_LifePoints");
    // The combat manager's.
    static constexpr const SCR_tdst_Var& EngageSlot = Combat_Var("mi_EngageSlotA");
    static constexpr const SCR_tdst_Var& EngageCycle = Combat_Var("mi_EngageCycle");
    static constexpr const SCR_tdst_Var& MainActors = Combat_Var("mo_MainActor");
    static constexpr const SCR_tdst_Var& MainCellCosts = Combat_Var("mi_MainCellCost");
    static constexpr const SCR_tdst_Var& BattleMusic = Combat_Var("mi_BattleMusic");
    static constexpr const SCR_tdst_Var& AttackCounts = Combat_Var("mi_AttackCount");
    static constexpr const SCR_tdst_Var& LastAttack = Combat_Var("mt_LastAttack");
    static constexpr const SCR_tdst_Var& FirstAttack = Combat_Var("mt_FirstAttack");
    // The level's global object, found once: its count of scripted paths.
    char* global = SM_pc_Vars(SM_pst_Ref(SM_C_RefGlobal));
    static constexpr const SCR_tdst_Var& ScriptedPaths = SCR_Var(Global_Vars, "mi_ScriptedPathCount");

    template <class T> static T& At(char* v, const SCR_tdst_Var& var, uint32_t i = 0)
    {
        return *SCR_pVar<T>(v, var, i);
    }
#define PLAIN_INT(name, ...) At<int32_t>(v, SornMan_Var(name) __VA_OPT__(, ) __VA_ARGS__)
#define PLAIN_FLOAT(name, ...) At<float>(v, SornMan_Var(name) __VA_OPT__(, ) __VA_ARGS__)
#define PLAIN_VEC(name, ...) At<MATH_tdst_Vector>(v, SornMan_Var(name) __VA_OPT__(, ) __VA_ARGS__)
#define PLAIN_OBJ(name) AI_ActorCodeToObject(At<Ptr32<OBJ_tdst_GameObject>>(v, SornMan_Var(name)))
#define PLAIN_SLOT(name, i) At<Ptr32<OBJ_tdst_GameObject>>(v, SornMan_Var(name), i)
#define PLAIN_MSG(name) At<AI_tdst_Message>(v, SornMan_Var(name))

    // The hero's combat category by his state (on the rope, 20).
    int32_t HeroCategory() const
    {
        struct Row
        {
            int32_t states[4], category;
        };
        static constexpr Row Rows[] = {
            {{1101, 1126, 1136, 1808}, 50},  {{1103, 1107, 1120, 0}, 70},     {{1106, 0, 0, 0}, 0},
            {{1110, 1111, 1128, 1129}, 110}, {{1124, 1125, 0, 0}, 190},       {{1140, 0, 0, 0}, 156},
            {{1143, 1144, 1145, 1603}, 211}, {{1803, 1804, 1805, 1807}, 220}, {{1806, 0, 0, 0}, 230},
        };
        if (At<int32_t>(heroVars, HeroClass) == 9)
            return 20;
        const int32_t state = At<int32_t>(heroVars, HeroState);
        for (const Row& r : Rows)
            for (int32_t s : r.states)
                if (s != 0 && s == state)
                    return r.category;
        return 0;
    }
    bool CombatFree() const
    {
        return At<int32_t>(manager, EngageSlot) == 0 && At<int32_t>(manager, EngageCycle) == 0;
    }
    // The cell the hero stands on taken by a place mark.
    bool HeroCellReserved() const
    {
        int32_t cost = 0;
        for (uint32_t m = 0; m < Combat_C_MainActors; m++)
            if (AI_ActorCodeToObject(At<Ptr32<OBJ_tdst_GameObject>>(manager, MainActors, m)) == hero)
                cost = At<int32_t>(manager, MainCellCosts, m);
        return (cost & SornMan_C_CellPlace) == SornMan_C_CellPlace || cost == 16;
    }

    // Turned toward a point: the desired sight and the angle left to turn.
    static void LookAt(char* v, const MATH_tdst_Vector& p)
    {
        PLAIN_VEC("mv_LookPoint") = p;
        const MATH_tdst_Vector pos = PLAIN_VEC("mv_Pos");
        const float dx = p.x - pos.x, dy = p.y - pos.y, n = std::sqrt(dx * dx + dy * dy);
        if (dx == 0.0f && dy == 0.0f)
        {
            PLAIN_VEC("mv_DesiredSight") = PLAIN_OBJ("mo_Target") ? PLAIN_VEC("mv_FromTarget") : PLAIN_VEC("mv_Sight");
            return;
        }
        const MATH_tdst_Vector d{dx / n, dy / n, 0.0f};
        PLAIN_VEC("mv_DesiredSight") = d;
        const MATH_tdst_Vector s = PLAIN_VEC("mv_Sight");
        const float sn = std::sqrt(s.x * s.x + s.y * s.y);
        PLAIN_FLOAT("mf_TurnAngleLeft") =
            sn > 0.0f ? std::fabs(std::atan2((s.x * d.y - s.y * d.x) / sn, (s.x * d.x + s.y * d.y) / sn)) : 0.0f;
    }
    // The path followed without a grid: the next point once this one is
    // reached, and the look toward it. False on a grid, which this loop does
    // not walk.
    static bool FollowPath(OBJ_tdst_GameObject* a, char* v)
    {
        int32_t& index = PLAIN_INT("mi_PathIndex");
        if (index == -1)
        {
            PLAIN_INT("mb_PathActive") = 0;
            return true;
        }
        if (AI_GRIDGetGridCount(a) > 0)
            return false;
        index = std::clamp(index, 0, static_cast<int32_t>(SornMan_C_PathPoints) - 1);
        const float reach = AI_DYNGetSpeedNorm(a) < 0.75f ? 0.35f : 0.5f;
        const MATH_tdst_Vector pos = PLAIN_VEC("mv_Position"), p = PLAIN_VEC("mv_Path", uint32_t(index));
        if (std::fabs(pos.x - p.x) <= reach && std::fabs(pos.y - p.y) <= reach && --index < 0)
        {
            PLAIN_INT("mb_PathActive") = 0;
            return true;
        }
        LookAt(v, PLAIN_VEC("mv_Path", uint32_t(index)));
        return true;
    }
    void CountAttack()
    {
        for (uint32_t m = 0; m < Combat_C_MainActors; m++)
            if (AI_ActorCodeToObject(At<Ptr32<OBJ_tdst_GameObject>>(manager, MainActors, m)) == hero)
            {
                At<int32_t>(manager, AttackCounts, m)++;
                const float now = AI_TIMEGetTime();
                At<float>(manager, LastAttack) = now;
                if (At<float>(manager, FirstAttack) == 0.0f)
                    At<float>(manager, FirstAttack) = now;
                return;
            }
    }

    int32_t Decide(OBJ_tdst_GameObject* a, char* v, int32_t& blend)
    {
        if (PLAIN_INT("mb_StanceLocked"))
            PLAIN_INT("mb_StanceLocked") = 0;
        while (AI_MSGGetCount(a) > 0)
        {
            if (PLAIN_INT("mb_Dormant") == 1)
                return -2;
            if (AI_MSGPop(a)->i_Type == 111)
                PLAIN_INT("mb_Poked") = 1;
        }
        // Out of the fight: a scripted path running, dead, away, an order
        // waiting.
        if ((global && At<int32_t>(global, ScriptedPaths) > 0) || PLAIN_INT("mi_LifePoints") == 0 ||
            PLAIN_INT("mi_Presence") != 2 || PLAIN_MSG("mst_PendingOrder").i_Type != 0)
            return -2;
        if (!FollowPath(a, v))
            return -2;
        const int32_t status = PLAIN_INT("mi_StatusFlags");
        if ((status & 0x1c) && (status & 0xf00))
            for (uint32_t i = 0; i < 10; i++)
                PLAIN_SLOT("mo_StrikeHistory", i) = nullptr;
        if (PLAIN_INT("mb_DirectPath") != 0 || PLAIN_OBJ("mo_Target") != hero || PLAIN_INT("mb_PowerFreeze") ||
            At<int32_t>(heroVars, HeroLife) == 0)
            return -2;
        // The destination follows the layout place; none is set here.
        const MATH_tdst_Vector layout = PLAIN_VEC("mv_LayoutPos");
        if (layout.x != 0.0f || layout.y != 0.0f || layout.z != 0.0f)
            return -2;

        // In reach: near enough, in the first layout, the hero's cell free,
        // within the height band about his node.
        const int32_t klass = PLAIN_INT("mi_BehaviorClass");
        OBJ_tdst_GameObject* node = PLAIN_OBJ("mo_CurrentNode");
        const float z = PLAIN_VEC("mv_Position").z, nodeZ = node ? OBJ_pst_GetGlobalMatrix(node)->st_T.z : 0.0f;
        const bool band =
            node && nodeZ + PLAIN_FLOAT("mf_ApproachNear") <= z && z <= nodeZ + PLAIN_FLOAT("mf_ApproachFar");
        const bool placed =
            !PLAIN_INT("mb_PowerFreeze") && PLAIN_INT("mi_LayoutIndex") == 0 && !HeroCellReserved() && band;
        auto inReach = [&](bool loose)
        {
            const float margin = loose || klass == 11 || klass == 12 || klass == 90 ? 0.5f : 0.0f;
            return placed && PLAIN_FLOAT("mf_SmoothedTargetDistance") <= PLAIN_FLOAT("mf_KeepDistance") - margin;
        };
        if (!inReach(false))
            return -2;

        // The choice: a running hurt or uninterruptible action kept, else
        // the response to the hero's category.
        // A spawner's fighter marks the hero's attack on it; none here.
        if (PLAIN_OBJ("mo_Spawner"))
            return -2;
        CountAttack();
        const float draw = AI_MATHRandomFloat(0.0f, 99.0f);
        const bool alternate = PLAIN_INT("mi_AlternateActionSet") != 0;
        auto baseId = [alternate](int32_t id) { return alternate && id > 149 ? id - 150 : id; };
        auto waiting = [&](int32_t id)
        {
            id = baseId(id);
            if (id == 0)
                return true;
            for (uint32_t i = 0; i < SornMan_C_IdleActions; i++)
                if (PLAIN_INT("mi_IdleActions", i) == id)
                    return true;
            return false;
        };
        auto registered = [&](int32_t id)
        {
            const int32_t count = std::min<int32_t>(PLAIN_INT("mi_RegisteredCount"), SornMan_C_MaxRegistered);
            for (int32_t i = 0; i < count; i++)
                if ((PLAIN_INT("mi_RegisteredActions", uint32_t(i)) & 0xffff) == (id & 0xffff))
                    return PLAIN_INT("mi_RegisteredActions", uint32_t(i));
            return -1;
        };
        const int32_t running = PLAIN_INT("mi_CurrentAction"), runningId = baseId(running & 0xffff);
        const bool ranOut = AI_ANIIsMainPlayerDone(a) != 0;
        int32_t word = -1;
        if (!ranOut && (runningId == 23 || runningId == 24 || runningId == 27 || runningId == 28 || runningId == 25 ||
                        runningId == 46 || runningId == 84 || runningId == 96 || runningId == 122))
            word = running;
        else
        {
            const bool avoids = PLAIN_INT("mb_AvoidAllies") == 1;
            if ((PLAIN_INT("mi_AIFlags") & 0x6000) || (avoids && (status & 0xc00000)) || PLAIN_INT("mi_ForcedStep"))
                return -2;
            const int32_t category = HeroCategory();
            PLAIN_INT("mi_TargetCategory") = category;
            if (category != 0 && category != 20 && category != 70 && category != 110)
                return -2;
            const MATH_tdst_Vector pos = PLAIN_VEC("mv_Pos"), tp = PLAIN_VEC("mv_TargetPos");
            const float d = std::hypot(tp.x - pos.x, tp.y - pos.y), h = tp.z - pos.z;
            // Off his slot (or on its far side) he would step back to it.
            const MATH_tdst_Vector slot = PLAIN_VEC("mv_SlotPoint");
            const bool away = PLAIN_INT("mb_TeleportRequested") || PLAIN_INT("mi_Presence") != 2 || klass == 80;
            if (!away && PLAIN_INT("mi_SlotLayout") != -1 && (slot.x != 0.0f || slot.y != 0.0f || slot.z != 0.0f))
            {
                const float side = (slot.x - tp.x) * (pos.x - tp.x) + (slot.y - tp.y) * (pos.y - tp.y) +
                                   (slot.z - tp.z) * (pos.z - tp.z);
                if (PLAIN_INT("mi_MovePointActive") || PLAIN_FLOAT("mf_SlotAlignment") < 0.825467f || !inReach(true) ||
                    side < 0.0f)
                    return -2;
            }
            // An attack when one reaches him and the fight lets him.
            const MATH_tdst_Vector sight = PLAIN_VEC("mv_Sight"), from = PLAIN_VEC("mv_FromTargetDir");
            if (!PLAIN_INT("mi_Suspended") && PLAIN_INT("mi_AttackEnabled") && h >= PLAIN_FLOAT("mf_AttackHeightMin") &&
                h <= PLAIN_FLOAT("mf_AttackHeightMax") &&
                sight.x * from.x + sight.y * from.y + sight.z * from.z <= 0.0f)
                for (uint32_t i = 0; i < SornMan_C_Attacks; i++)
                    if (PLAIN_FLOAT("mf_AttackRange", i) >= d)
                    {
                        if (CombatFree() && PLAIN_FLOAT("mf_AttackChance") > draw &&
                            d < PLAIN_FLOAT("mf_AttackDistanceMax"))
                            return -2;
                        break;
                    }
            PLAIN_INT("mi_BestCategory") = SornMan_C_RespWait;
            // The calm wait while no battle is on and no zone holds him.
            if (At<int32_t>(manager, BattleMusic) || PLAIN_INT("mi_ZoneHold"))
                return -2;
            word = registered(0);
        }

        // Its blend frames.
        blend = 20;
        if (klass == 80)
            return word;
        const int32_t options = PLAIN_INT("mi_BlendOptions");
        if (((options & 1) && AI_COLHasReport(a, 128)) || ((options & 2) && AI_COLHasReport(a, 64)))
            blend = 5;
        if ((AI_TIMEGetTime() - PLAIN_FLOAT("mf_GroundTime") >= 0.02f || (status & 0x800000)) && klass != 13 &&
            klass != 14 && (status & 0xf00))
            blend = 2;
        const int32_t inForce = PLAIN_INT("mi_BehaviorWord"), newId = word & 0xffff;
        if (inForce != -1 && (PLAIN_INT("mi_BehaviorCategory") & SornMan_C_Interruptible) && ranOut)
            blend = std::min(blend, 5);
        if (AI_ACTTestNextItemFlags(a, 8192) && word != inForce && waiting(newId))
            blend = 5;
        // A word of higher priority cuts in quickly (whatever the move
        // flags say, which only ask for that too); a wait once the path is
        // done and the fight is busy, at once.
        if (((inForce >> 16) & 0xf) < ((word >> 16) & 0xf))
            blend = std::min(blend, 5);
        if (!(PLAIN_INT("mi_MoveFlags") & 1) && waiting(newId) && PLAIN_INT("mi_PathIndex") == -1 && !CombatFree())
            blend = 2;
        const int32_t forceId = baseId(inForce & 0xffff);
        // The running move heads into a blocked cell.
        const bool blockedAhead = (forceId == 1 || forceId == 3 || forceId == 19) &&
                                  (PLAIN_INT("mi_CellCostAhead") & 0x20) && !PLAIN_INT("mb_SideStepping");
        const bool blockedSide = (forceId == 20 && (PLAIN_INT("mi_CellCostLeft") & 0x20)) ||
                                 (forceId == 21 && (PLAIN_INT("mi_CellCostRight") & 0x20));
        if (blockedAhead || blockedSide)
            blend = 5;
        else if (blend == 20)
            return word;
        if (PLAIN_INT("mb_UsesDissolve") == 1)
            return -2;
        if ((status & 0x38000) || ((forceId == 25 || forceId == 120) && !ranOut) ||
            (baseId(AI_ACTGetCurrentAction(a)) == 5 && forceId != 5 && !ranOut))
            blend = 20;
        return word;
    }
    // Whether the word chosen leaves the running one in force this frame, as
    // it does while he waits: the blend by the running one's category, its
    // done mark, and the look along a side step.
    static bool KeepsRunning(OBJ_tdst_GameObject* a, char* v, int32_t word, int32_t blend)
    {
        bool may = true;
        const int32_t category = PLAIN_INT("mi_BehaviorCategory"), inForce = PLAIN_INT("mi_BehaviorWord");
        const bool ranOut = AI_ANIIsMainPlayerDone(a) != 0;
        int32_t& done = PLAIN_INT("mb_StateDone");
        if (category & SornMan_C_Interruptible)
        {
            if (blend == 20)
            {
                may = !(inForce != -1 && !ranOut);
                blend = 5;
            }
            else
            {
                done = 1;
                // The special request's clearing, not made here.
                if (PLAIN_INT("mb_SpecialRequest"))
                    return false;
            }
        }
        else if (category & SornMan_C_RunsToEnd)
        {
            if (ranOut || blend < 3)
            {
                for (uint32_t i = 0; i < 10; i++)
                    PLAIN_SLOT("mo_StrikeHistory", i) = nullptr;
                if (blend == 20)
                    blend = 5;
            }
            else
                may = false;
        }
        else if (!(category & SornMan_C_Restartable))
            return false;
        else if (word != inForce)
        {
            if (blend != 20)
                done = 1;
            else if (done == 1)
                blend = 5;
        }
        else if (blend != 20)
            done = 1;
        const int32_t pathIndex = PLAIN_INT("mi_PathIndex");
        if (PLAIN_INT("mb_SideStepping") == 1 && pathIndex >= 0 && pathIndex < int32_t(SornMan_C_PathPoints))
            LookAt(v, PLAIN_VEC("mv_Path", uint32_t(pathIndex)));
        const bool differs = word != inForce || (word & (SornMan_C_Interruptible | SornMan_C_RunsToEnd));
        return word == -1 || blend == 20 || !differs || !may || done != 1;
    }
    // The frame: the decision, then what it does to the running word; -2
    // where the fighter would leave the wait or start another word.
    int32_t Frame(OBJ_tdst_GameObject* a, char* v, int32_t& blend)
    {
        const int32_t word = Decide(a, v, blend);
        return word == -2 || !KeepsRunning(a, v, word, blend) ? -2 : word;
    }
    // The time factors: none stacked, the normal rate kept.
    static bool TimeFactorsAtRest(OBJ_tdst_GameObject* a, char* v)
    {
        return PLAIN_INT("mi_TimeFactorCount") <= 0 && AI_OBJGetTimeFactor(a) == 1 && PLAIN_INT("mb_Frozen") != 1;
    }
#undef PLAIN_INT
#undef PLAIN_FLOAT
#undef PLAIN_VEC
#undef PLAIN_OBJ
#undef PLAIN_SLOT
#undef PLAIN_MSG
};

// Whether the reference chooses for every fighter the word and blend the
// product's choice and blend procedures give, with the same random draws.
[[gnu::noinline]] bool ReferenceChoosesAsProduct(World& w)
{
    PlainFighter plain{w};
    for (OBJ_tdst_GameObject* a : w.actors)
    {
        SCR_tdst_ProcGuard g(a);
        host::SRand(7);
        const int32_t word = fn_GetBestAction(a), blend = fn_iGetActionBlendFrames(a, word);
        host::SRand(7);
        int32_t plainBlend = -1;
        if (plain.Frame(a, g.Vars(), plainBlend) != word || plainBlend != blend)
            return false;
    }
    return true;
}

void BM_PlainLoopSameWork(benchmark::State& state)
{
    World& w = Shared();
    PlainFighter plain{w};
    int32_t left = 0;
    for (auto _ : state)
    {
        for (OBJ_tdst_GameObject* a : w.actors)
        {
            Poke(a);
            SCR_tdst_ProcGuard g(a);
            int32_t blend = 0;
            left += plain.Frame(a, g.Vars(), blend) == -2 || !PlainFighter::TimeFactorsAtRest(a, g.Vars());
            benchmark::DoNotOptimize(blend);
        }
    }
    if (left != 0 || !ReferenceChoosesAsProduct(w))
        state.SkipWithError("the fighters left the wait the reference makes, or it chose otherwise");
    state.SetItemsProcessed(state.iterations() * NbActors);
}
BENCHMARK(BM_PlainLoopSameWork);
BENCHMARK(BM_PlainLoopSameWork)->Iterations(500);
// The engaged part of the update marks the frame: without it the pair would
// time an early return.
[[gnu::noinline]] bool UpdateReachesEngagedPart(World& w)
{
    for (OBJ_tdst_GameObject* a : w.actors)
    {
        Var<float>(a, "mf_UpdateMark") = 0.0f;
        SCR_tdst_ProcGuard g(a);
        SornMan_CombatUpdate();
        if (Var<float>(a, "mf_UpdateMark") != 1.0f)
            return false;
    }
    return true;
}

void BM_SornManCombatUpdate20Actors(benchmark::State& state)
{
    World& w = Shared();
    if (!UpdateReachesEngagedPart(w))
    {
        state.SkipWithError("the update did not reach its engaged part");
        return;
    }
    for (auto _ : state)
    {
        for (OBJ_tdst_GameObject* a : w.actors)
        {
            SCR_tdst_ProcGuard g(a);
            benchmark::DoNotOptimize(SornMan_CombatUpdate());
        }
    }
    state.SetItemsProcessed(state.iterations() * NbActors);
}
BENCHMARK(BM_SornManCombatUpdate20Actors);
BENCHMARK(BM_SornManCombatUpdate20Actors)->Iterations(500);

// What an update changes: the variables of the fighters, the manager and
// the hero, the fighters' matrices and speeds.
struct UpdateState
{
    std::vector<std::vector<char>> vars;
    std::vector<MATH_tdst_Matrix> matrices;
    std::vector<MATH_tdst_Vector> speeds;

    explicit UpdateState(World& w)
    {
        for (OBJ_tdst_GameObject* o : w.kept)
            vars.emplace_back(fix::ScriptBench::Vars(o), fix::ScriptBench::Vars(o) + World::VarsSize(o));
        for (OBJ_tdst_GameObject* a : w.actors)
        {
            matrices.push_back(*OBJ_pst_GetGlobalMatrix(a));
            speeds.emplace_back();
            AI_DYNGetSpeed(a, &speeds.back());
        }
    }
    void Put(World& w) const
    {
        for (size_t i = 0; i < w.kept.size(); i++)
            std::memcpy(fix::ScriptBench::Vars(w.kept[i]), vars[i].data(), vars[i].size());
        for (size_t i = 0; i < w.actors.size(); i++)
        {
            *OBJ_pst_GetGlobalMatrix(w.actors[i]) = matrices[i];
            MATH_tdst_Vector speed = speeds[i];
            AI_DYNSetSpeed(w.actors[i], &speed);
        }
    }
};

// The name of the variable at a byte of a buffer laid out by the table.
template <uint32_t N> std::string VarAt(const SCR_tdst_Var (&table)[N], size_t at)
{
    for (const SCR_tdst_Var& var : table)
        if (at >= var.ul_Offset && at < var.ul_Offset + SCR_ul_VarBytes(var))
            return var.sz_Name;
    return "byte " + std::to_string(at);
}

// Where the reference's frames leave another state than the product's from
// the same start, with the same random draws (empty when they agree). The
// world is left as it was.
[[gnu::noinline]] std::string ReferenceUpdatesAsProduct(World& w, PlainCombatUpdate& plain)
{
    constexpr int Frames = 3;
    const UpdateState start(w);
    host::SRand(7);
    for (int f = 0; f < Frames; f++)
        for (OBJ_tdst_GameObject* a : w.actors)
        {
            SCR_tdst_ProcGuard g(a);
            SornMan_CombatUpdate();
        }
    const UpdateState product(w);
    start.Put(w);
    host::SRand(7);
    bool stayed = true;
    for (int f = 0; f < Frames; f++)
        for (OBJ_tdst_GameObject* a : w.actors)
        {
            SCR_tdst_ProcGuard g(a);
            stayed = plain.Frame(a, g.Vars()) && stayed;
        }
    const UpdateState reference(w);
    start.Put(w);
    if (!stayed)
        return "a step the reference does not make (PlainCombatUpdate.cpp line " + std::to_string(plain.m_i_LeftAt) +
               ")";
    for (size_t i = 0; i < w.kept.size(); i++)
        for (size_t b = 0; b < product.vars[i].size(); b++)
            if (product.vars[i][b] != reference.vars[i][b])
            {
                const std::string name = i == 0   ? "the manager's " + VarAt(Combat_Vars, b)
                                         : i == 1 ? "the hero's " + VarAt(Hero_Vars, b)
                                                  : "fighter " + std::to_string(i - 2) + "'s " + VarAt(SornMan_Vars, b);
                return name + " differs";
            }
    for (size_t i = 0; i < w.actors.size(); i++)
        if (std::memcmp(&product.matrices[i], &reference.matrices[i], sizeof(MATH_tdst_Matrix)) != 0 ||
            std::memcmp(&product.speeds[i], &reference.speeds[i], sizeof(MATH_tdst_Vector)) != 0)
            return "fighter " + std::to_string(i) + "'s sight or speed differs";
    return {};
}

// The same frames' work in plain code (PlainCombatUpdate); it checks before
// and after its run that it leaves each fighter as the product does.
void BM_PlainCombatUpdate(benchmark::State& state)
{
    World& w = Shared();
    PlainCombatUpdate plain(w.manager, SM_pc_Vars(SM_pst_Ref(SM_C_RefGlobal)));
    for (OBJ_tdst_GameObject* a : w.actors)
        if (!PlainCombatUpdate::HoldsTable(a))
        {
            state.SkipWithError("a fighter's buffer does not hold the SornMan table");
            return;
        }
    std::string differs = ReferenceUpdatesAsProduct(w, plain);
    bool stayed = true;
    for (auto _ : state)
    {
        for (OBJ_tdst_GameObject* a : w.actors)
        {
            SCR_tdst_ProcGuard g(a);
            stayed = plain.Frame(a, g.Vars()) && stayed;
        }
    }
    if (differs.empty())
        differs = ReferenceUpdatesAsProduct(w, plain);
    if (!stayed)
        state.SkipWithError(("the update took a step the reference does not make (PlainCombatUpdate.cpp line " +
                             std::to_string(plain.m_i_LeftAt) + ")")
                                .c_str());
    else if (!differs.empty())
        state.SkipWithError(("the reference updates otherwise than the product: " + differs).c_str());
    state.SetItemsProcessed(state.iterations() * NbActors);
}
BENCHMARK(BM_PlainCombatUpdate);
BENCHMARK(BM_PlainCombatUpdate)->Iterations(500);
} // namespace

BENCHMARK_MAIN();
