// The doubles of RopeDoubles.h. This program links with multiple
// definitions allowed and its own objects first, so these win.
#include "RopeDoubles.h"

#include "EdgeDoubles.h"

#include "AIfunctions_act.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_mdf.h"
#include "AIfunctions_vecops.h"
#include "HeroProcs.h"

#include <cmath>

namespace ropeTest
{
// The getters below answer from these three objects and the other calls are recorded in them.
// HeroRopeTest::SetUp assigns {} to all three, so no setting or record passes from one test to the
// next.
Rope g_Rope;
Pad g_Pad;
Player g_Player;
} // namespace ropeTest

using namespace ropeTest;
using namespace AI_VecOps;

// Keeps the direction and the last value and drops the two floats between them. Both lists grow by
// one per call, so equal indexes mean the same call only while a test clears both or neither.
void AI_MDFRopeInitSwing(OBJ_tdst_GameObject*, int32_t direction, float, float, float last)
{
    g_Rope.SwingDirections.push_back(direction);
    g_Rope.SwingStarts.push_back(last);
}
float AI_MDFRopeGetAmplitude(OBJ_tdst_GameObject*)
{
    return g_Rope.MaxAngle;
}
float AI_MDFRopeGetSwingRatio(OBJ_tdst_GameObject*)
{
    return g_Rope.Phase;
}
float AI_MDFRopeGetAmplitudeFactor(OBJ_tdst_GameObject*)
{
    return g_Rope.Amplitude;
}
float AI_MDFRopeGetSpeed(OBJ_tdst_GameObject*)
{
    return g_Rope.Speed;
}
// Stores a copy of the vector, so the record holds even if the caller reuses its own afterwards.
void AI_MDFRopeSetPush(OBJ_tdst_GameObject*, MATH_tdst_Vector* push, float, float)
{
    g_Rope.Pushes.push_back(*push);
}
void AI_MDFRopeGrab(OBJ_tdst_GameObject*, MATH_tdst_Vector*)
{
    g_Rope.Grabs++;
}
void AI_MDFRopeDetachAll(OBJ_tdst_GameObject*)
{
    g_Rope.Detaches++;
}
// Reports the lock as the value 16, not 1, and no other bit is ever set here.
int32_t AI_MDFRopeIsSetUp(OBJ_tdst_GameObject*)
{
    return g_Rope.Locked ? 16 : 0;
}
int32_t AI_MDFRopeGetObjectState(OBJ_tdst_GameObject*)
{
    return g_Rope.ObjectState;
}
void AI_MDFRopeActivate(OBJ_tdst_GameObject*)
{
    g_Rope.Activations++;
}
float AI_MDFRopeGetLength(OBJ_tdst_GameObject*)
{
    return g_Rope.Length;
}
OBJ_tdst_GameObject* AI_MDFRopeFindObjectPoint(OBJ_tdst_GameObject*)
{
    return nullptr;
}
// Each call overwrites the last one, so a test sees the final scale of its run. The field starts
// at -1, which tells "never called" from a reach of 0.
void AI_MDFRopeSetPushScale(OBJ_tdst_GameObject*, float scale)
{
    g_Rope.PushScale = scale;
}
int32_t AI_MDFRopeIsHangingPointNear(OBJ_tdst_GameObject*, float)
{
    return g_Rope.HangingNear ? 1 : 0;
}
void AI_MDFRopeHold(OBJ_tdst_GameObject*, int32_t hold)
{
    g_Rope.Reversals.push_back(hold);
}
void AI_MDFRopePushObjectPoint(OBJ_tdst_GameObject*, MATH_tdst_Vector* impulse)
{
    g_Rope.PointPushes.push_back(*impulse);
}

// Joined lines: another result of the slot whose end lies within 0.1 of
// the asked end (mode 0 end 1, mode 1 end 0).
int32_t AI_COLLineEvtFindConnected(OBJ_tdst_GameObject* object, int32_t slot, int32_t i, int32_t kind, int32_t mask,
                                   int32_t mode)
{
    MATH_tdst_Vector at;
    // Mode 1 asks for end 0 and any other value for end 1. A line without that end has nothing
    // joined to it.
    if (!AI_COLLineEvtGetEnd(object, slot, i, mode == 1 ? 0 : 1, &at))
        return -1;
    for (int32_t j = 0; j < AI_COLLineEvtGetCount(object, slot); j++)
    {
        // A mask of 0 accepts any flags; otherwise one shared bit is enough. The kind must match
        // exactly.
        if (j == i || AI_COLLineEvtGetKind(object, slot, j) != kind ||
            (mask && !(AI_COLLineEvtGetFlags(object, slot, j) & mask)))
            continue;
        MATH_tdst_Vector a, b;
        AI_COLLineEvtGetEnd(object, slot, j, 0, &a);
        AI_COLLineEvtGetEnd(object, slot, j, 1, &b);
        // Either end of the other line may touch, so its direction does not matter. A gap of 0.05
        // joins and one of exactly 0.1 does not; with several candidates the lowest index wins.
        if (Length(Sub(a, at)) < 0.1f || Length(Sub(b, at)) < 0.1f)
            return j;
    }
    return -1;
}
float AI_COLLineEvtGetLength(OBJ_tdst_GameObject*, int32_t, int32_t)
{
    return g_Player.LineLength;
}
int32_t AI_COLLineEvtGetData(OBJ_tdst_GameObject*, int32_t, int32_t)
{
    return 0;
}

// The pad and the stick.
int32_t fn_bIsActionJustPressed(OBJ_tdst_GameObject*, int32_t, int32_t action)
{
    return g_Pad.JustPressed.count(action) ? 1 : 0;
}
// The pad row is ignored here and in the press above. A held action answers 255, so callers cannot
// count on 1.
int32_t fn_iIsActionHeld(OBJ_tdst_GameObject*, int32_t, int32_t action)
{
    return g_Pad.Held.count(action) ? 255 : 0;
}
MATH_tdst_Vector* fn_GetStickWorldDirection(OBJ_tdst_GameObject*, MATH_tdst_Vector* out)
{
    *out = g_Pad.StickWorld;
    return out;
}

// The action player's frames, frequency and the jumps to a target.
float AI_ACTGetPlayerFrame(OBJ_tdst_GameObject*, int32_t)
{
    return g_Player.Frame;
}
// Only records the frame: g_Player.Frame keeps its value, so the next read still gives what the
// test set.
void AI_ACTSetPlayerFrame(OBJ_tdst_GameObject*, int32_t, float frame, int32_t)
{
    g_Player.FramesSet.push_back(frame);
}
int32_t AI_ACTGetPlayerFrameCount(OBJ_tdst_GameObject*, int32_t)
{
    return g_Player.FrameCount;
}
float AI_ACTGetActionDuration(OBJ_tdst_GameObject*, int32_t)
{
    return g_Player.Duration;
}
void AI_ACTSetPlayerFrequency(OBJ_tdst_GameObject*, int32_t, float frequency)
{
    g_Player.Frequencies.push_back(frequency);
}
// Notes the target without moving the hero, so his position after a run is not the landing place.
void AI_DYNJumpToTarget(OBJ_tdst_GameObject*, MATH_tdst_Vector* target, float)
{
    g_Player.JumpTargets.push_back(*target);
}
// The flags come from the jump tests' g_Edges, not from g_Player, so rope tests set ItemFlags
// there.
int32_t AI_ACTGetCurrentItemFlags(OBJ_tdst_GameObject*)
{
    return jumpTest::g_Edges.ItemFlags;
}
