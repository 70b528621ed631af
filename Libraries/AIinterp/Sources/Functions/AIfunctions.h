// The evaluators of the built-in functions: what the interpreter calls for a
// built-in-call node (the node in, the next node or a control code out).
#pragma once

#include "AIfunctions_list.h"
#include "AIstruct.h"

#include <cstdint>

#define AI_DECLARE_EVALUATOR(id, Name, ...) AI_tdst_Node* AI_EvalFunc_##Name(AI_tdst_Node* node);
#define AI_DECLARE_NO_ROW(id, evaluator)
AI_FUNCTIONS_ALL(AI_DECLARE_EVALUATOR, AI_DECLARE_NO_ROW)
#undef AI_DECLARE_EVALUATOR
#undef AI_DECLARE_NO_ROW

// Shared evaluators of the built-ins without work of their own: each takes as
// many values as its built-in has arguments and pushes what stands in for the
// absent work; the Target ones reset the target first.
AI_tdst_Node* AI_EvalFunc_StubNothing(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_StubPushOne(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_StubPushZero(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_StubPushMinusOne(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_StubPushFloatZero(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_StubPopString(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_StubPopStringDrop1(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_StubPopStringDrop2(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_StubPopStringPushEmpty(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_StubReplaceWithZero(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_StubDrop1(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_StubTargetDrop1(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_StubDrop1PushMinusOne(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_StubTargetDrop1PushMinusOne(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_StubDrop1PushFloatZero(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_StubDrop2(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_StubTargetDrop2(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_StubDrop2PushMinusOne(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_StubTargetDrop2PushMinusOne(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_StubDrop2PushFloatZero(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_StubDrop3(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_StubTargetDrop3(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_StubDrop4(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_StubTargetDrop4(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_StubDrop4PushZero(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_StubDrop5PushZero(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_StubTarget(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_StubTargetPushNullVector(AI_tdst_Node* node);
// Marks the node that follows (flag value 2) and goes on.
AI_tdst_Node* AI_EvalFunc_StubMarkNext(AI_tdst_Node* node);

// The guard of the built-ins that must not run inside a script
// sub-function: a fatal error naming the built-in when one does.
void AI_CheckNotInFunction(const char* name);
