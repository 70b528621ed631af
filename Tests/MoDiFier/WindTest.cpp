// Wind sources: their block, the gust noise, the column test and the slots.
#include <cmath>

#include "MDFwind.h"
#include "Math/MATHmatrix.h"
#include "Math/MATHvars.h"
#include "Math/TABles.h"
#include "ColSceneSupport.h"
#include "MdfTestSupport.h"
#include "OBJBoundingvolume.h"
#include "OBJstruct.h"
#include "PCClock.h"

namespace
{
// The fixture wraps each test in a live source table and a clock at zero. Tests move the clock by
// hand, because the wind and the slot search both depend on its reading.
class WindTest : public ModifierTest
{
protected:
    void SetUp() override
    {
        ModifierTest::SetUp();
        MDF_WindSources_Create();
        g_PCClock.m_f_TotalSeconds = 0.0f;
    }
    void TearDown() override
    {
        ModifierTest::TearDown(); // the objects' sources leave the table first
        MDF_WindSources_Destroy();
        g_PCClock.m_f_TotalSeconds = 0.0f;
    }

    // A wind source on an object at the position, reinitialised (listed).
    MDF_tdst_WindSource* MakeSource(const MATH_tdst_Vector& at, const fix::WindSourceBlock& block)
    {
        OBJ_tdst_GameObject* o = MakeHost();
        OBJ_pst_GetGlobalMatrix(o)->st_T = at;
        Load(o, fix::ModifierList({{27, 0, fix::WindSourceBlockBytes(block)}}));
        // Loading fills the modifier, but the reinitialisation is what lists the source in the
        // table. The position is set beforehand, so the source is in place when it is listed.
        MDF_ReinitAll(o);
        // A wind modifier's p_Data points to a pointer to the source, not to the source itself as
        // with the wave modifiers, hence the extra dereference. That lets slots hold the source by
        // its reference count.
        return *static_cast<MDF_tdst_WindSource**>(o->pst_Extended->pst_Modifiers->p_Data);
    }

    // An object whose bounding box centre is at the position.
    OBJ_tdst_GameObject* MakeTarget(const MATH_tdst_Vector& at)
    {
        OBJ_tdst_GameObject* o = MakeHost();
        OBJ_pst_GetGlobalMatrix(o)->st_T = at;
        // The box is symmetrical about the object's origin, so its centre falls on the position
        // given. Its size of 1 enters the distances expected below.
        o->pst_BV->st_Min = {-0.5f, -0.5f, -0.5f};
        o->pst_BV->st_Max = {0.5f, 0.5f, 0.5f};
        return o;
    }
};

float Smoothstep(float o)
{
    // It maps 0 to 0, 0.5 to 0.5 and 1 to 1, flat at both ends; 0.25 gives 0.0625 x 2.5 = 0.15625.
    return o * o * (3 - 2 * o);
}
} // namespace

TEST_F(WindTest, BlockOfParametersOrDefaults)
{
    fix::WindSourceBlock b;
    b.MinStrength = 2;
    b.MaxStrength = 3;
    b.HalfWidthX = 4;
    b.TurbulenceFrequency = 7;
    OBJ_tdst_GameObject* o = MakeHost();
    // The load returns the bytes it has read. The full block holds 48 bytes after its 8 and the
    // defaults block 4 after its own, 68 in all.
    EXPECT_EQ(
        Load(o, fix::ModifierList({{27, 0, fix::WindSourceBlockBytes(b)}, {27, 0, fix::WindSourceDefaultsBlock()}})),
        8 + 48 + 8 + 4u);
    const auto list = List(o);
    ASSERT_EQ(list.size(), 2u);
    const auto* s = *static_cast<MDF_tdst_WindSource**>(list[0]->p_Data);
    EXPECT_EQ(s->f_MinStrength, 2.0f);
    EXPECT_EQ(s->f_MaxStrength, 3.0f);
    EXPECT_EQ(s->f_HalfWidthX, 4.0f);
    EXPECT_EQ(s->f_TurbulenceFrequency, 7.0f);
    EXPECT_EQ(list[0]->ul_Flags, MDF_C_Flag_DisplayPass);
    // The second modifier took the short block, so its fields are the built-in defaults. A count
    // of 1 means that the modifier alone holds the source.
    const auto* d = *static_cast<MDF_tdst_WindSource**>(list[1]->p_Data);
    EXPECT_EQ(d->f_HalfWidthX, 10.0f);
    EXPECT_EQ(d->f_HalfWidthZ, 10.0f);
    EXPECT_EQ(d->f_MinStrength, 0.0f);
    EXPECT_EQ(d->f_MaxStrength, 1.0f);
    EXPECT_EQ(d->f_GustFrequency, 1.0f);
    EXPECT_EQ(d->f_TurbulenceFrequency, 1.0f);
    EXPECT_EQ(d->ul_RefCount, 1u);
}

TEST_F(WindTest, NoiseHashAndGusts)
{
    // The hash works on unsigned words: values checked by hand.
    EXPECT_FLOAT_EQ(MDF_IntNoise01(0), 1376312589.0f / 2147483648.0f);
    EXPECT_FLOAT_EQ(MDF_IntNoise01(5), 1839256749.0f / 2147483648.0f);
    // At a whole number the interpolation has nothing to blend and must return that point's own
    // value.
    EXPECT_FLOAT_EQ(MDF_SmoothNoise1D(3.0f), MDF_SmoothedNoise(3));
    // Halfway between -3 and -2 both neighbours weigh 0.5. The lower one must come from rounding
    // down, not toward zero, and negative indices wrap as unsigned words: -3 is 4294967293.
    EXPECT_FLOAT_EQ(MDF_SmoothNoise1D(-2.5f),
                    0.5f * MDF_SmoothedNoise(uint32_t(-3)) + 0.5f * MDF_SmoothedNoise(uint32_t(-2)));
    // Without jitter, bias or spike: a smoothstep triangle wave of period 2.
    for (float x : {0.25f, 0.8f, 1.25f, 2.25f, -0.75f, 100.6f})
    {
        const float cell = std::floor(x);
        const float d = x - cell;
        // Even cells rise and odd ones fall. For 1.25 the cell is 1 and d is 0.25, so o is 0.75
        // and the result 0.84375. For -0.75 the cell is -1, which is odd too, and o is again 0.75.
        const float o = (int64_t(cell) & 1) ? 1 - d : d;
        EXPECT_NEAR(MDF_GustNoise(x, 0, 0, 0), Smoothstep(o), 1e-5f) << x;
    }
    // Jitter, bias and spike stay within 0..1.
    for (int i = 0; i < 200; i++)
    {
        // The samples run from 0 to 25.87 in steps that don't line up with the cells, so they land
        // at many different places within them.
        const float g = MDF_GustNoise(i * 0.13f, 0.3f, 0.4f, 0.5f);
        EXPECT_GE(g, 0.0f);
        EXPECT_LE(g, 1.0f);
    }
}

TEST_F(WindTest, UpdateBlowsAlongTheOwnerYAxis)
{
    fix::WindSourceBlock b;
    // With equal limits the gusts have no range to move in, so the strength is 4 whatever the
    // clock says.
    b.MinStrength = b.MaxStrength = 4;
    MDF_tdst_WindSource* s = MakeSource({0, 0, 0}, b);
    // A quarter turn takes the Y axis away from world Y, so a source that ignored its owner's
    // rotation would fail. The expected wind is read from the matrix itself, which makes the sense
    // of the turn irrelevant.
    MATH_MakeRotationX(OBJ_pst_GetGlobalMatrix(s->pst_Owner), 3.14159265f / 2, true);
    g_PCClock.m_f_TotalSeconds = 12.3f;
    MDF_ApplyPass(s->pst_Owner, MDF_C_Flag_DisplayPass);
    const MATH_tdst_Vector& y = OBJ_pst_GetGlobalMatrix(s->pst_Owner)->st_Y;
    EXPECT_NEAR(s->st_Wind.x, 4 * y.x, 1e-5f);
    EXPECT_NEAR(s->st_Wind.y, 4 * y.y, 1e-5f);
    EXPECT_NEAR(s->st_Wind.z, 4 * y.z, 1e-5f);
}

TEST_F(WindTest, ColumnTest)
{
    MDF_tdst_WindSource* s = MakeSource({0, 0, 0}, {});
    // The target is off the axis on both sides but ahead along Y, which is all the column asks.
    // The distance pointer may be null.
    EXPECT_TRUE(MDF_WindSource_Test(s, MakeTarget({2, 5, -3}), nullptr));
    // Behind the source, or just outside the column.
    EXPECT_FALSE(MDF_WindSource_Test(s, MakeTarget({0, -1, 0}), nullptr));
    EXPECT_FALSE(MDF_WindSource_Test(s, MakeTarget({10.001f, 5, 0}), nullptr));
    EXPECT_FALSE(MDF_WindSource_Test(s, MakeTarget({0, 5, -10.001f}), nullptr));
    // The edge itself counts as inside: 10 passes where 10.001 fails.
    EXPECT_TRUE(MDF_WindSource_Test(s, MakeTarget({10, 5, 0}), nullptr));
    float distance = 0;
    EXPECT_TRUE(MDF_WindSource_Test(s, MakeTarget({0, 6, 0}), &distance));
    EXPECT_FLOAT_EQ(distance, 6.0f - 0.25f); // a box of size 1: starts 0.25 further along
}

TEST_F(WindTest, SearchSlotFindsSourcesOneAFrameAndAveragesThem)
{
    fix::WindSourceBlock b;
    b.MinStrength = b.MaxStrength = 2;
    MDF_tdst_WindSource* a = MakeSource({0, 0, 0}, b);
    b.MinStrength = b.MaxStrength = 4;
    MDF_tdst_WindSource* c = MakeSource({1, 0, 0}, b);
    // The winds are written by hand because no display pass runs here to compute them.
    a->st_Wind = {0, 2, 0};
    c->st_Wind = {0, 4, 0};
    OBJ_tdst_GameObject* o = MakeTarget({0, 5, 0});
    MDF_WindSlotSearch slot;
    TAB_tdst_Table* table = MDF_WindSources_GetTable();
    MATH_tdst_Vector w;
    // The slot tests one source for each new clock reading, so the clock must move before the
    // second source can be found.
    g_PCClock.m_f_TotalSeconds = 1;
    EXPECT_EQ(MDF_WindSources_GetWind(table, o, &slot, &w), 1);
    // The same clock reading tests nothing more.
    MDF_WindSources_GetWind(table, o, &slot, &w);
    g_PCClock.m_f_TotalSeconds = 2;
    // The result says whether there is wind, not how many sources give it: it stays 1 with two
    // held.
    EXPECT_EQ(MDF_WindSources_GetWind(table, o, &slot, &w), 1);
    EXPECT_FLOAT_EQ(w.y, 3.0f); // the mean of the two, not their sum
    // One reference belongs to the modifier and one to the slot.
    EXPECT_EQ(a->ul_RefCount, 2u);
    EXPECT_EQ(c->ul_RefCount, 2u);

    // An empty table leaves the held sources.
    TAB_tdst_Table empty{};
    g_PCClock.m_f_TotalSeconds = 3;
    EXPECT_EQ(MDF_WindSources_GetWind(&empty, o, &slot, &w), 1);
    EXPECT_FLOAT_EQ(w.y, 3.0f);

    // A source that no longer blows on the object is dropped within a round.
    OBJ_pst_GetGlobalMatrix(o)->st_T = {0, -5, 0};
    // Two readings make a full round, as two sources are held and one is tested at each.
    for (float t : {4.0f, 5.0f})
    {
        g_PCClock.m_f_TotalSeconds = t;
        MDF_WindSources_GetWind(table, o, &slot, &w);
    }
    EXPECT_EQ(MDF_WindSources_GetWind(table, o, &slot, &w), 0);
    // Dropping the source gives the slot's reference back.
    EXPECT_EQ(a->ul_RefCount, 1u);
}

TEST_F(WindTest, NamedSlotFollowsOnlyAWindSource)
{
    fix::WindSourceBlock b;
    MDF_tdst_WindSource* s = MakeSource({0, 0, 0}, b);
    s->st_Wind = {1, 2, 3};
    MDF_WindSlot* slot = MDF_WindSlot_CreateFollower();
    // Word 1 of the item names the host by its 32-bit address. Writing it changes nothing until
    // Rebind looks the source up, so the two go together.
    MDF_WindSlot_FollowerItem(slot)[1] = host::Addr32(s->pst_Owner);
    slot->Rebind();
    MATH_tdst_Vector w{};
    // The target is null here: a follower takes the wind of the source it names and needs no
    // object to test against the column.
    EXPECT_EQ(MDF_WindSources_GetWind(MDF_WindSources_GetTable(), nullptr, slot, &w), 1);
    EXPECT_EQ(w.z, 3.0f);
    EXPECT_EQ(s->ul_RefCount, 2u);

    // A host whose first modifier is not a wind source drives nothing.
    OBJ_tdst_GameObject* other = MakeHost();
    Load(other, fix::ModifierList({{5, 0, fix::SkipWordBlock()}}));
    MDF_WindSlot_FollowerItem(slot)[1] = host::Addr32(other);
    slot->Rebind();
    // Rebinding releases the old source even though the new host offers none to replace it.
    EXPECT_EQ(s->ul_RefCount, 1u);
    EXPECT_EQ(MDF_WindSources_GetWind(MDF_WindSources_GetTable(), nullptr, slot, &w), 0);
    delete slot;

    MDF_WindSlot* plain = MDF_WindSlot_CreatePlain();
    EXPECT_EQ(plain->Kind(), 2);
    // A plain slot has no item to fill in, so code that writes one must check for null first.
    EXPECT_EQ(MDF_WindSlot_FollowerItem(plain), nullptr);
    delete plain;
}

TEST_F(WindTest, DestroyUnlistsTheSourceAndACopyOwnsItsOwn)
{
    MDF_tdst_WindSource* s = MakeSource({0, 0, 0}, {});
    TAB_tdst_Table* table = MDF_WindSources_GetTable();
    EXPECT_EQ(table->ul_NbElems, 1u);
    OBJ_tdst_GameObject* copy = MakeHost();
    MDF_CopyModifierList(copy, s->pst_Owner);
    auto* c = *static_cast<MDF_tdst_WindSource**>(copy->pst_Extended->pst_Modifiers->p_Data);
    EXPECT_NE(c, s);
    // The copy has a source of its own with a single reference, not a second reference to the
    // original's.
    EXPECT_EQ(c->ul_RefCount, 1u);
    MDF_DestroyModifierList(s->pst_Owner);
    // The table is empty although the copy still exists: copying alone does not list a source, and
    // MakeSource needed MDF_ReinitAll for that.
    EXPECT_EQ(table->ul_NbElems, 0u);
}

namespace
{
// Occlusion needs a collision scene, which the other fixture lacks, so the maths and the modifier
// types are set up here by hand.
class WindOcclusionTest : public ColSceneTest
{
protected:
    void SetUp() override
    {
        ColSceneTest::SetUp();
        MATH_Init();
        MDF_InitModifierTypes();
    }
};
} // namespace

TEST_F(WindOcclusionTest, ACollisionMapInTheWayStopsTheWind)
{
    OBJ_tdst_GameObject* owner = Make(OBJ_C_IdentityFlag_ExtendedObject);
    // With no data to read, the source starts from its defaults. It must be appended before the
    // reinitialisation can reach it through the owner.
    MDF_tdst_Modifier* m = MDF_CreateModifier(owner, 27, nullptr);
    MDF_AppendModifier(owner, m);
    MDF_ReinitAll(owner);
    const auto* s = *static_cast<MDF_tdst_WindSource**>(m->p_Data);
    OBJ_tdst_GameObject* target = Make(OBJ_C_IdentityFlag_ExtendedObject);
    OBJ_pst_GetGlobalMatrix(target)->st_T = {0, 8, 0};
    SetBox(target, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f});
    float distance = 0;
    EXPECT_TRUE(MDF_WindSource_Test(s, target, &distance));
    EXPECT_FLOAT_EQ(distance, 7.75f);

    OBJ_tdst_GameObject* wall = Static(SphereCob({0, 0, 0}, 1), {0, 4, 0}, {-1, -1, -1}, {1, 1, 1});
    EXPECT_FALSE(MDF_WindSource_Test(s, target, &distance));
    // A blocked test still writes the distance, here 2.75: the stretch up to the obstacle, not to
    // the target. Callers can't take a written distance as a sign of success.
    EXPECT_NEAR(distance, 7.75f - 5.0f, 1e-4f); // down to the sphere's top
    // At x = 5 the sphere covers 4 to 6. It is still inside the column but off the line between
    // source and target, so it no longer blocks.
    OBJ_pst_GetGlobalMatrix(wall)->st_T = {5, 4, 0};
    EXPECT_TRUE(MDF_WindSource_Test(s, target, nullptr));
}
