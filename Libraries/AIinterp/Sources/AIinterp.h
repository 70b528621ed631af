// The node interpreter: its context, the value, parameter and local stacks,
// and the run loop that walks a function's nodes.
#pragma once

#include "AIstruct.h"
#include "Ptr32.h"

#include <cstdint>

constexpr uint32_t AI_C_ValueSlotSize = 32;
constexpr uint32_t AI_C_NumValueSlots = 759;
constexpr uint32_t AI_C_ParamStackSize = 1024;
constexpr uint32_t AI_C_ParamBufferSize = 12;

// Control codes a handler returns in place of the next node; a run result of
// 7 or more is the address of the node that ended it.
enum : uint32_t
{
    AI_C_Code_Wait = 0,
    AI_C_Code_Stop = 1,
    AI_C_Code_Return = 2,
    AI_C_Code_EndPass = 3,
    AI_C_Code_ReturnTrack = 4,
    AI_C_Code_Restart = 5,
    AI_C_Code_Halt = 6,
    AI_C_Code_Last = 7,
    AI_C_Code_CompiledEnd = 1000,
};

// One entry of a type stack: the type's position in the type section and
// the address the value is read from and assigned through.
struct AI_tdst_TypedRef
{
    int16_t w_Type;
    Ptr32<char> p_Value;
};

// Type positions fixed by the link table.
enum : int16_t
{
    AI_C_TypeIdx_Bool = 0,
    AI_C_TypeIdx_Int = 1,
    AI_C_TypeIdx_Float = 2,
    AI_C_TypeIdx_Vector = 3,
    AI_C_TypeIdx_String = 4,
    AI_C_TypeIdx_Object = 6,
    AI_C_TypeIdx_Message = 7,
    AI_C_TypeIdx_Text = 10,
    AI_C_TypeIdx_Count = 26,
};

extern Ptr32<AI_tdst_Node>* AI_gp_CurrentTrackNode;
extern int32_t AI_gi_CurrentTrack;
// Seconds of the frame being run; the timer keywords count with it.
extern float AI_gf_FrameTime;

void AI_ResetContext();
// Runs the function from the node in its slot; the control code that ended
// the run, or the address of the end node.
uint32_t AI_RunFunction(AI_tdst_Function* function, Ptr32<AI_tdst_Node>* slot, uint32_t frameOffset,
                        uint32_t valueStackOffset);
// Runs an event's node list; the result as for AI_RunFunction.
uint32_t AI_RunNodeList(AI_tdst_Node* node);

// The value stack (AIvaluestack.h, inline): AI_PushValue, AI_PushInt,
// AI_PushFloat, AI_PushTypedRef; AI_PopTypedRef (on an empty stack a zero
// value of type integer), AI_PopInt, AI_PopFloat; AI_ul_ValueStackDepth (of
// the type stack) and AI_ul_ValueStackOffset (in bytes).
const char* AI_PopString();
// The string of a value stack entry (a text value is read as its string).
const char* AI_StringOf(AI_tdst_TypedRef r);

void AI_PushParam(const void* value, int32_t type);
// Copies the top parameter into a zeroed 12-byte buffer; its type position.
int32_t AI_PopParam(void* out);

// AI_i_RoundFloat (AIvaluestack.h): integer of a float, nearest, ties to
// even, the low word for huge values.

// The local stack (the frame offset is AI_gul_SizeLocalStack).
char* AI_pc_LocalStack();

// Text references: {key of a text table, entry index}.
struct AI_tdst_TextRef
{
    uint32_t ul_Key;
    int32_t i_Index;
};
constexpr uint32_t AI_C_TextNone = 0xFFFFFFFFu;
// "" for the empty text; null when the table is not loaded or the index is
// past its entries.
const char* AI_GetTextRefString(const AI_tdst_TextRef* ref);
// Entries from the index to the end of the table; 0 when there are none.
int32_t AI_GetTextRefRemaining(const AI_tdst_TextRef* ref);
// {key, index} when the key's table is loaded, else the empty text.
void AI_MakeTextRef(uint32_t key, int32_t index, AI_tdst_TextRef* out);

#include "AIvaluestack.h"
