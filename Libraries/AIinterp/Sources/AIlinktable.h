// The link table: everything the interpreter runs, by section, and the map
// from the ids that data files carry to positions within a section.
#pragma once

#include <cstdint>

// One record: the id word (types: low half the id, high half the value size)
// and its handler, whose signature depends on the section.
struct AI_tdst_Link
{
    uint32_t ul_Id;
    void* p_Handler;
};

enum AI_tde_LinkSection : int32_t
{
    AI_C_Section_Categories = 0,
    AI_C_Section_Types,
    AI_C_Section_Keywords,
    AI_C_Section_Functions,
    AI_C_Section_Fields,
    AI_C_NumSections,
};

constexpr uint32_t AI_C_LastId = 16505;

// The five sections one after another, then the end record {1, 1}.
extern const AI_tdst_Link* const AI_gast_LinkTable;
// Position of every id 0-16505 within its section; 0 for unknown ids.
extern int16_t AI_gaw_IdToIndex[AI_C_LastId + 1];

// First record and record count of a section.
const AI_tdst_Link* AI_pst_LinkSection(AI_tde_LinkSection section);
uint32_t AI_ul_LinkSectionCount(AI_tde_LinkSection section);

void AI_InitLinkTable();
// Position of an id within its section (0 for ids past the map).
int16_t AI_w_IdToIndex(uint32_t id);

// Value size of a type by its type-section position, and the id there.
uint32_t AI_ul_TypeSize(int32_t typeIndex);
uint32_t AI_ul_TypeId(int32_t typeIndex);

// Type ids with a meaning to the loaders.
enum : uint16_t
{
    AI_C_Type_Bool = 32,
    AI_C_Type_Int = 33,
    AI_C_Type_Float = 34,
    AI_C_Type_Vector = 37,
    AI_C_Type_String = 38,
    AI_C_Type_Function = 39,
    AI_C_Type_Object = 40,
    AI_C_Type_Message = 41,
    AI_C_Type_Model = 42,
    AI_C_Type_Resource = 43,
    AI_C_Type_Text = 44,
    AI_C_Type_SoundEvent = 47,
    AI_C_Type_Long64 = 50,
};
