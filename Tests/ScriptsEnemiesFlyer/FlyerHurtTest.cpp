// The flyer's hits and spawn commands.
#include "FlyerBench.h"

namespace
{
// The tests build messages by hand and pass them straight to the flyer's hurt and spawner
// functions, without a message queue between. Each function writes an answer through its second
// argument and changes life, mode, flags and the state on track 2, which are then compared. The
// hurt cases each use a new flyer, while the spawn test sends one flyer a chain of commands in
// which each step builds on the one before.
class FlyerHurt : public FlyerBench
{
protected:
    // A hit message: kind in bits 0-3, knock in 8-10, impact in 12-14.
    static AI_tdst_Message Hit(int32_t kind, int32_t knock, int32_t impact, float damage, int32_t param = 0)
    {
        AI_tdst_Message m{};
        m.i_Type = 1;
        // For example, kind 1 with knock 3 and impact 1 gives 0x1301. The parts are not masked, so
        // a kind above 15 or a knock above 7 would spill into the neighbouring bits.
        m.i_Id = kind | knock << 8 | impact << 12;
        m.i_Param = param;
        m.f_ValueA = damage;
        return m;
    }
    OBJ_tdst_GameObject* Flying()
    {
        OBJ_tdst_GameObject* f = Flyer();
        Int(f, "mi_Mode") = SornFlyer_C_ModeAttack;
        // The hits below are measured against this life: a damage of 5 leaves 15, a damage of 50
        // kills.
        Float(f, "mf_Life") = 20.0f;
        Obj(f, "mo_Pelvis") = m_Bench->Plain(0);
        return f;
    }
    static bool OnTrack(OBJ_tdst_GameObject* f, uint32_t key) { return OnTrack2(f, key); }
};
} // namespace

TEST_F(FlyerHurt, HitsByKindAndLife)
{
    struct Case
    {
        const char* what;
        int32_t status, knockDownDies;
        AI_tdst_Message hit;
        // The answer is not a measure of harm: a plain hit in the air answers 0 yet takes life,
        // and a hit on a frozen flyer answers 1 and takes none.
        int32_t handled;
        // Life stops at zero: 20 less 50 is expected as 0, not -30.
        float life;
        uint32_t state; // 0: track 2 untouched
        int32_t mode;
    };
    // Two pairs of rows differ in a single input. The same kind 6 hit strikes a flyer down at
    // first, but sends one already struck to its death state, with life still 20 both times. The
    // same deadly hit in the air leads to the fall with answer 1, or with mb_KnockDownDies set
    // straight to the knocked-down state with answer 0.
    const Case cases[] = {
        {"parameter 64 ignored", 0, 0, Hit(1, 0, 1, 5, 64), 0, 20, 0, SornFlyer_C_ModeAttack},
        {"frozen takes no harm", SornFlyer_C_StatusFrozen, 0, Hit(1, 0, 1, 5), 1, 20, 0, SornFlyer_C_ModeAttack},
        {"kind 2 only slows", 0, 0, Hit(2, 0, 1, 5), 0, 20, 0, SornFlyer_C_ModeAttack},
        {"kind 6 strikes it down", 0, 0, Hit(6, 0, 6, 5), 1, 20, Creature_C_Key_st_SornFlyer_KindSixHit,
         SornFlyer_C_ModeAttack},
        {"struck, hit again: death", SornFlyer_C_StatusStruck, 0, Hit(6, 0, 6, 5), 0, 20,
         Creature_C_Key_st_SornFlyer_Death, SornFlyer_C_ModeAttack},
        {"hurt in the air", 0, 0, Hit(1, 0, 1, 5), 0, 15, Creature_C_Key_st_SornFlyer_Struck, SornFlyer_C_ModeAttack},
        {"knocked down, alive: held", 0, 0, Hit(1, 3, 1, 5), 1, 15, Creature_C_Key_st_SornFlyer_Held,
         SornFlyer_C_ModeDown},
        {"knocked down dead", 0, 0, Hit(1, 3, 1, 50), 1, 0, Creature_C_Key_st_SornFlyer_KnockedDown,
         SornFlyer_C_ModeDown},
        {"killed in the air, lone: falls", 0, 0, Hit(1, 0, 1, 50), 1, 0, Creature_C_Key_st_SornFlyer_Fall,
         SornFlyer_C_ModeDown},
        {"killed in the air, of a group: down for good", 0, 1, Hit(1, 0, 1, 50), 0, 0,
         Creature_C_Key_st_SornFlyer_KnockedDown, SornFlyer_C_ModeDown},
    };
    for (const Case& c : cases)
    {
        OBJ_tdst_GameObject* f = Flying();
        Int(f, "mi_Status") = c.status;
        Int(f, "mb_KnockDownDies") = c.knockDownDies;
        // No case expects -1, so a path that forgets to write its answer fails.
        int32_t handled = -1;
        fn_SornFlyerHurt(f, &handled, &c.hit);
        EXPECT_EQ(handled, c.handled) << c.what;
        EXPECT_EQ(Float(f, "mf_Life"), c.life) << c.what;
        EXPECT_EQ(Int(f, "mi_Mode"), c.mode) << c.what;
        if (c.state)
        {
            EXPECT_TRUE(OnTrack(f, c.state)) << c.what;
        }
        else
        {
            // A null track pointer means that no state was started there at all, which is stricter
            // than checking that some particular state is absent.
            EXPECT_FALSE(fix::ScriptBench::Instance(f)->apst_Tracks[2]) << c.what;
        }
    }
    // The slowing of kind 2 and 6.
    OBJ_tdst_GameObject* f = Flying();
    // Damage, knock and impact are all zero, so the slowing has to come from the kind alone.
    const AI_tdst_Message slow = Hit(2, 0, 0, 0);
    int32_t handled = 0;
    fn_SornFlyerHurt(f, &handled, &slow);
    EXPECT_NE(Int(f, "mi_Flags") & SornFlyer_C_FlagSlowed, 0);
    // The start is the script clock's time; the 10 s limit on the slowing is counted from it.
    EXPECT_EQ(Float(f, "mf_SlowStart"), 100.0f);
}

TEST_F(FlyerHurt, SpawnCommandsPerchFlyOrAttack)
{
    OBJ_tdst_GameObject* group = m_Bench->Plain(0);
    OBJ_tdst_GameObject* spot = m_Bench->Plain(0);
    Place(spot, {7, 8, 9});
    OBJ_tdst_GameObject* f = Flyer();
    // Side 2 leads to the actions 34, 33 and 32 checked below; it has to be set before the perch
    // command, which picks them.
    Int(f, "mi_PerchSide") = 2;
    AI_tdst_Message m{};
    m.i_Type = 2;
    m.i_Id = 550;
    // The sender becomes the flyer's owner group, and later decides whose die command is obeyed.
    m.pst_Sender = group;
    m.pst_Object = spot;
    // The command travels as a float in the first value, while the id 550 only marks the message
    // as a spawn command.
    m.f_ValueA = SornFlyer_C_SpawnPerch;
    int32_t out = -1;
    fn_SornFlyerSpawnerMessage(f, &out, &m);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(Obj(f, "mo_OwnerGroup").Get(), group);
    EXPECT_EQ(Int(f, "mi_Mode"), SornFlyer_C_ModePerched);
    // The flyer is moved to the position of the object that came with the message.
    EXPECT_TRUE(Near(SM_st_Pos(f), {7, 8, 9}));
    EXPECT_EQ(Int(f, "mi_PerchPokeAction"), 34);
    EXPECT_EQ(Int(f, "mi_PerchIdleAction"), 33);
    EXPECT_EQ(Int(f, "mi_PerchLeaveAction"), 32);
    EXPECT_TRUE(OnTrack2(f, Creature_C_Key_st_SornFlyer_PerchIdle));

    // The attack command only allows attacks; the die command counts only
    // from its owner.
    m.f_ValueA = SornFlyer_C_SpawnAttack;
    // The attack command needs no place, so the message goes out without an object.
    m.pst_Object = nullptr;
    fn_SornFlyerSpawnerMessage(f, &out, &m);
    EXPECT_EQ(Int(f, "mb_Attack"), 1);
    m.i_Id = 527;
    // The right id from the wrong sender: the spot is known to the flyer only as a place, so the
    // command is ignored.
    m.pst_Sender = spot;
    fn_SornFlyerSpawnerMessage(f, &out, &m);
    // Still perched, which also shows that the attack command before it left the mode alone.
    EXPECT_EQ(Int(f, "mi_Mode"), SornFlyer_C_ModePerched);
    m.pst_Sender = group;
    fn_SornFlyerSpawnerMessage(f, &out, &m);
    // From the owner the same message takes full effect: the mode changes, the flyer is hidden and
    // its link to the group is dropped.
    EXPECT_EQ(Int(f, "mi_Mode"), SornFlyer_C_ModeDead);
    EXPECT_TRUE(FlyerRig::Hidden[f]);
    EXPECT_FALSE(Obj(f, "mo_OwnerGroup")) << "released";
}
