// Loaders of script files and the resolution of the keys scripts hold.
#pragma once

#include "AIobject.h"
#include "AIstruct.h"

#include <cstdint>

// True once after every world load for a function: its compiled routine then
// resolves the keys it keeps again (the stamp takes the counter).
bool AI_b_ResolveAgain(AI_tdst_Function* function);

// Loader callbacks (argument: the file's bigfile position).
uint32_t AI_ul_CallbackLoadModel(uint32_t position);
uint32_t AI_ul_CallbackLoadVars(uint32_t position);
uint32_t AI_ul_CallbackLoadFunction(uint32_t position);
uint32_t AI_ul_CallbackLoadTranslationTable(uint32_t position);

// Readers of a file's bytes, as the callbacks use them.
AI_tdst_Vars* AI_pst_ReadVars(const void* data, uint32_t length);
AI_tdst_Function* AI_pst_ReadFunction(const void* data, uint32_t length, uint32_t key);

// True when the key names a file loaded by another reader than `reader`:
// the file that names it is damaged.
bool AI_b_NamesOtherType(uint32_t key, uint32_t (*reader)(uint32_t position));
// Queues a function file into a slot; every request counts one reference.
void AI_RequestFunction(uint32_t key, Ptr32<AI_tdst_Function>* slot);
// Forgets the requests (of functions and variables) not yet read, when the
// loader's queue was dropped.
void AI_ForgetFunctionRequests();
// Drops one reference; the last frees the function.
void AI_ReleaseFunction(AI_tdst_Function* function);
// Queues a variables file into a slot; every request counts one holder.
void AI_RequestVars(uint32_t key, Ptr32<AI_tdst_Vars>* slot);
// The holders of the record the loader's callback reads now: its requests.
uint16_t AI_uw_TakeVarsRequests(uint32_t key);
// Drops one holder; the last frees the record.
void AI_ReleaseVars(AI_tdst_Vars* vars);
// Frees the record whoever holds it (a reader's own, never loaded).
void AI_FreeVars(AI_tdst_Vars* vars);
// Resolves the record's references and translates its types, once.
void AI_ResolveVars(AI_tdst_Vars* vars);
// Frees the model with its variables and the functions it alone used.
void AI_FreeModel(AI_tdst_Model* model);

void AI_AllocInstanceBuffers(AI_tdst_Instance* instance);
void AI_CopyInstanceVarsFromSave(AI_tdst_Instance* instance);

void AI_TranslateModelNodes(AI_tdst_Model* model);
// Without a function (an event's nodes) strings and cross-model calls are
// left as they are.
void AI_TranslateFunctionNodes(AI_tdst_Node* nodes, AI_tdst_Function* function);
void AI_ResolveVarsReferences(char* buffer, uint32_t bufferSize, AI_tdst_VarDesc* desc, uint32_t count, bool translate);

bool AI_IsReferenceType(uint32_t typeId);
uint32_t AI_ResolveIfReference(uint32_t typeId, uint32_t value);
// A key's loaded file, or 0 (none) for a key the bigfile lacks, a file not
// loaded and one of another kind.
uint32_t AI_ResolveReference(uint32_t typeId, uint32_t value);
// The same for a variable's value, telling the log of a key that becomes none.
uint32_t AI_ResolveVarReference(uint32_t typeId, uint32_t value);

// The storage of a variable: its dimension words and elements, in bytes;
// 0 for a type the table does not hold.
uint64_t AI_ull_VarStorage(const AI_tdst_VarDesc* desc, uint32_t typeId);
