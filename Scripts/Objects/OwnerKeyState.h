// The owner-key convention: a model keeps the state that must outlive a
// world load in the factory record filed under its object's owner key
// (mk_owner). The save writes the words, the load reads them back before
// the object's look is set from them.
#pragma once

#include "Math/MATHstruct.h"

#include <cstdint>

struct OBJ_tdst_GameObject;

enum : int32_t
{
    IO_C_NoOwnerKey = -1,
    // Flag bits of the record: position words, sight words, integer word.
    IO_C_FactPosition = 0x08,
    IO_C_FactSight = 0x10,
    IO_C_FactInteger = 0x20,
    // Raw words of a record.
    IO_C_FactWords = 7,
};

// Reports of a missing owner key that several models share.
inline constexpr const char* IO_sz_OwnerKeyNotSet =
    "The Owner's Key is not set. The object will not be where it is currently, but will be replace to it's "
    "original position";
inline constexpr const char* IO_sz_OwnerKeyNotSetTrapeze =
    "The owner key is not set for this object [IO_TrapezeTrigger]";

// The words a flagged model keeps: the integer word and, when b_Position,
// the three position words.
struct IO_tdst_OwnerWords
{
    int32_t i_Integer = 0;
    bool b_Position = false;
    MATH_tdst_Vector st_Position = {0.0f, 0.0f, 0.0f};
};

// One owner-key model: where its key sits, what it reports without one, how
// its variables become words and how words read back are applied. Apply
// returns false for words it refuses (a damaged record): the object then
// keeps its initial state.
struct IO_tdst_OwnerModel
{
    uint32_t ul_OwnerOffset;
    const char* sz_MissingKeyReport; // null: nothing reported
    void (*pfn_Words)(OBJ_tdst_GameObject* object, char* vars, IO_tdst_OwnerWords* out);
    bool (*pfn_Apply)(OBJ_tdst_GameObject* object, char* vars, const IO_tdst_OwnerWords& words);
    bool b_KeepsPosition = false; // the model reads the position words back
};

// The object's owner key; -1 without an instance or a buffer that ends
// before the key.
int32_t IO_i_OwnerKey(OBJ_tdst_GameObject* object, uint32_t ownerOffset);

// Attaches the key's record to the object's instance for a save, creating
// it when the store holds none; false when no record could be had.
bool IO_b_OwnerAttachForSave(OBJ_tdst_GameObject* object, int32_t key);
// Attaches the key's existing record for a load; false when there is none
// (the object was never saved, or a restart cleared it).
bool IO_b_OwnerAttachForLoad(OBJ_tdst_GameObject* object, int32_t key);

// Raw words of the attached record. Word numbers outside 0-6 are reported
// and refused (false), never handed to the store.
bool IO_b_OwnerSetWord(OBJ_tdst_GameObject* object, int32_t word, int32_t value);
bool IO_b_OwnerGetWord(OBJ_tdst_GameObject* object, int32_t word, int32_t* out);
bool IO_b_OwnerSetFloatWord(OBJ_tdst_GameObject* object, int32_t word, float value);
bool IO_b_OwnerGetFloatWord(OBJ_tdst_GameObject* object, int32_t word, float* out);

// The save and load of a flagged model on the object, in the object's own
// script context. The load answers whether words were applied.
void fn_SaveOwnerState(OBJ_tdst_GameObject* object, const IO_tdst_OwnerModel& model);
bool fn_LoadOwnerState(OBJ_tdst_GameObject* object, const IO_tdst_OwnerModel& model);

// The owner-key models of the interactive objects.
extern const IO_tdst_OwnerModel Lever_Owner;
extern const IO_tdst_OwnerModel Door_Owner;
extern const IO_tdst_OwnerModel Plate_Owner;
extern const IO_tdst_OwnerModel Hang_Owner;
extern const IO_tdst_OwnerModel Rotator_Owner;
extern const IO_tdst_OwnerModel TwoStage_Owner;
extern const IO_tdst_OwnerModel OnOff_Owner;
extern const IO_tdst_OwnerModel OneShot_Owner;
extern const IO_tdst_OwnerModel Trapeze_Owner;
extern const IO_tdst_OwnerModel Pull_Owner;
