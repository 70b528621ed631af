// Move, approach, attack and hold orders built and sent by the combat
// manager, and the navigation zones that give a move order its destination:
// a free point of an area of the grid, or the next waypoint of a network.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_grid.h"
#include "AIfunctions_math.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_net.h"
#include "AIfunctions_obj.h"
#include "AIinterp.h"
#include "AIlog.h"
#include "AItime.h"
#include "CombatManager.h"
#include "CombatPrivate.h"
#include "EnemyModels.h"
#include "Ptr32.h"
#include "NavZoneVars.h"
#include "OBJstruct.h"
#include "SCRguard.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr float TwoPi = 6.283185f;
constexpr float FarSearch = 999999.875f;
// A grid walk tests its first point 1.5 units from the start, then one every 0.75 units.
constexpr float FirstStep = 1.5f;
constexpr float StepGrowth = 0.75f;
constexpr float SameEndNudge = 5.0f;
constexpr float MinAway = 2.5f;
constexpr float FarEnough = 4.0f;
constexpr int32_t MostImprovements = 4;
constexpr float SweepEnd = 20.0f;
constexpr float SweepStep = 0.05f;
// One closed bit is enough to bar a cell, while the two bits of NoWalkBits bar it only when both
// are set.
constexpr int32_t ClosedBit = 0x20;
constexpr int32_t NoWalkBits = 0x08 | 0x10;
// A link with LinkStop alone holds the actor at its node; LinkLoop beside it lets the actor go on.
constexpr int32_t LinkStop = 1;
constexpr int32_t LinkLoop = 4;
constexpr int32_t ZoneExecOrder = 64;
constexpr int32_t TargetList = 1;
constexpr int32_t AttackerList = 2;

#define ZONE_INT(vars, name) (*SCR_pVar<int32_t>(vars, NavZone_Var(name)))
#define ZONE_FLOAT(vars, name) (*SCR_pVar<float>(vars, NavZone_Var(name)))

MATH_tdst_Vector Pos(OBJ_tdst_GameObject* o)
{
    MATH_tdst_Vector p{};
    AI_OBJGetPos(o, &p);
    return p;
}

float Dist(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return std::sqrt(x * x + y * y + z * z);
}

// Stamps the order with its type, id and the current time; the other fields stay zero until a
// maker fills them.
AI_tdst_Message Order(int32_t id)
{
    AI_tdst_Message m{};
    m.i_Type = Combat_C_OrderType;
    m.i_Id = id;
    m.f_ValueA = AI_TIMEGetTime();
    return m;
}

WOR_tdst_Network* ZoneNetwork(char* v)
{
    // The network is kept as a 32-bit address in an integer variable. NavZone_Init writes it with
    // host::Addr32, so it has to be read back with the matching call.
    return host::FromAddr32<WOR_tdst_Network>(static_cast<uint32_t>(ZONE_INT(v, "mk_ZoneNetwork")));
}

bool Walkable(OBJ_tdst_GameObject* zone, const MATH_tdst_Vector& q)
{
    // The grid test comes first, so that the cell cost is asked only for a point that lies on the
    // grid.
    if (!AI_GRIDIsOnGrid(zone, &q))
        return false;
    const int32_t cost = AI_GRIDGetCellCost(zone, &q);
    // A cost of 0x08 or 0x10 alone is walkable; 0x18 and 0x20 are not.
    return !(cost & ClosedBit) && (cost & NoWalkBits) != NoWalkBits;
}
} // namespace

// The sender field carries the waypoint the actor is sent to, not the manager. A null destination
// or direction leaves its vector at zero.
AI_tdst_Message fn_MakeMoveOrderMessage(OBJ_tdst_GameObject*, const MATH_tdst_Vector* destination,
                                        const MATH_tdst_Vector* direction, OBJ_tdst_GameObject* to)
{
    AI_tdst_Message m = Order(Combat_C_OrderGoTo);
    m.pst_Sender = to;
    if (destination)
        m.st_VectorA = *destination;
    if (direction)
        m.st_VectorB = *direction;
    return m;
}

AI_tdst_Message fn_MakeOrder2Message(OBJ_tdst_GameObject*, OBJ_tdst_GameObject* actor)
{
    AI_tdst_Message m = Order(Combat_C_Order2);
    m.pst_Object = actor;
    return m;
}

AI_tdst_Message fn_MakeOrder7Message(OBJ_tdst_GameObject*)
{
    return Order(Combat_C_Order7);
}

// Works on a copy, so the caller's message is unchanged and can be given to several actors.
void fn_GiveOrder(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor, const AI_tdst_Message* message)
{
    OBJ_tdst_GameObject* to = AI_ActorCodeToObject(actor);
    if (!to)
    {
        EmptyRoutine("AI Error: Invalid Actor to give the order to");
        return;
    }
    if (!message)
        return;
    if (message->i_Type != Combat_C_OrderType)
        EmptyRoutine("Not a valid message");
    AI_tdst_Message m = *message;
    // The send stamps its sender from the running object: the manager's.
    SCR_tdst_ProcGuard g(manager);
    // A move order already holds its waypoint in this field, so only an empty one is filled with
    // the manager.
    if (!m.pst_Sender)
        m.pst_Sender = manager;
    AI_MSGSend(to, &m);
}

// Searches mo_TargetList for list 1 and mo_AttackerList for list 2; another number gives null. The
// asking actor is not left out, in contrast to fn_FindNearestCombatActor.
OBJ_tdst_GameObject* fn_GetNearestListedActor(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor,
                                              int32_t list, float maxDistance)
{
    OBJ_tdst_GameObject* from = AI_ActorCodeToObject(actor);
    if (!from)
        EmptyRoutine("Invalid Actor");
    SCR_tdst_ProcGuard g(manager);
    if (!g || !g.Vars() || (list != TargetList && list != AttackerList))
        return nullptr;
    const MATH_tdst_Vector p = from ? Pos(from) : MATH_tdst_Vector{};
    const SCR_tdst_Var& entries = list == TargetList ? CombatVar("mo_TargetList") : CombatVar("mo_AttackerList");
    OBJ_tdst_GameObject* best = nullptr;
    float bestDistance = FarSearch;
    // The bound comes from the variable's declared size, so the loop follows a change of either
    // list.
    for (uint32_t i = 0; i < entries.ul_Elements; i++)
    {
        OBJ_tdst_GameObject* o = AI_ActorCodeToObject(Combat_Ref<Ptr32<OBJ_tdst_GameObject>>(g.Vars(), entries, i));
        if (!Combat_b_Active(o))
            continue;
        const float d = Dist(Pos(o), p);
        // Both limits are strict: an actor exactly at maxDistance is out, and of two equally near
        // ones the earlier entry wins.
        if (d < maxDistance && d < bestDistance)
        {
            best = o;
            bestDistance = d;
        }
    }
    return best;
}

// Goes from the waypoint to its network, and from there to the network's first node. That node's
// variables, not the waypoint's, hold the mode and flags by which fn_NextNetworkNode chooses the
// next stop.
OBJ_tdst_GameObject* fn_GetNetworkDestination(OBJ_tdst_GameObject*, OBJ_tdst_GameObject* actor,
                                              OBJ_tdst_GameObject* waypoint, const MATH_tdst_Vector*)
{
    if (!AI_ActorCodeToObject(actor))
        EmptyRoutine("Invalid Actor");
    OBJ_tdst_GameObject* from = AI_ActorCodeToObject(waypoint);
    if (!from)
        EmptyRoutine("Invalid Actor");
    WOR_tdst_Network* network = from ? AI_NETGetObjectNetwork(from) : nullptr;
    if (!network)
    {
        EmptyRoutine("AI Error: Invalid Network. Check if the WP is part of a Network, or has it AI");
        return nullptr;
    }
    OBJ_tdst_GameObject* root = AI_NETGetFirstNode(network);
    if (!root)
    {
        EmptyRoutine("AI Error: Invalid Network Root");
        return nullptr;
    }
    OBJ_tdst_GameObject* next = fn_NextNetworkNode(root, from);
    if (!next)
        EmptyRoutine("AI Error: Invalid NEW post object");
    return next;
}

// Prepares the one variable that the zone's mode depends on: the radius in area mode, the network
// otherwise. The queries below read these without setting them up themselves.
int32_t NavZone_Init()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = SCR_pc_Vars(AI_gpst_CurrentInstance);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    AI_AISetExecOrder(self, ZoneExecOrder);
    // A zone answers queries; nobody writes to it.
    AI_OBJSetIdentityFlags(self, 0, OBJ_C_IdentityFlag_Msg);
    if (ZONE_INT(v, "mi_NavMode") == NavZone_C_AreaMode)
    {
        // A smaller radius is raised to the minimum once here, so fn_GetCombatNavigationPoint can
        // use it as it is.
        if (ZONE_FLOAT(v, "mf_ZoneRadius") < NavZone_C_MinRadius)
            ZONE_FLOAT(v, "mf_ZoneRadius") = NavZone_C_MinRadius;
    }
    else
        ZONE_INT(v, "mk_ZoneNetwork") = static_cast<int32_t>(host::Addr32(AI_NETGetObjectNetwork(self)));
    return AI_C_Code_CompiledEnd;
}

// The answer depends on the zone's mode, its mb_OneWay flag and the flags of the link to the next
// node. In area mode there is no network to follow and the start node comes back unchanged.
OBJ_tdst_GameObject* fn_NextNetworkNode(OBJ_tdst_GameObject* zone, OBJ_tdst_GameObject* from)
{
    SCR_tdst_ProcGuard g(zone);
    if (!g || !g.Vars())
        return nullptr;
    char* v = g.Vars();
    if (ZONE_INT(v, "mi_NavMode") == NavZone_C_AreaMode)
    {
        EmptyRoutine("AI Error: Invalid Navigation query");
        return from;
    }
    if (!from)
        EmptyRoutine("AI Error: There should not be a NULL node");
    WOR_tdst_Network* network = ZoneNetwork(v);
    // Without a start node the walk would begin at the network's first node.
    OBJ_tdst_GameObject* n = network && from ? AI_NETChooseNextNode(from, network, from, 6, 0) : nullptr;
    if (ZONE_INT(v, "mb_OneWay"))
    {
        if (n)
            EmptyRoutine("AI Error: Network Navigation hit a snag. Should loop %p", static_cast<void*>(zone));
        return n;
    }
    // Without a next node there is no link to ask about, and 0 sends the call on to the
    // unrestricted choice at the end.
    const int32_t flags = network && from && n ? AI_NETGetLinkFlags(network, from, n) : 0;
    if (flags & LinkStop)
    {
        // A stop link without the loop flag answers the start node itself, so the caller must
        // expect to get back the node it passed in.
        if (!(flags & LinkLoop))
            return from;
        if (!n)
            EmptyRoutine("AI Error: Network Navigation hit a snag. The Network Should loop");
        return n;
    }
    if (!network)
        return nullptr;
    if (from)
        if (OBJ_tdst_GameObject* linked = AI_NETChooseNextNode(from, network, from, 1, 0))
            return linked;
    // Reached when there is no start node or no link leads on from it; the null start lets the
    // walk begin again at the network's first node.
    return AI_NETChooseNextNode(zone, network, nullptr, 1, 0);
}

// A result of 0 can mean a link without flags as well as no link, a null node or a zone in another
// mode.
int32_t fn_iGetNetworkLinkFlags(OBJ_tdst_GameObject* zone, OBJ_tdst_GameObject* from, OBJ_tdst_GameObject* to)
{
    SCR_tdst_ProcGuard g(zone);
    if (!g || !g.Vars() || ZONE_INT(g.Vars(), "mi_NavMode") != 0 || !from || !to)
        return 0;
    WOR_tdst_Network* network = ZoneNetwork(g.Vars());
    if (!network || !AI_NETHasLink(network, from, to))
        return 0;
    return AI_NETGetLinkFlags(network, from, to);
}

// Steps along the straight line and returns the last walkable point before the first barred one.
// The start is not tested and is the answer when the first step already fails.
MATH_tdst_Vector fn_WalkGridTowards(OBJ_tdst_GameObject* zone, const MATH_tdst_Vector* from,
                                    const MATH_tdst_Vector* to)
{
    if (!from || !to)
        return from ? *from : MATH_tdst_Vector{};
    const MATH_tdst_Vector a = *from;
    MATH_tdst_Vector b = *to;
    // With equal ends the line has no direction and the walk would end where it began. The nudge
    // gives it a diagonal of about 7.07 units; fn_GetCombatNavigationPoint comes here when its
    // radius stays 0.
    if (a.x == b.x && a.y == b.y && a.z == b.z)
    {
        b.x += SameEndNudge;
        b.y += SameEndNudge;
    }
    bool trace = false;
    {
        SCR_tdst_ProcGuard g(zone);
        trace = g && g.Vars() && ZONE_INT(g.Vars(), "mb_TraceWalk");
    }
    const float length = Dist(a, b);
    MATH_tdst_Vector good = a;
    // The end is never tested or returned: a line of length 3 is tested at 1.5 and 2.25, and the
    // answer is at most 2.25 units out. A line of 1.5 or less gives the start.
    for (float t = FirstStep; t < length; t += StepGrowth)
    {
        const float k = t / length;
        const MATH_tdst_Vector q{a.x + (b.x - a.x) * k, a.y + (b.y - a.y) * k, a.z + (b.z - a.z) * k};
        const bool ok = Walkable(zone, q);
        if (trace)
            EmptyRoutine("Grid walk %.2f %.2f %.2f: %s", double(q.x), double(q.y), double(q.z), ok ? "free" : "stop");
        if (!ok)
            break;
        good = q;
    }
    return good;
}

// Looks for a reachable point in the zone that is far enough from the target. It walks the grid
// from the zone's centre towards points on the zone's circle and measures each walk's end against
// the target, so the answer may lie well inside the circle.
MATH_tdst_Vector fn_GetCombatNavigationPoint(OBJ_tdst_GameObject* zone, const MATH_tdst_Vector* target)
{
    if (!zone)
        return {};
    float radius = 0.0f;
    {
        SCR_tdst_ProcGuard g(zone);
        if (g && g.Vars())
            radius = ZONE_FLOAT(g.Vars(), "mf_ZoneRadius");
    }
    const MATH_tdst_Vector p = target ? *target : MATH_tdst_Vector{};
    const MATH_tdst_Vector z = Pos(zone);
    MATH_tdst_Vector sight{};
    AI_OBJGetSight(zone, &sight);
    sight.z = 0.0f;
    const float n = std::sqrt(sight.x * sight.x + sight.y * sight.y);
    // A sight that points straight up or down has no flat part; the x axis then stands in and the
    // division by zero is avoided.
    const MATH_tdst_Vector o = n > 0.0f ? MATH_tdst_Vector{sight.x / n, sight.y / n, 0.0f}
                                        : MATH_tdst_Vector{1.0f, 0.0f, 0.0f};
    (void)AI_MATHRandomFloat(0.0f, 1.0f);
    float f = AI_MATHRandomFloat(0.0f, 1.0f);
    bool found = false;
    MATH_tdst_Vector answer{};
    float best = 0.0f;
    int32_t improvements = 0;
    // The random start varies the first direction between calls. Each step of 0.05 is 18 degrees,
    // so 20 steps make one turn, and the sweep gives up when f reaches 20.
    for (; f < SweepEnd; f += SweepStep)
    {
        const float angle = std::fmod(f, 1.0f) * TwoPi;
        const float c = std::cos(angle), s = std::sin(angle);
        // Turns the flat sight by the angle and scales it to the radius. With a sight of (1, 0)
        // and f at 0.25 the candidate lies one radius along y from the centre.
        const MATH_tdst_Vector candidate{z.x + (o.x * c - o.y * s) * radius, z.y + (o.x * s + o.y * c) * radius, z.z};
        const MATH_tdst_Vector w = fn_WalkGridTowards(zone, &z, &candidate);
        const float d = Dist(p, w);
        if (d >= MinAway && d > best)
        {
            answer = w;
            best = d;
            found = true;
            // Ends at the first distance of 4 or more, or at the fourth improvement. Ends at 2.6,
            // 3.0 and 4.2 stop at the third; 2.6, 2.7, 2.8 and 2.9 stop at the fourth with 2.9 as
            // the answer.
            if (++improvements >= MostImprovements || d >= FarEnough)
                break;
        }
    }
    if (found)
        return answer;
    // No walk ended 2.5 or more from the target, so the answer is a point 2.5 units from the
    // centre on the line to the target, without a grid test. For a centre at (0, 0) and a target
    // at (3, 4) it is (1.5, 2).
    const float dx = p.x - z.x, dy = p.y - z.y;
    if (dx != 0.0f || dy != 0.0f)
    {
        const float h = std::sqrt(dx * dx + dy * dy);
        return {z.x + MinAway * dx / h, z.y + MinAway * dy / h, z.z};
    }
    EmptyRoutine("AI Error: Combat Navigation AI - Is Bad");
    return {z.x + 0.1f, z.y + 0.1f, z.z};
}

// A null node answers null without the reports that fn_GetNetworkDestination makes.
OBJ_tdst_GameObject* fn_FindNextNode(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor,
                                     OBJ_tdst_GameObject* node, const MATH_tdst_Vector* position)
{
    return node ? fn_GetNetworkDestination(manager, actor, node, position) : nullptr;
}

// A null node gives the zero vector, which GoTo in the combat orders takes as "no position found".
MATH_tdst_Vector fn_PickPointInNodeArea(OBJ_tdst_GameObject* node, const MATH_tdst_Vector* position)
{
    return node ? fn_GetCombatNavigationPoint(node, position) : MATH_tdst_Vector{};
}
