// Object placement, orientation, motion, scale and flag built-ins, through
// the interpreter and directly, on objects with fathers and bones.
#include "AIfunctions_obj.h"
#include "BuiltinObjectSupport.h"
#include "DYNstruct.h"
#include "EventTrackWriter.h"
#include "Events/EVEtracks.h"
#include "COLstruct.h"
#include "OBJtables.h"
#include "VISstruct.h"
#include "WORportal.h"

namespace
{
using namespace bt;

// The float nearest to a quarter turn, whose cosine is not exactly 0; checks after such turns
// therefore mostly allow a small tolerance.
constexpr float HalfPi = 1.5707964f;

using BuiltinObject = ObjectTest;

// Reads the stored global matrix without refreshing it. For a child whose father has moved, this
// can differ from what the position built-in 8101 answers.
MATH_tdst_Vector Pos(const OBJ_tdst_GameObject* o)
{
    return OBJ_pst_GetGlobalMatrix(o)->st_T;
}

float Dot(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// A built-in by its id, with its arguments.
struct NamedCall
{
    const char* Name;
    Nodes Args;
    uint32_t Id;
};

// The father ends at (20, 0, 0) turned by half a turn, which takes the child's local (1, 0, 0) to
// (-1, 0, 0), hence x = 19. The child's stored global matrix still describes the old placement, so
// a getter that just read it would fail.
TEST_F(BuiltinObject, ChildAnswersFromItsFathersNewPlacementBeforeTheHierarchyPass)
{
    OBJ_tdst_GameObject* father = MakeInWorld();
    Place(father, {10, 0, 0}, HalfPi);
    OBJ_tdst_GameObject* child = MakeChild(father, {1, 0, 0});
    // The father moves and turns; no hierarchy pass runs.
    Place(father, {20, 0, 0});
    // Place without an angle kept the first quarter turn, so this one makes it a half turn.
    MATH_RotateGlobalZ(OBJ_pst_GetGlobalMatrix(father), HalfPi);
    EXPECT_VEC_NEAR(Get(child, 8101).Vector(), 19, 0, 0, 1e-5);
    MATH_tdst_Vector sight;
    // Father's sight after two quarter turns: +y; the child's local sight is -y.
    EXPECT_VEC_NEAR(*AI_OBJGetSight(child, &sight), 0, 1, 0, 1e-5);
    EXPECT_VEC_NEAR(Get(child, 8119).Vector(), 0, 1, 0, 1e-5);
    EXPECT_VEC_NEAR(Get(child, 8123).Vector(), 0, 0, 1, 1e-5);
    // The child's x axis after the half turn.
    EXPECT_VEC_NEAR(Get(child, 8122).Vector(), -1, 0, 0, 1e-5);
}

// The bone hangs two fathers below the body, and only the body moves. The position must be
// composed through both local matrices: local (0, 1, 1) turned by a quarter is (-1, 0, 1), and
// adding (5, 0, 0) gives (4, 0, 1).
TEST_F(BuiltinObject, BoneTwoLevelsDownComposesLocalLocalGlobal)
{
    OBJ_tdst_GameObject* body = MakeInWorld();
    OBJ_tdst_GameObject* upper = MakeChild(body, {0, 0, 1}, 0.0f, OBJ_C_IdentityFlag_Bone);
    OBJ_tdst_GameObject* lower = MakeChild(upper, {0, 1, 0}, HalfPi, OBJ_C_IdentityFlag_Bone);
    // Nothing keeps a bone's global matrix current: it goes stale.
    const MATH_tdst_Matrix stale = *OBJ_pst_GetGlobalMatrix(lower);
    Place(body, {5, 0, 0}, HalfPi);
    // (0, 1, 0) + (0, 0, 1) in the body's turned frame at (5, 0, 0).
    EXPECT_VEC_NEAR(Get(lower, 8101).Vector(), 4, 0, 1, 1e-5);
    MATH_tdst_Vector p;
    EXPECT_VEC_NEAR(*AI_OBJGetPos(lower, &p), 4, 0, 1, 1e-5);
    // The lower bone's Y is -x locally; the body turns x into y.
    EXPECT_VEC_NEAR(Get(lower, 8119).Vector(), 0, 1, 0, 1e-5);
    // The getters must work out their answer on the side: the bone's stored global matrix is still
    // the stale one, byte for byte.
    EXPECT_EQ(std::memcmp(OBJ_pst_GetGlobalMatrix(lower), &stale, sizeof stale), 0);
}

// The father stands away from the origin at an odd angle, so taking the local position to the
// world and back would leave rounding errors. The comparison is bitwise to catch exactly that.
TEST_F(BuiltinObject, TurningAChildKeepsItsLocalPosition)
{
    OBJ_tdst_GameObject* father = MakeInWorld();
    Place(father, {3, 4, 5}, 0.7f);
    OBJ_tdst_GameObject* child = MakeChild(father, {1, 2, 3});
    const MATH_tdst_Vector local = {1, 2, 3};
    const NamedCall turns[] = {
        {"SetSight", Vec(1, 1, 0), 8118},
        {"SetSightAndUp", Join({Vec(0, 1, 0), Vec(0, 0.5f, 1)}), 8121},
        {"SetUpAndSight", Join({Vec(1, 0, 0), Vec(0, 1, 1)}), 8125},
        {"SetUp", Vec(0, 1, 1), 8124},
        {"RotateX", {Float(0.3f)}, 8105},
        {"RotateLocal", Vec(0.3f, 0.2f, 0.1f), 8104},
    };
    for (const NamedCall& t : turns)
    {
        // These setters must also leave no value on the stack.
        EXPECT_FALSE(Call(child, t.Id, t.Args)) << t.Name;
        const MATH_tdst_Vector& l = OBJ_pst_GetHierarchy(child)->st_LocalMatrix.st_T;
        EXPECT_EQ(std::memcmp(&l, &local, sizeof l), 0) << t.Name;
    }
    // Reuses (1, 2, 3) as a direction; the sight comes back at unit length, divided by the square
    // root of 14.
    AI_OBJSetSight(child, &local);
    MATH_tdst_Vector sight;
    const float n = std::sqrt(14.0f);
    EXPECT_VEC_NEAR(*AI_OBJGetSight(child, &sight), 1 / n, 2 / n, 3 / n, 1e-5);
}

// Runs the same steps on an object without a hierarchy and on one whose hierarchy has no father.
// Both start from the same placement, so a single differing bit in the global matrix shows that
// the empty hierarchy took part.
TEST_F(BuiltinObject, AHierarchyWithoutAFatherTurnsAndMovesAsNoHierarchy)
{
    OBJ_tdst_GameObject* plain = MakeInWorld();
    OBJ_tdst_GameObject* alone = MakeInWorld(OBJ_C_IdentityFlag_Hierarchy);
    OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(alone);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(h->pst_Father.Get(), nullptr);
    // A local matrix unlike the world one: nothing may bring it in.
    MATH_MakeRotationZ(&h->st_LocalMatrix, 1.1f, false);
    h->st_LocalMatrix.st_T = {7, 8, 9};
    const MATH_tdst_Matrix local = h->st_LocalMatrix;
    Place(plain, {1, 2, 3}, 0.4f);
    Place(alone, {1, 2, 3}, 0.4f);
    const NamedCall steps[] = {
        {"SetSight", Vec(1, 1, 0), 8118},
        {"SetSightAndUp", Join({Vec(0, 1, 0.2f), Vec(0, 0.5f, 1)}), 8121},
        {"SetUpAndSight", Join({Vec(1, 0, 0), Vec(0, 1, 1)}), 8125},
        {"SetUp", Vec(0.3f, 1, 1), 8124},
        {"SetPos", Vec(4, -5, 6), 8102},
    };
    for (const NamedCall& s : steps)
    {
        Call(plain, s.Id, s.Args);
        Call(alone, s.Id, s.Args);
        EXPECT_EQ(std::memcmp(OBJ_pst_GetGlobalMatrix(alone), OBJ_pst_GetGlobalMatrix(plain), sizeof local), 0)
            << s.Name;
        // The unrelated local matrix must be neither read into the world matrix nor written back
        // from it.
        EXPECT_EQ(std::memcmp(&h->st_LocalMatrix, &local, sizeof local), 0) << s.Name;
    }
    EXPECT_VEC_NEAR(Pos(alone), 4, -5, 6, 0);
}

// Of the two directions given, the one named first is kept exactly and the other is bent until
// perpendicular. Here (0, 0.5, 1) leans towards the sight (0, 1, 0), so the up direction has to
// give way.
TEST_F(BuiltinObject, SightAndUpKeepTheirExactAxis)
{
    OBJ_tdst_GameObject* o = MakeInWorld();
    Place(o, {1, 2, 3}, 0.4f);
    Call(o, 8121, Join({Vec(0, 1, 0), Vec(0, 0.5f, 1)}));
    const MATH_tdst_Vector sight = Get(o, 8119).Vector();
    EXPECT_EQ(sight.x, 0.0f);
    EXPECT_EQ(sight.y, 1.0f);
    EXPECT_EQ(sight.z, 0.0f);
    EXPECT_NEAR(Dot(Get(o, 8123).Vector(), sight), 0.0f, 1e-6);
    EXPECT_VEC_NEAR(Pos(o), 1, 2, 3, 0);

    const MATH_tdst_Vector s = {0, 1, 0}, u = {0, 0.5f, 1};
    // The up direction now takes priority, although the sight is still the first argument. It
    // keeps its direction and is scaled by its length, the square root of 1.25.
    AI_OBJSetUpAndSight(o, &s, &u);
    const float n = std::sqrt(1.25f);
    MATH_tdst_Vector up;
    EXPECT_VEC_NEAR(*AI_OBJGetUp(o, &up), 0, 0.5f / n, 1 / n, 1e-6);
    EXPECT_NEAR(Dot(Get(o, 8119).Vector(), up), 0.0f, 1e-6);

    // An up along the sight is nudged: still orthonormal.
    Call(o, 8121, Join({Vec(0, 0, 1), Vec(0, 0, 2)}));
    const MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(o);
    // The sight lies along Y, so these four checks cover the lengths of X and Z and their right
    // angles to Y.
    EXPECT_NEAR(Dot(m->st_X, m->st_X), 1.0f, 1e-5);
    EXPECT_NEAR(Dot(m->st_X, m->st_Y), 0.0f, 1e-5);
    EXPECT_NEAR(Dot(m->st_Z, m->st_Y), 0.0f, 1e-5);
    EXPECT_NEAR(Dot(m->st_Z, m->st_Z), 1.0f, 1e-5);

    // Towards another object: the sight exactly along the difference.
    OBJ_tdst_GameObject* other = MakeInWorld();
    // The difference is (0, 0, 10), which normalises to (0, 0, 1) without rounding, so the check
    // below allows no tolerance.
    Place(other, {1, 2, 13});
    Place(o, {1, 2, 3});
    Call(o, 8151, Obj(other));
    EXPECT_VEC_NEAR(Get(o, 8119).Vector(), 0, 0, 1, 0);
    // A zero sight has no direction: the object keeps its orientation.
    const MATH_tdst_Matrix before = *OBJ_pst_GetGlobalMatrix(o);
    Call(o, 8118, Vec(0, 0, 0));
    EXPECT_EQ(std::memcmp(&before, OBJ_pst_GetGlobalMatrix(o), sizeof before), 0);
}

TEST_F(BuiltinObject, DistanceInSightCone)
{
    OBJ_tdst_GameObject* o = MakeInWorld();
    Place(o, {0, 0, 0}); // sight -y
    // A result of 0 means the point is not seen; otherwise it is the distance. A point must have a
    // cosine strictly above Cosine, while a distance equal to Limit still counts.
    struct Case
    {
        MATH_tdst_Vector Point;
        float Cosine, Limit;
        int32_t Flat;
        float Expect;
    } cases[] = {
        {{0, -5, 0}, 1.0f, 10.0f, 0, 0.0f},   // cosine 1: nothing is strictly inside
        {{0, 4, 3}, -1.0f, 10.0f, 0, 5.0f},   // behind, cosine -1
        {{0, -10, 0}, 0.5f, 10.0f, 0, 10.0f}, // exactly at the limit
        {{0, -11, 0}, 0.5f, 10.0f, 0, 0.0f},  // beyond
        {{0, -3, 4}, 0.9f, 10.0f, 0, 0.0f},   // outside the cone upwards
        {{0, -3, 4}, 0.9f, 10.0f, 1, 3.0f},   // flat: the height is dropped
    };
    // For (0, -3, 4) the distance is 5 and the cosine 3/5 = 0.6, below 0.9, so the answer is 0.
    // Flat turns the point into (0, -3, 0), with cosine 1 and distance 3. For (0, 4, 3) the cosine
    // is -0.8, above -1, so the distance 5 comes back.
    for (const Case& c : cases)
    {
        EXPECT_FLOAT_EQ(AI_OBJGetDistanceInSightCone(o, &c.Point, c.Cosine, c.Limit, c.Flat), c.Expect);
        const Value v = Get(o, 8165, Join({Vec(c.Point), {Float(c.Cosine), Float(c.Limit), Int(c.Flat)}}));
        EXPECT_FLOAT_EQ(v.Float(), c.Expect);
    }
    OBJ_tdst_GameObject* other = MakeInWorld();
    Place(other, {3, 4, 12});
    // The square of the full distance, 9 + 16 + 144; the XY form below leaves out the height and
    // gives 25.
    EXPECT_FLOAT_EQ(Get(o, 8168, Obj(other)).Float(), 169.0f);
    EXPECT_FLOAT_EQ(AI_OBJGetSqrDistXY(o, other), 25.0f);
}

TEST_F(BuiltinObject, SetPosForgetsTheHerosLoadZoneAndMarksDynamics)
{
    OBJ_tdst_GameObject* hero = MakeInWorld(OBJ_C_IdentityFlag_Dyna);
    OBJ_tdst_GameObject* other = MakeInWorld(OBJ_C_IdentityFlag_Dyna);
    AI_gapst_MainActors[0] = hero;
    // A made-up non-null address; the test only compares it, to see whether the pointer was reset.
    static WOR_tdst_Portal* const zone = reinterpret_cast<WOR_tdst_Portal*>(uintptr_t{0x1000});
    WOR_gpst_ApproachedPortal = zone;
    // Moving an object that is not the main actor must leave the portal pointer alone.
    Call(other, 8102, Vec(1, 2, 3));
    EXPECT_EQ(WOR_gpst_ApproachedPortal, zone);
    EXPECT_VEC_NEAR(Pos(other), 1, 2, 3, 0);
    // Setting a position also raises bit 0x800000 in the dynamics flags.
    EXPECT_TRUE(other->pst_Base->pst_Dyna->ul_Flags & 0x800000);
    const MATH_tdst_Vector p = {4, 5, 6};
    AI_OBJSetPos(hero, &p);
    EXPECT_EQ(WOR_gpst_ApproachedPortal, nullptr);
    // Cleared here as well, so that a failed expectation cannot leave the made-up pointer behind
    // for later tests.
    WOR_gpst_ApproachedPortal = nullptr;

    // A child placed in the world gets the matching local matrix.
    OBJ_tdst_GameObject* father = MakeInWorld();
    Place(father, {10, 0, 0}, HalfPi);
    OBJ_tdst_GameObject* child = MakeChild(father, {1, 0, 0});
    // The target is (0, 3, 0) away from the father; undoing the father's quarter turn gives the
    // local position (3, 0, 0).
    Call(child, 8102, Vec(10, 3, 0));
    EXPECT_VEC_NEAR(OBJ_pst_GetHierarchy(child)->st_LocalMatrix.st_T, 3, 0, 0, 1e-5);
    EXPECT_VEC_NEAR(Get(child, 8182).Vector(), 3, 0, 0, 1e-5);
    // Placed at another object: that one's position, from its own father.
    OBJ_tdst_GameObject* o = MakeInWorld();
    Call(o, 8154, Obj(child));
    EXPECT_VEC_NEAR(Pos(o), 10, 3, 0, 1e-5);
    // A null object leaves the position as it was.
    Call(o, 8154, Obj(nullptr));
    EXPECT_VEC_NEAR(Pos(o), 10, 3, 0, 1e-5);
}

TEST_F(BuiltinObject, AnEventSpreadsItsMoveOverItsDurationAtAnyFrameRate)
{
    // One script event of 30 frames calling Move((0, 0, 1)) every frame.
    const float one = 1.0f, zero = 0.0f;
    // A script node holds its value as an integer, so the floats are carried over by their bits.
    int32_t oneBits, zeroBits;
    std::memcpy(&oneBits, &one, 4);
    std::memcpy(&zeroBits, &zero, 4);
    // The first three nodes carry x, y and z in that order; the fifth calls 8100, the same
    // built-in that is called directly at the end of this test.
    const std::vector<fix::NodeFile> nodes = {{zeroBits, 34, 0, 1}, {zeroBits, 34, 0, 1}, {oneBits, 34, 0, 1},
                                              {0, 6000, 0, 3},      {0, 8100, 0, 3},      {0, 0, 0, 31}};
    fix::EventTrackFile track;
    track.Flags = 0x0001;
    track.KeySize = 1024;
    track.Events = {{30, 0x0040, true, fix::ScriptNodes(nodes)}};
    const std::vector<uint8_t> bytes = fix::WriteEventList({false, 0, {track}});
    // Each step length gets a new object with its own tracks, so nothing carries over from one
    // frame rate to the next.
    for (float dt : {1.0f / 60, 1.0f / 30, 0.07f, 0.2f})
    {
        OBJ_tdst_GameObject* o = MakeInWorld();
        *EVE_NewObjectListTracks(o) =
            host::Addr32(EVE_pst_ReadListTracks(bytes.data(), static_cast<uint32_t>(bytes.size())));
        EVE_InitObjectListTracks(o, 1);
        EVE_gf_FrameTime = dt;
        // The 40 frames go past the end of the event for each step length. The total must be 1
        // however few or many steps shared it, and the frames after the end must add nothing.
        for (int frame = 0; frame < 40; frame++)
            EVE_PlayListTracks(o, o->pst_Extended->pst_Events, nullptr);
        EXPECT_NEAR(Pos(o).z, 1.0f, 2e-6) << dt;
    }
    // Back to zero, so that this test's frame time does not reach other code.
    EVE_gf_FrameTime = 0.0f;
    // Outside events the whole amount moves at once.
    OBJ_tdst_GameObject* o = MakeInWorld();
    Call(o, 8100, Vec(0, 0, 1));
    EXPECT_EQ(Pos(o).z, 1.0f);
}

TEST_F(BuiltinObject, MovesAndRotations)
{
    OBJ_tdst_GameObject* o = MakeInWorld();
    Place(o, {1, 1, 0}, HalfPi); // sight +x
    // The move is given in the object's own frame. Its local -y is the sight, which points to
    // world +x after the quarter turn, so x goes from 1 to 2.
    Call(o, 8180, Vec(0, -1, 0));
    EXPECT_VEC_NEAR(Pos(o), 2, 1, 0, 1e-6);
    Call(o, 8111, {Float(HalfPi)}); // about world z: sight +y
    EXPECT_VEC_NEAR(Get(o, 8119).Vector(), 0, 1, 0, 1e-6);
    EXPECT_VEC_NEAR(Pos(o), 2, 1, 0, 0);
    Call(o, 8105, {Float(HalfPi)}); // about its own x: Y takes Z, the sight goes down
    EXPECT_VEC_NEAR(Get(o, 8119).Vector(), 0, 0, -1, 1e-6);
    const MATH_tdst_Vector axis = {1, 0, 0};
    AI_OBJRotateAxis(o, &axis, -HalfPi); // back about its own x, in place
    EXPECT_VEC_NEAR(Get(o, 8119).Vector(), 0, 1, 0, 1e-6);
    EXPECT_VEC_NEAR(Pos(o), 2, 1, 0, 1e-6);

    // A child: a zero angle touches nothing, even when the father moved; a
    // zero vector of angles still refreshes from the father.
    OBJ_tdst_GameObject* father = MakeInWorld();
    OBJ_tdst_GameObject* child = MakeChild(father, {1, 0, 0});
    Place(father, {0, 5, 0});
    // The child's stored matrix still says (1, 0, 0), although its father is now at (0, 5, 0).
    const MATH_tdst_Matrix before = *OBJ_pst_GetGlobalMatrix(child);
    Call(child, 8105, {Float(0)});
    EXPECT_EQ(std::memcmp(&before, OBJ_pst_GetGlobalMatrix(child), sizeof before), 0);
    // The refresh adds the father's move to the child's local position: (1, 0, 0) becomes (1, 5,
    // 0).
    Call(child, 8104, Vec(0, 0, 0));
    EXPECT_VEC_NEAR(Pos(child), 1, 5, 0, 0);
    // About the world z the child keeps its local translation up to rounding.
    Call(child, 8111, {Float(0.3f)});
    EXPECT_VEC_NEAR(OBJ_pst_GetHierarchy(child)->st_LocalMatrix.st_T, 1, 0, 0, 1e-5);
    // Its local matrix written directly: the global one follows.
    AI_OBJSetLocalMatrix(child, &axis, &axis, &axis, &axis);
    // Position, x axis, sight and up, passed below in the order p, h, s, u. The previous call put
    // one vector in all four places, so the checks hold only if this write replaces them. The
    // father at (0, 5, 0) plus (0, 0, 2) gives (0, 5, 2).
    const MATH_tdst_Vector h = {1, 0, 0}, s = {0, -1, 0}, u = {0, 0, 1}, p = {0, 0, 2};
    AI_OBJSetLocalMatrix(child, &p, &h, &s, &u);
    EXPECT_VEC_NEAR(Pos(child), 0, 5, 2, 1e-6);
    EXPECT_VEC_NEAR(Get(child, 8119).Vector(), 0, -1, 0, 1e-6);
}

TEST_F(BuiltinObject, Scale)
{
    OBJ_tdst_GameObject* o = MakeInWorld();
    const MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(o);
    Call(o, 8126, Vec(2, 3, 4));
    EXPECT_TRUE(m->ul_Type & MATH_Cul_Scale);
    // 8129 answers with the largest of the three factors.
    EXPECT_FLOAT_EQ(Get(o, 8129).Float(), 4.0f);
    // A factor this close to 1 counts as no scale: the type bit is dropped and 8127 reads back
    // exactly 1, not 1.00005.
    Call(o, 8126, Vec(1.00005f, 1, 1));
    EXPECT_FALSE(m->ul_Type & MATH_Cul_Scale);
    EXPECT_VEC_NEAR(Get(o, 8127).Vector(), 1, 1, 1, 0);
    // A uniform 0 is stored; a zero vector counts as no scale.
    Call(o, 8128, {Float(0)});
    EXPECT_TRUE(m->ul_Type & MATH_Cul_Scale);
    EXPECT_VEC_NEAR(Get(o, 8127).Vector(), 0, 0, 0, 0);
    const MATH_tdst_Vector zero = {0, 0, 0};
    // The same zeros that were stored through the uniform setter remove the scale when given as a
    // vector.
    AI_OBJSetScale(o, &zero);
    EXPECT_FALSE(m->ul_Type & MATH_Cul_Scale);
}

TEST_F(BuiltinObject, HiddenTwiceCallsTheStatusSetterOnce)
{
    OBJ_tdst_GameObject* o = MakeInWorld(OBJ_C_IdentityFlag_Visu);
    // The object has to be on display first, so that hiding it has a visible mark to take away.
    OBJ_AddToDisplay(o, m_World);
    Call(o, 8152, {Int(1)});
    EXPECT_TRUE(o->ul_StatusFlags & OBJ_C_StatusFlag_Hidden);
    EXPECT_FALSE(o->ul_StatusFlags & OBJ_C_StatusFlag_Visible);
    // Marked displayed behind the built-in's back: a second hide must not
    // call the setter, which would take the mark away again.
    o->ul_StatusFlags |= OBJ_C_StatusFlag_Visible;
    // The list entry is restored together with the flag, so that the two agree when the object is
    // shown again.
    LST_Insert(&m_World->st_DisplayList, host::Addr32(o));
    AI_OBJSetHidden(o, 1);
    EXPECT_TRUE(o->ul_StatusFlags & OBJ_C_StatusFlag_Visible);
    Call(o, 8152, {Int(0)});
    EXPECT_FALSE(o->ul_StatusFlags & OBJ_C_StatusFlag_Hidden);
}

// A child with no initial father loses its hierarchy when deactivated; one that has an initial
// father keeps it. The object must therefore hold its final world position before the link is cut.
TEST_F(BuiltinObject, DeactivatingARunTimeChildDetachesItForGood)
{
    OBJ_tdst_GameObject* father = MakeInWorld();
    Place(father, {0, 7, 0});
    OBJ_tdst_GameObject* runTime = MakeChild(father, {1, 0, 0});
    OBJ_tdst_GameObject* loaded = MakeChild(father, {2, 0, 0});
    OBJ_pst_GetHierarchy(loaded)->pst_FatherInit = father;
    // Moved after the children were made, when runTime's stored position was (1, 7, 0). The
    // expected (1, 9, 0) shows that it is brought up to date before the detachment.
    Place(father, {0, 9, 0});
    Call(runTime, 8153, {Int(1)});
    AI_OBJSetInactive(loaded, 1);
    EXPECT_FALSE(runTime->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy);
    EXPECT_EQ(runTime->pst_Base->pst_Hierarchy.Get(), nullptr);
    EXPECT_VEC_NEAR(Pos(runTime), 1, 9, 0, 0);
    EXPECT_TRUE(OBJ_pst_GetHierarchy(loaded));
    // Activating the object again does not bring the hierarchy back.
    Call(runTime, 8153, {Int(0)});
    EXPECT_FALSE(runTime->ul_StatusFlags & OBJ_C_StatusFlag_Deactivated);
    EXPECT_EQ(OBJ_pst_GetHierarchy(runTime), nullptr);
}

// Callback 5 sets type bit 1, callback 4 sets bit 2 and clears bit 1: in
// that order the byte ends as 2.
AI_tdst_Node g_Callback5[8];
AI_tdst_Node g_Callback4[8];
AI_tdst_Function g_Callbacks[2];
// Indexed by callback number, hence six slots to reach number 5; the unused ones stay null.
Ptr32<AI_tdst_Function> g_CallbackSlots[6];
AI_tdst_Vars g_Vars;
AI_tdst_Model g_Model;

TEST_F(BuiltinObject, ActivationRunsTheInitCallbacks5Then4Once)
{
    // Each script calls 8138 with (set, clear). Run as 5 then 4, the byte goes 0, 1, 2; run the
    // other way round it would go 0, 2, 3, so the final 2 proves the order.
    const Nodes c5 = {Int(1), Int(0), Builtin(8138), {0, 0, 0, AI_C_Category_End}};
    const Nodes c4 = {Int(2), Int(1), Builtin(8138), {0, 0, 0, AI_C_Category_End}};
    std::copy(c5.begin(), c5.end(), g_Callback5);
    std::copy(c4.begin(), c4.end(), g_Callback4);
    g_Callbacks[0] = {};
    g_Callbacks[0].pst_Nodes = g_Callback5;
    g_Callbacks[1] = {};
    g_Callbacks[1].pst_Nodes = g_Callback4;
    g_CallbackSlots[5] = &g_Callbacks[0];
    g_CallbackSlots[4] = &g_Callbacks[1];
    g_Vars = {};
    // Must cover slot 5, the highest one used.
    g_Vars.ul_NbCallbacks = 6;
    g_Vars.ppst_Callbacks = g_CallbackSlots;
    g_Model = {};
    g_Model.pst_Vars = &g_Vars;

    OBJ_tdst_GameObject* o = MakeInWorld(OBJ_C_IdentityFlag_AI);
    static AI_tdst_Instance instance;
    instance = {};
    instance.pst_Model = &g_Model;
    o->pst_Extended->pst_Ai = &instance;
    // The mark is set directly, so that the call below is a real change from inactive to active.
    o->ul_StatusFlags |= OBJ_C_StatusFlag_Deactivated;
    Call(o, 8153, {Int(0)});
    EXPECT_EQ(o->uc_Category, 2);
    EXPECT_TRUE(o->uc_ControlFlags & OBJ_C_ControlFlag_StartCallbacksDone);
    AI_OBJSetInactive(o, 1);
    // Reset to 0 so that a second run of the callbacks would show up as 2.
    o->uc_Category = 0;
    AI_OBJSetInactive(o, 0);
    EXPECT_EQ(o->uc_Category, 0);
    // The instance is static, so it is unhooked before TearDown removes the object.
    o->pst_Extended->pst_Ai = nullptr;
}

// Goes through the flag words one by one. Most setters take a set mask and a clear mask; what
// differs is which mask wins on a shared bit, which bits may change, and what is returned.
TEST_F(BuiltinObject, FlagWords)
{
    OBJ_tdst_GameObject* o = MakeInWorld(OBJ_C_IdentityFlag_Visu);
    // (set, clear): set wins, except for the draw mask.
    Call(o, 8133, {Int(0x11), Int(0x10)});
    EXPECT_EQ(Get(o, 8134).Int(), 0x11);
    // 8137 answers 1 or 0, while the direct test on the next line returns the matching bits
    // themselves.
    EXPECT_EQ(Get(o, 8137, {Int(0x10)}).Int(), 1);
    EXPECT_EQ(AI_OBJTestExtFlagsA(o, 0x11), 0x11);
    // Toggles and returns the new word: 0x11 without 0x1 is 0x10.
    EXPECT_EQ(Get(o, 8145, {Int(0x1)}).Int(), 0x10);
    VIS_tdst_Visual* visual = OBJ_pst_GetVisual(o);
    ASSERT_NE(visual, nullptr);
    visual->ul_DrawMask = 0x1;
    // Clear wins here: 0x1 with 0x106 set and 0x2 cleared is 0x105. The next call sets 0x108 and
    // clears 0x100, which leaves 0x0D.
    AI_OBJSetDrawMask(o, 0x106, 0x2);
    Call(o, 8177, {Int(0x108), Int(0x100)});
    EXPECT_EQ(visual->ul_DrawMask, 0x1u | 0x4 | 0x8);
    // The visual's flag byte: clear wins too; an object without a visual
    // has none to change.
    visual->uc_Flags = 0x41;
    // 0x41 with 0x0A set is 0x4B; clearing 0x42 leaves 0x09. Bit 0x2 is in both masks and ends up
    // clear.
    AI_OBJSetVisualFlags(o, 0x8 | 0x2, 0x40 | 0x2);
    EXPECT_EQ(visual->uc_Flags, 0x1 | 0x8);
    AI_OBJSetVisualFlags(MakeInWorld(0), 0x8, 0);
    AI_OBJSetVisualFlags(nullptr, 0x8, 0);

    // The first collision object's flag 0x2 answers 2.
    EXPECT_EQ(AI_OBJTestFirstCobFlag(o), 0);
    static COL_tdst_Cob cob;
    static Ptr32<COL_tdst_Cob> cobs[1];
    cob = {};
    cob.uc_Flags = 0x2;
    cobs[0] = &cob;
    // Adding the flag makes the collision component, whose map is then swapped for the static one
    // below.
    OBJ_ChangeIdentityFlags(o, o->ul_IdentityFlags | OBJ_C_IdentityFlag_ColMap, o->ul_IdentityFlags);
    COL_tdst_ObjectCollision* col = o->pst_Extended->pst_Col;
    ASSERT_NE(col, nullptr);
    static COL_tdst_ColMap map;
    map = {};
    map.uc_NbCobs = 1;
    map.ppst_Cobs = cobs;
    // Kept so that the object's own map can be put back before the object is removed.
    const Ptr32<COL_tdst_ColMap> own = col->pst_ColMap;
    col->pst_ColMap = &map;
    EXPECT_EQ(Get(o, 8175).Int(), 2);
    cob.uc_Flags = 0x1;
    EXPECT_EQ(AI_OBJTestFirstCobFlag(o), 0);
    col->pst_ColMap = own;

    // Status: the lower half goes to the setter with the kept upper half.
    const uint32_t low = o->ul_StatusFlags & 0xFFFF;
    EXPECT_EQ(Get(o, 8115, {Int(0x1), Int(0)}).Int(), static_cast<int32_t>(o->ul_StatusFlags & 0xFFFF0000));
    EXPECT_EQ(o->ul_StatusFlags & 0xFFFF, low);
    // User flags: bits 8-15 of both words only.
    Call(o, 8131, {Int(0x1FF00), Int(0)});
    // The clear mask is cut down to 0xF000: 0xFF00 becomes 0x0F00, and setting 0x300 changes
    // nothing more.
    Call(o, 8131, {Int(0x300), Int(0x1F0FF)});
    EXPECT_EQ(Get(o, 8132).Int(), 0x0F00);
    EXPECT_EQ(Get(o, 8135, {Int(0x200)}).Int(), 1);
    // None of these bits lies in 8 to 15, so the answer is 0 whatever the rest of the word holds.
    EXPECT_EQ(Get(o, 8135, {Int(0x400FF)}).Int(), 0);
    // Only 0x100 of the mask takes effect, turning 0x0F00 into 0x0E00; the whole status word is
    // returned.
    const Value toggled = Get(o, 8136, {Int(0x10100)});
    EXPECT_EQ(static_cast<uint32_t>(toggled.Int()), o->ul_StatusFlags);
    EXPECT_EQ(o->ul_StatusFlags & 0xFF00, 0x0E00u);

    // For type bits set wins again: bit 0x1 is in both masks and stays.
    EXPECT_EQ(Get(o, 8138, {Int(0x81), Int(0x1)}).Int(), 0x81);
    EXPECT_EQ(AI_OBJSetTypeBits(nullptr, 1, 0), -1);
    // With the top bit set, the marks byte reads back as a negative number.
    Call(o, 8140, {Int(0x80), Int(0)});
    EXPECT_EQ(Get(o, 8162).Int(), static_cast<int8_t>(o->uc_Marks));
    EXPECT_LT(Get(o, 8162).Int(), 0);
    Call(o, 8141, {Int(0xFF)});
    EXPECT_EQ(o->uc_Marks & 0xC, 0xC);

    // The fraction is cut off towards zero, so -2.5 gives -2 and not -3.
    struct TimeCase
    {
        float Factor, Expect;
    } times[] = {{0.5f, 0.0f}, {1.75f, 1.0f}, {-2.5f, -2.0f}};
    for (const TimeCase& t : times)
    {
        Call(o, 8470, {Float(t.Factor)});
        EXPECT_EQ(Get(o, 8471).Float(), t.Expect) << t.Factor;
        EXPECT_EQ(AI_OBJGetTimeFactor(o), static_cast<int32_t>(t.Expect));
    }
    // The byte maps to a distance in two slopes: 8 per step up to 128, then 64 per step. 127 * 8 =
    // 1016 and 128 * 8 = 1024, while 255 gives 1024 + 127 * 64 = 9152.
    struct ByteCase
    {
        uint8_t Value;
        float Expect;
    } bytes[] = {{127, 1016.0f}, {128, 1024.0f}, {0, 0.0f}, {255, 9152.0f}};
    for (const ByteCase& b : bytes)
    {
        o->uc_SecondByte = b.Value;
        EXPECT_EQ(Get(o, 8144).Float(), b.Expect) << int{b.Value};
    }
    // The level is a fraction of 255: 51 / 255 = 0.2.
    o->uc_DisplayLevel = 51;
    EXPECT_FLOAT_EQ(Get(o, 8143).Float(), 0.2f);
}
TEST_F(BuiltinObject, ComponentsActivationAndSize)
{
    OBJ_tdst_GameObject* o = MakeInWorld();
    // Changing identity flags also makes or frees the component behind them, as the pointer checks
    // here and after the clear show.
    Call(o, 8161, {Int(OBJ_C_IdentityFlag_Dyna), Int(0)});
    EXPECT_NE(o->pst_Base->pst_Dyna.Get(), nullptr);
    EXPECT_EQ(Get(o, 8142, {Int(OBJ_C_IdentityFlag_Dyna | 0x1)}).Int(), 1);
    AI_OBJSetIdentityFlags(o, 0, OBJ_C_IdentityFlag_Dyna);
    EXPECT_EQ(o->pst_Base->pst_Dyna.Get(), nullptr);
    EXPECT_EQ(static_cast<uint32_t>(Get(o, 8130).Int()), o->ul_IdentityFlags);

    // Suspending an object that is not in the active tables does nothing.
    OBJ_tdst_GameObject* idle = Make();
    // Cleared by hand so that the case does not depend on the state a new object starts in.
    idle->ul_StatusFlags &= ~OBJ_C_StatusFlag_Active;
    AI_OBJSuspend(idle);
    EXPECT_FALSE(idle->ul_StatusFlags & OBJ_C_StatusFlag_ExcludedUntilReset);
    OBJ_Activate(o, m_World);
    ASSERT_TRUE(o->ul_StatusFlags & OBJ_C_StatusFlag_Active);
    // Suspending marks the object and takes it out of the world's active table; 8479 below undoes
    // both.
    Call(o, 8478, {}); // suspend
    EXPECT_TRUE(o->ul_StatusFlags & OBJ_C_StatusFlag_ExcludedUntilReset);
    EXPECT_EQ(TAB_PairTable_Find(&m_World->st_ActivObjects, host::Addr32(o)), nullptr);
    Call(o, 8479, {});
    EXPECT_FALSE(o->ul_StatusFlags & OBJ_C_StatusFlag_ExcludedUntilReset);
    EXPECT_NE(TAB_PairTable_Find(&m_World->st_ActivObjects, host::Addr32(o)), nullptr);

    // Size: the farthest box corner's square plus 8, and flag 0x8.
    o->pst_BV->st_RefMin = {-1, -2, 0};
    // The farthest corner takes the larger magnitude on each axis, (3, -2, 1): 9 + 4 + 1 = 14,
    // plus 8 is 22.
    o->pst_BV->st_RefMax = {3, 1, 1};
    Call(o, 8171, {});
    EXPECT_FLOAT_EQ(o->pst_Extended->f_DisplayDistance2, 22.0f);
    EXPECT_TRUE(o->pst_Extended->uw_FlagsB & 0x8);
    // This setter stores the number as given, without squaring it.
    Call(o, 8169, {Float(3.5f)});
    EXPECT_EQ(o->pst_Extended->f_DisplayDistance2, 3.5f);
}
} // namespace
