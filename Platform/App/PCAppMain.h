// The program: its entry point, start-up and shutdown, the main window with
// its procedure and display, and the host settings of scripted runs.
#pragma once

#include "Win32.h"

#include <cstdint>

struct DISP_tdst_DisplayData;

// The main window (also recorded by WM_CREATE) and its display record.
extern HWND PCApp_gh_MainWindow;
extern DISP_tdst_DisplayData* PCApp_gpst_DisplayData;

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);

// Makes the program's global objects in their fixed order; destroyed at exit
// in the reverse order, those that are destroyed at all.
void PCApp_MakeStaticObjects();

void PCApp_Startup();
void PCApp_Shutdown();
// The data files start-up needs, then the data archive.
void PCApp_CheckDataFiles();

// What the video layer asks of the engine (sounds, script clock, loader).
void PCApp_SetVideoEngineHooks();

void PCApp_CreateWindow();
int32_t PCApp_CreateDisplay();
LRESULT CALLBACK PCApp_WndProc(HWND window, UINT message, WPARAM w, LPARAM l);

// The run's host settings (see the README): the quit request after a set time
// and screenshots at set times, as timers on the main window.
void PCApp_StartHostRun(HWND window);
// VAREK_TRACE_MAIN_ACTOR: each screenshot is followed on standard output by
// the main actor's place and facing ("Varek: main actor at x y z facing ...").
void PCApp_StartMainActorTrace();
// VAREK_SOUND_FILE, with the frame clock: the device's own pulls are held and
// the mix up to the frame clock's present is written to the file (16-bit
// stereo at the device's rate) each time it is asked for.
void PCApp_StartSoundByFrames();
void PCApp_MixSoundToFrameClock();
void PCApp_TraceMainActor();
// Where the program knows the main actor's life, the trace tells it too
// ("... action 0 life 100"): answers -1 for an actor without one.
struct OBJ_tdst_GameObject;
extern int32_t (*PCApp_pfni_MainActorLife)(OBJ_tdst_GameObject* actor);

// The host's start list (VAREK_START_LIST): a world list's key ("0x..." in
// hex) or the name of its main world. Read once the bigfile is open; the
// boot then loads that list in place of its own, without the start movies.
// False when the setting is given but names no list of the index (it is then
// ignored, with a warning).
bool PCApp_ReadStartList();
// The profile a start-list run plays as (VAREK_PROFILE), since it skips the
// front end's profile pages: made when missing, loaded and made current, so
// that the game can save and load. False when it names none the game can
// make or load (then ignored, with a warning); nothing without a start list.
bool PCApp_SelectStartProfile();
// The save of that profile a start-list run goes on from (VAREK_LOAD_SAVE,
// its index in the profile's list of saves): loaded once the start
// list's worlds are there, which then start again from their data and the
// save's records. False when it names no save that loads (then ignored,
// with a warning).
bool PCApp_LoadStartSave();
// The list key of a setting's text; 0 when it names none.
uint32_t PCApp_StartListOf(const char* text);

// Host setting texts read: seconds as a non-negative decimal number, and a
// comma-separated list of them. False for text that is not one.
bool PCApp_ParseSeconds(const char* text, double* seconds);
bool PCApp_ParseSecondsList(const char* text, double* out, int32_t capacity, int32_t* count);
