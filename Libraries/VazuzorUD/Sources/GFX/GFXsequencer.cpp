// Screen-effect sequencer (type 26): drives the driver's full-screen effects
// through a fade in, a hold, a fade out and a short pulse. Scripts choose a
// mode and send commands through the integer parameters.
#include <cmath>

#include "DISplay/DRVservices.h"
#include "GFXprivate.h"

namespace
{
// The driver slots the sequencer drives.
constexpr ScreenEffectId GFX_C_SlotFade = 1;
constexpr ScreenEffectId GFX_C_SlotGlowFade = 5;
constexpr ScreenEffectId GFX_C_SlotBlur = 17;
constexpr ScreenEffectId GFX_C_SlotRadial = 21;
constexpr ScreenEffectId GFX_C_SlotSwirl = 24;

enum : uint32_t
{
    GFX_C_PhaseIn = 0,
    GFX_C_PhaseHold = 1,
    GFX_C_PhaseOut = 2,
    GFX_C_PhasePulse = 3,
};

constexpr uint32_t GFX_C_SeqFlash = 1;
constexpr uint32_t GFX_C_SeqKick = 2;

// The state of one running effect. A phase with its own clock drives the fades, while the flash
// runs on a flag and a separate clock, so it can overlap any phase of mode 2.
struct GFX_tdst_Sequencer
{
    float f_Value;
    // Works as a one-shot: SFX_Draw copies it and sets it back to 0, so a command acts once and 0
    // means none is waiting.
    int32_t l_Command;
    int32_t l_Mode;
    // Last strengths written to the blur (A) and radial (B) slots. The in and hold phases refresh
    // both, and the out phase scales them down from whatever value they had reached.
    float f_LevelA;
    float f_LevelB;
    float f_Angle;
    float f_Time;
    uint32_t ul_Phase;
    uint32_t ul_Flags;
    float f_FlashTime;
    float f_KickTime;
};

// Phase and clock must change together, because every phase computes its levels from the time
// since it began. A stale clock would make a new fade start late in its ramp or end at once.
void GFX_SeqPhase(GFX_tdst_Sequencer* s, uint32_t phase)
{
    s->ul_Phase = phase;
    s->f_Time = 0.0f;
}

void GFX_SeqSet(ScreenEffectId slot, int32_t param, float value)
{
    PCAfterEffectsMgr::SetParam(slot, param, value);
}

// The rise and fall of a pulse of 0.3 s.
float GFX_SeqPulse(float t)
{
    // A raised cosine: t = 0 gives 0, t = 0.15 gives the peak of 1 and t = 0.3 gives 0 again. The
    // clamp below keeps the result from going negative.
    const float c = (1.0f - std::cos(t * GFX_C_TwoPi / 0.3f)) * 0.5f;
    return c > 0.0f ? c : 0.0f;
}

// Enables the blur slot and writes a known base state. Parameter 5, the strength the phases
// animate, goes to 0 here, so callers must write their own level after this call, not before it.
void SFX_ResetBlur()
{
    PCAfterEffectsMgr::Enable(GFX_C_SlotBlur, true);
    GFX_SeqSet(GFX_C_SlotBlur, 0, 10.0f);
    for (int32_t i = 1; i <= 5; i++)
        GFX_SeqSet(GFX_C_SlotBlur, i, 0.0f);
    GFX_SeqSet(GFX_C_SlotBlur, 6, 0.5f);
    GFX_SeqSet(GFX_C_SlotBlur, 7, 1.0f);
    GFX_SeqSet(GFX_C_SlotBlur, 9, 255.0f);
}

// Commands 1, 2 and 5 start the fade in, the fade out and the pulse in all three modes. Commands 3
// and 4 act only in mode 2, and other values change nothing.
void GFX_SeqCommand(GFX_tdst_Sequencer* s, int32_t command)
{
    switch (s->l_Mode)
    {
    case 0:
        if (command == 1)
        {
            SFX_ResetBlur();
            GFX_SeqSet(GFX_C_SlotSwirl, 5, 0.0f);
            GFX_SeqPhase(s, GFX_C_PhaseIn);
        }
        else if (command == 2)
            GFX_SeqPhase(s, GFX_C_PhaseOut);
        else if (command == 5)
        {
            SFX_ResetBlur();
            GFX_SeqPhase(s, GFX_C_PhasePulse);
        }
        break;
    case 1:
        if (command == 1)
        {
            PCAfterEffectsMgr::Enable(GFX_C_SlotFade, true);
            GFX_SeqPhase(s, GFX_C_PhaseIn);
        }
        else if (command == 2)
            GFX_SeqPhase(s, GFX_C_PhaseOut);
        else if (command == 5)
        {
            SFX_ResetBlur();
            // Mode 1 has no pulse of its own, so the effect turns into mode 0 for good. SFX_Draw
            // picks the update by mode after this call, so the blur pulse starts in the same
            // frame.
            s->l_Mode = 0;
            GFX_SeqPhase(s, GFX_C_PhasePulse);
        }
        break;
    case 2:
        if (command == 1 || command == 5)
        {
            PCAfterEffectsMgr::Enable(GFX_C_SlotGlowFade, true);
            GFX_SeqPhase(s, command == 1 ? GFX_C_PhaseIn : GFX_C_PhasePulse);
        }
        else if (command == 2)
            GFX_SeqPhase(s, GFX_C_PhaseOut);
        else if (command == 3 && !(s->ul_Flags & GFX_C_SeqFlash))
        {
            s->ul_Flags |= GFX_C_SeqFlash;
            s->f_FlashTime = 0.0f;
        }
        else if (command == 4 && !(s->ul_Flags & GFX_C_SeqKick))
        {
            s->ul_Flags |= GFX_C_SeqKick;
            s->f_KickTime = 0.0f;
        }
        break;
    default:
        break;
    }
}

// Mode 0: blur, radial blur and swirl together. False when it has ended.
bool GFX_SeqBlur(GFX_tdst_Sequencer* s)
{
    // A script value of 0.5 is neutral. A value of 1 gives v = 0.5, which adds 0.015 to the blur
    // level and 7.5 to the radial level.
    const float v = s->f_Value - 0.5f, t = s->f_Time;
    switch (s->ul_Phase)
    {
    case GFX_C_PhasePulse:
    {
        if (t > 0.3f)
        {
            PCAfterEffectsMgr::Enable(GFX_C_SlotBlur, false);
            return false;
        }
        const float c = GFX_SeqPulse(t);
        GFX_SeqSet(GFX_C_SlotBlur, 5, c * 0.3f);
        GFX_SeqSet(GFX_C_SlotBlur, 9, c * 200.0f);
        return true;
    }
    case GFX_C_PhaseIn:
    {
        const int32_t n = static_cast<int32_t>(PCAfterEffectsMgr::GetParam(GFX_C_SlotRadial, 7));
        if (n != 0)
        {
            // The radial blur is still winding down from a kick: wait.
            GFX_SeqSet(GFX_C_SlotRadial, 8, static_cast<float>(n - 1));
            if (n == 1)
            {
                GFX_SeqSet(GFX_C_SlotRadial, 5, 0.0f);
                // Time kept running during the wait, so it restarts here; otherwise the ramp below
                // would begin partway or be skipped.
                s->f_Time = 0.0f;
            }
            return true;
        }
        if (t < 0.4f)
        {
            SFX_ResetBlur();
            GFX_SeqSet(GFX_C_SlotRadial, 0, 0.0f);
            // The ramps end where the hold begins: at t = 0.4 they reach 0.3 and 45 plus the
            // offsets from v, and the angle reaches 180. The hold's sines start near zero, so
            // there is no visible jump. Change these constants together.
            s->f_LevelA = v * 0.03f + t * 0.75f;
            s->f_LevelB = v * 15.0f + t * 112.5f;
            GFX_SeqSet(GFX_C_SlotBlur, 5, s->f_LevelA);
            GFX_SeqSet(GFX_C_SlotRadial, 5, s->f_LevelB);
            s->f_Angle = t * 450.0f;
        }
        else
        {
            GFX_SeqPhase(s, GFX_C_PhaseHold);
            s->f_Angle = 180.0f;
        }
        GFX_SeqSet(GFX_C_SlotSwirl, 3, 351.8592f);
        GFX_SeqSet(GFX_C_SlotSwirl, 5, s->f_Angle);
        return true;
    }
    case GFX_C_PhaseHold:
        SFX_ResetBlur();
        // In this phase the angle goes to swirl parameter 7, and parameter 5 stays at the 180 left
        // by the fade in, from which the fade out starts.
        s->f_Angle = std::sin(t * 0.25f) * 6.2832f;
        s->f_LevelA = v * 0.03f + std::sin(t * 5.0f) * 0.15f + 0.3f;
        s->f_LevelB = v * 15.0f + std::sin(t * 3.0f) * 10.0f + 45.0f;
        GFX_SeqSet(GFX_C_SlotBlur, 5, s->f_LevelA);
        GFX_SeqSet(GFX_C_SlotRadial, 5, s->f_LevelB);
        GFX_SeqSet(GFX_C_SlotSwirl, 7, s->f_Angle);
        return true;
    case GFX_C_PhaseOut:
    {
        SFX_ResetBlur();
        // Falls from 1 to 0 in 0.4 s; at t = 0.2 half of each stored level is left.
        const float k = 1.0f - t * 2.5f;
        if (k * s->f_LevelB <= 0.0f || t > 0.4f)
        {
            GFX_SeqSet(GFX_C_SlotRadial, 0, 1.0f);
            GFX_SeqSet(GFX_C_SlotRadial, 5, 128.0f);
            // This must follow SFX_ResetBlur above, which turns the blur slot on again every frame
            // of this phase.
            PCAfterEffectsMgr::Enable(GFX_C_SlotBlur, false);
            PCAfterEffectsMgr::Enable(GFX_C_SlotSwirl, false);
            const int32_t n = static_cast<int32_t>(PCAfterEffectsMgr::GetParam(GFX_C_SlotRadial, 7));
            // The effect ends only once the count reads 4. Until then each draw writes one step
            // more and returns true; the clock keeps growing, so later frames come back to this
            // branch.
            if (n == 4)
                return false;
            GFX_SeqSet(GFX_C_SlotRadial, 8, static_cast<float>(n + 1));
            return true;
        }
        GFX_SeqSet(GFX_C_SlotBlur, 5, k * s->f_LevelA);
        GFX_SeqSet(GFX_C_SlotRadial, 5, k * s->f_LevelB);
        GFX_SeqSet(GFX_C_SlotSwirl, 5, k * 180.0f);
        return true;
    }
    default:
        return true;
    }
}

// Mode 1: a fade of slot 1 up to 0.7 with ramps of 0.4 s.
bool GFX_SeqFade(GFX_tdst_Sequencer* s)
{
    const float t = s->f_Time;
    if (s->ul_Phase == GFX_C_PhaseIn)
    {
        // The ramp is linear: t = 0.2 gives r = 0.5 and a level of 0.35.
        const float r = t / 0.4f;
        if (r < 1.0f)
            GFX_SeqSet(GFX_C_SlotFade, 0, r * 0.7f);
        else
        {
            GFX_SeqSet(GFX_C_SlotFade, 0, 0.7f);
            GFX_SeqPhase(s, GFX_C_PhaseHold);
        }
    }
    else if (s->ul_Phase == GFX_C_PhaseOut)
    {
        const float r = 1.0f - t / 0.4f;
        // Written as a negated test so that a NaN also ends the fade.
        if (!(r > 0.0f))
        {
            PCAfterEffectsMgr::Enable(GFX_C_SlotFade, false);
            return false;
        }
        GFX_SeqSet(GFX_C_SlotFade, 0, r * 0.7f);
    }
    return true;
}

// Mode 2: slot 5 at a base level of 0.1, with a flash and a one-frame kick.
bool GFX_SeqGlow(GFX_tdst_Sequencer* s)
{
    float b = 0.0f;
    if (s->ul_Flags & GFX_C_SeqFlash)
    {
        // A triangle added to the base level: 0.6 at 0.15 s, 0.3 at 0.225 s and 0 at 0.3 s. Over
        // the hold's 0.1 it peaks at 0.7. Past 0.3 s the flag is cleared and b stays 0.
        const float f = s->f_FlashTime;
        if (f < 0.15f)
            b = f / 0.15f * 0.6f;
        else if (f > 0.3f)
            s->ul_Flags &= ~GFX_C_SeqFlash;
        else
            b = (2.0f - f / 0.15f) * 0.6f;
        s->f_FlashTime += GFX_FrameTime();
    }
    if (s->ul_Flags & GFX_C_SeqKick)
    {
        GFX_SeqSet(GFX_C_SlotRadial, 0, 0.0f);
        GFX_SeqSet(GFX_C_SlotRadial, 7, 2.0f);
        // Clearing the flag here limits the kick to one draw; the next one takes the other branch
        // and writes 1 and 4 back.
        s->ul_Flags &= ~GFX_C_SeqKick;
    }
    else
    {
        GFX_SeqSet(GFX_C_SlotRadial, 0, 1.0f);
        GFX_SeqSet(GFX_C_SlotRadial, 7, 4.0f);
    }
    const float t = s->f_Time;
    switch (s->ul_Phase)
    {
    case GFX_C_PhasePulse:
        if (t > 0.3f)
        {
            PCAfterEffectsMgr::Enable(GFX_C_SlotGlowFade, false);
            return false;
        }
        // The pulse leaves out b, so a flash running at the same time does not show in this phase.
        GFX_SeqSet(GFX_C_SlotGlowFade, 0, 0.1f * GFX_SeqPulse(t));
        return true;
    case GFX_C_PhaseIn:
    {
        const float r = t / 0.4f;
        if (r < 1.0f)
            GFX_SeqSet(GFX_C_SlotGlowFade, 0, r * 0.1f + b);
        else
        {
            GFX_SeqSet(GFX_C_SlotGlowFade, 0, b + 0.1f);
            GFX_SeqPhase(s, GFX_C_PhaseHold);
        }
        return true;
    }
    case GFX_C_PhaseHold:
        GFX_SeqSet(GFX_C_SlotGlowFade, 0, b + 0.1f);
        return true;
    case GFX_C_PhaseOut:
    {
        const float r = 1.0f - t / 0.4f;
        if (!(r > 0.0f))
        {
            PCAfterEffectsMgr::Enable(GFX_C_SlotGlowFade, false);
            return false;
        }
        GFX_SeqSet(GFX_C_SlotGlowFade, 0, r * 0.1f + b);
        return true;
    }
    default:
        return true;
    }
}

void* SFX_Create(OBJ_tdst_GameObject*)
{
    return GFX_New<GFX_tdst_Sequencer>();
}

int32_t SFX_Draw(GFX_tdst_Effect* e)
{
    auto* s = static_cast<GFX_tdst_Sequencer*>(e->p_Data.Get());
    const int32_t command = s->l_Command;
    // Cleared before the command runs, so it is not repeated on the next frame.
    s->l_Command = 0;
    if (command)
        GFX_SeqCommand(s, command);
    bool goesOn = true;
    switch (s->l_Mode)
    {
    case 0:
        goesOn = GFX_SeqBlur(s);
        break;
    case 1:
        goesOn = GFX_SeqFade(s);
        break;
    case 2:
        goesOn = GFX_SeqGlow(s);
        break;
    default:
        break;
    }
    // Advanced after the update, so a phase started by a command is first drawn at t = 0, while
    // one started inside an update is first drawn one frame time in.
    s->f_Time += GFX_FrameTime();
    return goesOn ? 1 : 0;
}

// Undoes the slots of the current mode without looking at the phase, so it also covers an effect
// stopped in the middle of a fade. For mode 0 the radial values 1 and 128 match those written at
// the end of the fade out.
void SFX_Destroy(GFX_tdst_Effect* e)
{
    const auto* s = static_cast<const GFX_tdst_Sequencer*>(e->p_Data.Get());
    switch (s->l_Mode)
    {
    case 0:
        PCAfterEffectsMgr::Enable(GFX_C_SlotSwirl, false);
        PCAfterEffectsMgr::Enable(GFX_C_SlotBlur, false);
        GFX_SeqSet(GFX_C_SlotRadial, 0, 1.0f);
        GFX_SeqSet(GFX_C_SlotRadial, 5, 128.0f);
        GFX_SeqSet(GFX_C_SlotRadial, 8, 4.0f);
        break;
    case 1:
        PCAfterEffectsMgr::Enable(GFX_C_SlotFade, false);
        break;
    case 2:
        PCAfterEffectsMgr::Enable(GFX_C_SlotGlowFade, false);
        break;
    default:
        break;
    }
}

constexpr uint16_t kSequencerFloat[1] = {GFX_FIELD(GFX_tdst_Sequencer, f_Value)};
// The order sets the parameter index, command first and mode second, and the counts in the type
// table below must match the array sizes.
constexpr uint16_t kSequencerInt[2] = {GFX_FIELD(GFX_tdst_Sequencer, l_Command), GFX_FIELD(GFX_tdst_Sequencer, l_Mode)};
} // namespace

const GFX_tdst_Type GFX_gst_SequencerType = {
    SFX_Create,
    SFX_Draw,
    SFX_Destroy,
    nullptr,
    nullptr,
    nullptr,
    {{26000, 1, kSequencerFloat}, {26100, 2, kSequencerInt}, {}, {}},
};
