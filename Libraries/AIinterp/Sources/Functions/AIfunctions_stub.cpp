// The built-ins without work of their own, and the guard against built-ins
// used inside a script sub-function.
#include "AIdynfunc.h"
#include "AIfunctions.h"
#include "AIinterpprivate.h"
#include "Math/MATHstruct.h"
#include "PCApp.h"

#include <cstdio>

// Evaluators for built-ins that do no work but must leave the script's value stack as the script
// expects. Each takes the current node, removes the arguments, pushes a fixed result if there is
// one, and returns the next node. The helpers keep one order: target reset, then pops, then push.
// An evaluator with the wrong number of pops would shift the values that later nodes read. Apart
// from these, one evaluator flags the following node, and AI_CheckNotInFunction raises an assert
// when called inside a script function.
#define AIFUNCTIONS_STUB_SOURCE "Libraries/AIinterp/Sources/Functions/AIfunctions_stub.cpp"

namespace
{
// Takes the values (unread), resetting the target first when asked.
AI_tdst_Node* Take(AI_tdst_Node* node, int32_t count, bool target)
{
    // The target is reset even when the count is 0, which is how the evaluators without arguments
    // use it.
    if (target)
        AI_ResetTarget();
    for (; count > 0; count--)
        AI_PopTypedRef();
    return node + 1;
}

// The push follows the pops, so the result takes the place of the arguments: with a count of 2 the
// stack ends one value shorter, with 0 one value longer.
AI_tdst_Node* TakePushInt(AI_tdst_Node* node, int32_t count, bool target, int32_t value)
{
    node = Take(node, count, target);
    AI_PushInt(value);
    return node;
}

AI_tdst_Node* TakePushFloatZero(AI_tdst_Node* node, int32_t count)
{
    node = Take(node, count, false);
    AI_PushFloat(0.0f);
    return node;
}
} // namespace

AI_tdst_Node* AI_EvalFunc_StubNothing(AI_tdst_Node* node)
{
    return node + 1;
}
AI_tdst_Node* AI_EvalFunc_StubPushOne(AI_tdst_Node* node)
{
    return TakePushInt(node, 0, false, 1);
}
AI_tdst_Node* AI_EvalFunc_StubPushZero(AI_tdst_Node* node)
{
    return TakePushInt(node, 0, false, 0);
}
AI_tdst_Node* AI_EvalFunc_StubPushMinusOne(AI_tdst_Node* node)
{
    return TakePushInt(node, 0, false, -1);
}
AI_tdst_Node* AI_EvalFunc_StubPushFloatZero(AI_tdst_Node* node)
{
    return TakePushFloatZero(node, 0);
}
AI_tdst_Node* AI_EvalFunc_StubPopString(AI_tdst_Node* node)
{
    // The string lies on top of the stack, so it goes first; the variants below then drop the
    // values under it.
    AI_PopString();
    return node + 1;
}
AI_tdst_Node* AI_EvalFunc_StubPopStringDrop1(AI_tdst_Node* node)
{
    AI_PopString();
    return Take(node, 1, false);
}
AI_tdst_Node* AI_EvalFunc_StubPopStringDrop2(AI_tdst_Node* node)
{
    AI_PopString();
    return Take(node, 2, false);
}
AI_tdst_Node* AI_EvalFunc_StubPopStringPushEmpty(AI_tdst_Node* node)
{
    // Drops the argument without reading it as a string, then pushes a zero value tagged as a
    // string, leaving the stack depth unchanged.
    AI_PopTypedRef();
    const uint32_t none = 0;
    AI_PushValue(&none, AI_C_TypeIdx_String);
    return node + 1;
}
AI_tdst_Node* AI_EvalFunc_StubReplaceWithZero(AI_tdst_Node* node)
{
    return TakePushInt(node, 1, false, 0);
}
AI_tdst_Node* AI_EvalFunc_StubDrop1(AI_tdst_Node* node)
{
    return Take(node, 1, false);
}
AI_tdst_Node* AI_EvalFunc_StubTargetDrop1(AI_tdst_Node* node)
{
    return Take(node, 1, true);
}
AI_tdst_Node* AI_EvalFunc_StubDrop1PushMinusOne(AI_tdst_Node* node)
{
    return TakePushInt(node, 1, false, -1);
}
AI_tdst_Node* AI_EvalFunc_StubTargetDrop1PushMinusOne(AI_tdst_Node* node)
{
    return TakePushInt(node, 1, true, -1);
}
AI_tdst_Node* AI_EvalFunc_StubDrop1PushFloatZero(AI_tdst_Node* node)
{
    return TakePushFloatZero(node, 1);
}
AI_tdst_Node* AI_EvalFunc_StubDrop2(AI_tdst_Node* node)
{
    return Take(node, 2, false);
}
AI_tdst_Node* AI_EvalFunc_StubTargetDrop2(AI_tdst_Node* node)
{
    return Take(node, 2, true);
}
AI_tdst_Node* AI_EvalFunc_StubDrop2PushMinusOne(AI_tdst_Node* node)
{
    return TakePushInt(node, 2, false, -1);
}
AI_tdst_Node* AI_EvalFunc_StubTargetDrop2PushMinusOne(AI_tdst_Node* node)
{
    return TakePushInt(node, 2, true, -1);
}
AI_tdst_Node* AI_EvalFunc_StubDrop2PushFloatZero(AI_tdst_Node* node)
{
    return TakePushFloatZero(node, 2);
}
AI_tdst_Node* AI_EvalFunc_StubDrop3(AI_tdst_Node* node)
{
    return Take(node, 3, false);
}
AI_tdst_Node* AI_EvalFunc_StubTargetDrop3(AI_tdst_Node* node)
{
    return Take(node, 3, true);
}
AI_tdst_Node* AI_EvalFunc_StubDrop4(AI_tdst_Node* node)
{
    return Take(node, 4, false);
}
AI_tdst_Node* AI_EvalFunc_StubTargetDrop4(AI_tdst_Node* node)
{
    return Take(node, 4, true);
}
AI_tdst_Node* AI_EvalFunc_StubDrop4PushZero(AI_tdst_Node* node)
{
    return TakePushInt(node, 4, false, 0);
}
AI_tdst_Node* AI_EvalFunc_StubDrop5PushZero(AI_tdst_Node* node)
{
    // Five values out and one in leave the stack four shorter.
    return TakePushInt(node, 5, false, 0);
}
AI_tdst_Node* AI_EvalFunc_StubTarget(AI_tdst_Node* node)
{
    return Take(node, 0, true);
}
AI_tdst_Node* AI_EvalFunc_StubTargetPushNullVector(AI_tdst_Node* node)
{
    node = Take(node, 0, true);
    const MATH_tdst_Vector zero = {0.0f, 0.0f, 0.0f};
    AI_PushValue(&zero, AI_C_TypeIdx_Vector);
    return node;
}
AI_tdst_Node* AI_EvalFunc_StubMarkNext(AI_tdst_Node* node)
{
    // The end node is never flagged. Otherwise the bit is set in the script node itself, so it
    // remains there after this call, and the flagged node is the one returned for evaluation next.
    if (node[1].c_Category != AI_C_Category_End)
        node[1].c_Flags |= 0x02;
    return node + 1;
}

void AI_CheckNotInFunction(const char* name)
{
    // Level 0 means no script function is running, so the call is allowed.
    if (AI_gi_FunctionStackLevel == 0)
        return;
    char message[96];
    // The buffer holds 95 characters and the terminator. The fixed words take 47, so names up to
    // 48 characters fit whole and longer ones cut the end of the message.
    std::snprintf(message, sizeof message, "The function [%s] cannot be use inside a function", name);
    // The condition is passed as 0 because the test was already made above; the expression goes
    // along as text only.
    PCApp_Assert(0, AIFUNCTIONS_STUB_SOURCE, __LINE__, "AI_gi_FunctionStackLevel == 0", message, nullptr, 1);
}
