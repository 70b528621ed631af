// Factory records: state an object keeps across a reload of its world, a
// restart or a save game, by object key; and the save buffer that holds the
// committed records with the universe's saved variables.
#pragma once

#include "Math/MATHstruct.h"
#include "Ptr32.h"

#include <cstddef>
#include <cstdint>

struct AI_tdst_Instance;

// Flag bits of a record.
enum : uint8_t
{
    AI_C_Factory_Committed = 0x02,
    AI_C_Factory_Position = 0x08,
    AI_C_Factory_Sight = 0x10,
    AI_C_Factory_Integer = 0x20,
};

constexpr uint32_t AI_C_FactoryWords = 7;
constexpr uint32_t AI_C_FactorySlotSize = 36;
constexpr uint32_t AI_C_FactoryMaxSlots = 1000;

// A saved slot: the record's layout, with the object key where the record
// keeps its slot address.
struct AI_tdst_FactorySlot
{
    uint32_t ul_Key;
    uint32_t aul_Words[AI_C_FactoryWords];
    uint8_t uc_Flag;
    uint8_t auc_Fill[3];
};
static_assert(sizeof(AI_tdst_FactorySlot) == AI_C_FactorySlotSize);

struct AI_tdst_FactoryData
{
    Ptr32<AI_tdst_FactorySlot> pst_Slot;   // null when no slot could be given
    uint32_t aul_Words[AI_C_FactoryWords]; // 0-2 position, 3-5 sight, 6 integer
    uint8_t uc_Flag;
    uint8_t auc_Fill[3];
};
static_assert(sizeof(AI_tdst_FactoryData) == AI_C_FactorySlotSize);

// The save buffer: the whole content of a save game.
constexpr uint32_t AI_C_SaveBufferSize = 36220;
constexpr uint32_t AI_C_SaveVarsOffset = 16;
constexpr uint32_t AI_C_SaveVarsSize = 200;
constexpr uint32_t AI_C_SaveFactoryCountOffset = 216;
constexpr uint32_t AI_C_SaveSlotsOffset = 220;
constexpr uint32_t AI_C_SaveMagic = 327880;

struct AI_tdst_SaveBuffer
{
    uint32_t ul_LevelCode; // low 12 bits: the level
    uint32_t ul_Time;
    uint32_t ul_Value;
    uint32_t ul_Magic; // 327880
    uint8_t auc_Vars[AI_C_SaveVarsSize];
    uint32_t ul_FactoryBytes; // saved count x 36
    AI_tdst_FactorySlot ast_Slots[AI_C_FactoryMaxSlots];
};
static_assert(sizeof(AI_tdst_SaveBuffer) == AI_C_SaveBufferSize);
static_assert(offsetof(AI_tdst_SaveBuffer, ul_FactoryBytes) == AI_C_SaveFactoryCountOffset);
static_assert(offsetof(AI_tdst_SaveBuffer, ast_Slots) == AI_C_SaveSlotsOffset);

extern AI_tdst_SaveBuffer AI_SaveBuffer;
// Saved slots in use (0-1000).
extern uint32_t AI_gul_FactorySavedCount;

// Record access; a null record is fatal.
void AI_FactorySetPosition(AI_tdst_FactoryData* record, const MATH_tdst_Vector* position);
void AI_FactorySetSight(AI_tdst_FactoryData* record, const MATH_tdst_Vector* sight);
void AI_FactorySetInteger(AI_tdst_FactoryData* record, int32_t value);
void AI_FactorySetValue(AI_tdst_FactoryData* record, int32_t offset, int32_t value);
void AI_FactorySetFloatValue(AI_tdst_FactoryData* record, int32_t offset, float value);
void AI_FactoryGetPosition(const AI_tdst_FactoryData* record, MATH_tdst_Vector* out);
void AI_FactoryGetSight(const AI_tdst_FactoryData* record, MATH_tdst_Vector* out);
int32_t AI_FactoryGetInteger(const AI_tdst_FactoryData* record);
int32_t AI_FactoryGetValue(const AI_tdst_FactoryData* record, int32_t offset);
float AI_FactoryGetFloatValue(const AI_tdst_FactoryData* record, int32_t offset);

// 1 when the key's record existed (run-time or saved), 0 otherwise.
int32_t AI_FactoryFindOrCreate(uint32_t key, AI_tdst_FactoryData** out, int32_t create);
int32_t AI_FactoryCreate(uint32_t key, AI_tdst_FactoryData** out);
int32_t AI_FactoryFind(uint32_t key, AI_tdst_FactoryData** out);
void AI_DetachFactoryRecord(AI_tdst_Instance* instance);

// Commits the record of the target instance (the target is reset first).
void AI_FactoryCommitInstance();
void AI_FactoryCommitRecord(AI_tdst_FactoryData* record);
void AI_FactoryCommitAll();
void AI_FactoryRestoreAll();
// The records and the saved records, made by the program's start in its
// fixed order (the records also on first use).
void AI_FactoryMakeContainers();
void AI_FactoryClear(bool alsoSaved);
void AI_FactoryClearAll();
// Run-time records in the map.
uint32_t AI_FactoryRecordCount();
uint32_t AI_FactoryStoreCount();
uint32_t AI_FactoryLoadCount();

// The universe instance's variables flagged for saving, to and from the save
// buffer. Addresses of loaded files are stored as their keys. False, with
// nothing copied, when they do not fit the 200 bytes or the saved data does
// not match the variables.
bool AI_SaveBufferStoreVars(const AI_tdst_Instance* universe);
bool AI_SaveBufferLoadVars(AI_tdst_Instance* universe);
