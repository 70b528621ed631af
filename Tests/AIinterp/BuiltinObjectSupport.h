// The object built-in tests: a current world, objects made by the engine
// and removed after the test, fathers and bones, and calls through the
// interpreter qualified by an object.
#pragma once

#include "AIobject.h"
#include "BuiltinTestSupport.h"
#include "Math/MATHmatrix.h"
#include "Math/TABles.h"
#include "OBJgameobject.h"
#include "OBJhierarchy.h"
#include "OBJstruct.h"
#include "WORobjects.h"
#include "WORstruct.h"
#include "base/memory/Allocator.h"

#include <cmath>
#include <vector>

namespace bt
{
// Fixture that owns a world and the objects made through it. Tests build objects with the Make
// functions, place them, and run built-ins on them with Call or Get.
class ObjectTest : public BuiltinTest
{
protected:
    void SetUp() override
    {
        BuiltinTest::SetUp();
        TAB_Registry_Init();
        m_World = WOR_AllocWorld();
        WOR_InitWorld(m_World, 100, 1);
        WOR_gpst_CurrentWorld = m_World;
    }
    // Objects go first, while the world whose tables may list them still exists; then the tables,
    // the world's memory and the registry, in the reverse of SetUp.
    void TearDown() override
    {
        for (OBJ_tdst_GameObject* o : m_Objects)
            OBJ_GameObject_Remove(o, 0);
        m_Objects.clear();
        WOR_DestroyTables(m_World);
        nok::Free(m_World);
        WOR_gpst_CurrentWorld = nullptr;
        TAB_Registry_Free();
        // A test may have made one of its objects a main actor, and that object is now gone.
        AI_gapst_MainActors[0] = AI_gapst_MainActors[1] = nullptr;
        BuiltinTest::TearDown();
    }

    // The base and extended parts are always requested, so tests can use pst_Base and pst_Extended
    // directly. The object is recorded for removal in TearDown.
    OBJ_tdst_GameObject* Make(uint32_t identity = 0)
    {
        OBJ_tdst_GameObject* o = OBJ_GameObject_Create(identity | OBJ_C_IdentityFlag_BaseObject |
                                                       OBJ_C_IdentityFlag_ExtendedObject);
        m_Objects.push_back(o);
        return o;
    }
    OBJ_tdst_GameObject* MakeInWorld(uint32_t identity = 0)
    {
        OBJ_tdst_GameObject* o = Make(identity);
        o->pst_World = m_World;
        WOR_AddObjectToTables(m_World, o, o->ul_IdentityFlags);
        return o;
    }
    // A child below the father at a local placement (a run-time father: no
    // initial father).
    OBJ_tdst_GameObject* MakeChild(OBJ_tdst_GameObject* father, const MATH_tdst_Vector& local, float turnZ = 0.0f,
                                   uint32_t identity = 0)
    {
        OBJ_tdst_GameObject* c = Make(identity | OBJ_C_IdentityFlag_Hierarchy);
        OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(c);
        h->pst_Father = father;
        // The rotation is written before the translation, whose type bit is then added to whatever
        // type the matrix has.
        if (turnZ != 0.0f)
            MATH_MakeRotationZ(&h->st_LocalMatrix, turnZ, false);
        h->st_LocalMatrix.st_T = local;
        h->st_LocalMatrix.ul_Type |= MATH_Cul_Translation;
        // Computes the global matrix once. If the father moves later, the stored matrix stays as
        // it is until something recomputes it.
        OBJ_ComputeGlobalMatrix(c);
        return c;
    }
    // An angle of 0 leaves the present rotation alone: placing an object turned by a quarter again
    // without an angle keeps the quarter turn.
    static void Place(OBJ_tdst_GameObject* o, const MATH_tdst_Vector& p, float turnZ = 0.0f)
    {
        MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(o);
        if (turnZ != 0.0f)
            MATH_MakeRotationZ(m, turnZ, false);
        OBJ_SetPosition(o, &p);
    }

    // The built-in through the interpreter on the object (a qualified call);
    // the value it leaves, if any.
    static bool Call(OBJ_tdst_GameObject* o, uint32_t id, const Nodes& args, Value* out = nullptr)
    {
        // Arguments come before the call node, since the interpreter takes them from the value
        // stack.
        Nodes all = args;
        all.push_back(Builtin(id));
        AI_gpst_TargetGameObject = o;
        RunNodes({all});
        const bool left = AI_ul_ValueStackDepth() == 1;
        // The value is popped even when the caller does not want it, so the stack is empty for the
        // next call.
        if (left)
        {
            const Value v = Pop();
            if (out)
                *out = v;
        }
        EXPECT_EQ(AI_ul_ValueStackDepth(), 0u) << id;
        return left;
    }
    // For built-ins that must leave a value; the test fails if none is left, and a zeroed Value is
    // returned.
    static Value Get(OBJ_tdst_GameObject* o, uint32_t id, const Nodes& args = {})
    {
        Value v = {};
        EXPECT_TRUE(Call(o, id, args, &v)) << id;
        return v;
    }

    WOR_tdst_World* m_World = nullptr;
    std::vector<OBJ_tdst_GameObject*> m_Objects;
};

inline Nodes Join(std::initializer_list<Nodes> pieces)
{
    Nodes all;
    for (const Nodes& p : pieces)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

inline Nodes Obj(OBJ_tdst_GameObject* o)
{
    return {Word(host::Addr32(o), AI_C_TypeIdx_Object)};
}
} // namespace bt
