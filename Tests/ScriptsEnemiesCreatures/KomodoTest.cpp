// The komodo: its climb detection, hurt and fall, the chase test, the
// climb back and its state flags; the column manager's nodes.
#include "AIfunctions_act.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_net.h"
#include "CreaturesBench.h"
#include "CreaturesKomodoProcs.h"
#include "EnemyModels.h"

namespace
{
// Runs the komodo's states and helper functions on a bench world and checks the variables, track
// 2, the messages and the log they leave. A test builds its object with MakeKomodo, sets by name
// the variables it needs, then calls a function directly or lets Run step the frames. The node
// chain, the line events and the collected objects are globals, so they must be filled before the
// frame or call that uses them. Columns builds on the same fixture for the manager's side.
class Komodo : public CreaturesBench
{
protected:
    void TearDown() override
    {
        // The chain is a global that outlives the test, while its nodes are made on this test's
        // bench, so it is emptied before the base teardown.
        g_Chain.Clear();
        CreaturesBench::TearDown();
    }
    // With state 0 there is no routine on track 2, so a test can call one function without a state
    // changing the variables in between.
    OBJ_tdst_GameObject* MakeKomodo(uint32_t state, MATH_tdst_Vector at = {0, 0, 5})
    {
        OBJ_tdst_GameObject* k = Make(Komodo_Vars, {CreaturesKomodo_C_Key_st_SornKomodo_Tick, 0, state});
        Place(k, at);
        Vec(k, "mv_Pos") = at;
        Int(k, "mi_Facing") = 1;
        return k;
    }
    static int32_t& Int(OBJ_tdst_GameObject* k, std::string_view name) { return V<int32_t>(k, Komodo_Vars, name); }
    static float& Float(OBJ_tdst_GameObject* k, std::string_view name) { return V<float>(k, Komodo_Vars, name); }
    static MATH_tdst_Vector& Vec(OBJ_tdst_GameObject* k, std::string_view name)
    {
        return V<MATH_tdst_Vector>(k, Komodo_Vars, name);
    }
    static Ptr32<OBJ_tdst_GameObject>& Obj(OBJ_tdst_GameObject* k, std::string_view name)
    {
        return V<Ptr32<OBJ_tdst_GameObject>>(k, Komodo_Vars, name);
    }
    void Send(OBJ_tdst_GameObject* to, int32_t type, int32_t id, float value = 0.0f,
              OBJ_tdst_GameObject* second = nullptr)
    {
        MATH_tdst_Vector zero = {0, 0, 0};
        AI_MSGSendFull(to, type, m_Hero, second, &zero, &zero, value, 0.0f, id, 0);
    }
};
} // namespace

// The damage comes off a life of 10 and the rest decides: 10 - 10 = 0 already falls, 10 - 9.9 =
// 0.1 is a hurt, and 10 - 25 falls as well.
TEST_F(Komodo, LifeExactlyZeroFallsAndAnythingLeftIsAHurt)
{
    struct Case
    {
        float damage;
        bool falls;
    };
    for (const Case c : {Case{10.0f, true}, Case{9.9f, false}, Case{25.0f, true}})
    {
        OBJ_tdst_GameObject* k = MakeKomodo(CreaturesKomodo_C_Key_st_SornKomodo_Idle, {2, 3, 6});
        Float(k, "mf_KomodoLife") = 10.0f;
        // The long duration keeps the idle from running out by itself, so a change on track 2
        // comes from the hit.
        Float(k, "mf_IdleDuration") = 1000.0f;
        Float(k, "mf_IdleStart") = 100.0f;
        Int(k, "mi_Facing") = -1;
        Run(1.0f / 60.0f);
        Send(k, 1, 0, c.damage);
        Run(1.0f / 60.0f);
        EXPECT_EQ(Int(k, "mi_KomodoFlags") & 1, 0) << c.damage;
        EXPECT_EQ(TrackOf(k, 2) == Routine(CreaturesKomodo_C_Key_st_SornKomodo_Fall), c.falls) << c.damage;
        if (c.falls)
        {
            EXPECT_EQ(Int(k, "mi_KomodoPhase"), 6);
            EXPECT_EQ(Int(k, "mi_Facing"), 1);
            // The fall stores the height it started from, and the climb back returns to the height
            // in this variable.
            EXPECT_EQ(Vec(k, "mv_ClimbPos").z, 6.0f);
        }
        else
            EXPECT_NEAR(Float(k, "mf_KomodoLife"), 0.1f, 1e-5f);
    }
}

TEST_F(Komodo, ClimbKindComesFromTheNearestLineEventWithinSevenTenths)
{
    OBJ_tdst_GameObject* k = MakeKomodo(0);
    Int(k, "mi_IdleAction") = 99;
    // A ladder 0.8 away is beyond the search: the actions stay as they were.
    creaturesTest::g_World.Lines.push_back({{0.8f, 0, 0}, {0.8f, 0, 10}, 1, 32});
    EXPECT_FALSE(fn_DetectClimbKind(k));
    EXPECT_TRUE(Logged("SornKomodo : No ladder or column detected."));
    EXPECT_EQ(Int(k, "mi_IdleAction"), 99);

    creaturesTest::g_World.Lines.push_back({{0.5f, 0, 0}, {0.5f, 0, 10}, 1, 16});
    EXPECT_TRUE(fn_DetectClimbKind(k));
    EXPECT_EQ(Int(k, "mb_OnColumn"), 1);
    for (const auto& [name, value] : {std::pair{"mi_IdleAction", 15}, std::pair{"mi_LookAction", 16},
                                      std::pair{"mi_ClimbAction", 17}, std::pair{"mi_TurnAction", 18},
                                      std::pair{"mi_HurtAction", 21}})
        EXPECT_EQ(Int(k, name), value) << name;
    // The column at 0.5 and this ladder at 0.1 are now both in reach. The nearer one wins, so the
    // column flag and the whole set of actions must switch back, the hurt action from 21 to 8.
    creaturesTest::g_World.Lines.push_back({{0.1f, 0, 0}, {0.1f, 0, 10}, 1, 32});
    EXPECT_TRUE(fn_DetectClimbKind(k));
    EXPECT_EQ(Int(k, "mb_OnColumn"), 0);
    EXPECT_EQ(Int(k, "mi_HurtAction"), 8);
}

// The order, type 2 and id 550, makes the sender the owner and the second object the node. Within
// one frame the komodo holds the node, hangs on the column and idles.
TEST_F(Komodo, SpawnOrderTakesItsNodeAndClingsToTheColumn)
{
    OBJ_tdst_GameObject* manager = Make(Columns_Vars);
    OBJ_tdst_GameObject* k = MakeKomodo(0, {0.2f, 0, 5});
    Run(2.0f / 60.0f);
    g_Chain.Build(*m_Bench, {{0, 0, 5}, {5, 0, 5}});
    V<Ptr32<OBJ_tdst_GameObject>>(manager, Columns_Vars, "mo_ColumnNode", 0) = g_Chain.Node[0];
    Obj(k, "mo_ColumnManager") = manager;
    Int(k, "mk_ColumnNetwork") = g_Chain.Word();
    Place(m_Hero, {50, 50, 0});
    // The line runs from the top down, so limits taken in the order of its points would be
    // swapped: 0 + 4 = 4 must be the lower one and 10 - 4 = 6 the upper.
    creaturesTest::g_World.Lines.push_back({{0, 0, 10}, {0, 0, 0}, 1, 16, {1, 0, 0}});
    Send(k, 2, 550, 0.0f, g_Chain.Node[0]);
    Run(1.0f / 60.0f);
    EXPECT_EQ(Obj(k, "mo_Owner").Get(), m_Hero);
    EXPECT_EQ(Obj(k, "mo_Node").Get(), g_Chain.Node[0]);
    EXPECT_EQ(V<Ptr32<OBJ_tdst_GameObject>>(manager, Columns_Vars, "mo_NodeKomodo", 0).Get(), k);
    // Holding a node shows in two places, this flag and the manager's entry, and both must agree.
    EXPECT_TRUE(AI_OBJTestExtFlagsA(g_Chain.Node[0], 1));
    // The segment oriented upward: 4 in from each end on a column.
    EXPECT_EQ(Float(k, "mf_ClimbMin"), 4.0f);
    EXPECT_EQ(Float(k, "mf_ClimbMax"), 6.0f);
    // It started at x 0.2, so this place comes from the line: 0.55 from it, on the side away from
    // the event's vector (1, 0, 0).
    EXPECT_NEAR(Pos(k).x, -0.55f, 1e-5f);
    EXPECT_EQ(TrackOf(k, 2), Routine(CreaturesKomodo_C_Key_st_SornKomodo_Idle));
    EXPECT_FALSE(Logged("SornKomodo : Spawn point is not on a column or ladder."));

    // Without its node the order is reported.
    OBJ_tdst_GameObject* lost = MakeKomodo(0, {20, 0, 0});
    Run(2.0f / 60.0f);
    // No second object means no node, and no line lies near (20, 0, 0), so this one order must log
    // both messages.
    Send(lost, 2, 550);
    Run(1.0f / 60.0f);
    EXPECT_TRUE(Logged("SornKomodo : Current node is NULL"));
    EXPECT_TRUE(Logged("SornKomodo : Spawn point is not on a column or ladder."));
}

// The distance is taken in the plane: the hero at (0.5, 0, 1) is about 4.03 from node (0, 0, 5) in
// space but 0.5 beside it, and passes. Exactly 1.0 is too far, while (6.5, 0.5) is about 0.71 from
// the second node and passes.
TEST_F(Komodo, AHeroAMetreOrMoreFromEveryNodeCannotBeChased)
{
    OBJ_tdst_GameObject* k = MakeKomodo(0);
    g_Chain.Build(*m_Bench, {{0, 0, 5}, {6, 0, 5}, {12, 0, 5}});
    Int(k, "mk_ColumnNetwork") = g_Chain.Word();
    Obj(k, "mo_Node") = g_Chain.Node[0];
    // On the komodo's own column the height counts too: a hero at z 10 is out of reach above this
    // range, while z 1 and z -0.5, both under 4, still pass.
    Float(k, "mf_ClimbMin") = 4.0f;
    Float(k, "mf_ClimbMax") = 6.0f;
    struct Case
    {
        MATH_tdst_Vector hero;
        int32_t yes;
    };
    for (const Case c : {Case{{7.0f, 0, 0}, 0}, Case{{6.0f, 1.0f, 5}, 0}, Case{{6.5f, 0.5f, 5}, 1},
                         Case{{0.5f, 0, 1}, 1}, Case{{0.5f, 0, 10}, 0}, Case{{0, 0.99f, -0.5f}, 1}})
    {
        Place(m_Hero, c.hero);
        int32_t yes = -1;
        fn_bCanReachHero(k, &yes);
        EXPECT_EQ(yes, c.yes) << c.hero.x << " " << c.hero.y << " " << c.hero.z;
    }
}

TEST_F(Komodo, ClimbingBackRestoresThirtyLife)
{
    OBJ_tdst_GameObject* k = MakeKomodo(CreaturesKomodo_C_Key_st_SornKomodo_Grounded, {3, 0, 0});
    Animate(k, {33, 15, 32});
    Vec(k, "mv_ClimbPos") = {0, 0, 7};
    // From -12, adding 30 would give 18, so the expected 30 shows that the life is set and not
    // topped up.
    Float(k, "mf_KomodoLife") = -12.0f;
    Int(k, "mi_IdleAction") = 15;
    Int(k, "mi_KomodoPhase") = 7;
    Int(k, "mi_KomodoFlags") = 2 | 8;
    Run(2.0f / 60.0f);
    EXPECT_EQ(TrackOf(k, 2), Routine(CreaturesKomodo_C_Key_st_SornKomodo_Grounded));
    Finish(k);
    Run(1.0f / 60.0f);
    EXPECT_EQ(Float(k, "mf_KomodoLife"), 30.0f);
    EXPECT_EQ(Int(k, "mi_KomodoPhase"), 0);
    EXPECT_EQ(Int(k, "mi_KomodoFlags") & (2 | 8), 0);
    EXPECT_EQ(Vec(k, "mv_Pos").z, 7.0f);
    EXPECT_EQ(TrackOf(k, 2), Routine(CreaturesKomodo_C_Key_st_SornKomodo_Idle));
}

// Bit 8 decides between two answers in phase 7, 128 with it and 2 without. Phases 8 and 2 are
// tried with the bit set and answer 4 and 0.
TEST_F(Komodo, StateFlagsForTheCombatManager)
{
    OBJ_tdst_GameObject* k = MakeKomodo(0);
    struct Case
    {
        int32_t phase, flags, answer;
    };
    for (const Case c : {Case{7, 8, 128}, Case{7, 0, 2}, Case{8, 8, 4}, Case{9, 0, 64}, Case{2, 8, 0}})
    {
        Int(k, "mi_KomodoPhase") = c.phase;
        Int(k, "mi_KomodoFlags") = c.flags;
        EXPECT_EQ(fn_SornKomodoGetStateFlags(k), c.answer) << c.phase;
    }
}

namespace
{
class Columns : public Komodo
{
protected:
    // A manager of one 10-high column at the origin with two nodes.
    OBJ_tdst_GameObject* MakeManager()
    {
        OBJ_tdst_GameObject* m = Make(Columns_Vars, {0, 0, CreaturesKomodo_C_Key_SornKomodoColumns_Update});
        // The nodes start at z 20 and 30, outside the 0 to 10 column, so one that the update moved
        // can be told from one it left alone.
        g_Chain.Build(*m_Bench, {{0, 0, 20}, {0, 0, 30}});
        C<Ptr32<OBJ_tdst_GameObject>>(m, "mo_Column") = Plain();
        C<Ptr32<OBJ_tdst_GameObject>>(m, "mo_ColumnNode", 0) = g_Chain.Node[0];
        // Entry 10 is the second node of column 0. Entries run over the columns first, ten to a
        // row, so entry 1 would be the first node of column 1, as in the chase test.
        C<Ptr32<OBJ_tdst_GameObject>>(m, "mo_ColumnNode", 10) = g_Chain.Node[1];
        C<int32_t>(m, "mi_NbColumns") = 1;
        C<float>(m, "mf_ColumnBottom") = 0.0f;
        C<float>(m, "mf_ColumnTop") = 10.0f;
        C<int32_t>(m, "mo_ColumnNetwork") = g_Chain.Word();
        return m;
    }
    template <class T> static T& C(OBJ_tdst_GameObject* m, std::string_view name, uint32_t i = 0)
    {
        return V<T>(m, Columns_Vars, name, i);
    }
};
} // namespace

// The manager counts the hero's height as his z plus 1: 4 + 1 = 5, which gives 5 + 2.5 = 7.5 and 5
// - 2.5 = 2.5. With 5 left both ways, node 0 gets the upper place.
TEST_F(Columns, FreeNodesCloseInTwoAndAHalfAboveAndBelowTheClimbingHero)
{
    MakeManager();
    Place(m_Hero, {0.5f, 0.5f, 4});
    Run(2.0f / 60.0f);
    EXPECT_EQ(Pos(g_Chain.Node[0]).z, 7.5f);
    EXPECT_EQ(Pos(g_Chain.Node[1]).z, 2.5f);
    EXPECT_EQ(Pos(g_Chain.Node[1]).x, 0.0f);
    EXPECT_FALSE(AI_OBJTestExtFlagsA(g_Chain.Node[0], 1));
}

// The same two nodes are blocked, freed and then held, so the order of the steps matters: the last
// one relies on the middle one having put node 0 at 7.5.
TEST_F(Columns, NearTheTopTheUpperNodeIsBlockedWhereItStands)
{
    OBJ_tdst_GameObject* m = MakeManager();
    Place(m_Hero, {0, 0, 7});
    Run(2.0f / 60.0f);
    // z = 8: the top is nearer, so node 0 goes below and node 1 would go
    // above with only 2 left: it is blocked, with its link.
    EXPECT_EQ(Pos(g_Chain.Node[0]).z, 5.5f);
    EXPECT_EQ(Pos(g_Chain.Node[1]).z, 30.0f);
    EXPECT_TRUE(AI_OBJTestExtFlagsA(g_Chain.Node[1], 1));
    EXPECT_EQ(AI_NETGetLinkFlags(g_Chain.Network(), g_Chain.Node[1], g_Chain.Node[0]) & 1, 1);
    // No komodo is entered for it, which tells a blocked node from a held one although both carry
    // the same flag.
    EXPECT_EQ(C<Ptr32<OBJ_tdst_GameObject>>(m, "mo_NodeKomodo", 10).Get(), nullptr);
    // Back in the middle the node is freed and moved again.
    Place(m_Hero, {0, 0, 4});
    Run(1.0f / 60.0f);
    EXPECT_FALSE(AI_OBJTestExtFlagsA(g_Chain.Node[1], 1));
    EXPECT_EQ(AI_NETGetLinkFlags(g_Chain.Network(), g_Chain.Node[1], g_Chain.Node[0]) & 1, 0);
    // A node a komodo holds stays put.
    OBJ_tdst_GameObject* k = Make(Komodo_Vars);
    fn_SetColumnOccupant(m, g_Chain.Network(), g_Chain.Node[0], 1, k);
    // The hero now counts as being at 3, so a free node would go to 5.5 or 0.5. Staying at 7.5
    // shows that the hold is respected.
    Place(m_Hero, {0, 0, 2});
    Run(1.0f / 60.0f);
    EXPECT_EQ(Pos(g_Chain.Node[0]).z, 7.5f);
    EXPECT_EQ(C<Ptr32<OBJ_tdst_GameObject>>(m, "mo_NodeKomodo", 0).Get(), k);
}

// The count follows the mo_Column entries and not the nodes, so the second column is logged for
// having none and is still counted.
TEST_F(Columns, StartCountsAColumnWithoutNodesAndReadsTheHeightRange)
{
    OBJ_tdst_GameObject* m = Make(Columns_Vars);
    OBJ_tdst_GameObject* first = Plain();
    OBJ_tdst_GameObject* second = Plain();
    Place(second, {10, 0, 0});
    C<Ptr32<OBJ_tdst_GameObject>>(m, "mo_Column", 0) = first;
    C<Ptr32<OBJ_tdst_GameObject>>(m, "mo_Column", 1) = second;
    C<Ptr32<OBJ_tdst_GameObject>>(m, "mo_ColumnNode", 0) = Plain();
    creaturesTest::g_World.Lines.push_back({{0, 0, 12}, {0, 0, -1}, 1, 32});
    creaturesTest::g_World.Lines.push_back({{10, 0, 3}, {10, 0, 0}, 2, 32});
    fix::ScriptBench::SetTrack(m, 0, CreaturesKomodo_C_Key_SornKomodoColumns_Start);
    Run(2.0f / 60.0f);
    EXPECT_EQ(C<int32_t>(m, "mi_NbColumns"), 2);
    EXPECT_EQ(C<int32_t>(m, "mi_NbColumnNodes", 0), 1);
    EXPECT_EQ(C<int32_t>(m, "mi_NbColumnNodes", 1), 0);
    EXPECT_TRUE(Logged("SornKomodoColumns : Column without node."));
    EXPECT_EQ(C<float>(m, "mf_ColumnBottom", 0), -1.0f);
    EXPECT_EQ(C<float>(m, "mf_ColumnTop", 0), 12.0f);
    // The second column's event is of another kind: no range.
    EXPECT_EQ(C<float>(m, "mf_ColumnTop", 1), 0.0f);
}

// The facing picks the message id, 16404 for 1 and 12308 for -1, and the damage travels in the
// message's first value.
TEST_F(Komodo, AStrikeHitsAtMostThreeObjectsEachOnce)
{
    for (const auto& [facing, id] : {std::pair{1, 16404}, std::pair{-1, 12308}})
    {
        OBJ_tdst_GameObject* k = MakeKomodo(0);
        Int(k, "mi_Facing") = facing;
        Float(k, "mf_StrikeDamage") = 7.0f;
        std::vector<OBJ_tdst_GameObject*> victims;
        for (int i = 0; i < 5; i++)
        {
            victims.push_back(Make(Komodo_Vars));
            creaturesTest::g_World.ZoneValues[victims.back()] = 0x01;
        }
        // The list holds the striker itself and victims[0] twice. If either extra were counted,
        // the limit of three would be reached early and victims[2] would get no message.
        creaturesTest::g_World.Collected = {k, victims[0], victims[0], victims[1], victims[2], victims[3], victims[4]};
        fn_StartKomodoStrike(k, 5);
        int32_t count = -1;
        fn_CheckKomodoWeaponCollision(k, &count);
        EXPECT_EQ(count, 3);
        EXPECT_EQ(Int(k, "mi_HitCount"), 3);
        for (int i = 0; i < 3; i++)
        {
            const std::vector<AI_tdst_Message> box = fix::ScriptBench::Messages(victims[static_cast<size_t>(i)]);
            ASSERT_EQ(box.size(), 1u);
            EXPECT_EQ(box[0].i_Id, id);
            EXPECT_EQ(box[0].f_ValueA, 7.0f);
        }
        EXPECT_TRUE(fix::ScriptBench::Messages(victims[3]).empty());
        // A new strike clears the list.
        fn_StartKomodoStrike(k, 6);
        EXPECT_EQ(Int(k, "mi_HitCount"), 0);
    }
}

// The nodes stand at x 0, 6 and 12, one per column. With the hero at the last, the komodo on the
// first moves to the middle one: a jump covers a single link.
TEST_F(Komodo, ChaseJumpsOneNodeTowardTheHerosColumnOnlyWhenHeIsWithinAMetreOfIt)
{
    OBJ_tdst_GameObject* manager = Make(Columns_Vars);
    g_Chain.Build(*m_Bench, {{0, 0, 5}, {6, 0, 5}, {12, 0, 5}});
    for (uint32_t c = 0; c < 3; c++)
        V<Ptr32<OBJ_tdst_GameObject>>(manager, Columns_Vars, "mo_ColumnNode", c) = g_Chain.Node[c];
    auto chaser = [&](MATH_tdst_Vector hero) {
        OBJ_tdst_GameObject* k = MakeKomodo(CreaturesKomodo_C_Key_st_SornKomodo_Chase, {0, 0, 5});
        Obj(k, "mo_ColumnManager") = manager;
        Int(k, "mk_ColumnNetwork") = g_Chain.Word();
        Obj(k, "mo_Node") = g_Chain.Node[0];
        fn_SetColumnOccupant(manager, g_Chain.Network(), g_Chain.Node[0], 1, k);
        Place(m_Hero, hero);
        Run(2.0f / 60.0f);
        return k;
    };
    // Exactly a metre from the far column: no jump.
    OBJ_tdst_GameObject* stays = chaser({12, 1, 0});
    EXPECT_EQ(Obj(stays, "mo_Node").Get(), g_Chain.Node[0]);
    EXPECT_NE(TrackOf(stays, 2), Routine(CreaturesKomodo_C_Key_st_SornKomodo_Jump));
    EXPECT_EQ(V<Ptr32<OBJ_tdst_GameObject>>(manager, Columns_Vars, "mo_NodeKomodo", 0).Get(), stays);
    EXPECT_TRUE(AI_OBJTestExtFlagsA(g_Chain.Node[0], 1));
    // This komodo stays in the world. With its state left on, it would chase too once the hero is
    // 0.5 from the column, and could take node 1 first.
    fix::ScriptBench::SetTrack(stays, 2, 0);

    OBJ_tdst_GameObject* k = chaser({12, 0.5f, 0});
    EXPECT_EQ(TrackOf(k, 2), Routine(CreaturesKomodo_C_Key_st_SornKomodo_Jump));
    EXPECT_EQ(Int(k, "mi_KomodoPhase"), 5);
    EXPECT_EQ(Obj(k, "mo_Node").Get(), g_Chain.Node[1]);
    EXPECT_EQ(V<Ptr32<OBJ_tdst_GameObject>>(manager, Columns_Vars, "mo_NodeKomodo", 1).Get(), k);
    EXPECT_EQ(V<Ptr32<OBJ_tdst_GameObject>>(manager, Columns_Vars, "mo_NodeKomodo", 0).Get(), nullptr);
    EXPECT_FALSE(AI_OBJTestExtFlagsA(g_Chain.Node[0], 1));
}

// The hero stands 1 along +x from the komodo, which looks along +y. On a ladder, looking away from
// it, (1, 0, 0), brings action 6, looking at it 7, and looking across 5.
TEST_F(Komodo, StrikesByHowTheHeroFacesIt)
{
    struct Case
    {
        bool column;
        MATH_tdst_Vector heroSight;
        int32_t action;
    };
    for (const Case c : {Case{false, {0, 1, 0}, 5}, Case{false, {1, 0, 0}, 6}, Case{false, {-1, 0, 0}, 7},
                         Case{true, {0, 1, 0}, 20}, Case{true, {1, 0.1f, 0}, 20}, Case{true, {0.1f, -1, 0}, 19}})
    {
        // At the origin: an animated bench object's action start puts it there.
        OBJ_tdst_GameObject* k = MakeKomodo(CreaturesKomodo_C_Key_st_SornKomodo_Attack, {0, 0, 0});
        Animate(k, {0, 5, 6, 7, 9, 10, 19, 20});
        const MATH_tdst_Vector sight = {0, 1, 0}, up = {0, 0, 1};
        AI_OBJSetSightAndUp(k, &sight, &up);
        // On a column the cases give two actions: 20 when the hero's sight leans along the
        // komodo's own, even by 0.1, and 19 when it points against it.
        Int(k, "mb_OnColumn") = c.column ? 1 : 0;
        Place(m_Hero, {1, 0, -1});
        AI_OBJSetSightAndUp(m_Hero, &c.heroSight, &up);
        Run(2.0f / 60.0f);
        EXPECT_EQ(AI_ACTGetCurrentAction(k), c.action) << c.column << " " << c.heroSight.x << " " << c.heroSight.y;
        EXPECT_EQ(TrackOf(k, 2), Routine(CreaturesKomodo_C_Key_st_SornKomodo_Attack));
    }
}
