/*
 * Checks which sounds get started: a sound at a point needs one of four emitter slots, and a sound
 * whose key is in the silence list of the ground under the hero is not audible. The slot code
 * starts and polls sounds through the doubles defined here, which record into g_Plays and
 * g_Playing, so a test ends a sound by erasing its id. The silence tests instead write contact
 * reports and the engine clock, then ask WOR_IsSoundAudible.
 */
#include "ObjTestSupport.h"

#include "AIobject.h"
#include "COLreport.h"
#include "OBJgameobject.h"
#include "OBJprivate.h"
#include "OBJsoundemitter.h"
#include "PCClock.h"
#include "SOUNDbinding.h"
#include "WORlists.h"
#include "WORloading.h"
#include "WORsilence.h"

#include <set>
#include <vector>

namespace
{
// The plays started through the double, and which of them still play.
struct Play
{
    OBJ_tdst_GameObject* object;
    int32_t group;
    uint32_t event;
};
std::vector<Play> g_Plays;
std::set<int32_t> g_Playing;
bool g_SoundOff = false;
} // namespace

bool SOUND_IsPlaying(int32_t play)
{
    return g_Playing.count(play) != 0;
}

// Ids start at 101, since the play is pushed before its id is taken from the size. The -1 of a
// sound that does not start is also the handle of a reset slot.
int32_t SOUND_PlayEventByIdEx(int32_t, OBJ_tdst_GameObject* object, int32_t group, uint32_t event, int32_t)
{
    if (g_SoundOff)
        return -1;
    g_Plays.push_back({object, group, event});
    const int32_t id = static_cast<int32_t>(g_Plays.size()) + 100;
    g_Playing.insert(id);
    return id;
}

namespace
{
class SoundEmitters : public WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        g_Plays.clear();
        g_Playing.clear();
        g_SoundOff = false;
        OBJ_AllocSoundEmitterSlots();
        m_slots = OBJ_GetSoundEmitterSlots();
    }
    void TearDown() override
    {
        OBJ_FreeSoundEmitterSlots();
        WorldTest::TearDown();
    }
    // The type is set with the position, so the matrix counts as a pure translation and the
    // expected offset is the point minus x, y, z.
    OBJ_tdst_GameObject* At(float x, float y, float z)
    {
        OBJ_tdst_GameObject* o = Make(0);
        MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(o);
        m->st_T = {x, y, z};
        m->ul_Type = MATH_Cul_Translation;
        return o;
    }
    OBJ_tdst_SoundEmitter* m_slots = nullptr;
};

TEST_F(SoundEmitters, FourSlotsOnePerObjectFreedWhenTheSoundStops)
{
    std::vector<OBJ_tdst_GameObject*> objects;
    for (int i = 0; i < 5; ++i)
        objects.push_back(At(float(i), 0, 0));
    const MATH_tdst_Vector point{1.0f, 2.0f, 3.0f};
    // objects[0] to objects[3] stand at x = 0 to 3 and fill slots 3, 2, 1 and 0 in that order.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(OBJ_PlaySoundAtPoint(m_slots, 0x40 + i, objects[i], &point), 1) << i;
    // Slots are taken from the last one down; the sound plays in group 2.
    EXPECT_EQ(m_slots[3].pst_Object.Get(), objects[0]);
    EXPECT_EQ(m_slots[0].pst_Object.Get(), objects[3]);
    ASSERT_EQ(g_Plays.size(), 4u);
    EXPECT_EQ(g_Plays[1].group, 2);
    EXPECT_EQ(g_Plays[1].event, 0x41u);

    EXPECT_EQ(OBJ_PlaySoundAtPoint(m_slots, 0x50, objects[4], &point), 0) << "a fifth sound while four play";
    EXPECT_EQ(g_Plays.size(), 4u);
    // The offset is the point in the object's frame.
    MATH_tdst_Vector offset;
    // objects[2] stands at x = 2, so the point's x of 1 becomes 1 - 2 = -1 while y stays 2.
    OBJ_GetSoundEmitterOffset(m_slots, objects[2], &offset);
    EXPECT_FLOAT_EQ(offset.x, -1.0f);
    EXPECT_FLOAT_EQ(offset.y, 2.0f);
    // objects[4] holds no slot, so the offset is zero and not 1 - 4 = -3.
    OBJ_GetSoundEmitterOffset(m_slots, objects[4], &offset);
    EXPECT_FLOAT_EQ(offset.x, 0.0f);

    // Once the sound of objects[1] stops its slot serves the fifth object.
    g_Playing.erase(m_slots[2].i_Handle);
    EXPECT_EQ(OBJ_PlaySoundAtPoint(m_slots, 0x50, objects[4], &point), 1);
    EXPECT_EQ(m_slots[2].pst_Object.Get(), objects[4]);
    EXPECT_EQ(OBJ_PlaySoundAtPoint(m_slots, 0x51, objects[4], &point), 0) << "one slot an object";

    OBJ_ResetSoundEmitterSlots(m_slots);
    for (uint32_t i = 0; i < OBJ_C_SoundEmitterSlots; ++i)
        EXPECT_TRUE(m_slots[i].pst_Object.Get() == nullptr && m_slots[i].i_Handle == -1);
}

// A sound that does not start takes no slot and is not reported as started.
TEST_F(SoundEmitters, SoundThatDoesNotStartTakesNoSlot)
{
    g_SoundOff = true;
    OBJ_tdst_GameObject* o = At(0, 0, 0);
    const MATH_tdst_Vector point{0, 0, 0};
    EXPECT_EQ(OBJ_PlaySoundAtPoint(m_slots, 1, o, &point), 0);
    for (uint32_t i = 0; i < OBJ_C_SoundEmitterSlots; ++i)
        EXPECT_EQ(m_slots[i].pst_Object.Get(), nullptr);
}

class Silence : public WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        m_hero = Make(0);
        AI_gapst_MainActors[0] = m_hero;
    }
    // The worlds belong to the fixture and are freed here with their lists. A test that frees a
    // list itself must null the pointer, or it would be freed a second time.
    void TearDown() override
    {
        AI_gapst_MainActors[0] = nullptr;
        for (WOR_tdst_World* w : m_owners)
        {
            WOR_FreeKeyList(w->pul_SilenceList);
            nok::Free(w);
        }
        WorldTest::TearDown();
    }
    // An object of a world whose silence list holds the keys.
    OBJ_tdst_GameObject* OnWorld(const std::vector<uint32_t>& keys)
    {
        auto* w = OBJ_New<WOR_tdst_World>();
        if (!keys.empty())
        {
            auto* list = OBJ_New<WOR_tdst_KeyList>();
            list->ul_Count = static_cast<uint32_t>(keys.size());
            list->pul_Keys = static_cast<uint32_t*>(OBJ_p_AllocZero(list->ul_Count * 4));
            std::copy(keys.begin(), keys.end(), list->pul_Keys.Get());
            w->pul_SilenceList = reinterpret_cast<uint32_t*>(list);
        }
        m_owners.push_back(w);
        OBJ_tdst_GameObject* o = Make(0);
        o->pst_World = w;
        return o;
    }
    // Replaces the whole contact state: older reports may stay in the array, but the count hides
    // them. The time matters as much as the reports, since the lookup reads new contacts only when
    // the clock has moved.
    void Contacts(const std::vector<COL_tdst_Report>& reports, float time)
    {
        for (size_t i = 0; i < reports.size(); ++i)
            COL_pst_Reports(m_world)[i] = reports[i];
        m_world->st_Collision.ul_NbReports = static_cast<uint32_t>(reports.size());
        g_PCClock.m_f_TotalSeconds = time;
    }
    COL_tdst_Report Report(OBJ_tdst_GameObject* a, OBJ_tdst_GameObject* b, uint32_t flags)
    {
        COL_tdst_Report r{};
        r.pst_A = a;
        r.pst_B = b;
        r.ul_Flags = flags;
        return r;
    }
    OBJ_tdst_GameObject* m_hero = nullptr;
    std::vector<WOR_tdst_World*> m_owners;
};

TEST_F(Silence, GroundContactChoosesTheListUntilTheNextContact)
{
    // The floor's world is made first, so it is m_owners[0] further down. Key 7 is in both lists
    // but key 9 only in the floor's, which tells the two apart.
    OBJ_tdst_GameObject* floor = OnWorld({3, 7, 9});
    OBJ_tdst_GameObject* wall = OnWorld({7});
    OBJ_tdst_GameObject* quiet = OnWorld({});
    // A wall report is not a ground contact; the hero may be either object.
    Contacts({Report(m_hero, wall, COL_C_Report_Wall), Report(floor, m_hero, COL_C_Report_Ground)}, 1.0f);
    EXPECT_EQ(WOR_IsSoundAudible(7), 0);
    EXPECT_EQ(WOR_IsSoundAudible(9), 0);
    EXPECT_EQ(WOR_IsSoundAudible(8), 1);
    EXPECT_EQ(WOR_IsSoundAudible(0xFFFFFFFF), 1);

    // A new contact at the same engine time is not looked at.
    Contacts({Report(m_hero, quiet, COL_C_Report_Ground)}, 1.0f);
    // The quiet world has no list, so had its contact been read, 3 would be audible.
    EXPECT_EQ(WOR_IsSoundAudible(3), 0);
    // Stepping off keeps the list.
    Contacts({}, 2.0f);
    EXPECT_EQ(WOR_IsSoundAudible(3), 0);
    Contacts({Report(m_hero, quiet, COL_C_Report_Ground)}, 3.0f);
    EXPECT_EQ(WOR_IsSoundAudible(3), 1);
    EXPECT_EQ(WOR_GetSilenceList(), nullptr);

    // A freed list is forgotten.
    Contacts({Report(m_hero, floor, COL_C_Report_Ground)}, 4.0f);
    ASSERT_NE(WOR_GetSilenceList(), nullptr);
    WOR_FreeKeyList(m_owners[0]->pul_SilenceList);
    m_owners[0]->pul_SilenceList = nullptr;
    // Stepping off alone would keep the list, as seen at 2.0, so a null list here comes from the
    // free.
    Contacts({}, 5.0f);
    EXPECT_EQ(WOR_GetSilenceList(), nullptr);
}
} // namespace
