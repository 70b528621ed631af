// Orders built and sent by the combat manager, and the navigation zones:
// free points of an area found by straight walks over the grid, and the
// next waypoint of a network by its link flags. The grid is a stand-in:
// open cells inside a square, with walled and no-walk cells set per test.
#include "AIfunctions_grid.h"
#include "LOAdefs.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "CombatBench.h"
#include "CombatPrivate.h"
#include "EnemyModels.h"
#include "NavZoneVars.h"
#include "SCRguard.h"
#include "WORlists.h"

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace
{
struct Grid
{
    float half = 20.0f; // open square around the origin
    int32_t count = 1;
    std::function<int32_t(float x, float y)> cost = [](float, float) { return 0; };
    // Values written into cells (1 m cells), by cell centre: all of them,
    // and those the test has not looked at yet.
    std::vector<std::pair<MATH_tdst_Vector, int32_t>> cells, writes;
} g_Grid;

// Cells have their corners on whole numbers: 0.2 gives 0.5, 1.0 gives 1.5 and -0.3 gives -0.5, as
// floor rounds down below zero too.
float CellCentre(float c)
{
    return std::floor(c) + 0.5f;
}
} // namespace

int32_t AI_GRIDGetGridCount(OBJ_tdst_GameObject*)
{
    return g_Grid.count;
}

int32_t AI_GRIDSnapToCellCenter(OBJ_tdst_GameObject*, const MATH_tdst_Vector* at, MATH_tdst_Vector* out)
{
    *out = {CellCentre(at->x), CellCentre(at->y), at->z};
    return 1;
}

// Each value goes to both lists: a test can empty writes to see just the new ones, while cells
// keeps the state that costs are read from.
void AI_GRIDSetCellValue(OBJ_tdst_GameObject*, const MATH_tdst_Vector* at, int32_t value)
{
    g_Grid.cells.push_back({*at, value});
    g_Grid.writes.push_back({*at, value});
}

// The edge belongs to the grid: with half at 20, 20 is on it and 20.25 is not.
int32_t AI_GRIDIsOnGrid(OBJ_tdst_GameObject*, const MATH_tdst_Vector* at)
{
    return std::fabs(at->x) <= g_Grid.half && std::fabs(at->y) <= g_Grid.half;
}

// Exact float comparison works because both sides are floor plus 0.5, provided values are written
// at cell centres; one written elsewhere in a cell would not be found. A written 0 hides the cost
// function too.
int32_t AI_GRIDGetCellCost(OBJ_tdst_GameObject*, const MATH_tdst_Vector* at)
{
    // The last value written into the cell hides its cost.
    for (auto w = g_Grid.cells.rbegin(); w != g_Grid.cells.rend(); ++w)
        if (w->first.x == CellCentre(at->x) && w->first.y == CellCentre(at->y))
            return w->second;
    return g_Grid.cost(at->x, at->y);
}

namespace
{
float Flat(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Adds zones and a hand-built network to the combat bench. An object points to its link table, the
// table to one entry, and the entry to the network and the object's links. The order of use is to
// Join the nodes, root first, then Link them, then Init the root zone, which stores the network.
class CombatNav : public CombatBench
{
protected:
    void SetUp() override
    {
        CombatBench::SetUp();
        // The grid is global, so walls and written cells of one test would otherwise last into the
        // next.
        g_Grid = {};
    }
    void TearDown() override
    {
        // The link tables are members of the fixture, not of the objects, so pointer and flag are
        // taken off before the base tears the objects down.
        for (OBJ_tdst_GameObject* o : m_Linked)
        {
            o->pst_Extended->pst_Links = nullptr;
            o->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_Links;
        }
        CombatBench::TearDown();
    }
    // Mode 2 makes an area in which free points are sought, mode 0 the root of a waypoint network.
    // NavZone_Init is not run here; tests that need what it derives call Init().
    OBJ_tdst_GameObject* Zone(MATH_tdst_Vector at, int32_t mode, float radius)
    {
        OBJ_tdst_GameObject* z = m_Bench->Object(m_NextKey++, NavZone_Vars);
        AI_OBJSetPos(z, &at);
        ZoneInt(z, "mi_NavMode") = mode;
        *SCR_pVar<float>(fix::ScriptBench::Vars(z), NavZone_Var("mf_ZoneRadius")) = radius;
        return z;
    }
    static int32_t& ZoneInt(OBJ_tdst_GameObject* z, std::string_view name)
    {
        return *SCR_pVar<int32_t>(fix::ScriptBench::Vars(z), NavZone_Var(name));
    }
    static float ZoneFloat(OBJ_tdst_GameObject* z, std::string_view name)
    {
        return *SCR_pVar<float>(fix::ScriptBench::Vars(z), NavZone_Var(name));
    }
    OBJ_tdst_GameObject* Node(MATH_tdst_Vector at)
    {
        OBJ_tdst_GameObject* o = Actor();
        AI_OBJSetPos(o, &at);
        return o;
    }
    // Puts the object in the network (an entry without links yet).
    void Join(OBJ_tdst_GameObject* o)
    {
        const size_t i = m_Linked.size();
        ASSERT_LT(i, Most);
        m_Entries[i] = {&m_Network, m_Links[i], 0};
        m_Tables[i] = {reinterpret_cast<uint8_t*>(&m_Entries[i]), 1};
        o->pst_Extended->pst_Links = &m_Tables[i];
        o->ul_IdentityFlags |= OBJ_C_IdentityFlag_Links;
        m_Linked.push_back(o);
        // The first object to join becomes the first node, through which the network's root is
        // found, so a root zone has to join before its waypoints.
        if (!m_Network.pst_FirstNode)
            m_Network.pst_FirstNode = o;
    }
    // Adds a link in one direction. The from object must have joined, or nothing is added, and a
    // row has room for three links.
    void Link(OBJ_tdst_GameObject* from, OBJ_tdst_GameObject* to, uint16_t flags)
    {
        for (size_t i = 0; i < m_Linked.size(); i++)
            if (m_Linked[i] == from)
                m_Links[i][m_Entries[i].ul_NbLinks++] = {flags, flags, 1.0f, to, 0, 0, 0};
    }
    // NavZone_Init takes no argument; the guard makes the zone the current script object while it
    // is in scope.
    static void Init(OBJ_tdst_GameObject* zone)
    {
        SCR_tdst_ProcGuard g(zone);
        NavZone_Init();
    }
    static bool Same(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
    {
        return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f && std::fabs(a.z - b.z) < 1e-4f;
    }

    static constexpr size_t Most = 6;
    WOR_tdst_Network m_Network{};
    // Fixed arrays, because entries and tables keep addresses into them; a growing vector would
    // move its elements and leave those addresses stale.
    OBJ_tdst_Link m_Links[Most][3]{};
    OBJ_tdst_LinkEntry m_Entries[Most]{};
    OBJ_tdst_LinkTable m_Tables[Most]{};
    std::vector<OBJ_tdst_GameObject*> m_Linked;
};
} // namespace

TEST_F(CombatNav, BuildersFillTheirOrderAndStampTheTime)
{
    OBJ_tdst_GameObject* actor = Actor();
    OBJ_tdst_GameObject* zone = Zone({1, 2, 0}, 2, 8.0f);
    const MATH_tdst_Vector to{4, 5, 6}, dir{1, 0, 0};
    const AI_tdst_Message move = fn_MakeMoveOrderMessage(m_Manager, &to, &dir, zone);
    EXPECT_EQ(move.i_Type, Combat_C_OrderType);
    EXPECT_EQ(move.i_Id, Combat_C_OrderGoTo);
    // A move order carries the zone it leads to in the sender field. The other builders leave the
    // field empty, and fn_GiveOrder fills in the manager when it sends them.
    EXPECT_EQ(move.pst_Sender.Get(), zone);
    EXPECT_FALSE(move.pst_Object);
    EXPECT_TRUE(Same(move.st_VectorA, to));
    EXPECT_TRUE(Same(move.st_VectorB, dir));
    EXPECT_EQ(move.f_ValueA, 100.0f);

    const AI_tdst_Message approach = fn_MakeOrder2Message(m_Manager, actor);
    const AI_tdst_Message attack = fn_MakeOrderMessage(m_Manager, actor);
    const AI_tdst_Message seven = fn_MakeOrder7Message(m_Manager);
    EXPECT_EQ(approach.i_Id, Combat_C_Order2);
    EXPECT_EQ(approach.pst_Object.Get(), actor);
    EXPECT_EQ(attack.i_Id, Combat_C_OrderAttack);
    EXPECT_EQ(attack.pst_Object.Get(), actor);
    EXPECT_EQ(seven.i_Id, Combat_C_Order7);
    EXPECT_FALSE(seven.pst_Object);
    for (const AI_tdst_Message* m : {&approach, &attack, &seven})
    {
        EXPECT_EQ(m->i_Type, Combat_C_OrderType);
        EXPECT_FALSE(m->pst_Sender);
        EXPECT_EQ(m->f_ValueA, 100.0f);
        EXPECT_EQ(m->i_Param, 0);
    }
}

TEST_F(CombatNav, OrdersGoToTheActorFromTheManagerEvenWhenMalformed)
{
    OBJ_tdst_GameObject* actor = Zone({0, 0, 0}, 0, 0.0f); // any object with a box
    AI_tdst_Message m = fn_MakeOrder7Message(m_Manager);
    // Type 2 is not the order type, so the message is reported, but it still arrives with its type
    // unchanged.
    m.i_Type = 2;
    m_Bench->Log.clear();
    fn_GiveOrder(m_Manager, actor, &m);
    EXPECT_TRUE(Logged("Not a valid message"));
    std::vector<AI_tdst_Message> box = fix::ScriptBench::Messages(actor);
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(box[0].i_Type, 2);
    EXPECT_EQ(box[0].pst_Sender.Get(), m_Manager);

    // A move order keeps the zone it leads to in its sender field.
    const MATH_tdst_Vector to{1, 1, 0}, dir{1, 0, 0};
    m = fn_MakeMoveOrderMessage(m_Manager, &to, &dir, actor);
    m_Bench->Log.clear();
    fn_GiveOrder(m_Manager, actor, &m);
    EXPECT_FALSE(Logged("Not a valid message"));
    box = fix::ScriptBench::Messages(actor);
    ASSERT_EQ(box.size(), 2u);
    EXPECT_EQ(box[1].pst_Sender.Get(), actor);

    // Without an actor the order is reported and dropped, so the box stays at two messages.
    fn_GiveOrder(m_Manager, nullptr, &m);
    EXPECT_TRUE(Logged("AI Error: Invalid Actor to give the order to"));
    EXPECT_EQ(fix::ScriptBench::Messages(actor).size(), 2u);
}

TEST_F(CombatNav, NearestListedActorSkipsInactiveEntriesAndOtherLists)
{
    OBJ_tdst_GameObject* me = Node({0, 0, 0});
    OBJ_tdst_GameObject* asleep = Node({1, 0, 0});
    OBJ_tdst_GameObject* first = Node({0, 5, 0});
    OBJ_tdst_GameObject* second = Node({5, 0, 0});
    // Slot 1 stays empty, so the search has to pass over a null entry. The inactive actor is also
    // the nearest, at 1, and would win if its flag were ignored.
    Obj("mo_TargetList", 0) = asleep;
    Obj("mo_TargetList", 2) = first;
    Obj("mo_TargetList", 3) = second;
    // The attacker list is searched under number 2, the target list under number 1. Slot 19 checks
    // that the search reaches far up the list.
    Obj("mo_AttackerList", 19) = asleep;
    asleep->ul_StatusFlags &= ~static_cast<uint32_t>(Combat_C_ActiveFlag);

    EXPECT_EQ(fn_GetNearestListedActor(m_Manager, me, 1, 20.0f), first); // the first of equal distances
    EXPECT_EQ(fn_GetNearestListedActor(m_Manager, me, 1, 5.0f), nullptr); // strictly nearer
    EXPECT_EQ(fn_GetNearestListedActor(m_Manager, me, 3, 20.0f), nullptr);
    EXPECT_EQ(fn_GetNearestListedActor(m_Manager, me, 2, 20.0f), nullptr);
    asleep->ul_StatusFlags |= Combat_C_ActiveFlag;
    EXPECT_EQ(fn_GetNearestListedActor(m_Manager, me, 2, 20.0f), asleep);
    EXPECT_EQ(fn_GetNearestListedActor(m_Manager, me, 1, 20.0f), asleep);
    // Without an actor the search runs from the origin, after the report.
    m_Bench->Log.clear();
    EXPECT_EQ(fn_GetNearestListedActor(m_Manager, nullptr, 1, 20.0f), asleep);
    EXPECT_TRUE(Logged("Invalid Actor"));
}

TEST_F(CombatNav, GridWalkStopsBeforeTheFirstClosedCell)
{
    OBJ_tdst_GameObject* zone = Zone({0, 0, 0}, 2, 8.0f);
    const MATH_tdst_Vector a{0, 0, 0};
    // The bits 0x08 and 0x10 close a cell when both are set, while 0x20 does so alone. So the
    // value 8 that fn_MarkMainActorCell writes does not by itself stop a walk.
    struct Case
    {
        const char* what;
        MATH_tdst_Vector b;
        std::function<int32_t(float, float)> cost;
        MATH_tdst_Vector expected;
    };
    // The ends lie on steps along the line at 1.5, 2.25, 3, 3.75 and so on. A length of 4 ends at
    // 3.75; a wall past 3.2 closes 3.75 and leaves 3; the grid's edge at 20 leaves 19.5, as 20.25
    // is off. The nudged line to (5, 5) is about 7.07 long, so 6.75 of it is walked, which puts
    // each axis at about 4.77.
    const Case cases[] = {
        {"shorter than the first step", {1.4f, 0, 0}, [](float, float) { return 0; }, a},
        {"open: the last step below the length", {4, 0, 0}, [](float, float) { return 0; }, {3.75f, 0, 0}},
        {"wall bit", {10, 0, 0}, [](float x, float) { return x > 3.2f ? 0x20 : 0; }, {3.0f, 0, 0}},
        {"both no-walk bits", {10, 0, 0}, [](float x, float) { return x > 3.2f ? 0x18 : 0; }, {3.0f, 0, 0}},
        {"one no-walk bit is walkable", {4, 0, 0}, [](float x, float) { return x > 3.2f ? 0x08 : 0; }, {3.75f, 0, 0}},
        {"off the grid", {30, 0, 0}, [](float, float) { return 0; }, {19.5f, 0, 0}},
        {"same ends: nudged by (5, 5)", a, [](float, float) { return 0; },
         {6.75f / std::sqrt(50.0f) * 5.0f, 6.75f / std::sqrt(50.0f) * 5.0f, 0}},
    };
    for (const Case& c : cases)
    {
        g_Grid.cost = c.cost;
        const MATH_tdst_Vector w = fn_WalkGridTowards(zone, &a, &c.b);
        EXPECT_TRUE(Same(w, c.expected)) << c.what << ": " << w.x << ", " << w.y;
    }
}

TEST_F(CombatNav, AreaPointIsReachableAndAwayFromTheTarget)
{
    OBJ_tdst_GameObject* zone = Zone({2, 3, 1}, 2, 8.0f);
    const MATH_tdst_Vector z{2, 3, 1};
    // Walls in a ring of radius 6: walks stop inside it.
    g_Grid.cost = [](float x, float y) { return std::hypot(x - 2.0f, y - 3.0f) > 6.0f ? 0x20 : 0; };
    // Bounds are checked over twenty calls instead of one fixed point: at least 2.5 from the
    // target, which here is the zone's centre, and inside the ring of walls.
    for (int round = 0; round < 20; round++)
    {
        const MATH_tdst_Vector w = fn_GetCombatNavigationPoint(zone, &z);
        EXPECT_GE(Flat(w, z), 2.5f);
        EXPECT_LE(Flat(w, z), 6.0f);
        EXPECT_EQ(w.z, 1.0f);
    }

    // Walled all round: 2.5 toward the target, or a nudge on the target.
    g_Grid.cost = [](float x, float y) { return std::hypot(x - 2.0f, y - 3.0f) > 1.0f ? 0x20 : 0; };
    // The wall now begins 1 from the centre, short of the first step at 1.5, so no walk gets
    // anywhere. From the centre (2, 3) the target lies along +y, and 2.5 that way gives (2, 5.5).
    const MATH_tdst_Vector p{2, 4, 1};
    EXPECT_TRUE(Same(fn_GetCombatNavigationPoint(zone, &p), {2, 5.5f, 1}));
    m_Bench->Log.clear();
    // With the target on the centre there is no direction to take, so the point is the target
    // moved by 0.1 on both axes.
    EXPECT_TRUE(Same(fn_GetCombatNavigationPoint(zone, &z), {2.1f, 3.1f, 1}));
    EXPECT_TRUE(Logged("AI Error: Combat Navigation AI - Is Bad"));

    // The move order to an area node goes to a point of the area, the node
    // in the sender field.
    g_Grid.cost = [](float, float) { return 0; };
    // Registers the zone's model under the key of navigation zones, so that the order builder can
    // recognise the zone as one.
    LOA_AddAddress(NavZone_C_Model, host::Addr32(fix::ScriptBench::Instance(zone)->pst_Model.Get()));
    AI_gul_WorldLoadCounter++;
    OBJ_tdst_GameObject* actor = Node({2, 3, 1});
    m_Bench->Log.clear();
    const AI_tdst_Message m = fn_MakeNavigationOrder(m_Manager, actor, zone, 1, Combat_C_OrderGoTo, 0.0f);
    EXPECT_EQ(m.i_Id, Combat_C_OrderGoTo);
    EXPECT_EQ(m.pst_Sender.Get(), zone);
    EXPECT_GE(Flat(m.st_VectorA, z), 2.5f);
    EXPECT_TRUE(m_Bench->Log.empty());
}

TEST_F(CombatNav, InitRaisesAnAreaRadiusOrTakesTheNetwork)
{
    OBJ_tdst_GameObject* area = Zone({0, 0, 0}, 2, 3.0f);
    OBJ_tdst_GameObject* root = Zone({0, 0, 0}, 0, 3.0f);
    // Both join, so the mode alone decides which of them takes the network.
    Join(area);
    Join(root);
    Init(area);
    Init(root);
    // 3 is below the least radius of an area and is raised to 8; the root, to which that limit
    // does not apply, keeps its 3.
    EXPECT_EQ(ZoneFloat(area, "mf_ZoneRadius"), 8.0f);
    EXPECT_EQ(ZoneInt(area, "mk_ZoneNetwork"), 0);
    EXPECT_EQ(ZoneFloat(root, "mf_ZoneRadius"), 3.0f);
    EXPECT_EQ(ZoneInt(root, "mk_ZoneNetwork"), static_cast<int32_t>(host::Addr32(&m_Network)));
    EXPECT_FALSE(root->ul_IdentityFlags & OBJ_C_IdentityFlag_Msg);

    // An area answers network queries with their own node.
    OBJ_tdst_GameObject* node = Node({1, 0, 0});
    m_Bench->Log.clear();
    // An area has no next waypoint to offer; the caller gets its own node back, not null, along
    // with a report.
    EXPECT_EQ(fn_NextNetworkNode(area, node), node);
    EXPECT_TRUE(Logged("AI Error: Invalid Navigation query"));
}

TEST_F(CombatNav, NextNetworkNodeFollowsTheLinkFlags)
{
    OBJ_tdst_GameObject* root = Zone({0, 0, 0}, 0, 0.0f);
    OBJ_tdst_GameObject *a = Node({2, 0, 0}), *b = Node({4, 0, 0}), *c = Node({4, 2, 0}), *lone = Node({9, 9, 0});
    // The join order fixes the rows: the root is 0 and a is 1, which is why m_Entries[1] below
    // means the links of a.
    for (OBJ_tdst_GameObject* o : {root, a, b, c, lone})
        Join(o);
    Link(root, a, 0);
    Link(b, c, 0);
    Link(c, a, 0);
    Init(root);
    m_Bench->Log.clear();

    struct Case
    {
        const char* what;
        uint16_t flags;
        int32_t oneWay;
        OBJ_tdst_GameObject* expected;
    };
    const Case cases[] = {
        {"stop link: stay", 1, 0, a},
        {"stop and loop: go on", 1 | 4, 0, b},
        {"one way: link 0 whatever its flags", 1, 1, b},
    };
    for (const Case& k : cases)
    {
        m_Entries[1].ul_NbLinks = 0;
        Link(a, b, k.flags);
        ZoneInt(root, "mb_OneWay") = k.oneWay;
        // Flag 1 alone keeps the walker at a; with 4 added it goes on to b. In one-way mode link 0
        // is followed even though its flag says stop.
        EXPECT_EQ(fn_NextNetworkNode(root, a), k.expected) << k.what;
        EXPECT_EQ(fn_iGetNetworkLinkFlags(root, a, b), k.flags) << k.what;
    }
    EXPECT_TRUE(Logged("AI Error: Network Navigation hit a snag. Should loop"));
    ZoneInt(root, "mb_OneWay") = 0;

    // Free links: one of the node's own; none: a link of the root.
    m_Entries[1].ul_NbLinks = 0;
    Link(a, b, 0);
    Link(a, c, 0);
    for (int round = 0; round < 8; round++)
    {
        OBJ_tdst_GameObject* n = fn_NextNetworkNode(root, a);
        EXPECT_TRUE(n == b || n == c);
    }
    // lone has joined but has no links, so the root's links are used, and the single one leads to
    // a.
    EXPECT_EQ(fn_NextNetworkNode(root, lone), a);

    // Link flags only in mode 0 and for an existing link.
    EXPECT_EQ(fn_iGetNetworkLinkFlags(root, a, lone), 0);
    ZoneInt(root, "mi_NavMode") = 1;
    EXPECT_EQ(fn_iGetNetworkLinkFlags(root, b, c), 0);
}

TEST_F(CombatNav, NetworkDestinationAsksTheRootOfTheWaypointsNetwork)
{
    OBJ_tdst_GameObject* actor = Node({0, 0, 0});
    OBJ_tdst_GameObject* root = Zone({0, 0, 0}, 0, 0.0f);
    OBJ_tdst_GameObject *a = Node({2, 0, 0}), *b = Node({4, 0, 0});
    // The root comes first in the list because the query reaches it through the network's first
    // node.
    for (OBJ_tdst_GameObject* o : {root, a, b})
        Join(o);
    Link(root, a, 0);
    Link(a, b, 1 | 4);
    Link(b, a, 1 | 4);
    Init(root);
    const MATH_tdst_Vector here{0, 0, 0};
    // The manager is handed a waypoint, not a root: the waypoint leads to its network, the network
    // to its first node, and that zone gives the next node.
    EXPECT_EQ(fn_GetNetworkDestination(m_Manager, actor, a, &here), b);
    EXPECT_EQ(fn_FindNextNode(m_Manager, actor, b, &here), a);

    // The move order along the network goes to the next node's place.
    m_Bench->Log.clear();
    const AI_tdst_Message m = fn_MakeNavigationOrder(m_Manager, actor, a, 1, Combat_C_OrderGoTo, 0.0f);
    EXPECT_EQ(m.i_Id, Combat_C_OrderGoTo);
    // The order is built for the node after the one passed in, so both sender and place are those
    // of b.
    EXPECT_EQ(m.pst_Sender.Get(), b);
    EXPECT_TRUE(Same(m.st_VectorA, {4, 0, 0}));
    EXPECT_FALSE(Logged("AI Error: Cannot find a good node to use"));

    // It has not joined, so it has no link entry to find a network by.
    OBJ_tdst_GameObject* stray = Node({5, 5, 0});
    EXPECT_EQ(fn_GetNetworkDestination(m_Manager, actor, stray, &here), nullptr);
    EXPECT_TRUE(Logged("AI Error: Invalid Network. Check if the WP is part of a Network, or has it AI"));
    // The waypoints keep their entries, but the network no longer has a root to ask.
    m_Network.pst_FirstNode = nullptr;
    EXPECT_EQ(fn_GetNetworkDestination(m_Manager, actor, a, &here), nullptr);
    EXPECT_TRUE(Logged("AI Error: Invalid Network Root"));
}

TEST_F(CombatNav, TheCellUnderAMainActorIsMarkedAndGivenBackButAWallCellNeverWritten)
{
    // The hero is the first to register here and takes slot 0, the index read in the checks below.
    ASSERT_EQ(fn_RegisterCombatActor(m_Manager, m_Hero, Combat_C_KindTarget), 1);
    g_Grid.cost = [](float x, float) { return x >= 2.0f && x < 3.0f ? 0x20 : 0; };
    struct Step
    {
        float x;
        std::vector<std::pair<float, int32_t>> writes; // cell centre x, value
        int32_t cost;
    };
    // At 0.7 the cost read is 8, the hero's own mark. Leaving writes 0 and not that 8, or the mark
    // would stay behind. The wall cell at 2.5 is not marked, so leaving it writes nothing; a 0
    // there would open the wall. Off the grid the cost is taken as 32, the same as the wall bit
    // 0x20.
    const Step steps[] = {
        {0.2f, {{0.5f, 8}}, 0},
        {0.7f, {}, 8},                      // the same cell: nothing written
        {1.2f, {{0.5f, 0}, {1.5f, 8}}, 0},  // left: 0 behind, 8 ahead
        {2.2f, {{1.5f, 0}}, 0x20},          // onto a wall cell: not marked
        {3.2f, {{3.5f, 8}}, 0},             // off it: not given back
        {30.0f, {{3.5f, 0}}, 32},           // off the grid
    };
    for (const Step& st : steps)
    {
        // Empties just the record of this step; cells stays, so earlier marks are still read as
        // costs.
        g_Grid.writes.clear();
        const MATH_tdst_Vector at{st.x, 0.2f, 0.0f};
        AI_OBJSetPos(m_Hero, &at);
        fn_MarkMainActorCell(m_Manager, 0, 1);
        ASSERT_EQ(g_Grid.writes.size(), st.writes.size()) << st.x;
        for (size_t k = 0; k < st.writes.size(); k++)
        {
            EXPECT_EQ(g_Grid.writes[k].first.x, st.writes[k].first) << st.x;
            EXPECT_EQ(g_Grid.writes[k].second, st.writes[k].second) << st.x;
        }
        EXPECT_EQ(Int("mi_MainCellCost", 0), st.cost) << st.x;
    }
    // A zero cell stands for nothing marked. Cell centres end in .5, so none can be mistaken for
    // it.
    EXPECT_EQ(Mgr<MATH_tdst_Vector>("mv_MainCell", 0).x, 0.0f);

    // Without any grid a marked cell is forgotten, never written.
    const MATH_tdst_Vector on{0.2f, 0.2f, 0.0f};
    AI_OBJSetPos(m_Hero, &on);
    // Marks a cell first, so that there is a mark to forget once the grid is gone.
    fn_MarkMainActorCell(m_Manager, 0, 1);
    g_Grid.writes.clear();
    g_Grid.count = 0;
    fn_MarkMainActorCell(m_Manager, 0, 1);
    EXPECT_TRUE(g_Grid.writes.empty());
    EXPECT_EQ(Int("mi_MainCellCost", 0), 32);
    EXPECT_EQ(Mgr<MATH_tdst_Vector>("mv_MainCell", 0).x, 0.0f);
}
