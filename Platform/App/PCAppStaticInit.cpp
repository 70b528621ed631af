// The program's global objects, made before its entry point in one fixed
// order whatever the order of the files that hold them: the crash reporter
// first, so a fault while the others are made is reported too.
#include "PCAppMain.h"

#include "AIfactory.h"
#include "LOAdefs.h"
#include "LOAhandle.h"
#include "MNU_DisplayStack.h"
#include "PCCrashReporter.h"
#include "PCDriverStatic.h"
#include "PCHD.h"
#include "PCInputManager.h"
#include "PCStaticInit.h"
#include "PCWatchdog.h"
#include "RDSound3D.h"
#include "sndbank.h"
#include "Managers/sndmanager.h"

namespace
{
struct GameCrashReporter : PCCrashReporter
{
    GameCrashReporter() : PCCrashReporter("Quillmoor", "Crash.log") {}
};
} // namespace

void PCApp_MakeStaticObjects()
{
    PCStaticObject<GameCrashReporter, PCStatic_CrashReporter, false>::Get();
    PCWatchdog_Get();
    PCHD_MakeProfileList();
    InputManagerPC::Get();
    PCHD_MakeCrc32Table();
    LOA_MakeRequestLock();
    LOA_Handle_MakeTable();
    AI_FactoryMakeContainers();
    PCDriver_MakeStaticObjects();
    SND_fn_vMakeBankContainers();
    RDSound3D_MakeAlgorithmId();
    SND_fn_vMakeDeferredCallbacks();
    MNU_CDisplayStack::MakeRecords();
}
