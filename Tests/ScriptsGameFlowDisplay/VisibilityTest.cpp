// Visibility rooms, distance visuals and doors on the script bench, with a
// camera on view 0 and rooms as box volumes.
#include "AIfunctions_grp.h"
#include "AIfunctions_obj.h"
#include "ANImain.h"
#include "ANIskeleton.h"
#include "GameFlowBench.h"
#include "GameFlowManagers.h"
#include "OBJstruct.h"
#include "VisibilityVars.h"
#include "WORstruct.h"

#include <utility>
#include <vector>

// Bones given a visual by the distance model: (object, bone, member).
namespace
{
struct BoneVisual
{
    OBJ_tdst_GameObject* Object;
    int32_t Bone, Member;
};
std::vector<BoneVisual> g_BoneVisuals;
} // namespace

// Stands in for the built-in: records the choice.
void AI_ACTSetBoneVisual(OBJ_tdst_GameObject* o, int32_t bone, int32_t member)
{
    g_BoneVisuals.push_back({o, bone, member});
}

namespace
{
using ObjectRef = Ptr32<OBJ_tdst_GameObject>;
// The bit the room tests read on group members. The door test reads OBJ_C_StatusFlag_Hidden
// instead, so the two kinds of hiding are told apart.
constexpr uint32_t Culled = OBJ_C_StatusFlag_SectoHide;

// Writes the translation of the global matrix and leaves its axes alone, so an object can be moved
// between frames without turning.
void Place(OBJ_tdst_GameObject* o, MATH_tdst_Vector at)
{
    o->ul_StatusFlags |= OBJ_C_StatusFlag_Active;
    OBJ_pst_GetGlobalMatrix(o)->st_T = at;
}

// The fixture replaces the world's views by one of its own that follows m_Camera. Moving that
// object is how a test changes the current room. Rooms, groups and members made by the helpers
// pile up until the test ends.
class Visibility : public GameFlowBench
{
protected:
    void SetUp() override
    {
        GameFlowBench::SetUp();
        m_Global = m_Bench->Object(GameFlow_C_GlobalKey, Global_Vars);
        m_Camera = m_Bench->Plain(0);
        Place(m_Camera, {0, 0, 0});
        m_View = WOR_tdst_View{};
        m_View.pst_Father = m_Camera;
        WOR_tdst_World* w = m_Bench->World();
        // Kept before the overwrite, because the new pointer aims into this fixture and must not
        // outlive it.
        m_SavedViews = w->pst_View;
        m_SavedCount = w->ul_NbViews;
        w->pst_View = &m_View;
        w->ul_NbViews = 1;
        // The record is shared by the whole program, so entries of an earlier test would otherwise
        // still be here.
        g_BoneVisuals.clear();
    }
    void TearDown() override
    {
        // The last holder frees the group record.
        for (auto [object, group] : m_Groups)
            GRP_ObjDetachGroup(object, 0);
        AI_gst_Sectors = {};
        // Put back before the base tears down, as the world is reached through m_Bench.
        m_Bench->World()->pst_View = m_SavedViews;
        m_Bench->World()->ul_NbViews = m_SavedCount;
        GameFlowBench::TearDown();
    }

    // A room: a box of half-size 5 around the point, running its init (then
    // the current-room test) and its culling.
    OBJ_tdst_GameObject* Room(MATH_tdst_Vector at)
    {
        OBJ_tdst_GameObject* r = m_Bench->Object(
            0, VisibilityRoom_Vars, {Visibility_C_Key_VisibilityRoom_Init, Visibility_C_Key_VisibilityRoom_Cull});
        Place(r, at);
        // The box is relative to the position: a room at x = 100 spans 95 to 105 and one at 0
        // spans -5 to 5, so a camera at x = 50 is in neither.
        r->pst_BV->st_Min = {-5, -5, -5};
        r->pst_BV->st_Max = {5, 5, 5};
        return r;
    }
    // A group object over new plain members.
    OBJ_tdst_GameObject* Group(OBJ_tdst_GameObject* holder, int32_t members)
    {
        GRP_tdst_Group* g = GRP_Create();
        for (int32_t i = 0; i < members; i++)
        {
            OBJ_tdst_GameObject* m = m_Bench->Plain(0);
            GRP_AddMember(g, m);
            m_Members.push_back(m);
        }
        GRP_ObjSetGroup(holder, g);
        // Remembered so that TearDown can detach the group from its holder. The newest group and
        // the newest member are at the back of their vectors.
        m_Groups.emplace_back(holder, g);
        return holder;
    }
    // Gives a reference into the object's own variables, so the same call reads or writes. The
    // name is looked up among the room variables, and T has to match the type stored there; i
    // picks an array element.
    template <class T = ObjectRef> static T& Var(OBJ_tdst_GameObject* o, std::string_view name, uint32_t i = 0)
    {
        return *SCR_pVar<T>(fix::ScriptBench::Vars(o), VisRoom_Var(name), i);
    }
    OBJ_tdst_GameObject* CurrentRoom() const
    {
        return SCR_pVar<ObjectRef>(fix::ScriptBench::Vars(m_Global), SCR_Var(Global_Vars, "mo_CurrentVisRoom"))->Get();
    }
    // False when there are no members, so a test that forgot its group cannot pass by accident.
    bool MembersCulled() const
    {
        bool all = true;
        for (OBJ_tdst_GameObject* m : m_Members)
            all = all && (m->ul_StatusFlags & Culled);
        return all && !m_Members.empty();
    }
    // Not the opposite of MembersCulled: with one of two members culled both are false, which
    // catches a group that was half switched.
    bool NoMemberCulled() const
    {
        for (OBJ_tdst_GameObject* m : m_Members)
            if (m->ul_StatusFlags & Culled)
                return false;
        return true;
    }

    OBJ_tdst_GameObject* m_Global = nullptr;
    OBJ_tdst_GameObject* m_Camera = nullptr;
    WOR_tdst_View m_View{};
    Ptr32<WOR_tdst_View> m_SavedViews;
    uint32_t m_SavedCount = 0;
    std::vector<OBJ_tdst_GameObject*> m_Members;
    std::vector<std::pair<OBJ_tdst_GameObject*, GRP_tdst_Group*>> m_Groups;
};

TEST_F(Visibility, CurrentRoomHidesTheRoomsItLists)
{
    OBJ_tdst_GameObject* r = Room({0, 0, 0});
    OBJ_tdst_GameObject* s = Room({100, 0, 0});
    Group(m_Bench->Plain(0), 2);
    Var(s, "mo_Group") = m_Groups[0].first;
    // The camera stands in R, and R names S as hidden, so the group of S is the one to be culled.
    Var(r, "mo_HiddenRooms", 0) = s;
    Frame();
    EXPECT_EQ(Var<int32_t>(s, "mi_ZoneIndex"), 0) << "registered with its group";
    // R was given no group, so it keeps -1 while S takes the first index.
    EXPECT_EQ(Var<int32_t>(r, "mi_ZoneIndex"), -1);
    EXPECT_TRUE(s->pst_Extended->uw_FlagsB & 0x800);
    Frame();
    EXPECT_EQ(CurrentRoom(), r);
    EXPECT_TRUE(MembersCulled());

    // The camera leaves every room: nothing hides S any more.
    Place(m_Camera, {50, 0, 0});
    // Two frames give the current-room test and the culling that depends on it a run each after
    // the camera has moved.
    Frame();
    Frame();
    EXPECT_EQ(CurrentRoom(), nullptr);
    EXPECT_TRUE(NoMemberCulled());
}

TEST_F(Visibility, MembersNotInTheCurrentRoomsListsHideTheRoom)
{
    struct Case
    {
        const char* Name;
        uint32_t MemberStatus;
        const char* ListOfR; // the list of R that holds the member, or none
        bool Culled;
    };
    const Case cases[] = {
        {"unlisted", 0, nullptr, true},
        {"in R's first list", 0, "mo_Members", false},
        {"in R's second list", 0, "mo_SecondList", false},
        {"never culled", 0x200000, nullptr, false},
    };
    OBJ_tdst_GameObject* r = Room({0, 0, 0});
    OBJ_tdst_GameObject* s = Room({100, 0, 0});
    Group(m_Bench->Plain(0), 1);
    Var(s, "mo_Group") = m_Groups[0].first;
    // Separate from the group: this object goes into the lists of S and R that decide, while
    // m_Members holds the group's object, whose culling is checked.
    OBJ_tdst_GameObject* member = m_Bench->Plain(0);
    Var(s, "mo_Members", 0) = member;
    Frame();
    for (const Case& c : cases)
    {
        // The bit is cleared before the case's own value is added, so the last case alone has it.
        // There the member is in no list of R, yet S stays visible.
        member->ul_StatusFlags = (member->ul_StatusFlags & ~0x200000u) | c.MemberStatus;
        // Both lists are emptied first. Otherwise the member left in mo_Members by the second case
        // would make the third pass without mo_SecondList being read.
        Var(r, "mo_Members", 0) = nullptr;
        Var(r, "mo_SecondList", 0) = nullptr;
        if (c.ListOfR)
            Var(r, c.ListOfR, 0) = member;
        Frame();
        Frame();
        EXPECT_EQ(MembersCulled(), c.Culled) << c.Name;
    }
}

TEST_F(Visibility, SecondListEndsAtItsArray)
{
    // R's second list is full; the member sits in the next list of R, which
    // is not the second list's continuation.
    OBJ_tdst_GameObject* r = Room({0, 0, 0});
    OBJ_tdst_GameObject* s = Room({100, 0, 0});
    Group(m_Bench->Plain(0), 1);
    Var(s, "mo_Group") = m_Groups[0].first;
    OBJ_tdst_GameObject* member = m_Bench->Plain(0);
    Var(s, "mo_Members", 0) = member;
    // Every slot is filled with an unrelated object, so a search meets no empty slot to stop at
    // and has to respect the array's length.
    for (uint32_t i = 0; i < VisRoom_C_SecondList; i++)
        Var(r, "mo_SecondList", i) = m_Bench->Plain(0);
    // A search running past the second list would find the member here and leave S visible.
    Var(r, "mo_HiddenRooms", 0) = member;
    Frame();
    Frame();
    EXPECT_TRUE(MembersCulled());
}

TEST_F(Visibility, FarRoomsHideUnlessForcedVisible)
{
    for (bool forced : {false, true})
    {
        OBJ_tdst_GameObject* r = Room({0, 0, 0});
        OBJ_tdst_GameObject* s = Room({100, 0, 0});
        Group(m_Bench->Plain(0), 1);
        Var(s, "mo_Group") = m_Groups.back().first;
        // The camera is 100 from the centre of S and 95 from its nearest face, beyond 20 by either
        // measure.
        Var<float>(s, "mf_FarDistance") = 20.0f;
        if (forced)
            Var(r, "mo_ForcedRooms", 0) = s;
        Frame();
        Frame();
        // Looks at the newest member, because m_Members still holds the one from the first pass,
        // which belongs to another room.
        EXPECT_EQ((m_Members.back()->ul_StatusFlags & Culled) != 0, !forced) << forced;
        // Out of the way of the next case.
        Place(r, {-1000, 0, 0});
        Place(s, {-1000, 0, 0});
        Var(r, "mo_ForcedRooms", 0) = nullptr;
        // Lets the old rooms run once at their new place before the next pass creates its own.
        Frame();
    }
}

TEST_F(Visibility, DistanceChoosesTheBoneVisual)
{
    OBJ_tdst_GameObject* lod = m_Bench->Object(0, DistanceLOD_Vars, {Visibility_C_Key_DistanceLOD_Update});
    char* v = fix::ScriptBench::Vars(lod);
    *SCR_pVar<int32_t>(v, VisLOD_Var("mi_BoneCount")) = 3;
    const float distances[] = {2.0f, 5.0f, 9.0f};
    for (uint32_t i = 0; i < 3; i++)
        *SCR_pVar<float>(v, VisLOD_Var("mf_Distances"), i) = distances[i];
    // The last threshold not above the distance gives the member: 1 is below 2 and gives -1, 2
    // itself already gives 0, 6 lies between 5 and 9 and gives 1, and 40 is past 9 and gives 2.
    const std::pair<float, int32_t> cases[] = {{1.0f, -1}, {2.0f, 0}, {6.0f, 1}, {40.0f, 2}};
    for (auto [distance, member] : cases)
    {
        Place(lod, {distance, 0, 0});
        g_BoneVisuals.clear();
        Frame();
        // One call per bone is expected even when the choice is -1. The assert stops the test
        // before the loop could index past the end.
        ASSERT_EQ(g_BoneVisuals.size(), 3u) << distance;
        for (int32_t bone = 0; bone < 3; bone++)
        {
            EXPECT_EQ(g_BoneVisuals[bone].Object, lod);
            EXPECT_EQ(g_BoneVisuals[bone].Bone, bone);
            EXPECT_EQ(g_BoneVisuals[bone].Member, member) << distance;
        }
    }
    // Without a camera nothing is chosen.
    m_View.pst_Father = nullptr;
    g_BoneVisuals.clear();
    Frame();
    EXPECT_TRUE(g_BoneVisuals.empty());
}

TEST_F(Visibility, DoorShowsByTheSideTheHeroLeavesOn)
{
    OBJ_tdst_GameObject* hero = m_Bench->Plain(0);
    // Well outside the zone's box, so the start state is seen without any passage.
    Place(hero, {0, 50, 0});
    AI_AISetMainActor(hero, 0);
    OBJ_tdst_GameObject* zone = m_Bench->Plain(0);
    Place(zone, {0, 0, 0});
    zone->pst_BV->st_Min = {-1, -1, -1};
    zone->pst_BV->st_Max = {1, 1, 1};
    OBJ_tdst_GameObject* door = m_Bench->Object(0, VisibilityDoor_Vars, {Visibility_C_Key_VisibilityDoor_Start});
    Group(door, 2);
    char* v = fix::ScriptBench::Vars(door);
    *SCR_pVar<int32_t>(v, VisDoor_Var("mi_ZoneCount")) = 1;
    *SCR_pVar<ObjectRef>(v, VisDoor_Var("mo_Zones"), 0) = zone;
    // Both lambdas ask for the two members together, so if one switched and the other did not,
    // neither is true.
    auto hidden = [&]
    {
        return (m_Members[0]->ul_StatusFlags & OBJ_C_StatusFlag_Hidden) &&
               (m_Members[1]->ul_StatusFlags & OBJ_C_StatusFlag_Hidden);
    };
    auto shown = [&]
    {
        return !(m_Members[0]->ul_StatusFlags & OBJ_C_StatusFlag_Hidden) &&
               !(m_Members[1]->ul_StatusFlags & OBJ_C_StatusFlag_Hidden);
    };
    Frame();
    EXPECT_TRUE(shown()) << "nothing before the 0.1 s wait";
    Run(0.2f);
    EXPECT_TRUE(hidden()) << "start state 0 hides";
    // Once the wait is over and the start state applied, track 0 has moved on to the passage
    // function that the loop below exercises.
    EXPECT_EQ(TrackOf(door, 0), AI_pst_FunctionOfKey(Visibility_C_Key_VisibilityDoor_Passage));

    MATH_tdst_Vector sight;
    AI_OBJGetSight(zone, &sight);
    // For a sight of unit length the largest component is at least 0.577, so three times it
    // exceeds 1.7 and lies outside the box of half-size 1 on whichever axis.
    const MATH_tdst_Vector front = {3 * sight.x, 3 * sight.y, 3 * sight.z};
    const MATH_tdst_Vector back = {-front.x, -front.y, -front.z};
    // Whichever side he came in from, the side he leaves on decides.
    for (auto [from, to, showsAfter] : {std::tuple{back, front, true}, std::tuple{back, back, false},
                                        std::tuple{front, front, true}, std::tuple{front, back, false}})
    {
        // A passage takes three frames: outside, at the centre of the zone, outside again. The
        // door has to see the hero inside to notice him leaving.
        Place(hero, from);
        Frame();
        Place(hero, {0, 0, 0});
        Frame();
        Place(hero, to);
        Frame();
        // Starting from hidden, the cases expect shown, hidden, shown, hidden. Each reverses the
        // state left by the one before, so a passage that went unnoticed fails.
        EXPECT_EQ(shown(), showsAfter);
        EXPECT_EQ(hidden(), !showsAfter);
    }
}
} // namespace
