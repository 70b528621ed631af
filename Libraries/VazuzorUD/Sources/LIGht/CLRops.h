// Packed colour operations on 0xAABBGGRR words, four 8-bit channels at once.
#pragma once

#include <cstdint>

uint32_t CLR_Scale(uint32_t colour, float f);
uint32_t CLR_Blend(uint32_t a, uint32_t b, float f);
// Like CLR_Scale with the weight read through the current weight table.
uint32_t CLR_ScaleByTable(uint32_t colour, float f);
void CLR_AddSaturated(uint32_t* colour, uint32_t c);
void CLR_SubSaturated(uint32_t* colour, uint32_t c);
void CLR_Modulate(const uint32_t* src, const uint32_t* mod, uint32_t count, uint32_t* dst);
void CLR_AddSaturatedArray(uint32_t c, const uint32_t* src, uint32_t count, uint32_t* dst);

// The two weight tables: the linear one (entry i = i) and the steep curve.
extern uint32_t LGT_gaul_WeightLinear[256];
extern uint32_t LGT_gaul_WeightSteep[256];
// The table colour scaling reads; the linear one unless set otherwise.
extern const uint32_t* LGT_gpul_WeightTable;
void LGT_InitWeightTables();
