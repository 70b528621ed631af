// Ordered sets whose nodes live inside the elements, and the free-run set
// built on them.
//
// All engine memory lies below 4 GB, so links are 32-bit addresses: a node is
// 20 bytes and a free run keeps both of its nodes in its first 40 bytes.
#pragma once

#include <cstdint>

// A node of an ordered set (a balanced search tree).
struct TreeNode
{
    uint32_t ul_Parent;
    uint32_t ul_Left;
    uint32_t ul_Right;
    uint32_t ul_Key;
    int8_t c_Balance;     // height of the right subtree minus that of the left one
    uint8_t uc_Direction; // 0 left child (or root), 1 right child
    uint8_t auc_Pad[2];
};
static_assert(sizeof(TreeNode) == 20);

// An ordered set of nodes by key. Equal keys are allowed: a node goes before
// the nodes equal to it, so the most recent of equals comes first.
class TreeSet
{
public:
    void Init();
    void Insert(TreeNode* node, uint32_t key);
    void Remove(TreeNode* node);

    TreeNode* First() const { return Node(m_ul_First); }
    TreeNode* Last() const { return Node(m_ul_Last); }
    uint32_t Count() const { return m_ul_Count; }
    bool Empty() const { return m_ul_Count == 0; }

    // First node whose key is at least key (null when none).
    TreeNode* LowerBound(uint32_t key) const;
    // First node whose key is above key.
    TreeNode* UpperBound(uint32_t key) const;
    // Last node whose key is below key.
    TreeNode* LastBelow(uint32_t key) const;

    static TreeNode* Next(const TreeNode* node);
    static TreeNode* Prev(const TreeNode* node);
    static TreeNode* Node(uint32_t address) { return reinterpret_cast<TreeNode*>(static_cast<uintptr_t>(address)); }
    static uint32_t Address(const TreeNode* node);

    // Checks links, order and balance; for tests.
    bool Check() const;
    // The node that stood at `old` now stands at `node` (its fields copied
    // there): the links to it follow. Its key and place stay.
    void Relocate(uint32_t old, TreeNode* node);

private:
    void SetChild(TreeNode* parent, int side, TreeNode* child);
    void Replace(TreeNode* parent, int side, TreeNode* child);
    TreeNode* RotateSingle(TreeNode* x, TreeNode* z, int side);
    TreeNode* RotateDouble(TreeNode* x, TreeNode* z, int side);

    uint32_t m_ul_Root;
    uint32_t m_ul_First;
    uint32_t m_ul_Last;
    uint32_t m_ul_Count;
};
static_assert(sizeof(TreeSet) == 16);

// The nodes a free run keeps at its start.
struct FreeRun
{
    TreeNode st_ByAddress; // key: the run's own address
    TreeNode st_ByLength;  // key: its length in units
};
static_assert(sizeof(FreeRun) == 40);

// Free space kept as runs in two ordered sets: by address and by length.
class FreeRunSet
{
public:
    enum : uint32_t
    {
        MinRunBytes = sizeof(FreeRun),
    };

    void Init(uint32_t unit);
    uint32_t GetUnit() const { return m_ul_Unit; }

    // Takes n units from the shortest run that fits (the caller checked that
    // Longest() >= n). A rest under 40 bytes goes along: *length receives the
    // units actually given. Returns the run's start.
    uint32_t Take(uint32_t n, uint32_t* length);
    // Takes n units from the start of the run that begins at start, when
    // there is one and it is long enough (same rule for the rest); returns
    // the units given, 0 when none.
    uint32_t TakeAt(uint32_t start, uint32_t n);
    // TakeAt for a caller that knows where the runs lie: the free run that
    // begins at start is found from its own nodes, without a search. The
    // nodes are checked (a run's address node holds its own address), so
    // that bytes that are no run give 0.
    uint32_t TakeAtKnown(uint32_t start, uint32_t n, uint32_t end);
    // Inserts a free run, merging it with free neighbours.
    void Insert(uint32_t start, uint32_t length);

    // Length in units of the longest run, 0 when none.
    uint32_t Longest() const;
    uint32_t Count() const { return m_st_ByAddress.Count(); }
    bool Empty() const { return m_st_ByAddress.Empty(); }

    // Runs in address order: FirstRun / NextRun return the run start (0 at the end).
    uint32_t FirstRun() const;
    static uint32_t NextRun(uint32_t run);
    static uint32_t RunLength(uint32_t run);

    bool Check() const;

private:
    static FreeRun* Run(uint32_t address) { return reinterpret_cast<FreeRun*>(static_cast<uintptr_t>(address)); }
    void RemoveRun(FreeRun* run);
    void AddRun(uint32_t start, uint32_t length);
    // Takes n of the `have` units at the start of a listed run; the rule for
    // a short rest as in Take. Returns the units given.
    uint32_t TakeFront(FreeRun* run, uint32_t have, uint32_t n);

    uint32_t m_ul_Unit;
    TreeSet m_st_ByAddress;
    TreeSet m_st_ByLength;
};
static_assert(sizeof(FreeRunSet) == 36);
