// Companion procedures whose model is not built yet (her terrain moves,
// combat, chat and bone items, and the gauge queries): they report the call
// and answer "none", so that she keeps walking on flat ground.
#include "AIfunctions_grid.h"
#include "AIhook.h"
#include "CompanionKeys.h"
#include "CompanionPrivate.h"
#include "CompanionProcs.h"
#include "SCRguard.h"

namespace
{
void Report(const char* name, OBJ_tdst_GameObject* companion, std::initializer_list<double> args = {})
{
    AI_ReportBuiltin(name, companion, args);
}

void ReportNone(const char* name, OBJ_tdst_GameObject* companion, int32_t* out)
{
    Report(name, companion);
    if (out)
        *out = 0;
}
} // namespace

void fn_bUseInteractionObject(OBJ_tdst_GameObject* companion, int32_t* out)
{
    ReportNone("fn_bUseInteractionObject", companion, out);
}

// Her states of the terrain, the objects she uses and combat.
#define COMPANION_PENDING_STATE(name)                                                                                  \
    int32_t name()                                                                                                     \
    {                                                                                                                  \
        Report(#name, nullptr);                                                                                        \
        return 1000;                                                                                                   \
    }
COMPANION_PENDING_STATE(Taweli_UseObject)
COMPANION_PENDING_STATE(Taweli_ReleaseObject)
COMPANION_PENDING_STATE(Taweli_WaitForObject)
COMPANION_PENDING_STATE(Taweli_SlotAction)
COMPANION_PENDING_STATE(Taweli_HangFromObject)
#undef COMPANION_PENDING_STATE

// Her landing moves are not built yet: reported.
void fn_StartLanding(OBJ_tdst_GameObject* actor, int32_t action)
{
    Report("fn_StartLanding", actor, {double(action)});
}
