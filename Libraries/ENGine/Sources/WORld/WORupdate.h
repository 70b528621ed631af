// One frame of one world.
#pragma once

struct WOR_tdst_World;

// The passes in their fixed order: scripts, animation, dynamics and
// collision on a normal frame, the recorder's playback while it rewinds.
void WOR_UpdateWorld(WOR_tdst_World* world);
