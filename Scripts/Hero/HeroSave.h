// The hero's counters kept across world loads under his owner key.
#pragma once

struct OBJ_tdst_GameObject;

// Writes the hero's lasting values into the record of his owner key.
void fn_SaveHeroState(OBJ_tdst_GameObject* hero);
// Overwrites life, maximum life, the power counters and the weapon index
// with those saved under the hero's owner key, when any are.
void fn_LoadHeroState(OBJ_tdst_GameObject* hero);
