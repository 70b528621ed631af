// Script records: models, variables, functions, nodes, instances, messages.
//
// Records hold addresses in 4-byte fields (engine memory lies below 4 GB).
// Compiled scripts and built-ins reach instance variables by byte offset into
// pc_VarsBuffer, so the buffers keep the layout of the variables files.
#pragma once

#include "Math/MATHstruct.h"
#include "Ptr32.h"

#include <cstdint>

struct OBJ_tdst_GameObject;
struct AI_tdst_Function;
struct AI_tdst_FactoryData;

constexpr int AI_C_NumTracks = 5;
// Bits 0-29 of a count word: elements; bits 30-31: dimensions.
constexpr uint32_t AI_C_CountMask = 0x3FFFFFFFu;
inline uint32_t AI_ul_Elements(uint32_t countWord)
{
    return countWord & AI_C_CountMask;
}
inline uint32_t AI_ul_Dimensions(uint32_t countWord)
{
    return countWord >> 30;
}

// Variable flags.
enum : uint16_t
{
    AI_C_VarFlag_Save = 0x10,   // kept in a save game (universe instance)
    AI_C_VarFlag_Reinit = 0x20, // re-initialised even in the universe instance
};

struct AI_tdst_VarDesc
{
    int32_t i_Offset;
    uint32_t ul_CountWord;
    uint16_t uw_Type; // type id as read; its type-section index once translated
    uint16_t uw_Flags;
};
static_assert(sizeof(AI_tdst_VarDesc) == 12);

struct AI_tdst_VarName
{
    uint32_t ul_Hash; // CRC-32 of the 30-byte name field
    uint32_t ul_Zero;
};

struct AI_tdst_Vars
{
    Ptr32<char> pc_BufferInit;
    uint32_t ul_BufferSize;
    Ptr32<AI_tdst_VarDesc> pst_Desc;
    uint32_t ul_NbDesc;
    uint32_t ul_Header;
    Ptr32<AI_tdst_VarName> pst_Names;
    Ptr32<AI_tdst_Function> apst_Tracks[AI_C_NumTracks];
    uint32_t ul_NbCallbacks;
    Ptr32<Ptr32<AI_tdst_Function>> ppst_Callbacks;
    // Models and instances naming the same file share the record: one count
    // per slot the loader fills with it.
    uint16_t uw_Holders;
    // Its references are addresses and its types indices (done once).
    uint8_t c_Resolved;
};

struct AI_tdst_Node
{
    int32_t l_Param; // constant, offset, key or address; jumps: distance in nodes
    int16_t w_Param;
    uint8_t c_Flags;
    uint8_t c_Category;
};
static_assert(sizeof(AI_tdst_Node) == 8);

// Node flag on a list's first node: the list is translated.
constexpr uint8_t AI_C_NodeFlag_Translated = 0x04;
// Category of the node that ends a list; it is never translated.
constexpr uint8_t AI_C_Category_End = 31;

typedef int32_t (*AI_tdpfni_Compiled)();

struct AI_tdst_Function
{
    Ptr32<AI_tdst_Node> pst_Nodes;
    uint32_t ul_SizeLocal;
    Ptr32<char> pc_LocalData;
    int16_t w_RefCount;
    AI_tdpfni_Compiled pfni_Compiled;
    uint32_t ul_LoadStamp;
};

struct AI_tdst_Model
{
    Ptr32<AI_tdst_Vars> pst_Vars;
    Ptr32<Ptr32<AI_tdst_Function>> ppst_Functions;
    uint32_t ul_NbFunctions;
    uint16_t uw_RefCount;
    uint8_t c_Translated;
    uint8_t c_Suspended;
};

struct AI_tdst_Listener
{
    Ptr32<AI_tdst_Function> pst_Function;
    int32_t i_Callback; // 0-8
    Ptr32<OBJ_tdst_GameObject> pst_Object;
};

// A track's resume node: null when the track has no function, this value
// when its function runs as a compiled routine.
constexpr uint32_t AI_C_TrackCompiled = 0xFFFFFFFFu;

struct AI_tdst_Instance
{
    Ptr32<AI_tdst_Model> pst_Model;
    Ptr32<AI_tdst_Node> apst_CurrentNode[AI_C_NumTracks];
    Ptr32<AI_tdst_Function> apst_Tracks[AI_C_NumTracks];
    float af_Wait[AI_C_NumTracks];
    Ptr32<char> pc_VarsBufferInit;
    Ptr32<char> pc_VarsBuffer;
    uint32_t ul_NbListeners;
    Ptr32<AI_tdst_Listener> pst_Listeners;
    Ptr32<AI_tdst_Vars> pst_Vars; // the instance's own overrides until applied
    Ptr32<AI_tdst_FactoryData> pst_FactoryData;
};

struct AI_tdst_Message
{
    Ptr32<OBJ_tdst_GameObject> pst_Sender;
    Ptr32<OBJ_tdst_GameObject> pst_Object;
    MATH_tdst_Vector st_VectorA;
    MATH_tdst_Vector st_VectorB;
    float f_ValueA;
    float f_ValueB;
    int32_t i_Id;
    int32_t i_Param;
    int32_t i_Type;
};
static_assert(sizeof(AI_tdst_Message) == 52);

// Messages the behaviour scripts agree on, by type and id: event on, off
// and run (the parameter is the receiving script's base, a multiple of 100,
// plus the event number), and save state (into the owner-key record).
struct AI_tdst_MessageKind
{
    int32_t i_Type;
    int32_t i_Id;
};
inline constexpr AI_tdst_MessageKind C_Msg_EventOn{2, 350};
inline constexpr AI_tdst_MessageKind C_Msg_EventOff{2, 351};
inline constexpr AI_tdst_MessageKind C_Msg_EventRun{2, 352};
inline constexpr AI_tdst_MessageKind C_Msg_SaveState{7, 1};

constexpr uint32_t AI_C_MessageBoxSize = 5;

struct AI_tdst_MessageBox
{
    AI_tdst_Message ast_Messages[AI_C_MessageBoxSize];
    uint32_t ul_Count; // 0-5
};
static_assert(sizeof(AI_tdst_MessageBox) == 5 * 52 + 4);

struct AI_tdst_DelayedMessage
{
    AI_tdst_DelayedMessage* pst_Next;
    AI_tdst_DelayedMessage* pst_Prev;
    Ptr32<OBJ_tdst_GameObject> pst_Target;
    AI_tdst_Message st_Message;
    uint64_t ull_Due;    // microseconds of the script clock
    uint64_t ull_Posted; // microseconds of the script clock
    uint32_t ul_Delivered;
};

// The global list of delayed messages: a head sentinel that points to itself
// when the list is empty.
extern AI_tdst_DelayedMessage AI_gst_DelayedMessages;

// Addresses of array elements; the element size is the value size of the
// type (a type-section index). No index is checked.
char* AI_GetArrayElement1(int32_t type, char* array, int32_t i);
char* AI_GetArrayElement2(int32_t type, char* array, int32_t i, int32_t j);
char* AI_GetArrayElement3(int32_t type, char* array, int32_t i, int32_t j, int32_t k);
