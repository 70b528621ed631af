// What the moon-rod puzzle's files share: its objects and values by name,
// the rods' tables, voice lines, layer values and messages. Private to the
// level scripts.
#pragma once

#include "MoonRodPuzzle.h"
#include "PuzzlePrivate.h"

#include <cstdint>
#include <string_view>

struct OBJ_tdst_GameObject;

namespace moon
{
// The object of the named variable, actor codes resolved.
OBJ_tdst_GameObject* Obj(char* v, std::string_view name);
inline int32_t& Int(char* v, const SCR_tdst_Var& row, uint32_t i = 0)
{
    return LP_I(v, row, i);
}
inline float& Float(char* v, const SCR_tdst_Var& row)
{
    return LP_F(v, row);
}

// Per rod 0-3: the rod, its holders, carrier bone, lit socket and its
// material element, the message targets and the rise generators.
struct RodNames
{
    const char* Rod;
    const char* HolderA;
    const char* HolderB;
    const char* Bone;
    const char* LitSocket;
    int32_t LitElement;
    const char* TargetA;  // told when the rod lines up on holder A
    const char* Target;   // told on each hand-over
    const char* GenStart;
    const char* GenEnd;
    const char* Name;
};
extern const RodNames Rods[Moon_C_Rods];

// The lit sockets in the order the machine addresses them: rods 0, 1, 2, 3.
void SetSocketLayer(char* v, uint32_t rod, int32_t value);
void Layer(OBJ_tdst_GameObject* o, int32_t element, int32_t layer, int32_t value);
// A cleared message of the type and id from the puzzle (fn_SendMessage).
void Send(OBJ_tdst_GameObject* self, OBJ_tdst_GameObject* target, int32_t type, int32_t id = 0);
void Voice(char* v, int32_t line, int32_t mode, float delay, OBJ_tdst_GameObject* on = nullptr);
// A sound of the puzzle's group; a zero key plays nothing.
void Sound(OBJ_tdst_GameObject* self, int32_t key);
// A wait of d seconds from now; over once the clock passes its end.
void StartWait(char* v, float d);
bool WaitOver(char* v);
// One particle element at the generator's own position.
void Puff(OBJ_tdst_GameObject* generator);
// Variables 120 and 0 back to 0.
void ResetMotion(char* v);
} // namespace moon
