// The doubles of CreaturesBench.h: line events from the test's list, zone
// collections and zone-2 values as the test sets them. This program links
// with multiple definitions allowed and its own objects first.
#include "AIfunctions_col.h"
#include "AIfunctions_vecops.h"
#include "AIhook.h"
#include "CreaturesBench.h"

#include <algorithm>

using namespace AI_VecOps;

namespace creaturesTest
{
// Replaces the engine's line-event, zone-collection and zone-value calls with answers taken from
// lists the test fills in g_World, and builds small node chains in static records. A sphere search
// stores the matching line indices in g_Found, and the other line calls read that result, so a
// search has to come first. Only slot 0 is served. The griffin controller is replaced by a call
// that is merely recorded.
Doubles g_World;
} // namespace creaturesTest

NodeChain g_Chain;

namespace
{
using creaturesTest::g_World;
// Indices into g_World.Lines from the latest search. After the list changes, search again before
// using them.
std::vector<size_t> g_Found;

bool Valid(int32_t slot, int32_t i)
{
    return slot == 0 && i >= 0 && static_cast<size_t>(i) < g_Found.size();
}

// The index must have passed Valid. A reference is returned so that orienting a line changes the
// stored one.
creaturesTest::LineEvent& At(int32_t i)
{
    return g_World.Lines[g_Found[static_cast<size_t>(i)]];
}

// Projects the point on the segment and clamps to its ends. For A (0, 0, 0), B (0, 4, 0) and p (1,
// 3, 0), t is 12 / 16 = 0.75 and the result (0, 3, 0). A segment of no length gives A rather than
// a division by zero.
MATH_tdst_Vector Nearest(const creaturesTest::LineEvent& s, const MATH_tdst_Vector& p)
{
    const MATH_tdst_Vector ab = Sub(s.B, s.A);
    const float l = Dot(ab, ab);
    const float t = l > 0.0f ? std::clamp(Dot(Sub(p, s.A), ab) / l, 0.0f, 1.0f) : 0.0f;
    return Add(s.A, Scaled(ab, t));
}
} // namespace

// Takes at most Most points, the size of the arrays. With no points the first node stays null.
void NodeChain::Build(fix::ScriptBench& bench, std::initializer_list<MATH_tdst_Vector> points, uint16_t flags)
{
    Clear();
    int i = 0;
    for (const MATH_tdst_Vector& p : points)
    {
        Node[i] = bench.Plain(0x0E029F00u + static_cast<uint32_t>(i));
        AI_OBJSetPos(Node[i], &p);
        m_Entries[i] = {&m_Network, m_Links[i], 0};
        m_Tables[i] = {reinterpret_cast<uint8_t*>(&m_Entries[i]), 1};
        Node[i]->pst_Extended->pst_Links = &m_Tables[i];
        Node[i]->ul_IdentityFlags |= OBJ_C_IdentityFlag_Links;
        if (i > 0)
        {
            // Each pair is linked both ways, each link going to the node's next free place. With
            // three points the middle node holds its back link first and then its forward link, so
            // two places per node are enough.
            m_Links[i - 1][m_Entries[i - 1].ul_NbLinks++] = {flags, flags, 1.0f, Node[i], 0, 0, 0};
            m_Links[i][m_Entries[i].ul_NbLinks++] = {flags, flags, 1.0f, Node[i - 1], 0, 0, 0};
        }
        i++;
    }
    m_Network.pst_FirstNode = Node[0];
}

// The nodes must still exist, since they are detached from the records here before being
// forgotten.
void NodeChain::Clear()
{
    for (OBJ_tdst_GameObject*& o : Node)
    {
        if (o)
        {
            o->pst_Extended->pst_Links = nullptr;
            o->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_Links;
        }
        o = nullptr;
    }
    m_Network = {};
    std::fill(&m_Links[0][0], &m_Links[0][0] + Most * 2, OBJ_tdst_Link{});
}

int32_t AI_COLLineEvtFindInSphereWorld(OBJ_tdst_GameObject*, int32_t slot, MATH_tdst_Vector* centre, float radius)
{
    // Emptied before the arguments are checked, so a refused search leaves no older result behind.
    g_Found.clear();
    if (slot != 0 || !centre)
        return 0;
    for (size_t i = 0; i < g_World.Lines.size(); i++)
        if (Length(Sub(Nearest(g_World.Lines[i], *centre), *centre)) <= radius)
            g_Found.push_back(i);
    // Tells only whether something was found; the number comes from AI_COLLineEvtGetCount.
    return g_Found.empty() ? 0 : 1;
}

int32_t AI_COLLineEvtGetCount(OBJ_tdst_GameObject*, int32_t slot)
{
    return slot == 0 ? static_cast<int32_t>(g_Found.size()) : 0;
}

int32_t AI_COLLineEvtGetKind(OBJ_tdst_GameObject*, int32_t slot, int32_t i)
{
    return Valid(slot, i) ? At(i).Kind : 0;
}

int32_t AI_COLLineEvtGetFlags(OBJ_tdst_GameObject*, int32_t slot, int32_t i)
{
    return Valid(slot, i) ? At(i).Flags : 0;
}

int32_t AI_COLLineEvtGetEnd(OBJ_tdst_GameObject*, int32_t slot, int32_t i, int32_t end, MATH_tdst_Vector* out)
{
    if (!Valid(slot, i) || !out)
        return 0;
    *out = end == 0 ? At(i).A : At(i).B;
    return 1;
}

// Swaps the stored ends when the line runs against the direction, so later calls see the new
// order, even after another search. A perpendicular line is left as it is.
void AI_COLLineEvtOrient(OBJ_tdst_GameObject*, int32_t slot, int32_t i, MATH_tdst_Vector* direction)
{
    if (Valid(slot, i) && direction && Dot(Sub(At(i).B, At(i).A), *direction) < 0.0f)
        std::swap(At(i).A, At(i).B);
}

int32_t AI_COLLineEvtGetNearestPointTo(OBJ_tdst_GameObject*, int32_t slot, int32_t i, MATH_tdst_Vector* point,
                                       MATH_tdst_Vector* out)
{
    if (!Valid(slot, i) || !point || !out)
        return 0;
    *out = Nearest(At(i), *point);
    return 1;
}

int32_t AI_COLLineEvtGetDirection(OBJ_tdst_GameObject*, int32_t slot, int32_t i, MATH_tdst_Vector* out)
{
    if (!Valid(slot, i) || !out)
        return 0;
    *out = At(i).Facing;
    return 1;
}

// Ignores the limits and filters passed in and keeps order and repeats, so the caller's array must
// have room for the whole list.
int32_t AI_COLCollectObjects(OBJ_tdst_GameObject*, uint32_t* objects, int32_t, int32_t, int32_t, int32_t, int32_t)
{
    int32_t n = 0;
    for (OBJ_tdst_GameObject* o : g_World.Collected)
        objects[n++] = host::Addr32(o);
    return n;
}

int32_t AI_COLGetZoneValue(OBJ_tdst_GameObject* object, int32_t zone)
{
    // Looked up with find, so asking about an unknown object does not add an entry.
    const auto it = g_World.ZoneValues.find(object);
    return zone == 2 && it != g_World.ZoneValues.end() ? it->second : 0;
}

// The griffin's controller as the griffin's tests watch it: the call is
// reported.
void fn_ApplyGriffinController(OBJ_tdst_GameObject* controller, OBJ_tdst_GameObject* griffin)
{
    AI_ReportBuiltin("fn_ApplyGriffinController", griffin, {double(reinterpret_cast<uintptr_t>(controller))});
}
