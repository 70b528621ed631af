// Key lists: each family names its compiled routines once, in an X-macro
// list of (key, routine, role). The list gives both the family's rows of the
// compiled-script table and the ".ofc" records of its models' files.
//
//   #define HERO_KEYS(K) K(0x0a000420, Varek_Setup, Callback) ...
//   inline constexpr SCR_tdst_Key Hero_Keys[] = {HERO_KEYS(SCR_KEY_ROW)};
#pragma once

#include "AIstruct.h"

#include <cstdint>
#include <vector>

enum SCR_tde_Role : uint8_t
{
    SCR_C_Role_Track,     // runs on a track from the model's start
    SCR_C_Role_State,     // handed a track by key
    SCR_C_Role_Callback,  // a callback of the model (5 set-up, 4 initialisation)
    SCR_C_Role_Procedure, // run in place by other routines
};

struct SCR_tdst_Key
{
    uint32_t ul_Key;
    AI_tdpfni_Compiled pfni_Routine;
    SCR_tde_Role e_Role;
    const char* sz_Name;
};

#define SCR_KEY_ROW(key, routine, role) SCR_tdst_Key{key, routine, SCR_C_Role_##role, #routine},

struct SCR_tdst_KeyList
{
    const char* sz_Family;
    const SCR_tdst_Key* pst_Keys;
    uint32_t ul_Count;
};

template <uint32_t N> constexpr SCR_tdst_KeyList SCR_KeyList(const char* family, const SCR_tdst_Key (&keys)[N])
{
    return {family, keys, N};
}

// Installs the lists as the compiled-script table. A key found twice, in one
// list or two, refuses them all: false, with the key in *refused.
bool SCR_b_InstallKeyLists(const SCR_tdst_KeyList* lists, uint32_t count, uint32_t* refused = nullptr);
// The same at start-up, where a refusal is a fatal error naming the key.
void SCR_InstallAtStartUp(const SCR_tdst_KeyList* lists, uint32_t count);

// The keys a model file lists as ".ofc" records: every key of the list, in
// its order.
std::vector<uint32_t> SCR_OfcKeys(const SCR_tdst_KeyList& list);
