// The light-beam puzzle's table routines: set-up, messages, the frame that
// casts every lit carrier's beam and follows its reflections, enter and
// leave, and the beam refresh after a rewind.
#include "AIcontext.h"
#include "AIcompiled.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_gfx.h"
#include "AIfunctions_gro.h"
#include "AIfunctions_math.h"
#include "AIfunctions_mdf.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_arr.h"
#include "AIfunctions_vcr.h"
#include "AIinterp.h"
#include "AIlog.h"
#include "AItime.h"
#include "LightBeamPuzzle.h"
#include "PuzzleKeys.h"
#include "PuzzlePrivate.h"
#include "SCRguard.h"
#include "SCRmessages.h"

namespace
{
// Passes light from a source along a set of carriers and switches receivers the beams fall on. On
// each pass LightBeam_Main aims the carriers, casts the beams of lit ones and turns off the rest;
// a beam on another carrier's mirror lights that carrier and records it as the target. Receivers
// send their messages on the first hit and can time out afterwards. The routines share the
// variables buffer, and LightBeam_Init must fill it before the first pass.
char* Vars()
{
    return SCR_pc_Vars(AI_gpst_CurrentInstance);
}

AI_tdst_Function* MainRoutine()
{
    return AI_pst_FunctionOfKey(Level_C_Key_LightBeam_Main);
}

OBJ_tdst_GameObject* Carrier(char* v, int32_t i)
{
    return AI_ActorCodeToObject(LP_O(v, BeamVar("mo_Carrier"), static_cast<uint32_t>(i)));
}

// Expects a carrier already resolved, as Carrier returns it. An empty slot is not the source, even
// if no source is set.
bool IsSource(char* v, OBJ_tdst_GameObject* carrier)
{
    return carrier && carrier == AI_ActorCodeToObject(LP_O(v, BeamVar("mo_Source")));
}

// A target index from the buffer, bounded: -1 for anything that names no
// carrier slot.
int32_t TargetOf(char* v, int32_t i)
{
    // The result is used as an array index, so a value out of range must not get through.
    const int32_t t = LP_I(v, BeamVar("mi_Target"), static_cast<uint32_t>(i));
    return t >= 0 && t < Beam_C_Carriers ? t : -1;
}

// Darkness travels down the chain from here: when LightBeam_Main next reaches carrier t it finds
// it unlit, turns its beam off and darkens its target in turn.
void Unlight(OBJ_tdst_GameObject* self, char* v, int32_t t)
{
    fn_SetCarrierGlow(self, Carrier(v, t), LP_I(v, BeamVar("mi_CarrierGlow"), static_cast<uint32_t>(t)), 0);
    LP_I(v, BeamVar("mi_Lit"), static_cast<uint32_t>(t)) = 0;
}

// The beam left the previous target: it goes dark unless it is the source.
// The index is kept.
void DropTarget(OBJ_tdst_GameObject* self, char* v, int32_t i)
{
    const int32_t t = TargetOf(v, i);
    if (t != -1 && !IsSource(v, Carrier(v, t)))
        Unlight(self, v, t);
}

// A receiver hit: the first hit activates it (its messages, its relayed
// event, its glow); every hit stamps it.
void HitReceiver(OBJ_tdst_GameObject* self, char* v, uint32_t j)
{
    if (!LP_I(v, BeamVar("mi_Activated"), j))
    {
        // Without the flag no message goes out, but the receiver still activates, relays its event
        // and fades in.
        const bool send = LP_I(v, BeamVar("mi_SendFlag"), j) != 0;
        for (uint32_t k = 0; k < Beam_C_SendTargets; k++)
        {
            const uint32_t at = LP_At2(BeamVar("mo_SendTarget"), k, j);
            OBJ_tdst_GameObject* target = AI_ActorCodeToObject(LP_O(v, BeamVar("mo_SendTarget"), at));
            if (!target || !send)
                continue;
            // Only selectors 0 and 1 name a message: any other sends none.
            const int32_t selector = LP_I(v, BeamVar("mi_SendSelector"), at);
            if (selector != 0 && selector != 1)
                continue;
            AI_tdst_Message m;
            AI_MSGClear(self, &m);
            m.i_Type = selector == 0 ? Beam_C_MsgOn : Beam_C_MsgOff;
            const float delay = LP_F(v, BeamVar("mf_SendDelay"), at);
            if (delay > 0.0f)
                AI_MSGSendDelayed(target, &m, delay);
            else
                AI_MSGSend(target, &m);
        }
        fn_RelayReceiverEvent(self, static_cast<int32_t>(j));
        fn_SetReceiverFade(self, static_cast<int32_t>(j), 1);
        LP_I(v, BeamVar("mi_Activated"), j) = 1;
    }
    // Stamped on repeated hits too, so the timeout counts from the last hit and not from the
    // activation.
    LP_F(v, BeamVar("mf_LastHit"), j) = AI_TIMEGetTime();
    LP_I(v, BeamVar("mi_Hit"), j) = 1;
}

// Casts one lit carrier's beam and acts on what it meets: nothing, a receiver, another carrier, or
// an object that is both receiver and carrier.
void CastLitCarrier(OBJ_tdst_GameObject* self, char* v, int32_t i)
{
    OBJ_tdst_GameObject* h = nullptr;
    fn_UpdateBeam(self, &h, i, 1);
    // Read right after the cast, so that the flags tested for the mirror face below go with this
    // beam.
    const int32_t material = AI_COLGetReportMaterialFlags(self, 0xffff);
    if (h && h == Carrier(v, i))
        EmptyRoutine("LightBeamPuzzle : the beam of carrier %d falls on itself", i);
    if (!h)
    {
        DropTarget(self, v, i);
        return;
    }
    // The slots hold 32-bit addresses, so the hit object is converted to the same form before the
    // search.
    const int32_t j = AI_ARRFind(reinterpret_cast<uint32_t*>(SCR_pVar<uint32_t>(v, BeamVar("mo_Receiver"))),
                                 Beam_C_Receivers, static_cast<int32_t>(host::Addr32(h)));
    if (j >= 0 && j < Beam_C_Receivers)
        HitReceiver(self, v, static_cast<uint32_t>(j));
    // Stays -1 when the object hit is no carrier.
    int32_t d = -1;
    fn_FindBeamCarrier(self, &d, h);
    const uint32_t ui = static_cast<uint32_t>(i);
    if (d == -1)
    {
        DropTarget(self, v, i);
        return;
    }
    const int32_t glowD = LP_I(v, BeamVar("mi_CarrierGlow"), static_cast<uint32_t>(d));
    if (!(material & Beam_C_MirrorFace))
    {
        // Another carrier, hit elsewhere than its mirror: it shows no glow,
        // and keeps whatever light it has.
        DropTarget(self, v, i);
        fn_SetCarrierGlow(self, h, glowD, 0);
        return;
    }
    int32_t facing = 0;
    fn_bIsBeamFacingCarrier(self, &facing, i, d);
    if (!facing)
        return;
    const int32_t t = TargetOf(v, i);
    // The old target goes dark before the new one is lit. If both are carrier 2, this clears its
    // light, the test below finds it unlit, and it is lit again with a fresh incoming direction.
    // If the beam moved from 2 to 4, 2 stays dark and 4 is lit.
    if (t != -1)
        Unlight(self, v, t);
    int32_t& litD = LP_I(v, BeamVar("mi_Lit"), static_cast<uint32_t>(d));
    if (d != t || litD != 1)
    {
        fn_SetCarrierGlow(self, h, glowD, 1);
        LP_I(v, BeamVar("mi_Target"), ui) = d;
        // The carrier loop runs upwards, so the new light shows at once or a pass later: carrier 1
        // lighting 3 has it cast in this same pass, while 3 lighting 1 waits for the next.
        litD = 1;
        fn_GetBeamDirection(self, &LP_V(v, BeamVar("mv_Incoming"), static_cast<uint32_t>(d)), i);
    }
}

// Switches off receivers with mi_AutoOff set that have gone without a hit for the timeout, then
// moves the fades of the occupied slots on.
void TimeOutReceivers(OBJ_tdst_GameObject* self, char* v)
{
    for (uint32_t j = 0; j < Beam_C_Receivers; j++)
    {
        if (!LP_O(v, BeamVar("mo_Receiver"), j) || !LP_I(v, BeamVar("mi_AutoOff"), j) ||
            !LP_I(v, BeamVar("mi_Activated"), j) ||
            !AI_TIMEIsElapsed(LP_F(v, BeamVar("mf_LastHit"), j), Beam_C_ReceiverTimeout))
            continue;
        for (uint32_t k = 0; k < Beam_C_SendTargets; k++)
        {
            OBJ_tdst_GameObject* target =
                AI_ActorCodeToObject(LP_O(v, BeamVar("mo_SendTarget"), LP_At2(BeamVar("mo_SendTarget"), k, j)));
            if (!target)
                continue;
            AI_tdst_Message m;
            AI_MSGClear(self, &m);
            m.i_Type = Beam_C_MsgOff;
            AI_MSGSend(target, &m);
        }
        fn_SetReceiverFade(self, static_cast<int32_t>(j), 0);
        // Cleared so that the next hit counts as a first one and sends its messages again.
        LP_I(v, BeamVar("mi_Activated"), j) = 0;
    }
    // A loop of its own, because the one above skips receivers that have not timed out, and their
    // fades must go on too.
    for (uint32_t j = 0; j < Beam_C_Receivers; j++)
        if (LP_O(v, BeamVar("mo_Receiver"), j))
            fn_UpdateReceiverFade(self, static_cast<int32_t>(j));
}
} // namespace

int32_t LightBeam_Init()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Vars();
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    AI_MSGAddMessageBox(self);
    OBJ_tdst_GameObject* source = AI_ActorCodeToObject(LP_O(v, BeamVar("mo_Source")));
    for (int32_t i = 0; i < Beam_C_Carriers; i++)
    {
        OBJ_tdst_GameObject* carrier = Carrier(v, i);
        if (!carrier)
            continue;
        const uint32_t u = static_cast<uint32_t>(i);
        LP_I(v, BeamVar("mi_Target"), u) = -1;
        // The source alone starts lit; other carriers wait for a beam.
        LP_I(v, BeamVar("mi_Lit"), u) = carrier == source ? 1 : 0;
        LP_I(v, BeamVar("mi_EffectId"), u) = -1;
        MATH_tdst_Vector& offset = LP_V(v, BeamVar("mv_StartOffset"), u);
        // The offset is turned to world axes in place, so a second run on the same buffer would
        // turn it twice.
        AI_MATHVecLocalToWorld(carrier, &offset, &offset);
        if (AI_OBJTestIdentityFlags(carrier, Beam_C_GlowCarrier))
        {
            // Cloned before the glow is set, so the carrier changes its own material and not one
            // it shares with other objects.
            AI_GROCloneMaterial(carrier);
            fn_SetCarrierGlow(self, carrier, LP_I(v, BeamVar("mi_CarrierGlow"), u), 0);
        }
        if (AI_OBJTestIdentityFlags(carrier, Beam_C_ZoneCarrier))
            AI_MDFEnableByType(carrier, Beam_C_SoundZoneModifier, -1, 1);
    }
    for (uint32_t j = 0; j < Beam_C_Receivers; j++)
    {
        LP_I(v, BeamVar("mi_Activated"), j) = 0;
        LP_I(v, BeamVar("mi_Hit"), j) = 0;
        OBJ_tdst_GameObject* receiver = AI_ActorCodeToObject(LP_O(v, BeamVar("mo_Receiver"), j));
        if (!receiver)
            continue;
        // A glow entry of 0 means no layer and is skipped.
        for (uint32_t k = 0; k < Beam_C_ReceiverGlows; k++)
            if (const int32_t e = LP_I(v, BeamVar("mi_ReceiverGlow"), LP_At2(BeamVar("mi_ReceiverGlow"), k, j)))
                AI_GROSetLayerMode(receiver, e, 0, 0);
        LP_F(v, BeamVar("mf_FadeStart"), j) = 0.0f;
        LP_I(v, BeamVar("mi_Fade"), j) = Beam_C_FadeIdle;
    }
    return AI_C_Code_CompiledEnd;
}

int32_t LightBeam_Messages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Vars();
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    while (AI_MSGGetCount(self) > 0)
    {
        const AI_tdst_Message m = *AI_MSGPop(self);
        // Taken as a reference, so the messages of one batch see each other's effect: an on
        // followed by an off starts the puzzle and then raises the off request.
        int32_t& running = LP_I(v, BeamVar("mi_Running"));
        if (m.i_Type == Beam_C_MsgOn && !running)
        {
            running = 1;
            AI_AITrackSet(2, MainRoutine());
        }
        else if (m.i_Type == Beam_C_MsgOff && running)
            LP_I(v, BeamVar("mi_OffRequest")) = 1;
        else if (m.i_Type == C_Msg_SaveState.i_Type && m.i_Id == C_Msg_SaveState.i_Id)
            fn_SaveBeamPuzzleState(self);
    }
    return AI_C_Code_CompiledEnd;
}

// One pass over the carriers, then the receivers. Each carrier is aimed before its beam is cast,
// so the beam follows its present position.
int32_t LightBeam_Main()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Vars();
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    for (int32_t i = 0; i < Beam_C_Carriers; i++)
    {
        if (!Carrier(v, i))
            continue;
        fn_AimBeamCarrier(self, i);
        const uint32_t u = static_cast<uint32_t>(i);
        if (LP_I(v, BeamVar("mi_Lit"), u))
        {
            CastLitCarrier(self, v, i);
            continue;
        }
        OBJ_tdst_GameObject* none = nullptr;
        // Read before mi_Target is reset below; otherwise the carrier this one used to light could
        // not be found and darkened.
        const int32_t t = TargetOf(v, i);
        if (t != -1)
            fn_SetCarrierGlow(self, Carrier(v, t), LP_I(v, BeamVar("mi_CarrierGlow"), static_cast<uint32_t>(t)), 0);
        fn_UpdateBeam(self, &none, i, 0);
        if (t != -1)
            LP_I(v, BeamVar("mi_Lit"), static_cast<uint32_t>(t)) = 0;
        LP_I(v, BeamVar("mi_Target"), u) = -1;
    }
    // Comes after the casts, so a receiver hit in this pass has a new stamp before its timeout is
    // checked.
    TimeOutReceivers(self, v);
    return AI_C_Code_CompiledEnd;
}

int32_t FourteenSlotPuzzle_Restore()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Vars();
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    // Loaded before any routine is installed, so the main routine starts from the restored state.
    fn_LoadBeamPuzzleState(self);
    if (!AI_OBJHasExtFlags(self, 0x1000))
        EmptyRoutine("LightBeamPuzzle : the puzzle object lacks extended flag 0x1000");
    EmptyRoutine("LightBeamPuzzle : owner key 0x%08x", static_cast<uint32_t>(LP_I(v, BeamVar("mk_owner"))));
    // A puzzle that starts by itself is solved again at every restore.
    if (LP_I(v, BeamVar("mi_AutoStart")))
    {
        LP_I(v, BeamVar("mi_Running")) = 1;
        AI_AITrackSet(2, MainRoutine());
    }
    AI_AITrackSet(0, AI_pst_FunctionOfKey(Level_C_Key_LightBeam_Messages));
    return AI_C_Code_CompiledEnd;
}

int32_t FourteenSlotPuzzle_CleanUp()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Vars();
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    // Saved first, while the effect ids are still in the buffer.
    fn_SaveBeamPuzzleState(self);
    for (uint32_t i = 0; i < Beam_C_Carriers; i++)
    {
        int32_t& id = LP_I(v, BeamVar("mi_EffectId"), i);
        if (!LP_O(v, BeamVar("mo_Carrier"), i) || id == -1)
            continue;
        AI_GFXDelete(self, id);
        // A beam made again on return, not a dead id kept.
        id = -1;
    }
    return AI_C_Code_CompiledEnd;
}

// Draws the beams again from the stored mi_Lit values. The object hit is thrown away, so no
// target, light or receiver is changed here.
int32_t LightBeam_RefreshBeams()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Vars();
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    for (int32_t i = 0; i < Beam_C_Carriers; i++)
    {
        OBJ_tdst_GameObject* none = nullptr;
        if (Carrier(v, i))
            fn_UpdateBeam(self, &none, i, LP_I(v, BeamVar("mi_Lit"), static_cast<uint32_t>(i)) == 1);
    }
    return AI_C_Code_CompiledEnd;
}

int32_t LightBeam_Save()
{
    fn_SaveBeamPuzzleState(AI_gpst_CurrentGameObject);
    return AI_C_Code_CompiledEnd;
}
