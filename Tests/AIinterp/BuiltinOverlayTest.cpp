// Overlay component built-ins on an overlay effect of the current world:
// components installed in slots and driven through the interpreter.
#include "AIfunctions_gfx.h"
#include "BuiltinObjectSupport.h"
#include "GFX/GFX.h"
#include "GFXoverlay.h"
#include "GOBJtypes.h"

namespace
{
using namespace bt;

// The id the overlay is created under; the effect argument of each overlay built-in below is
// looked up by it.
constexpr int32_t c_Overlay = 3;

class BuiltinOverlay : public ObjectTest
{
protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        GOBJ_InitTypeTable();
        GOBJ_RegisterTypes();
        m_Owner = Make();
        ASSERT_EQ(AI_GFXCreateWithId(m_Owner, GFX_C_Overlay, c_Overlay), c_Overlay);
        // The flash has a valid id but is no overlay. The tests use 4 to show that the built-ins
        // check the type of the effect and not only whether the id exists.
        ASSERT_EQ(AI_GFXCreateWithId(m_Owner, GFX_C_Flash, 4), 4);
    }
    void TearDown() override
    {
        // The effect list hangs on the world, so it is emptied before the base class tears down.
        GFX_ClearList(&m_World->pst_GfxFixedList, 0);
        GFX_ReleaseSharedObject();
        ObjectTest::TearDown();
    }
    // Searches the world's list on each call, so it sees a replaced component at once. Neither the
    // effect nor the index is checked: the overlay must exist and n must be a real slot.
    GFX_OverlayComp* Slot(int32_t n) const
    {
        GFX_tdst_Effect* e = GFX_FindById(&m_World->pst_GfxFixedList, c_Overlay);
        return static_cast<GFX_tdst_Overlay*>(e->p_Data.Get())->apst_Comp[n].Get();
    }
    // A shaped component: flags, rectangle, two material indexes.
    void Shape(uint32_t id, int32_t effect, int32_t slot, int32_t flags = 0)
    {
        Call(m_Owner, id,
             {Int(effect), Int(slot), Int(flags), Float(0.1f), Float(0.2f), Float(0.3f), Float(0.4f), Int(1), Int(2)});
    }

    OBJ_tdst_GameObject* m_Owner = nullptr;
};

TEST_F(BuiltinOverlay, CreatorsFillAndReplaceSlots)
{
    Shape(15454, c_Overlay, 0, 5);
    Shape(15455, c_Overlay, 1);
    Shape(15456, c_Overlay, 2);
    Shape(15453, c_Overlay, 3);
    // The cast yields null both for an empty slot and for a component of another class, so one
    // check covers presence and kind.
    EXPECT_TRUE(dynamic_cast<GFX_OverlayBarComp*>(Slot(0)));
    EXPECT_TRUE(dynamic_cast<GFX_OverlayStepComp*>(Slot(1)));
    EXPECT_TRUE(dynamic_cast<GFX_OverlayImageComp*>(Slot(2)));
    EXPECT_TRUE(dynamic_cast<GFX_OverlayPieComp*>(Slot(3)));
    EXPECT_EQ(Slot(0)->ul_Flags, 5u);
    auto* shape = static_cast<GFX_OverlayShapeComp*>(Slot(3));
    EXPECT_FLOAT_EQ(shape->f_Height, 0.4f);
    EXPECT_EQ(shape->uc_SecondMaterial, 2);

    // The object components draw the target of the call.
    OBJ_tdst_GameObject* shown = Make();
    // Here the call runs on the shown object instead of m_Owner, because the component takes the
    // object to draw from the target of the call. Slot 0 still holds the bar, so this also covers
    // replacing.
    Call(shown, 15450, {Int(c_Overlay), Int(0), Int(1)});
    auto* object = dynamic_cast<GFX_OverlayObjectComp*>(Slot(0));
    ASSERT_TRUE(object) << "the bar was replaced";
    EXPECT_EQ(object->pst_Object.Get(), shown);
    Call(shown, 15451, {Int(c_Overlay), Int(4), Int(1)});
    EXPECT_TRUE(dynamic_cast<GFX_OverlayObjectFadeComp*>(Slot(4)));
    Call(shown, 15452, {Int(c_Overlay), Int(5), Int(1), Int(2), Int(7)});
    auto* scroll = dynamic_cast<GFX_OverlayObjectScrollComp*>(Slot(5));
    ASSERT_TRUE(scroll);
    // The two range values were passed as ints and arrive as floats.
    EXPECT_EQ(scroll->f_From, 2.0f);
    EXPECT_EQ(scroll->f_To, 7.0f);

    // No overlay with the id, another effect type, a slot out of range:
    // nothing installed (and nothing leaked).
    Shape(15454, 9, 6);
    Shape(15454, 4, 6);
    Shape(15454, c_Overlay, 64);
    Call(shown, 15450, {Int(c_Overlay), Int(-1), Int(1)});
    EXPECT_EQ(Slot(6), nullptr);
}

TEST_F(BuiltinOverlay, FlagsValuesBytesAndParameters)
{
    Shape(15456, c_Overlay, 2, 0x6);
    // Kept for the whole test; it stays valid because nothing installs another component in slot
    // 2.
    GFX_OverlayComp* c = Slot(2);
    // The arguments are the bits to set, then the bits to clear. Clearing comes first: 6 without 5
    // leaves 2, and setting 1 gives 3. In the other order bit 1 would be lost.
    Call(m_Owner, 15445, {Int(c_Overlay), Int(2), Int(1), Int(0x5)});
    EXPECT_EQ(c->ul_Flags, 0x3u) << "set wins over clear";
    EXPECT_EQ(Get(m_Owner, 15444, {Int(c_Overlay), Int(2)}).Int(), 3);

    Call(m_Owner, 15447, {Int(c_Overlay), Int(2), Float(0.5f)});
    Call(m_Owner, 15449, {Int(c_Overlay), Int(2), Float(1.5f)});
    EXPECT_FLOAT_EQ(Get(m_Owner, 15446, {Int(c_Overlay), Int(2)}).Float(), 0.5f);
    EXPECT_FLOAT_EQ(Get(m_Owner, 15448, {Int(c_Overlay), Int(2)}).Float(), 1.5f);
    Call(m_Owner, 15463, {Int(c_Overlay), Int(2), Float(4.0f)});
    EXPECT_FLOAT_EQ(Get(m_Owner, 15462, {Int(c_Overlay), Int(2)}).Float(), 4.0f);

    struct Case
    {
        float a, b, c;
        // The colour is limited to 0 to 255, so 300 gives 255 and -4 gives 0. The two material
        // indexes lose their fraction and wrap instead: 300 gives 44 and 257 gives 1.
        uint8_t flash, colour, highlight;
    } bytes[] = {{10, 300, 20, 10, 255, 20}, {2.9f, -4, 0.5f, 2, 0, 0}, {300, 128.7f, 257, 44, 128, 1}};
    for (const Case& k : bytes)
    {
        Call(m_Owner, 15459, {Int(c_Overlay), Int(2), Float(k.a), Float(k.b), Float(k.c)});
        EXPECT_EQ(c->uc_FlashMaterial, k.flash) << k.a;
        EXPECT_EQ(c->uc_Colour, k.colour) << k.b;
        EXPECT_EQ(c->uc_HighlightMaterial, k.highlight) << k.c;
    }
    // The same built-in also takes int arguments.
    Call(m_Owner, 15459, {Int(c_Overlay), Int(2), Int(7), Int(8), Int(9)});
    EXPECT_EQ(c->uc_Colour, 8);

    // Rectangle and both material indexes in one call; the index 3.9 is cut to 3, not rounded.
    Call(m_Owner, 15465,
         {Int(c_Overlay), Int(2), Float(0.5f), Float(0.6f), Float(0.7f), Float(0.8f), Float(3.9f), Float(4.0f)});
    auto* image = static_cast<GFX_OverlayShapeComp*>(c);
    EXPECT_FLOAT_EQ(image->f_X, 0.5f);
    EXPECT_EQ(image->uc_MainMaterial, 3);
    // These two calls are only run, on a filled slot; no value is compared afterwards.
    Call(m_Owner, 15464, {Int(c_Overlay), Int(2), Float(0), Float(0), Float(0.5f), Float(0.5f)});
    Call(m_Owner, 15461, {Int(c_Overlay), Int(2)});

    // Empty slots, slots out of range and effects that are no overlay read 0.
    for (int32_t slot : {3, 64, -1})
    {
        // Slot 3 is in range but was never filled in this test, while 64 and -1 are no slots at
        // all. Reads give 0 for all three, and the write below must be ignored.
        EXPECT_EQ(Get(m_Owner, 15446, {Int(c_Overlay), Int(slot)}).Float(), 0.0f) << slot;
        EXPECT_EQ(Get(m_Owner, 15444, {Int(c_Overlay), Int(slot)}).Int(), 0) << slot;
        Call(m_Owner, 15447, {Int(c_Overlay), Int(slot), Float(1.0f)});
    }
    EXPECT_EQ(Get(m_Owner, 15462, {Int(4), Int(2)}).Float(), 0.0f);
    EXPECT_EQ(Get(m_Owner, 15448, {Int(2000), Int(2)}).Float(), 0.0f);
}
} // namespace
