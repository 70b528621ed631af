// The in-game menu object on the script bench: the menu, game-state, Global
// and hero objects, the real interface manager, and the doubles the menu
// reaches outside the scripts with.
#pragma once

#include "AIcompiled.h"
#include "MNUmenus.h"
#include "GameFlowManagers.h"
#include "MenusVars.h"
#include "ScriptBench.h"
#include "WorldTestSupport.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace menus
{
// Set by the tests, read by the doubles.
struct Doubles
{
    float GroupDb[3] = {0.0f, 0.0f, 0.0f};
    bool Recording = false;
    bool Rewinding = false;
    float Letterbox = 0.0f;
    int32_t Language = 0;
    int32_t LanguageCount = 5;
    int32_t InputOption = 0;
    int32_t ProfileWord = 0;
    int32_t SaveStatus[6] = {0, 1, 1, 0, 1, 1};
    int32_t SaveCount = 10;
    int32_t SaveResultAnswer = 1;
    float Random = 0.9f;
    // Answers of the front end's box, one a poll (0 once they run out).
    std::deque<int32_t> Answers;
    std::vector<std::string> TextVariables;
    // Tracked plays get ids from 100 up; those listed here still play.
    int32_t NextPlay = 100;
    std::vector<int32_t> Playing;
};
extern Doubles g;

class MenusTest : public LoaderTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Moves the clock by the frame and runs one frame of the bench.
    void Step(float seconds = 0.05f);
    // Runs the compiled routine of the key on the object, as its track would.
    int32_t Run(OBJ_tdst_GameObject* object, uint32_t key);
    // The build and start routines, as the menu's instance runs them.
    void BuildMenu();
    // The pad's action bits for the next frame.
    void Press(uint32_t mask);
    // Sends the menu a command of type 50.
    void Command(int32_t id, int32_t param);

    std::vector<fix::BuiltinCall> Calls(const std::string& name) const;
    bool Logged(const std::string& line) const;
    std::vector<uint32_t> Sounds() const;

    int32_t& Int(std::string_view name, uint32_t i = 0)
    {
        return *SCR_pVar<int32_t>(fix::ScriptBench::Vars(m_Menu), SCR_Var(Menus_Vars, name), i);
    }
    float& Float(std::string_view name)
    {
        return *SCR_pVar<float>(fix::ScriptBench::Vars(m_Menu), SCR_Var(Menus_Vars, name));
    }
    int32_t& State(std::string_view name)
    {
        return *SCR_pVar<int32_t>(fix::ScriptBench::Vars(m_State), SCR_Var(GameState_Vars, name));
    }
    CGUIManager& M() { return *ENG_gpo_GUIManager; }
    // Tests every input as the manager does, with the actions pressed, then
    // runs the item's actions on its page.
    void Fire(int32_t page, int32_t item, uint32_t actions);
    AI_tdst_Function* Track(int32_t track) const;

    std::optional<fix::ScriptBench> m_Bench;
    OBJ_tdst_GameObject* m_Menu = nullptr;
    OBJ_tdst_GameObject* m_State = nullptr;
    OBJ_tdst_GameObject* m_Global = nullptr;
    OBJ_tdst_GameObject* m_Hero = nullptr;
};
} // namespace menus
