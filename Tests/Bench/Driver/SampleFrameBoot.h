// The sample world's frame, offscreen: the sample data written, the engine
// booted on it with a display of the given size, and the frame's camera.
#pragma once

#include <cstdint>

#include "d3d9.h"

struct DISP_tdst_DisplayData;

// Writes the sample data into a folder named for the benchmark, boots the
// engine on it and creates a display of width x height whose device the
// wrapper (when given) may replace. Null when any of it fails (said on
// standard error).
DISP_tdst_DisplayData* SampleFrame_Boot(const char* name, uint32_t width, uint32_t height,
                                        IDirect3DDevice9* (*wrapper)(IDirect3DDevice9* created));
// Loads the sample's own world list (the courtyard's), as its script would.
// False when it does not load.
bool SampleFrame_LoadCourtyardList();
// The engine's game update. The front end's menu packages live in the PC
// layer's archive, which is not opened here: the error their absence sets
// (at start and when the sample's flow asks for a menu) must not end the loop.
void SampleFrame_GameUpdate();
// The camera where the sample's tools put it, 6 units in front of the
// courtyard's objects, turned by yaw radians about the vertical.
void SampleFrame_PlaceCamera(float yaw = 0.0f);
// Runs the benchmarks and ends the process without its exit routines, with
// status 1 when any benchmark stopped with an error. The
// engine booted here is never closed and its threads still run: the exit
// routines would tear the main heap down under them, and an allocation of
// theirs would then throw and abort the program after its results.
int SampleFrame_RunBenchmarks(int argc, char** argv);
