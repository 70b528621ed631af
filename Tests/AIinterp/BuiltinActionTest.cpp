// Action built-ins on an animated object whose kit is made of event-track
// data written by the fixture writer, through the interpreter and directly.
#include "ACTmain.h"
#include "AIfunctions_act.h"
#include "ANImain.h"
#include "ANIplay.h"
#include "ANIskeleton.h"
#include "WORlists.h"
#include "WORskeleton.h"
#include "ANIstruct.h"
#include "BuiltinObjectSupport.h"
#include "ENGloop.h"
#include "EventTrackWriter.h"
#include "Events/EVEtracks.h"

namespace
{
using namespace bt;

// Track data of one root track whose key events last the frames given.
EVE_tdst_ListTracksData* TrackData(const std::vector<uint16_t>& frames)
{
    fix::EventListFile list;
    fix::EventTrackFile root;
    root.KeySize = 1000;
    float x = 0.0f;
    for (uint16_t f : frames)
    {
        root.Events.push_back({f, 0x0080, true, fix::KeyPoints({{x, 0, 0}})});
        x += 1.0f;
    }
    list.Tracks.push_back(root);
    const std::vector<uint8_t> bytes = fix::WriteEventList(list);
    return EVE_pst_ReadListTracks(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

struct ItemDesc
{
    uint16_t Frames;
    float Frequency;
    uint8_t Repeats;
    uint8_t ScriptByte = 0;
    uint16_t ScriptWord = 0;
};

void* Zeroed(uint32_t size)
{
    void* p = Allocator::MallocOrThrow(nok::GetMainAllocator(), size);
    std::memset(p, 0, size);
    return p;
}

// An action of items that each play one animation once through; no loop.
ACT_tdst_Action* MakeAction(const std::vector<ItemDesc>& items)
{
    const uint32_t n = static_cast<uint32_t>(items.size());
    auto* a = static_cast<ACT_tdst_Action*>(Zeroed(sizeof(ACT_tdst_Action) + n * sizeof(ACT_tdst_ActionItem)));
    a->uc_ItemCount = static_cast<uint8_t>(n);
    a->uc_LoopItem = ACT_C_NoLoop;
    for (uint32_t i = 0; i < n; ++i)
    {
        ACT_tdst_ActionItem& item = ACT_pst_Items(a)[i];
        item.apst_Tracks[0] = TrackData({items[i].Frames});
        item.f_Frequency = items[i].Frequency;
        item.uc_Repeats = items[i].Repeats;
        item.uc_CustomBits = items[i].ScriptByte;
        item.uw_CustomFlags = items[i].ScriptWord;
    }
    return a;
}

ACT_tdst_ActionKit* MakeKit(const std::vector<ACT_tdst_Action*>& actions)
{
    const uint32_t n = static_cast<uint32_t>(actions.size());
    auto* kit =
        static_cast<ACT_tdst_ActionKit*>(Zeroed(sizeof(ACT_tdst_ActionKit) + n * sizeof(Ptr32<ACT_tdst_Action>)));
    kit->uw_ActionCount = static_cast<uint16_t>(n);
    for (uint32_t i = 0; i < n; ++i)
        ACT_pst_Actions(kit)[i] = actions[i];
    return kit;
}

class BuiltinAction : public ObjectTest
{
protected:
    OBJ_tdst_GameObject* Animated(uint32_t identity = 0)
    {
        OBJ_tdst_GameObject* o =
            MakeInWorld(identity | OBJ_C_IdentityFlag_Anims | OBJ_C_IdentityFlag_FlashMatrix);
        o->ul_StatusFlags |= OBJ_C_StatusFlag_Present;
        // A skeleton of one bone, for the pose the player computes.
        GRP_tdst_Group* g = GRP_Create();
        TAB_PairTable_Append(g->pst_AllObjects, host::Addr32(Make(OBJ_C_IdentityFlag_Hierarchy)), 0);
        g->l_NbRefs = 1;
        OBJ_pst_GetAnim(o)->pst_Skeleton = g;
        return o;
    }
    // Four actions: 0 and 1 of one item (60 frames), 2 of two items, 3 empty.
    ACT_tdst_ActionKit* StandardKit()
    {
        return MakeKit({MakeAction({{60, 60.0f, 1, 0x5, 0x0102}}), MakeAction({{60, 60.0f, 1}}),
                        MakeAction({{120, 60.0f, 2}, {30, 30.0f, 1}}), nullptr});
    }
    // The kit attached: its references taken and action 0 started.
    static void GiveKit(OBJ_tdst_GameObject* o, ACT_tdst_ActionKit* kit)
    {
        ANI_tdst_Anim* a = OBJ_pst_GetAnim(o);
        a->pst_ActionKit = kit;
        ANI_StartAtAttach(o, a);
    }
    static ANI_tdst_Player* Current(const OBJ_tdst_GameObject* o)
    {
        return ANI_pst_Player(OBJ_pst_GetAnim(o)->apst_Players[0]);
    }
    static float Position(const OBJ_tdst_GameObject* o)
    {
        float position = 0.0f, total = 0.0f;
        EVE_GetTrackTimes(&Current(o)->st_Channels.pst_Channels.Get()[0].st_Tracks, 0, &position, &total);
        return position;
    }
    static void Step(OBJ_tdst_GameObject* o, float dt)
    {
        const float frame = EVE_gf_FrameTime;
        EVE_gf_FrameTime = dt;
        ANI_UpdateObject(o);
        EVE_gf_FrameTime = frame;
    }
};

TEST_F(BuiltinAction, NoActionEverAndTheKitTest)
{
    OBJ_tdst_GameObject* o = Animated();
    EXPECT_EQ(Get(o, 13200).Int(), 65535);
    EXPECT_EQ(AI_ACTGetCurrentItem(o), 255);
    EXPECT_EQ(Get(o, 13207).Int(), 65535);
    EXPECT_EQ(Get(o, 13215).Int(), 0);
    EXPECT_EQ(AI_ACTHasActionKit(nullptr), 0);
    EXPECT_EQ(AI_ACTHasActionKit(MakeInWorld()), 0);
    GiveKit(o, StandardKit());
    EXPECT_EQ(Get(o, 13215).Int(), 1);
    EXPECT_EQ(Get(o, 13200).Int(), 0);
    EXPECT_EQ(Get(o, 13206).Int(), 0);
    EXPECT_EQ(Get(o, 13202).Int(), 0x5);
    EXPECT_EQ(Get(o, 13203, {Int(0x4)}).Int(), 0x4);
    EXPECT_EQ(Get(o, 13213).Int(), 0x0102);
    EXPECT_EQ(AI_ACTTestNextItemFlags(o, 0x0F00), 0x0100);
    EXPECT_EQ(Get(o, 13205).Int(), 0);
}

TEST_F(BuiltinAction, SetActionRestartsOnlyWhenForcedOrEnded)
{
    OBJ_tdst_GameObject* o = Animated();
    GiveKit(o, StandardKit());
    Step(o, 0.25f);
    EXPECT_FLOAT_EQ(Position(o), 0.25f);
    Call(o, 13201, {Int(0)}); // the action already playing: not restarted
    EXPECT_FLOAT_EQ(Position(o), 0.25f);
    AI_ACTSetAction(o, static_cast<int32_t>(0x80000000u)); // bit 31: restarted
    EXPECT_FLOAT_EQ(Position(o), 0.0f);
    Step(o, 2.0f); // runs out: no loop item, the player is marked ended
    EXPECT_EQ(Get(o, 13204).Int(), 1);
    Call(o, 13201, {Int(0)});
    EXPECT_EQ(AI_ANIIsMainPlayerDone(o), 0);
    EXPECT_FLOAT_EQ(Position(o), 0.0f);
    // Outside the kit: ignored.
    Call(o, 13201, {Int(9)});
    EXPECT_EQ(AI_ACTGetCurrentAction(o), 0);
}

TEST_F(BuiltinAction, AStartFrameStaysForTheNextStart)
{
    OBJ_tdst_GameObject* o = Animated();
    GiveKit(o, StandardKit());
    ENG_gi_InScriptPass = 1;
    Call(o, 13211, {Int(1), Int(30)});
    EXPECT_EQ(AI_ACTGetCurrentAction(o), 1);
    EXPECT_FLOAT_EQ(Position(o), 0.5f);
    EXPECT_EQ(OBJ_pst_GetAnim(o)->uw_StartFrame, 30);
    AI_ACTSetAction(o, 0);
    EXPECT_FLOAT_EQ(Position(o), 0.5f); // 0.5 s in too, and only then cleared
    EXPECT_EQ(OBJ_pst_GetAnim(o)->uw_StartFrame, 0);
    AI_ACTSetAction(o, 1);
    EXPECT_FLOAT_EQ(Position(o), 0.0f);
    ENG_gi_InScriptPass = 0;
}

TEST_F(BuiltinAction, DuringTheEventPassARequestIsStored)
{
    OBJ_tdst_GameObject* o = Animated();
    GiveKit(o, StandardKit());
    ENG_gi_InEventPass = 1;
    Call(o, 13201, {Int(1)});
    ENG_gi_InEventPass = 0;
    const ANI_tdst_Anim* a = OBJ_pst_GetAnim(o);
    EXPECT_EQ(a->uc_DeferredStart, 255);
    EXPECT_EQ(a->uw_NextAction, 1);
    EXPECT_EQ(AI_ACTGetCurrentAction(o), 0);
    // A frequency asked for meanwhile rides with the request.
    ENG_gi_InEventPass = 1;
    Call(o, 13212, {Int(1), Float(30.7f)});
    ENG_gi_InEventPass = 0;
    EXPECT_EQ(a->uc_DeferredStart, 30);
    // Outside the pass: started at once, with the frequency.
    o = Animated();
    GiveKit(o, StandardKit());
    Call(o, 13212, {Int(2), Float(45.0f)});
    EXPECT_EQ(AI_ACTGetCurrentAction(o), 2);
    EXPECT_EQ(Current(o)->st_Channels.f_Frequency, 45.0f);
}

TEST_F(BuiltinAction, Durations)
{
    OBJ_tdst_GameObject* o = Animated();
    GiveKit(o, StandardKit());
    // 120 frames at 60 twice, then 30 frames at 30 once.
    EXPECT_FLOAT_EQ(Get(o, 13216, {Int(2)}).Float(), 5.0f);
    EXPECT_FLOAT_EQ(AI_ACTGetActionDuration(o, 2), 5.0f);
    EXPECT_FLOAT_EQ(Get(o, 13217, {Int(2), Int(0)}).Float(), 2.0f);
    EXPECT_FLOAT_EQ(AI_ACTGetItemDuration(o, 2, 1), 1.0f);
    EXPECT_EQ(Get(o, 13219, {Int(2)}).Int(), 2);
    EXPECT_EQ(AI_ACTGetActionDuration(o, 3), 0.0f); // an empty slot
}

TEST_F(BuiltinAction, AnExplicitTransitionPlaysFirst)
{
    OBJ_tdst_GameObject* o = Animated();
    GiveKit(o, StandardKit());
    // Transition action 1, used (0x10), no blend; then action 2.
    Call(o, 13218, {Int(2), Int(1), Int(0x10), Int(0)});
    EXPECT_EQ(AI_ACTGetCurrentAction(o), 1);
    EXPECT_EQ(Get(o, 13207).Int(), 2);
    AI_ACTSetActionEx(o, 0, 0xFFFF, 0, 0); // no transition action: straight
    EXPECT_EQ(AI_ACTGetCurrentAction(o), 0);
}

TEST_F(BuiltinAction, KitEditing)
{
    OBJ_tdst_GameObject* o = Animated();
    ACT_tdst_ActionKit* kit = StandardKit();
    GiveKit(o, kit);
    OBJ_tdst_GameObject* donor = Animated();
    ACT_tdst_Action* given = MakeAction({{10, 60.0f, 1}});
    ACT_tdst_ActionKit* donorKit = MakeKit({nullptr, given, nullptr, nullptr});
    GiveKit(donor, donorKit);
    ACT_tdst_Action* const original1 = ACT_pst_Actions(kit)[1];

    // last < first: nothing moves, but the initial copy is made.
    Call(o, 13208, Join({Obj(donor), {Int(2), Int(1)}}));
    ASSERT_TRUE(kit->ppst_InitActions);
    EXPECT_EQ(ACT_pst_Actions(kit)[1].Get(), original1);
    Call(o, 13208, Join({Obj(donor), {Int(0), Int(3)}}));
    EXPECT_EQ(ACT_pst_Actions(kit)[1].Get(), given);
    EXPECT_NE(ACT_pst_Actions(kit)[0].Get(), nullptr); // an empty source slot is skipped
    Call(o, 13209, Join({Obj(donor), {Int(3), Int(3)}}));
    EXPECT_EQ(ACT_pst_Actions(kit)[3].Get(), nullptr);
    Call(o, 13210, {});
    EXPECT_EQ(ACT_pst_Actions(kit)[1].Get(), original1);
    EXPECT_FALSE(kit->ppst_InitActions);

    // Import: slot and initial copy alike, so a restore keeps it.
    AI_ACTCopyActionRange(o, donor, 1, 0);
    Call(o, 13221, Obj(donor));
    EXPECT_EQ(ACT_pst_Actions(kit)[1].Get(), given);
    AI_ACTRestoreInitActions(o);
    EXPECT_EQ(ACT_pst_Actions(kit)[1].Get(), given);
    // Remove: the slots the donor fills are emptied.
    Call(o, 13220, Obj(donor));
    EXPECT_EQ(ACT_pst_Actions(kit)[1].Get(), nullptr);
    EXPECT_NE(ACT_pst_Actions(kit)[0].Get(), nullptr);
    // A donor with an empty kit changes nothing.
    OBJ_tdst_GameObject* empty = Animated();
    GiveKit(empty, MakeKit({nullptr, nullptr}));
    AI_ACTRemoveKitActions(o, empty);
    EXPECT_NE(ACT_pst_Actions(kit)[0].Get(), nullptr);
}

TEST_F(BuiltinAction, ChannelWeightsAndKeepBits)
{
    OBJ_tdst_GameObject* single = Animated();
    GiveKit(single, StandardKit());
    EXPECT_EQ(Get(single, 13100).Int(), 0);
    EXPECT_EQ(Get(single, 13101, {Int(1)}).Int(), 0);
    EXPECT_EQ(AI_ACTIsChannelUsed(single, 0), 1);

    OBJ_tdst_GameObject* o = Animated(OBJ_C_IdentityFlag_Anims8Channels);
    GiveKit(o, StandardKit());
    EXPECT_EQ(Get(o, 13100).Int(), 1);
    struct Case
    {
        float Given, Stored;
    } cases[] = {{1.7f, 1.0f}, {-0.2f, 0.0f}, {0.25f, 0.25f}};
    for (const Case& c : cases)
    {
        Call(o, 13103, {Int(1), Float(c.Given)});
        EXPECT_EQ(Get(o, 13104, {Int(1)}).Float(), c.Stored) << c.Given;
    }
    AI_ACTSetChannelWeight(o, 257, 0.5f); // channel numbers modulo 256
    EXPECT_EQ(AI_ACTGetChannelWeight(o, 1), 0.5f);

    // (keep, drop at next action) = (1, 1): weight 0 at the next start;
    // (1, 0): kept.
    AI_ACTSetChannelWeight(o, 2, 0.5f);
    Call(o, 13105, {Int(1), Int(1), Int(1)});
    Call(o, 13105, {Int(2), Int(1), Int(0)});
    EXPECT_EQ(Get(o, 13106, {Int(1)}).Int(), 4);
    EXPECT_EQ(Get(o, 13107, {Int(1)}).Int(), 1);
    EXPECT_EQ(Get(o, 13107, {Int(2)}).Int(), 0);
    Call(o, 13201, {Int(1)});
    EXPECT_EQ(AI_ACTGetChannelWeight(o, 1), 0.0f);
    EXPECT_EQ(AI_ACTGetChannelWeight(o, 2), 0.5f);

    Call(o, 13102, {});
    EXPECT_EQ(Get(o, 13104, {Int(0)}).Float(), 1.0f);
    EXPECT_EQ(Get(o, 13104, {Int(3)}).Float(), 0.0f);
    EXPECT_EQ(AI_ACTGetChannelKeepWeight(o, 2), 0);
    Call(o, 13109, {Int(1)});
    EXPECT_EQ(Get(o, 13110).Int(), 2);
    AI_ACTSetBlendMode(o, 0);
    EXPECT_EQ(Get(o, 13110).Int(), 0);
}

TEST_F(BuiltinAction, SecondaryAction)
{
    OBJ_tdst_GameObject* o = Animated();
    GiveKit(o, StandardKit());
    ANI_InitSecondaryPlayer(OBJ_pst_GetAnim(o));
    EXPECT_EQ(Get(o, 13150).Int(), -1);
    EXPECT_EQ(Get(o, 13152).Int(), 1);
    EXPECT_EQ(Get(o, 13153).Int(), -1);
    Call(o, 13151, {Int(0)});
    EXPECT_EQ(Get(o, 13150).Int(), 0);
    EXPECT_EQ(AI_ACTIsSecondaryStopped(o), 0);
    EXPECT_EQ(Get(o, 13153).Int(), 0);
    EXPECT_EQ(Get(o, 13155).Int(), 0x5);
    EXPECT_EQ(Get(o, 13156, {Int(0x1)}).Int(), 0x1);
    EXPECT_EQ(Get(o, 13157).Int(), 0x0102);
    EXPECT_EQ(Get(o, 13158, {Int(0x2)}).Int(), 0x2);
    // The same action again while it runs: not restarted.
    ANI_tdst_Player* p = ANI_pst_Player(OBJ_pst_GetAnim(o)->pst_SecondaryPlayer);
    p->uc_BlendFlags = 0x11;
    AI_ACTSetSecondaryAction(o, 0);
    EXPECT_EQ(p->uc_BlendFlags, 0x11);
    Call(o, 13154, {Int(123)});
    EXPECT_EQ(AI_ACTGetSecondaryAction(o), -1);
    EXPECT_EQ(AI_ACTIsSecondaryStopped(o), 1);
}

TEST_F(BuiltinAction, PlayerTimesFlagsAndModes)
{
    OBJ_tdst_GameObject* o = Animated();
    GiveKit(o, StandardKit());
    Call(o, 13003, {Int(0), Int(30), Int(0)});
    EXPECT_FLOAT_EQ(Position(o), 0.5f);
    EXPECT_FLOAT_EQ(Get(o, 13002, {Int(0)}).Float(), 30.0f);
    EXPECT_FLOAT_EQ(AI_ACTGetPlayerFrame(o, 0), 30.0f);
    EXPECT_EQ(Get(o, 13004, {Int(0)}).Int(), 60);
    AI_ACTSetPlayerFrequency(o, 0, 30.0f);
    EXPECT_EQ(Get(o, 13000, {Int(0)}).Float(), 30.0f);
    EXPECT_EQ(AI_ACTGetPlayerFrequency(o, 7), 0.0f); // no such player

    Call(o, 13011, {Int(0), Int(3)});
    EXPECT_EQ(Current(o)->uw_PlayFlags & 0xF, 6);
    EXPECT_EQ(Get(o, 13010, {Int(0)}).Int(), 3);
    Call(o, 13008, {Int(0), Int(0x81), Int(0x80)}); // clear wins
    EXPECT_EQ(Get(o, 13007, {Int(0)}).Int() & 0x80, 0);
    EXPECT_EQ(Get(o, 13009, {Int(0), Int(0x1)}).Int(), 0x1);
    EXPECT_EQ(Get(o, 13005, {Int(12)}).Int(), -1);
    EXPECT_EQ(Get(o, 13015).Int(), 0);
    EXPECT_EQ(Get(o, 13022).Int(), 0);

    Call(o, 13016, {}); // to the last frame
    EXPECT_FLOAT_EQ(AI_ACTGetPlayerFrame(o, 0), 60.0f);
}

// The animation's values are the words its tracks' script events leave:
// track 4 of this one writes 2 once its second half starts.
TEST_F(BuiltinAction, AnimValueIsTheWordItsTrackWasLeftWith)
{
    fix::EventListFile list;
    fix::EventTrackFile root;
    root.KeySize = 1000;
    root.Events.push_back({60, 0x0080, true, fix::KeyPoints({{0, 0, 0}})});
    list.Tracks.push_back(root);
    list.Tracks.resize(4);
    // Track value := 2, once, as the second event is entered.
    const std::vector<fix::NodeFile> two = {{0, 33, 0, 26}, {2, 33, 0, 1}, {0, 2600, 0, 2}, {0, 0, 0, 31}};
    fix::EventTrackFile marks;
    marks.KeySize = 64;
    marks.Events.push_back({30, 0, true, {}});
    marks.Events.push_back({30, 0x0040 | 0x0001, true, fix::ScriptNodes(two)});
    list.Tracks.push_back(marks);
    const std::vector<uint8_t> bytes = fix::WriteEventList(list);
    ACT_tdst_Action* marked = MakeAction({{60, 60.0f, 1}});
    ACT_pst_Items(marked)[0].apst_Tracks[0] = EVE_pst_ReadListTracks(bytes.data(), static_cast<uint32_t>(bytes.size()));
    OBJ_tdst_GameObject* o = Animated();
    EXPECT_EQ(AI_ACTGetAnimValue(o, 4), 0); // nothing plays yet
    GiveKit(o, MakeKit({marked, MakeAction({{60, 60.0f, 1}})}));
    // As when the object joins a world: the events' scripts made ready.
    ANI_ResolveTrackKeys(OBJ_pst_GetAnim(o));
    Step(o, 0.25f);
    EXPECT_EQ(AI_ACTGetAnimValue(o, 4), 0);
    Step(o, 0.5f);
    EXPECT_EQ(AI_ACTGetAnimValue(o, 4), 2);
    struct Case
    {
        int32_t n;
        int32_t value;
    };
    // Tracks without scripts, and numbers past the tracks, read 0.
    for (const Case& c : {Case{0, 0}, Case{3, 0}, Case{5, 0}, Case{-1, 0}, Case{4, 2}})
        EXPECT_EQ(AI_ACTGetAnimValue(o, c.n), c.value) << c.n;
    // Another action starts with its own tracks: its values are its own.
    AI_ACTSetAction(o, 1);
    EXPECT_EQ(AI_ACTGetAnimValue(o, 4), 0);
    EXPECT_EQ(AI_ACTGetAnimValue(nullptr, 4), 0);
    EXPECT_EQ(AI_ACTGetAnimValue(MakeInWorld(), 4), 0);
}

TEST_F(BuiltinAction, SyncToMusicWithoutMusic)
{
    OBJ_tdst_GameObject* a = Animated();
    OBJ_tdst_GameObject* b = Animated();
    GiveKit(a, StandardKit());
    GiveKit(b, StandardKit());
    AI_ACTSetPlayerFrequency(b, 0, 30.0f);
    Step(a, 0.25f);
    // An array variable of three objects, the last none.
    static uint32_t array[4];
    array[0] = 3;
    array[1] = host::Addr32(a);
    array[2] = host::Addr32(b);
    array[3] = 0;
    auto sync = [&](float offset)
    {
        AI_PushTypedRef({AI_C_TypeIdx_Object, reinterpret_cast<char*>(array)});
        RunNodes({{Int(3), Float(offset), Builtin(13023)}});
        EXPECT_EQ(AI_ul_ValueStackDepth(), 0u);
    };
    sync(0.5f); // no music: -1 + 0.5 lies before 0
    EXPECT_FLOAT_EQ(Position(a), 0.25f);
    sync(1.5f); // 0.5 s, in each player's own time
    EXPECT_FLOAT_EQ(Position(a), 0.5f);
    EXPECT_FLOAT_EQ(Position(b), 0.25f);
}

TEST_F(BuiltinAction, BonesAndTheirVisuals)
{
    OBJ_tdst_GameObject* o = Animated();
    GiveKit(o, StandardKit());
    ANI_tdst_Anim* a = OBJ_pst_GetAnim(o);
    OBJ_tdst_GameObject* bone = GRP_GetMember(a->pst_Skeleton, 0);
    EXPECT_EQ(Get(o, 13020, {Int(7)}).Int(), -1); // no shape table
    static ANI_tdst_BoneVisuals shape;
    shape = {};
    shape.auc_FirstValues[0] = 7;
    shape.auc_VisualChoices[0] = 255;
    const Ptr32<ANI_tdst_BoneVisuals> own = a->pst_Shape;
    a->pst_Shape = &shape;
    EXPECT_EQ(static_cast<uint32_t>(Get(o, 13014, {Int(7)}).Int()), host::Addr32(bone));
    EXPECT_EQ(AI_ACTGetBone(o, 8), nullptr);
    EXPECT_EQ(Get(o, 13020, {Int(7)}).Int(), 255);
    EXPECT_EQ(Get(o, 13021, {Int(7), Int(-1)}).Int(), 0); // choice 255: none
    EXPECT_EQ(Get(o, 13021, {Int(7), Int(0)}).Int(), 0);  // the bone has no group
    a->pst_Shape = own;
}
} // namespace
