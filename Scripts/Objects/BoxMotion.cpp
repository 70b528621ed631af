// The box in motion: a push step with its slide dust and blocked faces,
// tipping over an edge, falling and landing.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_dynrot.h"
#include "AIfunctions_math.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objcreate.h"
#include "AIfunctions_objhier.h"
#include "AIfunctions_prt.h"
#include "AIfunctions_snd.h"
#include "AIlog.h"
#include "AItime.h"
#include "ActorManager.h"
#include "BoxPrivate.h"
#include "GameFlowManagers.h"
#include "HeroProcs.h"
#include "IOModelsPrivate.h"
#include "LevelEffects.h"
#include "OBJstruct.h"
#include "ObjectsKeys.h"
#include "SCRbuiltins.h"
#include "SCRguard.h"
#include "SCRresolve.h"

#include <cmath>

namespace
{
// Distance per second of object frame time: at 1/60 s, one push pass moves the box about 0.033.
constexpr float PushSpeed = 2.0f;
// How long, in the same time unit, the box stands at the end of its push before the push is
// reported as done.
constexpr float PushHold = 2.0f;
constexpr float MoveThreshold = 0.01f;
// Just under the cosine of 45 degrees (0.70711), so a move exactly on the diagonal still counts as
// lying along the axis tested first.
constexpr float Facing = 0.707f;
// Just above the cosine of 45 degrees and compared with a strict greater-than, so an exact
// diagonal does not count as lying along the line to the hero.
constexpr float Diagonal = 0.707107f;
constexpr int32_t GroundReport = 64;
constexpr int32_t WallReport = 128;
constexpr int32_t MaterialSoft = 0x10;
constexpr int32_t MaterialNoCrush = 512;
constexpr int32_t TypeBitActor = 2;
constexpr int32_t SoundGroupEffects = 2;
constexpr int32_t LandBursts = 4;
constexpr float BurstSpread = 1.2f;
constexpr float BurstScale = 2.0f;
constexpr float CrushSize = 1.0f;

float Dot(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The horizontal move since the last push frame.
MATH_tdst_Vector HorizontalMove(OBJ_tdst_GameObject* box, char* v)
{
    MATH_tdst_Vector at;
    AI_OBJGetPos(box, &at);
    const MATH_tdst_Vector& last = BOX_VEC(v, "mv_LastPos");
    // The height is dropped, so a box that only rises or sinks counts as not having moved.
    return {at.x - last.x, at.y - last.y, 0.0f};
}

MATH_tdst_Vector Unit(const MATH_tdst_Vector& m)
{
    const float l = std::sqrt(Dot(m, m));
    // A zero vector comes back unchanged instead of being divided by zero; a caller that needs a
    // direction has to test for that itself.
    return l > 0.0f ? MATH_tdst_Vector{m.x / l, m.y / l, m.z / l} : m;
}

// The centre of zone 0 lowered by its size for a tipping box that has one;
// else the position.
MATH_tdst_Vector Anchor(OBJ_tdst_GameObject* box, char* v)
{
    MATH_tdst_Vector p;
    if (BOX_INT(v, "mi_Tipping") && AI_COLHasZone(box, 0))
    {
        AI_COLGetZoneWorldCenter(box, 0, &p);
        p.z -= AI_COLGetZoneSize(box, 0);
    }
    else
        AI_OBJGetPos(box, &p);
    return p;
}

void ClearFace(char* v, uint32_t face)
{
    BOX_OBJ(v, "mo_BlockedFaces", face) = nullptr;
}

bool IsHero(OBJ_tdst_GameObject* object)
{
    // The null test comes first so that an empty contact can't match a lookup that itself gives
    // null.
    return object && (object == AI_AIGetMainActor(0) || object == SCR_pst_ObjectOfKey(IO_C_BoxHero));
}

// The crushable object the box runs into: the other object of its first
// wall, else ground, contact on a material without the no-crush flag. The
// hero is never crushed: he touches every box he pushes or pulls, and his
// body zone stands taller than anything a box may crush.
OBJ_tdst_GameObject* Crushed(OBJ_tdst_GameObject* box)
{
    for (int32_t selector : {WallReport, GroundReport})
        if (AI_COLHasReport(box, selector))
        {
            if (AI_COLGetReportMaterialFlags(box, selector) & MaterialNoCrush)
                continue;
            OBJ_tdst_GameObject* other = AI_COLGetReportObject(box, selector);
            if (IsHero(other))
                continue;
            return other;
        }
    return nullptr;
}

bool Tipping(char* v)
{
    return BOX_INT(v, "mi_Tipping") != 0;
}

bool StillMoving(OBJ_tdst_GameObject* box)
{
    // Both start at zero, and the box counts as moving if either its speed or its spin is not
    // still: a box rocking in place is still moving.
    MATH_tdst_Vector speed{}, spin{};
    AI_DYNGetSpeed(box, &speed);
    AI_DYNGetAngularMomentum(box, &spin);
    return !Box_IsStill(speed) || !Box_IsStill(spin);
}
} // namespace

// Advances the push by one frame in two phases: the box travels until mf_PushLength is covered,
// then stands for PushHold. The answer in done is 1 only on the pass that ends the hold, and 0 on
// every other pass, early returns included, so the caller must act on it at once.
void fn_bStepPush(OBJ_tdst_GameObject* box, int32_t* done)
{
    *done = 0;
    SCR_tdst_ProcGuard g(box);
    char* v = IO_pc_BoxVars(g.pst_Object);
    if (!v || !BOX_INT(v, "mi_PushActive"))
        return;
    const float ft = AI_TIMEGetObjectFrameTime();
    float& hold = BOX_FLOAT(v, "mf_PushHold");
    if (hold > 0.0f)
    {
        // A hold that runs out exactly ends too: it would otherwise start over.
        hold -= ft;
        if (hold <= 0.0f)
        {
            BOX_INT(v, "mi_PushActive") = 0;
            *done = 1;
        }
        return;
    }
    float& covered = BOX_FLOAT(v, "mf_PushDone");
    const float old = covered;
    covered += PushSpeed * ft;
    // The last step is cut to what is left. With a length of 1.5, 1.48 covered and a frame of 1/60
    // s, the sum 1.513 is clamped to 1.5 and the box moves 0.02, not 0.033.
    if (covered >= BOX_FLOAT(v, "mf_PushLength"))
    {
        covered = BOX_FLOAT(v, "mf_PushLength");
        hold = PushHold;
    }
    // The distance moved matches the distance counted only while mv_PushDir has length 1.
    const MATH_tdst_Vector& d = BOX_VEC(v, "mv_PushDir");
    const float step = covered - old;
    const MATH_tdst_Vector move = {d.x * step, d.y * step, d.z * step};
    AI_OBJMove(g.pst_Object, &move);
}

// Keeps, for each of the six faces, the object that blocks it. It works in three steps whose order
// matters: movement frees faces, fresh contacts are entered, then a crushed object is struck out
// again. Movement is measured against mv_LastPos, so that must still hold the previous pass's
// position.
void fn_UpdateBlockedFaces(OBJ_tdst_GameObject* box)
{
    SCR_tdst_ProcGuard g(box);
    OBJ_tdst_GameObject* self = g.pst_Object;
    char* v = IO_pc_BoxVars(self);
    if (!v)
        return;
    const MATH_tdst_Vector sight = BOX_VEC(v, "mv_InitSight");
    const MATH_tdst_Matrix* now = OBJ_pst_GetGlobalMatrix(self);
    const MATH_tdst_Vector side = now->st_X, up = now->st_Z;
    MATH_tdst_Vector m = HorizontalMove(self, v);
    // A box that has hardly moved keeps its blockers, for instance while a finished push is being
    // held.
    if (std::sqrt(Dot(m, m)) > MoveThreshold)
    {
        // Every face but the one the box moves towards is free of what it left.
        m = Unit(m);
        // With a move along (1, 0, 0) and the same mv_InitSight, ds is 1: face 1 and faces 2 to 5
        // are cleared, and only face 0, the leading one, keeps its blocker.
        const float du = Dot(m, up), ds = Dot(m, sight), dh = Dot(m, side);
        // The move has no height, so this case needs a box whose up axis has turned well away from
        // the vertical.
        if (std::fabs(du) >= Facing)
        {
            for (uint32_t f = 0; f < 4; f++)
                ClearFace(v, f);
            ClearFace(v, du >= 0.0f ? 5 : 4);
        }
        else if (std::fabs(ds) >= Facing)
        {
            ClearFace(v, ds >= 0.0f ? 1 : 0);
            for (uint32_t f = 2; f < 6; f++)
                ClearFace(v, f);
        }
        else
        {
            ClearFace(v, dh >= 0.0f ? 3 : 2);
            for (uint32_t f : {0u, 1u, 4u, 5u})
                ClearFace(v, f);
        }
    }
    // The position in this table is the face number the clearing above uses: 0 and 1 along the
    // sight, 2 and 3 along the side, 4 and 5 along the up axis, the positive direction first.
    // Reordering one without the other would free the wrong faces.
    const MATH_tdst_Vector directions[IO_C_BoxFaces] = {
        sight, {-sight.x, -sight.y, -sight.z}, side, {-side.x, -side.y, -side.z}, up, {-up.x, -up.y, -up.z}};
    // The hero pushing or pulling blocks no face.
    for (uint32_t f = 0; f < IO_C_BoxFaces; f++)
    {
        MATH_tdst_Vector d = directions[f];
        int32_t index = 0;
        OBJ_tdst_GameObject* blocker = AI_COLGetBlockingObject(self, &d, Facing, &index);
        // Finding nothing does not clear the entry; a stored blocker goes only through movement,
        // through crushing or through a call that clears the faces.
        if (blocker && !IsHero(blocker))
            BOX_OBJ(v, "mo_BlockedFaces", f) = blocker;
    }
    OBJ_tdst_GameObject* crushed = Crushed(self);
    // Only objects whose zone 2 is smaller than CrushSize are crushed; one of exactly 1.0 stays a
    // blocker.
    if (!crushed || !(AI_COLGetZoneSize(crushed, 2) < CrushSize))
        return;
    IO_SendType(crushed, self, 1, 20);
    // The loop above may just have entered the crushed object as a blocker, and it must not stop
    // the box it gives way to.
    for (uint32_t f = 0; f < IO_C_BoxFaces; f++)
        if (BOX_OBJ(v, "mo_BlockedFaces", f).Get() == crushed)
            ClearFace(v, f);
}

// Places the dust at the box's trailing edge while it slides on soft ground. Like the blocked
// faces, it reads the move since mv_LastPos, so it has to run before that is stored.
void fn_UpdateSlideDust(OBJ_tdst_GameObject* box)
{
    SCR_tdst_ProcGuard g(box);
    OBJ_tdst_GameObject* self = g.pst_Object;
    char* v = IO_pc_BoxVars(self);
    if (!v)
        return;
    if (!AI_COLHasReport(self, GroundReport))
    {
        Box_StopDust(v);
        return;
    }
    MATH_tdst_Vector p = Anchor(self, v);
    MATH_tdst_Vector hero{};
    if (OBJ_tdst_GameObject* h = SCR_pst_ObjectOfKey(IO_C_BoxHero))
        AI_OBJGetPos(h, &hero);
    const MATH_tdst_Vector toHero = Unit({hero.x - p.x, hero.y - p.y, 0.0f});
    MATH_tdst_Vector m = HorizontalMove(self, v);
    if (AI_MATHVecIsZero(&m))
    {
        Box_StopDust(v);
        return;
    }
    m = Unit(m);
    // The dust trails behind the face the box moves away from.
    const float a = BOX_FLOAT(v, "mf_ExtentA"), b = BOX_FLOAT(v, "mf_ExtentB");
    // An exact comparison: mf_FaceExtent has to hold the very value of mf_ExtentA, not one worked
    // out again with rounding.
    const bool faceIsA = BOX_FLOAT(v, "mf_FaceExtent") == a;
    const bool across = std::fabs(Dot(m, toHero)) > Diagonal;
    // Picks the extent that lies along the move. With extents A 1 and B 2, a face extent of 1 and
    // a move along the line to the hero, both tests are true: e is 2, so the point goes back by 1,
    // half the depth, and o is 1, the width. A sideways move swaps the two.
    const bool trailingB = across == faceIsA;
    const float e = trailingB ? b : a, o = trailingB ? a : b;
    p = {p.x - m.x * e * 0.5f, p.y - m.y * e * 0.5f, p.z};
    if (!(AI_COLGetReportMaterialFlags(self, GroundReport) & MaterialSoft))
        return;
    // The box's own copy takes precedence and is only moved; the width and direction below are set
    // on the shared generator alone.
    if (OBJ_tdst_GameObject* copy = BOX_OBJ(v, "mo_DustCopy").Get())
    {
        p.z += 0.5f;
        AI_OBJGeneratorSetFlags(copy, 0, IO_C_GeneratorOff);
        AI_OBJSetPos(copy, &p);
        return;
    }
    OBJ_tdst_GameObject* shared = SCR_pst_ObjectOfKey(IO_C_BoxSharedDust);
    if (!shared)
        return;
    p.z += 0.1f;
    AI_OBJGeneratorSetFlags(shared, 0, IO_C_GeneratorOff);
    AI_OBJGeneratorSetParam(shared, 1, o * 0.4f);
    AI_OBJGeneratorSetParam(shared, 2, 0.1f);
    AI_OBJSetPos(shared, &p);
    const MATH_tdst_Vector up = {0.0f, 0.0f, 1.0f};
    AI_OBJSetSightAndUp(shared, &m, &up);
}

// The push pass of the box. The step comes first, then the faces and the dust that measure it, and
// only then is mv_LastPos stored; storing it earlier would make both see no movement. Tipping is
// tested before the end of the push, so a box over an edge falls even on the pass that finishes
// its step.
int32_t IO_Box_Push()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = IO_pc_BoxVars(self);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    Box_Wake(self);
    int32_t done = 0;
    fn_bStepPush(self, &done);
    fn_UpdateBlockedFaces(self);
    fn_UpdateSlideDust(self);
    AI_OBJGetPos(self, &BOX_VEC(v, "mv_LastPos"));
    OBJ_tdst_GameObject* holder = AI_OBJGetFatherIfChild(self);
    if (Tipping(v) && Box_Tips(self))
    {
        if (holder)
            Box_StopDust(v);
        // The ties to the push are undone before the track changes: blocked faces, listeners and
        // the hero's grip would otherwise outlast it into the fall.
        fn_ClearBlockedFaces(self);
        fn_NotifyBoxEvent(self, 0);
        Box_StartFall(self, v);
        if (OBJ_tdst_GameObject* hero = SCR_pst_ObjectOfKey(IO_C_BoxHero))
            fn_ReleaseGrabbedObject(hero);
        AI_AITrackCurChange(AI_pst_FunctionOfKey(Objects_C_Key_IO_Box_Fall));
        return AI_C_Code_CompiledEnd;
    }
    if (done)
    {
        // A box that still has a father stays awake on this track, ready for a further push; only
        // a free one is put to rest.
        if (!holder)
        {
            Box_Rest(self);
            BOX_INT(v, "mi_BoxState") = IO_C_BoxAtRest;
            AI_AITrackStop(2);
        }
        return AI_C_Code_CompiledEnd;
    }
    if (!holder)
        return AI_C_Code_CompiledEnd;
    MATH_tdst_Vector at;
    AI_OBJGetPos(self, &at);
    const MATH_tdst_Vector& start = BOX_VEC(v, "mv_StartPos");
    const MATH_tdst_Vector away = {at.x - start.x, at.y - start.y, at.z - start.z};
    if (BOX_INT(v, "mi_CheckStartDistance") && std::sqrt(Dot(away, away)) >= BOX_FLOAT(v, "mf_StartDistance"))
    {
        // Sent while the holder is still the father; after the detach the box no longer leads to
        // it.
        IO_SendId(holder, holder, IO_C_MsgHoldEnds, 0.0f, self);
        AI_OBJDetachFromFather(self);
        fn_ClearBlockedFaces(self);
        fn_NotifyBoxEvent(self, 0);
        AI_AITrackStop(2);
    }
    if (OBJ_tdst_GameObject* target = BOX_OBJ(v, "mo_Target").Get())
    {
        MATH_tdst_Vector there;
        AI_OBJGetPos(target, &there);
        const MATH_tdst_Vector d = {there.x - at.x, there.y - at.y, there.z - at.z};
        const float distance = std::sqrt(Dot(d, d));
        const float limit = BOX_FLOAT(v, "mf_TargetDistance");
        // A non-zero mi_TargetBeyond fires past the limit, zero fires within it. With a limit of
        // 3, a distance of 3.1 fires the first and 2.9 the second; exactly 3 fires neither.
        // Clearing mo_Target makes it fire once for each target set.
        if (BOX_INT(v, "mi_TargetBeyond") ? limit < distance : limit > distance)
        {
            fn_NotifyBoxEvent(self, 0);
            BOX_OBJ(v, "mo_Target") = nullptr;
        }
    }
    return AI_C_Code_CompiledEnd;
}

// The fall pass, which moves between two states: tipping while the box still touches ground,
// falling once it has lost it. A falling box that meets ground goes back to tipping if it is still
// over an edge, stays falling on an actor, and otherwise goes on to the landing.
int32_t IO_Box_Fall()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = IO_pc_BoxVars(self);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    int32_t& state = BOX_INT(v, "mi_BoxState");
    // An unexpected state is only reported; the pass goes on and treats anything but tipping as
    // falling.
    if (state != IO_C_BoxTipping && state != IO_C_BoxFalling)
        EmptyRoutine("IO Box: falling in state %d", state);
    Box_Wake(self);
    if (state == IO_C_BoxTipping)
    {
        if (!AI_COLHasReport(self, GroundReport))
        {
            AI_DYNSetResponseFactor(self, 0.0f);
            // The state is a reference into the box's variables, so this is what the next pass,
            // and later the landing, will read.
            state = IO_C_BoxFalling;
        }
        else if (!StillMoving(self) && !(Tipping(v) && Box_Tips(self)))
        {
            state = IO_C_BoxAtRest;
            AI_AITrackStop(2);
        }
        return AI_C_Code_CompiledEnd;
    }
    OBJ_tdst_GameObject* ground = AI_COLHasReport(self, GroundReport) ? AI_COLGetReportObject(self, GroundReport)
                                                                      : nullptr;
    if (!ground)
        return AI_C_Code_CompiledEnd;
    if (Tipping(v) && Box_Tips(self))
    {
        state = IO_C_BoxTipping;
        return AI_C_Code_CompiledEnd;
    }
    if (AI_OBJGetTypeBits(ground) & TypeBitActor)
    {
        // Landing on an actor: those around are pushed away, the box falls on.
        MATH_tdst_Vector at;
        AI_OBJGetPos(self, &at);
        fn_Repulse_At(SCR_pst_ObjectOfKey(Actor_C_ManagerKey), SCR_pst_ObjectOfKey(IO_C_BoxHero), &at, 1.3f, 0.1f,
                      100.0f, -3.0f, 3.0f);
        return AI_C_Code_CompiledEnd;
    }
    AI_COLBoxAlign(self);
    // The state stays at falling on purpose of the landing pass, which plays its effects only from
    // that state.
    AI_AITrackCurChange(AI_pst_FunctionOfKey(Objects_C_Key_IO_Box_Land));
    return AI_C_Code_CompiledEnd;
}

// Runs each frame from touchdown until the box is still. The effects and the sound belong to the
// first pass with ground contact; the change to the landed state keeps them from repeating while
// the box settles.
int32_t IO_Box_Land()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = IO_pc_BoxVars(self);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    int32_t& state = BOX_INT(v, "mi_BoxState");
    if ((state != IO_C_BoxFalling && state != IO_C_BoxLanded) || AI_OBJGetFatherIfChild(self))
        EmptyRoutine("IO Box: landing in state %d%s", state, AI_OBJGetFatherIfChild(self) ? " with a father" : "");
    Box_Wake(self);
    AI_COLBoxAlign(self);
    if (AI_COLHasReport(self, GroundReport) && state == IO_C_BoxFalling)
    {
        const MATH_tdst_Vector p = Anchor(self, v);
        if (AI_COLGetReportMaterialFlags(self, GroundReport) & MaterialSoft)
        {
            MATH_tdst_Vector at = {p.x, p.y, p.z + 0.25f};
            OBJ_tdst_GameObject* source = SCR_pst_ObjectOfKey(IO_C_BoxLandDebris);
            // A missing source or a failed copy costs only the burst: the sound and the change of
            // state below still follow.
            if (OBJ_tdst_GameObject* burst = source ? AI_OBJCreateCopy(source, &at, self) : nullptr)
                fn_ScaleBurstKeys(burst, BurstScale);
        }
        else
        {
            OBJ_tdst_GameObject* global = SCR_pst_ObjectOfKey(IO_C_BoxGlobal);
            const MATH_tdst_Vector down = {0.0f, 0.0f, -1.0f};
            for (int32_t i = 0; i < LandBursts; i++)
            {
                // Each burst falls at random in a square 2.4 wide around the anchor, whatever the
                // size of the box.
                const MATH_tdst_Vector at = {p.x + AI_MATHRandomFloat(-BurstSpread, BurstSpread),
                                             p.y + AI_MATHRandomFloat(-BurstSpread, BurstSpread), p.z};
                fn_GenerateEnvironmentParticles(global, 0, 1, &at, &down);
            }
        }
        AI_SNDPlay(self, SoundGroupEffects, IO_C_BoxLandSound);
        state = IO_C_BoxLanded;
    }
    if (!AI_COLObjectIsStill(self))
        return AI_C_Code_CompiledEnd;
    Box_Rest(self);
    BOX_INT(v, "mi_Landed") = 0;
    state = IO_C_BoxAtRest;
    AI_AITrackStop(2);
    return AI_C_Code_CompiledEnd;
}
