// The komodo column manager: the columns' height ranges, the two network
// nodes on each, and which komodo holds which node. While the hero climbs
// a column it keeps the free nodes 2.5 above and below him.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_net.h"
#include "AIfunctions_obj.h"
#include "CreaturesKomodo.h"
#include "CreaturesKomodoKeys.h"
#include "CreaturesKomodoVars.h"
#include "EnemyModels.h"
#include "WORlists.h"
#include "WORnetworks.h"

#include <cmath>

namespace
{
// These macros expect a local v that points to the manager's variables and yield references, so
// they can be assigned to. The optional argument is an index into an array variable.
#define CM_INT(name, ...) CRK_Ref<int32_t>(v, Columns_Var(name) __VA_OPT__(, ) __VA_ARGS__)
#define CM_FLOAT(name, ...) CRK_Ref<float>(v, Columns_Var(name) __VA_OPT__(, ) __VA_ARGS__)
#define CM_OBJ(name, ...) CRK_Ref<CRK_Obj>(v, Columns_Var(name) __VA_OPT__(, ) __VA_ARGS__)

constexpr int32_t NodeBlocked = 1;
constexpr int32_t LinkBlocked = 1;
constexpr float Gap = 2.5f;
// A squared distance: the hero counts as being at a column within about 1.22 units in the plane.
constexpr float Near2 = 1.5f;
constexpr int32_t LineKindColumn = 1;
constexpr int32_t LineFlagColumn = 32;

// The nodes lie slot by slot in one flat array: slot 1 of a column comes Columns_C_Columns entries
// after its slot 0. Holder uses the same layout, so equal arguments name a node and its holder.
CRK_Obj& Node(char* v, uint32_t slot, uint32_t column)
{
    return CM_OBJ("mo_ColumnNode", slot * Columns_C_Columns + column);
}
CRK_Obj& Holder(char* v, uint32_t slot, uint32_t column)
{
    return CM_OBJ("mo_NodeKomodo", slot * Columns_C_Columns + column);
}

// The column's vertical line event near the point: its lower and upper
// heights.
bool FindRange(OBJ_tdst_GameObject* self, MATH_tdst_Vector at, float* bottom, float* top)
{
    // The search answers whether it found any; the count is the query's.
    AI_COLLineEvtFindInSphereWorld(self, 0, &at, 0.3f);
    const int32_t n = AI_COLLineEvtGetCount(self, 0);
    int32_t best = -1;
    float bestD = 0.0f;
    for (int32_t i = 0; i < n; i++)
    {
        if (AI_COLLineEvtGetKind(self, 0, i) != LineKindColumn || !(AI_COLLineEvtGetFlags(self, 0, i) & LineFlagColumn))
            continue;
        MATH_tdst_Vector p = at;
        AI_COLLineEvtGetNearestPointTo(self, 0, i, &at, &p);
        const float d = (p.x - at.x) * (p.x - at.x) + (p.y - at.y) * (p.y - at.y) + (p.z - at.z) * (p.z - at.z);
        if (best < 0 || d < bestD)
            best = i, bestD = d;
    }
    // Without a match the outputs stay untouched, so the caller must test the result before using
    // them.
    if (best < 0)
        return false;
    MATH_tdst_Vector up = {0, 0, 1}, low = at, high = at;
    // Orienting the line upward makes end 0 the lower and end 1 the upper one.
    AI_COLLineEvtOrient(self, 0, best, &up);
    AI_COLLineEvtGetEnd(self, 0, best, 0, &low);
    AI_COLLineEvtGetEnd(self, 0, best, 1, &high);
    *bottom = low.z;
    *top = high.z;
    return true;
}

// Blocks a node without naming a holder. The node is then closed to path searches but still counts
// as free for SornKomodoColumns_Update, which can move and reopen it later.
void Block(OBJ_tdst_GameObject* self, char* v, OBJ_tdst_GameObject* node, int32_t block)
{
    fn_SetColumnOccupant(self, CRK_pst_Network(CM_INT("mo_ColumnNetwork")), node, block, nullptr);
}

void MoveNode(OBJ_tdst_GameObject* self, char* v, OBJ_tdst_GameObject* node, MATH_tdst_Vector to)
{
    // A node blocked for lack of room is reopened first, as it is about to get a usable place.
    if (AI_OBJTestExtFlagsA(node, NodeBlocked))
        Block(self, v, node, 0);
    AI_OBJSetPos(node, &to);
}
} // namespace

// Marks a node and its links as taken or free, then records the holder. Creatures call it to claim
// and release nodes, the manager to close nodes that have no room. A null node is ignored.
void fn_SetColumnOccupant(OBJ_tdst_GameObject* manager, WOR_tdst_Network* network, OBJ_tdst_GameObject* node,
                          int32_t take, OBJ_tdst_GameObject* occupant)
{
    if (!node)
        return;
    AI_OBJSetExtFlagsA(node, take ? NodeBlocked : 0, take ? 0 : NodeBlocked);
    if (const OBJ_tdst_LinkEntry* entry = network ? OBJ_Links_FindList(node, network) : nullptr)
        for (uint32_t i = 0; i < entry->ul_NbLinks; i++)
        {
            OBJ_tdst_GameObject* other = entry->pst_Links.Get()[i].pst_Target;
            if (!other)
                continue;
            AI_NETChangeLinkFlags(network, node, other, take ? LinkBlocked : 0, take ? 0 : LinkBlocked);
            // Links are directed, so the way back is changed too where it exists; otherwise a path
            // could still enter the taken node.
            if (AI_NETHasLink(network, other, node))
                AI_NETChangeLinkFlags(network, other, node, take ? LinkBlocked : 0, take ? 0 : LinkBlocked);
        }
    // Flags and links are already changed here; the manager is needed just for the holder entry.
    CRK_ENTER(manager, );
    for (uint32_t c = 0; c < Columns_C_Columns; c++)
        for (uint32_t s = 0; s < Columns_C_Slots; s++)
            if (Node(v, s, c).Get() == node)
            {
                Holder(v, s, c) = take ? occupant : nullptr;
                return;
            }
}

int32_t SornKomodoColumns_Start()
{
    CRK_CURRENT();
    AI_AISetExecOrder(self, 100);
    int32_t seen = 0;
    // Counting stops at the first empty entry, so columns must be listed without gaps. The same
    // holds for the nodes of a column below.
    for (uint32_t c = 0; c < Columns_C_Columns && CM_OBJ("mo_Column", c); c++, seen++)
    {
        int32_t nodes = 0;
        while (nodes < static_cast<int32_t>(Columns_C_Slots) && Node(v, static_cast<uint32_t>(nodes), c))
            nodes++;
        CM_INT("mi_NbColumnNodes", c) = nodes;
        if (nodes == 0)
            CRK_Report("SornKomodoColumns : Column without node.", self);
        MATH_tdst_Vector at = CRK_st_Pos(CM_OBJ("mo_Column", c));
        // Searches one unit above the column's origin, and the search radius is just 0.3, so the
        // column line must pass close to that point.
        at.z += 1.0f;
        float bottom = 0.0f, top = 0.0f;
        if (FindRange(self, at, &bottom, &top))
        {
            CM_FLOAT("mf_ColumnBottom", c) = bottom;
            CM_FLOAT("mf_ColumnTop", c) = top;
        }
    }
    CM_INT("mi_NbColumns") = seen;
    if (seen == 0)
        CRK_Report("SornKomodoColumns : No column found.", self);
    // The network is kept as a 32-bit address in an integer variable, which Block turns back into
    // a pointer.
    CM_INT("mo_ColumnNetwork") = static_cast<int32_t>(host::Addr32(AI_NETGetObjectNetwork(self)));
    return AI_C_Code_CompiledEnd;
}

int32_t SornKomodoColumns_Update()
{
    CRK_CURRENT();
    const MATH_tdst_Vector hero = CRK_st_Pos(AI_AIGetMainActor(0));
    const int32_t count = CM_INT("mi_NbColumns") < static_cast<int32_t>(Columns_C_Columns) ? CM_INT("mi_NbColumns")
                                                                                           : Columns_C_Columns;
    for (uint32_t c = 0; c < static_cast<uint32_t>(count > 0 ? count : 0); c++)
    {
        const MATH_tdst_Vector col = CRK_st_Pos(CM_OBJ("mo_Column", c));
        float d2 = 0.0f;
        fn_GetFlatDistance2(self, &d2, &col, &hero);
        if (!(d2 < Near2))
            continue;
        const float z = hero.z + 1.0f;
        const float top = CM_FLOAT("mf_ColumnTop", c), bottom = CM_FLOAT("mf_ColumnBottom", c);
        int32_t taken = 0;
        for (uint32_t j = 0; j < Columns_C_Slots; j++)
        {
            // Side 1 is above the hero and 2 below. Slot 0 takes the side with more space and slot
            // 1 the other. With a column from 0 to 10 and z at 3, slot 0 goes to 5.5 and slot 1 to
            // 0.5. With z at 2 there is no room below, so slot 1 is blocked.
            int32_t side = std::fabs(top - z) < std::fabs(bottom - z) ? 2 : 1;
            if (side == taken)
                side = 3 - side;
            // The side is noted before the holder is checked, so a held node still uses up its
            // side and the other slot does not change places.
            taken = side;
            OBJ_tdst_GameObject* node = Node(v, j, c);
            // A held node must not move, because a creature is clinging to it or jumping toward
            // it.
            if (!node || Holder(v, j, c))
                continue;
            const bool room = side == 1 ? top - z > Gap : z - bottom > Gap;
            if (room)
                MoveNode(self, v, node, {col.x, col.y, side == 1 ? z + Gap : z - Gap});
            else if (!AI_OBJTestExtFlagsA(node, NodeBlocked))
                Block(self, v, node, 1);
        }
    }
    return AI_C_Code_CompiledEnd;
}
