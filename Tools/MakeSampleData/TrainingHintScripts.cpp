// The hints of the Training world: the hint manager and two hint zones
// ahead of the hero's start.
#include "TrainingScripts.h"

#include "HintKeys.h"
#include "HintVars.h"
#include "ScriptVarsWriter.h"
#include "TrainingTexts.h"

#include <utility>

namespace
{
constexpr uint32_t kFirstZone = 0x0E02A200;
constexpr uint32_t kSecondZone = 0x0E02A201;
// The hint the zones show (their state's): a plain one that asks nothing of
// the hero.
constexpr uint32_t kZoneHint = 55;
// The text both zones show: the first of the world's own texts.
constexpr uint32_t kHintTextGroup = fix::kTrainingTexts + 1;

void Set(fix::VarsFile& vars, const char* name, size_t word, uint32_t value)
{
    for (fix::VarFile& v : vars.Vars)
        if (v.Name == name)
        {
            if (v.Words.size() <= word)
                v.Words.resize(word + 1);
            v.Words[word] = value;
        }
}

fix::TrainingScript Volume(uint32_t key, fix::VarsFile vars, std::vector<uint32_t> functions,
                           const std::array<float, 3>& centre, const std::array<float, 3>& half)
{
    fix::TrainingScript s;
    s.ObjectKey = key;
    s.Vars = std::move(vars);
    s.Vars.WithCallbacks = true;
    s.FunctionKeys = std::move(functions);
    s.Volume = true;
    s.Centre = centre;
    s.Half = half;
    return s;
}

fix::TrainingScript Zone(uint32_t key, float y)
{
    fix::TrainingScript zone = Volume(key, fix::VarsFileOf(HintZone_Vars), SCR_OfcKeys(HintZone_KeyList()),
                                      {0.0f, y, fix::kTrainingFloorZ + 1.0f}, {1.0f, 0.6f, 1.0f});
    zone.Vars.TrackKeys[0] = Hint_C_Key_HintZone_Waiting;
    Set(zone.Vars, "mk_HintState", 0, Hint_C_Key_HintZone_Hint55);
    Set(zone.Vars, "mi_PresenceRequired", 0, 1);
    Set(zone.Vars, "mt_Text40", 0, kHintTextGroup);
    Set(zone.Vars, "mt_Text40", 1, 0);
    return zone;
}
} // namespace

void AddTrainingHintScripts(std::vector<fix::TrainingScript>& scripts)
{
    // The manager, out of sight under the floor: init on track 0, its
    // message box at start.
    fix::TrainingScript manager =
        Volume(Hint_C_ManagerKey, fix::VarsFileOf(HintManager_Vars), SCR_OfcKeys(HintManager_KeyList()),
               {-5.0f, 20.0f, -20.0f}, {0.1f, 0.1f, 0.1f});
    manager.Vars.TrackKeys[0] = Hint_C_Key_HintManager_Init;
    manager.Vars.CallbackKeys = {0, 0, 0, 0, Hint_C_Key_HintManager_MessageBox, 0};
    Set(manager.Vars, "mi_Priorities", kZoneHint, 1);

    // Two zones, each requiring the hero inside, one after the other on
    // his way forward.
    fix::TrainingScript first = Zone(kFirstZone, fix::kTrainingHeroY - 3.0f);
    fix::TrainingScript second = Zone(kSecondZone, fix::kTrainingHeroY - 6.0f);

    scripts.insert(scripts.end(), {manager, first, second});
}
