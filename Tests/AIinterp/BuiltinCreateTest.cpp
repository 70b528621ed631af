// Object creation, destruction and reset built-ins: copies placed and given
// their world, destruction of copies and of loaded objects, the frame's list
// of destroyed objects and the guard inside sub-functions.
#include "AIdynfunc.h"
#include "AIfunctions_objcreate.h"
#include "AImain.h"
#include "BuiltinObjectSupport.h"
#include "OBJtables.h"
#include "WORreset.h"

namespace
{
using namespace bt;

class BuiltinCreate : public ObjectTest
{
protected:
    // The list of destroyed objects and the stack level are global and would carry over into the
    // next test.
    void TearDown() override
    {
        AI_ClearObjectFrameState();
        AI_gi_FunctionStackLevel = 0;
        ObjectTest::TearDown();
    }
    // Searches by the object's 32-bit address, so the question can still be put after the object
    // was destroyed.
    bool InTable(const OBJ_tdst_GameObject* o) const
    {
        return TAB_PairTable_Find(&m_World->st_AllWorldObjects, host::Addr32(o)) != nullptr;
    }
};

TEST_F(BuiltinCreate, CopyStandsAtThePositionInTheReferencesWorld)
{
    OBJ_tdst_GameObject* source = MakeInWorld();
    Place(source, {1, 2, 3});
    OBJ_tdst_GameObject* ref = MakeInWorld();
    // The target is the object to copy; the reference only supplies the world. The new object
    // comes back as a 32-bit address in an integer and has to be converted before use.
    const uint32_t w = static_cast<uint32_t>(Get(source, 8103, Join({Vec(5, 6, 7), Obj(ref)})).Int());
    OBJ_tdst_GameObject* copy = host::FromAddr32<OBJ_tdst_GameObject>(w);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->ul_IdentityFlags & OBJ_C_IdentityFlag_Generated);
    EXPECT_VEC_NEAR(OBJ_pst_GetGlobalMatrix(copy)->st_T, 5, 6, 7, 1e-6);
    EXPECT_EQ(copy->pst_World.Get(), m_World);
    EXPECT_TRUE(InTable(copy));
    EXPECT_VEC_NEAR(OBJ_pst_GetGlobalMatrix(source)->st_T, 1, 2, 3, 1e-6);
    // Destroyed by another object: freed, out of the tables, on the list.
    OBJ_tdst_GameObject* other = MakeInWorld();
    // The running object must be a different one here, since an object that destroys itself gets
    // the halt code instead.
    AI_gpst_CurrentGameObject = other;
    EXPECT_EQ(AI_OBJDestroy(copy), AI_C_Code_CompiledEnd);
    EXPECT_FALSE(InTable(copy));
    // Only the address may be used from here on; the copy's fields are gone.
    EXPECT_EQ(AI_OBJIsDestroyed(copy), 1);
}

TEST_F(BuiltinCreate, DestroyedLoadedObjectComesBackAtTheReset)
{
    OBJ_tdst_GameObject* o = MakeInWorld();
    o->ul_StatusFlags |= OBJ_C_StatusFlag_Present;
    OBJ_Activate(o, m_World);
    ASSERT_TRUE(o->ul_StatusFlags & OBJ_C_StatusFlag_Active);
    AI_gpst_CurrentGameObject = o;
    // Destroying itself ends the tracks for this frame: code 6.
    AI_gpst_TargetGameObject = o;
    const uint32_t code = RunNodes({{Builtin(8113)}});
    EXPECT_EQ(code, static_cast<uint32_t>(AI_C_Code_Halt));
    EXPECT_TRUE(o->ul_StatusFlags & OBJ_C_StatusFlag_Hidden);
    EXPECT_TRUE(o->ul_StatusFlags & OBJ_C_StatusFlag_Deactivated);
    EXPECT_FALSE(o->ul_StatusFlags & OBJ_C_StatusFlag_Active);
    // Unlike a generated copy, a loaded object is only hidden and deactivated. It keeps its place
    // in the world's table, which is what lets the reset bring it back.
    EXPECT_TRUE(InTable(o));
    EXPECT_EQ(Get(nullptr, 8179, Obj(o)).Int(), 1);
    // The end of the game update empties the list.
    AI_ClearObjectFrameState();
    EXPECT_EQ(AI_OBJIsDestroyed(o), 0);
    // The reset clears both flags even though the frame's list was emptied before it.
    WOR_ResetWorld(m_World, 0);
    EXPECT_FALSE(o->ul_StatusFlags & (OBJ_C_StatusFlag_Hidden | OBJ_C_StatusFlag_Deactivated));
}

TEST_F(BuiltinCreate, OnlyTwoHundredDestructionsAFrameAreListed)
{
    std::vector<OBJ_tdst_GameObject*> objects;
    // The bound is inclusive and makes one object more than the list holds: with a limit of 200,
    // indices 0 to 199 are listed and 200 is not.
    for (uint32_t i = 0; i <= AI_C_MaxDestroyed; ++i)
        objects.push_back(MakeInWorld());
    for (OBJ_tdst_GameObject* o : objects)
        AI_OBJDestroy(o);
    EXPECT_EQ(AI_OBJIsDestroyed(objects[AI_C_MaxDestroyed - 1]), 1);
    EXPECT_EQ(AI_OBJIsDestroyed(objects[AI_C_MaxDestroyed]), 0);
    // A full list costs only the entry; the destruction itself still takes place.
    EXPECT_TRUE(objects[AI_C_MaxDestroyed]->ul_StatusFlags & OBJ_C_StatusFlag_Deactivated);
}

TEST_F(BuiltinCreate, DestroyingItselfInsideASubFunctionIsFatal)
{
    OBJ_tdst_GameObject* me = MakeInWorld();
    OBJ_tdst_GameObject* other = MakeInWorld();
    AI_gpst_CurrentGameObject = me;
    // A level above zero is how the guard recognises a sub-function. It fires only if the target
    // is also the running object.
    AI_gi_FunctionStackLevel = 1;
    // Another object is allowed.
    AI_gpst_TargetGameObject = other;
    EXPECT_NE(RunNodes({{Builtin(8113)}}), static_cast<uint32_t>(AI_C_Code_Halt));
    EXPECT_TRUE(other->ul_StatusFlags & OBJ_C_StatusFlag_Deactivated);
    try
    {
        AI_gpst_TargetGameObject = me;
        RunNodes({{Builtin(8113)}});
        // Reached only if the call returns, so a missing error fails the test instead of passing
        // unnoticed.
        ADD_FAILURE() << "no fatal error";
    }
    catch (const FatalError& e)
    {
        // The text is compared word for word, its grammar included.
        EXPECT_EQ(e.Message, "The function [OBJ_Destroy] cannot be use inside a function");
        EXPECT_EQ(e.Expression, "AI_gi_FunctionStackLevel == 0 || pst_GO != AI_gpst_CurrentGameObject");
    }
    // The guard comes before any change, so the object is left as it was.
    EXPECT_FALSE(me->ul_StatusFlags & OBJ_C_StatusFlag_Deactivated);
}

TEST_F(BuiltinCreate, DiscardTwoTakesItsValuesAndResetsTheTarget)
{
    OBJ_tdst_GameObject* me = MakeInWorld();
    OBJ_tdst_GameObject* other = MakeInWorld();
    AI_gpst_CurrentGameObject = me;
    // The built-in has no effect to check beyond consuming a vector and an integer. Its target
    // starts as the other object, so that the return to the running one can be seen.
    EXPECT_FALSE(Call(other, 8163, Join({Vec(1, 2, 3), {Int(4)}})));
    EXPECT_EQ(AI_gpst_TargetGameObject, me);
}
} // namespace
