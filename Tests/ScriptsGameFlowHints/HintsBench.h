// The hint manager and its zones on the game-flow bench: the manager and
// zone objects, the hint texts of a bank, and the answers of the combat,
// pad, recorder and interface doubles that the tests set.
#pragma once

#include "AIinterp.h"
#include "GameFlowBench.h"
#include "HintVars.h"

#include <map>
#include <string>
#include <utility>

namespace hints
{
struct Answers
{
    bool InterfaceActive = true;
    int32_t InCombat = 0;
    int32_t Engaged = 0;
    int32_t Action = 0;
    bool Held = false, Released = false, Pressed = false;
    bool VoiceQueueEmpty = true;
    float FillRatio = 0.0f;
    int32_t PowerActive = 0, SlowMotion = 0;
    int32_t Settled = 1, Available = 1;
    std::map<OBJ_tdst_GameObject*, int32_t> Category, StateFlags;
    // The bank's texts by {bank key, index}; any other key is not loaded.
    std::map<std::pair<uint32_t, int32_t>, std::string> Texts;
};
extern Answers a;

inline constexpr uint32_t Bank = 0x0e02a001;
// The Combat_Manager's counter the combo zone follows.
inline constexpr SCR_tdst_Var CombatVars[] = {{"mi_Counter804", 804, SCR_C_Int}, {"mi_Counter1800", 1800, SCR_C_Int}};

class HintsTest : public gf::GameFlowTest
{
protected:
    void SetUp() override;

    // A zone running the state of the key from its waiting state.
    OBJ_tdst_GameObject* Zone(uint32_t key, uint32_t state, bool presence = false);
    // Runs the manager's frame: the zones and rules have made their requests.
    void ManagerFrame(float seconds = 0.1f);

    int32_t& M(std::string_view name, uint32_t i = 0) { return At(m_Manager, HintManager_Vars, name, i); }
    float& MF(std::string_view name)
    {
        return At<std::size(HintManager_Vars), float>(m_Manager, HintManager_Vars, name);
    }
    AI_tdst_TextRef& MT(std::string_view name)
    {
        return At<std::size(HintManager_Vars), AI_tdst_TextRef>(m_Manager, HintManager_Vars, name);
    }
    int32_t& Z(OBJ_tdst_GameObject* zone, std::string_view name) { return At(zone, HintZone_Vars, name); }
    float& ZF(OBJ_tdst_GameObject* zone, std::string_view name)
    {
        return At<std::size(HintZone_Vars), float>(zone, HintZone_Vars, name);
    }
    int32_t& Counter(int32_t hint) { return At(m_State, GameState_Vars, "mi_HintShowCounts", uint32_t(hint)); }
    int32_t& HeroAt(uint32_t offset);
    // The request the manager takes this frame (-1 none).
    int32_t Request() { return M("mi_Request"); }
    // The strings the text object was given, and the last alpha of string 1.
    std::vector<std::string> Strings() const;
    int32_t LastAlpha() const;
    AI_tdst_Function* Track(OBJ_tdst_GameObject* o, int32_t track) const;

    OBJ_tdst_GameObject* m_Manager = nullptr;
    OBJ_tdst_GameObject* m_Combat = nullptr;
};
} // namespace hints
