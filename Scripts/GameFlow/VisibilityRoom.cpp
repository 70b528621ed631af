// VisibilityRoom: a room hides its group of objects while neither the
// camera nor its own object is inside it and the room that holds the
// camera (kept in the Global) neither forces it visible nor lists its
// members.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_view.h"
#include "AIinterp.h"
#include "AIobject.h"
#include "GameFlowManagers.h"
#include "OBJstruct.h"
#include "ObjectVars.h"
#include "SCRbuiltins.h"
#include "SCRresolve.h"
#include "VisibilityKeys.h"
#include "VisibilityPrivate.h"
#include "VisibilityVars.h"

#include <cmath>
#include <vector>

namespace
{
using Object = OBJ_tdst_GameObject;
using ObjectRef = Ptr32<OBJ_tdst_GameObject>;

// Decides for each room whether its group is culled, by counting reasons to hide it.
// VisibilityRoom_Init registers the room's zone and passes on to VisibilityRoom_CurrentTest, where
// an occupied room makes itself the current one in the Global and marks the rooms on its lists as
// hidden or forced. VisibilityRoom_Cull first runs VisibilityRoom_HideReasons, which adds the
// room's own reasons, then lets occupation or forcing cancel the count, applies the result and
// resets it. The rooms thus affect one another through the Global's slot and through
// mi_HideCounter and mi_ForcedVisible.
constexpr uint32_t StatusNeverCulled = 0x200000;
constexpr int32_t ExtFlagRegistered = 0x800;

template <class T> T& RoomVar(char* v, std::string_view name, uint32_t i = 0)
{
    return *SCR_pVar<T>(v, VisRoom_Var(name), i);
}

// The Global's current room slot; null without the Global.
ObjectRef* CurrentRoomSlot()
{
    static uint32_t load = ~0u;
    static Object* global = nullptr;
    // The Global is looked up once per world load, since a pointer kept from the previous world
    // would be stale. The starting value ~0u makes the first call do the lookup.
    if (load != AI_gul_WorldLoadCounter)
    {
        load = AI_gul_WorldLoadCounter;
        global = SCR_pst_ObjectOfKey(GameFlow_C_GlobalKey);
    }
    return GameFlow_pObjectVar<ObjectRef>(global, SCR_Var(Global_Vars, "mo_CurrentVisRoom"));
}

Object* CurrentRoom()
{
    const ObjectRef* slot = CurrentRoomSlot();
    return slot ? slot->Get() : nullptr;
}

// The objects of a room's list at the row, up to the first 0.
template <class F> void ForEachListed(Object* room, const SCR_tdst_Var& row, F&& f)
{
    for (uint32_t i = 0; i < row.ul_Elements; i++)
    {
        // A gap ends the list: entries behind the first empty one are not reached. An object whose
        // variables cannot be read gives an empty list.
        const ObjectRef* o = GameFlow_pObjectVar<ObjectRef>(room, row, i);
        if (!o || !*o)
            return;
        f(o->Get());
    }
}

bool Listed(Object* room, const SCR_tdst_Var& row, Object* wanted)
{
    bool found = false;
    // The walk does not stop at a match, so the result found so far has to be carried along.
    ForEachListed(room, row, [&](Object* o) { found = found || o == wanted; });
    return found;
}

// The camera or the room's object inside its volume.
bool Occupied(Object* room, char* v)
{
    Object* presence = RoomVar<ObjectRef>(v, "mo_Presence");
    Object* camera = AI_VIEWGetCamera(0);
    return (presence && AI_COLBVContainsObject(room, presence)) || (camera && AI_COLBVContainsObject(room, camera));
}
} // namespace

float Visibility_f_CameraDistance(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject* object)
{
    MATH_tdst_Vector a, b;
    AI_OBJGetPos(camera, &a);
    AI_OBJGetPos(object, &b);
    const MATH_tdst_Vector d = {b.x - a.x, b.y - a.y, b.z - a.z};
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

int32_t VisibilityRoom_Init()
{
    Object* room = AI_gpst_CurrentGameObject;
    char* v = SCR_pc_Vars(AI_gpst_CurrentInstance);
    if (!room || !v)
        return AI_C_Code_CompiledEnd;
    int32_t& index = RoomVar<int32_t>(v, "mi_ZoneIndex");
    // Stays -1 for a room without a group, which is never registered as a zone.
    index = -1;
    if (Object* group = RoomVar<ObjectRef>(v, "mo_Group"))
    {
        AI_OBJMarkGroupMembers(group);
        index = AI_OBJRegisterVisZone(room);
    }
    AI_OBJSetExtFlagsB(room, ExtFlagRegistered, 0);
    return AI_AITrackCurChangeNow(AI_pst_FunctionOfKey(Visibility_C_Key_VisibilityRoom_CurrentTest));
}

int32_t VisibilityRoom_CurrentTest()
{
    Object* room = AI_gpst_CurrentGameObject;
    char* v = SCR_pc_Vars(AI_gpst_CurrentInstance);
    ObjectRef* current = CurrentRoomSlot();
    if (!room || !v || !current)
        return AI_C_Code_CompiledEnd;
    if (!Occupied(room, v))
    {
        // The slot is cleared just when it names this room; another room may have taken it since.
        // When several rooms are occupied, the last one to run this test holds it.
        if (current->Get() == room)
            *current = nullptr;
        return AI_C_Code_CompiledEnd;
    }
    *current = room;
    ForEachListed(room, VisRoom_Var("mo_HiddenRooms"),
                  [](Object* other)
                  {
                      // The count goes into the other room's variables and waits there for that
                      // room's next cull.
                      if (int32_t* counter = GameFlow_pObjectVar<int32_t>(other, VisRoom_Var("mi_HideCounter")))
                          ++*counter;
                  });
    ForEachListed(room, VisRoom_Var("mo_ForcedRooms"),
                  [](Object* other)
                  {
                      if (int32_t* forced = GameFlow_pObjectVar<int32_t>(other, VisRoom_Var("mi_ForcedVisible")))
                          *forced = 1;
                  });
    return AI_C_Code_CompiledEnd;
}

int32_t VisibilityRoom_HideReasons()
{
    Object* room = AI_gpst_CurrentGameObject;
    char* v = SCR_pc_Vars(AI_gpst_CurrentInstance);
    if (!room || !v)
        return AI_C_Code_CompiledEnd;
    int32_t& counter = RoomVar<int32_t>(v, "mi_HideCounter");
    const float far = RoomVar<float>(v, "mf_FarDistance");
    Object* camera = AI_VIEWGetCamera(0);
    // A far distance of 0 means no limit. Exactly at the limit the room still gets no reason from
    // distance.
    if (far != 0.0f && camera && Visibility_f_CameraDistance(camera, room) > far)
        counter++;

    Object* current = CurrentRoom();
    // Without a current room, or when this room is the current one, its members give no reason to
    // hide.
    if (!current || current == room)
        return AI_C_Code_CompiledEnd;
    bool examined = false;
    for (uint32_t i = 0; i < VisRoom_C_Members; i++)
    {
        Object* member = RoomVar<ObjectRef>(v, "mo_Members", i);
        if (!member)
            break;
        // Such members are passed over: they neither add a reason nor prevent one.
        if ((member->ul_StatusFlags & StatusNeverCulled) || AI_VIEWIsObjectVisible(member, 0))
            continue;
        examined = true;
        // One examined member found on either list of the current room is enough to leave the
        // count as it is.
        if (Listed(current, VisRoom_Var("mo_Members"), member) || Listed(current, VisRoom_Var("mo_SecondList"), member))
            return AI_C_Code_CompiledEnd;
    }
    // A room whose members were all passed over, or which has none, gets no reason here.
    if (examined)
        counter++;
    return AI_C_Code_CompiledEnd;
}

int32_t VisibilityRoom_Cull()
{
    // The reasons must be counted before the decision below. Any code other than the normal end
    // goes straight back to the caller, with the count left standing.
    const int32_t code = AI_AIExecute(AI_pst_FunctionOfKey(Visibility_C_Key_VisibilityRoom_HideReasons));
    if (code != AI_C_Code_CompiledEnd)
        return code;
    Object* room = AI_gpst_CurrentGameObject;
    char* v = SCR_pc_Vars(AI_gpst_CurrentInstance);
    if (!room || !v)
        return AI_C_Code_CompiledEnd;
    int32_t& counter = RoomVar<int32_t>(v, "mi_HideCounter");
    const bool occupied = Occupied(room, v);
    // Occupation cancels the reasons already collected, including those other rooms added: a count
    // of 3 becomes 0 and the group is shown.
    if (occupied)
        counter = 0;
    int32_t& forced = RoomVar<int32_t>(v, "mi_ForcedVisible");
    if (forced)
        counter = 0;
    // Forcing lasts for one cull; the current room has to set it again in
    // VisibilityRoom_CurrentTest.
    forced = 0;

    Object* group = RoomVar<ObjectRef>(v, "mo_Group");
    const int32_t zone = RoomVar<int32_t>(v, "mi_ZoneIndex");
    if (group)
        AI_OBJSetGroupCulled(group, zone, counter > 0);
    Object* current = CurrentRoom();
    // Portals are tried just for a group that is still shown and seen from outside; for one
    // already culled there is nothing left to decide.
    if (group && counter == 0 && !occupied && current && RoomVar<int32_t>(v, "mi_CullThroughPortals"))
    {
        // A one-dimension array: its length word, the portals once each, 0.
        std::vector<uint32_t> portals = {0};
        auto add = [&](Object* o)
        {
            const uint32_t ref = host::Addr32(o);
            // Starts at 1 because element 0 is the length word, not a portal. An object on both
            // lists is thus added once.
            for (size_t i = 1; i < portals.size(); i++)
                if (portals[i] == ref)
                    return;
            portals.push_back(ref);
        };
        ForEachListed(current, VisRoom_Var("mo_Members"), add);
        ForEachListed(current, VisRoom_Var("mo_SecondList"), add);
        portals.push_back(0);
        // The length is filled in last and counts the closing 0 but not itself: with portals A and
        // B the array is 3, A, B, 0.
        portals[0] = static_cast<uint32_t>(portals.size() - 1);
        AI_OBJCullGroupThroughPortals(group, reinterpret_cast<char*>(portals.data()), 0, zone);
    }
    // Each cull starts from fresh reasons; otherwise one past reason would keep the group hidden
    // until the room was occupied or forced.
    counter = 0;
    return AI_C_Code_CompiledEnd;
}

int32_t VisibilityRoom_Remove()
{
    // Undoes the registration of VisibilityRoom_Init. It is called even for a room without a
    // group, whose index stayed -1.
    if (Object* room = AI_gpst_CurrentGameObject)
        AI_OBJUnregisterVisZone(room);
    return AI_C_Code_CompiledEnd;
}
