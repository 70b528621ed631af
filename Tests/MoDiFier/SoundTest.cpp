// Sound zones, generic sound and sound sets, against doubles of the sound
// binding that record what is played.
#include <string>

#include "AIobject.h"
#include "BIGio.h"
#include "MDFsound.h"
#include "MdfTestSupport.h"
#include "OBJstruct.h"
#include "SOUNDbinding.h"
#include "SoundDoubles.h"

namespace
{
class SoundTest : public ModifierTest
{
protected:
    void SetUp() override
    {
        ModifierTest::SetUp();
        // A fresh SoundLog also brings back the defaults: plays accepted, lists kept, and the
        // listener at (100, 100, 100), far outside the zones used here.
        g_sound = {};
        SOUND_gb_SoundOn = 1;
        SOUND_gb_SoundDisabled = 0;
        SOUND_gb_EditorIdMode = 1; // ids are kept as they are
    }
    void TearDown() override
    {
        // The hero slot is global and would otherwise still point at an object of the finished
        // test.
        AI_gapst_MainActors[0] = nullptr;
        SOUND_gb_SoundOn = 0;
        SOUND_gb_EditorIdMode = 0;
        ModifierTest::TearDown();
    }

    // Loads the block as a type 15 modifier on a new host and returns the first modifier of its
    // list. The load must consume the whole block plus the 8 bytes ahead of it; a refused block
    // would give 0.
    MDF_tdst_Modifier* Zone(const fix::SoundZoneBlock& b, OBJ_tdst_GameObject** owner = nullptr)
    {
        OBJ_tdst_GameObject* o = MakeHost();
        if (owner)
            *owner = o;
        const auto bytes = fix::SoundZoneBlockBytes(b);
        EXPECT_EQ(Load(o, fix::ModifierList({{15, 0, bytes}})), 8 + bytes.size());
        return o->pst_Extended->pst_Modifiers;
    }

    // Entries are pairs of event and kind. The enter box runs from -1 to 1 and the exit sphere has
    // radius 3, so between the two a zone keeps the state it had.
    static fix::SoundZoneBlock BoxZone()
    {
        fix::SoundZoneBlock b;
        b.Enter = {{11, 2}, {12, 4}};
        b.Exit = {{13, 1}};
        b.EnterZone = {1, {1, 1, 1}, {-1, -1, -1}, 0};
        b.ExitZone = {2, {0, 0, 0}, {}, 3.0f};
        return b;
    }

    // Runs one world pass. The log is emptied first, so the result holds the calls of this pass
    // alone.
    std::string Step(MDF_tdst_Modifier* m)
    {
        g_sound.text.clear();
        MDF_WorldBracketApply(m->pst_Owner);
        return g_sound.text;
    }
};

MDF_tdst_SoundZone* Data(MDF_tdst_Modifier* m)
{
    return static_cast<MDF_tdst_SoundZone*>(m->p_Data);
}
} // namespace

TEST_F(SoundTest, ZoneBlocksOfEveryVersion)
{
    fix::SoundZoneBlock b = BoxZone();
    MDF_tdst_SoundZone* d = Data(Zone(b));
    EXPECT_EQ(d->ul_EnterCount, 2u);
    EXPECT_EQ(d->pul_EnterEvents[1], 12u);
    EXPECT_EQ(d->pul_EnterKinds[1], 4u);
    // A zone without an exit shape of its own points pst_Exit at its embedded st_Enter, so
    // comparing the addresses tells the two cases apart.
    ASSERT_NE(d->pst_Exit, &d->st_Enter);
    EXPECT_EQ(d->pst_Exit->uc_Kind, 2);

    // Version 3 without exit entries, or in plane mode, has no exit zone.
    b.Exit.clear();
    d = Data(Zone(b));
    EXPECT_EQ(d->pst_Exit, &d->st_Enter);
    b = BoxZone();
    b.Flags = 0x10;
    d = Data(Zone(b));
    EXPECT_EQ(d->pst_Exit, &d->st_Enter);
    // Versions 1 and 2 always carry one, dropped without exit entries.
    for (uint32_t version : {1u, 2u})
    {
        b = BoxZone();
        b.Version = version;
        d = Data(Zone(b));
        EXPECT_NE(d->pst_Exit, &d->st_Enter);
        // The exit entry is written with kind 1 in both cases; version 1 ends up with 2 in its
        // place.
        EXPECT_EQ(d->pul_ExitKinds[0], version == 1 ? 2u : 1u);
        b.Exit.clear();
        d = Data(Zone(b));
        EXPECT_EQ(d->pst_Exit, &d->st_Enter);
    }
    // Another version is stepped over by its size and stays empty.
    b = BoxZone();
    b.Version = 9;
    d = Data(Zone(b));
    EXPECT_EQ(d->ul_EnterCount, 0u);
    EXPECT_EQ(d->st_Enter.uc_Kind, 0);
    // A count the block cannot hold is refused.
    std::vector<uint8_t> bad = fix::SoundZoneBlockBytes(BoxZone());
    // Three bytes of 0xFF make a little-endian count of at least 16,777,215 entries, far more than
    // the block has bytes for.
    bad[12] = 0xFF;
    bad[13] = 0xFF;
    bad[14] = 0xFF;
    OBJ_tdst_GameObject* o = MakeHost();
    EXPECT_EQ(Load(o, fix::ModifierList({{15, 0, bad}})), 0u);
}

TEST_F(SoundTest, EditorIdsBecomeReferences)
{
    fix::SoundZoneBlock b = BoxZone();
    b.Enter = {{0xFFFFFFFF, 2}, {5, 2}};
    // The globals take effect while the block is loaded, so a new zone is made after each change.
    SOUND_gb_EditorIdMode = 0; // handles: no event is loaded here, so 0
    EXPECT_EQ(Data(Zone(b))->pul_EnterEvents[0], 0u);
    SOUND_gb_SoundOn = 0; // sound off: the id with the top bits set
    // The id 5 becomes 5 | 0xF0000000 = 0xF0000005.
    EXPECT_EQ(Data(Zone(b))->pul_EnterEvents[1], 0xF0000005u);
}

TEST_F(SoundTest, ZoneEntersAndLeavesOnListenerOrHero)
{
    MDF_tdst_Modifier* m = Zone(BoxZone());
    EXPECT_EQ(m->ul_Flags, MDF_C_Flag_WorldBracket);
    // The listener is still at its far default and there is no hero.
    EXPECT_EQ(Step(m), "");
    g_sound.listener = {1, 1, 1}; // on a face: inside
    // The kind 2 entry goes to the play call with its kind as the group, and the kind 4 entry goes
    // to the music call.
    EXPECT_EQ(Step(m), "play1/2/11/0 music4/12 ");
    // Still inside: the enter list is played on the change, not on each frame.
    EXPECT_EQ(Step(m), "");
    // Leaving needs both out of the exit sphere (radius 3, bound excluded).
    g_sound.listener = {2.9f, 0, 0};
    // At 2.9 the listener is outside the box but within the exit radius of 3, so the zone still
    // counts as entered.
    EXPECT_EQ(Step(m), "");
    g_sound.listener = {3, 0, 0};
    OBJ_tdst_GameObject* hero = MakeHost();
    AI_gapst_MainActors[0] = hero;
    OBJ_pst_GetGlobalMatrix(hero)->st_T = {0, 2, 0};
    // The listener at exactly 3 is out, but the hero at distance 2 holds the zone.
    EXPECT_EQ(Step(m), "");
    OBJ_pst_GetGlobalMatrix(hero)->st_T = {0, 5, 0};
    // Now both are out. The last number is the force argument, 1 for this exit and 0 for the enter
    // list.
    EXPECT_EQ(Step(m), "play1/1/13/1 ");
    EXPECT_FALSE(Data(m)->ul_Flags & MDF_C_SoundZone_Inside);
    // The hero alone enters too.
    OBJ_pst_GetGlobalMatrix(hero)->st_T = {0.5f, 0, 0};
    // The listener stays at 3, outside the box, so this entry is the hero's doing.
    EXPECT_EQ(Step(m), "play1/2/11/0 music4/12 ");
}

TEST_F(SoundTest, RefusedPlaysAreTriedAgainAndEmptyListsSucceed)
{
    fix::SoundZoneBlock b = BoxZone();
    // With this flag the first argument of the play is -1 instead of 1.
    b.Flags = 0x08;
    MDF_tdst_Modifier* m = Zone(b);
    g_sound.listener = {0, 0, 0};
    g_sound.refuse = true;
    EXPECT_EQ(Step(m), "play-1/2/11/0 music4/12 ");
    // The refused play left the zone outside, so the next frame goes through the whole list again,
    // music included.
    EXPECT_EQ(Step(m), "play-1/2/11/0 music4/12 ");
    g_sound.refuse = false;
    Step(m);
    // Once the play is accepted the zone is marked as entered.
    EXPECT_TRUE(Data(m)->ul_Flags & MDF_C_SoundZone_Inside);

    b = BoxZone();
    b.Enter.clear();
    b.Exit.clear();
    m = Zone(b);
    EXPECT_EQ(Step(m), "");
    // The listener is still at the origin. With no entry to be refused, the zone is entered
    // without a sound.
    EXPECT_TRUE(Data(m)->ul_Flags & MDF_C_SoundZone_Inside);
}

TEST_F(SoundTest, SphereBoundIsOutsideAndPausedOrSilentZonesDoNothing)
{
    fix::SoundZoneBlock b = BoxZone();
    b.EnterZone = {2, {0, 0, 0}, {}, 2.0f};
    MDF_tdst_Modifier* m = Zone(b);
    // Exactly on the radius of 2 is outside, unlike a box face, which counts as inside.
    g_sound.listener = {2, 0, 0};
    EXPECT_EQ(Step(m), "");
    g_sound.listener = {1.99f, 0, 0};
    // At 1.99 the listener is inside, so only the pause holds the sound back, and after it the
    // disabled switch.
    m->ul_Flags |= MDF_C_Flag_Paused;
    EXPECT_EQ(Step(m), "");
    m->ul_Flags &= ~MDF_C_Flag_Paused;
    SOUND_gb_SoundDisabled = 1;
    EXPECT_EQ(Step(m), "");
    SOUND_gb_SoundDisabled = 0;
    // The entry was not used up while the zone was held back: it plays on the first free frame.
    EXPECT_NE(Step(m), "");
}

TEST_F(SoundTest, PlaneModeSides)
{
    fix::SoundZoneBlock b = BoxZone();
    b.Flags = 0x10;
    OBJ_tdst_GameObject* owner;
    MDF_tdst_Modifier* m = Zone(b, &owner);
    const MATH_tdst_Matrix* mat = OBJ_pst_GetGlobalMatrix(owner);
    const MATH_tdst_Vector on{0.5f, 0, 0}, front{0, 0.5f, 0}, back{0, -0.5f, 0}, out{0, 5, 0};
    // The side comes from the owner's Y axis: y = 0.5 gives 32, while 0 and -0.5 both give 64. A
    // point outside the box has no side and gives 0.
    EXPECT_EQ(MDF_SoundZone_PlaneSide(Data(m), mat, &on), 64u);
    EXPECT_EQ(MDF_SoundZone_PlaneSide(Data(m), mat, &front), 32u);
    EXPECT_EQ(MDF_SoundZone_PlaneSide(Data(m), mat, &back), 64u);
    EXPECT_EQ(MDF_SoundZone_PlaneSide(Data(m), mat, &out), 0u);

    // Without a hero nothing happens, whatever the listener does.
    g_sound.listener = front;
    EXPECT_EQ(Step(m), "");
    OBJ_tdst_GameObject* hero = MakeHost();
    AI_gapst_MainActors[0] = hero;
    OBJ_pst_GetGlobalMatrix(hero)->st_T = front;
    // Reaching the front side plays the enter list, and crossing to the back plays the exit list,
    // here with force 0 instead of 1.
    EXPECT_EQ(Step(m), "play1/2/11/0 music4/12 ");
    EXPECT_EQ(Step(m), "");
    OBJ_pst_GetGlobalMatrix(hero)->st_T = back;
    EXPECT_EQ(Step(m), "play1/1/13/0 ");
    // The mask 0x60 covers both side bits, 0x20 for the front and 0x40 for the back; crossing must
    // swap them, not add one.
    EXPECT_EQ(Data(m)->ul_Flags & 0x60u, 0x40u);
    OBJ_pst_GetGlobalMatrix(hero)->st_T = out;
    EXPECT_EQ(Step(m), "");
    // Leaving the box forgets the side without playing anything.
    EXPECT_EQ(Data(m)->ul_Flags & 0x60u, 0u);
}

TEST_F(SoundTest, LeaveReinitCopyAndCenter)
{
    OBJ_tdst_GameObject* owner;
    MDF_tdst_Modifier* m = Zone(BoxZone(), &owner);
    g_sound.listener = {0, 0, 0};
    Step(m);
    g_sound.text.clear();
    // Leave plays the exit list although the listener is still at the centre; it goes by the
    // inside flag, not by positions.
    MDF_SoundZone_Leave(m);
    EXPECT_EQ(g_sound.text, "play1/1/13/1 ");
    EXPECT_FALSE(Data(m)->ul_Flags & MDF_C_SoundZone_Inside);
    g_sound.text.clear();
    MDF_SoundZone_Leave(m); // outside: nothing
    EXPECT_EQ(g_sound.text, "");

    Step(m);
    m->ul_Flags |= MDF_C_Flag_Paused | MDF_C_Flag_Disabled;
    g_sound.text.clear();
    MDF_ReinitAll(owner);
    // Reinit clears the inside flag silently, unlike Leave, and drops the paused and disabled bits
    // set above.
    EXPECT_EQ(g_sound.text, "");
    EXPECT_EQ(m->ul_Flags, MDF_C_Flag_WorldBracket);
    EXPECT_FALSE(Data(m)->ul_Flags & MDF_C_SoundZone_Inside);

    // A copy owns its lists and shapes.
    OBJ_tdst_GameObject* copy = MakeHost();
    MDF_CopyModifierList(copy, owner);
    MDF_tdst_SoundZone* c = Data(copy->pst_Extended->pst_Modifiers);
    EXPECT_NE(c->pul_EnterEvents, Data(m)->pul_EnterEvents);
    EXPECT_EQ(c->pul_EnterEvents[0], 11u);
    EXPECT_NE(c->pst_Exit, Data(m)->pst_Exit);
    EXPECT_EQ(c->pst_Exit->uc_Kind, 2);

    // Starts away from the expected value, so a call that wrote nothing would fail the check.
    MATH_tdst_Vector centre{9, 9, 9};
    MDF_SoundZone_GetCenter(c, &centre);
    EXPECT_EQ(centre.x, 0.0f);
    MDF_DestroyModifierList(copy);
}

TEST_F(SoundTest, GenericSoundBlock)
{
    OBJ_tdst_GameObject* o = MakeHost();
    EXPECT_EQ(Load(o, fix::ModifierList({{8, 0x2000000, fix::GenericSoundBlock(266)}})), 8 + 192u);
    // The block sets the flags outright: the disabled bit of the file is dropped.
    EXPECT_EQ(o->pst_Extended->pst_Modifiers->ul_Flags, MDF_C_Flag_WorldBracket);
    EXPECT_EQ(o->pst_Extended->pst_Modifiers->p_Data, nullptr);

    // These globals change how blocks are read, so the old values are put back before the next
    // load.
    const int32_t allowed = BIG_gb_SpeedModeAllowed, mode = BIG_gi_SpeedMode;
    BIG_gb_SpeedModeAllowed = 1;
    BIG_gi_SpeedMode = BIG_SpeedMode_Streaming;
    OBJ_tdst_GameObject* p = MakeHost();
    // The streamed form is 108 bytes long instead of 192.
    EXPECT_EQ(Load(p, fix::ModifierList({{8, 0, fix::GenericSoundBlock(266, true)}})), 8 + 108u);
    BIG_gb_SpeedModeAllowed = allowed;
    BIG_gi_SpeedMode = mode;

    try
    {
        Load(MakeHost(), fix::ModifierList({{8, 0, fix::GenericSoundBlock(265)}}));
        // Reached only if the load returns instead of throwing.
        ADD_FAILURE() << "no fatal error";
    }
    catch (const FatalError& e)
    {
        EXPECT_EQ(e.Message, "Sound modifier inconsistency detected in your BigFile");
    }
}

TEST_F(SoundTest, SoundSetRegistersItsListAndACopyNeverRemovesIt)
{
    OBJ_tdst_GameObject* o = MakeHost();
    // After the 8 bytes ahead of it, the block has 12 fixed bytes and three ids of 4 bytes each.
    EXPECT_EQ(Load(o, fix::ModifierList({{35, 0, fix::SoundSetBlock(77, {1, 2, 3})}})), 8 + 12 + 12u);
    EXPECT_EQ(g_sound.text, "add77/3/0 ");
    MDF_tdst_Modifier* m = o->pst_Extended->pst_Modifiers;
    EXPECT_EQ(m->ul_Flags, MDF_C_Flag_DisplayPass);
    OBJ_tdst_GameObject* copy = MakeHost();
    MDF_CopyModifierList(copy, o);
    auto* c = static_cast<MDF_tdst_SoundSet*>(copy->pst_Extended->pst_Modifiers->p_Data);
    EXPECT_EQ(c->ul_Count, 3u);
    EXPECT_EQ(c->pul_Events[2], 3u);
    g_sound.text.clear();
    MDF_DestroyModifierList(copy);
    // The list is registered under key 77 for the original. If the copy removed it, the original
    // would lose a list it still uses.
    EXPECT_EQ(g_sound.text, "");
    MDF_DestroyModifierList(o);
    EXPECT_EQ(g_sound.text, "remove77 ");

    // Sound off: nothing registered, the ids kept.
    SOUND_gb_SoundOn = 0;
    g_sound.text.clear();
    OBJ_tdst_GameObject* q = MakeHost();
    Load(q, fix::ModifierList({{35, 0, fix::SoundSetBlock(5, {0xFFFFFFFF})}}));
    EXPECT_EQ(g_sound.text, "");
    EXPECT_EQ(static_cast<MDF_tdst_SoundSet*>(q->pst_Extended->pst_Modifiers->p_Data)->pul_Events[0], 0xFFFFFFFFu);
    // A count past the block is refused.
    OBJ_tdst_GameObject* r = MakeHost();
    std::vector<uint8_t> bad = fix::SoundSetBlock(5, {1});
    // Raises the low byte of the count from 1 to 2 while a single id follows.
    bad[8] = 2;
    EXPECT_EQ(Load(r, fix::ModifierList({{35, 0, bad}})), 0u);
}
