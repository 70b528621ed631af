// The lift yard of the Training world: the shaft lift, started by the
// plate under its platform and asked to stop by a second set-up a moment
// later, so that it rises through its shaft to the ledge; a use point of
// the usable type beside it; a rotating lever whose upper limit starts the
// fountain's set-up, which throws the debris fountain's copy at its
// waypoint and uses the point.
#include "TrainingScripts.h"

#include "FXSetupVars.h"
#include "FountainVars.h"
#include "LeverVars.h"
#include "ObjectsKeys.h"
#include "PlateVars.h"
#include "ScriptVarsWriter.h"
#include "ScriptedMoverVars.h"
#include "TrainingLiftYard.h"
#include "UsePointVars.h"

#include <bit>

namespace
{
constexpr int32_t kLiftYardMessageElement = 3, kLiftYardTrackElement = 2;
constexpr int32_t kLiftYardStopId = 207;

uint32_t Bits(float f)
{
    return std::bit_cast<uint32_t>(f);
}

// Word i of the named variable.
void Set(fix::VarsFile& vars, const char* name, uint32_t i, uint32_t word)
{
    for (fix::VarFile& v : vars.Vars)
        if (v.Name == name)
        {
            if (v.Words.size() <= i)
                v.Words.resize(i + 1, 0);
            v.Words[i] = word;
        }
}

template <uint32_t N>
fix::TrainingScript Volume(uint32_t key, const SCR_tdst_Var (&table)[N], const std::array<float, 3>& at,
                           uint32_t callback4, uint32_t callback5)
{
    fix::TrainingScript s;
    s.ObjectKey = key;
    s.Vars = fix::VarsFileOf(table);
    s.Vars.WithCallbacks = true;
    s.Vars.CallbackKeys = {0, 0, 0, 0, callback4, callback5};
    s.FunctionKeys = SCR_OfcKeys(Objects_KeyList());
    s.Volume = true;
    s.Centre = at;
    s.Half = {0.5f, 0.5f, 0.5f};
    return s;
}

fix::TrainingScript Lift()
{
    const auto& at = fix::kTrainingLiftAt;
    fix::TrainingScript s = Volume(fix::kTrainingLiftController, Lift_Vars, {at[0], at[1], fix::kTrainingFloorZ - 2.0f},
                                   0, Objects_C_Key_IO_ShaftLift_Init);
    s.Vars.TrackKeys[0] = Objects_C_Key_IO_ShaftLift_Messages;
    Set(s.Vars, "mo_Lift", 0, fix::kTrainingLiftPlatform);
    Set(s.Vars, "mo_Replacement", 0, fix::kTrainingLiftReplacement);
    Set(s.Vars, "mo_ShaftSet", 0, fix::kTrainingLiftShaftSet);
    for (uint32_t i = 0; i < 3; i++)
        Set(s.Vars, "mo_Segments", i, fix::kTrainingLiftSegments[i]);
    // The yard's own speed, rises and segment gap, past the lift's usual
    // variables.
    for (const fix::VarFile& rise : fix::VarsFileOf(Lift_RiseVars).Vars)
        if (rise.Offset >= 120)
            s.Vars.Vars.push_back(rise);
    Set(s.Vars, "mf_RiseSpeed", 0, Bits(fix::kTrainingLiftSpeed));
    Set(s.Vars, "mf_FirstRise", 0, Bits(fix::kTrainingLiftFirstRise));
    Set(s.Vars, "mf_FinalRise", 0, Bits(fix::kTrainingLiftFinalRise));
    Set(s.Vars, "mf_StackGap", 0, Bits(fix::kTrainingLiftSegmentGap));
    return s;
}

// The plate lies under the platform's middle: standing there, the hero's
// middle is in its zone; the lift lifts him out of it.
fix::TrainingScript Plate()
{
    const auto& at = fix::kTrainingLiftAt;
    fix::TrainingScript s = Volume(fix::kTrainingLiftPlate, Plate_Vars, {at[0], at[1], fix::kTrainingFloorZ + 0.5f}, 0,
                                   Objects_C_Key_IO_PressurePlate_Init);
    // The lift starts a moment after his weight is on its middle, and its
    // stop is asked while it still rises to the shaft.
    Set(s.Vars, "mo_PlateTargets", 0, fix::kTrainingLiftController);
    Set(s.Vars, "mf_PressDelays", 0, Bits(1.0f));
    Set(s.Vars, "mo_PlateTargets", 1, fix::kTrainingLiftStopSetup);
    Set(s.Vars, "mf_PressDelays", 1, Bits(1.0f));
    Set(s.Vars, "mi_PlateActive", 0, 1);
    Set(s.Vars, "mf_MoveTime", 0, Bits(0.3f));
    Set(s.Vars, "mk_owner", 0, fix::kTrainingLiftOwners);
    return s;
}

// The stop the lift honours two recyclings later: asked a second after the
// start, while it still rises to the shaft.
fix::TrainingScript StopSetup()
{
    const auto& at = fix::kTrainingLiftAt;
    fix::TrainingScript s = Volume(fix::kTrainingLiftStopSetup, FX_Vars, {at[0], at[1], fix::kTrainingFloorZ - 3.0f},
                                   Objects_C_Key_IO_FXSetup_Prepare, Objects_C_Key_IO_FXSetup_Init);
    Set(s.Vars, "mo_Elements", 0, fix::kTrainingLiftController);
    Set(s.Vars, "mi_ElementKind", 0, kLiftYardMessageElement);
    Set(s.Vars, "mi_StartMessage", 0, 2);
    Set(s.Vars, "mi_StartMessage", FX_C_Elements, kLiftYardStopId);
    Set(s.Vars, "mf_StartDelays", 0, Bits(1.0f));
    Set(s.Vars, "mk_owner", 0, fix::kTrainingLiftOwners + 1);
    return s;
}

// A usable point: it glows, and its use (the set-up's message) plays its
// sequence and hides it. Its hover runs on track 3, after its set-up on
// track 2 has taken its rest place.
fix::TrainingScript UsePoint()
{
    fix::TrainingScript s = Volume(fix::kTrainingLiftUsePoint, Use_Vars, fix::kTrainingLiftUsePointAt,
                                   Objects_C_Key_IO_UsePoint_Start, Objects_C_Key_IO_UsePoint_Init);
    s.Vars.TrackKeys[2] = Objects_C_Key_IO_UsePoint_Setup;
    s.Vars.TrackKeys[3] = Objects_C_Key_IO_UsePoint_Hover;
    s.Half = {fix::kTrainingLiftUsePointHalf, fix::kTrainingLiftUsePointHalf, fix::kTrainingLiftUsePointHalf};
    Set(s.Vars, "mi_UseType", 0, Use_C_TypeUsable);
    Set(s.Vars, "mf_PulsePeriod", 0, Bits(1.5f));
    Set(s.Vars, "mf_HoverDivisor", 0, Bits(10.0f));
    Set(s.Vars, "mk_owner", 0, fix::kTrainingLiftOwners + 2);
    return s;
}

// The box yard's lever model: at its upper limit it tells the set-up to
// start (206).
fix::TrainingScript Lever()
{
    fix::TrainingScript s = Volume(fix::kTrainingLiftLever, Lever_Vars, fix::kTrainingLiftLeverAt,
                                   Objects_C_Key_IO_RotatingLever_Register, Objects_C_Key_IO_RotatingLever_Init);
    s.Vars.TrackKeys[0] = Objects_C_Key_IO_RotatingLever_Messages;
    Set(s.Vars, "mi_RegisterInManager", 0, 1);
    Set(s.Vars, "mf_UpperLimit", 0, Bits(90.0f));
    // The init counts the linked objects from the count given: none here.
    Set(s.Vars, "mo_Linked", 0, fix::kTrainingLiftFountainSetup);
    Set(s.Vars, "mi_SendMessages", 0, 1);
    Set(s.Vars, "mi_UpperMessageKind", 0, 1);
    Set(s.Vars, "mk_owner", 0, fix::kTrainingLiftOwners + 3);
    return s;
}

// The fountain's set-piece: its copy of the fountain at the waypoint, which
// runs while the waypoint's event track plays; the use message to the
// point.
fix::TrainingScript FountainSetup()
{
    const auto& f = fix::kTrainingLiftFountainAt;
    fix::TrainingScript s = Volume(fix::kTrainingLiftFountainSetup, FX_Vars, {f[0], f[1], fix::kTrainingFloorZ - 2.0f},
                                   Objects_C_Key_IO_FXSetup_Prepare, Objects_C_Key_IO_FXSetup_Init);
    Set(s.Vars, "mo_Elements", 0, fix::kTrainingLiftFountainWaypoint);
    Set(s.Vars, "mi_ElementKind", 0, kLiftYardTrackElement);
    Set(s.Vars, "mi_ElementEnabled", 0, 1);
    // A message element gets its start message only while its enabled flag
    // is 0. The point never answers with 104, so the set-piece runs on with
    // its endless fountain.
    Set(s.Vars, "mo_Elements", 1, fix::kTrainingLiftUsePoint);
    Set(s.Vars, "mi_ElementKind", 1, kLiftYardMessageElement);
    Set(s.Vars, "mi_StartMessage", 1, 2);
    Set(s.Vars, "mi_StartMessage", FX_C_Elements + 1, Use_C_IdUse);
    Set(s.Vars, "mo_CopySource", 0, fix::kTrainingLiftFountain);
    Set(s.Vars, "mo_CopyWaypoint", 0, fix::kTrainingLiftFountainWaypoint);
    Set(s.Vars, "mk_owner", 0, fix::kTrainingLiftOwners + 4);
    return s;
}

// Bursts of eight pieces every second or so, thrown north-east and up.
fix::TrainingScript Fountain()
{
    fix::TrainingScript s = Volume(fix::kTrainingLiftFountain, Fountain_Vars, fix::kTrainingLiftFountainAt, 0,
                                   Objects_C_Key_DebrisFountain_Init);
    Set(s.Vars, "mi_PieceCount", 0, 8);
    Set(s.Vars, "mi_Endless", 0, 1);
    Set(s.Vars, "mo_PieceTemplate", 0, fix::kTrainingLiftDebris);
    Set(s.Vars, "mf_FlightTime", 0, Bits(1.2f));
    Set(s.Vars, "mf_WaitMin", 0, Bits(0.2f));
    Set(s.Vars, "mf_WaitMax", 0, Bits(0.5f));
    Set(s.Vars, "mf_SpeedMin", 0, Bits(5.0f));
    Set(s.Vars, "mf_SpeedMax", 0, Bits(7.0f));
    Set(s.Vars, "mf_PitchMin", 0, Bits(45.0f));
    Set(s.Vars, "mf_PitchMax", 0, Bits(70.0f));
    Set(s.Vars, "mf_YawMin", 0, Bits(-40.0f));
    Set(s.Vars, "mf_YawMax", 0, Bits(40.0f));
    Set(s.Vars, "mf_SpreadMin", 0, Bits(0.5f));
    Set(s.Vars, "mf_SpreadMax", 0, Bits(1.0f));
    Set(s.Vars, "mf_GravityFactor", 0, Bits(1.0f));
    return s;
}
} // namespace

void AddTrainingLiftYardScripts(std::vector<fix::TrainingScript>& scripts)
{
    scripts.insert(scripts.end(), {Lift(), Plate(), StopSetup(), UsePoint(), Lever(), FountainSetup(), Fountain()});
}
