// The IO manager: its init and removal, the kind registry, the keyed table,
// the links and their relay, the switch question and the empty grab query.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_msg.h"
#include "AIobject.h"
#include "AImain.h"
#include "IOManager.h"
#include "IOManagerVars.h"
#include "LOAdefs.h"
#include "OBJstruct.h"
#include "ObjectsKeys.h"
#include "ObjectsProcs.h"
#include "Ptr32.h"
#include "SCRguard.h"
#include "ScriptBench.h"
#include "WorldTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace
{
// Exercises the manager that other objects register with, search through and receive relayed
// messages from. The fixture installs the compiled routines, creates a game-state object and the
// manager on a bench, and runs the manager's init, so tests start with a ready, empty manager.
// They call its functions directly and check the output argument, the manager's variables by name,
// or the lines in the bench's log. Outputs are often preset to a value the function would not
// give, which shows that it writes them even when it finds nothing.
constexpr uint32_t GameStateKey = 0xcc00008e;
// The tests read this word back by its raw offset, so the 280 here and there have to agree.
constexpr SCR_tdst_Var StateVars[] = {{"mi_IOManagerPresent", 280, SCR_C_Int}};
constexpr SCR_tdst_Var SwitchVars[] = {{"mi_Word20", 20, SCR_C_Int}, {"mi_Word24", 24, SCR_C_Int}};

// Makes an object pointer out of a small number. 1 and 2 serve as actor codes, and 3 as a non-null
// filler for outputs; none of them may be dereferenced.
OBJ_tdst_GameObject* Code(uintptr_t c)
{
    return reinterpret_cast<OBJ_tdst_GameObject*>(c);
}

class IOManager : public LoaderTest
{
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        const SCR_tdst_KeyList lists[] = {Objects_KeyList()};
        // The key lists have to be in place before Run can find a routine by its key.
        ASSERT_TRUE(SCR_b_InstallKeyLists(lists, 1));
        m_Bench.emplace();
        // No world is loaded here, so the counter is raised by hand; the switch test does it again
        // after it has registered a model's address.
        AI_gul_WorldLoadCounter++;
        // The state object has to exist before the init below, which writes the presence word into
        // it.
        m_State = m_Bench->Object(GameStateKey, StateVars);
        m_Manager = m_Bench->Object(IO_C_ManagerKey, IOManager_Vars);
        Run(m_Manager, Objects_C_Key_IO_Manager_Init);
    }
    void TearDown() override
    {
        // Main actors outlive a test, and the hero set by one belongs to the bench, so both are
        // cleared before the bench goes.
        AI_AIClearMainActor(0);
        AI_AIClearMainActor(1);
        // The bench is destroyed before the loader's tear-down, the reverse of the set-up order.
        m_Bench.reset();
        AI_b_InstallCompiledScripts(nullptr, 0);
        LoaderTest::TearDown();
    }
    // The guard makes o the current object for the length of the call, which is how a routine
    // without arguments knows its object. The key has to be an installed one, as the result of the
    // look-up is called at once.
    static int32_t Run(OBJ_tdst_GameObject* o, uint32_t key)
    {
        SCR_tdst_ProcGuard guard(o);
        return AI_pfni_FindCompiledScript(key)();
    }
    OBJ_tdst_GameObject* Plain(uint32_t key) { return m_Bench->Plain(key); }
    // Although const, it gives a writable reference, because the variables live in the script's
    // buffer and not in the fixture.
    template <class T> T& Var(const char* name, uint32_t i = 0) const
    {
        return *SCR_pVar<T>(fix::ScriptBench::Vars(m_Manager), SCR_Var(IOManager_Vars, name), i);
    }
    // The result can be an actor code instead of a real object, so compare it and do not
    // dereference it.
    OBJ_tdst_GameObject* Registered(uint32_t i) const
    {
        return Var<Ptr32<OBJ_tdst_GameObject>>("mo_RegisteredObjects", i).Get();
    }
    int32_t Count() const { return Var<int32_t>("mi_RegisteredCount"); }
    // Counts log lines equal to the whole text; a line that merely contains it does not count.
    int32_t Reports(const std::string& line) const
    {
        return static_cast<int32_t>(std::count(m_Bench->Log.begin(), m_Bench->Log.end(), line));
    }
    static void Place(OBJ_tdst_GameObject* o, float x, float y, float z)
    {
        OBJ_pst_GetGlobalMatrix(o)->st_T = {x, y, z};
    }

    // Optional so that the bench can be built after the loader's set-up and destroyed before its
    // tear-down.
    std::optional<fix::ScriptBench> m_Bench;
    OBJ_tdst_GameObject* m_State = nullptr;
    OBJ_tdst_GameObject* m_Manager = nullptr;
};
} // namespace

TEST_F(IOManager, InitMarksThePresenceSetsTheRelayTrackAndRemovalClearsIt)
{
    EXPECT_EQ(*reinterpret_cast<int32_t*>(fix::ScriptBench::Vars(m_State) + 280), 1);
    AI_tdst_Instance* in = fix::ScriptBench::Instance(m_Manager);
    EXPECT_EQ(in->apst_Tracks[0].Get(), AI_pst_FunctionOfKey(Objects_C_Key_IO_Manager_RelayEvents));
    EXPECT_TRUE(m_Manager->pst_Extended->uw_FlagsA & 0x4000);
    // Callback 6 is the manager's removal here: it takes the presence word back to 0.
    AI_RunCallback(m_Manager, 6);
    EXPECT_EQ(*reinterpret_cast<int32_t*>(fix::ScriptBench::Vars(m_State) + 280), 0);

    // Another object running the init is reported, and goes on.
    OBJ_tdst_GameObject* other = m_Bench->Object(0x0d000300, IOManager_Vars);
    // The wrong object is logged once, yet the init still runs on and sets the presence word
    // again.
    Run(other, Objects_C_Key_IO_Manager_Init);
    EXPECT_EQ(Reports("IO_Manager : the current object is not the IO manager 0xb60024a9"), 1);
    EXPECT_EQ(*reinterpret_cast<int32_t*>(fix::ScriptBench::Vars(m_State) + 280), 1);
}

TEST_F(IOManager, RegistryKeepsOneEntryAnObjectMovesTheLastIntoAGapAndHoldsAHundred)
{
    OBJ_tdst_GameObject *P = Plain(0x0d000001), *Q = Plain(0x0d000002), *R = Plain(0x0d000003);
    fn_RegisterObject(m_Manager, 10, P);
    fn_RegisterObject(m_Manager, 11, Q);
    fn_RegisterObject(m_Manager, 12, R);
    // P is already registered, so this second call with kind 14 adds no entry and changes no kind.
    fn_RegisterObject(m_Manager, 14, P);
    int32_t kind = -1;
    fn_iGetObjectKind(m_Manager, &kind, P);
    EXPECT_EQ(kind, 10) << "the first kind stays";

    // P held slot 0. The last entry, R, moves into it together with its kind 12, and Q keeps slot
    // 1, so the order of registration is not kept.
    fn_UnregisterObject(m_Manager, 0, P);
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(Registered(0), R);
    EXPECT_EQ(Registered(1), Q);
    EXPECT_EQ(Var<int32_t>("mi_RegisteredKinds", 0), 12);
    fn_UnregisterObject(m_Manager, 0, Q);
    EXPECT_EQ(Count(), 1);
    // Q was the last entry, so nothing moves; its slot is set to null.
    EXPECT_EQ(Registered(1), nullptr);
    fn_iGetObjectKind(m_Manager, &kind, Q);
    // Kind 0 is the answer for an object that is not registered.
    EXPECT_EQ(kind, 0);
    fn_UnregisterObject(m_Manager, 0, Q);
    EXPECT_EQ(Reports("AI Error: Object not found"), 1);
    EXPECT_EQ(Count(), 1);

    // R is still registered, so 99 of these 101 fit and the last two are refused, each with a
    // report.
    for (uint32_t i = 0; i < 101; i++)
        fn_RegisterObject(m_Manager, 1, Plain(0x0d001000 + i));
    EXPECT_EQ(Count(), 100);
    EXPECT_EQ(Reports("AI Error: IO Object Type Out of Bound"), 2);

    // An actor code is stored as given and found through the actor.
    fn_UnregisterObject(m_Manager, 0, R);
    OBJ_tdst_GameObject* hero = Plain(0x0d000010);
    AI_AISetMainActor(hero, 0);
    fn_RegisterObject(m_Manager, 9, Code(1));
    // R's removal from slot 0 moved the last entry there and freed slot 99, so the code lands in
    // that slot.
    EXPECT_EQ(Registered(99), Code(1));
    EXPECT_EQ(Var<int32_t>("mi_RegisteredKinds", 99), 9);
}

TEST_F(IOManager, NearestSearchAppliesItsFiltersAndWeighsOnlyTheFirstThirtyMatches)
{
    // 35 matches in a row, each nearer the point than the one before: the
    // nearest of all is past the thirtieth and is never considered.
    std::vector<OBJ_tdst_GameObject*> row;
    // Object i stands at y = -50 + i: the first 50 units away along y, the thirtieth (row[29]) 21
    // and the last 16.
    for (int32_t i = 0; i < 35; i++)
    {
        row.push_back(Plain(0x0d002000 + i));
        Place(row.back(), 0.0f, -50.0f + i, 1.0f);
        fn_RegisterObject(m_Manager, 12, row.back());
    }
    // Nearer than the whole row but of kind 10, so a search for kind 12 has to pass it over.
    OBJ_tdst_GameObject* other = Plain(0x0d002100);
    Place(other, 0.0f, -1.0f, 1.0f);
    fn_RegisterObject(m_Manager, 10, other);

    const MATH_tdst_Vector at = {0.0f, 0.0f, 0.0f}, ahead = {0.0f, -1.0f, 0.0f};
    OBJ_tdst_GameObject* found = nullptr;
    fn_FindNearestRegisteredObject(m_Manager, &found, 12, 0, &at, &ahead, 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(found, row[29]);

    struct Case
    {
        // Report is the log line a case must produce; null means that none is checked.
        const char* Name;
        int32_t Flags;
        float MaxLength, MinFacing, Low, High;
        OBJ_tdst_GameObject* Expected;
        const char* Report;
    } cases[] = {
        // Ten match: the cap is taken after the filters.
        {"within 25 m", IO_C_FilterLength, 25.0f, 0, 0, 0, row[34], nullptr},
        {"within 10 m", IO_C_FilterLength, 10.0f, 0, 0, 0, nullptr, nullptr},
        {"no length", IO_C_FilterLength, 0.0f, 0, 0, 0, nullptr, "No Max Length to use"},
        {"height band holds", IO_C_FilterHeight, 0, 0, 0.5f, 1.5f, row[29], nullptr},
        {"height band misses", IO_C_FilterHeight, 0, 0, 2.0f, 3.0f, nullptr, nullptr},
        {"inverted band", IO_C_FilterHeight, 0, 0, 1.5f, 0.5f, nullptr,
         "Invalid Z Axis Min / Max. The Min is smaller than the Max"},
        {"in front of a zero point", IO_C_FilterInFront, 0, 0.9f, 0, 0, row[29], "Invalid Position"},
    };
    for (const Case& c : cases)
    {
        // The log and the output start afresh for each case, so a report or a result cannot come
        // from the one before.
        m_Bench->Log.clear();
        found = Code(3);
        fn_FindNearestRegisteredObject(m_Manager, &found, 12, c.Flags, &at, &ahead, c.MaxLength, c.MinFacing, c.Low,
                                       c.High);
        EXPECT_EQ(found, c.Expected) << c.Name;
        if (c.Report)
        {
            // At least one, because the same report may be logged more than once in a search.
            EXPECT_GE(Reports(c.Report), 1) << c.Name;
        }
    }
    // Facing away from the row finds nothing.
    const MATH_tdst_Vector from = {0.0f, 0.0f, 1.0f}, behind = {0.0f, 1.0f, 0.0f};
    // The point lies at the row's height, so the row's direction is exactly -y. Facing +y gives a
    // cosine of -1, below 0.5; facing -y gives 1, and all 35 pass, so the cap leaves row[29]
    // again.
    fn_FindNearestRegisteredObject(m_Manager, &found, 12, IO_C_FilterInFront, &from, &behind, 0, 0.5f, 0, 0);
    EXPECT_EQ(found, nullptr);
    fn_FindNearestRegisteredObject(m_Manager, &found, 12, IO_C_FilterInFront, &from, &ahead, 0, 0.5f, 0, 0);
    EXPECT_EQ(found, row[29]);
}

TEST_F(IOManager, KeyedTableRefusesKeyMinusOneKeepsTheFirstKeyAndReusesFreedSlots)
{
    OBJ_tdst_GameObject *A = Plain(0x0d000001), *B = Plain(0x0d000002), *C = Plain(0x0d000003);
    // Key -1 is refused, so the search for -1 below finds nothing and A is still free to take a
    // key.
    fn_RegisterKeyedObject(m_Manager, A, -1);
    OBJ_tdst_GameObject* found = Code(3);
    fn_FindKeyedObject(m_Manager, &found, -1);
    EXPECT_EQ(found, nullptr);
    fn_RegisterKeyedObject(m_Manager, A, 2201);
    // A already has key 2201; the second key is ignored and does not replace it.
    fn_RegisterKeyedObject(m_Manager, A, 2202);
    fn_FindKeyedObject(m_Manager, &found, 2202);
    EXPECT_EQ(found, nullptr);
    fn_FindKeyedObject(m_Manager, &found, 2201);
    EXPECT_EQ(found, A);
    // Two objects may share a key. B takes a later slot than A, and the search stops at the first
    // match.
    fn_RegisterKeyedObject(m_Manager, B, 2201);
    fn_FindKeyedObject(m_Manager, &found, 2201);
    EXPECT_EQ(found, A) << "the lower slot answers";

    fn_UnregisterKeyedObject(m_Manager, A);
    fn_FindKeyedObject(m_Manager, &found, 2201);
    // With slot 0 free, the search goes on past it and reaches B.
    EXPECT_EQ(found, B);
    fn_RegisterKeyedObject(m_Manager, C, 3503);
    // C takes the lowest free slot, the one A left, so an object registered later can come before
    // an older one.
    EXPECT_EQ(Var<Ptr32<OBJ_tdst_GameObject>>("mo_KeyedObjects", 0).Get(), C);
    EXPECT_EQ(Var<int32_t>("mi_ObjectKeys", 0), 3503);
}

TEST_F(IOManager, RelayReachesTheThreeLinkedObjectsAndOnlyEventRunMessages)
{
    OBJ_tdst_GameObject* linked[4];
    // There is room for three links, so the fourth object stays unlinked.
    for (uint32_t i = 0; i < 4; i++)
    {
        linked[i] = m_Bench->Object(0x0d000400 + i, SwitchVars);
        fn_LinkObject(m_Manager, linked[i]);
    }
    // Linking an object again has to leave the three entries as they are.
    fn_LinkObject(m_Manager, linked[0]);
    EXPECT_EQ(Var<Ptr32<OBJ_tdst_GameObject>>("mo_LinkedObjects", 2).Get(), linked[2]);

    // Two messages sent to the manager with id 352: only the event-run type travels.
    OBJ_tdst_GameObject* sender = Plain(0x0d000500);
    MATH_tdst_Vector zero = {0.0f, 0.0f, 0.0f};
    AI_MSGSendFull(m_Manager, 2, sender, nullptr, &zero, &zero, 0, 0, 352, 2205);
    AI_MSGSendFull(m_Manager, 5, sender, nullptr, &zero, &zero, 0, 0, 352, 9999);
    // The init has already set this bit, so it is cleared here to show that the relay routine sets
    // it itself.
    m_Manager->pst_Extended->uw_FlagsA &= ~0x4000;
    Run(m_Manager, Objects_C_Key_IO_Manager_RelayEvents);
    EXPECT_TRUE(m_Manager->pst_Extended->uw_FlagsA & 0x4000);
    for (uint32_t i = 0; i < 3; i++)
    {
        const auto box = fix::ScriptBench::Messages(linked[i]);
        ASSERT_EQ(box.size(), 1u) << i;
        EXPECT_EQ(box[0].i_Param, 2205);
        // The relay passes on the original sender, not the manager.
        EXPECT_EQ(box[0].pst_Sender.Get(), sender);
    }
    EXPECT_TRUE(fix::ScriptBench::Messages(linked[3]).empty());

    // Sent without a sender, the manager is named.
    fn_UnlinkObject(m_Manager, linked[1]);
    fn_UnlinkObject(m_Manager, linked[2]);
    AI_tdst_Message m{};
    m.i_Type = 2;
    m.i_Id = 352;
    fn_RelayMessage(m_Manager, &m);
    EXPECT_EQ(fix::ScriptBench::Messages(linked[0]).back().pst_Sender.Get(), m_Manager);
    // The one message is the earlier relayed one; after the unlink nothing more arrives.
    EXPECT_EQ(fix::ScriptBench::Messages(linked[1]).size(), 1u);
}

TEST_F(IOManager, AnyLinkedSwitchAsksTheModelOfEachLinkedObject)
{
    int32_t on = -1;
    // With no links the answer is still written, as 0 over the preset -1.
    fn_bAnyLinkedSwitchOn(m_Manager, &on);
    EXPECT_EQ(on, 0);

    OBJ_tdst_GameObject* plain = m_Bench->Object(0x0d000600, SwitchVars);
    OBJ_tdst_GameObject* lever = m_Bench->Object(0x0d000601, SwitchVars);
    // The lever's model is registered under a key the manager knows; the plain object's model is
    // not, so the same bits mean nothing there.
    LOA_AddAddress(0x640014da, host::Addr32(fix::ScriptBench::Instance(lever)->pst_Model.Get()));
    AI_gul_WorldLoadCounter++;
    // Bits of a model the manager does not know count as off.
    *reinterpret_cast<int32_t*>(fix::ScriptBench::Vars(plain) + 20) = 1 << 13;
    fn_LinkObject(m_Manager, plain);
    fn_LinkObject(m_Manager, lever);
    fn_bAnyLinkedSwitchOn(m_Manager, &on);
    EXPECT_EQ(on, 0);
    *reinterpret_cast<int32_t*>(fix::ScriptBench::Vars(lever) + 20) = 1 << 13;
    // Bit 13 at +20 of a known model counts as on, and one such object among the links is enough.
    fn_bAnyLinkedSwitchOn(m_Manager, &on);
    EXPECT_EQ(on, 1);
    *reinterpret_cast<int32_t*>(fix::ScriptBench::Vars(lever) + 20) = 1 << 14;
    // Bit 14 alone is not the on bit, so the answer returns to 0.
    fn_bAnyLinkedSwitchOn(m_Manager, &on);
    EXPECT_EQ(on, 0);
    // The address table outlives the bench's model, so the entry is taken out by hand.
    LOA_DeleteAddress(host::Addr32(fix::ScriptBench::Instance(lever)->pst_Model.Get()));
}

TEST_F(IOManager, GrabQueryWithNoLineLeavesEverythingZero)
{
    OBJ_tdst_GameObject* hero = Plain(0x0d000700);
    // The length and the point start out non-zero, so the zeros read below show that the search
    // resets them before it looks.
    Var<float>("mf_GrabLineLength") = 3.0f;
    Var<MATH_tdst_Vector>("mv_GrabPoint") = {1.0f, 1.0f, 1.0f};
    OBJ_tdst_GameObject* found = Code(3);
    fn_FindGrabLine(m_Manager, &found, hero, 0.5f);
    EXPECT_EQ(found, nullptr);
    float length = -1.0f;
    MATH_tdst_Vector point = {9, 9, 9};
    fn_fGetGrabLineLength(m_Manager, &length);
    fn_GetGrabPoint(m_Manager, &point);
    EXPECT_EQ(length, 0.0f);
    EXPECT_EQ(point.x, 0.0f);
    EXPECT_EQ(point.y, 0.0f);
    EXPECT_EQ(point.z, 0.0f);
    // Code 2 has no actor behind it in this test, and the search reports that instead of using the
    // code as an address.
    fn_FindGrabLine(m_Manager, &found, Code(2), 0.5f);
    EXPECT_EQ(Reports("AI Error: Invalid Actor"), 1);
}

TEST_F(IOManager, AManagerWhoseBufferEndsEarlyDoesNothing)
{
    // The buffer holds the hundred kinds and nothing after them, so the manager's other variables
    // would lie past its end.
    constexpr SCR_tdst_Var Short[] = {{"mi_RegisteredKinds", 0, SCR_C_Int, 100, 1}};
    OBJ_tdst_GameObject* small = m_Bench->Object(0x0d000900, Short);
    OBJ_tdst_GameObject* P = Plain(0x0d000901);
    // The init and the calls below have to notice the short buffer before they write, and the
    // queries still have to give their empty answers.
    Run(small, Objects_C_Key_IO_Manager_Init);
    fn_RegisterObject(small, 10, P);
    fn_RegisterKeyedObject(small, P, 2201);
    fn_LinkObject(small, P);
    int32_t kind = -1, on = -1;
    OBJ_tdst_GameObject* found = Code(3);
    fn_iGetObjectKind(small, &kind, P);
    fn_FindKeyedObject(small, &found, 2201);
    fn_bAnyLinkedSwitchOn(small, &on);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(on, 0);
}

TEST_F(IOManager, GrabOffsetFollowsTheOwnersGrabKind)
{
    // Any scripted object whose buffer reaches +104 will do as the owner.
    OBJ_tdst_GameObject* owner = m_Bench->Object(0x0d000400, IOManager_Vars);
    // The grab kind is read at +104 of the owner, whatever variable has that place in its own
    // table.
    int32_t* kind = reinterpret_cast<int32_t*>(fix::ScriptBench::Vars(owner) + 104);
    // Kinds 0 and 2 give 1.2; 3 and -1 are unknown and fall back to 1.0.
    const std::pair<int32_t, float> cases[] = {{0, 1.2f}, {2, 1.2f}, {3, 1.0f}, {-1, 1.0f}};
    for (const auto& [k, offset] : cases)
    {
        SCOPED_TRACE(k);
        *kind = k;
        m_Bench->Log.clear();
        float out = -5.0f;
        fn_fGetGrabOffset(owner, &out);
        EXPECT_FLOAT_EQ(out, offset);
        // The fallback logs one line and a known kind logs none, so the expected offset also tells
        // the expected log size.
        EXPECT_EQ(m_Bench->Log.size(), offset == 1.0f ? 1u : 0u);
    }
    // An owner without a script is no known kind.
    float out = -5.0f;
    fn_fGetGrabOffset(Plain(0x0d000401), &out);
    EXPECT_FLOAT_EQ(out, 1.0f);
}
