// The box's model: its init, message handler and removal, its event, the
// navigation-grid cost of its footprint, the wait before a delayed landing,
// and its position kept under the owner key.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_dynrot.h"
#include "AIfunctions_fact.h"
#include "AIfunctions_grid.h"
#include "AIfunctions_math.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objcreate.h"
#include "AIfunctions_objhier.h"
#include "AIfunctions_prt.h"
#include "AIlog.h"
#include "AItime.h"
#include "BoxPrivate.h"
#include "IOManager.h"
#include "IOModelsPrivate.h"
#include "ObjectsKeys.h"
#include "Ptr32.h"
#include "SCRbuiltins.h"
#include "SCRguard.h"
#include "SCRresolve.h"

#include <cmath>

namespace
{
constexpr uint32_t DustTemplate = 0x2e005b8b;
constexpr uint32_t DataTrackFunction = 0xb600246e;
constexpr int32_t IdentityMessageBox = 0x8000;
constexpr int32_t ExtFlagsWanted = 0x1000 | 0x100 | 0x4000;
constexpr int32_t ExtFlagsWantedTipping = 0x2000 | 0x200;
constexpr int32_t ExtFlagMessages = 0x4000;
constexpr int32_t SlideFlags = 0x20004;
constexpr int32_t TipFlags = 0x30004;
constexpr int32_t RotationFlagTip = 2;
constexpr int32_t ZoneFlags = 0x3c00;
constexpr int32_t ZoneValue = 64;
// The spacing of the sample points at which a footprint is stamped, along both axes.
constexpr float StampStep = 0.95f;
// Half the side of the fixed square footprint of grid mode 3, which is 1.5 wide.
constexpr float SquareHalf = 0.75f;
constexpr const char* NoOwnerKey = "IO Box: Object has no mk_owner to use to save it's data";

bool IsZero(const MATH_tdst_Vector& v)
{
    // An exact comparison, used for values that were set to zero on purpose, such as a grid
    // rectangle that has not been laid yet.
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

void Track2(uint32_t key)
{
    AI_AITrackSet(2, AI_pst_FunctionOfKey(key));
}
} // namespace

// Null unless the buffer holds the whole table, so one test at the top of a routine covers each
// variable it reads.
char* IO_pc_BoxVars(OBJ_tdst_GameObject* box)
{
    return IO_pc_ObjectVar(box, 0, SCR_ul_VarsEnd(Box_Vars));
}

// Switches off the dynamics and the zones that matter for a moving box; Box_Wake is the
// counterpart and switches all zone bits on.
void Box_Rest(OBJ_tdst_GameObject* box)
{
    AI_DYNDeactivate(box);
    AI_COLActivateZones(box, 0, IO_C_BoxMovingZones);
}

void Box_Wake(OBJ_tdst_GameObject* box)
{
    AI_DYNActivate(box);
    AI_COLActivateZones(box, -1, 0);
}

void Box_StopDust(char* v)
{
    // Both emitters are switched off because either may have served the slide: the shared one
    // stands in when the box has no copy of its own.
    if (OBJ_tdst_GameObject* shared = SCR_pst_ObjectOfKey(IO_C_BoxSharedDust))
        AI_OBJGeneratorSetFlags(shared, IO_C_GeneratorOff, 0);
    if (OBJ_tdst_GameObject* copy = BOX_OBJ(v, "mo_DustCopy").Get())
        AI_OBJGeneratorSetFlags(copy, IO_C_GeneratorOff, 0);
}

bool Box_Tips(OBJ_tdst_GameObject* box)
{
    const float ft = AI_TIMEGetObjectFrameTime();
    // The frame time is tested first because it divides: at 0.02 each constant is scaled by 50,
    // and at 0 the division would have no usable result. A pass with no time elapsed therefore
    // never tips the box.
    return ft > 0.0f && AI_COLBoxStep(box, IO_C_BoxPush / ft, IO_C_BoxTurn / ft) != 0;
}

void Box_StartFall(OBJ_tdst_GameObject* box, char* v)
{
    // The push is cleared along with the state change, so nothing of it carries over into the
    // fall. The response factor goes to 1 here, having been 0 since the init.
    BOX_INT(v, "mi_PushActive") = 0;
    BOX_FLOAT(v, "mf_PushHold") = 0.0f;
    BOX_INT(v, "mi_BoxState") = IO_C_BoxTipping;
    AI_DYNSetResponseFactor(box, 1.0f);
}

bool Box_IsStill(const MATH_tdst_Vector& v)
{
    return AI_MATHVecIsZero(&v) != 0;
}

void fn_ClearBlockedFaces(OBJ_tdst_GameObject* box)
{
    SCR_tdst_ProcGuard g(box);
    if (char* v = IO_pc_BoxVars(g.pst_Object))
        for (uint32_t i = 0; i < IO_C_BoxFaces; i++)
            BOX_OBJ(v, "mo_BlockedFaces", i) = nullptr;
}

void fn_NotifyBoxEvent(OBJ_tdst_GameObject* box, int32_t report)
{
    SCR_tdst_ProcGuard g(box);
    char* v = IO_pc_BoxVars(g.pst_Object);
    if (!v)
        return;
    if (report)
        EmptyRoutine("IO Box: event %d", BOX_INT(v, "mi_BoxEvent"));
    // The direct targets are told first and whatever the event is, while IO_RelayEvent drops an
    // event of -1. A box with event -1 thus still reaches its targets.
    for (uint32_t i = 0; i < 2; i++)
        if (OBJ_tdst_GameObject* target = BOX_OBJ(v, "mo_EventTargets", i).Get())
            IO_SendId(target, g.pst_Object, IO_C_MsgBoxEvent, 0.0f);
    IO_RelayEvent(g.pst_Object, BOX_INT(v, "mi_BoxEvent"));
}

void fn_CheckRelease(OBJ_tdst_GameObject* box)
{
    SCR_tdst_ProcGuard g(box);
    OBJ_tdst_GameObject* self = g.pst_Object;
    char* v = IO_pc_BoxVars(self);
    // A release counts at rest alone; a box that is already tipping or falling keeps the track
    // that moves it.
    if (!v || BOX_INT(v, "mi_BoxState") != IO_C_BoxAtRest)
        return;
    const bool tipping = BOX_INT(v, "mi_Tipping") != 0;
    if (tipping && Box_Tips(self))
    {
        // The listeners hear of the event before the state changes to tipping. The return below
        // matters as well: going on would stop track 2, which has just been given the fall.
        fn_NotifyBoxEvent(self, 0);
        Box_StartFall(self, v);
        Track2(Objects_C_Key_IO_Box_Fall);
        return;
    }
    // The box did not go over, so whatever ran on track 2 ends, and its dust with it.
    AI_AITrackStop(2);
    Box_StopDust(v);
    MATH_tdst_Vector spin{};
    if (!tipping)
        Box_Rest(self);
    else if (IsZero(*AI_DYNGetAngularMomentum(self, &spin)))
    {
        Box_Rest(self);
        fn_ClearBlockedFaces(self);
    }
}

// Gives 0 when the variables cannot be reached, the event that IO_i_Play takes as silence.
void fn_iGetReleaseSound(OBJ_tdst_GameObject* box, int32_t* out)
{
    SCR_tdst_ProcGuard g(box);
    char* v = IO_pc_BoxVars(g.pst_Object);
    *out = v ? BOX_INT(v, "mi_ReleaseSound") : 0;
}

void fn_SaveBoxState(OBJ_tdst_GameObject* box)
{
    SCR_tdst_ProcGuard g(box);
    OBJ_tdst_GameObject* self = g.pst_Object;
    char* v = IO_pc_BoxVars(self);
    // The attachment to the owner key has to succeed before the position is written below, since
    // that write goes to what the attachment set up.
    if (!v || BOX_INT(v, "mk_owner") == IO_C_NoOwnerKey || !IO_b_OwnerAttachForSave(self, BOX_INT(v, "mk_owner")))
        return;
    // A box caught mid-tip is kept where it will stand once upright.
    MATH_tdst_Vector at;
    if (BOX_INT(v, "mi_Tipping"))
        AI_COLBoxRealignedPosition(self, &at);
    else
        AI_OBJGetPos(self, &at);
    AI_FACTSetPosition(self, &at);
}

void fn_LoadBoxState(OBJ_tdst_GameObject* box)
{
    SCR_tdst_ProcGuard g(box);
    OBJ_tdst_GameObject* self = g.pst_Object;
    char* v = IO_pc_BoxVars(self);
    if (!v)
        return;
    if (BOX_INT(v, "mk_owner") == IO_C_NoOwnerKey)
    {
        EmptyRoutine("%s", NoOwnerKey);
        return;
    }
    // The position flag is tested after the attachment, so a box whose owner holds no saved
    // position stays where the level put it.
    if (!IO_b_OwnerAttachForLoad(self, BOX_INT(v, "mk_owner")) || !AI_FACTTestFlags(self, IO_C_FactPosition))
        return;
    MATH_tdst_Vector at;
    AI_FACTGetPosition(self, &at);
    AI_OBJSetPos(self, &at);
    // The collision pass must not sweep the box from where it stood before.
    AI_COLSetZonePrevPosition(self, &at);
}

void fn_StampGridCells(OBJ_tdst_GameObject* box, const MATH_tdst_Vector* min, const MATH_tdst_Vector* max,
                       int32_t value)
{
    SCR_tdst_ProcGuard g(box);
    OBJ_tdst_GameObject* self = g.pst_Object;
    if (!self)
        return;
    MATH_tdst_Vector at;
    AI_OBJGetPos(self, &at);
    // The upper bounds are left out: from 0 to 2 the samples fall at 0, 0.95 and 1.9. An empty
    // rectangle, with min equal to max, stamps nothing.
    for (float x = min->x; x < max->x; x += StampStep)
        for (float y = min->y; y < max->y; y += StampStep)
        {
            const MATH_tdst_Vector p = {x, y, at.z};
            // Points off the grid are passed over, and a cell that already has the value is not
            // written again.
            if (AI_GRIDIsOnGrid(self, &p) && AI_GRIDGetCellCost(self, &p) != value)
                AI_GRIDSetCellValue(self, &p, value);
        }
}

void fn_UpdateGridCost(OBJ_tdst_GameObject* box)
{
    SCR_tdst_ProcGuard g(box);
    OBJ_tdst_GameObject* self = g.pst_Object;
    char* v = IO_pc_BoxVars(self);
    // Boxes that carry no grid cost, and worlds without a grid, leave before any position is read.
    if (!v || !BOX_INT(v, "mi_GridCost") || AI_GRIDGetGridCount(self) < 1)
        return;
    MATH_tdst_Vector at;
    AI_OBJGetPos(self, &at);
    MATH_tdst_Vector& lo = BOX_VEC(v, "mv_GridMin");
    MATH_tdst_Vector& hi = BOX_VEC(v, "mv_GridMax");
    const int32_t value = BOX_INT(v, "mi_GridValue");
    const MATH_tdst_Vector& last = BOX_VEC(v, "mv_GridPos");
    // The comparison is exact, so the slightest move lays the cost anew, while a standing box
    // skips the work.
    if (at.x == last.x && at.y == last.y && at.z == last.z)
    {
        // Other objects may have written the cells since: stamp them again now and then.
        if (AI_AIEvery11Frames(self) && value && !IsZero(lo) && !IsZero(hi))
            fn_StampGridCells(self, &lo, &hi, value);
        return;
    }
    // The old cost is taken back while lo and hi still hold the old rectangle; they refer to the
    // stored variables, which the switch below overwrites. With value 5, the old place gets -5 and
    // the new one 5. On the first call the rectangle is zero and there is nothing to take back.
    if (!IsZero(lo) && !IsZero(hi))
        AI_GRIDAddCostInRect(self, &lo, &hi, -value);
    switch (BOX_INT(v, "mi_GridMode"))
    {
    case 0:
    case 1:
    case 2:
    {
        MATH_tdst_Vector bmin, bmax;
        AI_COLGetBVMin(self, &bmin);
        AI_COLGetBVMax(self, &bmax);
        lo = {at.x + bmin.x, at.y + bmin.y, at.z + bmin.z};
        hi = {at.x + bmax.x, at.y + bmax.y, at.z + bmax.z};
        break;
    }
    case 3:
        // At x 10 the square runs from 9.25 to 10.75, and it is flat in z.
        lo = {at.x - SquareHalf, at.y - SquareHalf, at.z};
        hi = {at.x + SquareHalf, at.y + SquareHalf, at.z};
        break;
    // Other modes keep the stored rectangle, so the cost goes back to where it was.
    default:
        break;
    }
    // Noted so that the next call can tell whether the box has moved.
    BOX_VEC(v, "mv_GridPos") = at;
    AI_GRIDAddCostInRect(self, &lo, &hi, value);
}

int32_t IO_Box_Init()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = IO_pc_BoxVars(self);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    const bool tipping = BOX_INT(v, "mi_Tipping") != 0;
    AI_MSGAddMessageBox(self);
    AI_DYNDeactivate(self);
    BOX_INT(v, "mi_BoxState") = IO_C_BoxAtRest;
    fn_ClearBlockedFaces(self);
    AI_DYNChangeFlags(self, tipping ? TipFlags : SlideFlags, 0);
    if (tipping)
        AI_DYNChangeRotationFlags(self, RotationFlagTip, 0);
    const int32_t wanted = ExtFlagsWanted | (tipping ? ExtFlagsWantedTipping : 0);
    // Masks out what the object has: 0x5100 wanted and 0x4100 present leaves 0x1000 to report. The
    // init goes on regardless.
    if (const int32_t missing = wanted & ~AI_OBJTestExtFlagsA(self, wanted))
        EmptyRoutine("IO Box: extended flags 0x%x are missing", static_cast<uint32_t>(missing));
    AI_DYNSetMass(self, 1.0f);
    AI_DYNSetResponseFactor(self, 0.0f);
    MATH_tdst_Vector force = {0.0f, 0.0f, -25.0f};
    AI_DYNSetForce(self, &force);
    Box_Rest(self);
    AI_OBJSetTypeBits(self, 0x80, 0);
    MATH_tdst_Vector at;
    AI_OBJGetPos(self, &at);
    Ptr32<OBJ_tdst_GameObject>& dust = BOX_OBJ(v, "mo_DustCopy");
    // The init can run again through message 107, so a copy that exists is kept and not made
    // twice.
    if (!dust.Get())
    {
        // No copy (none could be made): the shared emitter serves every slide.
        OBJ_tdst_GameObject* source = SCR_pst_ObjectOfKey(DustTemplate);
        dust = source ? AI_OBJCreateCopy(source, &at, self) : nullptr;
        if (dust.Get())
            AI_OBJGeneratorClone(dust.Get());
    }
    if (OBJ_tdst_GameObject* copy = dust.Get())
    {
        // The emitter is set up silent; dust belongs to a slide, and the box begins at rest.
        AI_OBJMoveToDefaultWorld(copy);
        AI_OBJGeneratorSetFlags(copy, IO_C_GeneratorOff, 0);
    }
    // Loading may move the box, so it comes before the bounds and start positions are read. That
    // is why the position is fetched a second time below; the first one served the dust copy.
    fn_LoadBoxState(self);
    AI_OBJSetExtFlagsA(self, ExtFlagMessages, 0);
    AI_COLGetBVMax(self, &BOX_VEC(v, "mv_BVMax"));
    AI_OBJGetPos(self, &at);
    MATH_tdst_Vector sight;
    AI_OBJGetSight(self, &sight);
    BOX_VEC(v, "mv_StartPos") = BOX_VEC(v, "mv_InitPos") = BOX_VEC(v, "mv_LastPos") = at;
    BOX_VEC(v, "mv_InitSight") = BOX_VEC(v, "mv_InitSightB") = BOX_VEC(v, "mv_InitSightC") = sight;
    AI_COLSetZoneValue(self, 2, ZoneValue);
    AI_COLChangeZoneFlags(self, ZoneFlags, 0);
    BOX_INT(v, "mi_Landed") = 0;
    if (BOX_FLOAT(v, "mf_ExtentA") < 1.0f || BOX_FLOAT(v, "mf_ExtentB") < 1.0f)
        EmptyRoutine("IO Box: extents %g and %g, one below 1", static_cast<double>(BOX_FLOAT(v, "mf_ExtentA")),
                     static_cast<double>(BOX_FLOAT(v, "mf_ExtentB")));
    if (OBJ_tdst_GameObject* manager = IO_pst_PresentManager())
    {
        fn_RegisterObject(manager, IO_C_KindBox, self);
        fn_RegisterKeyedObject(manager, self, BOX_INT(v, "mi_BoxEvent"));
    }
    // Zero marks the rectangle as not laid, which keeps fn_UpdateGridCost from taking back a cost
    // that was never added.
    BOX_VEC(v, "mv_GridMin") = BOX_VEC(v, "mv_GridMax") = BOX_VEC(v, "mv_GridPos") = {0.0f, 0.0f, 0.0f};
    AI_AITrackSet(0, AI_pst_FunctionOfKey(Objects_C_Key_IO_Box_Messages));
    // Run again on track 2 (message 107), the box starts over at rest.
    AI_AITrackStop(2);
    return AI_C_Code_CompiledEnd;
}

int32_t IO_Box_Messages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = IO_pc_BoxVars(self);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    // Done once per pass before the messages, so the grid follows the box even when the box has no
    // mail.
    fn_UpdateGridCost(self);
    while (AI_MSGGetCount(self) > 0)
    {
        const AI_tdst_Message m = *AI_MSGPop(self);
        switch (m.i_Type)
        {
        case C_Msg_SaveState.i_Type:
            if (m.i_Id == C_Msg_SaveState.i_Id)
                fn_SaveBoxState(self);
            break;
        case 103:
            fn_CheckRelease(self);
            break;
        case 105:
            Track2(DataTrackFunction);
            break;
        case 106:
        {
            // Message 106 concerns tipping boxes; a sliding box ignores it.
            if (!BOX_INT(v, "mi_Tipping"))
                break;
            MATH_tdst_Vector zero = {0.0f, 0.0f, 0.0f};
            // The motion is stopped before the box is set upright, so no spin or speed from the
            // tip carries over into the landing.
            AI_DYNSetAngularMomentum(self, &zero);
            AI_DYNSetSpeed(self, &zero);
            AI_COLBoxRealign(self);
            BOX_INT(v, "mi_BoxState") = IO_C_BoxFalling;
            fn_ClearBlockedFaces(self);
            // With a delay the box is held at rest and the time noted, and IO_Box_WaitFall wakes
            // it later. Without one it is woken here and goes straight to the landing.
            if (BOX_FLOAT(v, "mf_FallDelay") > 0.0f)
            {
                Box_Rest(self);
                BOX_FLOAT(v, "mf_FallStart") = AI_TIMEGetTime();
                Track2(Objects_C_Key_IO_Box_WaitFall);
            }
            else
            {
                Box_Wake(self);
                Track2(Objects_C_Key_IO_Box_Land);
            }
            break;
        }
        case 107:
            Track2(Objects_C_Key_IO_Box_Init);
            break;
        case 109:
        case 111:
            // The box leaves the list of its kind but keeps its entry in the keyed table, which
            // IO_Box_Remove takes out.
            if (OBJ_tdst_GameObject* manager = IO_pst_PresentManager())
                fn_UnregisterObject(manager, IO_C_KindBox, self);
            AI_OBJSetIdentityFlags(self, 0, IdentityMessageBox);
            AI_AITrackStop(2);
            AI_AITrackStop(0);
            fn_SaveBoxState(self);
            // Returning here leaves the remaining messages unread, in keeping with the message
            // flag taken off and both tracks stopped.
            return AI_C_Code_CompiledEnd;
        case 213:
            // The state is set back to rest and the push cleared before the push routine takes
            // over track 2, so it starts from a known state.
            BOX_INT(v, "mi_BoxState") = IO_C_BoxAtRest;
            BOX_INT(v, "mi_PushActive") = 0;
            Track2(Objects_C_Key_IO_Box_Push);
            break;
        default:
            break;
        }
    }
    return AI_C_Code_CompiledEnd;
}

int32_t IO_Box_Remove()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = IO_pc_BoxVars(self);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    if (OBJ_tdst_GameObject* manager = IO_pst_PresentManager())
    {
        fn_UnregisterObject(manager, IO_C_KindBox, self);
        fn_UnregisterKeyedObject(manager, self);
    }
    // Holds the end code unless destroying the dust copy returns another one, which is then handed
    // on, after the save below has been done.
    int32_t code = AI_C_Code_CompiledEnd;
    if (OBJ_tdst_GameObject* copy = BOX_OBJ(v, "mo_DustCopy").Get())
    {
        const int32_t destroyed = AI_OBJDestroy(copy);
        if (destroyed != AI_C_Code_CompiledEnd)
            code = destroyed;
        // Cleared so that nothing reaches for the destroyed copy through the variable.
        BOX_OBJ(v, "mo_DustCopy") = nullptr;
    }
    fn_SaveBoxState(self);
    return code;
}

int32_t IO_Box_SaveEntry()
{
    fn_SaveBoxState(AI_gpst_CurrentGameObject);
    return AI_C_Code_CompiledEnd;
}

int32_t IO_Box_Realign()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = IO_pc_BoxVars(self);
    MATH_tdst_Vector spin{};
    // Realigning waits for the spin to end, since doing it during a tip would snap the box upright
    // halfway.
    if (v && BOX_INT(v, "mi_Tipping") && Box_IsStill(*AI_DYNGetAngularMomentum(self, &spin)))
        AI_COLBoxRealign(self);
    return AI_C_Code_CompiledEnd;
}

int32_t IO_Box_WaitFall()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = IO_pc_BoxVars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    // Polled on track 2 until the time is past: started at 10 with a delay of 0.5, the box wakes
    // on the first pass later than 10.5. Setting the landing on the same track replaces this wait.
    if (BOX_FLOAT(v, "mf_FallStart") + BOX_FLOAT(v, "mf_FallDelay") < AI_TIMEGetTime())
    {
        Box_Wake(self);
        Track2(Objects_C_Key_IO_Box_Land);
    }
    return AI_C_Code_CompiledEnd;
}
