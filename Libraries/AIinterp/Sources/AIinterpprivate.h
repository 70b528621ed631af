// Private to the interpreter: the handler tables and what the handlers share.
#pragma once

#include "AIinterp.h"

#include "AIcontext.h"

#include <cstdint>

typedef AI_tdst_Node* (*AI_tdpfn_NodeHandler)(AI_tdst_Node* node);

// A handler result that is a control code, not a node.
inline AI_tdst_Node* AI_CodeNode(uint32_t code)
{
    return reinterpret_cast<AI_tdst_Node*>(static_cast<uintptr_t>(code));
}
inline bool AI_b_IsCode(const AI_tdst_Node* node)
{
    return reinterpret_cast<uintptr_t>(node) < AI_C_Code_Last;
}

// Keyword handlers by keyword position; field handlers by field position.
// The node loop reads the keyword table itself: a call less per keyword.
extern AI_tdpfn_NodeHandler AI_gapfn_Keywords[128];
AI_tdst_Node* AI_RunKeyword(AI_tdst_Node* node);
AI_tdst_Node* AI_RunField(AI_tdst_Node* node);

// A type position from a node; a position past the section reads as integer.
inline int16_t AI_w_NodeType(const AI_tdst_Node* node)
{
    return (node->w_Param >= 0 && node->w_Param < AI_C_TypeIdx_Count) ? node->w_Param
                                                                      : static_cast<int16_t>(AI_C_TypeIdx_Int);
}

// The place of size bytes at p when it lies inside [start, start + length);
// else a zeroed scratch place, so that no script value reaches outside its
// buffer.
char* AI_pc_ScratchPlace();
inline char* AI_pc_CheckedPlace(char* p, uint32_t size, const char* start, uint32_t length)
{
    const uintptr_t a = reinterpret_cast<uintptr_t>(p);
    const uintptr_t s = reinterpret_cast<uintptr_t>(start);
    if (start && a >= s && size <= length && a - s <= length - size)
        return p;
    return AI_pc_ScratchPlace();
}

// Copies a value of the type with its copy rule into dst.
void AI_CopyValue(char* dst, const char* src, int32_t type);
// The copy of a world object value: actor codes become the main actors.
void AI_CopyObjectValue(char* dst, const char* src);

// The top entry without removing it; null on an empty stack.
AI_tdst_TypedRef* AI_pst_TopTypedRef();

// Text table lookup of the text subsystem: entry count, per-entry offsets,
// text block and its length (closing 0 included); null when the table is
// not loaded.
struct AI_tdst_TextTable
{
    uint32_t ul_Count;
    const uint32_t* pul_Offsets;
    const char* pc_Text;
    uint32_t ul_TextLength;
};
const AI_tdst_TextTable* AI_pst_FindTextTable(uint32_t key);

void AI_SetValueStackOffset(uint32_t offset);
void AI_ClearParamStack();
const AI_tdst_TypedRef* AI_pst_ParamAt(int32_t n);

// After a built-in the target is the running object again.
inline void AI_ResetTarget()
{
    AI_gpst_TargetInstance = AI_gpst_CurrentInstance;
    AI_gpst_TargetGameObject = AI_gpst_CurrentGameObject;
}
