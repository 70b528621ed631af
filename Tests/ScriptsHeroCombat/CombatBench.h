// The hero in a fight on the script bench: the combat manager, the
// Actor_Manager and the pulse object as plain objects, stub enemies whose
// answers (state flags, hit category, interactions, the result of a hit)
// the test sets, the pad's presses, the blade's collected objects and the
// item flags of the action played.
#pragma once

#include "AIstruct.h"
#include "AIfunctions_act.h"
#include "HeroPrivate.h"
#include "HeroProcTestSupport.h"

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace combat
{
struct Enemy
{
    int32_t StateFlags = 0;
    int32_t HitCategory = 0;
    std::set<int32_t> Accepts;
    int32_t HitResult = 1;
    // What the enemy accepts once a hit reached it (empty: no change).
    std::set<int32_t> AcceptsAfterHit;
};

struct Doubles
{
    std::map<OBJ_tdst_GameObject*, Enemy> Enemies;
    // Interactions asked: (actor, interaction).
    std::vector<std::pair<OBJ_tdst_GameObject*, int32_t>> Asked;
    // Hits delivered: (victim, message).
    std::vector<std::pair<OBJ_tdst_GameObject*, AI_tdst_Message>> Hits;
    bool Flicked = false;
    // The best enemy the Actor_Manager answers, and the contexts asked.
    OBJ_tdst_GameObject* Best = nullptr;
    std::vector<int32_t> Contexts;
    OBJ_tdst_GameObject* Nearest = nullptr;
    // The objects under each slot's blade, by hit object.
    std::map<OBJ_tdst_GameObject*, std::vector<OBJ_tdst_GameObject*>> Blade;
    int32_t WallCasts = 0;
    // The ray of the wall attack and the power strike: hit or not, where.
    bool RayHits = false;
    MATH_tdst_Vector RayPoint = {0, 0, 0};
    MATH_tdst_Vector RayNormal = {0, 0, 1};
    int32_t CurrentFlags = 0;
    int32_t NextFlags = 0;
    bool Done = false;
    // Contact reports present (flag bits), the item and frame played.
    int32_t Reports = 0;
    int32_t Item = 0;
    float Frame = 0.0f;
    int32_t FrameCount = 10;
    struct Pulse
    {
        int32_t Kind;
        float Time;
    };
    std::vector<Pulse> Pulses;
    std::vector<int32_t> Companion;

    void Reset() { *this = Doubles{}; }
    int32_t AskedCount(OBJ_tdst_GameObject* actor, int32_t interaction) const;
};
extern Doubles g;

class CombatTest : public HeroProcTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A stub enemy at the position, with its answers.
    OBJ_tdst_GameObject* AddEnemy(uint32_t key, const MATH_tdst_Vector& at, Enemy answers = {});
    // The hero at the origin looking along +y, with his action kit.
    void Stand(int32_t life = 100);
    // A blow the attacker sends: attack kind, direction and block type.
    static AI_tdst_Message Blow(OBJ_tdst_GameObject* attacker, int32_t kind, int32_t direction, int32_t block,
                                float damage);
    // The pad through the input layer's action masks: a press of this frame
    // (with the Global's press time stamped when it ran first), an action
    // held since an earlier frame, an action let go.
    void Press(int32_t action, bool stamped = true);
    void Hold(int32_t action);
    void Release(int32_t action);
    // The clock on by a frame; this frame's actions become the last ones.
    void NextFrame(float seconds = 1.0f / 60.0f);
    // The Global's frame routine, which stamps the press times.
    void RunGlobal();
    // The action a transition leads to (the transition plays first).
    int32_t AfterTransition() const;

    OBJ_tdst_GameObject* m_Combat = nullptr;
    OBJ_tdst_GameObject* m_Actors = nullptr;
    OBJ_tdst_GameObject* m_Sword = nullptr;
    OBJ_tdst_GameObject* m_Global = nullptr;
    bool m_Animated = false;
};
} // namespace combat
