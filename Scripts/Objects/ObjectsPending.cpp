// Procedures of interactive object models not built yet: they report the
// call and answer "none".
#include "AIhook.h"
#include "ObjectsProcs.h"

void fn_ResetInteractiveObject(OBJ_tdst_GameObject* object)
{
    AI_ReportBuiltin("fn_ResetInteractiveObject", object, {});
}

// The pushable devices' model is not built: a device gives no push value.
void fn_fGetDeviceValue(OBJ_tdst_GameObject* device, float* out)
{
    AI_ReportBuiltin("fn_fGetDeviceValue", device, {});
    *out = 0.0f;
}
