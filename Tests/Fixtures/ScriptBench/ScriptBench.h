// The script bench: a world of scripted objects for the behaviour scripts'
// tests. Each object's variables buffers are laid out by a model's table
// and hold its initial values; tracks are set by function key as the data
// would set them; a frame runs the world's script pass the way the world
// update does. The script log is recorded line by line, and so are the
// calls of the built-ins that reach outside the scripts: sounds, voice
// lines, effects, objects created and destroyed, factory records. The
// factory store is emptied when the bench starts and ends.
//
// The loader must be open (LoaderTest): objects are registered under their
// level keys, where routines find them.
#pragma once

#include "AIstruct.h"
#include "SCRvars.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

struct OBJ_tdst_GameObject;
struct WOR_tdst_World;

namespace fix
{
// One reported built-in call: its name, the object it acts on (or null) and
// its arguments in order (keys, numbers and floats alike).
struct BuiltinCall
{
    std::string Name;
    OBJ_tdst_GameObject* Object = nullptr;
    std::vector<double> Args;
};

struct SoundEvent
{
    OBJ_tdst_GameObject* Object = nullptr;
    int32_t Group = 0;
    uint32_t Event = 0;
};

// A voice line played from a bank's list (Event 0) or queued by event
// (Bank and Line -1).
struct VoiceLine
{
    OBJ_tdst_GameObject* Object = nullptr;
    int32_t Bank = -1;
    int32_t Line = -1;
    uint32_t Event = 0;
    int32_t Mode = 0;
    float Delay = 0.0f;
};

class ScriptBench
{
public:
    ScriptBench();
    ~ScriptBench();
    ScriptBench(const ScriptBench&) = delete;
    ScriptBench& operator=(const ScriptBench&) = delete;

    // A present scripted object with a message box, registered under the
    // key, running the functions of the keys on tracks 0, 1 ... (0: none).
    OBJ_tdst_GameObject* Object(uint32_t key, const SCR_tdst_Var* vars, uint32_t count,
                                std::initializer_list<uint32_t> trackKeys = {});
    template <uint32_t N>
    OBJ_tdst_GameObject* Object(uint32_t key, const SCR_tdst_Var (&vars)[N],
                                std::initializer_list<uint32_t> trackKeys = {})
    {
        return Object(key, vars, N, trackKeys);
    }
    // A present object without script, registered under the key.
    OBJ_tdst_GameObject* Plain(uint32_t key);

    static AI_tdst_Instance* Instance(OBJ_tdst_GameObject* object);
    static char* Vars(OBJ_tdst_GameObject* object);
    // Puts the function of the key on the object's track (null stops it).
    static void SetTrack(OBJ_tdst_GameObject* object, int32_t track, uint32_t functionKey);
    // The messages waiting in the object's box, oldest first.
    static std::vector<AI_tdst_Message> Messages(OBJ_tdst_GameObject* object);

    // One frame: the order sort that a world update does first when an
    // order changed, then the script pass.
    void Frame(float seconds = 1.0f / 60.0f);

    WOR_tdst_World* World() const { return m_pst_World; }
    std::vector<std::string> Log;

    // Every reported call, oldest first; and those whose name starts so.
    std::vector<BuiltinCall> Calls;
    std::vector<BuiltinCall> CallsOf(const std::string& prefix) const;
    // Sound events started on objects (forced and tracked plays too), and
    // the stops (of a play or of a group).
    std::vector<SoundEvent> SoundsStarted() const;
    std::vector<BuiltinCall> SoundsStopped() const;
    std::vector<VoiceLine> VoiceLines() const;
    // Effects created and deleted.
    std::vector<BuiltinCall> Effects() const { return CallsOf("AI_GFX"); }
    // Objects created as copies and destroyed.
    std::vector<BuiltinCall> ObjectsCreated() const { return CallsOf("AI_OBJCreate"); }
    std::vector<BuiltinCall> ObjectsDestroyed() const { return CallsOf("AI_OBJDestroy"); }
    // The factory store: whether a record (live or saved) is kept under the
    // key, and how many live records there are.
    static bool FactoryHolds(uint32_t key);
    static uint32_t FactoryRecords();

private:
    OBJ_tdst_GameObject* Make(uint32_t key, uint32_t identity);

    WOR_tdst_World* m_pst_World = nullptr;
    std::vector<OBJ_tdst_GameObject*> m_Objects;
    uint32_t m_ul_SavedEnable = 0;
};
} // namespace fix
