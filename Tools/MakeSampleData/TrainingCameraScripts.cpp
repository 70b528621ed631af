// The camera's behaviour models in the Training world: the camera object,
// the CAM_Manager that follows the hero in zone mode, and the camera zones.
#include "TrainingScripts.h"

#include "CamManagerVars.h"
#include "CameraKeys.h"
#include "CameraVars.h"
#include "CameraZoneChoice.h"
#include "CameraZoneKeys.h"
#include "CameraZoneVars.h"
#include "HeroVars.h"
#include "ScriptVarsWriter.h"
#include "TrainingCamera.h"

#include <bit>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace
{
constexpr uint32_t kZoneModel = 0x0E00A0D8;
constexpr uint32_t kRayCacheSlots = 20;

uint32_t Bits(float f)
{
    return std::bit_cast<uint32_t>(f);
}

// Sets the named variable's words (every element to the same words).
void Set(fix::VarsFile& vars, std::string_view name, const std::vector<uint32_t>& words)
{
    for (fix::VarFile& v : vars.Vars)
        if (v.Name == name)
        {
            v.Words.clear();
            for (uint32_t e = 0; e < v.Elements; e++)
                v.Words.insert(v.Words.end(), words.begin(), words.end());
            return;
        }
    throw std::invalid_argument("TrainingCameraScripts: no variable " + std::string(name));
}

// Sets the words of the first element only; the others stay as they are.
void SetFirst(fix::VarsFile& vars, std::string_view name, uint32_t word)
{
    for (fix::VarFile& v : vars.Vars)
        if (v.Name == name)
        {
            v.Words.resize(v.Elements, 0);
            v.Words[0] = word;
            return;
        }
    throw std::invalid_argument("TrainingCameraScripts: no variable " + std::string(name));
}

fix::TrainingScript Box(uint32_t key, std::array<float, 3> centre, std::array<float, 3> half)
{
    fix::TrainingScript s;
    s.ObjectKey = key;
    s.Volume = true;
    s.Centre = centre;
    s.Half = half;
    return s;
}

// The camera: set up (5) and started (4) at load, its messages on track 0
// from then on; beside its behaviour on track 2, the supervisor (track 1:
// the hero's point, the fight camera, the blocked-view cut) and the upkeep
// (track 4: the wall watch, the shake).
fix::TrainingScript Camera()
{
    fix::TrainingScript s = Box(fix::kTrainingCamera, fix::kTrainingCameraStart, {0.1f, 0.1f, 0.1f});
    s.Vars = fix::VarsFileOf(Camera_Vars);
    s.Vars.WithCallbacks = true;
    s.Vars.CallbackKeys = {0, 0, 0, 0, Camera_C_Key_Camera_StartUp, Camera_C_Key_Camera_Init};
    s.Vars.TrackKeys[1] = Camera_C_Key_Camera_Watch;
    s.Vars.TrackKeys[4] = Camera_C_Key_Camera_WallWatch;
    Set(s.Vars, "mf_DefaultFocal", {Bits(1.2f)});
    Set(s.Vars, "mf_TurnSpeed", {Bits(1.5f)});
    Set(s.Vars, "mf_PadIdleLimit", {Bits(5.0f)});
    // The camera keeps 0.3 m from walls; each cached ray casts at least
    // every 0.1 s.
    for (const char* size : {"mf_CollisionSizeMin", "mf_CollisionSizeMax"})
        Set(s.Vars, size, {Bits(0.3f)});
    Set(s.Vars, "mf_CollisionFar", {Bits(1.0f)});
    Set(s.Vars, "mf_RayCacheInterval", {Bits(0.1f)});
    Set(s.Vars, "mf_RayCacheMinFrames", {Bits(2.0f)});
    s.FunctionKeys = SCR_OfcKeys(Camera_KeyList());
    for (uint32_t key : SCR_OfcKeys(CameraZoneChoice_KeyList()))
        s.FunctionKeys.push_back(key);
    static_assert(Camera_Var("mf_RayCacheInterval").ul_Elements == kRayCacheSlots);
    return s;
}

// The manager: zone mode from the start, following the hero, with the
// camera above.
fix::TrainingScript Manager()
{
    fix::TrainingScript s = Box(fix::kTrainingCameraManager, {0.0f, 2.0f, fix::kTrainingCameraZ}, {0.1f, 0.1f, 0.1f});
    s.Vars = fix::VarsFileOf(CamManager_Vars);
    s.Vars.WithCallbacks = true;
    s.Vars.CallbackKeys = {0, 0, 0, 0, Camera_C_Key_CAM_Manager_StartUp, Camera_C_Key_CAM_Manager_Init};
    Set(s.Vars, "mi_RequestedMode", {1});
    Set(s.Vars, "mo_CurrentActor", {Hero_C_Object});
    Set(s.Vars, "mo_Camera", {fix::kTrainingCamera});
    s.FunctionKeys = SCR_OfcKeys(Camera_KeyList());
    return s;
}

// A free-camera zone: the camera behind the hero at the first free compass
// point, keeping its bearing as he moves.
fix::TrainingScript Zone(const fix::TrainingCameraZone& z)
{
    fix::TrainingScript s = Box(z.Key, z.Centre, z.Half);
    s.ModelKey = kZoneModel;
    s.Vars = fix::VarsFileOf(CameraZone_Vars);
    s.Vars.WithCallbacks = true;
    s.Vars.CallbackKeys = {0, 0, 0, 0, CameraZone_C_Key_CameraZone_Register, CameraZone_C_Key_CameraZone_BoxSetup};
    s.Vars.TrackKeys[0] = CameraZone_C_Key_CameraZone_ReferenceSetup;
    s.FunctionKeys = SCR_OfcKeys(CameraZone_KeyList());
    fix::VarsFile own = s.Vars;
    // The zone's height curve, of exponent 0 and no offset, is a straight
    // rise of 3 m from its nearest distance to its farthest. The camera
    // enters at the middle, 1.5 m up the curve: the point it circles stands
    // that much below the height the zone gives it there.
    const float middleLift = z.MaxDistance > z.MinDistance ? 1.5f : 0.0f;
    const std::pair<const char*, std::vector<uint32_t>> values[] = {
        {"mb_ZoneOn", {1}},
        {"mi_ZoneType", {4}},
        {"mi_ZonePriority", {static_cast<uint32_t>(z.Priority)}},
        {"mf_ZoneMinDistance", {Bits(z.MinDistance)}},
        {"mf_ZoneMaxDistance", {Bits(z.MaxDistance)}},
        {"mf_ZoneFocal", {Bits(1.2f)}},
        {"mf_FocalSpeed", {Bits(1.0f)}},
        // Into and out of a zone the camera blends; it eases in at 5 m/s².
        {"mi_ZoneDefaultRelation", {3}},
        {"mf_FollowAccel", {Bits(5.0f)}},
        {"mf_ZoneTrajExponent", {Bits(0.0f)}},
        {"mf_ZoneTrajOffset", {Bits(0.0f)}},
        {"mv_ZoneLookOffset", {0, 0, Bits(z.Height - middleLift)}},
        // The point the camera looks at, above his feet.
        {"mv_LookOffsetNear", {0, 0, Bits(z.LookHeight)}},
        {"mv_LookOffsetFar", {0, 0, Bits(z.LookHeight)}},
        // In a fight the camera circles him 6.5 to 10.3 m out, 3.5 m above
        // his feet, and looks down at him: the foes around him stay in view
        // over his shoulders.
        {"mb_ZoneEnabled", {1}},
        {"mb_HasCombatSettings", {1}},
        {"mf_Combat_TrajMin", {Bits(-1.5f)}},
        {"mf_Combat_TrajMax", {Bits(2.5f)}},
        {"mf_ZoneCombat_Exponent", {Bits(1.5f)}},
        {"mf_ZoneCombat_Offset", {Bits(0.2f)}},
        {"mf_ZoneCombat_NearValue", {Bits(1.0f)}},
        {"mf_ZoneCombat_FarValue", {Bits(1.5f)}},
        {"mv_ZoneCombat_Offset", {0, 0, Bits(3.5f)}},
    };
    for (const auto& [name, words] : values)
        Set(own, name, words);
    // From the room into the gate the camera cuts (and the cut is heard).
    if (z.Key == fix::kTrainingRoomCameraZone)
    {
        SetFirst(own, "mg_ZoneLinks", fix::kTrainingGateCameraZone);
        SetFirst(own, "mi_ZoneLinkRelations", 1);
    }
    s.InstanceVars = own;
    return s;
}
} // namespace

std::vector<fix::TrainingScript> TrainingCameraScripts()
{
    std::vector<fix::TrainingScript> scripts = {Camera(), Manager()};
    for (const fix::TrainingCameraZone& z : fix::TrainingCameraZones())
        scripts.push_back(Zone(z));
    return scripts;
}

fix::TrainingScript TrainingCameraZoneScript(const fix::TrainingCameraZone& zone)
{
    return Zone(zone);
}
