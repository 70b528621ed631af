// VisibilityDoor: shows or hides its group when the hero leaves one of its
// zones, by the side of the zone he leaves on.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_obj.h"
#include "AIinterp.h"
#include "AItime.h"
#include "SCRbuiltins.h"
#include "VisibilityKeys.h"
#include "VisibilityVars.h"

#include <algorithm>

namespace
{
using Object = OBJ_tdst_GameObject;
using ObjectRef = Ptr32<OBJ_tdst_GameObject>;

// Sets the group's first state from the hero's position, then changes it each time he leaves the
// door's zones. VisibilityDoor_Start waits once, picks the state and hands its track to
// VisibilityDoor_Passage. The passage routine remembers between runs the last zone that held the
// hero, and acts on the first run that finds him in none of them.
constexpr uint32_t WaitResume = 1;
constexpr int32_t ExtFlagRegistered = 0x800;

template <class T> T& DoorVar(char* v, std::string_view name, uint32_t i = 0)
{
    return *SCR_pVar<T>(v, VisDoor_Var(name), i);
}

bool Touches(Object* zone, Object* hero)
{
    // An unset zone counts as not touched, so the start state falls through to the next choice.
    return zone && AI_COLObjectsIntersect(zone, hero);
}
} // namespace

int32_t VisibilityDoor_Start()
{
    Object* door = AI_gpst_CurrentGameObject;
    char* v = SCR_pc_Vars(AI_gpst_CurrentInstance);
    Ptr32<AI_tdst_Node>* marker = AI_gp_CurrentTrackNode;
    if (!door || !v)
        return AI_C_Code_CompiledEnd;
    // The track's node doubles as a marker: the first run writes 1 and waits 0.1 s, and the next
    // finds the 1 and goes on. Without it the routine would start the wait again on each run.
    if (marker && marker->Raw() != WaitResume)
    {
        *marker = Ptr32<AI_tdst_Node>::FromRaw(WaitResume);
        return AI_TIMEWait(0.1f);
    }
    if (Object* hero = AI_AIGetMainActor(0))
    {
        int32_t hidden = DoorVar<int32_t>(v, "mi_StartShown") == 0;
        // The show zone is tested first and wins when the hero touches both; touching neither
        // leaves mi_StartShown to decide.
        if (Touches(DoorVar<ObjectRef>(v, "mo_ShowTouch"), hero))
            hidden = 0;
        else if (Touches(DoorVar<ObjectRef>(v, "mo_HideTouch"), hero))
            hidden = 1;
        AI_OBJSetGroupHidden(door, hidden);
    }
    AI_OBJSetExtFlagsB(door, ExtFlagRegistered, 0);
    return AI_AITrackCurChangeNow(AI_pst_FunctionOfKey(Visibility_C_Key_VisibilityDoor_Passage));
}

int32_t VisibilityDoor_Passage()
{
    Object* door = AI_gpst_CurrentGameObject;
    char* v = SCR_pc_Vars(AI_gpst_CurrentInstance);
    Object* hero = AI_AIGetMainActor(0);
    if (!door || !v || !hero)
        return AI_C_Code_CompiledEnd;
    // The count is held to the size of mo_Zones, which it indexes.
    const int32_t zones = std::clamp<int32_t>(DoorVar<int32_t>(v, "mi_ZoneCount"), 0, VisDoor_C_Zones);
    for (int32_t z = 0; z < zones; z++)
    {
        Object* zone = DoorVar<ObjectRef>(v, "mo_Zones", z);
        if (zone && AI_COLBVContainsObject(zone, hero))
        {
            DoorVar<ObjectRef>(v, "mo_LastZone") = zone;
            DoorVar<int32_t>(v, "mi_HeroInside") = 1;
            return AI_C_Code_CompiledEnd;
        }
    }
    int32_t& inside = DoorVar<int32_t>(v, "mi_HeroInside");
    if (inside != 1)
        return AI_C_Code_CompiledEnd;
    // Cleared before the side is worked out, so one exit changes the group once.
    inside = 0;
    Object* zone = DoorVar<ObjectRef>(v, "mo_LastZone");
    if (!zone)
        return AI_C_Code_CompiledEnd;
    MATH_tdst_Vector from, to, sight;
    AI_OBJGetPos(zone, &from);
    AI_OBJGetPos(hero, &to);
    AI_OBJGetSight(zone, &sight);
    // The sign of the dot product is all that counts: no need to normalise.
    const float side = (to.x - from.x) * sight.x + (to.y - from.y) * sight.y + (to.z - from.z) * sight.z;
    // With the zone at x = 10 looking along +x, a hero leaving at x = 8 gives -2 and hides the
    // group; at x = 12 he gives 2 and shows it. Exactly 0 also shows it.
    AI_OBJSetGroupHidden(door, side < 0.0f);
    return AI_C_Code_CompiledEnd;
}
