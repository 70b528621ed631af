// The four-carrier mechanism: its rows carry their objects along their
// event tracks in parallel, the centre piece plays its start action and the
// guide lines are drawn once.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_eve.h"
#include "AIfunctions_gro.h"
#include "AIfunctions_math.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objhier.h"
#include "AIinterp.h"
#include "AIlog.h"
#include "AItime.h"
#include "FourCarrierMechanism.h"
#include "OwnerKeyState.h"
#include "PuzzleKeys.h"
#include "PuzzlePrivate.h"
#include "SCRbuiltins.h"
#include "SCRguard.h"

#include <cstring>

namespace
{
char* Vars()
{
    return SCR_pc_Vars(AI_gpst_CurrentInstance);
}

OBJ_tdst_GameObject* Obj(char* v, std::string_view name)
{
    return AI_ActorCodeToObject(LP_O(v, SCR_Var(FourCarrier_Vars, name)));
}

// A missing carrier counts as stopped, so its row moves on instead of waiting for ever.
bool TracksPlaying(OBJ_tdst_GameObject* carrier)
{
    return carrier && !AI_EVEAreTracksStopped(carrier);
}

// Returns a + b * k; a negative k goes against b, which gives the opposite arm of the cross.
MATH_tdst_Vector Plus(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b, float k)
{
    return {a.x + b.x * k, a.y + b.y * k, a.z + b.z * k};
}
} // namespace

// Reads the table as rows laid one after another. The elements start 8 bytes into the variable,
// behind two dimension words, and the second of these is the stride.
OBJ_tdst_GameObject* Carrier_pst_Cell(char* v, int32_t column, int32_t row)
{
    if (!v || column < 0 || row < 0)
        return nullptr;
    // The row stride is the table's own dimension word; an element past the
    // table names none.
    int32_t stride = 0;
    std::memcpy(&stride, v + CarrierVar("mo_Carriers").ul_Offset + 4, sizeof stride);
    // Worked out in 64 bits because the stride is read from the object's data and the product
    // could overflow 32 bits. With stride 4, column 1 of row 2 is 1 + 2 * 4 = element 9.
    const int64_t at = int64_t(column) + int64_t(row) * stride;
    if (at < 0 || at >= CarrierVar("mo_Carriers").ul_Elements)
        return nullptr;
    return AI_ActorCodeToObject(LP_O(v, CarrierVar("mo_Carriers"), static_cast<uint32_t>(at)));
}

// Compares the sender with the switch column of each row. The lowest matching row wins; *out stays
// -1 for a null sender, missing variables or no match.
void fn_iFindCarrierRow(OBJ_tdst_GameObject* mechanism, int32_t* out, OBJ_tdst_GameObject* sender)
{
    *out = -1;
    SCR_tdst_ProcGuard g(mechanism);
    char* v = g.Vars();
    sender = AI_ActorCodeToObject(sender);
    for (int32_t r = 0; v && sender && r < Carrier_C_Rows; r++)
        if (Carrier_pst_Cell(v, Carrier_C_ColSwitch, r) == sender)
        {
            *out = r;
            return;
        }
}

void fn_PlayCarrierTrack(OBJ_tdst_GameObject* mechanism, OBJ_tdst_GameObject* carrier, int32_t phase)
{
    SCR_tdst_ProcGuard g(mechanism);
    char* v = g.Vars();
    carrier = AI_ActorCodeToObject(carrier);
    if (!v || !carrier)
        return;
    // Variants below 4 use tracks 0 and 1, the others tracks 2 and 3, and a nonzero phase takes
    // the second of the pair. Variant 5 in phase 1 plays 2 + 1 = track 3.
    const int32_t first = LP_I(v, CarrierVar("mi_Variant")) < 4 ? 0 : 2;
    AI_EVEPlayTrack(carrier, first + (phase ? 1 : 0));
}

// Gives back the father the child had before the call, so it is read before AI_OBJSetFather
// replaces it. It is reported even when a null father means nothing gets attached.
void fn_AttachCarried(OBJ_tdst_GameObject*, OBJ_tdst_GameObject** out, OBJ_tdst_GameObject* father,
                      OBJ_tdst_GameObject* child)
{
    father = AI_ActorCodeToObject(father);
    child = AI_ActorCodeToObject(child);
    *out = child ? AI_OBJGetFather(child) : nullptr;
    if (father && child)
        AI_OBJSetFather(child, father);
}

void fn_DetachCarried(OBJ_tdst_GameObject*, OBJ_tdst_GameObject* child)
{
    if ((child = AI_ActorCodeToObject(child)))
        AI_OBJDetachFromFather(child);
}

void fn_CreateGuideLine(OBJ_tdst_GameObject* mechanism, int32_t* out, const MATH_tdst_Vector* start,
                        const MATH_tdst_Vector* end, float width)
{
    SCR_tdst_ProcGuard g(mechanism);
    *out = LP_i_CreateLine(g.pst_Object, *start, *end, width, 2.0f);
}

// Does its work once, in the first call after 2 seconds have passed since mf_GuideStart. It can
// therefore be called on each run.
void fn_DrawGuideCross(OBJ_tdst_GameObject* mechanism)
{
    SCR_tdst_ProcGuard g(mechanism);
    char* v = g.Vars();
    if (!v || LP_I(v, CarrierVar("mi_GuidesDrawn")) || !AI_TIMEIsElapsed(LP_F(v, CarrierVar("mf_GuideStart")), 2.0f))
        return;
    // Set before drawing, so a missing centre object does not cause a second attempt.
    LP_I(v, CarrierVar("mi_GuidesDrawn")) = 1;
    OBJ_tdst_GameObject* centre = Obj(v, "mo_GuideCentre");
    // Without a centre object the cross stands at the world origin along the world axes.
    MATH_tdst_Vector p = {0, 0, 0}, x = {1, 0, 0}, y = {0, 1, 0};
    if (centre)
    {
        AI_OBJGetPos(centre, &p);
        const MATH_tdst_Vector lx = {1, 0, 0}, ly = {0, 1, 0};
        // The arms follow the centre object's own x and y axes, while the upright and the drops
        // below use world z whatever its rotation.
        AI_MATHVecLocalToWorld(centre, &lx, &x);
        AI_MATHVecLocalToWorld(centre, &ly, &y);
    }
    // Nine slots: 0 is the upright, 1 to 4 belong to the x axis and 5 to 8 to the y axis.
    int32_t* ids = SCR_pVar<int32_t>(v, CarrierVar("mi_GuideId"));
    const MATH_tdst_Vector up = {0, 0, 1};
    const MATH_tdst_Vector top = Plus(p, up, 10.0f);
    fn_CreateGuideLine(g.pst_Object, &ids[0], &p, &top, 1.0f);
    // Two arms of 7 along each axis, then a drop of 15 from each arm's end.
    uint32_t k = 1;
    // Each axis takes two arms first and then their two drops, so x fills arms 1 and 2 and drops 3
    // and 4. Another line per axis would run past the nine slots.
    for (const MATH_tdst_Vector& axis : {x, y})
    {
        const MATH_tdst_Vector ends[2] = {Plus(p, axis, 7.0f), Plus(p, axis, -7.0f)};
        for (const MATH_tdst_Vector& e : ends)
            fn_CreateGuideLine(g.pst_Object, &ids[k++], &p, &e, 0.25f);
        for (const MATH_tdst_Vector& e : ends)
        {
            const MATH_tdst_Vector drop = Plus(e, up, -15.0f);
            fn_CreateGuideLine(g.pst_Object, &ids[k++], &e, &drop, 0.25f);
        }
    }
    // These are the objects whose materials Init cloned, the third column of the table.
    for (int32_t r = 0; r < Carrier_C_Rows; r++)
        if (OBJ_tdst_GameObject* o = Carrier_pst_Cell(v, Carrier_C_ColPrivate, r))
            AI_GROEnableMaterialLayer(o, 15, 1, 0);
}

// Called on each run until it reports 1. The first call only starts action 1, so done comes in the
// second call at the earliest; from then on each call reports 1 again.
void fn_bPlayStartAction(OBJ_tdst_GameObject* mechanism, int32_t* out)
{
    *out = 0;
    SCR_tdst_ProcGuard g(mechanism);
    char* v = g.Vars();
    if (!v)
        return;
    int32_t& state = LP_I(v, CarrierVar("mi_StartAction"));
    OBJ_tdst_GameObject* piece = Obj(v, "mo_CentrePiece");
    if (state == Carrier_C_ActionWaiting)
    {
        if (piece)
            AI_ACTSetAction(piece, 1);
        state = Carrier_C_ActionPlaying;
    }
    else if (state == Carrier_C_ActionPlaying)
    {
        // Without a centre piece there is nothing to wait for, and the action counts as finished.
        if (!piece || AI_ANIIsMainPlayerDone(piece))
        {
            state = Carrier_C_ActionDone;
            *out = 1;
        }
    }
    else if (state == Carrier_C_ActionDone)
        *out = 1;
}

// Moves one row through idle, carrying and returning. The tests are separate ifs, so one call can
// pass several states: a row without a carrier goes through all of them at once and reports 1.
void fn_bRunCarrierRow(OBJ_tdst_GameObject* mechanism, int32_t* out, int32_t row)
{
    *out = 0;
    SCR_tdst_ProcGuard g(mechanism);
    char* v = g.Vars();
    if (!v || row < 0 || row >= Carrier_C_Rows)
        return;
    // A reference into the object's variables, so the state lasts from one run to the next.
    int32_t& state = LP_I(v, CarrierVar("mi_RowState"), static_cast<uint32_t>(row));
    OBJ_tdst_GameObject* carrier = Carrier_pst_Cell(v, Carrier_C_ColCarrier, row);
    OBJ_tdst_GameObject* carried = Carrier_pst_Cell(v, Carrier_C_ColCarried, row);
    if (state == Carrier_C_Idle)
    {
        OBJ_tdst_GameObject* previous = nullptr;
        // The object is attached before the track starts, so it travels with the carrier from the
        // beginning.
        fn_AttachCarried(g.pst_Object, &previous, carrier, carried);
        fn_PlayCarrierTrack(g.pst_Object, carrier, 0);
        state = Carrier_C_Carrying;
    }
    if (state == Carrier_C_Carrying)
    {
        // Leaves *out at 0 while the carrier is still on its way.
        if (TracksPlaying(carrier))
            return;
        state = Carrier_C_Returning;
        // Let go before the second track starts; otherwise the carrier would take the object along
        // again.
        fn_DetachCarried(g.pst_Object, carried);
        fn_PlayCarrierTrack(g.pst_Object, carrier, 1);
    }
    // The row stays in this state, and the answer is taken afresh from the tracks on each call.
    if (state == Carrier_C_Returning)
        *out = TracksPlaying(carrier) ? 0 : 1;
}

// Makes sure a record exists for the owner key, creating one only when attaching fails. No word is
// written into it.
void fn_SaveMechanismKey(OBJ_tdst_GameObject* mechanism)
{
    SCR_tdst_ProcGuard g(mechanism);
    char* v = g.Vars();
    const int32_t key = v ? LP_I(v, CarrierVar("mk_owner")) : IO_C_NoOwnerKey;
    if (key == IO_C_NoOwnerKey)
        return;
    const uint32_t k = static_cast<uint32_t>(key);
    if (!AI_FACTAttach(g.pst_Object, k))
        AI_FACTCreate(g.pst_Object, k);
}

// Attaches only and never creates, so before the first save there may be no record to find. An
// unset key is logged; missing variables return silently.
void fn_AttachMechanismKey(OBJ_tdst_GameObject* mechanism)
{
    SCR_tdst_ProcGuard g(mechanism);
    char* v = g.Vars();
    if (!v)
        return;
    const int32_t key = LP_I(v, CarrierVar("mk_owner"));
    if (key == IO_C_NoOwnerKey)
        EmptyRoutine("%s", IO_sz_OwnerKeyNotSet);
    else
        AI_FACTAttach(g.pst_Object, static_cast<uint32_t>(key));
}

// Clones the private objects' materials here, before fn_DrawGuideCross switches a layer on them.
int32_t FourCarrierMechanism_Init()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Vars();
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    AI_MSGAddMessageBox(self);
    for (int32_t r = 0; r < Carrier_C_Rows; r++)
        if (OBJ_tdst_GameObject* o = Carrier_pst_Cell(v, Carrier_C_ColPrivate, r))
            AI_GROCloneMaterial(o);
    fn_AttachMechanismKey(self);
    // A nonzero mi_NoMessages leaves track 0 without the handler, though the message box has been
    // added all the same.
    if (!LP_I(v, CarrierVar("mi_NoMessages")))
        AI_AITrackSet(0, AI_pst_FunctionOfKey(Level_C_Key_FourCarrierMechanism_Messages));
    return AI_C_Code_CompiledEnd;
}

int32_t FourCarrierMechanism_Messages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    if (!self)
        return AI_C_Code_CompiledEnd;
    // Ids 2 and 3 of the save type clear the box, which also ends this loop: messages queued
    // behind them are dropped unread.
    while (AI_MSGGetCount(self) > 0)
    {
        const AI_tdst_Message m = *AI_MSGPop(self);
        if (m.i_Type == C_Msg_SaveState.i_Type && m.i_Id == C_Msg_SaveState.i_Id)
            fn_SaveMechanismKey(self);
        else if (m.i_Type == C_Msg_SaveState.i_Type && (m.i_Id == 2 || m.i_Id == 3))
            AI_MSGClearBox(self);
        else if (m.i_Type == 2 && m.i_Id == 206)
        {
            int32_t row = -1;
            fn_iFindCarrierRow(self, &row, m.pst_Sender.Get());
        }
    }
    return AI_C_Code_CompiledEnd;
}

// Puts the centre piece into action 0, the pose from which fn_bPlayStartAction later starts action
// 1.
int32_t FourCarrierMechanism_Start()
{
    char* v = Vars();
    if (!v)
        return AI_C_Code_CompiledEnd;
    if (OBJ_tdst_GameObject* piece = Obj(v, "mo_CentrePiece"))
        AI_ACTSetAction(piece, 0);
    int32_t start = 0;
    // Read by raw offset: the elements begin at 152 + 8 = 160, and element 12 lies 48 bytes
    // further, at 208.
    std::memcpy(&start, v + Carrier_C_StartFlagOffset, sizeof start);
    if (start)
        AI_AITrackSet(2, AI_pst_FunctionOfKey(Level_C_Key_FourCarrierMechanism_Run));
    return AI_C_Code_CompiledEnd;
}

// One run advances the cross, the start action and the four rows side by side; the rows do not
// wait for each other or for the start action.
int32_t FourCarrierMechanism_Run()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    if (!self || !Vars())
        return AI_C_Code_CompiledEnd;
    fn_DrawGuideCross(self);
    int32_t done = 0;
    fn_bPlayStartAction(self, &done);
    for (int32_t r = 0; r < Carrier_C_Rows; r++)
        fn_bRunCarrierRow(self, &done, r);
    if (done)
        AI_AITrackStop(2);
    return AI_C_Code_CompiledEnd;
}
