// Recording stand-ins for the area scripts' neighbours: the companion's
// commands report their calls, the others answer what the test set.
#include "AreaNeighbours.h"

#include "AIhook.h"
#include "AIstruct.h"
#include "Math/MATHstruct.h"

#include <algorithm>
#include <cstdint>

namespace areas
{
Neighbours g;
}

namespace
{
// The recorder takes its arguments as doubles, so an object travels as its address. A double holds
// whole numbers exactly up to 2 to the 53rd, and the bench's Targets turns the value back into the
// same pointer.
double Key(OBJ_tdst_GameObject* o)
{
    return double(reinterpret_cast<uintptr_t>(o));
}
} // namespace

void fn_AddSectorObject(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* object)
{
    // The manager is recorded as the object of the call and the joining object as its argument.
    AI_ReportBuiltin("fn_AddSectorObject", manager, {Key(object)});
}
void fn_RemoveSectorObject(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* object)
{
    AI_ReportBuiltin("fn_RemoveSectorObject", manager, {Key(object)});
}
void fn_LinkObject(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* object)
{
    AI_ReportBuiltin("fn_LinkObject", manager, {Key(object)});
}
void fn_UnlinkObject(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* object)
{
    AI_ReportBuiltin("fn_UnlinkObject", manager, {Key(object)});
}
void fn_SetGlobalFlags(OBJ_tdst_GameObject* global, int32_t set, int32_t clear)
{
    AI_ReportBuiltin("fn_SetGlobalFlags", global, {double(set), double(clear)});
}

// The companion's commands.
void fn_GoToObject(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* target)
{
    AI_ReportBuiltin("fn_GoToObject", companion, {Key(target)});
}
void fn_GoToInteractionObject(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* target)
{
    AI_ReportBuiltin("fn_GoToInteractionObject", companion, {Key(target)});
}
void fn_TeleportToObject(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* target)
{
    AI_ReportBuiltin("fn_TeleportToObject", companion, {Key(target)});
}
void fn_CancelAllInteractions(OBJ_tdst_GameObject* companion, int32_t)
{
    // The second parameter is dropped, so tests can count these calls but cannot tell with what
    // value they were made.
    AI_ReportBuiltin("fn_CancelAllInteractions", companion, {});
}
void fn_SetCombatAllowed(OBJ_tdst_GameObject* companion, int32_t allowed)
{
    AI_ReportBuiltin("fn_SetCombatAllowed", companion, {double(allowed)});
}
void fn_FollowHero(OBJ_tdst_GameObject* companion)
{
    AI_ReportBuiltin("fn_FollowHero", companion, {});
}
void fn_ResetToDefaultState(OBJ_tdst_GameObject* companion)
{
    AI_ReportBuiltin("fn_ResetToDefaultState", companion, {});
}
void fn_ForgetObject(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* object)
{
    AI_ReportBuiltin("fn_ForgetObject", companion, {Key(object)});
}
void fn_TeleportHero(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector* position, const MATH_tdst_Vector*)
{
    // The position is split into three numbers and must not be null. The second vector is ignored.
    AI_ReportBuiltin("fn_TeleportHero", hero, {position->x, position->y, position->z});
}

int32_t fn_bIsHeroAvailable(OBJ_tdst_GameObject*)
{
    // The object asked about plays no part: one setting answers for whichever hero is passed.
    return areas::g.HeroAvailable ? 1 : 0;
}
void fn_iGetLifePoints(OBJ_tdst_GameObject*, int32_t* out)
{
    *out = areas::g.HeroLife;
}
int32_t fn_iGetRemainingCount(OBJ_tdst_GameObject*)
{
    return areas::g.Remaining;
}
int32_t AI_SNDIsVoiceQueueEmpty()
{
    return areas::g.VoiceQueueEmpty ? 1 : 0;
}
OBJ_tdst_GameObject* AI_ACTGetBone(OBJ_tdst_GameObject*, int32_t bone)
{
    // Looking up with find keeps the map unchanged. A bone the test did not set answers null, and
    // the script under test has to cope with that.
    auto it = areas::g.Bones.find(bone);
    return it == areas::g.Bones.end() ? nullptr : it->second;
}
MATH_tdst_Vector* AI_DYNGetSpeed(OBJ_tdst_GameObject*, MATH_tdst_Vector* out)
{
    *out = areas::g.HeroSpeed;
    // The speed goes out both ways, through the buffer and as the returned pointer to it, so a
    // caller may use either.
    return out;
}
OBJ_tdst_GameObject* AI_MDFClothGetTouchingObject(OBJ_tdst_GameObject*)
{
    return areas::g.ClothContact;
}
float AI_MDFClothGetAgitation(OBJ_tdst_GameObject*)
{
    return areas::g.ClothAgitation;
}
bool SOUND_IsPlaying(int32_t)
{
    return areas::g.SoundPlaying;
}
void fn_FindKeyedObject(OBJ_tdst_GameObject*, OBJ_tdst_GameObject** out, int32_t)
{
    *out = areas::g.KeyedObject;
}
int32_t AI_SNDAddVoiceList(OBJ_tdst_GameObject* owner, int32_t bank, int32_t count, uint32_t* events)
{
    // The list is recorded as one call with bank and count, followed by one call per entry with
    // its index and event. Tests can thus check the length and each hole separately. The array
    // must hold at least count entries.
    AI_ReportBuiltin("AI_SNDAddVoiceList", owner, {double(bank), double(count)});
    for (int32_t i = 0; i < count; i++)
        AI_ReportBuiltin("voice list entry", owner, {double(i), double(events[i])});
    return 1;
}
void AI_SNDRemoveVoiceList(int32_t bank)
{
    // No object comes with the removal, so it is recorded under null and the bank is its sole
    // argument.
    AI_ReportBuiltin("AI_SNDRemoveVoiceList", nullptr, {double(bank)});
}
void AI_GROSetLayerValue(OBJ_tdst_GameObject* object, int32_t material, int32_t layer, int32_t value)
{
    AI_ReportBuiltin("AI_GROSetLayerValue", object, {double(material), double(layer), double(value)});
}
void AI_GROEnableMaterialLayer(OBJ_tdst_GameObject* object, int32_t material, int32_t layer, int32_t on)
{
    AI_ReportBuiltin("AI_GROEnableMaterialLayer", object, {double(material), double(layer), double(on)});
}
int32_t AI_INOIsJustPressed(int32_t pad, int32_t action)
{
    const auto& p = areas::g.Pressed;
    // Other pads answer 0 whatever the test pressed. Several actions may be pressed at once, and
    // the answer stays the same until the test changes the list.
    return pad == 0 && std::find(p.begin(), p.end(), action) != p.end() ? 1 : 0;
}
int32_t AI_AIExecute(AI_tdst_Function*)
{
    // The routine itself is not run; the call is recorded and the code set by the test is
    // returned, 1000 unless changed.
    AI_ReportBuiltin("AI_AIExecute", nullptr, {});
    return areas::g.ExecuteCode;
}
void AI_AIRemoveListener(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject*, int32_t callback, AI_tdst_Function*)
{
    // Just the object and the callback number are kept; the other object and the routine are not
    // recorded.
    AI_ReportBuiltin("AI_AIRemoveListener", object, {double(callback)});
}
