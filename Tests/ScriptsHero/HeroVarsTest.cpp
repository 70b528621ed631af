// The hero's variables sit at the offsets the level data was built for:
// every name (and the other name a routine gives the same word) at its word.
#include "HeroVars.h"

#include <gtest/gtest.h>

#include <string_view>

namespace
{
// Looks up hero variables by name in Hero_Vars and compares the byte offset found there with fixed
// numbers written here. Both tables go through ExpectAt, which calls Find, and Find accepts a main
// name or an alias, so one check serves both kinds of name. The last test goes a step further and
// works out where the elements of an array begin, adding one 4-byte word per dimension. The
// comparison runs in one direction: a variable in Hero_Vars that no table names is not checked.
struct PlacedVar
{
    // Matched by content against the C strings of Hero_Vars, so a misspelt name shows up as a
    // missing variable, not as a wrong offset.
    std::string_view Name;
    // Counted in bytes from the start of the hero's variable block. For an array this is the
    // entry's own offset, which points at its count words if it has some.
    uint32_t Offset;
};

// Walks the table from the front and returns the first entry whose name or alias matches, so with
// a duplicate name the earlier entry hides the later one. The pointer refers into Hero_Vars
// itself; nobody has to free it.
const SCR_tdst_Var* Find(std::string_view name)
{
    // An entry may have no alias. The null test has to come before the comparison, because
    // building a string_view from a null pointer is undefined.
    for (const SCR_tdst_Var& v : Hero_Vars)
        if (name == v.sz_Name || (v.sz_Alias && name == v.sz_Alias))
            return &v;
    // An unknown name gives null, so a caller has to test the result before it reads the offset.
    return nullptr;
}

// Rows run in rising offset order, which makes neighbours easy to compare: mv_LastPosition at 508
// is followed by mi_SpecialHitLanded at 520, just the 12 bytes of three floats. A gap between two
// rows only means that nothing listed here starts there. Inserting a variable in the middle of the
// layout would shift what follows, and each shifted name would then fail on its own line.
constexpr PlacedVar PlacedVars[] = {
    {"mt_SpecialMaterialRollContact", 20}, {"mf_StanceAnimValue", 24}, {"mi_GroundMaterial", 32},
    {"mv_ClimbFacing", 36}, {"mi_RopeWallKick", 52}, {"mi_RopeSoundHandle", 56}, {"mo_HangObject", 60},
    {"mi_SwingMode", 64}, {"mi_WallSide", 72}, {"mt_StickReleased", 80}, {"mt_StickTurnTimes", 84},
    {"mt_TargetLost", 104}, {"mi_SwordInHand", 108}, {"mi_StrikePending", 112}, {"mi_RopeImpulsePending", 116},
    {"mo_RopeSegmentObject", 120}, {"mi_SwingPumpCount", 124}, {"mv_StepUp", 164}, {"mt_LastStrike", 192},
    {"mi_CurrentAction", 196}, {"mi_StickQuadrant", 208}, {"mi_PrevStickQuadrant", 212}, {"mi_LastComboStep", 300},
    {"mi_KeepTarget", 304}, {"mt_RopeEvent", 320}, {"mi_RopeHoldReady", 324}, {"mf_ClimbLineLength", 328},
    {"mi_HurtActionB", 332}, {"mf_PushRumble", 336}, {"mi_EdgeSideFlags", 340}, {"mf_StepDuration", 344},
    {"mi_NoObjectSearch", 388}, {"mi_CounterWindow", 392}, {"mi_AttackSector", 396}, {"mi_GuardRecoveryFlag", 400},
    {"mi_ClimbSubMode", 408}, {"mi_LifePoints", 412}, {"mv_GrabLineDirection", 416}, {"mf_JumpStartHeight", 428},
    {"mf_StickQuadrantAngle", 448}, {"mt_SpecialMaterialDrip", 476}, {"mt_GuardStart", 480},
    {"mi_InteractionKind", 488}, {"mf_RopeClimbDelay", 492}, {"mt_EventStamp", 496}, {"mi_PushMove", 500},
    {"mt_LastRelease", 504}, {"mv_LastPosition", 508}, {"mi_SpecialHitLanded", 520}, {"mi_StepAction", 528},
    {"mi_HandOverFlags", 536}, {"mv_ZoneCentresB", 576}, {"mi_PowerCounterMade", 620}, {"mi_CloseAttackFlag", 624},
    {"mt_SwordInputCall", 628}, {"mi_EdgeJumpFlag", 640}, {"mv_MoveDirection", 644}, {"mi_StandUpClearC", 656},
    {"mi_StickCameraQuadrant", 664}, {"mv_ZoneCentresA", 676}, {"mi_QueuedAttackA", 720}, {"mi_QueuedAttackB", 724},
    {"mf_LandingFrameFraction", 728}, {"mi_ComboStep", 732}, {"mi_ChainHits", 736}, {"mf_DeathDelay", 744},
    {"mi_HandedOver", 748}, {"mi_NoDeathSound", 752}, {"mi_LetGo", 760}, {"mi_WallAttackJump", 764},
    {"mk_StepNextState", 768}, {"mv_StepSight", 780}, {"mt_StepStart", 808}, {"mi_ClimbUpReady", 812},
    {"mv_FacingDirection", 816}, {"mv_CameraHorizontal", 848}, {"mo_Target", 860}, {"mt_RopeCatch", 864},
    {"mv_CatchSpeed", 868}, {"mt_DeathStart", 880}, {"mv_StepStartPosition", 892}, {"mi_StandUpRow", 904},
    {"mi_MoveMode", 908}, {"mf_WalkPace", 912}, {"mv_CameraSight", 924}, {"mi_WeaponActive", 940},
    {"mi_RopeSwingSide", 960}, {"mi_Message700Received", 972}, {"mi_FallTracked", 976}, {"mv_FatherSight", 980},
    {"mi_StandUpClearB", 992}, {"mi_ClimbUpOnBeam", 1048}, {"mi_NoHurtReaction", 1052}, {"mt_LastHangRelease", 1056},
    {"mv_WallDirection", 1060}, {"mv_UpReference", 1072}, {"mt_FightStanceEntry", 1104}, {"mi_HeldAttackPress", 1108},
    {"mi_AttackPresses", 1112}, {"mi_WallMaterial", 1116}, {"mi_PushSoundHandle", 1120}, {"mi_HangShiftPending", 1136},
    {"mv_JumpTarget", 1140}, {"mi_JumpToEdge", 1156}, {"mv_JumpAimPoint", 1160}, {"mv_Class5Facing", 1172},
    {"mt_ClimbUpBlocked", 1200}, {"mi_State", 1204}, {"mi_BehaviourClass", 1208}, {"mt_OnSpecialMaterial", 1224},
    {"mi_HasTarget", 1228}, {"mt_LastSwordInput", 1232}, {"mi_PowerHeldFlag", 1236}, {"mt_PowerCharge", 1244},
    {"mi_Blocking", 1248}, {"mi_HurtActionA", 1252}, {"mf_PushPaceLimit", 1256}, {"mi_UseKind", 1260},
    {"mf_EdgeStickAngle", 1264}, {"mv_SideLandingPoint", 1268}, {"mi_PendingMove", 1280},
    {"mv_SmoothedStickPrev", 1284}, {"mi_Message236Value", 1308}, {"mt_ComboReset", 1312},
    {"mv_StrafeDirection", 1320}, {"mi_DrinkEndAction", 1332}, {"mi_DrinkStartAction", 1336},
    {"mt_RopeSwingBack", 1340}, {"mi_SwingJumpHeld", 1344}, {"mt_BeamHangStart", 1348}, {"mi_HangShiftCount", 1352},
    {"mf_KickHeight", 1356}, {"mi_StepIndex", 1360}, {"mt_EdgeMoveStart", 1368}, {"mf_StickAngleFromForward", 1372},
    {"mt_InputSlotTimes", 1392}, {"mf_AttackTurnAngle", 1404}, {"mo_AttackObject", 1408}, {"mi_DrinkLoopAction", 1412},
    {"mi_SwingPressSeen", 1416}, {"mt_HangStart", 1420}, {"mt_ClimbUpStart", 1424}, {"mf_KickRise", 1428},
    {"mv_StepStartSight", 1460}, {"mi_SwingBoostFlag", 1472}, {"mt_SpecialMaterialRollParticles", 1500},
    {"mf_AttackWindow", 1504}, {"mt_StandUp", 1508}, {"mi_NbHitObjects", 1512}, {"mo_HitObjects", 1520},
    {"mi_DeathTrapTaken", 1564}, {"mv_SwingBonePosition", 1568}, {"mi_HangLineFlags", 1584}, {"mi_StillFrames", 1588},
    {"mt_LastBump", 1592}, {"mt_WallContact", 1596}, {"mv_StepPosition", 1600}, {"mf_EdgeMoveHeadStart", 1632},
    {"mi_StickHeroQuadrant", 1636}, {"mi_WallAttackSide", 1672}, {"mt_AttackObjectSet", 1676},
    {"mt_PushMoveChanged", 1680}, {"mv_PushPosition", 1684}, {"mi_BeamFlag", 1696}, {"mt_LastLaunch", 1700},
    {"mv_ClimbUpTarget", 1704}, {"mi_ClimbUpFlag", 1716}, {"mi_HangType", 1720}, {"mv_FallStartPosition", 1724},
    {"mv_StepStartUp", 1760}, {"mi_StepCount", 1772}, {"mv_HandOverPoint", 1776}, {"mi_Settled", 1788},
    {"mi_StandUpClearA", 1792}, {"mi_PlayerControl", 1796}, {"mi_Message255Mode", 1832}, {"mt_CounterInput", 1848},
    {"mi_WeaponIndex", 1852}, {"mt_ComboStart", 1856}, {"mf_PushLength", 1860}, {"mi_SwingLastItem", 1864},
    {"mf_EdgeStickScreenAngle", 1872}, {"mv_HandOffset", 1876}, {"mi_BackJumpClear", 1892}, {"mi_StepStopSpeed", 1900},
    {"mt_StickQuadrantChanged", 1904}, {"mo_Bone17", 1908}, {"mi_RewindArmed", 1912}, {"mi_HasPowerItem", 1916},
    {"mf_BladeSegmentEnds", 1920}, {"mf_StickMagnitudeCopy", 1952}, {"mf_StickAngle", 1956},
    {"mi_HangDropAction", 1960}, {"mi_RewindCharges", 1964}, {"mo_Bone6", 2036}, {"mv_Stick", 2040},
    {"mf_StickAngle2", 2052}, {"mi_SavedCounterE", 2056}, {"mv_ZdeSizes", 2072}, {"mf_JumpMinDistance", 2148},
    {"mv_SmoothedStickCopy", 2152}, {"mi_HangAction", 2212}, {"mi_PowerTankParts", 2220}, {"mi_HasWeapon", 2224},
    {"mo_ItemTable", 2232}, {"mi_TouchedObjectStruck", 2256}, {"mi_BoneIds", 2264}, {"mi_SequenceEndMode", 2288},
    {"mf_JumpDefaultDistance", 2292}, {"mo_AttachedBone3", 2296}, {"mo_Bone11", 2300}, {"mi_SequenceDepth", 2324},
    {"mv_ZdeCentres", 2328}, {"mf_JumpMaxDistance", 2404}, {"mo_Bone20", 2408}, {"mi_IsMainHero", 2420},
    {"mi_StandUpActions", 2424}, {"mo_Bone13", 2468}, {"mv_SmoothedStick", 2472}, {"mi_WallAttackActions", 3152},
    {"mo_WeaponCopy", 3208}, {"mo_WeaponBoneA", 3212}, {"mo_WeaponBoneB", 3216}, {"mo_Bone1", 3228},
    {"mf_StickMagnitude", 3232}, {"mi_PowerUnits", 3240}, {"mi_Invulnerable", 3248}, {"mo_PendingAppearance", 3256},
    {"mf_SmoothedStickMagnitude", 3264}, {"mt_SlowMotionStart", 3268}, {"mi_SlowMotionOn", 3272},
    {"mf_SlowMotionElapsed", 3276}, {"mi_PadIndex", 3288}, {"mi_ComboActions", 3296}, {"mf_TimeFactor", 3320},
    {"mo_Bone16", 3348}, {"mi_PowerStart", 3356}, {"mi_PowerTanks", 3364}, {"mi_Message266Flag", 3372},
    {"mi_ButtonSequences", 3376}, {"mf_StickThresholds", 3572}, {"mo_Bone5", 3592}, {"mo_Bone12", 3596},
    {"mi_HurtKind", 3608}, {"mf_WallTestSegments", 3616}, {"mo_PowerItem", 3648}, {"mi_OnSpecialMaterial", 3652},
    {"mi_SlowMotionEffectId", 3656}, {"mi_PowerEffectId", 3660}, {"mf_StickMagnitudePrev", 3664},
    {"mv_PowerStartPosition", 4336}, {"mi_SwordDamage", 4352}, {"mi_SequenceEndFlags", 4424},
    {"mi_SetupConstantA", 4432}, {"mi_SetupConstantB", 4436}, {"mi_SetupConstantC", 4440},
    {"mi_WallingAttackActions", 4444}, {"mi_RecoilActions", 4524}, {"mo_Weapon", 4536},
    {"mi_SequenceStartFlags", 4540}, {"mi_MaterialEventBits", 4544}, {"mo_Bone3", 4552}, {"mo_Bone10", 4556},
    {"mo_Bone14", 4560}, {"mv_UpAxis", 4564}, {"mf_PowerParticleLevel", 4576}, {"mt_UpgradeStep", 4588},
    {"mo_Bone21", 4592}, {"mi_MaxLifePoints", 4600}, {"mo_LastWeapon", 4612}, {"mo_PowerItemRef", 4616},
    {"mo_Item5", 4620}, {"mf_SequenceButtons", 4624}, {"mi_PowerStrikes", 4648}, {"mi_PowerUnitsMax", 4652},
    {"mi_DebugDraw", 4816},
};

// Words the routines know by another name: one word with the placed one.
constexpr PlacedVar SharedWords[] = {
    {"mi_MoveIndex", 908}, {"mi_PrevMoveIndex", 1280}, {"mf_FallStartHeight", 428}, {"mi_FallFromLedge", 976},
    {"mt_IdleStartTime", 1368}, {"mf_IdleDelay", 1632}, {"mi_IdleStep", 992}, {"mi_IdleRepeat", 656},
    {"mi_IdleStarted", 1792}, {"mv_HangPoint", 1140}, {"mo_CombatTarget", 860}, {"mi_MaxRewindCharges", 3364},
    {"mi_UpgradeCounter", 2056}, {"mi_CollectionCount", 2220},
};

// Checks one name against one offset. It is a plain function so that both table tests can share
// it, and that also decides how far a failure reaches.
void ExpectAt(const PlacedVar& c)
{
    // Goes through Find, so the name in the row may be either the main name or the alias of an
    // entry.
    const SCR_tdst_Var* v = Find(c.Name);
    // Stops before the null pointer is read below. A fatal assertion returns only from ExpectAt,
    // so the calling loop goes on and one run reports each missing name.
    ASSERT_NE(v, nullptr) << c.Name;
    // Not fatal, and the name is added to the message because the two numbers alone would not tell
    // which row went wrong.
    EXPECT_EQ(v->ul_Offset, c.Offset) << c.Name;
}
} // namespace

// Guards the layout as a whole. Data built for these offsets is read by position, so a moved
// variable would still compile and run but read a neighbour's word.
TEST(HeroVars, EveryPlacedVariableSitsAtItsOffset)
{
    // The rows are independent: one wrong offset does not hide the others.
    for (const PlacedVar& c : PlacedVars)
        ExpectAt(c);
}

// Each offset in this table also occurs in PlacedVars under another name: mi_MoveIndex shares 908
// with mi_MoveMode, and mv_HangPoint shares 1140 with mv_JumpTarget. A write through one name is
// therefore seen through the other, and a routine must not expect both values to survive side by
// side.
TEST(HeroVars, WordsWithTwoNamesAreOneWord)
{
    // Compares offsets, not entries, so it holds whether the second name is an alias of the first
    // entry or an entry of its own.
    for (const PlacedVar& c : SharedWords)
        ExpectAt(c);
}

// Element 0 of each array: after its count words, or at the offset itself
// where the next placed variable leaves no room for one.
TEST(HeroVars, ArrayElementsStartAfterTheirCountWords)
{
    // These are offsets of element 0, not of the entry as in PlacedVars. With mf_BladeSegmentEnds
    // the entry is at 1920 and has two count words, so the elements begin at 1928; six floats then
    // end at 1952, where mf_StickMagnitudeCopy is placed. mi_ComboActions has no count word: its
    // six elements fill 3296 to 3320 exactly, up to mf_TimeFactor.
    constexpr PlacedVar FirstElements[] = {
        {"mt_StickTurnTimes", 88},    {"mv_StepUp", 168},          {"mi_StepAction", 528},
        {"mk_StepNextState", 772},    {"mv_StepSight", 784},       {"mi_WeaponActive", 940},
        {"mt_InputSlotTimes", 1396},  {"mo_HitObjects", 1524},     {"mv_StepPosition", 1604},
        {"mf_BladeSegmentEnds", 1928}, {"mv_ZdeSizes", 2076},      {"mo_ItemTable", 2232},
        {"mi_BoneIds", 2264},         {"mi_StandUpActions", 2432}, {"mi_ComboActions", 3296},
        {"mi_ButtonSequences", 3384}, {"mi_SwordDamage", 4360},    {"mi_RecoilActions", 4524},
        {"mf_SequenceButtons", 4628},
    };
    // The check is written out here and not passed to ExpectAt, because it needs the number of
    // dimensions as well as the offset.
    for (const PlacedVar& c : FirstElements)
    {
        // The names are main names that PlacedVars lists too, so a wrong entry offset fails in
        // both tests, while a wrong dimension count fails only in this one.
        const SCR_tdst_Var* v = Find(c.Name);
        // In the test body itself a fatal assertion ends the whole test, so unlike in ExpectAt the
        // rows after a missing name are not looked at.
        ASSERT_NE(v, nullptr) << c.Name;
        // One 4-byte count word stands before the elements for each dimension. mt_StickTurnTimes
        // has one: 84 + 4 = 88. mi_SwordDamage has two: 4352 + 8 = 4360. mi_RecoilActions must
        // report zero dimensions to stay at 4524, since its three words already reach mo_Weapon at
        // 4536.
        EXPECT_EQ(v->ul_Offset + 4u * v->uc_Dims, c.Offset) << c.Name;
    }
}
