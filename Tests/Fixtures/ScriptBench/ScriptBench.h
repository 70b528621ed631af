// The script bench: a world of scripted objects for the behaviour scripts'
// tests. Each object's variables buffers are laid out by a model's table
// and hold its initial values; tracks are set by function key as the data
// would set them; a frame runs the world's script pass the way the world
// update does. The script log is recorded line by line.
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

private:
    OBJ_tdst_GameObject* Make(uint32_t key, uint32_t identity);

    WOR_tdst_World* m_pst_World = nullptr;
    std::vector<OBJ_tdst_GameObject*> m_Objects;
    uint32_t m_ul_SavedEnable = 0;
};
} // namespace fix
