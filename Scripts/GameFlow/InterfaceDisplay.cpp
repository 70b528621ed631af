// The elements of the heads-up display: their creation, their drawing from
// the manager's copies of the hero's counters, and the animations and
// sounds a counter change starts.
#include "AIfunctions_gfx.h"
#include "AIfunctions_snd.h"
#include "AIfunctions_vcr.h"
#include "AItime.h"
#include "GFX.h"
#include "GFXoverlay.h"
#include "GameInterface.h"
#include "InterfacePrivate.h"

namespace
{
constexpr float CellX = 0.005f;
constexpr float CellW = 0.0533336f;
constexpr float CellH = 0.04375f;
// The step column starts at 0.0533336 while the tank cells run from 0.005 to 0.0583336, so the two
// columns share a band 0.005 wide.
constexpr float StepX = 0.0533336f;
constexpr float StepW = 0.0175f;

// The three parts of a column's strip: first, middle and last cell.
constexpr float StripFirst[2] = {0.015625f, 0.34375f};
// Each part is 0.328125 wide and starts where the previous one ends, so neighbouring cells join
// into one unbroken strip.
constexpr float StripMiddle[2] = {0.34375f, 0.671875f};
constexpr float StripLast[2] = {0.671875f, 1.0f};

int32_t Overlay(char* v)
{
    // Valid only after Interface_CreateDisplay has stored the id, so that must run before any of
    // the drawing calls.
    return IF_INT(v, "mi_OverlayId");
}

void SetFlags(OBJ_tdst_GameObject* m, char* v, int32_t slot, uint32_t set, uint32_t clear)
{
    GFX_OverlaySetCompFlags(m, Overlay(v), slot, set, clear);
}

void SetStrip(OBJ_tdst_GameObject* m, char* v, int32_t slot, const float (&strip)[2])
{
    // The strip gives the first and third parameters, while the second and fourth stay at the full
    // 0 to 1.
    GFX_OverlaySetCompParams4(m, Overlay(v), slot, strip[0], 0.0f, strip[1], 1.0f);
}

// A component's value moved toward the target: at once, or by the step.
void ApproachValue(OBJ_tdst_GameObject* m, char* v, int32_t slot, float target, bool immediate, float step)
{
    // The component's own value serves as the animation state, so no separate copy of the shown
    // value is kept.
    const float current = GFX_OverlayGetCompValue(m, Overlay(v), slot);
    GFX_OverlaySetCompValue(m, Overlay(v), slot, immediate ? target : Interface_f_Approach(current, target, step));
}

void PlayOnGroup(OBJ_tdst_GameObject* m, uint32_t event)
{
    AI_SNDPlay(m, Interface_C_SoundGroup, event);
}

// Restarts the cells of a column from the new count down to the old one;
// flag bits set or cleared on each. Never past the tenth cell.
void RestartCells(OBJ_tdst_GameObject* m, char* v, int32_t first, int32_t from, int32_t downTo, uint32_t set,
                  uint32_t clear)
{
    // The count is one past the last cell, so callers pass the new count minus one and the old
    // count. Going from 3 to 5 gives from 4 and downTo 3, which restarts cells 4 and 3. An
    // unchanged or lower count restarts nothing.
    for (int32_t i = from; i >= downTo && i >= 0 && i < Interface_C_Cells; i--)
    {
        Interface_Restart(m, v, first + i);
        if (set || clear)
            SetFlags(m, v, first + i, set, clear);
    }
}
} // namespace

float Interface_f_Approach(float current, float target, float step)
{
    // Lands exactly on the target once it is within one step, which prevents swinging around it.
    // With step 0.05, 0.5 moves to 0.55 for target 1.0, but straight to 0.53 for target 0.53.
    if (current < target - step)
        return current + step;
    if (current > target + step)
        return current - step;
    return target;
}

void fn_fApproachValue(OBJ_tdst_GameObject* manager, float* out, float current, float target, float step)
{
    // Script entry to the same calculation. The guard is set up for the manager before the result
    // is written, and a null out is accepted.
    SCR_tdst_ProcGuard guard(manager);
    if (out)
        *out = Interface_f_Approach(current, target, step);
}

void Interface_SetDrawn(OBJ_tdst_GameObject* m, char* v, int32_t slot, bool drawn)
{
    // Exactly one of the two masks holds the drawn bit, so the call either sets it or clears it.
    SetFlags(m, v, slot, drawn ? GFX_C_Comp_Drawn : 0, drawn ? 0 : GFX_C_Comp_Drawn);
}

void Interface_Restart(OBJ_tdst_GameObject* m, char* v, int32_t slot)
{
    GFX_OverlayResetCompState(m, Overlay(v), slot);
}

float Interface_f_RewindGauge(char* v)
{
    // The source of the fill depends on the mode: the hero's count of tenths for 1 and 2, elapsed
    // time for 3, and the recorder's fill ratio for the rest.
    switch (IF_INT(v, "mi_GaugeMode"))
    {
    case 1:
    case 2:
        return IF_HERO_FLOAT("mf_GaugeTenths") * 0.1f;
    case 3:
    {
        // Fills over 15 seconds from the stored start. With start 100 and time 107.5 the result is
        // 0.5, and the clamp keeps it within 0 to 1 before the start and after the end.
        const float f = (AI_TIMEGetTime() - static_cast<float>(IF_HERO_INT("mi_GaugeStartSeconds"))) / 15.0f;
        return f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
    }
    default:
        return AI_VCRGetFillRatio();
    }
}

void Interface_CreateDisplay(OBJ_tdst_GameObject* m, char* v)
{
    const int32_t id = AI_GFXCreateWithId(m, GFX_C_Overlay, Interface_C_OverlayEffect);
    // Stored at once because Overlay() reads it for the later drawing, flag and restart calls.
    IF_INT(v, "mi_OverlayId") = id;
    AI_GFXSetFloatParam(m, id, 24000, 1.4f);
    AI_GFXSetFloatParam(m, id, 24001, 0.0f);
    const MATH_tdst_Vector position = {0.015625f, 0.02083f, 80.0f};
    // The vector is written through the effect's list, so it is skipped when no list is found for
    // the id.
    if (GFX_tdst_List* list = AI_GFXListOf(id))
        GFX_SetVectorParam(list, id, 24200, &position);
    AI_GFXSetFlag(m, id, 8, 1);

    GFX_OverlayCreateBarComp(m, id, Interface_C_LifeBar, 1, 0.0f, 0.0f, 0.106667f, 0.066667f, 0, 1);
    GFX_OverlaySetCompBytes(m, id, Interface_C_LifeBar, 30, 255, 2);
    GFX_OverlayCreateShapeComp(m, id, Interface_C_RewindGauge, 0, 0.0453336f, 0.062f, 0.0533336f, 0.066667f, 3, -1);
    GFX_OverlaySetCompBytes(m, id, Interface_C_RewindGauge, 255, 255, 4);
    GFX_OverlayCreateImageComp(m, id, Interface_C_RewindImage, 16, CellX, 0.075f, CellW, 0.066667f, 5, -1);
    GFX_OverlayCreateImageComp(m, id, Interface_C_Indicator, 16, CellX, 0.185417f, CellW, CellH, 9, -1);
    // Covers the middle and last parts of the strip, 0.34375 to 1.0, and leaves out the first.
    GFX_OverlaySetCompParams4(m, id, Interface_C_Indicator, 0.34375f, 0.0f, 1.0f, 1.0f);
    GFX_OverlayCreateStepComp(m, id, Interface_C_StepCounter, 0, StepX, 0.185417f, StepW, CellH, 10, -1);
    GFX_OverlayCreateStepComp(m, id, Interface_C_HalfStep, 0, StepX, 0.185417f, StepW, CellH, 26, -1);
    GFX_OverlaySetCompBytes(m, id, Interface_C_HalfStep, 255, 255, 27);
    // All ten cells of each column are created here once. Later calls only show, hide or fill
    // them, so a change of count creates nothing.
    for (int32_t i = 0; i < Interface_C_Cells; i++)
    {
        const float y = Interface_f_Row(static_cast<float>(i));
        // Frame and fill share the same rectangle, so the fill lies exactly on its frame.
        GFX_OverlayCreateImageComp(m, id, Interface_C_TankFrames + i, 16, CellX, y, CellW, CellH, 6, -1);
        GFX_OverlayCreateImageComp(m, id, Interface_C_TankFills + i, 16, CellX, y, CellW, CellH, -1, 7);
        GFX_OverlayCreateStepComp(m, id, Interface_C_StepCells + i, 0, StepX, y, StepW, CellH, 10, 26);
        GFX_OverlaySetCompBytes(m, id, Interface_C_StepCells + i, 32, 255, 27);
    }

    const int32_t gauge = AI_GFXCreateWithId(m, GFX_C_Panel, Interface_C_CompanionGauge);
    // fn_DrawLifeBar needs this id to reach the gauge, which is a separate effect and not a
    // component of the overlay.
    IF_INT(v, "mi_CompanionGaugeId") = gauge;
    AI_GFXSetIntParam(m, gauge, 23100, 28);
    AI_GFXSetFloatParam(m, gauge, 23000, 0.875f);
    AI_GFXSetFloatParam(m, gauge, 23001, 0.075f);
    AI_GFXSetIntParam(m, gauge, 23101, 29);
    AI_GFXSetFloatParam(m, gauge, 23002, 0.05f);
    AI_GFXSetFloatParam(m, gauge, 23003, 0.266667f);
    // Flag 0 starts cleared. fn_DrawLifeBar sets it once the manager has a companion, after
    // writing the gauge's value.
    AI_GFXSetFlag(m, gauge, 0, 0);
    AI_GFXSetFloatParam(m, gauge, 23005, 0.0f);
}

void fn_UpdateHudGauges(OBJ_tdst_GameObject* manager, int32_t kind)
{
    // The hero's variables hold the new counts and the manager's copies the old ones. Call this
    // before the copies are refreshed, or the difference is gone and no cell restarts.
    Interface_OnManager(manager,
                        [&](OBJ_tdst_GameObject* m, char* v)
                        {
                            switch (kind)
                            {
                            case 0:
                                PlayOnGroup(m, Interface_C_SndSecondLifeRose);
                                break;
                            case 1:
                                Interface_Restart(m, v, Interface_C_Indicator);
                                break;
                            case 2:
                                // With 5 tanks on the hero and 3 in the copy, frames 4 and 3
                                // restart, which are the two new ones.
                                RestartCells(m, v, Interface_C_TankFrames, IF_HERO_INT("mi_PowerTanks") - 1,
                                             IF_INT(v, "mi_TankCount"), 0, 0);
                                break;
                            case 4:
                                PlayOnGroup(m, Interface_C_SndTanksRose);
                                // The charges restart tank frames too, from the new number of
                                // charges down to the old number of full tanks.
                                RestartCells(m, v, Interface_C_TankFrames, IF_HERO_INT("mi_RewindCharges") - 1,
                                             IF_INT(v, "mi_FullTanks"), 0, 0);
                                break;
                            case 5:
                                Interface_Restart(m, v, Interface_C_StepCounter);
                                break;
                            case 6:
                                // The hero's maximum is in units and the copied capacity in cells
                                // of two units. A maximum of 12 with a copy of 4 restarts cells 5
                                // and 4, and sets their flash.
                                RestartCells(m, v, Interface_C_StepCells, IF_HERO_INT("mi_PowerUnitsMax") / 2 - 1,
                                             IF_INT(v, "mi_StepCapacity"), GFX_C_Comp_Flash, 0);
                                break;
                            case 8:
                            {
                                const int32_t steps = IF_HERO_INT("mi_PowerUnits");
                                PlayOnGroup(m, steps < 2 * IF_HERO_INT("mi_PowerUnitsMax") ? Interface_C_SndStepsRose
                                                                                           : Interface_C_SndStepsFull);
                                const int32_t copy = IF_INT(v, "mi_Steps");
                                // Two steps fill one cell. Going from 4 to 7 steps restarts cell
                                // 2, the one just completed, and clears the flash that a capacity
                                // change may have set on it.
                                RestartCells(m, v, Interface_C_StepCells, steps / 2 - 1, copy / 2, 0, GFX_C_Comp_Flash);
                                // An odd new count ends in a half-filled cell, which has its own
                                // component. It restarts only on a rise, so 7 after 4 restarts it
                                // and 5 after 6 does not.
                                if (steps > copy && steps % 2 != 0)
                                    Interface_Restart(m, v, Interface_C_HalfStep);
                                break;
                            }
                            default:
                                break;
                            }
                        });
}

void fn_DrawLifeBar(OBJ_tdst_GameObject* manager, int32_t immediate)
{
    Interface_OnManager(manager,
                        [&](OBJ_tdst_GameObject* m, char* v)
                        {
                            const int32_t id = Overlay(v);
                            const float step = IF_FLOAT(v, "mf_FrameTime");
                            int32_t life = IF_INT(v, "mi_Life");
                            // Keeps a sliver of the bar visible while any life is left: 2 is drawn
                            // as 0.04, the same as 4. Zero stays empty.
                            if (life >= 1 && life <= 3)
                                life = 4;
                            float fill = static_cast<float>(life) / 100.0f;
                            float second = static_cast<float>(IF_INT(v, "mi_SecondLife")) / 100.0f;
                            if (!immediate)
                            {
                                const float value = GFX_OverlayGetCompValue(m, id, Interface_C_LifeBar);
                                // Compares the target with the value now shown, so the restart
                                // repeats on each animated call until the bar arrives.
                                // Interface_f_Approach returns the target itself at the end, which
                                // lets this exact comparison settle.
                                if (fill != value)
                                {
                                    Interface_Restart(m, v, Interface_C_LifeBar);
                                    // The shine goes with a rising bar only, and a fall clears it.
                                    if (fill > value)
                                        SetFlags(m, v, Interface_C_LifeBar, GFX_C_Comp_Shine, 0);
                                    else
                                        SetFlags(m, v, Interface_C_LifeBar, 0, GFX_C_Comp_Shine);
                                }
                                fill = Interface_f_Approach(value, fill, step);
                                const float param = GFX_OverlayGetCompParam(m, id, Interface_C_LifeBar);
                                // The second life is kept in the component's parameter and the
                                // first in its value, so the two move independently. When they are
                                // equal, neither branch runs and the flash stays as it was.
                                if (second > param)
                                {
                                    Interface_Restart(m, v, Interface_C_LifeBar);
                                    SetFlags(m, v, Interface_C_LifeBar, GFX_C_Comp_Flash, 0);
                                }
                                else if (second < param)
                                    SetFlags(m, v, Interface_C_LifeBar, 0, GFX_C_Comp_Flash);
                                second = Interface_f_Approach(param, second, step);
                            }
                            // An immediate call arrives here with both targets untouched, so the
                            // bar jumps without a restart or a change of flags.
                            GFX_OverlaySetCompValue(m, id, Interface_C_LifeBar, fill);
                            GFX_OverlaySetCompParam(m, id, Interface_C_LifeBar, second);

                            // Leaves before the companion's gauge is touched. Anything added for
                            // the life bar must go above this test.
                            if (!IF_OBJ(v, "mo_Companion"))
                                return;
                            const int32_t gauge = IF_INT(v, "mi_CompanionGaugeId");
                            // Six counts fill the gauge, so a count of 3 aims at 0.5.
                            const float target = static_cast<float>(IF_INT(v, "mi_CompanionCount")) / 6.0f;
                            const float current = AI_GFXGetFloatParam(m, gauge, 23004);
                            AI_GFXSetFloatParam(m, gauge, 23004,
                                                immediate ? target : Interface_f_Approach(current, target, step));
                            AI_GFXSetFlag(m, gauge, 0, 1);
                        });
}

void fn_DrawRewindGauge(OBJ_tdst_GameObject* manager)
{
    Interface_OnManager(manager,
                        [&](OBJ_tdst_GameObject* m, char* v)
                        {
                            GFX_OverlaySetCompValue(m, Overlay(v), Interface_C_RewindGauge, Interface_f_RewindGauge(v));
                            // A mode other than 0 suppresses the glow. The bit is written both
                            // ways on each call, so returning to mode 0 brings the glow back.
                            const bool timed = IF_INT(v, "mi_GaugeMode") != 0;
                            SetFlags(m, v, Interface_C_RewindGauge, timed ? GFX_C_Comp_NoGlow : 0,
                                     timed ? 0 : GFX_C_Comp_NoGlow);
                            Interface_SetDrawn(m, v, Interface_C_RewindGauge, true);
                            Interface_SetDrawn(m, v, Interface_C_RewindImage, true);
                        });
}

void fn_DrawTankFrames(OBJ_tdst_GameObject* manager)
{
    Interface_OnManager(manager,
                        [&](OBJ_tdst_GameObject* m, char* v)
                        {
                            const int32_t count = IF_INT(v, "mi_TankCount");
                            for (int32_t i = 0; i < Interface_C_Cells; i++)
                            {
                                // All ten cells are visited, so those past the count are hidden
                                // again after it drops.
                                const bool shown = i < count;
                                Interface_SetDrawn(m, v, Interface_C_TankFrames + i, shown);
                                Interface_SetDrawn(m, v, Interface_C_TankFills + i, shown);
                                // Hidden cells keep their old strip. The first cell is tested
                                // before the last, so a single tank gets the first part.
                                if (shown)
                                    SetStrip(m, v, Interface_C_TankFrames + i,
                                             i == 0 ? StripFirst : (i == count - 1 ? StripLast : StripMiddle));
                            }
                        });
}

void fn_DrawTankFills(OBJ_tdst_GameObject* manager, int32_t immediate)
{
    Interface_OnManager(
        manager,
        [&](OBJ_tdst_GameObject* m, char* v)
        {
            const int32_t count = IF_INT(v, "mi_TankCount");
            // Full tanks sit at the end of the column. With 5 tanks and 3 full, firstFull is 2 and
            // cells 2, 3 and 4 are filled.
            const int32_t firstFull = count - IF_INT(v, "mi_FullTanks");
            // Three times the step of the life bar, so a cell fills or empties three times as
            // fast.
            const float step = 3.0f * IF_FLOAT(v, "mf_FrameTime");
            for (int32_t i = 0; i < Interface_C_Cells; i++)
            {
                const int32_t slot = Interface_C_TankFills + i;
                ApproachValue(m, v, slot, firstFull <= i && i < count ? 1.0f : 0.0f, immediate != 0, step);
                // The last cell is tested before the first full one, the reverse of
                // fn_DrawTankFrames, so a single full tank gets the last part and matches its
                // frame at the end of a longer column.
                SetStrip(m, v, slot, i == count - 1 ? StripLast : (i == firstFull ? StripFirst : StripMiddle));
                GFX_OverlaySetCompParams6(m, Overlay(v), slot, CellX, Interface_f_Row(static_cast<float>(i)), CellW,
                                          CellH, -1, 7);
            }
        });
}

void fn_DrawIndicator(OBJ_tdst_GameObject* manager)
{
    Interface_OnManager(manager,
                        [&](OBJ_tdst_GameObject* m, char* v)
                        {
                            const int32_t size = IF_INT(v, "mi_IndicatorSize");
                            // A size of zero or less hides the indicator and skips the scaling
                            // below.
                            if (size < 1)
                            {
                                Interface_SetDrawn(m, v, Interface_C_Indicator, false);
                                return;
                            }
                            // Size 8 gives the full scale of 1, and size 1 gives 2/9, about 0.22.
                            const float s = static_cast<float>(size + 1) / 9.0f;
                            const float count = static_cast<float>(IF_INT(v, "mi_TankCount"));
                            // The offset grows as the scale shrinks, which keeps the point at
                            // 0.625 of the width in place. At full scale x is 0.005 and the row is
                            // the tank count, one past the last frame. At size 1 x is about 0.031
                            // and the row moves down by about 0.39.
                            GFX_OverlaySetCompParams6(
                                m, Overlay(v), Interface_C_Indicator, CellX + CellW * 0.625f * (1.0f - s),
                                Interface_f_Row(count + 0.5f - 0.5f * s), CellW * s, CellH * s, 9, -1);
                            Interface_SetDrawn(m, v, Interface_C_Indicator, true);
                        });
}

void fn_DrawStepCells(OBJ_tdst_GameObject* manager, int32_t immediate)
{
    Interface_OnManager(manager,
                        [&](OBJ_tdst_GameObject* m, char* v)
                        {
                            const int32_t steps = IF_INT(v, "mi_Steps");
                            // Two steps make one cell, so 7 steps fill cells 0 to 2 and leave a
                            // half for row 3.
                            const int32_t n = steps / 2;
                            const float step = 3.0f * IF_FLOAT(v, "mf_FrameTime");
                            // Cells at or past n move toward zero on the same step, so a loss of
                            // steps is animated like a gain.
                            for (int32_t j = 0; j < Interface_C_Cells; j++)
                                ApproachValue(m, v, Interface_C_StepCells + j, j < n ? 1.0f : 0.0f, immediate != 0,
                                              step);
                            // An even count has no half left over, so the half-step component is
                            // hidden and needs no position.
                            if (steps % 2 == 0)
                            {
                                Interface_SetDrawn(m, v, Interface_C_HalfStep, false);
                                return;
                            }
                            const int32_t id = Overlay(v);
                            // Row n is the first cell that is not full. The half is put there at
                            // full value straight away, without the gradual approach the whole
                            // cells use.
                            GFX_OverlaySetCompParams6(m, id, Interface_C_HalfStep, StepX,
                                                      Interface_f_Row(static_cast<float>(n)), StepW, CellH, 18, -1);
                            GFX_OverlaySetCompValue(m, id, Interface_C_HalfStep, 1.0f);
                            GFX_OverlaySetCompParam(m, id, Interface_C_HalfStep, 8.0f);
                            Interface_SetDrawn(m, v, Interface_C_HalfStep, true);
                        });
}

void fn_DrawStepCapacity(OBJ_tdst_GameObject* manager)
{
    Interface_OnManager(manager,
                        [&](OBJ_tdst_GameObject* m, char* v)
                        {
                            const int32_t id = Overlay(v);
                            const int32_t capacity = IF_INT(v, "mi_StepCapacity");
                            for (int32_t j = 0; j < Interface_C_Cells; j++)
                            {
                                // Capacity counts cells and not steps. This sets only whether a
                                // cell is drawn, while its fill comes from fn_DrawStepCells.
                                Interface_SetDrawn(m, v, Interface_C_StepCells + j, j < capacity);
                                GFX_OverlaySetCompParam(m, id, Interface_C_StepCells + j, 0.0f);
                            }
                            const int32_t counter = IF_INT(v, "mi_StepCounter");
                            // The counter takes the row after the last cell, so a capacity of 10
                            // leaves it no row among the ten. A counter below 1 hides it as well.
                            if (counter < 1 || capacity > 9)
                            {
                                Interface_SetDrawn(m, v, Interface_C_StepCounter, false);
                                return;
                            }
                            GFX_OverlaySetCompParam(m, id, Interface_C_StepCounter, static_cast<float>(counter));
                            // With a capacity of 4, cells 0 to 3 are drawn and the counter stands
                            // in row 4.
                            GFX_OverlaySetCompParams6(m, id, Interface_C_StepCounter, StepX,
                                                      Interface_f_Row(static_cast<float>(capacity)), StepW, CellH, 10,
                                                      -1);
                            Interface_SetDrawn(m, v, Interface_C_StepCounter, true);
                        });
}

void fn_HideGauges(OBJ_tdst_GameObject* manager)
{
    Interface_OnManager(manager,
                        [](OBJ_tdst_GameObject* m, char* v)
                        {
                            // Walks the slot numbers up to the end of the step cells, so a
                            // component numbered above them would not be hidden. The life bar is
                            // left as it is.
                            for (int32_t slot = 0; slot < Interface_C_StepCells + Interface_C_Cells; slot++)
                                if (slot != Interface_C_LifeBar)
                                    Interface_SetDrawn(m, v, slot, false);
                        });
}

void fn_RestartGaugeAnimations(OBJ_tdst_GameObject* manager)
{
    Interface_OnManager(manager,
                        [](OBJ_tdst_GameObject* m, char* v)
                        {
                            // The indicator, the step counter and the half step are left out with
                            // the life bar, so their animations carry on. fn_UpdateHudGauges
                            // restarts those three on their own changes.
                            for (int32_t slot = 0; slot < Interface_C_StepCells + Interface_C_Cells; slot++)
                                if (slot != Interface_C_LifeBar && slot != Interface_C_Indicator &&
                                    slot != Interface_C_StepCounter && slot != Interface_C_HalfStep)
                                    Interface_Restart(m, v, slot);
                        });
}
