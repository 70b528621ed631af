// Wind sources (modifier type 27), the global table that lists them and
// the wind slots through which objects ask for the wind acting on them.
#pragma once

#include <cstdint>

#include "MDFmodifier.h"
#include "Math/MATHstruct.h"

struct TAB_tdst_Table;

struct MDF_tdst_WindSource
{
    uint32_t ul_RefCount; // the modifier and each slot that keeps it
    OBJ_tdst_GameObject* pst_Owner;
    MATH_tdst_Matrix st_InvMatrix; // the owner's matrix without scale, inverted
    MATH_tdst_Vector st_Wind;      // this frame's wind, world space
    MATH_tdst_Vector st_Gust;      // local direction before normalising
    float f_HalfWidthX;
    float f_HalfWidthZ;
    float f_MinStrength;
    float f_MaxStrength;
    float f_Spike;
    float f_Bias;
    float f_Jitter;
    float f_GustFrequency;
    float f_Turbulence;
    float f_TurbulenceFrequency;
};

// The engine clock the wind runs on, in seconds.
float MDF_WindClock();

// Every active wind source; made by MDF_WindSources_Create.
extern TAB_tdst_Table* MDF_gpst_WindSources;
void MDF_WindSources_Create();
void MDF_WindSources_Destroy();
TAB_tdst_Table* MDF_WindSources_GetTable();
// Appends the source unless it is listed.
void MDF_WindSources_Add(TAB_tdst_Table* table, MDF_tdst_WindSource* source);
void MDF_WindSources_Remove(TAB_tdst_Table* table, MDF_tdst_WindSource* source);
// The wind on the object through its slot: 1 with a wind, 0 without.
int32_t MDF_WindSources_GetWind(TAB_tdst_Table* table, OBJ_tdst_GameObject* object, MDF_WindSlot* slot,
                                MATH_tdst_Vector* out);
// Whether the source blows on the object: inside its column and not
// occluded by a collision map. `distance`, when given, keeps the smaller of
// itself and the distance the test ray travelled.
bool MDF_WindSource_Test(const MDF_tdst_WindSource* source, OBJ_tdst_GameObject* object, float* distance);
void MDF_WindSource_Update(MDF_tdst_WindSource* source);
// One holder less; the last frees the source.
void MDF_WindSource_Release(MDF_tdst_WindSource* source);

// Noise of the gusts, on 32-bit integers with wrap-around.
float MDF_IntNoise01(uint32_t n);
float MDF_SmoothedNoise(uint32_t n);
float MDF_SmoothNoise1D(float x);
float MDF_GustNoise(float x, float bias, float jitter, float spike);

void MDF_WindSource_Create(OBJ_tdst_GameObject* owner, MDF_tdst_Modifier* modifier, const void* source);
void MDF_WindSource_Destroy(MDF_tdst_Modifier* modifier);
void MDF_WindSource_Apply(MDF_tdst_Modifier* modifier, void* target);
uint32_t MDF_WindSource_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor);
void MDF_WindSource_Reinit(MDF_tdst_Modifier* modifier);

// A slot that follows one named source: the wind source of its host
// object's first modifier.
class MDF_WindSlotNamed : public MDF_WindSlot
{
public:
    ~MDF_WindSlotNamed() override;
    int32_t Kind() const override { return 1; }
    void Rebind() override;
    int32_t GetWind(MATH_tdst_Vector* out) const override;

    // Filled by the object reader: the second word is the host object.
    uint32_t m_aul_Item[2] = {0, 0};
    MDF_tdst_WindSource* m_pst_Source = nullptr;
};

// A slot that finds up to two sources by itself, one candidate a frame.
class MDF_WindSlotSearch : public MDF_WindSlot
{
public:
    ~MDF_WindSlotSearch() override;
    int32_t Kind() const override { return 2; }
    void Rebind() override;
    int32_t GetWind(MATH_tdst_Vector* out) const override;
    void AddSource(MDF_tdst_WindSource* source);
    void RemoveSource(MDF_tdst_WindSource* source);

    float m_f_LastTest = -1.0f; // no clock reading is negative
    MDF_tdst_WindSource* m_apst_Sources[2] = {nullptr, nullptr};
    uint32_t m_ul_Index = 0;
};
