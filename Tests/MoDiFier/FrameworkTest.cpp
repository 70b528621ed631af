// The modifier list, the type table and the passes, seen through recording
// rows put in place of real types.
#include <memory>
#include <string>

#include "LOAcursor.h"
#include "MdfTestSupport.h"
#include "OBJstruct.h"
#include "OBJtables.h"
#include "WORlists.h"

namespace
{
// What the recording rows saw, in call order.
std::string g_log;

// Instance data of the recording rows. The id tells instances apart in the log: 0 for one created
// without a source, the word from its block once loaded, and the source's id plus 100 for a copy.
struct Probe
{
    uint32_t ul_Id;
};

// An entry is the hook's name, the id and a space, as in "apply1 ", so a whole run compares as one
// string. An instance without data is logged as 999.
void Note(const char* what, const MDF_tdst_Modifier* m)
{
    g_log += what;
    g_log += std::to_string(m->p_Data ? static_cast<Probe*>(m->p_Data)->ul_Id : 999u);
    g_log += ' ';
}

void ProbeCreate(OBJ_tdst_GameObject*, MDF_tdst_Modifier* m, const void* source)
{
    auto* p = static_cast<Probe*>(::operator new(sizeof(Probe)));
    p->ul_Id = source ? static_cast<const Probe*>(source)->ul_Id + 100 : 0;
    m->p_Data = p;
}
void ProbeDestroy(MDF_tdst_Modifier* m)
{
    // Logged before the delete, because the entry reads the id from the data.
    Note("destroy", m);
    ::operator delete(m->p_Data);
}
void ProbeApply(MDF_tdst_Modifier* m, void*)
{
    Note("apply", m);
}
void ProbeUnapply(MDF_tdst_Modifier* m, void*)
{
    Note("unapply", m);
}
void ProbeReinit(MDF_tdst_Modifier* m)
{
    Note("reinit", m);
}
// The block: one word, the probe's id.
uint32_t ProbeLoad(MDF_tdst_Modifier* m, LOA_tdst_Cursor* c)
{
    // Create has to run before Load, since the data written here is what ProbeCreate allocated.
    static_cast<Probe*>(m->p_Data)->ul_Id = LOA_Cursor_Long(c);
    return 4;
}

// Makes a type row record what happens to its instances; its Create sets
// the pass bits.
void UseProbe(uint32_t type, uint32_t passBits)
{
    // The Create hook is a plain function pointer, so its lambda can't capture passBits. The bits
    // wait in a static array and are found by the instance's type, which must therefore be set
    // before Create is called.
    static uint32_t s_passBits[MDF_C_NumTypes];
    s_passBits[type] = passBits;
    MDF_tdst_ModifierType& row = MDF_gast_ModifierTypes[type];
    row.pfn_Destroy = ProbeDestroy;
    row.pfn_Apply = ProbeApply;
    row.pfn_Unapply = ProbeUnapply;
    row.pfn_Load = ProbeLoad;
    row.pfn_Reinit = ProbeReinit;
    row.pfn_Create = [](OBJ_tdst_GameObject* o, MDF_tdst_Modifier* m, const void* source)
    {
        ProbeCreate(o, m, source);
        m->ul_Flags |= s_passBits[m->pst_Type->ul_Type];
    };
}

fix::ModifierRecord Rec(uint32_t type, uint32_t flags, uint32_t id)
{
    return {type, flags, Words({id})};
}

std::vector<uint32_t> Ids(const std::vector<MDF_tdst_Modifier*>& list)
{
    std::vector<uint32_t> r;
    for (const MDF_tdst_Modifier* m : list)
        r.push_back(static_cast<Probe*>(m->p_Data)->ul_Id);
    return r;
}

// Gives a probe row to four ways a modifier can run: type 1 has no pass bit and runs with the
// draw, 5 in the display pass, 8 in the world bracket and 20 in the world frame. The tests choose
// a type to choose a pass.
class FrameworkTest : public ModifierTest
{
protected:
    void SetUp() override
    {
        ModifierTest::SetUp();
        g_log.clear();
        UseProbe(1, 0);
        UseProbe(5, MDF_C_Flag_DisplayPass);
        UseProbe(8, MDF_C_Flag_WorldBracket);
        UseProbe(20, MDF_C_Flag_WorldFrame);
    }
};
} // namespace

TEST_F(FrameworkTest, ListLoadsInOrderLinkedBothWaysAndKeepsOnlyTheDisabledFileBit)
{
    OBJ_tdst_GameObject* o = MakeHost();
    // The first record sets all flag bits, and 0x2000001 is the disabled bit plus one other; only
    // 0x2000000 may survive. Pass bits come from the type's Create, not from the file.
    const auto bytes = fix::ModifierList({Rec(1, 0xFFFFFFFF, 11), Rec(5, 0, 12), Rec(20, 0x2000001, 13)});
    EXPECT_EQ(Load(o, bytes), bytes.size() - 4); // the end word is not counted
    EXPECT_EQ(m_consumed, bytes.size() - 4);     // and is left for the object reader
    const auto list = List(o);
    ASSERT_EQ(Ids(list), (std::vector<uint32_t>{11, 12, 13}));
    EXPECT_EQ(list[0]->pst_Prev, nullptr);
    EXPECT_EQ(list[1]->pst_Prev, list[0]);
    EXPECT_EQ(list[2]->pst_Prev, list[1]);
    EXPECT_EQ(list[0]->ul_Flags, MDF_C_Flag_Disabled);
    EXPECT_EQ(list[1]->ul_Flags, MDF_C_Flag_DisplayPass);
    EXPECT_EQ(list[2]->ul_Flags, MDF_C_Flag_WorldFrame | MDF_C_Flag_Disabled);
    EXPECT_EQ(list[2]->pst_Owner, o);
    EXPECT_EQ(MDF_ul_ListFlags(list[0]), MDF_C_Flag_Disabled | MDF_C_Flag_DisplayPass | MDF_C_Flag_WorldFrame);
}

TEST_F(FrameworkTest, SingleRecordModeReadsOneRecord)
{
    OBJ_tdst_GameObject* o = MakeHost();
    // The last argument 0 stops after one record: 8 bytes of header and a 4-byte block make 12.
    EXPECT_EQ(Load(o, fix::ModifierList({Rec(1, 0, 1), Rec(1, 0, 2)}), 0), 12u);
    EXPECT_EQ(Ids(List(o)), (std::vector<uint32_t>{1}));
}

TEST_F(FrameworkTest, ListsOfBothByteOrdersReadAlike)
{
    OBJ_tdst_GameObject* o = MakeHost();
    fix::ByteWriter block(true);
    block.U32(77);
    // The reader takes its byte order from this global, so it is put back right after the load;
    // left set, later little-endian lists would be misread. Unswapped, the flags word 0x02000000
    // would read as 0x2 and lose the disabled bit.
    LOA_gb_BigEndian = true;
    Load(o, fix::ModifierList({{5, 0x02000000, block.TakeBuffer()}}, true));
    LOA_gb_BigEndian = false;
    const auto list = List(o);
    ASSERT_EQ(Ids(list), (std::vector<uint32_t>{77}));
    EXPECT_EQ(list[0]->ul_Flags, MDF_C_Flag_DisplayPass | MDF_C_Flag_Disabled);
}

TEST_F(FrameworkTest, BadRecordsAreRefusedAndTheCursorEndsAtTheEnd)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        size_t kept;
    };
    std::vector<uint8_t> truncated = fix::ModifierRecords({Rec(1, 0, 1)});
    // A full header (type 1, flags 0) but two of the block's four bytes, so the instance exists by
    // the time the read falls short.
    truncated.insert(truncated.end(), {1, 0, 0, 0, 0, 0, 0, 0, 9, 9}); // a block cut short
    std::vector<uint8_t> noEnd = fix::ModifierRecords({Rec(1, 0, 1)});
    // The last member counts the good records read before the failure: they stay in the list,
    // although the load as a whole returns 0.
    const Case cases[] = {
        {"type 37", fix::ModifierList({Rec(1, 0, 1), Rec(37, 0, 2)}), 1},
        {"type -2", fix::ModifierList({Rec(0xFFFFFFFE, 0, 2)}), 0},
        {"block cut short", truncated, 1},
        {"no end word", noEnd, 1},
        {"header cut short", {1, 0, 0}, 0},
        {"refused block", fix::ModifierList({Rec(30, 0, 0)}), 0},
    };
    // A loader refuses its block by marking the cursor short, which fails the list just as running
    // out of bytes does.
    MDF_gast_ModifierTypes[30].pfn_Load = [](MDF_tdst_Modifier*, LOA_tdst_Cursor* c)
    {
        c->b_Short = true;
        return 0u;
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        OBJ_tdst_GameObject* o = MakeHost();
        g_log.clear();
        EXPECT_EQ(Load(o, c.bytes), 0u);
        EXPECT_EQ(m_consumed, c.bytes.size());
        EXPECT_EQ(List(o).size(), c.kept);
        // The instance of a cut block is destroyed, not leaked.
        EXPECT_EQ(g_log, c.bytes == truncated ? "destroy0 " : "");
    }
}

TEST_F(FrameworkTest, PassesApplyTheirOwnInstancesAndNeverDisabledOnes)
{
    OBJ_tdst_GameObject* o = MakeHost();
    // Ids 1 to 4 cover the four passes; 5 to 8 repeat the same types with the disabled bit, so a
    // pass that ignored it would log a second entry.
    Load(o, fix::ModifierList({Rec(1, 0, 1), Rec(5, 0, 2), Rec(8, 0, 3), Rec(20, 0, 4), Rec(1, 0x2000000, 5),
                               Rec(5, 0x2000000, 6), Rec(8, 0x2000000, 7), Rec(20, 0x2000000, 8)}));
    const struct
    {
        void (*run)(OBJ_tdst_GameObject*);
        const char* log;
    } passes[] = {
        {MDF_ApplyDrawModifiers, "apply1 "},
        {MDF_UnapplyDrawModifiers, "unapply1 "},
        {[](OBJ_tdst_GameObject* x) { MDF_ApplyPass(x, MDF_C_Flag_DisplayPass); }, "apply2 "},
        {MDF_UnapplyDisplayPass, "unapply2 "},
        {MDF_WorldBracketApply, "apply3 "},
        {MDF_WorldBracketUnapply, "unapply3 "},
        {[](OBJ_tdst_GameObject* x) { MDF_ApplyPass(x, MDF_C_Flag_WorldFrame); }, "apply4 "},
    };
    for (const auto& p : passes)
    {
        g_log.clear();
        p.run(o);
        EXPECT_EQ(g_log, p.log);
    }
}

TEST_F(FrameworkTest, WorldFramePassSkipsCulledObjects)
{
    OBJ_tdst_GameObject* a = MakeHost();
    OBJ_tdst_GameObject* b = MakeHost();
    Load(a, fix::ModifierList({Rec(20, 0, 1)}));
    Load(b, fix::ModifierList({Rec(20, 0, 2)}));
    // Both objects join the table the pass walks, so the flag alone keeps b out; otherwise the log
    // would be "apply1 apply2 ".
    b->ul_StatusFlags |= OBJ_C_StatusFlag_Culled;
    for (OBJ_tdst_GameObject* o : {a, b})
        OBJ_TableJoin(&m_world->st_ModifierTableB, o);
    g_log.clear();
    MDF_WorldFramePass(m_world);
    EXPECT_EQ(g_log, "apply1 ");
}

TEST_F(FrameworkTest, CopyDestroysTheOldInstancesFirstAndKeepsOrder)
{
    OBJ_tdst_GameObject* src = MakeHost();
    OBJ_tdst_GameObject* dst = MakeHost();
    Load(src, fix::ModifierList({Rec(5, 0, 1), Rec(1, 0x2000000, 2), Rec(20, 0, 3)}));
    Load(dst, fix::ModifierList({Rec(8, 0, 7)}));
    // Disabled (from the file), paused and grouped: none of it is copied.
    GRP_tdst_Group group{};
    List(src)[1]->ul_Flags |= MDF_C_Flag_Paused;
    List(src)[1]->pst_Group = &group;
    g_log.clear();
    MDF_CopyModifierList(dst, src);
    EXPECT_EQ(g_log, "destroy7 ");
    const auto copy = List(dst);
    EXPECT_EQ(Ids(copy), (std::vector<uint32_t>{101, 102, 103}));
    EXPECT_EQ(copy[1]->ul_Flags & (MDF_C_Flag_Disabled | MDF_C_Flag_Paused), 0u);
    EXPECT_EQ(copy[1]->ul_Flags, List(src)[1]->ul_Flags & ~(MDF_C_Flag_Disabled | MDF_C_Flag_Paused))
        << "the pass bits its type gives";
    EXPECT_EQ(copy[1]->pst_Group, nullptr);
    EXPECT_EQ(copy[2]->pst_Prev, copy[1]);
    EXPECT_EQ(copy[0]->pst_Owner, dst);
    EXPECT_EQ(Ids(List(src)), (std::vector<uint32_t>{1, 2, 3}));

    // A record copied whole shares the source's head: those instances stay.
    OBJ_tdst_GameObject* fresh = MakeHost();
    // Both objects now have the same head, so destroying the old list would free the very
    // instances being copied. The copy has to replace the pointer without destroying, and the log
    // stays empty.
    fresh->pst_Extended->pst_Modifiers = src->pst_Extended->pst_Modifiers;
    g_log.clear();
    MDF_CopyModifierList(fresh, src);
    EXPECT_EQ(g_log, "");
    EXPECT_EQ(Ids(List(fresh)), (std::vector<uint32_t>{101, 102, 103}));
}

TEST_F(FrameworkTest, FindByOrdinalAndById)
{
    OBJ_tdst_GameObject* o = MakeHost();
    Load(o, fix::ModifierList({Rec(5, 0, 1), Rec(1, 0, 2), Rec(5, 0, 3)}));
    const auto list = List(o);
    EXPECT_EQ(MDF_FindModifier(o, 5, MDF_C_Find_ByOrdinal, 0), list[0]);
    // Ordinals count from 0 among instances of the asked type only: the type 1 record is passed
    // over, so 1 finds the third in the list.
    EXPECT_EQ(MDF_FindModifier(o, 5, MDF_C_Find_ByOrdinal, 1), list[2]);
    EXPECT_EQ(MDF_FindModifier(o, 5, MDF_C_Find_ByOrdinal, 2), nullptr);
    EXPECT_EQ(MDF_FindModifier(o, 37, MDF_C_Find_ByOrdinal, 0), nullptr);
    EXPECT_TRUE(MDF_b_HasModifierType(o, 1));
    EXPECT_FALSE(MDF_b_HasModifierType(o, 20));
    EXPECT_EQ(MDF_FindModifier(o, 23, MDF_C_Find_ById, 1), nullptr);
    try
    {
        MDF_FindModifier(o, 5, MDF_C_Find_ById, 1);
        ADD_FAILURE() << "no fatal error";
    }
    catch (const FatalError& e)
    {
        EXPECT_EQ(e.Message, "Modifier Type is Not Implemented for multiple instance");
    }
}

TEST_F(FrameworkTest, PauseResumeReinitAndGroup)
{
    OBJ_tdst_GameObject* o = MakeHost();
    Load(o, fix::ModifierList({Rec(5, 0, 1), Rec(1, 0, 2)}));
    MDF_PauseAll(o, 1);
    for (const MDF_tdst_Modifier* m : List(o))
        EXPECT_TRUE(m->ul_Flags & MDF_C_Flag_Paused);
    MDF_ResumeAll(o, 0);
    for (const MDF_tdst_Modifier* m : List(o))
        EXPECT_FALSE(m->ul_Flags & MDF_C_Flag_Paused);

    // A row may lack Reinit: the type 1 instance must then be passed over, not called through
    // null, which leaves only id 1 (type 5) in the log.
    MDF_gast_ModifierTypes[1].pfn_Reinit = nullptr;
    g_log.clear();
    MDF_ReinitAll(o);
    EXPECT_EQ(g_log, "reinit1 ");

    // The lookup falls back in order: the modifier's own group, then its owner's, then null.
    MDF_tdst_Modifier* m = List(o)[0];
    EXPECT_EQ(MDF_GetGroup(m), nullptr);
    auto own = std::make_unique<GRP_tdst_Group>(), ownerGroup = std::make_unique<GRP_tdst_Group>();
    o->pst_Extended->pst_Group = ownerGroup.get();
    EXPECT_EQ(MDF_GetGroup(m), ownerGroup.get());
    m->pst_Group = own.get();
    EXPECT_EQ(MDF_GetGroup(m), own.get());
    o->pst_Extended->pst_Group = nullptr;
}

TEST_F(FrameworkTest, TableHasEveryRowAndNothingPastIt)
{
    // Set-up put probes in four rows; filling the table again makes the checks see the real ones.
    MDF_InitModifierTypes();
    for (uint32_t t = 0; t < MDF_C_NumTypes; t++)
    {
        SCOPED_TRACE(t);
        const MDF_tdst_ModifierType* row = MDF_pst_TypeRow(t);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->ul_Type, t);
        EXPECT_NE(row->pfn_Create, nullptr);
        EXPECT_NE(row->pfn_Destroy, nullptr);
        EXPECT_NE(row->pfn_Apply, nullptr);
        EXPECT_NE(row->pfn_Load, nullptr);
    }
    // The index is unsigned, so a -1 arrives as 0xFFFFFFFF and is out of range just like 37.
    EXPECT_EQ(MDF_pst_TypeRow(37), nullptr);
    EXPECT_EQ(MDF_pst_TypeRow(0xFFFFFFFF), nullptr);
    // The owner is null as well, so an unknown type has to be turned away before the owner is
    // used.
    EXPECT_EQ(MDF_CreateModifier(nullptr, 37, nullptr), nullptr);
}

TEST_F(FrameworkTest, SetGroupOnObjectsPointsEveryModifierOfTheObjectAndTheMembers)
{
    OBJ_tdst_GameObject* o = MakeHost();
    OBJ_tdst_GameObject* member = MakeHost();
    OBJ_tdst_GameObject* outsider = MakeHost();
    for (OBJ_tdst_GameObject* x : {o, member, outsider})
        Load(x, fix::ModifierList({Rec(1, 0, 1), Rec(5, 0, 2)}));
    // The object itself isn't a member, yet its modifiers get the group too; the outsider's have
    // to stay without one.
    GRP_tdst_Group* group = MakeGroup({member});
    MDF_SetGroupOnObjects(o, group);
    for (OBJ_tdst_GameObject* x : {o, member})
        for (const MDF_tdst_Modifier* m : List(x))
            EXPECT_EQ(m->pst_Group, group);
    EXPECT_EQ(List(outsider)[0]->pst_Group, nullptr);
}
