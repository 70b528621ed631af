// Intrusive AVL trees with 32-bit links, and the free-run set over them.
#include "FreeRunSet.h"

#include <cstddef>

#include "Ptr32.h"

namespace
{
// Being 0 and 1, the sides let 1 - side name the opposite one.
enum : int
{
    Left = 0,
    Right = 1,
};

inline uint32_t& Child(TreeNode* n, int side)
{
    return side == Left ? n->ul_Left : n->ul_Right;
}

inline TreeNode* ChildNode(const TreeNode* n, int side)
{
    return TreeSet::Node(side == Left ? n->ul_Left : n->ul_Right);
}
} // namespace

uint32_t TreeSet::Address(const TreeNode* node)
{
    return host::Addr32(node);
}

void TreeSet::Init()
{
    m_ul_Root = m_ul_First = m_ul_Last = m_ul_Count = 0;
}

TreeNode* TreeSet::Next(const TreeNode* node)
{
    if (node->ul_Right)
    {
        TreeNode* n = Node(node->ul_Right);
        while (n->ul_Left)
            n = Node(n->ul_Left);
        return n;
    }
    // Without a right subtree, the successor is the parent of the first node on the way up that is
    // a left child. Starting from the last node, the climb ends at the root and its parent link of
    // 0 gives null.
    while (node->ul_Parent && node->uc_Direction == Right)
        node = Node(node->ul_Parent);
    return Node(node->ul_Parent);
}

TreeNode* TreeSet::Prev(const TreeNode* node)
{
    if (node->ul_Left)
    {
        TreeNode* n = Node(node->ul_Left);
        while (n->ul_Right)
            n = Node(n->ul_Right);
        return n;
    }
    while (node->ul_Parent && node->uc_Direction == Left)
        node = Node(node->ul_Parent);
    return Node(node->ul_Parent);
}

// Going left on a match looks for an earlier one, so equal keys yield the first in order. With
// keys 2, 4, 4, 7, asking for 4 finds the first 4, 5 finds 7 and 8 gives null.
TreeNode* TreeSet::LowerBound(uint32_t key) const
{
    TreeNode* found = nullptr;
    for (TreeNode* n = Node(m_ul_Root); n;)
    {
        if (n->ul_Key >= key)
        {
            found = n;
            n = Node(n->ul_Left);
        }
        else
            n = Node(n->ul_Right);
    }
    return found;
}

TreeNode* TreeSet::UpperBound(uint32_t key) const
{
    TreeNode* found = nullptr;
    for (TreeNode* n = Node(m_ul_Root); n;)
    {
        if (n->ul_Key > key)
        {
            found = n;
            n = Node(n->ul_Left);
        }
        else
            n = Node(n->ul_Right);
    }
    return found;
}

TreeNode* TreeSet::LastBelow(uint32_t key) const
{
    TreeNode* found = nullptr;
    for (TreeNode* n = Node(m_ul_Root); n;)
    {
        if (n->ul_Key < key)
        {
            found = n;
            n = Node(n->ul_Right);
        }
        else
            n = Node(n->ul_Left);
    }
    return found;
}

// Repairs the links after a node's bytes were copied from address old to node. The tree keeps its
// shape and balance, and the old memory is not read: old serves for comparison alone.
void TreeSet::Relocate(uint32_t old, TreeNode* node)
{
    const uint32_t now = Address(node);
    if (node->ul_Parent)
        Child(Node(node->ul_Parent), node->uc_Direction) = now;
    else
        m_ul_Root = now;
    if (node->ul_Left)
        Node(node->ul_Left)->ul_Parent = now;
    if (node->ul_Right)
        Node(node->ul_Right)->ul_Parent = now;
    if (m_ul_First == old)
        m_ul_First = now;
    if (m_ul_Last == old)
        m_ul_Last = now;
}

void TreeSet::SetChild(TreeNode* parent, int side, TreeNode* child)
{
    Child(parent, side) = child ? Address(child) : 0;
    if (child)
    {
        child->ul_Parent = Address(parent);
        child->uc_Direction = static_cast<uint8_t>(side);
    }
}

// Puts child where a subtree hung from parent (null parent: the root).
void TreeSet::Replace(TreeNode* parent, int side, TreeNode* child)
{
    if (parent)
        SetChild(parent, side, child);
    else
    {
        m_ul_Root = child ? Address(child) : 0;
        if (child)
        {
            child->ul_Parent = 0;
            child->uc_Direction = Left;
        }
    }
}

// x is two levels heavier on side; z is its child on that side and is not
// heavy the other way. Returns the new subtree root (z).
TreeNode* TreeSet::RotateSingle(TreeNode* x, TreeNode* z, int side)
{
    const int other = 1 - side;
    const int sign = side == Right ? 1 : -1;
    // z's inner subtree sorts between x and z, so it fits on x's side. It must move before the
    // next call, which overwrites that link with x.
    SetChild(x, side, ChildNode(z, other));
    SetChild(z, other, x);
    // For side Right, let x's left subtree be h high and both subtrees of z h + 1. Afterwards x
    // holds h and h + 1, balance 1, and z holds h + 2 and h + 1, balance -1.
    if (z->c_Balance == 0)
    {
        // Only after a removal: the height stays.
        x->c_Balance = static_cast<int8_t>(sign);
        z->c_Balance = static_cast<int8_t>(-sign);
    }
    else
    {
        x->c_Balance = 0;
        z->c_Balance = 0;
    }
    return z;
}

// x is two levels heavier on side; z, its child on that side, is heavy the
// other way. Returns the new subtree root (z's inner child).
TreeNode* TreeSet::RotateDouble(TreeNode* x, TreeNode* z, int side)
{
    const int other = 1 - side;
    const int sign = side == Right ? 1 : -1;
    TreeNode* y = ChildNode(z, other);
    SetChild(z, other, ChildNode(y, side));
    SetChild(y, side, z);
    SetChild(x, side, ChildNode(y, other));
    SetChild(y, other, x);
    // y's subtrees were shared out, so its old balance decides the new ones. For side Right and y
    // at 1, they are h - 1 and h high: x gets the lower beside its own h and ends at -1, z gets h
    // beside h and ends at 0.
    if (y->c_Balance == 0)
    {
        x->c_Balance = 0;
        z->c_Balance = 0;
    }
    else if (y->c_Balance == sign)
    {
        x->c_Balance = static_cast<int8_t>(-sign);
        z->c_Balance = 0;
    }
    else
    {
        x->c_Balance = 0;
        z->c_Balance = static_cast<int8_t>(sign);
    }
    y->c_Balance = 0;
    return y;
}

void TreeSet::Insert(TreeNode* node, uint32_t key)
{
    node->ul_Key = key;
    node->ul_Left = node->ul_Right = 0;
    node->c_Balance = 0;

    TreeNode* first = First();
    TreeNode* last = Last();
    // An equal key becomes the new first, since it goes before its equals, but not the new last:
    // adding 4 to 2 and 4 leaves the old 4 last.
    if (!first || key <= first->ul_Key)
        m_ul_First = Address(node);
    if (!last || key > last->ul_Key)
        m_ul_Last = Address(node);
    ++m_ul_Count;

    if (!m_ul_Root)
    {
        Replace(nullptr, Left, node);
        return;
    }
    // A key goes before the keys equal to it.
    TreeNode* parent = Node(m_ul_Root);
    int side;
    for (;;)
    {
        side = key <= parent->ul_Key ? Left : Right;
        TreeNode* next = ChildNode(parent, side);
        if (!next)
            break;
        parent = next;
    }
    SetChild(parent, side, node);

    // Retrace: the subtree under parent on side grew by one level.
    TreeNode* z = node;
    for (TreeNode* x = parent; x; x = Node(x->ul_Parent))
    {
        const int zSide = z->uc_Direction;
        const int sign = zSide == Right ? 1 : -1;
        // x already leaned this way and is now two levels off. The rotation restores the height
        // from before the insertion, so nothing above needs a change.
        if (x->c_Balance == sign)
        {
            // Parent and side are read first because the rotation overwrites both in x.
            TreeNode* up = Node(x->ul_Parent);
            const int upSide = x->uc_Direction;
            TreeNode* n = z->c_Balance == -sign ? RotateDouble(x, z, zSide) : RotateSingle(x, z, zSide);
            Replace(up, upSide, n);
            return;
        }
        if (x->c_Balance == -sign)
        {
            x->c_Balance = 0;
            return;
        }
        x->c_Balance = static_cast<int8_t>(sign);
        z = x;
    }
}

// The node must be linked in this very set. Its key is left alone, which FreeRunSet::Insert
// depends on.
void TreeSet::Remove(TreeNode* node)
{
    // Next and Prev follow the node's links, so both ends are moved on before the tree changes.
    if (Address(node) == m_ul_First)
    {
        TreeNode* n = Next(node);
        m_ul_First = n ? Address(n) : 0;
    }
    if (Address(node) == m_ul_Last)
    {
        TreeNode* p = Prev(node);
        m_ul_Last = p ? Address(p) : 0;
    }
    --m_ul_Count;

    TreeNode* parent = Node(node->ul_Parent);
    const int nodeSide = node->uc_Direction;
    TreeNode* x; // where the retrace starts
    int side;    // the side of x that lost a level
    if (node->ul_Left && node->ul_Right)
    {
        // The successor takes the node's place.
        TreeNode* y = Node(node->ul_Right);
        while (y->ul_Left)
            y = Node(y->ul_Left);
        if (Node(y->ul_Parent) == node)
        {
            // y moves up with its right subtree, so its right side is a level lower.
            x = y;
            side = Right;
        }
        else
        {
            // y has no left child, so its right child can take its place; the missing level is
            // then on the left of y's former parent.
            x = Node(y->ul_Parent);
            side = Left;
            SetChild(x, Left, Node(y->ul_Right));
            SetChild(y, Right, Node(node->ul_Right));
        }
        SetChild(y, Left, Node(node->ul_Left));
        // y starts from the balance of the node it stands in for; the retrace then corrects it.
        y->c_Balance = node->c_Balance;
        Replace(parent, nodeSide, y);
    }
    else
    {
        TreeNode* child = Node(node->ul_Left ? node->ul_Left : node->ul_Right);
        Replace(parent, nodeSide, child);
        x = parent;
        side = nodeSide;
    }

    // Retrace: the subtree of x on side lost one level.
    while (x)
    {
        const int sign = side == Right ? 1 : -1;
        TreeNode* n;
        if (x->c_Balance == -sign)
        {
            // Now two levels heavier on the other side.
            const int other = 1 - side;
            TreeNode* z = ChildNode(x, other);
            const int8_t b = z->c_Balance;
            TreeNode* up = Node(x->ul_Parent);
            const int upSide = x->uc_Direction;
            n = b == sign ? RotateDouble(x, z, other) : RotateSingle(x, z, other);
            Replace(up, upSide, n);
            // An even z means the rotated subtree is as high as before the removal, so the
            // ancestors are unaffected.
            if (b == 0)
                return;
        }
        else if (x->c_Balance == 0)
        {
            x->c_Balance = static_cast<int8_t>(-sign);
            return;
        }
        else
        {
            x->c_Balance = 0;
            n = x;
        }
        side = n->uc_Direction;
        x = Node(n->ul_Parent);
    }
}

namespace
{
// Height of a subtree, or -1 when a link, order or balance is wrong.
int CheckSubtree(const TreeNode* n, const TreeNode* parent, uint32_t* count)
{
    if (!n)
        return 0;
    if (TreeSet::Node(n->ul_Parent) != parent)
        return -1;
    if (parent && (n->uc_Direction == Left) != (TreeSet::Node(parent->ul_Left) == n))
        return -1;
    const TreeNode* l = TreeSet::Node(n->ul_Left);
    const TreeNode* r = TreeSet::Node(n->ul_Right);
    if ((l && l->ul_Key > n->ul_Key) || (r && r->ul_Key < n->ul_Key))
        return -1;
    const int hl = CheckSubtree(l, n, count);
    const int hr = CheckSubtree(r, n, count);
    if (hl < 0 || hr < 0 || hr - hl != n->c_Balance || hr - hl > 1 || hl - hr > 1)
        return -1;
    ++*count;
    return 1 + (hl > hr ? hl : hr);
}
} // namespace

bool TreeSet::Check() const
{
    uint32_t count = 0;
    if (CheckSubtree(Node(m_ul_Root), nullptr, &count) < 0 || count != m_ul_Count)
        return false;
    // The walk along Next tests what the recursion does not: the first and last links, and the
    // order across whole subtrees.
    uint32_t walked = 0;
    const TreeNode* prev = nullptr;
    for (const TreeNode* n = First(); n; n = Next(n), ++walked)
    {
        if (prev && prev->ul_Key > n->ul_Key)
            return false;
        prev = n;
    }
    return walked == m_ul_Count && prev == Last();
}

// ---------------------------------------------------------------------------

void FreeRunSet::Init(uint32_t unit)
{
    // Starts are byte addresses; lengths count units of this many bytes.
    m_ul_Unit = unit;
    m_st_ByAddress.Init();
    m_st_ByLength.Init();
}

uint32_t FreeRunSet::Longest() const
{
    const TreeNode* last = m_st_ByLength.Last();
    return last ? last->ul_Key : 0;
}

void FreeRunSet::RemoveRun(FreeRun* run)
{
    m_st_ByAddress.Remove(&run->st_ByAddress);
    m_st_ByLength.Remove(&run->st_ByLength);
}

// The record is written into the free memory itself, at the start of the run, so that memory must
// be writable.
void FreeRunSet::AddRun(uint32_t start, uint32_t length)
{
    FreeRun* run = Run(start);
    m_st_ByAddress.Insert(&run->st_ByAddress, start);
    m_st_ByLength.Insert(&run->st_ByLength, length);
}

// Picks the shortest run that is long enough. One of at least n must exist, which AllocPages
// ensures through Longest or a new metapage. The length returned may exceed n.
uint32_t FreeRunSet::Take(uint32_t n, uint32_t* length)
{
    TreeNode* node = m_st_ByLength.LowerBound(n);
    FreeRun* run = reinterpret_cast<FreeRun*>(reinterpret_cast<uint8_t*>(node) - offsetof(FreeRun, st_ByLength));
    const uint32_t start = run->st_ByAddress.ul_Key;
    *length = TakeFront(run, node->ul_Key, n);
    return start;
}

uint32_t FreeRunSet::TakeFront(FreeRun* run, uint32_t have, uint32_t n)
{
    const uint32_t start = run->st_ByAddress.ul_Key;
    // have must be at least n, or the unsigned difference wraps. A leftover under MinRunBytes does
    // not become a run of its own: the caller gets it too, and learns so from the returned length.
    if (static_cast<uint64_t>(have - n) * m_ul_Unit < MinRunBytes)
    {
        RemoveRun(run);
        return have;
    }
    // The rest keeps its place by address (it still lies between the same
    // neighbours): its nodes move to its new start instead of leaving and
    // joining both sets. By length it moves only when it now sorts before
    // (or among) shorter runs; a run re-inserted goes before its equals.
    const uint32_t rest = start + n * m_ul_Unit;
    // Copied through a local because the new record overlaps the old one when n units are shorter
    // than a record.
    const FreeRun copy = *run;
    FreeRun* moved = Run(rest);
    *moved = copy;
    m_st_ByAddress.Relocate(start, &moved->st_ByAddress);
    moved->st_ByAddress.ul_Key = rest;
    m_st_ByLength.Relocate(start + offsetof(FreeRun, st_ByLength), &moved->st_ByLength);
    const TreeNode* prev = TreeSet::Prev(&moved->st_ByLength);
    // Only shorter runs before it can now be out of order. With lengths 4 and 10, taking 3 leaves
    // 7 and the key changes in place; taking 6 leaves 4, no longer above the other 4, so the node
    // is re-inserted.
    if (prev && prev->ul_Key >= have - n)
    {
        m_st_ByLength.Remove(&moved->st_ByLength);
        m_st_ByLength.Insert(&moved->st_ByLength, have - n);
    }
    else
        moved->st_ByLength.ul_Key = have - n;
    return n;
}

// Returns 0 when no run begins exactly at start or the run is shorter than n, otherwise the length
// really taken.
uint32_t FreeRunSet::TakeAt(uint32_t start, uint32_t n)
{
    TreeNode* node = m_st_ByAddress.LowerBound(start);
    if (!node || node->ul_Key != start)
        return 0;
    FreeRun* run = reinterpret_cast<FreeRun*>(reinterpret_cast<uint8_t*>(node) - offsetof(FreeRun, st_ByAddress));
    const uint32_t have = run->st_ByLength.ul_Key;
    return have < n ? 0 : TakeFront(run, have, n);
}

// Reads the record at start directly instead of searching the tree; the key and length found there
// must fit the range, or the result is 0.
uint32_t FreeRunSet::TakeAtKnown(uint32_t start, uint32_t n, uint32_t end)
{
    // Added in 64 bits so that a start near 4 GB cannot wrap. Passing this test also keeps end -
    // start below from wrapping.
    if (static_cast<uint64_t>(start) + MinRunBytes > end)
        return 0;
    FreeRun* run = Run(start);
    const uint32_t have = run->st_ByLength.ul_Key;
    if (run->st_ByAddress.ul_Key != start || static_cast<uint64_t>(have) * m_ul_Unit > end - start)
        return 0;
    return have < n ? 0 : TakeFront(run, have, n);
}

void FreeRunSet::Insert(uint32_t start, uint32_t length)
{
    TreeNode* before = m_st_ByAddress.LastBelow(start);
    TreeNode* after = m_st_ByAddress.UpperBound(start);
    if (before)
    {
        FreeRun* b = reinterpret_cast<FreeRun*>(before);
        const uint32_t bLength = b->st_ByLength.ul_Key;
        // With a unit of 4096, a run of 2 at 0x10000 ends at 0x12000; adding 1 unit there gives
        // one run of 3 at 0x10000.
        if (before->ul_Key + bLength * m_ul_Unit == start)
        {
            RemoveRun(b);
            start = before->ul_Key;
            length += bLength;
        }
    }
    // Joining the run before did not move the end, so this test holds either way and one call can
    // turn three runs into one.
    if (after && after->ul_Key == start + length * m_ul_Unit)
    {
        FreeRun* a = reinterpret_cast<FreeRun*>(after);
        length += a->st_ByLength.ul_Key;
        RemoveRun(a);
    }
    AddRun(start, length);
}

// 0 marks the end of an enumeration, so no run may start at address 0.
uint32_t FreeRunSet::FirstRun() const
{
    const TreeNode* n = m_st_ByAddress.First();
    return n ? n->ul_Key : 0;
}

uint32_t FreeRunSet::NextRun(uint32_t run)
{
    const TreeNode* n = TreeSet::Next(&Run(run)->st_ByAddress);
    return n ? n->ul_Key : 0;
}

uint32_t FreeRunSet::RunLength(uint32_t run)
{
    return Run(run)->st_ByLength.ul_Key;
}

bool FreeRunSet::Check() const
{
    if (!m_st_ByAddress.Check() || !m_st_ByLength.Check() || m_st_ByAddress.Count() != m_st_ByLength.Count())
        return false;
    // Runs never touch: touching runs would have been merged.
    uint64_t prevEnd = 0;
    for (uint32_t r = FirstRun(); r; r = NextRun(r))
    {
        // A start equal to the previous end fails as well; prevEnd is 0 only before the first run.
        if (r <= prevEnd && prevEnd)
            return false;
        prevEnd = r + static_cast<uint64_t>(RunLength(r)) * m_ul_Unit;
    }
    return true;
}
