// The moon-rod puzzle (MoonRodPuzzle; its saved state and older scripts
// call it GP13): four rods each hang on one of two holders, two levers
// raise, lower and turn a pivot, a socket's message hands its rod from one
// holder to the other, and the socket values under the rods decide which
// way each lever may turn. Solved at dial 5 with every rod on holder B; a
// release and a finale of light beams follow.
#pragma once

#include "Math/MATHstruct.h"
#include "SCRvars.h"

#include <cstdint>
#include <string_view>

// Gives the moon-rod puzzle's scripts one shared vocabulary: numbers for states, steps and
// messages, the byte layout of the puzzle's variables, and the procedures that act on it.
// MoonRod_Vars ties each variable name to an offset, and MoonVar finds an entry during
// compilation. The procedures take the puzzle object first and return void; where a caller needs
// an answer, it is written through an out pointer. The inline functions at the end hold no logic
// of their own: they forward to the procedures under a second set of names, some with the
// arguments in another order.
struct OBJ_tdst_GameObject;

// One unscoped enum holds all these groups, so the values convert to int32_t without a cast and
// the compiler cannot tell a state from a step: Moon_C_Playable, Moon_C_Raised, Moon_C_MsgLever
// and Moon_C_StepTurn are all 2.
enum : int32_t
{
    Moon_C_Rods = 4,
    // Equals the length of mi_BeamId in MoonRod_Vars, which repeats the 13 as a literal, so the
    // two must change together. A loop running past it would reach k_SndBeamLanded, at 600 + 13 *
    // 4 = 652.
    Moon_C_Beams = 13,
    Moon_C_VoiceList = 130101,
    Moon_C_SoundGroup = 2,
    // States (the saved integer).
    Moon_C_Waiting = 0,
    // Because this integer is saved, renumbering the states would give existing saves another
    // meaning; a new state needs a number not yet in use.
    Moon_C_Opening = 1,
    Moon_C_Playable = 2,
    Moon_C_Solved = 3,
    Moon_C_Released = 4,
    Moon_C_Finished = 5,
    // Rod states.
    Moon_C_OnHolderB = 0,
    // Holder B is 0 and holder A is 1, so a zeroed mi_RodState entry reads as a rod already in its
    // solved place. A rod hanging on A has to be recorded explicitly.
    Moon_C_OnHolderA = 1,
    Moon_C_Raised = 2,
    // Messages.
    Moon_C_MsgOn = 110,
    Moon_C_MsgOff = 111,
    Moon_C_MsgLever = 2,
    Moon_C_IdRaise = 239,
    Moon_C_IdLower = 240,
    Moon_C_IdSocket = 206,
    Moon_C_IdFree = 207,
    Moon_C_IdReleaseAsk = 250,
    // Rod hand-over kinds of fn_MoveRod.
    Moon_C_ToHolderA = 4,
    Moon_C_ToHolderB = 5,
    Moon_C_SlideApart = 6,
    Moon_C_SlideTogether = 7,
    // Steps of the lever-turn states.
    Moon_C_StepRaise = 0,
    Moon_C_StepLower = 1,
    Moon_C_StepTurn = 2,
    Moon_C_StepTurnBack = 3,
    Moon_C_StepTakeOut = 4,
    Moon_C_StepPlace = 5,
    // The steps jump from 5 to 20, then to 30, 40, 51 and 113, so the value suits comparisons and
    // switches but not an index into a table.
    Moon_C_StepBackToA = 20,
    Moon_C_StepBackToB = 21,
    Moon_C_StepSolved = 30,
    Moon_C_StepFinale = 40,
    Moon_C_StepFinished = 51,
    Moon_C_StepOpeningLast = 113,
};

// These keys need an unsigned enum of their own: 0xcc000403 is above 0x7fffffff, the largest
// int32_t, and would not compile as an enumerator of the enum above.
enum : uint32_t
{
    Moon_C_CameraManagerKey = 0xcc000403,
    Moon_C_RewindManagerKey = 0x0a000411,
    Moon_C_HeroObjectKey = 0xcc000431,
};

// The same number as Moon_C_QuarterTurn, pi / 2 in radians, but a separate constant: changing one
// leaves the other as it was.
inline constexpr float Moon_C_Free = 1.570796f;
inline constexpr float Moon_C_Locked = -1.0f;
inline constexpr float Moon_C_QuarterTurn = 1.570796f;
inline constexpr float Moon_C_SlideLength = 1.64f;
inline constexpr float Moon_C_RiseLength = 1.9f;
inline constexpr float Moon_C_BeamWidth = 0.6f;
inline constexpr float Moon_C_AnchorDrop = 2.25f;

// One table for both descriptions: the second name is the one the machine
// description gives (holders there are rods, plugs are holders A).
inline constexpr SCR_tdst_Var MoonRod_Vars[] = {
    {"mf_Turned", 0, SCR_C_Float},
    {"mi_OpeningFlag", 4, SCR_C_Int},
    {"mi_SaidLine5", 8, SCR_C_Int},
    {"mf_BeamLength", 12, SCR_C_Float},
    {"mi_Hold", 16, SCR_C_Int, 1, 0, 0, "mi_MotionStarted"},
    {"mi_SocketMask", 20, SCR_C_Int},
    {"mi_RodsOnB", 24, SCR_C_Int, 1, 0, 0, "mi_RodsPlaced"},
    {"mi_SaidLine22", 28, SCR_C_Int},
    {"mi_HintsSaid", 32, SCR_C_Int},
    {"mi_Dial", 36, SCR_C_Int, 1, 0, 0, "mi_PlatformLevel"},
    {"mi_HintLatch", 40, SCR_C_Int},
    {"mf_Wait", 44, SCR_C_Float},
    {"mi_State", 48, SCR_C_Int, 1, 0, 0, "mi_Mode"},
    {"mi_RodState", 56, SCR_C_Int, 4, 0, 0, "mi_RodToPlace"},
    {"mi_SpeakerStep", 72, SCR_C_Int},
    {"mf_WaitStart", 76, SCR_C_Float},
    {"mi_ReleaseReady", 80, SCR_C_Int},
    {"mi_SaidLine8", 84, SCR_C_Int},
    {"mf_BeamTarget", 92, SCR_C_Float},
    {"mi_SolvedLook", 96, SCR_C_Int, 1, 0, 0, "mi_FinaleStarted"},
    {"mi_SaidLine6", 100, SCR_C_Int},
    {"mi_ExchangeRod", 104, SCR_C_Int},
    {"mi_SaidLine10", 112, SCR_C_Int},
    {"mi_SaidLine9", 116, SCR_C_Int},
    {"mf_Covered", 120, SCR_C_Float},
    {"mi_SaidLine28", 144, SCR_C_Int},
    {"mi_Hold2", 148, SCR_C_Int, 1, 0, 0, "mi_LeverMotion"},
    {"mi_Step", 152, SCR_C_Int},
    {"mf_Risen", 156, SCR_C_Float, 4, 1},
    {"mi_SaidLine21", 176, SCR_C_Int},
    {"mi_SaidLine7", 180, SCR_C_Int},
    {"mi_ReleaseAsked", 184, SCR_C_Int},
    {"mi_HubLayerInit", 188, SCR_C_Int},
    {"mi_LitSocketValue", 192, SCR_C_Int},
    {"mo_FinaleEndA", 196, SCR_C_Object},
    {"k_SndLowerStart", 200, SCR_C_Int},
    {"mo_Anchor0", 204, SCR_C_Object, 1, 0, 0, "mo_Hub0"},
    {"mo_Frame", 208, SCR_C_Object},
    {"mo_Socket212", 212, SCR_C_Object},
    {"k_SndLowerEnd", 216, SCR_C_Int},
    {"mi_HubLayerValue", 220, SCR_C_Int},
    {"mo_Opening224", 224, SCR_C_Object},
    {"mo_RodTarget2", 228, SCR_C_Object},
    {"mo_HolderB0", 232, SCR_C_Object, 1, 0, 0, "mo_GP13Rod0"},
    {"mo_Speaker", 236, SCR_C_Object},
    {"mo_IgnoredSender", 240, SCR_C_Object},
    {"mo_Required244", 244, SCR_C_Object},
    {"mo_Rod1", 248, SCR_C_Object, 1, 0, 0, "mo_GP13Holder1"},
    {"mo_RodTarget3", 252, SCR_C_Object},
    {"mo_HolderA3", 256, SCR_C_Object, 1, 0, 0, "mo_Plug3"},
    {"mo_Gate", 260, SCR_C_Object},
    {"mo_Opening264", 264, SCR_C_Object},
    {"mo_Sparkles", 272, SCR_C_Object},
    {"k_SndAccepted", 276, SCR_C_Int},
    {"mo_Anchor2", 280, SCR_C_Object, 1, 0, 0, "mo_Hub2"},
    {"mo_Required284", 284, SCR_C_Object},
    {"mo_Gen2Start", 288, SCR_C_Object},
    {"mo_Bone12", 292, SCR_C_Object},
    {"mi_CoreLayerInit", 296, SCR_C_Int},
    {"mo_SolvedTarget", 300, SCR_C_Object},
    {"mo_FinaleStartTarget", 304, SCR_C_Object},
    {"mf_FinaleEndWait", 308, SCR_C_Float},
    {"mo_SolvedLookObject", 312, SCR_C_Object},
    {"mo_LitSocket2", 316, SCR_C_Object},
    {"mo_Gen2End", 320, SCR_C_Object},
    {"mi_CoreLayerSolved", 324, SCR_C_Int, 1, 0, 0, "mi_OrbGlowFinal"},
    {"mo_LiftPartner", 328, SCR_C_Object},
    {"mo_Opening332", 332, SCR_C_Object},
    {"mo_Opening336", 336, SCR_C_Object},
    {"mo_HolderA2", 340, SCR_C_Object, 1, 0, 0, "mo_Plug2"},
    {"mo_Socket344", 344, SCR_C_Object},
    {"mf_LastSparkle", 348, SCR_C_Float},
    {"mo_Required352", 352, SCR_C_Object},
    {"mo_RodTargetA0", 356, SCR_C_Object},
    {"mo_HolderA1", 360, SCR_C_Object, 1, 0, 0, "mo_Plug1"},
    {"mo_Bone11", 364, SCR_C_Object},
    {"mo_LeverA", 368, SCR_C_Object},
    {"mo_Socket372", 372, SCR_C_Object},
    {"mf_SlideStagger", 376, SCR_C_Float},
    {"mi_SolvedLayerInit", 380, SCR_C_Int},
    {"k_SndRaiseStart", 384, SCR_C_Int},
    {"mo_LitSocket1", 388, SCR_C_Object},
    {"mo_Required392", 392, SCR_C_Object},
    {"mo_LeverB", 396, SCR_C_Object},
    {"mo_Socket400", 400, SCR_C_Object},
    {"mo_Animated404", 404, SCR_C_Object},
    {"k_SndRaiseEnd", 408, SCR_C_Int},
    {"k_SndExchangeDone", 412, SCR_C_Int},
    {"mo_Gen1Start", 416, SCR_C_Object},
    {"mo_HolderA0", 420, SCR_C_Object, 1, 0, 0, "mo_Plug0"},
    {"mo_Socket424", 424, SCR_C_Object},
    {"mo_RefusedSender", 428, SCR_C_Object},
    {"mv_PivotSight", 432, SCR_C_Vector},
    {"mi_SolvedLayerValue", 444, SCR_C_Int},
    {"k_SndTurnStart", 448, SCR_C_Int},
    {"k_SndTurnEnd", 452, SCR_C_Int},
    {"mo_RodTargetA3", 456, SCR_C_Object},
    {"mo_Gen1End", 460, SCR_C_Object},
    {"mo_RodTarget1", 464, SCR_C_Object},
    {"mo_Bone10", 468, SCR_C_Object},
    {"mo_Socket472", 472, SCR_C_Object},
    {"mo_Pivot", 548, SCR_C_Object, 1, 0, 0, "mo_Platform"},
    {"mi_PivotPlay", 552, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1)},
    {"k_SndFinaleTriggered", 556, SCR_C_Int},
    {"mo_LitSocket0", 560, SCR_C_Object},
    {"mo_RodTargetA1", 564, SCR_C_Object},
    {"mo_Rod3", 568, SCR_C_Object, 1, 0, 0, "mo_GP13Holder3"},
    {"mo_Opening572", 572, SCR_C_Object},
    {"mo_CommentSender", 576, SCR_C_Object},
    {"mk_owner", 580, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1)},
    {"k_SndFinaleEnd", 584, SCR_C_Int},
    {"mo_HolderB3", 588, SCR_C_Object, 1, 0, 0, "mo_GP13Rod3"},
    {"mf_OrbGlowRate", 592, SCR_C_Float},
    {"mi_BeamId", 600, SCR_C_Int, 13, 0, static_cast<uint32_t>(-1)},
    {"k_SndBeamLanded", 652, SCR_C_Int},
    {"mo_Anchor3", 656, SCR_C_Object, 1, 0, 0, "mo_Hub3"},
    {"mo_Gen0Start", 660, SCR_C_Object},
    {"mo_Gen3Start", 664, SCR_C_Object},
    {"mo_Core", 668, SCR_C_Object, 1, 0, 0, "mo_Orb"},
    {"mo_StartTarget", 672, SCR_C_Object},
    {"mf_ReleaseWait", 676, SCR_C_Float},
    {"mo_Hero", 680, SCR_C_Object},
    {"mo_Anchor1", 684, SCR_C_Object, 1, 0, 0, "mo_Hub1"},
    {"mi_DarkSocketValue", 688, SCR_C_Int},
    {"mo_Required692", 692, SCR_C_Object},
    {"mo_Rod0", 696, SCR_C_Object, 1, 0, 0, "mo_GP13Holder0"},
    {"mo_Rod2", 700, SCR_C_Object, 1, 0, 0, "mo_GP13Holder2"},
    {"mo_Gen0End", 704, SCR_C_Object},
    {"mo_Gen3End", 708, SCR_C_Object},
    {"mo_Bone13", 712, SCR_C_Object},
    {"mo_LitSocket3", 716, SCR_C_Object},
    {"mo_RodTarget0", 720, SCR_C_Object},
    {"mo_HolderB1", 724, SCR_C_Object, 1, 0, 0, "mo_GP13Rod1"},
    {"mo_HolderB2", 728, SCR_C_Object, 1, 0, 0, "mo_GP13Rod2"},
    {"mo_FinaleEndB", 732, SCR_C_Object},
};
// Stops the build when two entries cover the same bytes. An array takes more than its start
// offset: mi_RodState begins at 56 with four 4-byte elements, so it fills 56 to 71 and
// mi_SpeakerStep can begin at 72. Gaps pass the check, such as the four bytes at 52.
static_assert(!SCR_b_VarsOverlap(MoonRod_Vars), "two moon-rod variables share bytes");

// Being consteval, it runs only during compilation, so name must be a constant and a name built at
// run time will not compile. Watch the crossed vocabulary when choosing one: offset 248 is mo_Rod1
// and also mo_GP13Holder1, while offset 232 is mo_HolderB0 and also mo_GP13Rod0.
consteval const SCR_tdst_Var& MoonVar(std::string_view name)
{
    return SCR_Var(MoonRod_Vars, name);
}

// Procedures on the puzzle object (context switched and restored).
void fn_SaveGP13State(OBJ_tdst_GameObject* puzzle);
void fn_LoadGP13State(OBJ_tdst_GameObject* puzzle);
void fn_bAreObjectsAligned(OBJ_tdst_GameObject* puzzle, int32_t* out, OBJ_tdst_GameObject* a, OBJ_tdst_GameObject* b);
// With neither a return value nor an out pointer, a caller cannot branch on the outcome, not even
// through the alias fn_CheckGP13Solution, whose name sounds like a question.
void fn_UpdateLeverLimits(OBJ_tdst_GameObject* puzzle);
void fn_CheckRodAlignment(OBJ_tdst_GameObject* puzzle);
// kind takes the values from Moon_C_ToHolderA to Moon_C_SlideTogether, 4 to 7. It and rod are both
// plain int32_t, so swapped arguments still compile.
void fn_MoveRod(OBJ_tdst_GameObject* puzzle, int32_t* out, int32_t rod, int32_t kind);
void fn_BlockLevers(OBJ_tdst_GameObject* puzzle, int32_t flag);
void fn_RaiseRods(OBJ_tdst_GameObject* puzzle, int32_t* out);
void fn_CreateBeamEffect(OBJ_tdst_GameObject* puzzle, int32_t* out, const MATH_tdst_Vector* start,
                         const MATH_tdst_Vector* end, float width);
void fn_SetCoreLayerValue(OBJ_tdst_GameObject* puzzle, int32_t value);
void fn_EmitCoreSparkles(OBJ_tdst_GameObject* puzzle);
// distance is a whole number while speed is a float: passing a fractional distance such as
// Moon_C_RiseLength, 1.9, would cut it to 1 on the way in.
void fn_LiftPivot(OBJ_tdst_GameObject* puzzle, int32_t* out, int32_t up, int32_t distance, float speed);
void fn_LiftPivotAtUnitSpeed(OBJ_tdst_GameObject* puzzle, int32_t* out, int32_t up, int32_t distance);
void fn_TurnPivot(OBJ_tdst_GameObject* puzzle, int32_t* out, int32_t direction, float limit);
void fn_PlayPivotFeedback(OBJ_tdst_GameObject* puzzle, int32_t start, int32_t raising, int32_t lowering);
void fn_RestoreRodsOnBones(OBJ_tdst_GameObject* puzzle);
void fn_SetSolvedLook(OBJ_tdst_GameObject* puzzle);

// The same procedures under the names the machine description gives them.
inline void fn_CheckGP13Solution(OBJ_tdst_GameObject* puzzle)
{
    fn_UpdateLeverLimits(puzzle);
}
inline void fn_UpdateSocketLights(OBJ_tdst_GameObject* puzzle)
{
    fn_CheckRodAlignment(puzzle);
}
inline void fn_SetLeversLocked(OBJ_tdst_GameObject* puzzle, int32_t flag)
{
    fn_BlockLevers(puzzle, flag);
}
inline void fn_PlayMachineFeedback(OBJ_tdst_GameObject* puzzle, int32_t start, int32_t raise, int32_t lower)
{
    fn_PlayPivotFeedback(puzzle, start, raise, lower);
}
// Moves out from last place to second and keeps the order of the two objects. In the machine's
// words a rod is a holder B and a plug a holder A: mo_GP13Rod0 is mo_HolderB0, and mo_Plug0 is
// mo_HolderA0.
inline void fn_bIsRodFacingPlug(OBJ_tdst_GameObject* puzzle, OBJ_tdst_GameObject* rod, OBJ_tdst_GameObject* plug,
                                int32_t* out)
{
    fn_bAreObjectsAligned(puzzle, out, rod, plug);
}
// Only the place of out differs: a call with (puzzle, 1, 2, 0.5f, &done) becomes
// fn_LiftPivot(puzzle, &done, 1, 2, 0.5f).
inline void fn_bLiftPlatform(OBJ_tdst_GameObject* puzzle, int32_t up, int32_t distance, float speed, int32_t* out)
{
    fn_LiftPivot(puzzle, out, up, distance, speed);
}
inline void fn_bTurnPlatform(OBJ_tdst_GameObject* puzzle, int32_t direction, float angle, int32_t* out)
{
    fn_TurnPivot(puzzle, out, direction, angle);
}
// phase becomes the kind of fn_MoveRod, so it expects a hand-over value and not a Moon_C_Step
// number. Both sets contain 4 and 5, so the compiler would accept a mix-up.
inline void fn_bStepRodExchange(OBJ_tdst_GameObject* puzzle, int32_t rod, int32_t phase, int32_t* out)
{
    fn_MoveRod(puzzle, out, rod, phase);
}
inline void fn_bSlideRodsOut(OBJ_tdst_GameObject* puzzle, int32_t* out)
{
    fn_RaiseRods(puzzle, out);
}
inline void fn_SetOrbGlow(OBJ_tdst_GameObject* puzzle, int32_t value)
{
    fn_SetCoreLayerValue(puzzle, value);
}
inline void fn_FinishGP13Finale(OBJ_tdst_GameObject* puzzle)
{
    fn_SetSolvedLook(puzzle);
}
// The finale's beams are the beam effects of the puzzle (its second float
// is the one the beam states give, 1.6).
inline void fn_CreateBeam(OBJ_tdst_GameObject* puzzle, int32_t* out, const MATH_tdst_Vector* start,
                          const MATH_tdst_Vector* end, float width)
{
    fn_CreateBeamEffect(puzzle, out, start, end, width);
}
