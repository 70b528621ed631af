// The combat manager's dispatch by actor model, the armour query and the
// hero's combat queries, over stub actors of each model key.
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "CombatBench.h"
#include "EnemyModels.h"
#include "HeroProcs.h"
#include "HeroVars.h"
#include "LOAdefs.h"
#include "StandInFoe.h"

#include <cmath>
#include <functional>
#include <map>
#include <vector>

namespace
{
// What the enemy models' doubles answer, and who asked them.
struct Doubles
{
    // The members are static so that the free functions below can reach them without a fixture.
    // They outlive each test, which is why CombatDispatch::SetUp has to reset every one; a new
    // member needs its reset there too.
    static inline int32_t SornManSide = 0;
    static inline int32_t SornManStateCalls = 0;
    static inline int32_t SornManInteraction = 0;
    static inline OBJ_tdst_GameObject* SornManRequester = nullptr;
    static inline int32_t SornManFighting = 0;
    static inline std::vector<int32_t> MusicPlayed;
    // Holds -1 until some music is asked for. AI_SNDMusicPlayKind overwrites it with the last kind
    // requested, and a test may set it directly to pretend that a certain music is already
    // playing.
    static inline int32_t MusicState = -1;
    static inline int32_t HeroReport = 1;
    static inline int32_t WaveReady = 0;
    static inline int32_t WavePending = 0;
    static inline std::vector<int32_t> WaveModes;
};

class CombatDispatch : public CombatBench
{
protected:
    void SetUp() override
    {
        CombatBench::SetUp();
        Doubles::SornManSide = 0;
        Doubles::SornManStateCalls = 0;
        Doubles::SornManInteraction = 0;
        Doubles::SornManRequester = nullptr;
        Doubles::SornManFighting = 0;
        Doubles::MusicPlayed.clear();
        Doubles::MusicState = -1;
        Doubles::HeroReport = 1;
        Doubles::WaveReady = 0;
        Doubles::WavePending = 0;
        Doubles::WaveModes.clear();
    }
    // A scripted, active actor whose model is registered under the key.
    OBJ_tdst_GameObject* Of(uint32_t modelKey, float value76 = 0, float value120 = 0)
    {
        // Each call builds a fresh object with its own instance and variable buffer. Only the
        // model is shared between actors of the same key.
        OBJ_tdst_GameObject* o = m_Bench->Object(m_NextKey++, StubVars);
        AI_tdst_Instance* in = fix::ScriptBench::Instance(o);
        auto it = m_Models.find(modelKey);
        // The first actor made for a key lends its own model to the registry, and later actors of
        // that key are pointed at it. Two calls with Enemy_C_ModelSornMan thus give two actors
        // with one model, which is what the dispatch by model key needs.
        if (it == m_Models.end())
        {
            LOA_AddAddress(modelKey, host::Addr32(in->pst_Model.Get()));
            m_Models[modelKey] = in->pst_Model.Get();
            // Goes up only when a new model address has been registered, after the registration.
            // The hero's category test does the same by hand for the model it adds itself.
            AI_gul_WorldLoadCounter++;
        }
        else
        {
            // The stub's own model is noted before the next statement overwrites the pointer, the
            // last moment at which it can still be read from the instance. TearDown needs the pair
            // to undo the swap.
            m_Swapped.push_back({in, in->pst_Model.Get()});
            in->pst_Model = it->second;
        }
        *SCR_pVar<float>(in->pc_VarsBuffer.Get(), StubVars[0]) = value76;
        *SCR_pVar<float>(in->pc_VarsBuffer.Get(), StubVars[1]) = value120;
        // The two floats went into the instance's buffer and not into the model, so actors that
        // share a model can still carry different values, such as 2.5 and 2.6 for two actors of
        // one key.
        return o;
    }
    // The offsets are the ones the queries read. The float at 76 serves the SornBird and the one
    // at 120 the SornKomodo, the integer at 1364 is the SornMan's armour, and the object at 1860
    // is what the companion holds. Because the last variable lies so far out, tests can also write
    // at offsets in between, such as 176.
    static constexpr SCR_tdst_Var StubVars[] = {
        {"f76", 76, SCR_C_Float}, {"f120", 120, SCR_C_Float}, {"i1364", 1364, SCR_C_Int}, {"o1860", 1860, SCR_C_Object}};
    // Each stub owns its own model: the shared ones are handed back before
    // the bench frees them.
    void TearDown() override
    {
        for (auto& [in, own] : m_Swapped)
            in->pst_Model = own;
        m_Swapped.clear();
        // Needed because BattleMusic runs TearDown and SetUp again inside one test. A model
        // pointer left over from the earlier bench would otherwise be handed to actors of the new
        // one.
        m_Models.clear();
        CombatBench::TearDown();
    }
    std::map<uint32_t, AI_tdst_Model*> m_Models;
    std::vector<std::pair<AI_tdst_Instance*, AI_tdst_Model*>> m_Swapped;
};
} // namespace

// From here on, free functions take the place of the enemy models', sound and collision functions
// when the test program is linked. Their signatures therefore have to stay equal to the
// declarations that the manager's code calls.
int32_t fn_SornManGetSide(OBJ_tdst_GameObject*)
{
    return Doubles::SornManSide;
}
int32_t fn_SornManGetStateFlags(OBJ_tdst_GameObject*)
{
    // Counting the calls lets a test tell an actor that was asked and answered 0 from one that was
    // never asked.
    Doubles::SornManStateCalls++;
    return 64;
}
int32_t fn_SornManAcceptInteraction(OBJ_tdst_GameObject*, OBJ_tdst_GameObject* requester, int32_t interaction)
{
    // Both arguments are kept so that a test can check that the manager passes the requester and
    // the interaction on unchanged.
    Doubles::SornManRequester = requester;
    Doubles::SornManInteraction = interaction;
    return 1;
}

int32_t fn_bSornManIsFighting(OBJ_tdst_GameObject*)
{
    return Doubles::SornManFighting;
}
int32_t AI_SNDMusicPlayKind(int32_t kind)
{
    Doubles::MusicPlayed.push_back(kind);
    // Playing also changes the reported state, so code that asks AI_SNDGetMusicState afterwards
    // sees the music it has just started.
    Doubles::MusicState = kind;
    return 1;
}
int32_t AI_SNDGetMusicState()
{
    return Doubles::MusicState;
}

int32_t AI_COLHasReport(OBJ_tdst_GameObject*, int32_t)
{
    return Doubles::HeroReport;
}
int32_t fn_bSornManWaveReady(OBJ_tdst_GameObject*)
{
    return Doubles::WaveReady;
}
int32_t fn_bSornManCanJoinWave(OBJ_tdst_GameObject*)
{
    return 1;
}
void fn_SornManStartWaveAttack(OBJ_tdst_GameObject*, int32_t mode)
{
    Doubles::WaveModes.push_back(mode);
}
int32_t fn_bIsAttackPending(OBJ_tdst_GameObject*)
{
    // While this answers 1, the wave treats the attacker whose turn it is as still busy and does
    // not move on.
    return Doubles::WavePending;
}

int32_t fn_SornManGetLifePoints(OBJ_tdst_GameObject*)
{
    return 6;
}
MATH_tdst_Vector fn_GetSornManAimPosition(OBJ_tdst_GameObject*)
{
    return {1, 2, 3};
}
int32_t fn_iGetSornManCombatFlags(OBJ_tdst_GameObject*)
{
    return 512;
}
void fn_iGetCompanionCombatCategory(OBJ_tdst_GameObject*, int32_t* out)
{
    *out = 50;
}

TEST_F(CombatDispatch, CombatCategoryByModelWithAReportForTheUnknown)
{
    // The hero answers from his own variables.
    OBJ_tdst_GameObject* varek = m_Bench->Object(m_NextKey++, Hero_Vars);
    // Registered by hand because Of builds its stubs with StubVars, while this actor needs the
    // layout of Hero_Vars for its class and state to be found.
    LOA_AddAddress(Enemy_C_ModelHero, host::Addr32(fix::ScriptBench::Instance(varek)->pst_Model.Get()));
    AI_gul_WorldLoadCounter++;
    // Class 9 outranks the state: with class 0, state 1103 gives 70, as the hero's own table
    // further down shows. The expected 20 therefore proves that the manager passed the question on
    // to the hero's query with his real variables.
    char* h = fix::ScriptBench::Vars(varek);
    *SCR_pVar<int32_t>(h, SCR_Var(Hero_Vars, "mi_BehaviourClass")) = 9;
    *SCR_pVar<int32_t>(h, SCR_Var(Hero_Vars, "mi_State")) = 1103;
    struct Case
    {
        OBJ_tdst_GameObject* actor;
        int32_t category;
        const char* report;
    };
    // A category of 0 alone says little. The SornBird and the Orvane are known models that answer
    // 0 in silence, the SornKomodo answers 0 with a report, and a null actor has a report of its
    // own. The log is what tells these rows apart.
    const Case cases[] = {
        {varek, 20, nullptr},
        {Of(Enemy_C_ModelCompanion), 50, nullptr},
        {Of(Enemy_C_ModelSornMan), 512, nullptr},
        {Of(Enemy_C_ModelSornBird), 0, nullptr},
        {Of(Enemy_C_ModelOrvane), 0, nullptr},
        {Of(Enemy_C_Model116d), 0, nullptr},
        {Of(Enemy_C_Model146e), 0, nullptr},
        {Of(Enemy_C_ModelSornKomodo), 0, "AI Error: Unknown actor model to use"},
        {nullptr, 0, "Invalid Actor"},
    };
    for (const Case& c : cases)
    {
        // Cleared for each case, since the silent rows demand a log that is completely empty.
        m_Bench->Log.clear();
        EXPECT_EQ(fn_iGetActorCombatCategory(m_Manager, c.actor), c.category) << c.category;
        if (c.report)
            EXPECT_TRUE(Logged(c.report)) << c.report;
        else
            EXPECT_TRUE(m_Bench->Log.empty()) << c.category;
    }
}

TEST_F(CombatDispatch, SidesByModel)
{
    struct Case
    {
        uint32_t model;
        int32_t side, other;
    };
    // With this answer a SornMan belongs to side 1, so asking for side 2 gives 1 and asking for
    // side 1 gives 0. The Orvane boss gives the same two answers without any double, while the
    // SornBird answers 0 even to side 2.
    Doubles::SornManSide = 1;
    for (const Case c : {Case{Enemy_C_ModelOrvaneBoss, 1, 0}, Case{Enemy_C_ModelOrvaneBoss, 2, 1},
                         Case{Enemy_C_ModelSornBird, 0, 0}, Case{Enemy_C_ModelSornBird, 2, 0},
                         Case{Enemy_C_ModelHero, 2, 0}, Case{Enemy_C_ModelCompanion, 1, 1},
                         Case{Enemy_C_ModelSornMan, 2, 1}, Case{Enemy_C_ModelSornMan, 1, 0},
                         Case{Enemy_C_ModelOrvane, 0, 0}, Case{Enemy_C_Model2a41, 5, 0}})
        EXPECT_EQ(fn_bIsOtherSide(m_Manager, c.side, Of(c.model)), c.other) << std::hex << c.model << " " << c.side;
    // Not scripted: no side.
    EXPECT_EQ(fn_bIsOtherSide(m_Manager, 1, Actor()), 0);
}

TEST_F(CombatDispatch, StateFlagsAskOnlyActiveActorsAndReportUnknownModels)
{
    OBJ_tdst_GameObject* sornMan = Of(Enemy_C_ModelSornMan);
    EXPECT_EQ(fn_iGetActorStateFlags(m_Manager, sornMan), 64);
    sornMan->ul_StatusFlags &= ~OBJ_C_StatusFlag_Present;
    EXPECT_EQ(fn_iGetActorStateFlags(m_Manager, sornMan), 0);
    // Still one call after two queries: without the present bit the manager answers 0 by itself
    // and does not reach the model's function.
    EXPECT_EQ(Doubles::SornManStateCalls, 1);

    m_Bench->Log.clear();
    // This model is known to the dispatch but has no flags to give, so its 0 comes without a
    // report. The made-up key below also gives 0, but is reported, although Of has registered a
    // model for it as well.
    EXPECT_EQ(fn_iGetActorStateFlags(m_Manager, Of(Enemy_C_Model2a41)), 0);
    EXPECT_FALSE(Logged("AI Error: Unknown actor model to use"));
    EXPECT_EQ(fn_iGetActorStateFlags(m_Manager, Of(0x33009999)), 0);
    EXPECT_TRUE(Logged("AI Error: Unknown actor model to use"));
}

TEST_F(CombatDispatch, InteractionsGoToTheModelAndNeverToTheHero)
{
    OBJ_tdst_GameObject* requester = Actor();
    EXPECT_EQ(fn_bActorAcceptsInteraction(m_Manager, requester, Of(Enemy_C_ModelSornMan),
                                          C_ActorInteraction_Retrieve),
              1);
    EXPECT_EQ(Doubles::SornManRequester, requester);
    EXPECT_EQ(Doubles::SornManInteraction, C_ActorInteraction_Retrieve);

    m_Bench->Log.clear();
    // The hero and the companion both refuse with 0. Only the hero's refusal is reported, which is
    // why the log is cleared before each of the two calls.
    EXPECT_EQ(fn_bActorAcceptsInteraction(m_Manager, requester, Of(Enemy_C_ModelHero), 1), 0);
    EXPECT_TRUE(Logged("Error. No Varek intearction allowed"));
    m_Bench->Log.clear();
    EXPECT_EQ(fn_bActorAcceptsInteraction(m_Manager, requester, Of(Enemy_C_ModelCompanion), 1), 0);
    EXPECT_TRUE(m_Bench->Log.empty());
}

TEST_F(CombatDispatch, HitsReachTheCompanionAsAMessage)
{
    OBJ_tdst_GameObject* companion = Of(Enemy_C_ModelCompanion);
    AI_tdst_Message hit{};
    hit.i_Type = 1;
    hit.i_Id = 0x200012;
    EXPECT_EQ(fn_bDeliverHit(m_Manager, companion, &hit), 1);
    const auto box = fix::ScriptBench::Messages(companion);
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(box[0].i_Id, 0x200012);

    companion->ul_StatusFlags &= ~OBJ_C_StatusFlag_Present;
    EXPECT_EQ(fn_bDeliverHit(m_Manager, companion, &hit), 0);
    // The box still holds just the message from the first delivery, so a hit on an inactive
    // companion is dropped and not queued for later.
    EXPECT_EQ(fix::ScriptBench::Messages(companion).size(), 1u);
}

TEST_F(CombatDispatch, HitCategoriesAndLinkedActors)
{
    EXPECT_EQ(fn_iGetActorHitCategory(m_Manager, Of(Enemy_C_ModelSornBird)), 3);
    EXPECT_EQ(fn_iGetActorHitCategory(m_Manager, Of(Enemy_C_ModelOrvane)), 0);
    EXPECT_EQ(fno_GetLinkedActor(m_Manager, Of(Enemy_C_ModelSornMan)), nullptr);
    // Cleared so that the report checked below can only come from the SornBird's lookup. Both
    // models give null, so the pointer alone would not show the difference.
    m_Bench->Log.clear();
    EXPECT_EQ(fno_GetLinkedActor(m_Manager, Of(Enemy_C_ModelSornBird)), nullptr);
    EXPECT_TRUE(Logged("AI Error: Unknown actor model to use"));
}

TEST_F(CombatDispatch, ArmourRoundsHalvesToEven)
{
    struct Case
    {
        uint32_t model;
        float at76, at120;
        int32_t armour;
    };
    // Rounding goes to the nearest whole number, with ties to the even one: 2.5 gives 2, 3.5 gives
    // 4 and 1.5 gives 2, while 2.6 is no tie and gives 3. Rows expecting 0 carry 9 in both floats,
    // so a stray read of either would show up as 9.
    for (const Case c : {Case{Enemy_C_ModelSornKomodo, 0, 2.5f, 2}, Case{Enemy_C_ModelSornKomodo, 0, 2.6f, 3},
                         Case{Enemy_C_ModelSornKomodo, 0, 3.5f, 4}, Case{Enemy_C_ModelSornBird, 1.5f, 0, 2},
                         Case{Enemy_C_Model116d, 0, 0, 100}, Case{Enemy_C_ModelOrvane, 9, 9, 0},
                         Case{Enemy_C_Model011b, 9, 9, 0}, Case{0x33009999, 9, 9, 0}})
        EXPECT_EQ(fn_iGetActorArmour(m_Manager, Of(c.model, c.at76, c.at120)), c.armour) << std::hex << c.model;
    OBJ_tdst_GameObject* sornMan = Of(Enemy_C_ModelSornMan);
    *SCR_pVar<int32_t>(fix::ScriptBench::Vars(sornMan), StubVars[2]) = 7;
    EXPECT_EQ(fn_iGetActorArmour(m_Manager, sornMan), 7);
    EXPECT_EQ(fn_iGetActorArmour(m_Manager, nullptr), 0);
}

// The models' offsets lie past the end of a buffer their data made short:
// the answer is nothing, never the bytes beyond it.
TEST_F(CombatDispatch, ABufferEndingBeforeTheModelsVariableReadsAsNothing)
{
    struct Case
    {
        uint32_t model;
        uint32_t offset;
        std::function<int32_t(OBJ_tdst_GameObject*)> ask;
    };
    // The offset in each row must be the one its query really reads, because the loop both plants
    // the value there and cuts the buffer there.
    const Case cases[] = {
        {Enemy_C_ModelSornKomodo, SornKomodo_C_Armour,
         [this](OBJ_tdst_GameObject* o) { return fn_iGetActorArmour(m_Manager, o); }},
        {Enemy_C_ModelSornKomodo, SornKomodo_C_Armour,
         [this](OBJ_tdst_GameObject* o) { return fn_iGetActorLifePoints(m_Manager, o); }},
        {Enemy_C_ModelSornKomodo, SornKomodo_C_Armour,
         [this](OBJ_tdst_GameObject* o) { return fn_iGetEnemyLifePoints(m_Manager, o); }},
        {Enemy_C_ModelSornBird, SornBird_C_Armour,
         [this](OBJ_tdst_GameObject* o) { return fn_iGetActorArmour(m_Manager, o); }},
        {Enemy_C_ModelSornBird, SornBird_C_Armour,
         [this](OBJ_tdst_GameObject* o) { return fn_iGetActorLifePoints(m_Manager, o); }},
        {Enemy_C_ModelSornBird, SornBird_C_Armour,
         [](OBJ_tdst_GameObject* o) { return fn_iGetLifeFromVariable(o); }},
        {Enemy_C_ModelSornBird, 176, [](OBJ_tdst_GameObject* o) { return fn_iGetStateFlagsFromVariable(o); }},
        {Enemy_C_ModelSornMan, SornMan_C_ArmourCount,
         [this](OBJ_tdst_GameObject* o) { return fn_iGetActorArmour(m_Manager, o); }},
    };
    for (const Case& c : cases)
    {
        OBJ_tdst_GameObject* o = Of(c.model);
        char* v = fix::ScriptBench::Vars(o);
        // The value has to be planted in the form the query reads. These two offsets hold integers
        // and the others floats; 7.0f read as an integer would be 0x40E00000 and not 7.
        if (c.offset == SornMan_C_ArmourCount || c.offset == 176)
            *reinterpret_cast<int32_t*>(v + c.offset) = 7;
        else
            *reinterpret_cast<float*>(v + c.offset) = 7.0f;
        // The size belongs to the model, which actors of the same key share. It is taken by
        // reference so that the cut takes effect, and must be put back afterwards, or the next row
        // for this model would fail its first check.
        uint32_t& size = fix::ScriptBench::Instance(o)->pst_Model->pst_Vars->ul_BufferSize;
        const uint32_t whole = size;
        // Asking with the whole buffer first proves that the value is found, so the 0 expected
        // below can only be due to the shorter size.
        EXPECT_EQ(c.ask(o), 7) << std::hex << c.model << " " << std::dec << c.offset;
        // Leaves three of the value's four bytes inside the buffer. For offset 176 the size
        // becomes 179 while the read needs 180, so a check that only compares the offset with the
        // size would let the read through and fail here.
        size = c.offset + 3;
        EXPECT_EQ(c.ask(o), 0) << std::hex << c.model << " " << std::dec << c.offset;
        size = whole;
    }
}

namespace
{
// Bench objects have no skeleton: the test names the bones.
std::map<std::pair<OBJ_tdst_GameObject*, int32_t>, OBJ_tdst_GameObject*> g_Bones;
} // namespace

OBJ_tdst_GameObject* AI_ACTGetBone(OBJ_tdst_GameObject* object, int32_t bone)
{
    // A pair that is not in the map yields null, which is how the case of a part without its bone
    // comes about.
    const auto it = g_Bones.find({object, bone});
    return it == g_Bones.end() ? nullptr : it->second;
}

TEST_F(CombatDispatch, BonePartsShowAndHideTheBonesOrElseTheObjectItself)
{
    static constexpr SCR_tdst_Var PartVars[] = {{"mi_PartA", 104, SCR_C_Int}, {"mi_PartB", 108, SCR_C_Int}};
    auto hidden = [](OBJ_tdst_GameObject* o) { return (o->ul_StatusFlags & OBJ_C_StatusFlag_Hidden) != 0; };
    struct Case
    {
        const char* what;
        int32_t partA, partB;
        bool hidesA, hidesB, hidesSelf;
    };
    // Part numbers 3 and 9 have bones, 0 means no part, and 5 names a bone that the map lacks.
    // With no part at all the object hides itself. With part 5 nothing is hidden, not even the
    // object, because naming a part is enough to rule out the fallback.
    for (const Case c : {Case{"no parts", 0, 0, false, false, true}, Case{"first part", 3, 0, true, false, false},
                         Case{"second part", 0, 9, false, true, false}, Case{"both", 3, 9, true, true, false},
                         Case{"a part without its bone", 5, 0, false, false, false}})
    {
        // New objects for each case, so that no hidden flag is carried over from the case before.
        OBJ_tdst_GameObject* copy = m_Bench->Object(m_NextKey++, PartVars);
        OBJ_tdst_GameObject *a = Actor(), *b = Actor();
        g_Bones = {{{copy, 3}, a}, {{copy, 9}, b}};
        *SCR_pVar<int32_t>(fix::ScriptBench::Vars(copy), PartVars[0]) = c.partA;
        *SCR_pVar<int32_t>(fix::ScriptBench::Vars(copy), PartVars[1]) = c.partB;
        fn_ShowBoneParts(copy, 0);
        EXPECT_EQ(hidden(a), c.hidesA) << c.what;
        EXPECT_EQ(hidden(b), c.hidesB) << c.what;
        EXPECT_EQ(hidden(copy), c.hidesSelf) << c.what;
        // Whatever the first call hid must be visible again, so one check covers both bones and
        // the object itself.
        fn_ShowBoneParts(copy, 1);
        EXPECT_FALSE(hidden(a) || hidden(b) || hidden(copy)) << c.what;
    }
    // The map is global and holds pointers to bench objects, so it must not outlive them. Emptying
    // it also leaves no bones behind for later tests.
    g_Bones.clear();
    // An object without variables has no parts: it hides itself.
    OBJ_tdst_GameObject* plain = Actor();
    fn_ShowBoneParts(plain, 0);
    EXPECT_TRUE(hidden(plain));
    // No expectation follows: it is enough that the call returns when given a null object.
    fn_ShowBoneParts(nullptr, 0);
}

TEST_F(CombatDispatch, TheBoundActorIsTheLinkedOneWhileTheBufferHoldsIt)
{
    OBJ_tdst_GameObject* partner = Actor();
    OBJ_tdst_GameObject* bound = Of(Enemy_C_Model0f85);
    *reinterpret_cast<Ptr32<OBJ_tdst_GameObject>*>(fix::ScriptBench::Vars(bound) + BoundActor_C_Actor) = partner;
    EXPECT_EQ(fno_GetBoundActor(bound), partner);
    EXPECT_EQ(fno_GetLinkedActor(m_Manager, bound), partner);
    // The buffer now ends exactly where the variable begins, so none of its bytes lie inside. The
    // pointer is still stored there, yet the answer has to turn to null. The size need not be
    // restored, as no other actor in this test uses the model.
    fix::ScriptBench::Instance(bound)->pst_Model->pst_Vars->ul_BufferSize = BoundActor_C_Actor;
    EXPECT_EQ(fno_GetBoundActor(bound), nullptr);
    EXPECT_EQ(fno_GetBoundActor(Actor()), nullptr);
    EXPECT_EQ(fno_GetBoundActor(nullptr), nullptr);
}

TEST_F(CombatDispatch, EnemyLifeByModelRoundsHalvesToEven)
{
    struct Case
    {
        uint32_t model;
        float at76, at120;
        int32_t life;
    };
    // Each row fills the float its model should not read with a different number. The SornBird has
    // 9 at offset 120 and still gives 2 and 4 from 2.5 and 3.5 at 76. The SornMan's 6 comes from
    // its double and not from either float.
    for (const Case c : {Case{Enemy_C_ModelSornKomodo, 0, 2.5f, 2}, Case{Enemy_C_ModelSornKomodo, 0, 3.5f, 4},
                         Case{Enemy_C_ModelSornBird, 2.5f, 9, 2}, Case{Enemy_C_ModelSornBird, 3.5f, 9, 4},
                         Case{Enemy_C_ModelSornMan, 9, 9, 6}, Case{Enemy_C_Model116d, 0, 0, 100},
                         Case{Enemy_C_ModelOrvane, 9, 9, 0}, Case{Enemy_C_Model011b, 9, 9, 0},
                         Case{0x33009999, 9, 9, 0}})
        EXPECT_EQ(fn_iGetEnemyLifePoints(m_Manager, Of(c.model, c.at76, c.at120)), c.life) << std::hex << c.model;
    // Unlike the category and state queries, this one answers 0 for an unknown model without any
    // report, and the last row of the table relies on that.
    EXPECT_TRUE(m_Bench->Log.empty());
    EXPECT_EQ(fn_iGetEnemyLifePoints(m_Manager, nullptr), 0);

    OBJ_tdst_GameObject* bird = Of(Enemy_C_ModelSornBird, 1.5f);
    *reinterpret_cast<int32_t*>(fix::ScriptBench::Vars(bird) + 176) = 0x44;
    // The two functions take only the actor and read its buffer directly, with no manager and no
    // dispatch by model. The life value goes through the same rounding, so 1.5 gives 2.
    EXPECT_EQ(fn_iGetStateFlagsFromVariable(bird), 0x44);
    EXPECT_EQ(fn_iGetLifeFromVariable(bird), 2);
}

TEST_F(CombatDispatch, AimPositionByModelAndZeroForTheRest)
{
    const MATH_tdst_Vector at{4, 5, 6};
    OBJ_tdst_GameObject* bird = Of(Enemy_C_ModelSornBird);
    OBJ_tdst_GameObject* orvane = Of(Enemy_C_ModelOrvane);
    AI_OBJSetPos(bird, &at);
    AI_OBJSetPos(orvane, &at);
    // The companion is aimed at through what she holds.
    OBJ_tdst_GameObject* companion = Of(Enemy_C_ModelCompanion);
    OBJ_tdst_GameObject* held = m_Bench->Plain(m_NextKey++);
    const MATH_tdst_Vector heldAt{7, 8, 9};
    AI_OBJSetPos(held, &heldAt);
    // She stands at a different point from the object she holds, so an answer of {7, 8, 9} cannot
    // have come from her own position.
    AI_OBJSetPos(companion, &at);
    *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(fix::ScriptBench::Vars(companion), StubVars[3]) = held;
    struct Case
    {
        OBJ_tdst_GameObject* actor;
        MATH_tdst_Vector aim;
        const char* report;
    };
    // Three rows give the zero vector for different reasons. The SornKomodo and the null actor are
    // reported, each in its own words, while a companion who holds nothing is an ordinary case and
    // stays silent.
    const Case cases[] = {
        {Of(Enemy_C_ModelSornMan), {1, 2, 3}, nullptr},
        {bird, at, nullptr},
        {orvane, at, nullptr},
        {Of(Enemy_C_ModelSornKomodo), {0, 0, 0}, "AI Error: Unknown actor model to use"},
        {nullptr, {0, 0, 0}, "Invalid Actor"},
        {Of(Enemy_C_ModelCompanion), {0, 0, 0}, nullptr},
        {companion, {7, 8, 9}, nullptr},
    };
    for (const Case& c : cases)
    {
        m_Bench->Log.clear();
        const MATH_tdst_Vector p = fn_GetActorAimPosition(m_Manager, c.actor);
        EXPECT_EQ(p.x, c.aim.x);
        EXPECT_EQ(p.y, c.aim.y);
        EXPECT_EQ(p.z, c.aim.z);
        if (c.report)
            EXPECT_TRUE(Logged(c.report)) << c.report;
        else
            EXPECT_TRUE(m_Bench->Log.empty());
    }
}

// Builds directly on CombatBench because these queries take the hero object itself and need no
// stub models. The object is a second one with the hero's variables, separate from the main actor
// that the bench sets up.
class HeroCombatQueries : public CombatBench
{
protected:
    void SetUp() override
    {
        CombatBench::SetUp();
        m_Varek = m_Bench->Object(m_NextKey++, Hero_Vars);
    }
    template <class T> T& H(std::string_view name) { return *SCR_pVar<T>(fix::ScriptBench::Vars(m_Varek), SCR_Var(Hero_Vars, name)); }
    OBJ_tdst_GameObject* m_Varek = nullptr;
};

TEST_F(HeroCombatQueries, CategoriesByClassAndState)
{
    struct Case
    {
        int32_t behaviourClass, state, action, combat, actionCategory;
    };
    // The two queries disagree on purpose. Class 9 turns the combat category of state 1103 into 20
    // but leaves the action category at 70. State 1126 is always 50 in combat here, while its
    // action category follows the current action: 0 gives 0, 481 gives 50 and 523 gives 131.
    for (const Case c : {Case{9, 1103, 0, 20, 70}, Case{0, 1126, 0, 50, 0}, Case{0, 1126, 481, 50, 50},
                         Case{0, 1126, 523, 50, 131}, Case{0, 1112, 0, 0, 110}, Case{0, 1110, 0, 110, 110},
                         Case{0, 1125, 0, 190, 0}, Case{0, 1603, 0, 211, 0}, Case{0, 1806, 0, 230, 230},
                         Case{0, 1132, 0, 0, 50}, Case{0, 4, 0, 0, 0}})
    {
        H<int32_t>("mi_BehaviourClass") = c.behaviourClass;
        H<int32_t>("mi_State") = c.state;
        H<int32_t>("mi_CurrentAction") = c.action;
        EXPECT_EQ(fn_iGetCombatCategory(m_Varek), c.combat) << c.state;
        EXPECT_EQ(fn_iGetHeroActionCategory(m_Varek), c.actionCategory) << c.state;
    }
}

// Every state the two tables list, each with its row's category; states
// in neither table answer 0.
TEST_F(HeroCombatQueries, EveryListedStateHasItsCategory)
{
    struct Row
    {
        std::vector<int32_t> states;
        int32_t category;
    };
    const Row combat[] = {{{1101, 1126, 1136, 1808}, 50},
                          {{1103, 1107, 1120}, 70},
                          {{1106}, 0},
                          {{1110, 1111, 1128, 1129}, 110},
                          {{1124, 1125}, 190},
                          {{1140}, 156},
                          {{1143, 1144, 1145, 1603}, 211},
                          {{1803, 1804, 1805, 1807}, 220},
                          {{1806}, 230},
                          {{1100, 1112, 1131, 1132, 1802, 1809}, 0}};
    // Not a copy of the combat rows: 1128 and 1129 give 110 there and 50 here, 1125 gives 190
    // there and 0 here, and 1112 gives 0 there and 110 here. A change to one table must not be
    // carried over to the other unchecked.
    const Row action[] = {{{1103, 1107, 1120}, 70},
                          {{1110, 1111, 1112, 1131}, 110},
                          {{1124}, 190},
                          {{1140}, 156},
                          {{1803, 1804, 1805, 1807}, 220},
                          {{1806}, 230},
                          {{1101, 1128, 1129, 1132, 1136, 1808}, 50},
                          {{1100, 1106, 1125, 1126, 1143, 1603, 1802}, 0}};
    // Class and action stay at 0 so that the state alone decides. Class 9 would turn 1103 into 20,
    // and action 523 would turn 1126 into 131.
    H<int32_t>("mi_BehaviourClass") = 0;
    H<int32_t>("mi_CurrentAction") = 0;
    for (const Row& r : combat)
        for (int32_t state : r.states)
        {
            H<int32_t>("mi_State") = state;
            EXPECT_EQ(fn_iGetCombatCategory(m_Varek), r.category) << state;
        }
    for (const Row& r : action)
        for (int32_t state : r.states)
        {
            H<int32_t>("mi_State") = state;
            EXPECT_EQ(fn_iGetHeroActionCategory(m_Varek), r.category) << state;
        }
}

TEST_F(HeroCombatQueries, ProximityOnlyRisesWhileTracked)
{
    struct Case
    {
        float distance2, level;
    };
    // The argument is a squared distance: full level up to 9, which is 3 units, and none from 100,
    // which is 10 units. The value 54.5 lies midway between 9 and 100, so the level there is (100
    // - 54.5) / 91 = 0.5.
    for (const Case c : {Case{4.0f, 1.0f}, Case{9.0f, 1.0f}, Case{54.5f, 0.5f}, Case{100.0f, 0.0f}, Case{400.0f, 0.0f}})
        EXPECT_NEAR(Combat_f_ProximityLevel(c.distance2), c.level, 1e-6f) << c.distance2;

    fn_RaiseProximityLevel(m_Varek, 0.7f);
    EXPECT_EQ(H<float>("mf_ProximityLevel"), 0.0f);
    H<int32_t>("mi_ProximityTracking") = 1;
    fn_RaiseProximityLevel(m_Varek, 0.7f);
    // A lower value after a higher one changes nothing, so the level keeps the largest value
    // offered: 0.7 remains after 0.2.
    fn_RaiseProximityLevel(m_Varek, 0.2f);
    EXPECT_EQ(H<float>("mf_ProximityLevel"), 0.7f);
    // Hidden by the camera he is not tracked; shown again he is.
    fn_SetHeroVisibleFlag(m_Varek, 0);
    fn_RaiseProximityLevel(m_Varek, 0.9f);
    EXPECT_EQ(H<float>("mf_ProximityLevel"), 0.7f);
    fn_SetHeroVisibleFlag(m_Varek, 1);
    fn_RaiseProximityLevel(m_Varek, 0.9f);
    EXPECT_EQ(H<float>("mf_ProximityLevel"), 0.9f);
}

TEST_F(HeroCombatQueries, SwordStanceNeedsTheClassAndTheSword)
{
    H<int32_t>("mi_BehaviourClass") = 3;
    EXPECT_EQ(fn_bIsHeroInSwordStance(m_Varek), 0);
    H<int32_t>("mi_SwordInHand") = 1;
    EXPECT_EQ(fn_bIsHeroInSwordStance(m_Varek), 1);
    // The sword is still in hand from the step before, so this refusal comes from the class alone.
    H<int32_t>("mi_BehaviourClass") = 4;
    EXPECT_EQ(fn_bIsHeroInSwordStance(m_Varek), 0);
}

// The battle music over a fighting SornMan: the music calls are recorded.
class BattleMusic : public CombatDispatch
{
protected:
    void SetUp() override
    {
        CombatDispatch::SetUp();
        m_SornMan = Of(Enemy_C_ModelSornMan);
        ASSERT_EQ(fn_RegisterCombatActor(m_Manager, m_SornMan, Combat_C_KindAttacker), 1);
        Int("mi_EngagedCount") = 1;
    }
    // Calls the music routine directly, without the manager's frame, so a test decides at which
    // moments it runs. What happens between two calls is noticed only at the later one.
    void At(float now)
    {
        SetClock(now, 1.0f / 60.0f);
        fn_UpdateBattleMusic(m_Manager);
    }
    OBJ_tdst_GameObject* m_SornMan = nullptr;
};

TEST_F(BattleMusic, StartsOnlyWhenEveryConditionHolds)
{
    struct Case
    {
        const char* what;
        std::function<void()> spoil;
    };
    // Each entry breaks one condition while the others hold, so a failure names the condition that
    // was ignored. The lambdas look up the manager, hero and SornMan when they run, and therefore
    // act on the objects of the newly built bench.
    const Case cases[] = {
        {"no attacker fights", []  { Doubles::SornManFighting = 0; }},
        {"nobody engaged", [this]  { Int("mi_EngagedCount") = -1; }},
        {"victory music plays", []  { Doubles::MusicState = Combat_C_MusicVictory; }},
        {"hero falling",
         [this]  {
             *SCR_pVar<int32_t>(fix::ScriptBench::Vars(m_Hero), SCR_Var(Hero_Vars, "mi_BehaviourClass")) = 4;
         }},
        {"hero without life",
         [this]  {
             *SCR_pVar<int32_t>(fix::ScriptBench::Vars(m_Hero), SCR_Var(Hero_Vars, "mi_LifePoints")) = 0;
         }},
        {"unwalkable cell", [this]  { Int("mi_MainActorCellCost", 0) = 0x18; }},
        {"fighter inactive", [this]  { m_SornMan->ul_StatusFlags &= ~OBJ_C_StatusFlag_Present; }},
    };
    for (const Case& c : cases)
    {
        // The whole fixture is rebuilt for each case, because a spoiled variable or flag would
        // otherwise block the music in the following cases too. TearDown comes first since the
        // framework has already run SetUp once.
        TearDown();
        SetUp();
        // Has to come after SetUp, which zeroes the doubles, and before the spoiling step, whose
        // first case turns it off again.
        Doubles::SornManFighting = 1;
        c.spoil();
        At(100.0f);
        EXPECT_TRUE(Doubles::MusicPlayed.empty()) << c.what;
        EXPECT_EQ(fn_bIsBattleOn(m_Manager), 0) << c.what;
    }
    TearDown();
    SetUp();
    Doubles::SornManFighting = 1;
    // The counterpart to the spoiled cases, where the music does start. A cell cost other than
    // zero is not enough to prevent it: 0x08 passes, while 0x18 above, which has 0x10 set as well,
    // is refused.
    Int("mi_MainActorCellCost", 0) = 0x08;
    At(100.0f);
    EXPECT_EQ(Doubles::MusicPlayed, std::vector<int32_t>{Combat_C_MusicBattle});
    EXPECT_EQ(fn_bIsBattleOn(m_Manager), 1);
    EXPECT_EQ(Int("mi_InBattle"), 1);
}

// Run from the manager's own frame, whose routine resolves its level
// objects before the music looks for the hero.
TEST_F(BattleMusic, TheManagersFrameStartsIt)
{
    Doubles::SornManFighting = 1;
    Update();
    EXPECT_EQ(Doubles::MusicPlayed, std::vector<int32_t>{Combat_C_MusicBattle});
}

TEST_F(BattleMusic, NormalMusicAfterTenCalmSecondsOfABattleOfTenSeconds)
{
    struct Case
    {
        float calmFrom, endsAt;
    };
    // A battle of 3 s ends 10 s after the calm began; so does one of 20 s.
    for (const Case c : {Case{103.0f, 113.0f}, Case{120.0f, 130.0f}})
    {
        TearDown();
        SetUp();
        Doubles::SornManFighting = 1;
        At(100.0f);
        ASSERT_EQ(fn_bIsBattleOn(m_Manager), 1);
        // The last check that still finds a fight, at 102 in the first case. The ten seconds run
        // from the first check that finds none, at 103, so the battle is still on at 112.99 and
        // over at exactly 113.
        At(c.calmFrom - 1.0f);
        Doubles::SornManFighting = 0;
        At(c.calmFrom);
        At(c.endsAt - 0.01f);
        EXPECT_EQ(fn_bIsBattleOn(m_Manager), 1) << c.calmFrom;
        At(c.endsAt);
        EXPECT_EQ(fn_bIsBattleOn(m_Manager), 0) << c.calmFrom;
        // Comparing the whole list also shows that the repeated updates in between did not ask for
        // either music a second time.
        EXPECT_EQ(Doubles::MusicPlayed, (std::vector<int32_t>{Combat_C_MusicBattle, Combat_C_MusicNormal}));
    }
}

// A stand-in attacker fights for as long as it is listed: its removal
// starts the calm, and the normal music comes ten seconds after.
TEST_F(BattleMusic, AStandInAttackerFightsWhileListed)
{
    OBJ_tdst_GameObject* standIn = Of(StandInFoe_C_ModelKey);
    ASSERT_EQ(fn_RegisterCombatActor(m_Manager, standIn, Combat_C_KindAttacker), 1);
    At(100.0f);
    ASSERT_EQ(fn_bIsBattleOn(m_Manager), 1);
    At(104.0f);
    fn_UnregisterCombatActor(m_Manager, Combat_C_KindAttacker, standIn);
    // The attacker left the list at 104, but this is the first update that finds nobody fighting.
    // The calm is counted from 105, which puts the end at 115 and not at 114.
    At(105.0f);
    At(114.99f);
    EXPECT_EQ(fn_bIsBattleOn(m_Manager), 1);
    At(115.0f);
    EXPECT_EQ(fn_bIsBattleOn(m_Manager), 0);
    EXPECT_EQ(Doubles::MusicPlayed, (std::vector<int32_t>{Combat_C_MusicBattle, Combat_C_MusicNormal}));
}

TEST_F(BattleMusic, VictoryEndsTheBattleAndADeadHeroKeepsItOn)
{
    Doubles::SornManFighting = 1;
    At(100.0f);
    Doubles::SornManFighting = 0;
    Int("mi_HeroDied") = 1;
    At(101.0f);
    // This is 49 seconds after the calm began, far beyond the ten that would normally end the
    // battle. The flag for the hero's death is what keeps it on.
    At(150.0f);
    EXPECT_EQ(fn_bIsBattleOn(m_Manager), 1);
    fn_EndBattleWon(m_Manager);
    EXPECT_EQ(fn_bIsBattleOn(m_Manager), 1) << "no fight over yet";
    // The call above had no effect while the fight was not marked as over. With the mark set, the
    // next update ends the battle with the victory music, and the normal music is never asked for.
    fn_SetFightOver(m_Manager);
    At(151.0f);
    EXPECT_EQ(fn_bIsBattleOn(m_Manager), 0);
    // The three are flags of 0 or 1, so their sum can be 0 only if the end of the battle has
    // cleared all of them.
    EXPECT_EQ(Int("mi_HeroDied") + Int("mi_FightOver") + Int("mi_InBattle"), 0);
    EXPECT_EQ(Doubles::MusicPlayed, (std::vector<int32_t>{Combat_C_MusicBattle, Combat_C_MusicVictory}));
    // While the victory music plays no new battle starts.
    Doubles::SornManFighting = 1;
    At(152.0f);
    EXPECT_EQ(fn_bIsBattleOn(m_Manager), 0);
}

// Attack bookkeeping and the group attack over SornMen in the hero's ring.
class CombatAttacks : public CombatDispatch
{
protected:
    void SetUp() override
    {
        CombatDispatch::SetUp();
        // With the hero at the origin and the attackers placed along x, each number given to
        // Holders is directly that attacker's distance from him.
        const MATH_tdst_Vector origin{0, 0, 0};
        AI_OBJSetPos(m_Hero, &origin);
        ASSERT_EQ(fn_RegisterCombatActor(m_Manager, m_Hero, Combat_C_KindTarget), 1);
    }
    // SornMen holding the hero's first slots at the distances.
    std::vector<OBJ_tdst_GameObject*> Holders(std::vector<float> distances)
    {
        std::vector<OBJ_tdst_GameObject*> out;
        // The ring is filled by hand, without registering the attackers. A later call sets the
        // count anew and overwrites only the slots it needs, so Holders({}) brings the count to 0
        // and leaves the older pointers in place.
        Int("mi_NbAttackers", 0) = static_cast<int32_t>(distances.size());
        for (size_t j = 0; j < distances.size(); j++)
        {
            OBJ_tdst_GameObject* o = Of(Enemy_C_ModelSornMan);
            const MATH_tdst_Vector p{distances[j], 0, 0};
            AI_OBJSetPos(o, &p);
            Obj("mo_Attacker", Combat_ul_Slot(static_cast<int32_t>(j), 0)) = o;
            out.push_back(o);
        }
        return out;
    }
};

TEST_F(CombatAttacks, CrowdLevelByCloseHoldersAndCategory)
{
    Holders({1, 1, 2, 3, 4});
    Int("mi_WaveSize") = 2;
    EXPECT_EQ(fn_fGetCrowdLevel(m_Manager, m_Hero, 0), 2.0f);
    // Ring and wave size are unchanged, so the drop from 2.0 to 1.5 is due to category 220 alone.
    // An actor that is no main actor gets 0 however full the hero's ring is.
    EXPECT_EQ(fn_fGetCrowdLevel(m_Manager, m_Hero, 220), 1.5f);
    EXPECT_EQ(fn_fGetCrowdLevel(m_Manager, Actor(), 0), 0.0f);
    Holders({});
    EXPECT_EQ(fn_fGetCrowdLevel(m_Manager, m_Hero, 230), 0.0f);
}

TEST_F(CombatAttacks, CountsTimesAndTheEngagedCeiling)
{
    // An attack on an actor that is no main actor must leave the hero's count alone, so this comes
    // before his first real one.
    fn_CountAttackOnMainActor(m_Manager, Actor());
    EXPECT_EQ(fn_bWasMainActorAttacked(m_Manager, m_Hero), 0);
    fn_CountAttackOnMainActor(m_Manager, m_Hero);
    // Moving the clock between the two attacks separates the stamps: the first stays at 100 and
    // only the last moves on to 101.
    SetClock(101.0f, 1.0f / 60.0f);
    fn_CountAttackOnMainActor(m_Manager, m_Hero);
    EXPECT_EQ(Int("mi_AttackCount", 0), 2);
    EXPECT_EQ(Float("mt_FirstAttack"), 100.0f);
    EXPECT_EQ(Float("mt_LastAttack"), 101.0f);
    EXPECT_EQ(fn_bWasMainActorAttacked(m_Manager, m_Hero), 1);

    fn_SetHeroAttackTime(m_Manager, m_Hero);
    EXPECT_EQ(Float("mt_HeroLastAttacked"), 101.0f);
    // The limit of ten units is exclusive: 9.9 counts as near and 10.0 does not. The far point is
    // tried first, while the stamp is still 0, so a wrong write would be seen.
    const MATH_tdst_Vector near{9.9f, 0, 0}, far{10.0f, 0, 0};
    fn_StampMainActorNear(m_Manager, m_Hero, &far);
    EXPECT_EQ(Float("mt_MainActorNear", 0), 0.0f);
    fn_StampMainActorNear(m_Manager, m_Hero, &near);
    EXPECT_EQ(Float("mt_MainActorNear", 0), 101.0f);

    m_Bench->Log.clear();
    // Goes up to just below the ceiling without a report. One more reaches 1000 and is reported,
    // but the count is still raised and not held back.
    fn_IncreaseEngagedCount(m_Manager, 999);
    EXPECT_FALSE(Logged("AI Error: Too much actor."));
    fn_IncreaseEngagedCount(m_Manager, 1);
    EXPECT_TRUE(Logged("AI Error: Too much actor. Call is Probably looping"));
    EXPECT_EQ(fn_iGetEngagedCount(m_Manager), 1000);

    const int32_t start = Int("mi_EngageCycle");
    // Eight steps must bring the cycle back to where it began, so its length has to divide 8.
    // Comparing with the value read beforehand keeps the check independent of the starting point.
    for (int32_t i = 0; i < 8; i++)
        fn_AdvanceEngageCycle(m_Manager);
    EXPECT_EQ(Int("mi_EngageCycle"), start);
}

TEST_F(CombatAttacks, TeleportAttackNearAndFarBranches)
{
    struct Case
    {
        const char* what;
        float nearest, lastEngage, lastAttack, firstAttack;
        int32_t allowed;
    };
    // Now is 100; the hero was last attacked long ago.
    for (const Case c : {Case{"near at exactly 5", 5.0f, 90.0f, 86.0f, 0.0f, 1},
                         Case{"near, engaged lately", 5.0f, 91.0f, 86.0f, 0.0f, 0},
                         Case{"near, attacks long over", 5.0f, 90.0f, 85.0f, 0.0f, 0},
                         Case{"far, first attack old", 5.1f, 99.0f, 99.0f, 85.0f, 1},
                         Case{"far, no attack yet", 5.1f, 90.0f, 86.0f, 0.0f, 0}})
    {
        Holders({c.nearest});
        Float("mt_HeroLastAttacked") = 50.0f;
        Float("mt_LastEngage") = c.lastEngage;
        Float("mt_LastAttack") = c.lastAttack;
        Float("mt_FirstAttack") = c.firstAttack;
        EXPECT_EQ(fn_bAllowTeleportAttack(m_Manager, m_Hero, nullptr), c.allowed) << c.what;
    }
    Float("mt_HeroLastAttacked") = 90.0f;
    EXPECT_EQ(fn_bAllowTeleportAttack(m_Manager, m_Hero, nullptr), 0);
    Float("mt_HeroLastAttacked") = 50.0f;
    Doubles::HeroReport = 0;
    EXPECT_EQ(fn_bAllowTeleportAttack(m_Manager, m_Hero, nullptr), 0);
}

TEST_F(CombatAttacks, AWaveAttackEndsWhenItsHolderVanishes)
{
    auto ring = Holders({1, 2});
    Int("mi_WaveSize") = 2;
    fn_UpdateWaveAttack(m_Manager);
    EXPECT_EQ(Int("mi_WaveState"), 0) << "nobody ready";
    Doubles::WaveReady = 1;
    Doubles::WavePending = 1;
    // Two updates are needed to bring the wave from state 0 to state 2. By then one attack has
    // been started with mode 32, the index stands at 1, and the hero is no longer marked as open
    // to attack.
    fn_UpdateWaveAttack(m_Manager);
    fn_UpdateWaveAttack(m_Manager);
    EXPECT_EQ(Int("mi_WaveState"), 2);
    EXPECT_EQ(Int("mi_WaveIndex"), 1);
    EXPECT_EQ(Int("mi_NbWaveAttacks"), 1);
    EXPECT_EQ(Doubles::WaveModes, std::vector<int32_t>{32});
    EXPECT_EQ(Int("mi_MayBeAttacked", 0), 0);
    fn_UpdateWaveAttack(m_Manager);
    EXPECT_EQ(Int("mi_WaveState"), 2) << "the attacker still holds its turn";

    // Empties the slot at which the wave's index stands. The attacker count still says 2 and the
    // double still reports a pending attack, so it is the empty slot that ends the wave, and no
    // second attack is started on the way out.
    Obj("mo_Attacker", Combat_ul_Slot(1, 0)) = nullptr;
    fn_UpdateWaveAttack(m_Manager);
    EXPECT_EQ(Int("mi_WaveState"), 0);
    EXPECT_EQ(Doubles::WaveModes.size(), 1u);
    (void)ring;
}

TEST_F(CombatAttacks, AnEmptyRingStartsNoWave)
{
    Holders({});
    Int("mi_WaveSize") = 0;
    // Puts the wave past its idle state by hand, so the update has to fall back to 0 by itself.
    // With no holders and a wave size of 0, it must do so without counting an attack.
    Int("mi_WaveState") = 1;
    fn_UpdateWaveAttack(m_Manager);
    EXPECT_EQ(Int("mi_WaveState"), 0);
    EXPECT_EQ(Int("mi_NbWaveAttacks"), 0);
}
