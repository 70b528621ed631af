// The use point (IO_UsePoint): a floating, breathing point registered with
// the IO manager as kind 12. Type 2 glows with five particle copies and,
// when used, plays a 2.5-second sequence, tells an object, hides and drops
// its effects 2 s later; it stays used across loads. The other types cycle
// a material layer.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_fact.h"
#include "AIfunctions_gro.h"
#include "AIfunctions_mdf.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objcreate.h"
#include "AIfunctions_objhier.h"
#include "AIfunctions_prt.h"
#include "AIlog.h"
#include "AItime.h"
#include "CamManagerProcs.h"
#include "IOManager.h"
#include "IOModelsPrivate.h"
#include "ObjectsKeys.h"
#include "OwnerKeyState.h"
#include "SCRbuiltins.h"
#include "SCRguard.h"
#include "SCRresolve.h"
#include "UsePointVars.h"

#include <cmath>
#include <string_view>

namespace
{
// Each routine fetches its variables with Model.Vars and gives up when that returns null, so a
// null result has to be tested before any field is touched.
constexpr IO_tdst_Model<sizeof Use_Vars / sizeof Use_Vars[0]> Model{Use_Vars};
// The position in this list fixes a copy's role: index 0 carries the glow modifier, 1 to 3 are
// switched as a group, and 4 is the burst. Reordering the keys changes which effect does what.
constexpr uint32_t Templates[Use_C_Copies] = {0x2e00520b, 0x2e0069af, 0x2e0069ae, 0x2e004bf6, 0x24017b06};
constexpr uint32_t CamManagerKey = 0xb60024ed;
constexpr int32_t MsgDestroy = 111, MsgSave = 7, SaveId = 1, IdOn = 206, IdOff = 207;
constexpr int32_t ExtFlagAsleep = 0x4000, IdentityCopy = 0x20000, IdentityModifiers = 0x2000;
constexpr int32_t GeneratorOff = 0x40000, BurstHeld = 64, GlowModifier = -3, ModifierType = 15;
constexpr int32_t KeepCode = 1000, Layers = 4;
constexpr float GlowSeconds = 3.0f, UseRate = 0.4f, ExpireSeconds = 2.0f, LayerStep = 0.5f;
constexpr float GlowSize = 5.232796f, BurstDrop = 0.16f;
constexpr float PulseLow = 0.8f, PulseHigh = 1.2f;

// Variables are found by name in Use_Vars, so a string used in this code must match its table
// entry exactly; the compiler does not check the spelling.
const SCR_tdst_Var& UV(std::string_view name)
{
    return SCR_Var(Use_Vars, name);
}

int32_t& I(char* v, std::string_view name)
{
    return IO_I(v, UV(name));
}

float& F(char* v, std::string_view name)
{
    return IO_F(v, UV(name));
}

Ptr32<OBJ_tdst_GameObject>& Copy(char* v, uint32_t i)
{
    return IO_O(v, UV("mo_EffectCopies"), i);
}

// One full use comes through here up to three times: on the use message, at the end of the
// sequence and on removal. Unregistering therefore has to tolerate a point that has already left
// the registry.
void Leave(OBJ_tdst_GameObject* self)
{
    if (OBJ_tdst_GameObject* manager = IO_pst_PresentManager())
        fn_UnregisterObject(manager, IO_C_KindSaveObject, self);
}

// The first copy's glow modifier: float parameters, and the colours of its
// second group.
void Glow(char* v, int32_t parameter, float value)
{
    if (OBJ_tdst_GameObject* c = Copy(v, 0).Get())
        AI_MDFParticleGeneratorSetParam(c, GlowModifier, parameter, value);
}

void GlowColour(char* v, int32_t parameter, int32_t value)
{
    if (OBJ_tdst_GameObject* c = Copy(v, 0).Get())
        AI_MDFParticleGeneratorSetParamB(c, GlowModifier, parameter, value);
}

// The two masks trade places between on and off, so one call undoes the other and only the
// GeneratorOff bit is involved.
void Switch(OBJ_tdst_GameObject* copy, bool on)
{
    if (copy)
        AI_OBJGeneratorSetFlags(copy, on ? 0 : GeneratorOff, on ? GeneratorOff : 0);
}

void SetUpEffects(OBJ_tdst_GameObject* self, char* v)
{
    // The copies are created at the rest position, so Setup has to store it before calling this.
    MATH_tdst_Vector& rest = IO_V(v, UV("mv_HoverRest"));
    for (uint32_t i = 0; i < Use_C_Copies; i++)
    {
        OBJ_tdst_GameObject* source = SCR_pst_ObjectOfKey(Templates[i]);
        // A missing template leaves its copy none; every use of a copy
        // allows for that.
        OBJ_tdst_GameObject* c = source ? AI_OBJCreateCopy(source, &rest, self) : nullptr;
        Copy(v, i) = c;
        if (c)
            AI_OBJMoveToDefaultWorld(c);
    }
    // These start at zero because the Glow routine ramps them up from there over three seconds.
    for (int32_t p : {0, 3, 4})
        Glow(v, p, 0.0f);
    Glow(v, 10, 1.0f);
    GlowColour(v, 0, 0);
    GlowColour(v, 2, 0);
    // Cloning is done before any generator flags or parameters are changed. Copy 0 is left out
    // because it is steered through its glow modifier instead.
    for (uint32_t i = 1; i < Use_C_Copies; i++)
        if (OBJ_tdst_GameObject* c = Copy(v, i).Get())
            AI_OBJGeneratorClone(c);
    for (uint32_t i = 1; i < 4; i++)
        Switch(Copy(v, i).Get(), true);
    if (OBJ_tdst_GameObject* burst = Copy(v, 4).Get())
    {
        AI_OBJGeneratorSetFlags(burst, 0, BurstHeld);
        AI_OBJGeneratorSetEmitter(burst, 0, burst);
        // The value follows the height of the rest position: a point resting at z = 2.0 gives
        // 1.84.
        AI_OBJGeneratorSetParam(burst, 23, rest.z - BurstDrop);
    }
}

// Nothing is stored for a point without an owner key or for one carrying the IdentityCopy flag.
// The fact is written only after the owner attach succeeds, and only for the usable type.
void SaveState(OBJ_tdst_GameObject* point)
{
    SCR_tdst_ProcGuard guard(point);
    char* v = guard ? Model.Vars(guard.pst_Object) : nullptr;
    if (!v || I(v, "mk_owner") == IO_C_NoOwnerKey || AI_OBJTestIdentityFlags(guard.pst_Object, IdentityCopy))
        return;
    if (!IO_b_OwnerAttachForSave(guard.pst_Object, I(v, "mk_owner")))
        return;
    // The clock is nonzero from the moment the use message is handled, so a save made in the
    // middle of the sequence already records 1, and the sequence is not replayed after loading.
    if (I(v, "mi_UseType") == Use_C_TypeUsable)
        AI_FACTSetInteger(guard.pst_Object, F(v, "mf_UsedTime") != 0.0f ? 1 : 0);
}

// Only a stored 1 changes anything; in all other cases mf_UsedTime keeps its value, which is why
// Init has to zero it beforehand.
void LoadState(OBJ_tdst_GameObject* point)
{
    SCR_tdst_ProcGuard guard(point);
    char* v = guard ? Model.Vars(guard.pst_Object) : nullptr;
    if (!v || I(v, "mk_owner") == IO_C_NoOwnerKey || I(v, "mi_UseType") != Use_C_TypeUsable)
        return;
    OBJ_tdst_GameObject* o = guard.pst_Object;
    if (IO_b_OwnerAttachForLoad(o, I(v, "mk_owner")) && AI_FACTTestFlags(o, IO_C_FactInteger) &&
        AI_FACTGetInteger(o) == 1)
    {
        // A clock still at 0 would read as "not used".
        const float now = AI_TIMEGetTime();
        F(v, "mf_UsedTime") = now > 0.0f ? now : 1e-6f;
    }
}

// Control codes other than "go on" are passed up.
int32_t Passed(int32_t code)
{
    return code == KeepCode ? static_cast<int32_t>(AI_C_Code_CompiledEnd) : code;
}

// Here t is the fraction of the sequence done, not seconds: 0.3 falls at 0.75 s, 0.6 at 1.5 s and
// 1.0 at 2.5 s. This runs repeatedly, so the bits in mi_UseSteps keep the one-time actions from
// repeating; Setup clears them.
void UseTail(OBJ_tdst_GameObject* self, char* v, float t)
{
    OBJ_tdst_GameObject* burst = Copy(v, 4).Get();
    int32_t& steps = I(v, "mi_UseSteps");
    if (t < 0.3f)
    {
        if (!(steps & 1))
        {
            steps |= 1;
            for (uint32_t i = 1; i < 4; i++)
                Switch(Copy(v, i).Get(), false);
            if (burst)
                AI_OBJGeneratorSetFlags(burst, BurstHeld, 0);
        }
        return;
    }
    if (t < 0.6f)
    {
        Glow(v, 2, 20.0f);
        Glow(v, 1, 12.0f);
        return;
    }
    // The fade runs from 1 at t = 0.6 to 0 at t = 0.8, which is 2 seconds into the sequence. At t
    // = 0.7, e is 0.5, giving 64 and 100 as the last colour components and half the glow size.
    const float e = 1.0f - 5.0f * (t - 0.6f);
    if (e > 0.0f)
    {
        GlowColour(v, 0, AI_GROPackColor(176, 168, 146, static_cast<int32_t>(128.0f * e)));
        GlowColour(v, 2, AI_GROPackColor(176, 168, 146, static_cast<int32_t>(200.0f * e)));
        Glow(v, 0, GlowSize * e);
        Glow(v, 1, 12.0f * e);
    }
    else
    {
        GlowColour(v, 0, 0);
        GlowColour(v, 2, 0);
    }
    // This test comes after the glow fade so that a missing burst copy does not stop the glow from
    // fading.
    if (!burst)
        return;
    if (!(steps & 2))
    {
        steps |= 2;
        Switch(burst, false);
        // The unit axes give the burst the point's current hovering position but none of its
        // rotation or scale.
        MATH_tdst_Vector at, x = {1.0f, 0.0f, 0.0f}, y = {0.0f, 1.0f, 0.0f}, z = {0.0f, 0.0f, 1.0f};
        AI_OBJGetPos(self, &at);
        AI_OBJGeneratorSetMatrix(burst, &at, &x, &y, &z);
        AI_OBJGeneratorSetParam(burst, 32, 1.0f);
        AI_OBJGeneratorSetParam(burst, 33, 0.0f);
        AI_OBJGeneratorSetParam(burst, 34, 0.2f);
        AI_OBJGeneratorPlaceOnGeometry(burst);
    }
    // Grows from 0 at t = 0.6 towards 1.2 as the sequence ends, replacing the 0 written in the
    // one-time step.
    AI_OBJGeneratorSetParam(burst, 33, 3.0f * (t - 0.6f));
}
} // namespace

int32_t IO_UsePoint_Init()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Model.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    AI_MSGAddMessageBox(self);
    F(v, "mf_UsedTime") = 0.0f;
    // Cleared here so that Hover, Messages and Remove find empty slots if they run before the
    // effects exist, or for types that never create them.
    for (uint32_t i = 0; i < Use_C_Copies; i++)
        Copy(v, i) = nullptr;
    // A missing key does not stop the point from working, but SaveState and LoadState then return
    // early, so its use is not remembered.
    if (I(v, "mk_owner") == IO_C_NoOwnerKey)
        EmptyRoutine("IO_UsePoint_Init : owner key not set");
    return AI_C_Code_CompiledEnd;
}

int32_t IO_UsePoint_Setup()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Model.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    AI_OBJGetPos(self, &IO_V(v, UV("mv_HoverRest")));
    F(v, "mf_PulseFrom") = PulseLow;
    F(v, "mf_PulseTo") = PulseHigh;
    // Starting at the end of a pulse makes the first Hover call show the full 1.2, swap the two
    // limits and begin shrinking towards 0.8.
    F(v, "mf_PulseT") = 1.0f;
    I(v, "mi_UseSteps") = 0;
    const int32_t type = I(v, "mi_UseType");
    if (type == Use_C_TypeUsable)
    {
        SetUpEffects(self, v);
        I(v, "mi_TypeValue") = 1;
        I(v, "mi_SetupFlag") = 0;
        // Glow measures its ramp from this time, so it is set before the routine goes on track 2.
        F(v, "mf_GlowStart") = AI_TIMEGetTime();
        AI_AITrackSet(2, AI_pst_FunctionOfKey(Objects_C_Key_IO_UsePoint_Glow));
        return AI_C_Code_CompiledEnd;
    }
    if (type == 0)
    {
        EmptyRoutine("IO_UsePoint_Setup : type 0");
        I(v, "mi_TypeValue") = 50;
    }
    else if (type == 1)
        I(v, "mi_TypeValue") = -1;
    else if (type == 3)
    {
        I(v, "mi_TypeValue") = 1;
        I(v, "mi_SetupFlag") = 0;
    }
    AI_OBJSetExtFlagsA(self, ExtFlagAsleep, 0);
    AI_AITrackStop(2);
    return AI_C_Code_CompiledEnd;
}

int32_t IO_UsePoint_Start()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Model.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    // The stored state must be read first, since it decides between showing and registering the
    // point or keeping it hidden.
    LoadState(self);
    if (F(v, "mf_UsedTime") == 0.0f)
    {
        AI_OBJSetHidden(self, 0);
        // Only a manager in the world keeps a registry; its removal leaves
        // it again.
        if (OBJ_tdst_GameObject* manager = IO_pst_PresentManager())
            fn_RegisterObject(manager, IO_C_KindSaveObject, self);
    }
    else
    {
        AI_OBJSetHidden(self, 1);
        // Drops the Glow routine that Setup puts on this track, so Start has to run after Setup.
        AI_AITrackStop(2);
    }
    // Set for used points too, so they still answer save and destroy messages.
    AI_AITrackSet(0, AI_pst_FunctionOfKey(Objects_C_Key_IO_UsePoint_Messages));
    IO_ListenRemoval(self, AI_pst_FunctionOfKey(Objects_C_Key_IO_UsePoint_Remove));
    return AI_C_Code_CompiledEnd;
}

int32_t IO_UsePoint_Messages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Model.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    while (AI_MSGGetCount(self) > 0)
    {
        // Copied by value so that the handlers below do not depend on the queue's own storage
        // after the pop.
        const AI_tdst_Message m = *AI_MSGPop(self);
        if (m.i_Type == MsgDestroy)
        {
            I(v, "mi_Destroyed") = 1;
            Leave(self);
            const int32_t code = Passed(AI_OBJDestroy(self));
            if (code != AI_C_Code_CompiledEnd)
                return code;
        }
        else if (m.i_Type == 2 && m.i_Id == Use_C_IdUse)
        {
            // A repeated use message is skipped here; otherwise it would reset the clock and
            // restart a running sequence.
            if (F(v, "mf_UsedTime") != 0.0f || I(v, "mi_UseType") != Use_C_TypeUsable)
                continue;
            Leave(self);
            for (uint32_t i = 0; i < Use_C_Copies; i++)
                if (OBJ_tdst_GameObject* c = Copy(v, i).Get(); c && AI_OBJTestIdentityFlags(c, IdentityModifiers))
                    AI_MDFEnableByType(c, ModifierType, -1, 1);
            // The Use routine counts from this time. It takes over track 2 from Glow, so the
            // fade-in and the use sequence do not both drive the glow modifier.
            F(v, "mf_UsedTime") = AI_TIMEGetTime();
            AI_AITrackSet(2, AI_pst_FunctionOfKey(Objects_C_Key_IO_UsePoint_Use));
        }
        else if (m.i_Type == 2 && (m.i_Id == IdOn || m.i_Id == IdOff))
        {
            OBJ_tdst_GameObject* relay = AI_ActorCodeToObject(IO_O(v, UV("mo_RelayTarget")).Get());
            if (!relay)
                continue;
            IO_SendId(relay, self, m.i_Id, 0.0f);
            if (OBJ_tdst_GameObject* cameras = SCR_pst_ObjectOfKey(CamManagerKey))
                fn_OnZoneOn(cameras, relay, 0);
        }
        else if (m.i_Type == MsgSave && m.i_Id == SaveId)
            SaveState(self);
    }
    return AI_C_Code_CompiledEnd;
}

int32_t IO_UsePoint_Hover()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Model.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    const float dt = AI_TIMEGetObjectFrameTime();
    const float t = F(v, "mf_HoverTime") += dt;
    // A larger divisor means a smaller movement: 4 keeps each axis within 0.25 of the rest
    // position.
    const float divisor = F(v, "mf_HoverDivisor");
    // A divisor of 0 keeps the point at rest rather than at infinity.
    const float k = divisor != 0.0f ? 1.0f / divisor : 0.0f;
    const MATH_tdst_Vector& rest = IO_V(v, UV("mv_HoverRest"));
    // x and y trace a circle around the rest position in about 21 seconds, while z bobs in about
    // 12.6, so the path does not look like a simple loop.
    const MATH_tdst_Vector at = {rest.x + std::sin(0.3f * t) * k, rest.y + std::cos(0.3f * t) * k,
                                 rest.z + std::sin(0.5f * t) * k};
    float& pulse = F(v, "mf_PulseT");
    const float period = F(v, "mf_PulsePeriod");
    // With a period of 2 seconds, a 0.02-second frame adds 0.01. A period of zero or less finishes
    // the pulse on every call, so the scale jumps between its two limits.
    pulse = period > 0.0f ? std::fmin(pulse + dt / period, 1.0f) : 1.0f;
    const float c = pulse < 0.0f ? 0.0f : pulse;
    const float s = (1.0f - c) * F(v, "mf_PulseFrom") + c * F(v, "mf_PulseTo");
    // The swap follows the computation of s, so the frame that ends a pulse still shows the exact
    // target scale.
    if (pulse >= 1.0f)
    {
        const float from = F(v, "mf_PulseFrom");
        F(v, "mf_PulseFrom") = F(v, "mf_PulseTo");
        F(v, "mf_PulseTo") = from;
        pulse = 0.0f;
    }
    const MATH_tdst_Vector scale = {s, s, s};
    AI_OBJSetPos(self, &at);
    AI_OBJSetScale(self, &scale);
    for (uint32_t i = 0; i < Use_C_Copies; i++)
        if (OBJ_tdst_GameObject* c2 = Copy(v, i).Get())
        {
            AI_OBJSetPos(c2, &at);
            AI_OBJSetScale(c2, &scale);
        }
    return AI_C_Code_CompiledEnd;
}

int32_t IO_UsePoint_Glow()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Model.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    const float now = AI_TIMEGetTime();
    if (I(v, "mi_UseType") == Use_C_TypeUsable)
    {
        // Halfway, 1.5 seconds after the start, t is 0.5 and each value below is at half its final
        // strength.
        const float t = std::fmin((now - F(v, "mf_GlowStart")) / GlowSeconds, 1.0f);
        Glow(v, 0, GlowSize * t);
        Glow(v, 3, 0.2f * t);
        Glow(v, 4, 0.1f * t);
        GlowColour(v, 0, AI_GROPackColor(176, 168, 146, static_cast<int32_t>(128.0f * t)));
        GlowColour(v, 2, AI_GROPackColor(176, 169, 146, static_cast<int32_t>(100.0f * t)));
        // The exact comparison works because fmin returns the 1.0 limit itself once the time is
        // up.
        if (t == 1.0f)
            AI_AITrackStop(2);
        return AI_C_Code_CompiledEnd;
    }
    if (now - F(v, "mf_GlowStart") < LayerStep)
        return AI_C_Code_CompiledEnd;
    int32_t& layer = I(v, "mi_LayerIndex");
    // The old layer is disabled before the index moves on, since the index is the only record of
    // which one was enabled.
    AI_GROEnableMaterialLayer(self, 0, layer, 0);
    F(v, "mf_GlowStart") = now;
    layer = (layer + 1) % Layers;
    // The remainder keeps the sign of a negative index: -3 becomes -2, which is then forced to 0.
    layer = layer < 0 ? 0 : layer;
    AI_GROEnableMaterialLayer(self, 0, layer, 1);
    return AI_C_Code_CompiledEnd;
}

int32_t IO_UsePoint_Use()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Model.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    // Scales seconds to a fraction: 1 second after use gives 0.4, and 2.5 seconds reach 1.0 and
    // end the sequence.
    const float t = (AI_TIMEGetTime() - F(v, "mf_UsedTime")) * UseRate;
    if (t < 1.0f)
    {
        UseTail(self, v, t);
        return AI_C_Code_CompiledEnd;
    }
    AI_OBJSetHidden(self, 1);
    Leave(self);
    if (OBJ_tdst_GameObject* notify = AI_ActorCodeToObject(IO_O(v, UV("mo_UseNotify")).Get()))
        IO_SendId(notify, self, Use_C_IdUsed, 0.0f);
    // The same variable now times the wait in Expire. It has to stay nonzero, because SaveState
    // reads that as used.
    F(v, "mf_UsedTime") = AI_TIMEGetTime();
    AI_AITrackSet(2, AI_pst_FunctionOfKey(Objects_C_Key_IO_UsePoint_Expire));
    return AI_C_Code_CompiledEnd;
}

int32_t IO_UsePoint_Expire()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Model.Vars(self);
    if (!v || AI_TIMEGetTime() - F(v, "mf_UsedTime") < ExpireSeconds)
        return AI_C_Code_CompiledEnd;
    const int32_t code = AI_AIExecute(AI_pst_FunctionOfKey(Objects_C_Key_IO_UsePoint_Remove));
    // Both codes count as a finished removal. Any other is handed up with track 2 left running.
    if (code != AI_C_Code_CompiledEnd && code != KeepCode)
        return code;
    AI_AITrackStop(2);
    return AI_C_Code_CompiledEnd;
}

// Reached from Expire and also as the removal listener set in Start, so it can run twice for one
// point; the second pass finds the slots already empty.
int32_t IO_UsePoint_Remove()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Model.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    SaveState(self);
    Leave(self);
    for (uint32_t i = 0; i < Use_C_Copies; i++)
    {
        OBJ_tdst_GameObject* c = Copy(v, i).Get();
        // The slot is emptied before the copy is destroyed, so no pointer to a destroyed copy
        // remains. If a code ends the loop early, the later slots still hold their copies for
        // another call.
        Copy(v, i) = nullptr;
        if (!c)
            continue;
        const int32_t code = Passed(AI_OBJDestroy(c));
        if (code != AI_C_Code_CompiledEnd)
            return code;
    }
    return AI_C_Code_CompiledEnd;
}

int32_t IO_UsePoint_SaveEntry()
{
    SaveState(AI_gpst_CurrentGameObject);
    return AI_C_Code_CompiledEnd;
}

// Despite its name, this yields the use type as a float. An object without these variables gives
// 0, which a caller cannot tell apart from type 0.
void fn_fGetObjectIndex(OBJ_tdst_GameObject* object, float* out)
{
    SCR_tdst_ProcGuard guard(object);
    char* v = guard ? Model.Vars(guard.pst_Object) : nullptr;
    if (out)
        *out = v ? static_cast<float>(I(v, "mi_UseType")) : 0.0f;
}
