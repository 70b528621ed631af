// The body shapes' set-up at init: the pelvis takes a material of its own
// and the shape bones share it.
#include "SornManIIIBench.h"

#include "AIfunctions_gro.h"
#include "SornManPending.h"

namespace
{
std::vector<OBJ_tdst_GameObject*> g_Cloned;
std::vector<std::pair<OBJ_tdst_GameObject*, OBJ_tdst_GameObject*>> g_Shared;
} // namespace

// The material doubles: the fixture objects have no visuals to look at.
void AI_GROCloneMaterial(OBJ_tdst_GameObject* object)
{
    g_Cloned.push_back(object);
}

void AI_GROShareMaterial(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* source)
{
    g_Shared.emplace_back(object, source);
}

namespace
{
using SornManShapes = SornManIII;

TEST_F(SornManShapes, ThePelvisGetsAMaterialOfItsOwnThatTheShapeBonesShare)
{
    g_Cloned.clear();
    g_Shared.clear();
    OBJ_tdst_GameObject* sm = SornMan();
    OBJ_tdst_GameObject* pelvis = m_Bench->Plain(m_NextKey++);
    OBJ_tdst_GameObject* arm = m_Bench->Plain(m_NextKey++);
    V<Ptr32<OBJ_tdst_GameObject>>(sm, "mo_DissolveObject") = pelvis;
    W().Bones[{sm, 12}] = arm;
    Int(sm, "mi_ShapeBones", 0) = 12;
    Int(sm, "mi_ShapeBones", 3) = 30; // not in the skeleton
    Int(sm, "mi_ShapeBones", 4) = -1;

    fn_PrepareBodyShapes(sm);
    EXPECT_EQ(g_Cloned, std::vector<OBJ_tdst_GameObject*>{pelvis});
    const std::vector<std::pair<OBJ_tdst_GameObject*, OBJ_tdst_GameObject*>> shared = {{arm, pelvis}};
    EXPECT_EQ(g_Shared, shared);
    EXPECT_TRUE(Logged("AI Error: The Shape doed not owned the channel wanted"));
}
} // namespace
