// Object built-ins of the graphics part and the modifiers: references of
// visuals and skeletons, shared graphic objects, material overrides,
// modifiers switched off by type, water references and the wind; both call
// forms.
#include "AIfunctions_mdf.h"
#include "AIfunctions_objvisual.h"
#include "ANImain.h"
#include "ANIstruct.h"
#include "BuiltinModifierSupport.h"
#include "GOBJtypes.h"
#include "MATstruct.h"
#include "MDFparticles.h"
#include "MDFsound.h"
#include "MDFwater.h"
#include "VISstruct.h"
#include "WORlists.h"

namespace
{
using namespace bt;

int32_t g_Playing = -1; // the one play that sounds
// Play numbers in the order the stop calls arrive, so a test can compare both which sounds were
// stopped and how often.
std::vector<int32_t> g_Stopped;
} // namespace

// Defined with external linkage, outside the unnamed namespace, so that the modifier code links
// against it. The -1 test matters while nothing sounds: g_Playing is then -1 too, and a zone
// without a play would otherwise count as sounding.
bool SOUND_IsPlaying(int32_t play)
{
    return play != -1 && play == g_Playing;
}

// Only records the call. g_Playing stays as it is, so a stopped play still reports as playing
// until the test changes it, and a second stop by the tested code would show up in g_Stopped.
void SOUND_StopPlay(int32_t play, float)
{
    g_Stopped.push_back(play);
}

namespace
{
// The tests reach a built-in in two ways: Call and Get run it by number through the interpreter,
// while the AI_ functions are called directly. Mixing both on one object shows that they work on
// the same state.
class BuiltinObjectVisual : public ModifierTest
{
protected:
    void SetUp() override
    {
        ModifierTest::SetUp();
        GOBJ_InitTypeTable();
        GOBJ_RegisterTypes();
        // The sound state is global and outlives a fixture, so it is reset before each test; a
        // play left over from another test would change which zones get stopped.
        g_Playing = -1;
        g_Stopped.clear();
    }
    OBJ_tdst_GameObject* Visual() { return Make(OBJ_C_IdentityFlag_Visu); }
    // Picks the reference record the built-ins work on: that of the visual if there is one,
    // otherwise that of the animation record. The object must have one of the two, since the
    // second lookup is not checked for null.
    static VIS_tdst_Reference& Ref(OBJ_tdst_GameObject* o)
    {
        if (VIS_tdst_Visual* v = OBJ_pst_GetVisual(o))
            return v->st_Reference;
        return OBJ_pst_GetAnim(o)->st_Reference;
    }
    // An animated object whose skeleton holds the bones.
    OBJ_tdst_GameObject* Skeleton(std::initializer_list<OBJ_tdst_GameObject*> bones, uint32_t identity = 0)
    {
        OBJ_tdst_GameObject* o = Make(OBJ_C_IdentityFlag_Anims | identity);
        GRP_tdst_Group* g = GRP_Create();
        for (OBJ_tdst_GameObject* b : bones)
            TAB_PairTable_Append(g->pst_AllObjects, host::Addr32(b), 0);
        // The group is referenced once, by the animation record set on the next line.
        g->l_NbRefs = 1;
        OBJ_pst_GetAnim(o)->pst_Skeleton = g;
        return o;
    }
};

TEST_F(BuiltinObjectVisual, ReferenceObjectsOfVisuals)
{
    OBJ_tdst_GameObject* o = Visual();
    OBJ_tdst_GameObject* a = Make();
    OBJ_tdst_GameObject* b = Make();
    // The reference is still empty here, so it is accepted without the replaceable bit. Accepting
    // it sets that bit, which is why b can take the place of a below.
    Call(o, 8186, Obj(a));
    EXPECT_EQ(Get(o, 8187).Int(), static_cast<int32_t>(host::Addr32(a)));
    EXPECT_EQ(Ref(o).uc_Flags, VIS_C_Ref_Changed | VIS_C_Ref_Replaceable);
    AI_OBJSetVisualRefObject(o, b);
    EXPECT_EQ(AI_OBJGetVisualRefObject(o), b) << "the first made it replaceable";

    // A fixed reference stays; the release does not make it replaceable.
    Ref(o).uc_Flags = VIS_C_Ref_Held;
    // The record holds b and its flags are only Held, so the new object is refused: a filled
    // reference gives way only when the replaceable bit is set.
    AI_OBJSetVisualRefObject(o, a);
    EXPECT_EQ(AI_OBJGetVisualRefObject(o), b);
    // The release swaps Held for Changed and leaves the object in place. As it does not grant the
    // replaceable bit, the next set is refused as well.
    Call(o, 8188, {});
    EXPECT_EQ(Ref(o).uc_Flags, VIS_C_Ref_Changed);
    AI_OBJSetVisualRefObject(o, a);
    EXPECT_EQ(AI_OBJGetVisualRefObject(o), b);

    // The second reference and the values.
    Call(o, 8193, Obj(a));
    EXPECT_EQ(AI_OBJGetVisualRefObject2(o), a);
    AI_OBJSetVisualRefObject2(o, b);
    EXPECT_EQ(Get(o, 8194).Int(), static_cast<int32_t>(host::Addr32(b)));
    // Held replaces the whole flag byte, so the replaceable bit is gone, and a filled second
    // reference of a visual is refused just like the first.
    Ref(o).uc_Flags = VIS_C_Ref_Held;
    Ref(o).pst_Object2 = a;
    AI_OBJSetVisualRefObject2(o, b);
    EXPECT_EQ(AI_OBJGetVisualRefObject2(o), a) << "set without the replaceable bit";
    // One int goes into every word of block B as its bit pattern, so -7 reads back as 0xFFFFFFF9.
    // The flags end as exactly Changed, which means the Held bit set above is dropped too.
    Call(o, 8192, {Int(-7)});
    for (uint32_t w : Ref(o).aul_BlockB)
        EXPECT_EQ(w, static_cast<uint32_t>(-7));
    EXPECT_EQ(Ref(o).uc_Flags, VIS_C_Ref_Changed);

    // Objects without a visual or animation record have no reference.
    OBJ_tdst_GameObject* plain = Make();
    // Setters on such an object must return without touching anything, and the getters answer 0 or
    // null rather than fail.
    AI_OBJSetVisualRefObject(plain, a);
    Call(plain, 8192, {Int(1)});
    EXPECT_EQ(Get(plain, 8187).Int(), 0);
    EXPECT_EQ(AI_OBJGetVisualRefObject2(plain), nullptr);
}

TEST_F(BuiltinObjectVisual, OnlyTheTopAnimatedObjectOfAChainTakesAReference)
{
    OBJ_tdst_GameObject* fixedBone = Visual();
    OBJ_tdst_GameObject* freeBone = Visual();
    OBJ_tdst_GameObject* r = Make();
    // A reference that is filled but lacks the replaceable bit counts as fixed. Pointing the bone
    // at itself gives a value that is easy to tell from r afterwards.
    Ref(fixedBone).pst_Object = fixedBone;
    OBJ_tdst_GameObject* top = Skeleton({freeBone, fixedBone});
    // One call on the top object fills its own animation record and then goes through the bones of
    // its skeleton, where each visual applies its own rule: the empty bone takes r, the filled one
    // refuses it.
    Call(top, 8186, Obj(r));
    EXPECT_EQ(AI_OBJGetVisualRefObject(top), r);
    EXPECT_EQ(AI_OBJGetVisualRefObject(freeBone), r);
    EXPECT_EQ(AI_OBJGetVisualRefObject(fixedBone), fixedBone) << "a fixed bone reference stays";

    // An animated object below an animated one does nothing; one below a
    // plain father does.
    OBJ_tdst_GameObject* below = MakeChild(top, {0, 0, 1}, 0.0f, OBJ_C_IdentityFlag_Anims);
    // The father of this object is itself animated, so both setters return early, although its own
    // references are empty and would accept r.
    AI_OBJSetVisualRefObject(below, r);
    AI_OBJSetVisualRefObject2(below, r);
    EXPECT_EQ(AI_OBJGetVisualRefObject(below), nullptr);
    EXPECT_EQ(AI_OBJGetVisualRefObject2(below), nullptr);
    OBJ_tdst_GameObject* underPlain = MakeChild(Make(), {0, 0, 1}, 0.0f, OBJ_C_IdentityFlag_Anims);
    AI_OBJSetVisualRefObject(underPlain, r);
    EXPECT_EQ(AI_OBJGetVisualRefObject(underPlain), r);

    // The second reference: the record takes it whatever it held.
    OBJ_tdst_GameObject* other = Make();
    // The record is filled on purpose and has no replaceable bit. A visual would refuse the second
    // reference in this state, as the test above shows, but an animation record overwrites it.
    Ref(top).pst_Object2 = other;
    Call(top, 8193, Obj(r));
    EXPECT_EQ(AI_OBJGetVisualRefObject2(top), r);
    EXPECT_EQ(AI_OBJGetVisualRefObject2(freeBone), r);
    EXPECT_TRUE(Ref(top).uc_Flags & VIS_C_Ref_Second);
}

// Source and destination climb their fathers in step: s gives its block to o, then sTop gives its
// block to oTop. Different numbers on the two levels show that each father gets the block of its
// own counterpart and not that of the child.
TEST_F(BuiltinObjectVisual, ReferenceBlocksAreCopiedUpBothChains)
{
    OBJ_tdst_GameObject* sTop = Visual();
    OBJ_tdst_GameObject* s = MakeChild(sTop, {0, 0, 1}, 0.0f, OBJ_C_IdentityFlag_Visu);
    OBJ_tdst_GameObject* oTop = Visual();
    OBJ_tdst_GameObject* o = MakeChild(oTop, {0, 0, 1}, 0.0f, OBJ_C_IdentityFlag_Visu);
    Ref(s) = {{1, 2, 3}, {4, 5, 6}, 0x4F, {}, nullptr, nullptr};
    Ref(sTop) = {{7, 8, 9}, {10, 11, 12}, 0x01, {}, nullptr, nullptr};
    // A bit that only the destination has. It survives the copy because the source flags are
    // merged in: 0x4F with 0x20 gives 0x6F, and the replaceable bit is added on top.
    Ref(o).uc_Flags = 0x20;
    Call(o, 8191, Obj(s));
    EXPECT_EQ(Ref(o).aul_BlockA[2], 3u);
    EXPECT_EQ(Ref(o).aul_BlockB[0], 4u);
    EXPECT_EQ(Ref(o).uc_Flags, 0x4F | VIS_C_Ref_Replaceable | 0x20);
    EXPECT_EQ(Ref(oTop).aul_BlockA[0], 7u);
    EXPECT_EQ(Ref(oTop).uc_Flags, 0x01 | VIS_C_Ref_Replaceable);

    // A visual with a fixed reference keeps its block.
    OBJ_tdst_GameObject* fixed = Visual();
    // Filled and without the replaceable bit, hence fixed: block A must keep its zeros instead of
    // taking the 1 of s.
    Ref(fixed).pst_Object = fixed;
    AI_OBJCopyVisualRefBlock(fixed, s);
    EXPECT_EQ(Ref(fixed).aul_BlockA[0], 0u);
    // A destination without a visual has nowhere to put the block; the call only has to return.
    AI_OBJCopyVisualRefBlock(Make(), s);
}

TEST_F(BuiltinObjectVisual, SharedGraphicObjectsAndMaterialOverrides)
{
    OBJ_tdst_GameObject* o = Visual();
    OBJ_tdst_GameObject* s = Visual();
    GOBJ_tdst_Object* geometry = GOBJ_DefaultCreate(GOBJ_C_Type_Empty);
    MTL_tdst_MultiMaterial* multi = MTL_MultiCreate();
    MTL_MultiSetCount(multi, 3);
    for (int32_t i = 0; i < 3; i++)
        multi->dpst_Material[i] = MTL_Create();
    // Creation itself counts no reference. This one belongs to s, so the 2 expected after sharing
    // is s plus o.
    OBJ_pst_GetVisual(s)->pst_Object = GOBJ_AddRef(geometry);
    OBJ_pst_GetVisual(s)->pst_Material = GOBJ_AddRef(&multi->st_Header);

    Call(o, 8190, Obj(s));
    EXPECT_EQ(OBJ_pst_GetVisual(o)->pst_Object.Get(), geometry);
    EXPECT_EQ(OBJ_pst_GetVisual(o)->pst_Material.Get(), &multi->st_Header);
    EXPECT_EQ(geometry->l_RefCount, 2);
    EXPECT_EQ(multi->st_Header.l_RefCount, 2);
    // Sharing what is already shared must not add a reference, or the later release by o would
    // leave the count at 2 instead of 1.
    AI_OBJShareGraphicObject(o, s); // again: the counts stay
    EXPECT_EQ(geometry->l_RefCount, 2);
    EXPECT_EQ(multi->st_Header.l_RefCount, 2);

    // Index 5 of 3 sub-materials: the third; -1 drops the override.
    Call(o, 8158, Join({Obj(s), {Int(5)}}));
    // The index is limited to the last sub-material: with a count of 3, index 5 becomes 2.
    EXPECT_EQ(OBJ_pst_GetVisual(o)->pst_MaterialOverride.Get(), &multi->dpst_Material[2]->st_Header);
    Call(o, 8158, Join({Obj(Make()), {Int(1)}})); // a source without visual: nothing
    EXPECT_EQ(OBJ_pst_GetVisual(o)->pst_MaterialOverride.Get(), &multi->dpst_Material[2]->st_Header);
    Call(o, 8158, Join({Obj(s), {Int(-1)}}));
    EXPECT_EQ(OBJ_pst_GetVisual(o)->pst_MaterialOverride.Get(), nullptr);

    // Without a source the object lets go of both.
    AI_OBJShareGraphicObject(o, nullptr);
    EXPECT_EQ(OBJ_pst_GetVisual(o)->pst_Object.Get(), nullptr);
    EXPECT_EQ(OBJ_pst_GetVisual(o)->pst_Material.Get(), nullptr);
    EXPECT_EQ(geometry->l_RefCount, 1);
    EXPECT_EQ(multi->st_Header.l_RefCount, 1);
    VIS_tdst_Visual* sv = OBJ_pst_GetVisual(s);
    // The two references of s were taken by hand above, so they are given back by hand. The
    // pointers are cleared afterwards, so that the visual does not keep something it no longer
    // holds a reference to.
    GOBJ_Release(sv->pst_Object.Get());
    GOBJ_Release(sv->pst_Material.Get());
    sv->pst_Object = nullptr;
    sv->pst_Material = nullptr;
}

TEST_F(BuiltinObjectVisual, ModifiersDisabledByTypeAndSoundZonesStopped)
{
    OBJ_tdst_GameObject* o = Make();
    MDF_tdst_Modifier *zone = nullptr, *quiet = nullptr, *water = nullptr;
    Add<MDF_tdst_SoundZone>(o, 15, &zone)->l_Play = 12;
    // All low bits are set so that the ones being cleared can be seen: 0xFF without 0x61 leaves
    // 0x9E.
    static_cast<MDF_tdst_SoundZone*>(zone->p_Data)->ul_Flags = 0xFF;
    Add<MDF_tdst_SoundZone>(o, 15, &quiet)->l_Play = 13;
    Add<MDF_tdst_Water>(o, 11, &water);
    g_Playing = 12;

    // The arguments are the type, the instance id and the switch. Id -1 stands for every modifier
    // of the type, so both zones are disabled and the water, of type 11, is left alone.
    Call(o, 8173, {Int(15), Int(-1), Int(1)});
    EXPECT_TRUE(zone->ul_Flags & MDF_C_Flag_Disabled);
    EXPECT_TRUE(quiet->ul_Flags & MDF_C_Flag_Disabled);
    EXPECT_FALSE(water->ul_Flags & MDF_C_Flag_Disabled);
    EXPECT_EQ(g_Stopped, std::vector<int32_t>{12}) << "only the sound that plays is stopped";
    EXPECT_EQ(static_cast<MDF_tdst_SoundZone*>(zone->p_Data)->ul_Flags, 0xFFu & ~0x61u);

    g_Stopped.clear();
    // With this function the stop belongs to disabling; switching on only clears the bit, even
    // though play 12 still counts as sounding.
    AI_OBJDisableModifiers(o, 15, -1, 0);
    EXPECT_FALSE(zone->ul_Flags & MDF_C_Flag_Disabled);
    EXPECT_TRUE(g_Stopped.empty());

    // By instance id: particle generators carry them.
    MDF_tdst_Modifier* generator = nullptr;
    Add<MDF_tdst_ParticleGenerator>(o, 23, &generator)->ul_Id = 41;
    const uint32_t id = 41;
    EXPECT_EQ(AI_OBJDisableModifiers(o, 23, static_cast<int32_t>(id) + 1, 1), nullptr);
    // The data pointer comes back only when an id matches and the switch is 1. Id 42 finds
    // nothing, and switching off the disabled bit with the right id returns null although it does
    // its work.
    EXPECT_EQ(AI_OBJDisableModifiers(o, 23, static_cast<int32_t>(id), 1), generator->p_Data);
    EXPECT_TRUE(generator->ul_Flags & MDF_C_Flag_Disabled);
    EXPECT_EQ(AI_OBJDisableModifiers(o, 23, static_cast<int32_t>(id), 0), nullptr);
    EXPECT_FALSE(generator->ul_Flags & MDF_C_Flag_Disabled);
    EXPECT_EQ(AI_OBJDisableModifiers(o, 15, 0, 1), nullptr) << "other types have no instance ids";
    EXPECT_EQ(AI_OBJDisableModifiers(Make(), 15, -1, 1), nullptr);

    // Water references.
    OBJ_tdst_GameObject* r = Make();
    Call(o, 8482, Obj(r));
    EXPECT_EQ(static_cast<MDF_tdst_Water*>(water->p_Data)->pst_Reference, r);
}

// Flag 1 sets the disabled bit, 0 clears it: every modifier of the type or
// the n-th of it; a sound zone switched back on starts afresh.
TEST_F(BuiltinObjectVisual, ModifiersOfATypeSwitchedAllOrTheNthAndASoundZoneRestarts)
{
    OBJ_tdst_GameObject* o = Make();
    MDF_tdst_Modifier *first = nullptr, *second = nullptr, *water = nullptr;
    Add<MDF_tdst_ParticleGenerator>(o, 23, &first)->ul_Id = 41;
    Add<MDF_tdst_Water>(o, 11, &water);
    Add<MDF_tdst_ParticleGenerator>(o, 23, &second)->ul_Id = 7;
    // The index counts modifiers of the requested type only: number 1 is the second generator,
    // although the water stands between the two in the order of adding.
    AI_MDFEnableByType(o, 23, 1, 1);
    EXPECT_FALSE(first->ul_Flags & MDF_C_Flag_Disabled);
    EXPECT_TRUE(second->ul_Flags & MDF_C_Flag_Disabled);
    AI_MDFEnableByType(o, 23, -1, 1);
    EXPECT_TRUE(first->ul_Flags & MDF_C_Flag_Disabled);
    EXPECT_FALSE(water->ul_Flags & MDF_C_Flag_Disabled);
    AI_MDFEnableByType(o, 23, 0, 0);
    EXPECT_FALSE(first->ul_Flags & MDF_C_Flag_Disabled);
    EXPECT_TRUE(second->ul_Flags & MDF_C_Flag_Disabled);
    // Type -1 matches every type, so this is the first call that reaches the water.
    AI_MDFEnableByType(o, -1, -1, 1);
    EXPECT_TRUE(water->ul_Flags & MDF_C_Flag_Disabled);

    MDF_tdst_Modifier* zone = nullptr;
    Add<MDF_tdst_SoundZone>(o, 15, &zone)->l_Play = 12;
    static_cast<MDF_tdst_SoundZone*>(zone->p_Data)->ul_Flags = 0xFF;
    g_Playing = 12;
    AI_MDFEnableByType(o, 15, -1, 1);
    EXPECT_TRUE(g_Stopped.empty()) << "disabling leaves the zone as it is";
    // The reverse of AI_OBJDisableModifiers: here the sound is stopped and the bits 0x61 are
    // cleared when the zone is switched back on, not when it is switched off.
    AI_MDFEnableByType(o, 15, -1, 0);
    EXPECT_FALSE(zone->ul_Flags & MDF_C_Flag_Disabled);
    EXPECT_EQ(g_Stopped, std::vector<int32_t>{12});
    EXPECT_EQ(static_cast<MDF_tdst_SoundZone*>(zone->p_Data)->ul_Flags, 0xFFu & ~0x61u);
    // Enabled again while on: no restart.
    g_Stopped.clear();
    // Play 12 still counts as sounding, because the stop above only recorded it. A restart that
    // ignored the unchanged state would therefore be caught here.
    AI_MDFEnableByType(o, 15, -1, 0);
    EXPECT_TRUE(g_Stopped.empty());
    AI_MDFEnableByType(nullptr, 15, -1, 0);
}

// A wind source with a constant answer, so the vector read through the interpreter can be compared
// exactly.
class FixedWind : public MDF_WindSlot
{
public:
    int32_t Kind() const override { return 1; }
    int32_t GetWind(MATH_tdst_Vector* out) const override
    {
        *out = {1.0f, -2.0f, 0.5f};
        return 1;
    }
};

TEST_F(BuiltinObjectVisual, WindAndTheFixedAnswers)
{
    OBJ_tdst_GameObject* o = Make();
    // An object without a wind slot has no wind: the zero vector and a null slot, not an error.
    EXPECT_VEC_NEAR(Get(o, 8480).Vector(), 0, 0, 0, 0);
    EXPECT_EQ(AI_OBJGetWindSlots(o), nullptr);
    static FixedWind slot; // low address space
    o->pst_Extended->pst_WindSlot = &slot;
    EXPECT_VEC_NEAR(Get(o, 8480).Vector(), 1, -2, 0.5f, 0);
    EXPECT_EQ(AI_OBJGetWindSlots(o), &slot);
    // The slot is a static of this test and not the object's own, so it is detached before the
    // object is torn down.
    o->pst_Extended->pst_WindSlot = nullptr;

    // The string is taken and one int 1 left in its place.
    static char text[] = "any";
    // A string argument is a node that carries the 32-bit address of the text, so the text is
    // static as well.
    AI_tdst_Node string = {static_cast<int32_t>(host::Addr32(text)), AI_C_TypeIdx_String, 0, 0};
    EXPECT_EQ(Get(o, 8484, {string}).Int(), 1);
    EXPECT_EQ(Get(o, 8485).Int(), -1);
}
} // namespace
