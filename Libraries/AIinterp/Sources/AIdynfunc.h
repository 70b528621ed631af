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

// Parses a translation table's text; null on success, else the error text.
const char* AI_ParseTranslationTable(const char* text, uint32_t length);
void AI_PushDynAINode(int32_t list, AI_tdst_Node* node);
void AI_LinkDynAIFunctions();
AI_tdst_DynAIFunction* AI_FindDynAIFunction(uint32_t id);
void AI_FreeDynAIFunctionTable();
void AI_ResetDynAINodeStacks();
