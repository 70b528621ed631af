// The moon-rod puzzle's procedures: saving and loading its state, the
// lever limits from the socket values, the rods' hand-overs and slides, the
// pivot's lift and turn, its feedback, and the looks restored after a load.
#include "AIcompiled.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_fact.h"
#include "AIfunctions_gfx.h"
#include "AIfunctions_gro.h"
#include "AIfunctions_math.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objhier.h"
#include "AIfunctions_prt.h"
#include "AIfunctions_snd.h"
#include "AIlog.h"
#include "AItime.h"
#include "CameraProcs.h"
#include "GFX.h"
#include "GameFlowManagers.h"
#include "HeroProcs.h"
#include "LightBeamPuzzle.h"
#include "MoonRodPrivate.h"
#include "ObjectsProcs.h"
#include "OwnerKeyState.h"
#include "PulseRequests.h"
#include "PuzzleKeys.h"
#include "SCRbuiltins.h"
#include "SCRguard.h"
#include "SCRresolve.h"
#include "SOUNDbinding.h"

#include <cmath>

namespace moon
{
// Drives the rods, the pivot and the finale looks frame by frame. The motion procedures move
// objects by a slice of the frame time, add it up in mf_Covered, mf_Turned or mf_Risen and report
// 1 when the full length is reached. Hand-overs write socket values, which fn_UpdateLeverLimits
// reads back from the zones to decide which ways the levers may move. Only mi_State is saved, and
// loading rebuilds the released and finished looks from it. The totals and the single wait timer
// are shared, so they must be set afresh before a new motion or wait.
const RodNames Rods[Moon_C_Rods] = {
    {"mo_Rod0", "mo_HolderA0", "mo_HolderB0", "mo_Bone10", "mo_LitSocket0", 60, "mo_RodTargetA0", "mo_RodTarget0",
     "mo_Gen0Start", "mo_Gen0End", "NEW_MOON_ROD"},
    {"mo_Rod1", "mo_HolderA1", "mo_HolderB1", "mo_Bone11", "mo_LitSocket1", 52, "mo_RodTargetA1", "mo_RodTarget1",
     "mo_Gen1Start", "mo_Gen1End", "CRESCENT_MOON_ROD"},
    {"mo_Rod2", "mo_HolderA2", "mo_HolderB2", "mo_Bone12", "mo_LitSocket2", 59, "mo_Required244", "mo_RodTarget2",
     "mo_Gen2Start", "mo_Gen2End", "HALF_MOON_ROD"},
    {"mo_Rod3", "mo_HolderA3", "mo_HolderB3", "mo_Bone13", "mo_LitSocket3", 58, "mo_RodTargetA3", "mo_RodTarget3",
     "mo_Gen3Start", "mo_Gen3End", "FULL_MOON_ROD"},
};

OBJ_tdst_GameObject* Obj(char* v, std::string_view name)
{
    return AI_ActorCodeToObject(LP_O(v, SCR_Var(MoonRod_Vars, name)));
}

void Layer(OBJ_tdst_GameObject* o, int32_t element, int32_t layer, int32_t value)
{
    if (o)
        AI_GROSetLayerMode(o, element, layer, value);
}

void SetSocketLayer(char* v, uint32_t rod, int32_t value)
{
    Layer(Obj(v, Rods[rod].LitSocket), Rods[rod].LitElement, 0, value);
}

void Send(OBJ_tdst_GameObject* self, OBJ_tdst_GameObject* target, int32_t type, int32_t id)
{
    target = AI_ActorCodeToObject(target);
    // Targets are optional: with none set, the message is dropped.
    if (!target)
        return;
    AI_tdst_Message m;
    AI_MSGClear(self, &m);
    m.pst_Sender = self;
    m.i_Type = type;
    m.i_Id = id;
    AI_MSGSend(target, &m);
}

void Voice(char* v, int32_t line, int32_t mode, float delay, OBJ_tdst_GameObject* on)
{
    // A given object speaks in place of mo_Speaker; with neither, nothing is played.
    if (OBJ_tdst_GameObject* speaker = on ? on : Obj(v, "mo_Speaker"))
        AI_SNDPlayVoice(speaker, Moon_C_VoiceList, line, mode, delay);
}

void Sound(OBJ_tdst_GameObject* self, int32_t key)
{
    if (key)
        AI_SNDPlay(self, Moon_C_SoundGroup, static_cast<SoundEventEditorId>(key));
}

void StartWait(char* v, float d)
{
    // There is one timer, so a new wait replaces the one under way. fn_RaiseRods reads the same
    // two values, with mf_Wait as the gap between rods.
    Float(v, MoonVar("mf_WaitStart")) = AI_TIMEGetTime();
    Float(v, MoonVar("mf_Wait")) = d;
}

bool WaitOver(char* v)
{
    return Float(v, MoonVar("mf_WaitStart")) + Float(v, MoonVar("mf_Wait")) < AI_TIMEGetTime();
}

void Puff(OBJ_tdst_GameObject* generator)
{
    if (!generator)
        return;
    MATH_tdst_Vector at, zero = {0.0f, 0.0f, 0.0f}, zero2 = zero, zero3 = zero;
    AI_OBJGetPos(generator, &at);
    AI_OBJGeneratorAddElement(generator, &at, &zero, &zero2, &zero3, nullptr);
}

void ResetMotion(char* v)
{
    // The slides, lifts and turns do not clear these totals when they end. With old values left
    // in, the next motion would start part-way and stop early.
    Float(v, MoonVar("mf_Covered")) = 0.0f;
    Float(v, MoonVar("mf_Turned")) = 0.0f;
}
} // namespace moon

using namespace moon;

namespace
{
MATH_tdst_Vector PosOf(OBJ_tdst_GameObject* o)
{
    // A missing object gives the origin.
    MATH_tdst_Vector p = {0.0f, 0.0f, 0.0f};
    if (o)
        AI_OBJGetPos(o, &p);
    return p;
}

MATH_tdst_Vector Below(OBJ_tdst_GameObject* o)
{
    MATH_tdst_Vector p = PosOf(o);
    p.z -= Moon_C_AnchorDrop;
    return p;
}

void Limits(char* v, const char* lever, float up, float down)
{
    if (OBJ_tdst_GameObject* l = Obj(v, lever))
        fn_SetRotationLimits(l, up, down);
}

void Hang(OBJ_tdst_GameObject* child, OBJ_tdst_GameObject* father)
{
    if (child && father)
        AI_OBJSetFather(child, father);
}

void MoveAlongSight(OBJ_tdst_GameObject* o, float d)
{
    if (!o)
        return;
    MATH_tdst_Vector s;
    AI_OBJGetSight(o, &s);
    const MATH_tdst_Vector by = {s.x * d, s.y * d, s.z * d};
    MATH_tdst_Vector p = PosOf(o);
    p = {p.x + by.x, p.y + by.y, p.z + by.z};
    AI_OBJSetPos(o, &p);
}

// The socket values a rod's hand-over writes (zone 2), per holder.
struct SocketValue
{
    const char* Socket;
    int32_t OnA, OnB;
};
// The values are lever masks, decoded in fn_UpdateLeverLimits. For mo_Socket472, 12 has bits 2 and
// 3 and frees lever B both ways; 13 adds bit 0 and with it lever A down. Entries with a null
// Socket are skipped.
const SocketValue RodSockets[Moon_C_Rods][3] = {
    {{"mo_Socket472", 12, 13}, {}, {}},
    {{"mo_Socket424", 14, 15}, {}, {}},
    {{"mo_Socket212", 0, 2}, {"mo_Socket344", 11, 15}, {"mo_Socket372", 7, 15}},
    {{"mo_Socket400", 2, 10}, {}, {}},
};

// A side of a lever by two mask bits: (upper, lower).
void LeverByBits(char* v, const char* lever, int32_t mask, int32_t upBit, int32_t downBit)
{
    Limits(v, lever, (mask & upBit) ? Moon_C_Free : Moon_C_Locked, (mask & downBit) ? Moon_C_Free : Moon_C_Locked);
}

void Solve(OBJ_tdst_GameObject* self, char* v)
{
    fn_BlockLevers(self, 1);
    Int(v, MoonVar("mi_State")) = Moon_C_Solved;
    Int(v, MoonVar("mi_Step")) = Moon_C_StepSolved;
    // Holds a clock time here, not a distance, so it needs resetting before the next slide or
    // lift.
    Float(v, MoonVar("mf_Covered")) = AI_TIMEGetTime();
    Send(self, Obj(v, "mo_SolvedTarget"), Moon_C_MsgOn, 0);
    Voice(v, 11, 2, 1.0f);
    AI_AITrackSet(2, AI_pst_FunctionOfKey(Level_C_Key_GP13_SolvedRelease));
    Limits(v, "mo_LeverA", Moon_C_Locked, Moon_C_Locked);
    Limits(v, "mo_LeverB", Moon_C_Locked, Moon_C_Locked);
    StartWait(v, 0.7f);
    Int(v, MoonVar("mi_SpeakerStep")) = 5;
}

int32_t MakeBeam(OBJ_tdst_GameObject* self, const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    int32_t id = -1;
    fn_CreateBeamEffect(self, &id, &a, &b, Moon_C_BeamWidth);
    return id;
}
} // namespace

void fn_SaveGP13State(OBJ_tdst_GameObject* puzzle)
{
    SCR_tdst_ProcGuard g(puzzle);
    char* v = g.Vars();
    if (!v)
        return;
    const int32_t key = Int(v, MoonVar("mk_owner"));
    if (key == IO_C_NoOwnerKey)
    {
        EmptyRoutine("Key not set.  Can't SAVE GP13 puzzle state.");
        return;
    }
    LP_b_SaveWord(g.pst_Object, key, Int(v, MoonVar("mi_State")));
}

void fn_LoadGP13State(OBJ_tdst_GameObject* puzzle)
{
    SCR_tdst_ProcGuard g(puzzle);
    char* v = g.Vars();
    if (!v)
        return;
    const int32_t key = Int(v, MoonVar("mk_owner"));
    if (key == IO_C_NoOwnerKey)
    {
        EmptyRoutine("Key not set.  Can't LOAD GP13 puzzle state.");
        return;
    }
    int32_t state = 0;
    if (!LP_b_ReadWord(g.pst_Object, key, &state))
        return;
    Int(v, MoonVar("mi_State")) = state;
    // Two states need more than the number itself: released puts the rods on their bones and goes
    // on at the finale step, finished also builds the solved look. Other values restore only
    // mi_State.
    if (state == Moon_C_Released)
    {
        fn_RestoreRodsOnBones(g.pst_Object);
        Layer(Obj(v, "mo_SolvedLookObject"), 1, 0, Int(v, MoonVar("mi_SolvedLayerValue")));
        Int(v, MoonVar("mi_Step")) = Moon_C_StepFinale;
        fn_CutRewindHistory(SCR_pst_ObjectOfKey(Moon_C_RewindManagerKey), 1.0f);
    }
    else if (state == Moon_C_Finished)
    {
        fn_RestoreRodsOnBones(g.pst_Object);
        fn_SetSolvedLook(g.pst_Object);
    }
}

void fn_bAreObjectsAligned(OBJ_tdst_GameObject*, int32_t* out, OBJ_tdst_GameObject* a, OBJ_tdst_GameObject* b)
{
    *out = 0;
    a = AI_ActorCodeToObject(a);
    b = AI_ActorCodeToObject(b);
    // Compares height, within 1 unit, and sight, within 0.1. Horizontal distance is not tested, so
    // two objects far apart with the same heading and height count as aligned.
    if (!a || !b || std::fabs(PosOf(a).z - PosOf(b).z) >= 1.0f)
        return;
    MATH_tdst_Vector sa, sb;
    AI_OBJGetSight(a, &sa);
    AI_OBJGetSight(b, &sb);
    *out = AI_MATHVecEqual(&sa, &sb, 0.1f) ? 1 : 0;
}

// Works out afresh which way each lever may go, from the dial and the rods on their B holders. It
// has to run again after a hand-over, which changes the socket values it reads.
void fn_UpdateLeverLimits(OBJ_tdst_GameObject* puzzle)
{
    SCR_tdst_ProcGuard g(puzzle);
    char* v = g.Vars();
    if (!v)
        return;
    const int32_t dial = Int(v, MoonVar("mi_Dial"));
    if (dial == 5)
    {
        // At dial 5 the puzzle is solved if the rod states are all 0 and holder B of rod 0 lines
        // up with its bone. Otherwise lever A can only go down and lever B is locked.
        bool ready = true;
        for (uint32_t i = 0; i < Moon_C_Rods; i++)
            ready = ready && Int(v, MoonVar("mi_RodState"), i) == 0;
        int32_t aligned = 0;
        fn_bAreObjectsAligned(g.pst_Object, &aligned, Obj(v, "mo_HolderB0"), Obj(v, "mo_Bone10"));
        if (ready && aligned)
        {
            Solve(g.pst_Object, v);
            return;
        }
        Limits(v, "mo_LeverB", Moon_C_Locked, Moon_C_Locked);
        Limits(v, "mo_LeverA", Moon_C_Locked, Moon_C_Free);
        return;
    }
    int32_t& mask = Int(v, MoonVar("mi_SocketMask"));
    // -1 stands for no rod counted yet. It remains when no rod is on a B holder and then selects
    // the case without socket limits below.
    mask = -1;
    for (uint32_t i = 0; i < Moon_C_Rods; i++)
    {
        OBJ_tdst_GameObject* rod = Obj(v, Rods[i].Rod);
        if (Int(v, MoonVar("mi_RodState"), i) != Moon_C_OnHolderB || !rod)
            continue;
        uint32_t found[256] = {};
        if (AI_COLCollectObjects(rod, found, 2, 2, -1, 0, 0) <= 0 || !found[0])
        {
            EmptyRoutine("Invalid collision zone where %s is.  Make sure that the ZDE is correctly loaded",
                         Rods[i].Name);
            // A rod whose zone finds no object adds nothing to the mask and so locks nothing.
            continue;
        }
        const int32_t value = AI_COLGetZoneValue(host::FromAddr32<OBJ_tdst_GameObject>(found[0]), 2);
        // A direction stays free only if each counted socket allows it. Values 13 and 7 leave 5,
        // which is bits 0 and 2: lever A may go down and lever B up.
        mask = mask == -1 ? value : (mask & value);
    }
    if (mask < 0)
    {
        // With no socket limits, the dial sets the one stop: at 0, lever A cannot go down.
        Limits(v, "mo_LeverA", Moon_C_Free, dial == 0 ? Moon_C_Locked : Moon_C_Free);
        Limits(v, "mo_LeverB", Moon_C_Free, Moon_C_Free);
        return;
    }
    // Bits 0 and 1 free lever A down and up, bits 2 and 3 lever B up and down.
    LeverByBits(v, "mo_LeverA", mask, 2, 1);
    LeverByBits(v, "mo_LeverB", mask, 4, 8);
}

void fn_CheckRodAlignment(OBJ_tdst_GameObject* puzzle)
{
    SCR_tdst_ProcGuard g(puzzle);
    char* v = g.Vars();
    if (!v)
        return;
    // While either hold is set, the levers keep their present limits.
    if (!Int(v, MoonVar("mi_Hold2")) && !Int(v, MoonVar("mi_Hold")))
        fn_UpdateLeverLimits(g.pst_Object);
    for (uint32_t i = 0; i < Moon_C_Rods; i++)
    {
        int32_t aligned = 0;
        fn_bAreObjectsAligned(g.pst_Object, &aligned, Obj(v, Rods[i].HolderB), Obj(v, Rods[i].HolderA));
        if (!aligned)
            continue;
        SetSocketLayer(v, i, i == 0 ? 255 : Int(v, MoonVar("mi_LitSocketValue")));
        Send(g.pst_Object, Obj(v, Rods[i].LitSocket), Moon_C_MsgOn, 0);
        // Player control is taken away only if the aligned rod is still on holder A, and it is not
        // given back here.
        if (Int(v, MoonVar("mi_RodState"), i) == Moon_C_OnHolderA)
        {
            if (OBJ_tdst_GameObject* hero = Obj(v, "mo_Hero"))
                fn_SetPlayerControl(hero, 0);
            Send(g.pst_Object, Obj(v, Rods[i].TargetA), Moon_C_MsgOn, 0);
        }
        // At most one aligned rod is handled per call, the lowest index first.
        return;
    }
}

// out begins as 1, so a caller waiting for the end also moves on when the rod or kind is not
// valid. mi_RodState is not touched here; the caller has to keep it in step with the hand-over.
void fn_MoveRod(OBJ_tdst_GameObject* puzzle, int32_t* out, int32_t rod, int32_t kind)
{
    *out = 1;
    SCR_tdst_ProcGuard g(puzzle);
    char* v = g.Vars();
    if (!v || rod < 0 || rod >= Moon_C_Rods)
        return;
    const RodNames& r = Rods[rod];
    if (kind == Moon_C_ToHolderA || kind == Moon_C_ToHolderB)
    {
        for (const SocketValue& s : RodSockets[rod])
            if (s.Socket)
                if (OBJ_tdst_GameObject* socket = Obj(v, s.Socket))
                    AI_COLSetZoneValue(socket, 2, kind == Moon_C_ToHolderA ? s.OnA : s.OnB);
        Hang(Obj(v, r.Rod), Obj(v, kind == Moon_C_ToHolderA ? r.HolderA : r.HolderB));
        return;
    }
    if (kind != Moon_C_SlideApart && kind != Moon_C_SlideTogether)
        return;
    float& covered = Float(v, MoonVar("mf_Covered"));
    float step = AI_TIMEGetObjectFrameTime();
    // The step is the frame time, so each holder moves one unit per second. The last step is cut
    // to what is left, which makes the total exactly Moon_C_SlideLength. mf_Covered does not
    // advance on that step, so a call after out is 1 would move the holders again.
    if (covered + step < Moon_C_SlideLength)
    {
        covered += step;
        *out = 0;
    }
    else
        step = Moon_C_SlideLength - covered;
    // Aligned holders share a sight, so equal steps with opposite signs open or close the gap
    // between them, by two steps per frame.
    const float sign = kind == Moon_C_SlideApart ? -1.0f : 1.0f;
    MoveAlongSight(Obj(v, r.HolderB), sign * step);
    MoveAlongSight(Obj(v, r.HolderA), -sign * step);
}

void fn_BlockLevers(OBJ_tdst_GameObject* puzzle, int32_t flag)
{
    SCR_tdst_ProcGuard g(puzzle);
    char* v = g.Vars();
    if (!v)
        return;
    for (const char* lever : {"mo_LeverB", "mo_LeverA"})
        if (OBJ_tdst_GameObject* l = Obj(v, lever))
            fn_SetLeverBlocked(l, flag);
}

void fn_RaiseRods(OBJ_tdst_GameObject* puzzle, int32_t* out)
{
    *out = 0;
    SCR_tdst_ProcGuard g(puzzle);
    char* v = g.Vars();
    if (!v)
        return;
    const float now = AI_TIMEGetTime();
    bool all = true;
    for (uint32_t i = 0; i < Moon_C_Rods; i++)
    {
        int32_t& state = Int(v, MoonVar("mi_RodState"), i);
        // The rods start one after another. With a wait of 0.5 begun at time 10, they are due at
        // 10, 10.5, 11 and 11.5.
        const float due = static_cast<float>(i) * Float(v, MoonVar("mf_Wait")) + Float(v, MoonVar("mf_WaitStart"));
        if (state != Moon_C_Raised && due < now)
        {
            float& risen = *SCR_pVar<float>(v, MoonVar("mf_Risen"), i);
            // 0 means that this rod has not moved yet, which ties the first puff to the start of
            // the rise. mf_Risen is not cleared here and must be 0 beforehand.
            if (risen == 0.0f)
                Puff(Obj(v, Rods[i].GenStart));
            float step = AI_TIMEGetObjectFrameTime();
            if (risen + step < Moon_C_RiseLength)
                risen += step;
            else
            {
                // Cut to the remainder, so the rise ends at exactly Moon_C_RiseLength. The raised
                // state then keeps the rod still on later calls.
                step = Moon_C_RiseLength - risen;
                state = Moon_C_Raised;
                Puff(Obj(v, Rods[i].GenEnd));
            }
            MoveAlongSight(Obj(v, Rods[i].Rod), -step);
        }
        all = all && state == Moon_C_Raised;
    }
    *out = all ? 1 : 0;
}

void fn_CreateBeamEffect(OBJ_tdst_GameObject* puzzle, int32_t* out, const MATH_tdst_Vector* start,
                         const MATH_tdst_Vector* end, float width)
{
    SCR_tdst_ProcGuard g(puzzle);
    // The id is only handed back, so the caller must store it to be able to delete the line later.
    // Both points are read without a check and must be given.
    const int32_t id = LP_i_CreateLine(g.pst_Object, *start, *end, width, 1.6f);
    *out = id;
}

void fn_SetCoreLayerValue(OBJ_tdst_GameObject* puzzle, int32_t value)
{
    SCR_tdst_ProcGuard g(puzzle);
    char* v = g.Vars();
    OBJ_tdst_GameObject* core = v ? Obj(v, "mo_Core") : nullptr;
    for (int32_t e = 0; e < 8 && core; e++)
        AI_GROSetLayerMode(core, e, 2, value);
}

void fn_EmitCoreSparkles(OBJ_tdst_GameObject* puzzle)
{
    SCR_tdst_ProcGuard g(puzzle);
    char* v = g.Vars();
    OBJ_tdst_GameObject* sparkles = v ? Obj(v, "mo_Sparkles") : nullptr;
    if (!sparkles)
        return;
    float& last = Float(v, MoonVar("mf_LastSparkle"));
    if (!AI_TIMEIsElapsed(last, 0.05f))
        return;
    const float x = AI_MATHRandomFloat(-1.0f, 1.0f), y = AI_MATHRandomFloat(-1.0f, 1.0f);
    // The random pair supplies only a direction; dividing by its length puts the sparkle on a
    // circle of radius 4.8 around the pivot. From 0.3 and 0.4 the length is 0.5 and the offsets
    // are 2.88 and 3.84.
    const float l = std::sqrt(x * x + y * y);
    // A zero length would divide by zero. mf_LastSparkle is not set yet, so the next call tries
    // again.
    if (!(l > 0.0f))
        return;
    last = AI_TIMEGetTime();
    const MATH_tdst_Vector pivot = PosOf(Obj(v, "mo_Pivot"));
    MATH_tdst_Vector at = {pivot.x + x * 4.8f / l, pivot.y + y * 4.8f / l, pivot.z + 22.25f};
    MATH_tdst_Vector ax = {1, 0, 0}, ay = {0, 1, 0}, az = {0, 0, 1};
    AI_OBJGeneratorAddElement(sparkles, &at, &ax, &ay, &az, nullptr);
}

void fn_LiftPivot(OBJ_tdst_GameObject* puzzle, int32_t* out, int32_t up, int32_t distance, float speed)
{
    *out = 0;
    SCR_tdst_ProcGuard g(puzzle);
    char* v = g.Vars();
    if (!v)
        return;
    float& covered = Float(v, MoonVar("mf_Covered"));
    // Proportional to the frame time and to speed, so speed 2 takes half as long.
    float step = AI_TIMEGetObjectFrameTime() * 2.5f / Moon_C_QuarterTurn * speed;
    if (covered + step >= static_cast<float>(distance))
    {
        // The last step covers what is left, and mf_Covered is not advanced. Stop calling once out
        // is 1, and reset the total before the next lift.
        step = static_cast<float>(distance) - covered;
        *out = 1;
    }
    else
        covered += step;
    const MATH_tdst_Vector by = {0.0f, 0.0f, up ? step : -step};
    for (const char* o : {"mo_Pivot", "mo_LiftPartner"})
        if (OBJ_tdst_GameObject* m = Obj(v, o))
            AI_OBJMove(m, &by);
}

void fn_LiftPivotAtUnitSpeed(OBJ_tdst_GameObject* puzzle, int32_t* out, int32_t up, int32_t distance)
{
    fn_LiftPivot(puzzle, out, up, distance, 1.0f);
}

void fn_TurnPivot(OBJ_tdst_GameObject* puzzle, int32_t* out, int32_t direction, float limit)
{
    *out = 0;
    fn_EmitCoreSparkles(puzzle);
    SCR_tdst_ProcGuard g(puzzle);
    char* v = g.Vars();
    if (!v)
        return;
    float& turned = Float(v, MoonVar("mf_Turned"));
    // Half a unit of angle per second, so a limit of 1.5 takes 3 seconds. The last step is trimmed
    // to end on the limit.
    float step = AI_TIMEGetObjectFrameTime() * 0.5f;
    if (turned + step > limit)
    {
        step = limit - turned;
        *out = 1;
    }
    else
        turned += step;
    if (OBJ_tdst_GameObject* pivot = Obj(v, "mo_Pivot"))
        AI_OBJRotateZ(pivot, direction ? step : -step);
}

void fn_PlayPivotFeedback(OBJ_tdst_GameObject* puzzle, int32_t start, int32_t raising, int32_t lowering)
{
    SCR_tdst_ProcGuard g(puzzle);
    char* v = g.Vars();
    if (!v)
        return;
    if (OBJ_tdst_GameObject* camera = SCR_pst_ObjectOfKey(Moon_C_CameraManagerKey))
        fn_StartCameraShake(camera, 0.5f, 0.3f, 0.5f, 1, 0.0f, 0.0f);
    if (OBJ_tdst_GameObject* pulses = SCR_pst_ObjectOfKey(LEV_C_PulseObjectKey))
        fn_AddVibrationRequest(pulses, 1, 0.5f, 140.0f, 140.0f);
    // Raising wins if both flags are set; with neither, the turn sounds are used.
    const char* sound = raising    ? (start ? "k_SndRaiseStart" : "k_SndRaiseEnd")
                        : lowering ? (start ? "k_SndLowerStart" : "k_SndLowerEnd")
                                   : (start ? "k_SndTurnStart" : "k_SndTurnEnd");
    const auto event = static_cast<SoundEventEditorId>(Int(v, SCR_Var(MoonRod_Vars, sound)));
    // Only a start sound is tracked, and its handle replaces the former one in mi_PivotPlay.
    if (start)
        Int(v, MoonVar("mi_PivotPlay")) = AI_SNDPlayAndTrack(g.pst_Object, Moon_C_SoundGroup, event);
    else
        AI_SNDPlay(g.pst_Object, Moon_C_SoundGroup, event);
}

void fn_RestoreRodsOnBones(OBJ_tdst_GameObject* puzzle)
{
    SCR_tdst_ProcGuard g(puzzle);
    char* v = g.Vars();
    if (!v)
        return;
    // The level's plan positions of the four rods, at their bones' heights.
    struct Plan
    {
        uint32_t Rod;
        float X, Y;
    };
    const Plan plans[] = {{0, 46.8571f, 55.8715f}, {3, 23.2077f, 55.8905f}, {1, 46.8409f, 32.1747f},
                          {2, 23.1621f, 32.1481f}};
    for (const Plan& p : plans)
        if (OBJ_tdst_GameObject* rod = Obj(v, Rods[p.Rod].Rod))
        {
            // The height is read from the bone, so the bones have to stand at their proper height
            // before this runs.
            MATH_tdst_Vector at = {p.X, p.Y, PosOf(Obj(v, Rods[p.Rod].Bone)).z};
            AI_OBJSetPos(rod, &at);
        }
    if (OBJ_tdst_GameObject* rod0 = Obj(v, Rods[0].Rod))
    {
        MATH_tdst_Vector s;
        AI_OBJGetSight(rod0, &s);
        // Reverses rod 0 relative to its present sight. A second run would turn it back, so call
        // this once per load.
        s = {-s.x, -s.y, -s.z};
        AI_OBJSetSight(rod0, &s);
    }
    for (uint32_t i : {0u, 1u, 3u, 2u})
        Hang(Obj(v, Rods[i].Rod), Obj(v, Rods[i].Bone));
}

void fn_SetSolvedLook(OBJ_tdst_GameObject* puzzle)
{
    SCR_tdst_ProcGuard g(puzzle);
    char* v = g.Vars();
    if (!v)
        return;
    OBJ_tdst_GameObject* self = g.pst_Object;
    Int(v, MoonVar("mi_SolvedLook")) = 1;
    Send(self, Obj(v, "mo_Gate"), Moon_C_MsgLever, Moon_C_IdFree);
    if (OBJ_tdst_GameObject* a = Obj(v, "mo_Animated404"))
        AI_ACTSetAction(a, 0);
    // The beams' ids are kept where the clean-up deletes them; beams of an
    // unfinished finale make way for the end layout.
    int32_t* ids = SCR_pVar<int32_t>(v, MoonVar("mi_BeamId"));
    // Old beams are deleted before their ids are overwritten; without the id they could no longer
    // be removed.
    for (uint32_t k = 0; k < Moon_C_Beams; k++)
        if (ids[k] != -1)
            AI_GFXDelete(self, ids[k]);
    const MATH_tdst_Vector core = PosOf(Obj(v, "mo_Core"));
    // Entry 0 is the upright beam onto the core from 20 units above. Entries 1 to 4 run from the
    // core to the anchors, 5 to 8 on to the lit sockets, and 9 to 12 from the B holders to the
    // bones. End points are read once, so the objects must be in place by now.
    ids[0] = MakeBeam(self, {core.x, core.y, core.z + 20.0f}, core);
    fn_SetCoreLayerValue(self, Int(v, MoonVar("mi_CoreLayerSolved")));
    const char* anchors[4] = {"mo_Anchor0", "mo_Anchor1", "mo_Anchor2", "mo_Anchor3"};
    // Anchors 2 and 3 pair with sockets 3 and 2, the same rod order that the holders and bones
    // follow below.
    const char* sockets[4] = {"mo_LitSocket0", "mo_LitSocket1", "mo_LitSocket3", "mo_LitSocket2"};
    for (uint32_t k = 0; k < 4; k++)
        ids[1 + k] = MakeBeam(self, core, Below(Obj(v, anchors[k])));
    for (uint32_t k = 0; k < 4; k++)
        ids[5 + k] = MakeBeam(self, Below(Obj(v, anchors[k])), PosOf(Obj(v, sockets[k])));
    const uint32_t order[4] = {0, 1, 3, 2};
    for (uint32_t k = 0; k < 4; k++)
        ids[9 + k] = MakeBeam(self, PosOf(Obj(v, Rods[order[k]].HolderB)), PosOf(Obj(v, Rods[order[k]].Bone)));
    for (uint32_t i = 0; i < Moon_C_Rods; i++)
        SetSocketLayer(v, i, i == 0 ? 255 : Int(v, MoonVar("mi_LitSocketValue")));
    Layer(Obj(v, "mo_Anchor0"), 25, 2, Int(v, MoonVar("mi_HubLayerValue")));
    Layer(Obj(v, "mo_SolvedLookObject"), 1, 0, Int(v, MoonVar("mi_SolvedLayerValue")));
    if (OBJ_tdst_GameObject* frame = Obj(v, "mo_Frame"))
        AI_ACTSetAction(frame, 1);
    // Set last, once the look is complete.
    Int(v, MoonVar("mi_Step")) = Moon_C_StepFinished;
    Float(v, MoonVar("mf_Covered")) = 0.0f;
}
