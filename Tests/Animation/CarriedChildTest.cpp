// An actor carried as the child of a moving father (the hero on a lift):
// his root motion moves him on it in his own direction, and no play of his
// root keys leaves his world matrix at his place on the father measured
// from the world's origin.
#include "AnimTestSupport.h"

#include "ACTmain.h"
#include "ANImain.h"
#include "ANIplay.h"
#include "DYNmain.h"
#include "DYNstruct.h"
#include "EventTrackWriter.h"
#include "Events/EVEtracks.h"
#include "Math/MATHmatrix.h"
#include "OBJgameobject.h"
#include "OBJhierarchy.h"

#include <cmath>

namespace
{
// A root track whose first key takes the reference, so that its keys count
// from where the object stands: x moves by `step` every half second.
EVE_tdst_ListTracksData* ReferencedTrack(float step)
{
    fix::EventListFile list;
    fix::EventTrackFile root;
    root.KeySize = 1000;
    for (int i = 0; i < 3; i++)
        root.Events.push_back({30, static_cast<uint16_t>(i == 0 ? 0x0084 : 0x0080), true,
                               fix::KeyPoints({{step * static_cast<float>(i), 0.0f, 0.0f}})});
    list.Tracks.push_back(root);
    const std::vector<uint8_t> bytes = fix::WriteEventList(list);
    return EVE_pst_ReadListTracks(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

MATH_tdst_Vector Speed(const OBJ_tdst_GameObject* o)
{
    MATH_tdst_Vector v;
    DYN_GetSpeed(o->pst_Base->pst_Dyna, &v);
    return v;
}

class CarriedChild : public AnimTest
{
protected:
    // The father stands at `kLift` turned a quarter turn; the actor, facing
    // along the world's axes, stands on it at `kOn` (or, not carried, at the
    // same place on his own). Action 0 stands, action 1 walks 2 m a second
    // along his x; `blend` between them.
    OBJ_tdst_GameObject* Actor(bool dynamics, uint8_t blend, bool carried = true)
    {
        m_father = MakeInWorld(OBJ_C_IdentityFlag_BaseObject);
        MATH_RotateGlobalZ(OBJ_pst_GetGlobalMatrix(m_father), 1.5707964f);
        OBJ_SetPosition(m_father, &kLift);
        OBJ_tdst_GameObject* o = MakeAnimated();
        if (dynamics)
            OBJ_ChangeIdentityFlags(o, o->ul_IdentityFlags | OBJ_C_IdentityFlag_Dyna, o->ul_IdentityFlags);
        OBJ_SetPosition(o, &kOn);
        if (carried)
        {
            OBJ_ChangeIdentityFlags(o, o->ul_IdentityFlags | OBJ_C_IdentityFlag_Hierarchy, o->ul_IdentityFlags);
            OBJ_pst_GetHierarchy(o)->pst_Father = m_father;
            OBJ_ComputeLocalMatrix(o);
        }
        GiveSkeleton(o, 1);
        ItemDesc stand = Item({ReferencedTrack(0.0f)});
        stand.Transitions = {{1, {1, 0, blend}}};
        GiveKit(o, MakeKit({MakeAction({stand}), MakeAction({Item({ReferencedTrack(1.0f)})})}));
        return o;
    }
    // Where his local matrix and his father put him.
    MATH_tdst_Vector Composed(OBJ_tdst_GameObject* o) const
    {
        MATH_tdst_Matrix m;
        MATH_MulMatrix(&m, &OBJ_pst_GetHierarchy(o)->st_LocalMatrix, OBJ_pst_GetGlobalMatrix(m_father));
        return m.st_T;
    }

    static constexpr MATH_tdst_Vector kLift = {10.0f, 20.0f, 5.0f}, kOn = {10.5f, 19.0f, 5.25f};
    OBJ_tdst_GameObject* m_father = nullptr;
};

void ExpectNear(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b, float tolerance)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}
} // namespace

TEST_F(CarriedChild, HisRootMotionMovesHimOnItAlongHisOwnAxes)
{
    OBJ_tdst_GameObject* o = Actor(false, 0);
    ACT_SetAction(o, 1, 0, nullptr);
    Step(o, 0.25f);
    ExpectNear(OBJ_pst_GetGlobalMatrix(o)->st_T, {kOn.x + 0.5f, kOn.y, kOn.z}, 1e-3f);
    ExpectNear(Composed(o), OBJ_pst_GetGlobalMatrix(o)->st_T, 1e-3f);
}

// With dynamics the root motion becomes his speed, frame after frame: he
// stays put for the dynamics to move him.
TEST_F(CarriedChild, WithDynamicsHisRootMotionIsHisSpeedFrameAfterFrame)
{
    OBJ_tdst_GameObject* o = Actor(true, 0);
    ACT_SetAction(o, 1, 0, nullptr);
    for (int frame = 0; frame < 3; frame++)
    {
        SCOPED_TRACE(frame);
        Step(o, 0.125f);
        ExpectNear(Speed(o), {2.0f, 0.0f, 0.0f}, 1e-2f);
        ExpectNear(OBJ_pst_GetGlobalMatrix(o)->st_T, kOn, 1e-3f);
    }
}

// A blend's source also plays in the pose pass after the frame's moves: a
// carried actor must come out of it where his father puts him, and move
// as he would on his own, or the next frame takes the jump for root motion
// and throws him away at thousands of metres a second.
TEST_F(CarriedChild, ThroughTheBlendsPlayInThePosePassHeMovesAsHeWouldOnHisOwn)
{
    OBJ_tdst_GameObject* carried = Actor(true, 0x3F);
    OBJ_tdst_GameObject* free = Actor(true, 0x3F, false);
    for (OBJ_tdst_GameObject* o : {carried, free})
    {
        OBJ_Activate(o, m_world);
        ACT_SetAction(o, 1, 0, nullptr);
        ASSERT_TRUE(ANI_IsBlendRunning(OBJ_pst_GetAnim(o)));
    }
    for (int frame = 0; frame < 8; frame++)
    {
        SCOPED_TRACE(frame);
        Step(carried, 1.0f / 60.0f);
        Step(free, 1.0f / 60.0f);
        ANI_WorldPostPass(m_world);
        ExpectNear(OBJ_pst_GetGlobalMatrix(carried)->st_T, Composed(carried), 1e-3f);
        ExpectNear(OBJ_pst_GetGlobalMatrix(carried)->st_T, OBJ_pst_GetGlobalMatrix(free)->st_T, 1e-3f);
        ExpectNear(Speed(carried), Speed(free), 1e-3f);
    }
}
