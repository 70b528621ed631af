// Factory record built-ins on objects with script instances: shared keys,
// attaching saved records, commits, the slot limit and the flags.
#include "AIalloc.h"
#include "AIfactory.h"
#include "AIfunctions_fact.h"
#include "BuiltinObjectSupport.h"

namespace
{
using namespace bt;

class BuiltinFactory : public ObjectTest
{
protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        AI_FactoryClearAll();
    }
    void TearDown() override
    {
        AI_FactoryClearAll();
        // The instances are this test's, not the objects'.
        for (OBJ_tdst_GameObject* o : m_Objects)
            o->pst_Extended->pst_Ai = nullptr;
        for (AI_tdst_Instance* i : m_Instances)
            AI_Free(i);
        ObjectTest::TearDown();
    }
    OBJ_tdst_GameObject* Scripted()
    {
        OBJ_tdst_GameObject* o = MakeInWorld(OBJ_C_IdentityFlag_AI);
        m_Instances.push_back(AI_New<AI_tdst_Instance>());
        o->pst_Extended->pst_Ai = m_Instances.back();
        return o;
    }
    std::vector<AI_tdst_Instance*> m_Instances;
};

TEST_F(BuiltinFactory, TwoObjectsOnOneKeyShareTheRecord)
{
    OBJ_tdst_GameObject* a = Scripted();
    OBJ_tdst_GameObject* b = Scripted();
    Call(a, 16007, {Int(0x77)});
    EXPECT_EQ(AI_FACTAttachOrCreate(b, 0x77), 1);
    Call(a, 16000, Vec(1, 2, 3));
    EXPECT_EQ(Get(b, 16006, {Int(0x108)}).Int(), 1); // only the low byte counts
    EXPECT_EQ(Get(b, 16006, {Int(0x100)}).Int(), 0);
    EXPECT_VEC_NEAR(Get(b, 16003).Vector(), 1, 2, 3, 0);
    Call(b, 16013, {Int(4), Float(2.5f)});
    EXPECT_EQ(Get(a, 16014, {Int(4)}).Float(), 2.5f);
    // Offset 6 is the integer's word, without its flag.
    Call(a, 16011, {Int(6), Int(41)});
    EXPECT_EQ(Get(b, 16012, {Int(6)}).Int(), 41);
    EXPECT_EQ(AI_FACTTestFlags(b, 0x20), 0);
    Call(b, 16002, {Int(42)});
    EXPECT_EQ(AI_FACTTestFlags(a, 0x20), 1);
    EXPECT_EQ(Get(a, 16005).Int(), 42);
    // Without a script instance there is no record.
    EXPECT_EQ(AI_FACTTestFlags(MakeInWorld(), 0xFF), 0);
}

TEST_F(BuiltinFactory, AttachSavedFindsOnlyLiveOrCommittedKeys)
{
    OBJ_tdst_GameObject* o = Scripted();
    EXPECT_EQ(Get(o, 16009, {Int(0x55)}).Int(), 0);
    EXPECT_EQ(o->pst_Extended->pst_Ai->pst_FactoryData.Get(), nullptr);
    EXPECT_EQ(AI_FACTAttachOrCreate(o, 0x55), 0);
    AI_FACTSetSight(o, std::array<MATH_tdst_Vector, 1>{{{0, 1, 0}}}.data());
    AI_FACTSetValue(o, 0, 9);
    // Commit-all forgets the live records and detaches the world's instances.
    Call(o, 16010, {});
    EXPECT_EQ(o->pst_Extended->pst_Ai->pst_FactoryData.Get(), nullptr);
    EXPECT_EQ(AI_FactoryRecordCount(), 0u);
    EXPECT_EQ(AI_FACTAttachSaved(o, 0x55), 1);
    EXPECT_EQ(AI_FACTGetValue(o, 0), 9);
    EXPECT_EQ(AI_FACTTestFlags(o, 0x02), 1);
    EXPECT_EQ(AI_FACTTestFlags(o, 0x10), 1);
    // A reset forgets the slots too.
    Call(o, 16008, {});
    EXPECT_EQ(AI_FACTAttachSaved(o, 0x55), 0);
    EXPECT_EQ(AI_gul_FactorySavedCount, 0u);
}

TEST_F(BuiltinFactory, CommitOfOneRecordAndTheThousandAndFirstKey)
{
    OBJ_tdst_GameObject* o = Scripted();
    for (uint32_t k = 1; k <= AI_C_FactoryMaxSlots; ++k)
        AI_FACTAttachOrCreate(o, k);
    EXPECT_EQ(AI_gul_FactorySavedCount, AI_C_FactoryMaxSlots);
    AI_FACTAttachOrCreate(o, 5000);
    AI_FACTSetInteger(o, 3);
    EXPECT_EQ(o->pst_Extended->pst_Ai->pst_FactoryData->pst_Slot.Get(), nullptr);
    Call(o, 16016, {}); // flagged only
    EXPECT_EQ(AI_FACTTestFlags(o, 0x02), 1);
    EXPECT_EQ(AI_FACTGetInteger(o), 3);
    // A record with a slot: its words and the key go into the slot.
    AI_FACTAttachOrCreate(o, 7);
    AI_FACTSetInteger(o, 70);
    Call(o, 16016, {});
    const AI_tdst_FactorySlot& slot = AI_SaveBuffer.ast_Slots[6];
    EXPECT_EQ(slot.ul_Key, 7u);
    EXPECT_EQ(slot.aul_Words[6], 70u);
    EXPECT_EQ(slot.uc_Flag, AI_C_Factory_Committed | AI_C_Factory_Integer);
    Call(o, 16015, {});
    EXPECT_EQ(AI_gul_FactorySavedCount, 0u);
}

TEST_F(BuiltinFactory, ReadsBeforeTheirSetAreFatal)
{
    OBJ_tdst_GameObject* o = Scripted();
    EXPECT_THROW(AI_FACTSetInteger(o, 1), FatalError);
    AI_FACTAttachOrCreate(o, 0x99);
    EXPECT_THROW(Get(o, 16003), FatalError);
    AI_ResetContext();
    EXPECT_THROW(AI_FACTGetValue(o, 7), FatalError);
}
} // namespace
