// The Sector_Manager on the script bench: its lists, and the frame test
// that tells sectors and listeners about actors entering and leaving.
#include "AIobject.h"
#include "SectorBench.h"

namespace
{
using gft::SectorBench;

// The tests register actors, sectors and listeners with the manager, move an actor between these
// two points, run frames, and compare what the sectors and listeners received. A sector's box has
// half size 1, so one placed at Inside spans x from 9 to 11: an actor at Inside is in it, one at
// Outside is 9 units beyond its edge.
constexpr MATH_tdst_Vector Inside = {10, 0, 0};
constexpr MATH_tdst_Vector Outside = {20, 0, 0};

// Adds an initialised manager whose sector test runs each frame. The sectors get no track to empty
// their boxes, so their messages pile up over the frames and a comparison sees the whole history
// in order.
class SectorManager : public SectorBench
{
protected:
    void SetUp() override
    {
        SectorBench::SetUp();
        ASSERT_EQ(Run(m_Manager, Sector_C_Key_SectorManager_Init), 1000);
        // The sector test on a track of its own; track 0 holds the sink.
        fix::ScriptBench::SetTrack(m_Manager, 1, Sector_C_Key_SectorManager_Test);
    }
    // The type-110/111 messages the sector holds: (type, sender, second).
    static std::vector<std::tuple<int32_t, OBJ_tdst_GameObject*, OBJ_tdst_GameObject*>> OnOff(OBJ_tdst_GameObject* s)
    {
        // No type is filtered out, so an unexpected message of another kind also makes a
        // comparison fail.
        std::vector<std::tuple<int32_t, OBJ_tdst_GameObject*, OBJ_tdst_GameObject*>> out;
        for (const AI_tdst_Message& m : Box(s))
            out.emplace_back(m.i_Type, m.pst_Sender.Get(), m.pst_Object.Get());
        return out;
    }
    // The event messages the listener took: (type, id, parameter).
    static std::vector<std::tuple<int32_t, int32_t, int32_t>> Events()
    {
        // s_Taken is shared by all listeners and does not say which one took a message, so the
        // tests that use this register a single listener.
        std::vector<std::tuple<int32_t, int32_t, int32_t>> out;
        for (const gft::Taken& t : s_Taken)
            out.emplace_back(t.Message.i_Type, t.Message.i_Id, t.Message.i_Param);
        return out;
    }
};

using Msgs = std::vector<std::tuple<int32_t, OBJ_tdst_GameObject*, OBJ_tdst_GameObject*>>;
using Evts = std::vector<std::tuple<int32_t, int32_t, int32_t>>;

TEST_F(SectorManager, EnteringStayingAndLeavingAreEachToldOnce)
{
    OBJ_tdst_GameObject* hero = Actor(Outside, 0);
    OBJ_tdst_GameObject* sector = Sector(Inside, 7);
    OBJ_tdst_GameObject* listener = Listener();
    fn_AddSectorActor(m_Manager, hero);
    fn_AddSectorZone(m_Manager, sector);
    fn_AddSectorObject(m_Manager, listener);

    // A first frame with the hero outside sets the starting point: nothing is sent for a sector
    // that is empty from the beginning.
    m_Bench->Frame();
    EXPECT_TRUE(Box(sector).empty());
    Place(hero, Inside);
    m_Bench->Frame();
    // The sector is told which actor entered, while the listener gets the sector's event number,
    // here 7, as the parameter.
    EXPECT_EQ(OnOff(sector), (Msgs{{110, m_Manager, hero}}));
    EXPECT_EQ(Events(), (Evts{{2, 350, 7}}));
    EXPECT_EQ(s_Taken.at(0).Message.pst_Sender.Get(), m_Manager);

    // Two more frames without movement: the messages mark a change of occupancy, so both counts
    // stay at 1.
    m_Bench->Frame();
    m_Bench->Frame();
    EXPECT_EQ(OnOff(sector).size(), 1u);
    EXPECT_EQ(Events().size(), 1u);

    Place(hero, Outside);
    m_Bench->Frame();
    // Leaving names no actor, so the second object of a 111 is null. The earlier 110 is still in
    // the box.
    EXPECT_EQ(OnOff(sector), (Msgs{{110, m_Manager, hero}, {111, m_Manager, nullptr}}));
    EXPECT_EQ(Events(), (Evts{{2, 350, 7}, {2, 351, 7}}));
}

TEST_F(SectorManager, ASectorWithoutEventIsToldButNoListener)
{
    OBJ_tdst_GameObject* hero = Actor(Inside, 0);
    // Event -1 means no event: the sector still gets its 110 and 111, but nothing goes to the
    // listener.
    OBJ_tdst_GameObject* sector = Sector(Inside, -1);
    fn_AddSectorObject(m_Manager, Listener());
    fn_AddSectorActor(m_Manager, hero);
    fn_AddSectorZone(m_Manager, sector);
    m_Bench->Frame();
    Place(hero, Outside);
    m_Bench->Frame();
    EXPECT_EQ(OnOff(sector), (Msgs{{110, m_Manager, hero}, {111, m_Manager, nullptr}}));
    EXPECT_TRUE(s_Taken.empty());
}

TEST_F(SectorManager, TheFilterIgnoresTheHeroTheCompanionOrBoth)
{
    struct Case
    {
        int32_t Filter;
        int32_t MainActor; // who stands inside
        bool Occupied;
    };
    // Filter 1 ignores the hero, 2 the companion and 3 both. With filter 1, main actor 0 inside
    // leaves the sector empty while main actor 1 occupies it. Values outside 0 to 3 ignore nobody.
    const Case cases[] = {{0, 0, true},  {0, 1, true},  {1, 0, false}, {1, 1, true},
                          {2, 0, true},  {2, 1, false}, {3, 0, false}, {3, 1, false},
                          {7, 0, true}, // out of range: as 0
                          {-1, 1, true}};
    OBJ_tdst_GameObject* actors[2] = {Actor(Outside, 0), Actor(Outside, 1)};
    fn_AddSectorActor(m_Manager, actors[0]);
    fn_AddSectorActor(m_Manager, actors[1]);
    for (const Case& c : cases)
    {
        // A new sector for each case starts with an empty box, so its size alone tells whether the
        // actor counted.
        OBJ_tdst_GameObject* sector = Sector(Inside);
        S<int32_t>(sector, "mi_ActorFilter") = c.Filter;
        fn_AddSectorZone(m_Manager, sector);
        Place(actors[c.MainActor], Inside);
        m_Bench->Frame();
        EXPECT_EQ(Box(sector).size(), c.Occupied ? 1u : 0u) << c.Filter << " " << c.MainActor;
        Place(actors[c.MainActor], Outside);
        // Taken out of the list, so that only one sector is tested per case and the next case does
        // not depend on this one.
        fn_RemoveSectorIO(m_Manager, sector);
    }
}

TEST_F(SectorManager, EveryRegisteredActorIsTestedNotOnlyTheMainOnes)
{
    OBJ_tdst_GameObject* hero = Actor(Outside, 0);
    OBJ_tdst_GameObject* other = Actor(Outside);
    // Neither a main actor nor the first in the list, yet the one who must be found.
    OBJ_tdst_GameObject* third = Actor(Inside);
    for (OBJ_tdst_GameObject* a : {hero, other, third})
        fn_AddSectorActor(m_Manager, a);
    OBJ_tdst_GameObject* sector = Sector(Inside);
    fn_AddSectorZone(m_Manager, sector);
    m_Bench->Frame();
    EXPECT_EQ(OnOff(sector), (Msgs{{110, m_Manager, third}}));
}

TEST_F(SectorManager, OnlySectorsOfTheSectorModelAreTested)
{
    OBJ_tdst_GameObject* hero = Actor(Inside, 0);
    fn_AddSectorActor(m_Manager, hero);
    // Making one real sector registers the Sector model. The stranger below has the same
    // variables, box size and a position around the hero, but keeps its own model, so the model
    // alone decides that it is skipped.
    Sector(Outside); // the model is known
    OBJ_tdst_GameObject* stranger = Object(0, Sector_Vars);
    stranger->pst_BV->st_Min = {-1, -1, -1};
    stranger->pst_BV->st_Max = {1, 1, 1};
    Place(stranger, Inside);
    fn_AddSectorZone(m_Manager, stranger);
    m_Bench->Frame();
    EXPECT_TRUE(Box(stranger).empty());
}

TEST_F(SectorManager, ActorCodesStandForTheMainActorsAndAMissingOneIsFree)
{
    OBJ_tdst_GameObject* hero = Actor(Inside, 0);
    OBJ_tdst_GameObject* sector = Sector(Inside);
    fn_AddSectorZone(m_Manager, sector);
    // The values 1 and 2 are codes for main actors 0 and 1, not addresses, so these pointers must
    // not be dereferenced. They are only passed on and compared.
    auto* heroCode = reinterpret_cast<OBJ_tdst_GameObject*>(uintptr_t{1});
    auto* companionCode = reinterpret_cast<OBJ_tdst_GameObject*>(uintptr_t{2});
    fn_AddSectorActor(m_Manager, companionCode); // no companion: never inside
    fn_AddSectorActor(m_Manager, heroCode);
    fn_AddSectorActor(m_Manager, hero); // the hero under his code already
    EXPECT_TRUE(Logged("The object already exist in {Sector_Manager}"));
    // Two codes are held; the hero's own pointer was refused because code 1 already stands for
    // him.
    EXPECT_EQ(M<int32_t>(m_Manager, "mi_ActorCount"), 2);
    m_Bench->Frame();
    // The second object is the slot's value as given.
    EXPECT_EQ(OnOff(sector), (Msgs{{110, m_Manager, heroCode}}));
}

TEST_F(SectorManager, ActorSlotsStayPackedAndFullListsAreRefused)
{
    // One more actor than the five slots.
    OBJ_tdst_GameObject* a[6];
    for (OBJ_tdst_GameObject*& o : a)
        o = Actor(Outside);
    for (uint32_t i = 0; i < 5; i++)
        fn_AddSectorActor(m_Manager, a[i]);
    fn_AddSectorActor(m_Manager, a[5]);
    EXPECT_TRUE(Logged("The {Sector_Manager} is FULL. No more IO can be added"));
    // The refused sixth actor has replaced nobody.
    EXPECT_EQ(Actors(), (std::vector<OBJ_tdst_GameObject*>{a[0], a[1], a[2], a[3], a[4]}));

    fn_RemoveSectorActor(m_Manager, a[1]); // the last moves into the gap
    EXPECT_EQ(Actors(), (std::vector<OBJ_tdst_GameObject*>{a[0], a[4], a[2], a[3], nullptr}));
    fn_RemoveSectorActor(m_Manager, a[3]); // the last itself
    EXPECT_EQ(Actors(), (std::vector<OBJ_tdst_GameObject*>{a[0], a[4], a[2], nullptr, nullptr}));
    fn_RemoveSectorActor(m_Manager, a[5]); // not there
    // Five less the two real removals: removing an actor that is not listed leaves the count
    // alone.
    EXPECT_EQ(M<int32_t>(m_Manager, "mi_ActorCount"), 3);
}

TEST_F(SectorManager, The76thSectorIsRefusedAndNoneIsAddedTwice)
{
    std::vector<OBJ_tdst_GameObject*> sectors;
    for (uint32_t i = 0; i < 76; i++)
        sectors.push_back(Object(0, Sector_Vars));
    for (uint32_t i = 0; i < 75; i++)
        fn_AddSectorZone(m_Manager, sectors[i]);
    // Offered while the list is full. No message about a full array may appear, so a duplicate has
    // to be recognised before the room is checked.
    fn_AddSectorZone(m_Manager, sectors[3]);
    EXPECT_FALSE(Logged("Zone array is full. Resize the array for more zone"));
    EXPECT_EQ(M<int32_t>(m_Manager, "mi_SectorCount"), 75);
    fn_AddSectorZone(m_Manager, sectors[75]);
    EXPECT_TRUE(Logged("Zone array is full. Resize the array for more zone"));
    EXPECT_EQ(Sectors(), std::vector<OBJ_tdst_GameObject*>(sectors.begin(), sectors.begin() + 75));
}

TEST_F(SectorManager, ARemovedSectorTakesTheLastPlaceWithItsFlagAndAnOccupiedOneIsToldItIsEmpty)
{
    OBJ_tdst_GameObject* hero = Actor(Inside, 0);
    fn_AddSectorActor(m_Manager, hero);
    OBJ_tdst_GameObject* a = Sector(Outside);
    OBJ_tdst_GameObject* b = Sector(Inside);
    OBJ_tdst_GameObject* c = Sector(Inside);
    for (OBJ_tdst_GameObject* s : {a, b, c})
        fn_AddSectorZone(m_Manager, s);
    // This frame sets the occupied flags of a, b and c to 0, 1 and 1.
    m_Bench->Frame();
    // Slot 0 becomes free, so c moves there from slot 2 with its flag 1, and the flag of slot 2
    // goes back to 0. If the flag stayed behind, c would look newly entered in the next frame. As
    // a was empty, it is told nothing.
    fn_RemoveSectorIO(m_Manager, a);
    EXPECT_EQ(Sectors(), (std::vector<OBJ_tdst_GameObject*>{c, b}));
    EXPECT_EQ(M<int32_t>(m_Manager, "mi_SectorInside", 0), 1);
    EXPECT_EQ(M<int32_t>(m_Manager, "mi_SectorInside", 2), 0);
    EXPECT_TRUE(Box(a).empty());

    // The hero has not moved: the 111 comes from the removal itself, without a frame being run.
    fn_RemoveSectorIO(m_Manager, b);
    EXPECT_EQ(OnOff(b), (Msgs{{110, m_Manager, hero}, {111, m_Manager, nullptr}}));
    // Still occupied, c gets no second 110.
    m_Bench->Frame();
    EXPECT_EQ(OnOff(c).size(), 1u);
}

TEST_F(SectorManager, ListenersAreThreeAtMostEachOnce)
{
    OBJ_tdst_GameObject* l[4] = {Listener(), Listener(), Listener(), Listener()};
    for (OBJ_tdst_GameObject* o : l)
        fn_AddSectorObject(m_Manager, o);
    // After the fourth listener found no room, the first is offered again; neither call may change
    // the three slots.
    fn_AddSectorObject(m_Manager, l[0]);
    for (uint32_t i = 0; i < 3; i++)
        EXPECT_EQ(M<Ptr32<OBJ_tdst_GameObject>>(m_Manager, "mo_Listeners", i).Get(), l[i]);
    // Unlike the actors, listeners do not move up: the middle slot stays free and l[3] takes it.
    fn_RemoveSectorObject(m_Manager, l[1]);
    fn_AddSectorObject(m_Manager, l[3]);
    EXPECT_EQ(M<Ptr32<OBJ_tdst_GameObject>>(m_Manager, "mo_Listeners", 1).Get(), l[3]);
    // Neither a full listener list nor a repeated listener is logged, in contrast to the actor
    // list.
    EXPECT_TRUE(m_Bench->Log.empty());
}

TEST_F(SectorManager, InitClearsTheListsAndCountsAndTheRemovalIsNoted)
{
    fn_AddSectorActor(m_Manager, Actor(Outside));
    fn_AddSectorZone(m_Manager, Sector(Outside));
    // Set before the second Init, to show below that both state values survive it while the lists
    // and counts are cleared.
    fn_SetSectorState(m_Manager, 2);
    EXPECT_EQ(Run(m_Manager, Sector_C_Key_SectorManager_Init), 1000);
    EXPECT_EQ(Actors(), std::vector<OBJ_tdst_GameObject*>(5, nullptr));
    EXPECT_EQ(M<int32_t>(m_Manager, "mi_SectorCount"), 0);
    EXPECT_EQ(M<int32_t>(m_Manager, "mi_ActorCount"), 0);
    EXPECT_EQ(m_Manager->pst_Extended->uc_AiPrio, 0);
    EXPECT_EQ(G<int32_t>(m_State, "mi_SectorManagerExists"), 1);
    // Starting at -1 shows that the getters really write their results.
    int32_t a = -1, b = -1;
    fn_iGetSectorStateA(m_Manager, &a);
    fn_iGetSectorStateB(m_Manager, &b);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 2);

    EXPECT_EQ(Run(m_Manager, Sector_C_Key_SectorManager_InitTracks), 1000);
    AI_tdst_Instance* in = fix::ScriptBench::Instance(m_Manager);
    // InitTracks puts the sink on track 0, which is why the fixture gives the sector test track 1.
    EXPECT_EQ(in->apst_Tracks[0].Get(), AI_pst_FunctionOfKey(Sector_C_Key_SectorManager_Sink));
    // Callback 6 stands for the removal: it must clear the flag in the game state that Init had
    // set to 1.
    AI_RunCallback(m_Manager, 6);
    EXPECT_EQ(G<int32_t>(m_State, "mi_SectorManagerExists"), 0);
}

TEST_F(SectorManager, TheSwitchStartsTheTestOnlyWhenEnabled)
{
    AI_tdst_Instance* in = fix::ScriptBench::Instance(m_Manager);
    fix::ScriptBench::SetTrack(m_Manager, 1, Sector_C_Key_SectorManager_Switch);
    m_Bench->Frame();
    // With the test disabled, the switch ends and leaves its track empty.
    EXPECT_EQ(in->apst_Tracks[1].Get(), nullptr);
    M<int32_t>(m_Manager, "mi_TestEnabled") = 1;
    // The first run emptied the track, so the switch has to be put back before it can act on the
    // new setting.
    fix::ScriptBench::SetTrack(m_Manager, 1, Sector_C_Key_SectorManager_Switch);
    m_Bench->Frame();
    EXPECT_EQ(in->apst_Tracks[1].Get(), AI_pst_FunctionOfKey(Sector_C_Key_SectorManager_Test));
}

// Makes the listener before the manager, so that its place in the world's table favours it running
// first; only the execution orders can then put the manager ahead of it.
class SectorManagerOrder : public SectorManager
{
protected:
    void MakeFirst() override
    {
        m_Listener = Listener();
        AI_AISetExecOrder(m_Listener, 127);
    }
    OBJ_tdst_GameObject* m_Listener = nullptr;
};

// The manager at order 0, the Global at 1, the rewind manager at 2: a
// listener at the default order, first in the world's table, sees an
// actor's entering in that frame.
TEST_F(SectorManagerOrder, AListenerSeesTheEnteringInTheSameFrame)
{
    OBJ_tdst_GameObject* rewind = Object(GameFlow_C_VcrManagerKey, GameState_Vars);
    AI_AISetExecOrder(rewind, 2);
    AI_AISetExecOrder(m_Global, 1);
    OBJ_tdst_GameObject* hero = Actor(Outside, 0);
    // The actor runs last and the sector between the manager and the listener, so neither has a
    // part in the listener being on time.
    AI_AISetExecOrder(hero, 200);
    fn_AddSectorActor(m_Manager, hero);
    OBJ_tdst_GameObject* sector = Sector(Inside, 3);
    AI_AISetExecOrder(sector, 50);
    fn_AddSectorZone(m_Manager, sector);
    fn_AddSectorObject(m_Manager, m_Listener);
    // The hero is outside in this frame, so the next one is the first to see him enter.
    m_Bench->Frame();
    Place(hero, Inside);
    // The counter advances during the frame, hence the 1. The cast wraps as a one-byte counter
    // does: after 255 comes 0, where a plain sum would give 256.
    const uint8_t frame = static_cast<uint8_t>(AI_gub_FrameCounter + 1);
    m_Bench->Frame();
    // Stops the test when nothing was taken, because the next lines read element 0.
    ASSERT_EQ(s_Taken.size(), 1u);
    EXPECT_EQ(s_Taken[0].Frame, frame);
    EXPECT_EQ(s_Taken[0].Message.i_Param, 3);
}
} // namespace
