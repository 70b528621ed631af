// A test's view of what the built-ins do to the world outside the scripts:
// the built-ins that start and stop sounds, voice lines and effects, and
// that create and destroy objects, report each call here before they act.
// The program leaves the hook null, and a call then costs one test.
#pragma once

#include <cstdint>
#include <initializer_list>

struct OBJ_tdst_GameObject;

constexpr uint32_t AI_C_BuiltinCallArgs = 6;

struct AI_tdst_BuiltinCall
{
    const char* psz_Name;            // the built-in's name, as the scripts call it
    OBJ_tdst_GameObject* pst_Object; // the object it acts on, or null
    uint32_t ul_Count;
    // Numbers, keys and floats alike: a double holds each exactly.
    double ad_Args[AI_C_BuiltinCallArgs];
};

typedef void (*AI_tdpfv_BuiltinHook)(const AI_tdst_BuiltinCall* call);
extern AI_tdpfv_BuiltinHook AI_gpfv_BuiltinHook;

void AI_ReportBuiltin(const char* name, OBJ_tdst_GameObject* object, std::initializer_list<double> args);
