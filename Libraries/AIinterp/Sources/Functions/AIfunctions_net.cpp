// Node-network built-ins: links read and changed, nodes collected, the next
// node by rule, the nearest node and the cheapest path.
#include "AIfunctions_net.h"

#include "AIfunctions.h"
#include "AIfunctions_arr.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_list.h"
#include "AIobject.h"

#include "Math/MATHstruct.h"
#include "OBJgameobject.h"
#include "OBJstruct.h"
#include "WORlists.h"
#include "WORnetworks.h"
#include "Win32.h"

#include <cmath>
#include <unordered_set>
#include <vector>

namespace
{
// Bounds both lists of AI_NETShortestPath. When 1000 nodes are already closed, the next one taken
// ends the search with 0, and an open list of 1000 takes no new nodes.
constexpr int c_MaxSearch = 1000;

using Visited = std::unordered_set<const OBJ_tdst_GameObject*>;

OBJ_tdst_GameObject* FirstNode(const WOR_tdst_Network* n)
{
    return n ? n->pst_FirstNode.Get() : nullptr;
}

OBJ_tdst_Link* LinksOf(const OBJ_tdst_LinkEntry* e)
{
    return e ? e->pst_Links.Get() : nullptr;
}

// An entry without a link array counts as empty whatever ul_NbLinks says, so a loop up to this
// count never indexes the null that LinksOf returns for it.
uint32_t CountOf(const OBJ_tdst_LinkEntry* e)
{
    return e && e->pst_Links ? e->ul_NbLinks : 0;
}

// One direction only: the link has to be stored at from. The result points at the stored link
// itself, so the setters below edit it in place.
OBJ_tdst_Link* LinkBetween(const WOR_tdst_Network* n, const OBJ_tdst_GameObject* from, const OBJ_tdst_GameObject* to)
{
    const OBJ_tdst_LinkEntry* e = from ? OBJ_Links_FindList(from, n) : nullptr;
    return e ? OBJ_Links_FindTarget(e, to) : nullptr;
}

// The link a -> b when a has it, else b -> a.
OBJ_tdst_Link* EitherLink(const WOR_tdst_Network* n, const OBJ_tdst_GameObject* a, const OBJ_tdst_GameObject* b)
{
    // When both directions exist only a -> b is returned, so a change made through this leaves b
    // -> a as it was.
    OBJ_tdst_Link* l = LinkBetween(n, a, b);
    return l ? l : LinkBetween(n, b, a);
}

// Reads the global matrix as it stands; unlike AI_OBJGetPos, nothing here asks for it to be
// recomputed first.
const MATH_tdst_Vector& PositionOf(const OBJ_tdst_GameObject* o)
{
    return OBJ_pst_GetGlobalMatrix(o)->st_T;
}

// A zero vector comes back unchanged instead of being divided by zero; its dot product with any
// direction is then 0.
MATH_tdst_Vector Normalised(MATH_tdst_Vector v)
{
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (l > 0.0f)
        v = {v.x / l, v.y / l, v.z / l};
    return v;
}

MATH_tdst_Vector SightOf(const OBJ_tdst_GameObject* o)
{
    const MATH_tdst_Vector& y = OBJ_pst_GetGlobalMatrix(o)->st_Y;
    return {-y.x, -y.y, -y.z};
}

// Depth first from the start, each node once, links in list order.
template <class Fn> void Walk(const WOR_tdst_Network* n, OBJ_tdst_GameObject* start, Fn handle)
{
    Visited visited;
    std::vector<OBJ_tdst_GameObject*> stack;
    if (start)
        stack.push_back(start);
    while (!stack.empty())
    {
        OBJ_tdst_GameObject* node = stack.back();
        stack.pop_back();
        // A node can wait on the stack several times, because it is marked when taken and not when
        // pushed. With A -> B, A -> C and B -> C, C is pushed by A and again by B; the second copy
        // is dropped here. This test is also what ends the walk on a cycle.
        if (!visited.insert(node).second)
            continue;
        handle(node);
        const OBJ_tdst_LinkEntry* e = OBJ_Links_FindList(node, n);
        const OBJ_tdst_Link* links = LinksOf(e);
        // Pushed last to first so that the first link is followed first.
        for (uint32_t i = CountOf(e); i-- > 0;)
            if (OBJ_tdst_GameObject* t = links[i].pst_Target.Get(); t && !visited.count(t))
                stack.push_back(t);
    }
}

// Tries every node that Walk reaches from the network's first node, so a node no chain of links
// leads to is never found. The object must not be null, since its position is read at once. With
// count 0 the excluded list is not read and may be null.
OBJ_tdst_GameObject* Nearest(OBJ_tdst_GameObject* object, const WOR_tdst_Network* n, int32_t mask, int32_t exclusion,
                             int32_t kind, const uint32_t* excluded, int32_t count)
{
    OBJ_tdst_GameObject* best = nullptr;
    float bestDistance = 0.0f;
    const MATH_tdst_Vector& p = PositionOf(object);
    Walk(n, FirstNode(n), [&](OBJ_tdst_GameObject* node) {
        // The list holds 32-bit addresses, the form AI_NETCollectNodes and AI_NETShortestPath
        // write. The return leaves only this handler: a rejected node is not a candidate, but the
        // walk still goes on through its links.
        for (int32_t i = 0; i < count; i++)
            if (excluded[i] == host::Addr32(node))
                return;
        if (!AI_OBJTestFlagSet(node, static_cast<uint32_t>(kind), static_cast<uint32_t>(mask),
                               static_cast<uint32_t>(exclusion)))
            return;
        const MATH_tdst_Vector& q = PositionOf(node);
        const float dx = q.x - p.x, dy = q.y - p.y, dz = q.z - p.z;
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        // bestDistance means nothing until a first candidate is set, hence the test of best. At
        // equal distance the node met first stays.
        if (!best || d < bestDistance)
        {
            best = node;
            bestDistance = d;
        }
    });
    return best;
}

// A link whose flag word is set may be taken only by objects sharing a bit of it.
bool MayUse(const OBJ_tdst_Link& l, const OBJ_tdst_GameObject* object)
{
    if (l.uw_Flags == 0)
        return true;
    const OBJ_tdst_Extended* e = (object && (object->ul_IdentityFlags & OBJ_C_IdentityFlag_ExtendedObject))
                                     ? object->pst_Extended.Get()
                                     : nullptr;
    // One common bit is enough: link flags 6 admit an object with flags 2 and refuse one with
    // flags 1. An object without extended data may use only links whose flags are 0.
    return e && (e->uw_FlagsA & l.uw_Flags);
}
} // namespace

int32_t AI_NETRandomIndex(int32_t a, int32_t b)
{
    const int32_t r = host::Rand();
    // For a = 0 and b = 4, r = 16384 gives 65536 / 32767 = 2, while r = 32767 gives 4 and is
    // stepped back to 3. b must be above a: with both equal the step back would answer a - 1.
    int32_t i = a + r * (b - a) / 32767;
    if (i == b)
        i--;
    return i;
}

OBJ_tdst_GameObject* AI_NETChooseNextNode(OBJ_tdst_GameObject* object, WOR_tdst_Network* network,
                                          OBJ_tdst_GameObject* node, int32_t rule, int32_t value)
{
    if (!node)
        node = FirstNode(network);
    const OBJ_tdst_LinkEntry* e = node ? OBJ_Links_FindList(node, network) : nullptr;
    const OBJ_tdst_Link* links = LinksOf(e);
    const int32_t count = static_cast<int32_t>(CountOf(e));
    // Leaving here keeps links[0] and the random index of the rules below within the list.
    if (count == 0)
        return nullptr;
    // The meaning of value depends on the rule: a mask of link flags for 3 to 5, a link index for
    // 6, unused for the others. Rules 0, 1, 2 and 6 look only at the link list, not at the object.
    switch (rule)
    {
    case 0:
        return links[0].pst_Target.Get();
    case 1:
        return links[AI_NETRandomIndex(0, count)].pst_Target.Get();
    case 2: {
        int32_t best = 0;
        for (int32_t i = 1; i < count; i++)
            if (links[i].f_Length < links[best].f_Length)
                best = i;
        return links[best].pst_Target.Get();
    }
    case 3:
    case 4:
    case 5: {
        // The wanted direction: the object's sight for rule 3, the first node's sight for 4, the
        // object's direction of movement for 5. If it is zero every score is 0 and the first link
        // that passes the mask wins.
        MATH_tdst_Vector d;
        if (rule == 3)
            d = SightOf(object);
        else if (rule == 4)
            d = FirstNode(network) ? SightOf(FirstNode(network)) : MATH_tdst_Vector{0.0f, 0.0f, 0.0f};
        else
        {
            AI_DYNGetSpeed(object, &d);
            d = Normalised(d);
        }
        // Directions to the targets are measured from the object, not from the node whose links
        // are tried.
        const MATH_tdst_Vector& p = PositionOf(object);
        OBJ_tdst_GameObject* best = nullptr;
        // The dot product of two unit vectors lies between -1 and 1, so the first link scored
        // beats -2 even when its target is straight behind.
        float bestScore = -2.0f;
        for (int32_t i = 0; i < count; i++)
        {
            OBJ_tdst_GameObject* t = links[i].pst_Target.Get();
            // An empty target ends the scan, so links after it are not scored; Walk and
            // AI_NETShortestPath pass over one and go on.
            if (!t)
                break;
            if (value != 0 && !(links[i].uw_Flags & value))
                continue;
            const MATH_tdst_Vector& q = PositionOf(t);
            const MATH_tdst_Vector v = Normalised({q.x - p.x, q.y - p.y, q.z - p.z});
            const float score = v.x * d.x + v.y * d.y + v.z * d.z;
            if (score > bestScore)
            {
                best = t;
                bestScore = score;
            }
        }
        return best;
    }
    case 6:
        return value >= 0 && value < count ? links[value].pst_Target.Get() : nullptr;
    default:
        return nullptr;
    }
}

// The start is written first, then the others in Walk's order. No size is passed, so the caller's
// array must have room for every node reachable from the start.
int32_t AI_NETCollectNodes(WOR_tdst_Network* network, OBJ_tdst_GameObject* start, uint32_t* nodes)
{
    int32_t n = 0;
    Walk(network, start ? start : FirstNode(network),
         [&](OBJ_tdst_GameObject* node) { nodes[n++] = host::Addr32(node); });
    return n;
}

OBJ_tdst_GameObject* AI_NETFindNearestNode(OBJ_tdst_GameObject* object, WOR_tdst_Network* network, int32_t mask,
                                           int32_t exclusion, int32_t kind)
{
    return Nearest(object, network, mask, exclusion, kind, nullptr, 0);
}

OBJ_tdst_GameObject* AI_NETFindNearestNodeNotIn(OBJ_tdst_GameObject* object, WOR_tdst_Network* network, int32_t mask,
                                                int32_t exclusion, int32_t kind, uint32_t* excluded, int32_t count)
{
    return Nearest(object, network, mask, exclusion, kind, excluded, count);
}

// Dijkstra's search over the links the object may use, with f_Length as cost; it relies on lengths
// not being negative. The count returned includes both ends, so it is 1 when start and goal are
// the same node.
int32_t AI_NETShortestPath(OBJ_tdst_GameObject* object, WOR_tdst_Network* network, uint32_t* path,
                           OBJ_tdst_GameObject* start, OBJ_tdst_GameObject* goal)
{
    struct Entry
    {
        OBJ_tdst_GameObject* Node;
        float Cost;
        int32_t Parent; // index in the closed list, -1 for the start
    };
    std::vector<Entry> open{{start, 0.0f, -1}};
    std::vector<Entry> closed;
    while (!open.empty())
    {
        size_t least = 0;
        for (size_t i = 1; i < open.size(); i++)
            if (open[i].Cost < open[least].Cost)
                least = i;
        // Copied before the last entry is moved into its place. The order of the open list does
        // not matter, as the least cost is searched for each time.
        const Entry e = open[least];
        open[least] = open.back();
        open.pop_back();
        if (closed.size() >= c_MaxSearch)
            return 0;
        closed.push_back(e);
        // Parents are kept as indices because closed may move its storage as it grows.
        const int32_t here = static_cast<int32_t>(closed.size() - 1);
        // Tested when a node is closed, not when first seen, since a cheaper way may still turn
        // up. With start -> goal 10, start -> B 3 and B -> goal 4, the goal is opened at 10,
        // lowered to 7 through B, and the path is goal, B, start.
        if (e.Node == goal)
        {
            int32_t n = 0;
            for (int32_t i = here; i >= 0; i = closed[static_cast<size_t>(i)].Parent)
                path[n++] = host::Addr32(closed[static_cast<size_t>(i)].Node);
            return n;
        }
        const OBJ_tdst_LinkEntry* le = e.Node ? OBJ_Links_FindList(e.Node, network) : nullptr;
        const OBJ_tdst_Link* links = LinksOf(le);
        for (uint32_t i = 0; i < CountOf(le); i++)
        {
            const OBJ_tdst_Link& l = links[i];
            OBJ_tdst_GameObject* t = l.pst_Target.Get();
            if (!t || !MayUse(l, object))
                continue;
            // A closed node already has its least cost and is not opened again.
            bool isClosed = false;
            for (const Entry& c : closed)
                isClosed = isClosed || c.Node == t;
            if (isClosed)
                continue;
            const float cost = e.Cost + l.f_Length;
            Entry* known = nullptr;
            for (Entry& o : open)
                if (o.Node == t)
                    known = &o;
            // A node is in the open list at most once: a cheaper way replaces both its cost and
            // its parent.
            if (known)
            {
                if (cost < known->Cost)
                    *known = {t, cost, here};
            }
            else if (open.size() < c_MaxSearch)
                open.push_back({t, cost, here});
        }
    }
    return 0;
}

void AI_NETChangeLinkFlags(WOR_tdst_Network* network, OBJ_tdst_GameObject* from, OBJ_tdst_GameObject* to, int32_t set,
                           int32_t clear)
{
    // Clearing comes before setting, so a bit in both masks ends up set: flags 12 with clear 4 and
    // set 1 become 9. The link back from to is not touched.
    if (OBJ_tdst_Link* l = LinkBetween(network, from, to))
        l->uw_Flags = static_cast<uint16_t>(static_cast<uint32_t>(set) | (l->uw_Flags & ~static_cast<uint32_t>(clear)));
}

int32_t AI_NETGetLinkFlags(WOR_tdst_Network* network, OBJ_tdst_GameObject* from, OBJ_tdst_GameObject* to)
{
    const OBJ_tdst_Link* l = LinkBetween(network, from, to);
    // 0 also stands for a missing link; AI_NETHasLink tells the two apart.
    return l ? l->uw_Flags : 0;
}

WOR_tdst_Network* AI_NETGetObjectNetwork(OBJ_tdst_GameObject* object)
{
    const OBJ_tdst_Extended* e = (object && (object->ul_IdentityFlags & OBJ_C_IdentityFlag_ExtendedObject))
                                     ? object->pst_Extended.Get()
                                     : nullptr;
    const OBJ_tdst_LinkTable* t = e && (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Links) ? e->pst_Links.Get()
                                                                                               : nullptr;
    if (!t || !t->p_Links || t->ul_Count == 0)
        return nullptr;
    // An object linked in several networks answers with the network of its first entry only.
    return reinterpret_cast<const OBJ_tdst_LinkEntry*>(t->p_Links.Get())->pst_Network.Get();
}

void AI_NETChangeLinkByte(WOR_tdst_Network* network, OBJ_tdst_GameObject* from, OBJ_tdst_GameObject* to, int32_t set,
                          int32_t clear)
{
    if (OBJ_tdst_Link* l = LinkBetween(network, from, to))
        l->uc_Value = static_cast<uint8_t>(static_cast<uint32_t>(set) | (l->uc_Value & ~static_cast<uint32_t>(clear)));
}

int32_t AI_NETGetLinkByte(WOR_tdst_Network* network, OBJ_tdst_GameObject* from, OBJ_tdst_GameObject* to)
{
    const OBJ_tdst_Link* l = LinkBetween(network, from, to);
    // Read back as a signed byte: a stored 255 is returned as -1.
    return l ? static_cast<int8_t>(l->uc_Value) : 0;
}

OBJ_tdst_GameObject* AI_NETGetFirstNode(WOR_tdst_Network* network)
{
    return FirstNode(network);
}

int32_t AI_NETGetLinkCount(WOR_tdst_Network* network, OBJ_tdst_GameObject* node)
{
    return static_cast<int32_t>(CountOf(node ? OBJ_Links_FindList(node, network) : nullptr));
}

void AI_NETSetLinkValue(WOR_tdst_Network* network, OBJ_tdst_GameObject* a, OBJ_tdst_GameObject* b, float value)
{
    // Changes the length that rule 2 of AI_NETChooseNextNode compares and AI_NETShortestPath adds
    // up; without a link either way nothing happens.
    if (OBJ_tdst_Link* l = EitherLink(network, a, b))
        l->f_Length = value;
}

float AI_NETGetLinkValue(WOR_tdst_Network* network, OBJ_tdst_GameObject* a, OBJ_tdst_GameObject* b)
{
    const OBJ_tdst_Link* l = EitherLink(network, a, b);
    return l ? l->f_Length : 0.0f;
}

OBJ_tdst_GameObject* AI_NETGetPreviousNode(WOR_tdst_Network* network, OBJ_tdst_GameObject* node)
{
    if (!node)
        return FirstNode(network);
    const OBJ_tdst_LinkEntry* e = OBJ_Links_FindList(node, network);
    const OBJ_tdst_Link* links = LinksOf(e);
    for (uint32_t i = 1; i < CountOf(e); i++)
        if (links[i].pst_Target.Get() == node)
            return links[i - 1].pst_Target.Get();
    return nullptr;
}

int32_t AI_NETHasLink(WOR_tdst_Network* network, OBJ_tdst_GameObject* from, OBJ_tdst_GameObject* to)
{
    return LinkBetween(network, from, to) ? 1 : 0;
}

AI_FUNCTIONS_NET(AI_DEFINE_EVALUATOR, AI_NO_ROW)
