// Cross-model functions: the table read from ".ttt" files and the nodes that
// define and call them, linked after a load.
#pragma once

#include "AIstruct.h"

#include <cstdint>

constexpr int32_t AI_C_MaxDynAIFunctions = 4096;
constexpr int32_t AI_C_MaxDynAINodes = 6000;
constexpr uint32_t AI_C_MaxDynAIParams = 16;

struct AI_tdst_DynAIFunction
{
    uint32_t ul_Index;
    uint32_t ul_ID;
    uint32_t ul_Model;
    uint32_t ul_File;
    AI_tdst_Node* pst_Definition;
    uint32_t ul_NbParams;
    uint32_t ul_ReturnType;
    uint32_t aul_ParamTypes[AI_C_MaxDynAIParams];
};

extern AI_tdst_DynAIFunction* AI_gpast_DynAIFunctionTT[AI_C_MaxDynAIFunctions];
extern int32_t AI_i_DynAIFunctionTTLevel;
// List 0: pending definition nodes; list 1: pending call nodes.
extern AI_tdst_Node* AI_gpst_DynAINodeStack[2][AI_C_MaxDynAINodes];
extern int32_t AI_gi_DynAINodeLevel[2];
extern int32_t AI_gi_FunctionStackLevel;

// The local stack: the frame offset of the running function and the locals
// high-water mark of the running cross-model body.
constexpr uint32_t AI_C_LocalStackSize = 10024;
constexpr uint32_t AI_C_DynAIFirstFrame = 7168;
extern uint32_t AI_gul_SizeLocalStack;
extern uint32_t AI_gul_LocalHighWater;

// What a cross-model call keeps of its caller's frame.
struct AI_tdst_DynAIFrame
{
    uint32_t ul_CallerBase;
    uint32_t ul_CallerHighWater;
};

// Opens the callee's frame (the first call above the track's locals, a
// nested one above its caller's) and enters the call level; a frame that
// would not fit the local stack is fatal.
AI_tdst_DynAIFrame AI_OpenDynAIFrame(AI_tdst_DynAIFunction* callee);
// Leaves the call level and gives the caller its frame back.
void AI_CloseDynAIFrame(const AI_tdst_DynAIFrame& frame);
// The function running at a call level (1 = the outermost call).
AI_tdst_DynAIFunction* AI_pst_DynAIFunctionAtLevel(int32_t level);

// Parses a translation table's text; null on success, else the error text.
const char* AI_ParseTranslationTable(const char* text, uint32_t length);
void AI_PushDynAINode(int32_t list, AI_tdst_Node* node);
void AI_LinkDynAIFunctions();
AI_tdst_DynAIFunction* AI_FindDynAIFunction(uint32_t id);
void AI_FreeDynAIFunctionTable();
void AI_ResetDynAINodeStacks();
