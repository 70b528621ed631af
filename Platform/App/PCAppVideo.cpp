// What the video layer asks of the engine, set when the program starts.
#include "PCAppMain.h"

#include "AItime.h"
#include "AIfunctions_gfx.h"
#include "BIGio.h"
#include "ENGloop.h"
#include "PCVideoHooks.h"
#include "SOUNDbinding.h"
#include "cLoader.h"

void PCApp_SetVideoEngineHooks()
{
    PCVideoHooks& st_Hooks = PCVideo_Hooks();
    st_Hooks.pfnv_PauseAllSounds = [] { SOUND_PauseAll(); };
    // The sounds come back over the fade the video layer asks for.
    st_Hooks.pfnv_ResumeAllSounds = [](float f_Fade) { SOUND_ResumeAllWithFade(f_Fade, 0); };
    st_Hooks.pfnv_PauseScriptClock = [] { AI_TIMEPause(); };
    st_Hooks.pfnv_ResumeScriptClock = [] { AI_TIMEResume(); };
    st_Hooks.pfnv_ResetEffect1023 = [](float a, float b, float c, float d)
    { AI_GFXResetEffect1023(nullptr, static_cast<int32_t>(a), b, c, d); };
    st_Hooks.pfnb_StreamedReading = [] { return BIG_IsStreaming() != 0; };
    st_Hooks.pfnb_LoaderExists = [] { return cLoader::GetCurrent() != nullptr; };
    st_Hooks.pfnv_SetLoadingEnabled = [](bool on)
    {
        if (cLoader* po_Loader = cLoader::GetCurrent())
            po_Loader->SetEnabled(on);
    };
    st_Hooks.pfnv_FlushLoader = []
    {
        if (cLoader* po_Loader = cLoader::GetCurrent())
            po_Loader->Flush();
    };
    st_Hooks.pfnb_ApplicationActive = [] { return ENG_gi_AppInactive == 0; };
}
