// Small procedures of game-flow objects that the combat code shares.
#pragma once

#include "SCRkeys.h"

#include <cstdint>

struct OBJ_tdst_GameObject;

// 1 when the mask shares a bit with the Global object's mode bits.
int32_t fn_bTestGlobalModeBits(OBJ_tdst_GameObject* global, int32_t mask);
inline constexpr auto& fn_bTestGlobalMask = fn_bTestGlobalModeBits;
// 1 when the rewind manager's hold value is above 0.2, or while the hero's
// power runs.
int32_t fn_bIsRewindBlocked(OBJ_tdst_GameObject* rewindManager);

// The state that drops every waiting message of the current object, as
// several models register it.
#define ENEMIESSHARED_KEYS(K)                                                                                          \
    K(0x0b00460f, fn_DiscardMessages, State)                                                                           \
    K(0x32019b5e, fn_DiscardMessages, State)                                                                           \
    K(0x70000478, fn_DiscardMessages, State)                                                                           \
    K(0x330008a4, fn_DiscardMessages, State)

int32_t fn_DiscardMessages();

inline constexpr SCR_tdst_Key EnemiesShared_Keys[] = {ENEMIESSHARED_KEYS(SCR_KEY_ROW)};

inline constexpr SCR_tdst_KeyList EnemiesShared_KeyList()
{
    return SCR_KeyList("EnemiesShared", EnemiesShared_Keys);
}
