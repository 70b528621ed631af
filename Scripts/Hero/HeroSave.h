// The hero's counters kept across world loads under his owner key.
#pragma once

struct OBJ_tdst_GameObject;

// Overwrites life, maximum life, the power counters and the weapon index
// with those saved under the hero's owner key, when any are.
void Hero_RestoreCounters(OBJ_tdst_GameObject* hero);
