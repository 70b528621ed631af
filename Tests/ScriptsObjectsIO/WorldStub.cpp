// The collision and hierarchy stand-ins of the interactive objects' tests.
#include "WorldStub.h"

#include "AIfunctions_act.h"
#include "AIfunctions_col.h"
#include "AIfunctions_objhier.h"
#include "AIfunctions_wor.h"
#include "Ptr32.h"

namespace worldstub
{
// Replaces the engine's collision, hierarchy, portal and action calls with functions that answer
// from these globals or record into them. A test fills Collected, Fathers, PlayerDone or Item to
// decide what a script sees, and reads the portal and action lists to learn what it did. The
// globals outlive a single test, so Reset has to run between tests or one would see the other's
// world.
std::vector<OBJ_tdst_GameObject*> Collected;
std::map<OBJ_tdst_GameObject*, OBJ_tdst_GameObject*> Fathers;

std::vector<std::pair<OBJ_tdst_GameObject*, int32_t>> PortalsAdded;
std::vector<OBJ_tdst_GameObject*> PortalsRemoved;

std::map<OBJ_tdst_GameObject*, int32_t> Actions;
std::vector<std::pair<OBJ_tdst_GameObject*, int32_t>> ActionsSet;
bool PlayerDone = false;
int32_t Item = 0;

void Reset()
{
    Actions.clear();
    ActionsSet.clear();
    PlayerDone = false;
    Item = 0;
    Collected.clear();
    Fathers.clear();
    PortalsAdded.clear();
    PortalsRemoved.clear();
}
} // namespace worldstub

// The zone arguments are ignored: the whole of Collected is written as 32-bit addresses in its own
// order. The caller's array must have room for all of it.
int32_t AI_COLCollectObjects(OBJ_tdst_GameObject*, uint32_t* objects, int32_t, int32_t, int32_t, int32_t, int32_t)
{
    int32_t n = 0;
    for (OBJ_tdst_GameObject* o : worldstub::Collected)
        objects[n++] = host::Addr32(o);
    return n;
}

OBJ_tdst_GameObject* AI_OBJGetFatherIfChild(OBJ_tdst_GameObject* object)
{
    // Looked up with find, because operator[] would add an empty entry for each object asked
    // about.
    const auto f = worldstub::Fathers.find(object);
    return f == worldstub::Fathers.end() ? nullptr : f->second;
}

uint32_t AI_WORAddPortal(OBJ_tdst_GameObject* object, int32_t, int32_t, uint32_t*, int32_t count, int32_t)
{
    // Keeps the count but not the list itself, and reports success each time.
    worldstub::PortalsAdded.push_back({object, count});
    return 1;
}

void AI_WORRemovePortal(OBJ_tdst_GameObject* object)
{
    worldstub::PortalsRemoved.push_back(object);
}

void AI_ACTSetAction(OBJ_tdst_GameObject* object, int32_t action)
{
    // The map holds the latest action while the list keeps the history: setting one action twice
    // gives one map entry and two list entries.
    worldstub::Actions[object] = action;
    worldstub::ActionsSet.push_back({object, action});
}

int32_t AI_ACTGetCurrentAction(OBJ_tdst_GameObject* object)
{
    const auto a = worldstub::Actions.find(object);
    // -1 stands for an object that was given no action since the last Reset.
    return a == worldstub::Actions.end() ? -1 : a->second;
}

int32_t AI_ANIIsMainPlayerDone(OBJ_tdst_GameObject*)
{
    return worldstub::PlayerDone ? 1 : 0;
}

int32_t AI_ACTGetCurrentItem(OBJ_tdst_GameObject*)
{
    return worldstub::Item;
}
