// The built-in call hook.
#include "AIhook.h"

AI_tdpfv_BuiltinHook AI_gpfv_BuiltinHook = nullptr;

void AI_ReportBuiltin(const char* name, OBJ_tdst_GameObject* object, std::initializer_list<double> args)
{
    if (!AI_gpfv_BuiltinHook)
        return;
    // The record lives on the stack, so a hook must copy what it keeps; arguments past the sixth
    // are dropped.
    AI_tdst_BuiltinCall call{name, object, 0, {}};
    for (double a : args)
        if (call.ul_Count < AI_C_BuiltinCallArgs)
            call.ad_Args[call.ul_Count++] = a;
    AI_gpfv_BuiltinHook(&call);
}
