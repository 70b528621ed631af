// The thrown projectile's curve point, parts, impacts and expiry.
#include "FlyerBench.h"
#include "ThrownProjectileVars.h"

namespace
{
// Projectiles are created with only the variables a test needs, then sent into an impact state or
// handed to a helper function. What they do is read from records: FlyerRig holds the hidden
// objects, placed elements and camera shakes, and the bench holds sounds, calls and destroyed
// objects. Two impact states are compared throughout, a plain one and a shaking one, which differ
// in hiding, shaking and the order of their effects. Records persist between loop passes, so they
// are emptied before each count.
class ProjectileImpact : public FlyerBench
{
protected:
    OBJ_tdst_GameObject* Projectile()
    {
        // Each projectile takes a new key, so several can live side by side in one test.
        OBJ_tdst_GameObject* p = m_Bench->Object(m_NextKey++, Projectile_Vars);
        Place(p, {1, 2, 3});
        return p;
    }
    static int32_t& I(OBJ_tdst_GameObject* p, std::string_view name, uint32_t i = 0)
    {
        return *SCR_pVar<int32_t>(fix::ScriptBench::Vars(p), SCR_Var(Projectile_Vars, name), i);
    }
    static float& F(OBJ_tdst_GameObject* p, std::string_view name)
    {
        return *SCR_pVar<float>(fix::ScriptBench::Vars(p), SCR_Var(Projectile_Vars, name));
    }
    bool Destroyed(OBJ_tdst_GameObject* p) const
    {
        // Looks in the bench's list of destroyed objects, so the projectile itself is not touched
        // after it may be gone.
        for (const fix::BuiltinCall& c : m_Bench->ObjectsDestroyed())
            if (c.Object == p)
                return true;
        return false;
    }
};
} // namespace

TEST_F(ProjectileImpact, BezierPassesThroughItsEnds)
{
    const MATH_tdst_Vector p0 = {0, 0, 0}, p1 = {2, 4, 0}, p2 = {4, 0, 2};
    MATH_tdst_Vector out{};
    // The point depends on the three control points and the parameter alone, so the object
    // argument can be null.
    fn_GetBezierPoint(nullptr, &out, &p0, &p1, &p2, 0.0f);
    EXPECT_TRUE(Near(out, p0));
    fn_GetBezierPoint(nullptr, &out, &p0, &p1, &p2, 1.0f);
    EXPECT_TRUE(Near(out, p2));
    // Halfway: p0 / 4 + p1 / 2 + p2 / 4.
    fn_GetBezierPoint(nullptr, &out, &p0, &p1, &p2, 0.5f);
    // By axis: x is 0 + 1 + 1, y is 0 + 2 + 0 and z is 0 + 0 + 0.5. The curve is drawn towards the
    // middle point (2, 4, 0) but does not pass through it.
    EXPECT_TRUE(Near(out, {2, 2, 0.5f}));
}

TEST_F(ProjectileImpact, PartsAreTheBonesOrElseTheObject)
{
    OBJ_tdst_GameObject* p = Projectile();
    // No part bones are set here, so hiding falls back on the projectile itself.
    fn_ShowProjectileParts(p, 0);
    EXPECT_TRUE(FlyerRig::Hidden[p]);

    OBJ_tdst_GameObject* q = Projectile();
    OBJ_tdst_GameObject* bone = m_Bench->Plain(0);
    FlyerRig::Bones[{q, 7}] = bone;
    // Only the second entry is filled; the search must go past the unset first one instead of
    // stopping there.
    I(q, "mi_PartBones", 1) = 7;
    fn_ShowProjectileParts(q, 0);
    EXPECT_TRUE(FlyerRig::Hidden[bone]);
    // Uses count because indexing the map would add an entry for the object. No entry at all means
    // its visibility was never touched.
    EXPECT_EQ(FlyerRig::Hidden.count(q), 0u);
    fn_ShowProjectileParts(q, 1);
    EXPECT_FALSE(FlyerRig::Hidden[bone]);
}

TEST_F(ProjectileImpact, ExpiresFifteenSecondsAfterImpactOnlyOnceLaunched)
{
    OBJ_tdst_GameObject* idle = Projectile();
    OBJ_tdst_GameObject* thrown = Projectile();
    // The only difference between the two projectiles, and so the only thing that can decide which
    // one expires.
    I(thrown, "mb_Launched") = 1;
    for (OBJ_tdst_GameObject* p : {idle, thrown})
        Step(p, SornMan_C_Key_st_Projectile_Impact);
    EXPECT_EQ(F(thrown, "mf_ImpactTime"), 100.0f);
    EXPECT_TRUE(OnTrack2(thrown, SornMan_C_Key_st_Projectile_Expire));
    // 14.9 s after the impact at 100 is too early; at 115 the full 15 s have passed and the limit
    // itself is enough.
    SetClock(114.9f, 1.0f / 60.0f);
    m_Bench->Frame();
    EXPECT_FALSE(Destroyed(thrown));
    SetClock(115.0f, 1.0f / 60.0f);
    m_Bench->Frame();
    EXPECT_TRUE(Destroyed(thrown));
    // A hundred seconds after its impact the projectile that was not launched is still there, so
    // the wait is not merely longer for it.
    SetClock(200.0f, 1.0f / 60.0f);
    m_Bench->Frame();
    EXPECT_FALSE(Destroyed(idle));
}

TEST_F(ProjectileImpact, ImpactsPlaceTheirElementAndShakeOnlyWhenAsked)
{
    struct Case
    {
        uint32_t state;
        int32_t cameraShake;
        bool shaken, hidden;
    };
    // The plain impact ignores the camera shake variable even when it is 1. The shaking impact
    // hides the projectile either way, but shakes only when the variable is set.
    for (const Case c : {Case{SornMan_C_Key_st_Projectile_Impact, 1, false, false},
                         Case{SornMan_C_Key_st_Projectile_ImpactShake, 0, false, true},
                         Case{SornMan_C_Key_st_Projectile_ImpactShake, 1, true, true}})
    {
        // The sizes below are exact, so entries left by the case before would break them.
        FlyerRig::Clear();
        OBJ_tdst_GameObject* p = Projectile();
        I(p, "mb_CameraShake") = c.cameraShake;
        Step(p, c.state);
        // Ends the test here if nothing was placed, since the next line reads the first element.
        ASSERT_EQ(FlyerRig::Elements.size(), 1u);
        EXPECT_EQ(FlyerRig::Elements[0].Generator, SCR_pst_ObjectOfKey(0x3300014f)) << "no generator of its own";
        // Where nothing was recorded, indexing yields false, which is the expected answer for the
        // plain impact.
        EXPECT_EQ(FlyerRig::Hidden[p], c.hidden);
        ASSERT_EQ(FlyerRig::Shakes.size(), c.shaken ? 1u : 0u);
        if (c.shaken)
        {
            EXPECT_EQ(FlyerRig::Shakes[0], (std::vector<float>{0.5f, 0.2f, 0.4f, 0, 0, 0}));
        }
    }
}

TEST_F(ProjectileImpact, BothSoundsPlayInTheirGroupsAroundTheTrails)
{
    for (const bool shake : {false, true})
    {
        m_Bench->Calls.clear();
        OBJ_tdst_GameObject* p = Projectile();
        OBJ_tdst_GameObject* own = m_Bench->Plain(0);
        SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(fix::ScriptBench::Vars(p), SCR_Var(Projectile_Vars, "mo_ImpactGenerator"))[0] =
            own;
        I(p, "mk_ImpactSound") = 0x11;
        I(p, "mk_ImpactSound2") = 0x22;
        I(p, "mi_Sound2Group") = 5;
        I(p, "mb_Trails") = 1;
        FlyerRig::Elements.clear();
        Step(p, shake ? SornMan_C_Key_st_Projectile_ImpactShake : SornMan_C_Key_st_Projectile_Impact);
        ASSERT_EQ(FlyerRig::Elements.size(), 1u);
        EXPECT_EQ(FlyerRig::Elements[0].Generator, own);
        // Keeps just the sound and trail calls in the order they were made, so other calls in
        // between do not matter.
        std::vector<std::string> order;
        for (const fix::BuiltinCall& c : m_Bench->Calls)
            if (c.Name == "AI_SNDPlay" || c.Name == "AI_MDFEnableByType")
                order.push_back(c.Name);
        const std::vector<std::string> soundsFirst = {"AI_SNDPlay", "AI_SNDPlay", "AI_MDFEnableByType"};
        const std::vector<std::string> trailsFirst = {"AI_MDFEnableByType", "AI_SNDPlay", "AI_SNDPlay"};
        // The order depends on the state: the shaking impact plays both sounds before it switches
        // the trails, the plain one switches the trails first.
        EXPECT_EQ(order, shake ? soundsFirst : trailsFirst);
        const std::vector<fix::SoundEvent> sounds = m_Bench->SoundsStarted();
        ASSERT_EQ(sounds.size(), 2u);
        // The first sound goes to group 2 without any variable being set, while the second takes
        // its group from mi_Sound2Group.
        EXPECT_EQ(sounds[0].Group, 2);
        EXPECT_EQ(sounds[0].Event, 0x11u);
        EXPECT_EQ(sounds[1].Group, 5);
        EXPECT_EQ(sounds[1].Event, 0x22u);
    }
}
