// Shared pieces of the animation tests: event-track data built from the
// fixture writer, actions and kits made in memory, and animated objects in a
// world.
#pragma once

#include <cstdint>
#include <vector>

#include "ACTstruct.h"
#include "ANIstruct.h"
#include "ObjTestSupport.h"

struct EVE_tdst_ListTracksData;

// Data of a root track (bone 0xFFFF) whose key events last `frames` each and
// put the object at x = 0, 1, 2 ... times `scale`; then one track per bone
// index given.
EVE_tdst_ListTracksData* MakeTrackData(const std::vector<uint16_t>& frames, const std::vector<uint16_t>& bones = {},
                                       float scale = 1.0f);

struct TransitionDesc
{
    uint32_t Key;
    ACT_tdst_Transition Transition;
};

struct ItemDesc
{
    std::vector<EVE_tdst_ListTracksData*> Tracks; // channel i
    float Frequency = 60.0f;
    uint8_t Repeats = 1;
    uint8_t Flags = 0;
    std::vector<TransitionDesc> Transitions;
};

inline ItemDesc Item(std::vector<EVE_tdst_ListTracksData*> tracks, float frequency = 60.0f, uint8_t repeats = 1,
                     uint8_t flags = 0)
{
    ItemDesc s;
    s.Tracks = std::move(tracks);
    s.Frequency = frequency;
    s.Repeats = repeats;
    s.Flags = flags;
    return s;
}

ACT_tdst_Action* MakeAction(const std::vector<ItemDesc>& items, uint8_t loopItem = 0);
ACT_tdst_ActionKit* MakeKit(const std::vector<ACT_tdst_Action*>& actions);

class AnimTest : public WorldTest
{
protected:
    // An animated object with an additional (reference) matrix.
    OBJ_tdst_GameObject* MakeAnimated(bool eightChannels = false);
    // A skeleton of plain members (no bones yet) that the record holds.
    void GiveSkeleton(OBJ_tdst_GameObject* object, uint32_t members);
    // Gives the kit and attaches: the kit's references, action 0 started.
    void GiveKit(OBJ_tdst_GameObject* object, ACT_tdst_ActionKit* kit);
    // Advances the object's animation by dt seconds.
    void Step(OBJ_tdst_GameObject* object, float dt);
};

ANI_tdst_Player* Current(const OBJ_tdst_GameObject* object);
ANI_tdst_Channel* Channel(const ANI_tdst_Player* player, uint32_t index);
// Position of channel 0's track 0, seconds.
float Position(const ANI_tdst_Player* player);
