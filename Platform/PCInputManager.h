// The input manager: the devices, the table that binds the 46 logical
// actions to device controls, key-binding capture for the controls page, and
// the mouse sensitivity. The pad interface (INOjoy.h) reads it once a frame.
#pragma once

#include "Win32.h"

#include <cstdint>
#include <vector>

class PCReadBuffer;
class PCWriteBuffer;
class PCDevice;
class PCDeviceKeyboard;
class PCDeviceMouse;
class PCDeviceJoystick;
struct IDirectInput8W;

// What the input calls in the subsystems above it; each is set by its
// subsystem when it starts. Unset, that subsystem is not running (no menu
// page is shown, the game is not under the front end's menu).
struct PCInputHooks
{
    enum PointerEvent : int32_t
    {
        PointerDown,
        PointerUp,
        DoubleClick,
        PointerMove,
    };

    // The menu library's page stack.
    int32_t (*pfnl_PageCount)() = nullptr;
    void (*pfnv_KeyDown)(int32_t key, int32_t character) = nullptr;
    void (*pfnv_KeyUp)(int32_t key, int32_t character) = nullptr;
    // Buttons: 1 left, 2 right for a press; bits 0 and 1 held for a move.
    void (*pfnv_Pointer)(int32_t event, int32_t buttons, int16_t x, int16_t y) = nullptr;
    void (*pfnv_RefreshPointer)(int16_t x, int16_t y) = nullptr;
    // The front-end menu manager shows its pages over a running game.
    bool (*pfnb_GameUnderMenu)() = nullptr;
    // The game still has a page of its own open: the pause press the front
    // end asks for is asked again until the game has closed it (the game
    // ignores a press in the first frames after its page opened).
    bool (*pfnb_GamePageOpen)() = nullptr;
    // The display driver saves the back buffer.
    void (*pfnv_SaveScreenshot)() = nullptr;
};

class InputManagerPC
{
public:
    enum : uint32_t
    {
        ActionCount = 46,
        SlotCount = 3,
        Unbound = 255,
        DeviceKeyboard = 0,
        DeviceMouse = 1,
        DeviceJoystick = 2, // 2 + n: the n-th joystick
        WalkAction = 45,
        DataVersion = 256,
        GamepadRecordSize = 31,
    };
    enum CaptureResult : int32_t
    {
        CaptureNone = 0,
        CaptureCancelled = 1,
        CaptureClear = 2,
        CaptureControl = 3,
    };

    // One record of "gamepads.dat".
    struct GamepadDescription
    {
        uint16_t uw_VendorId;
        uint16_t uw_ProductId;
        float f_StickScale;
        uint8_t auc_Controls[23]; // the record's bytes 8 to 30
    };

    InputManagerPC();
    ~InputManagerPC();
    InputManagerPC(const InputManagerPC&) = delete;
    InputManagerPC& operator=(const InputManagerPC&) = delete;

    // The single input manager of the program.
    static InputManagerPC& Get();
    PCInputHooks& Hooks() { return m_st_Hooks; }

    bool Init(HWND window);
    void Release();
    bool IsInitialised() const { return m_uc_Initialised != 0; }
    void Update();

    void SetDefaultBindings();
    void LoadData(PCReadBuffer& reader);
    void SaveData(PCWriteBuffer& writer) const;

    float GetActionValue(uint32_t action) const;
    bool SetBinding(uint32_t slot, uint32_t action, uint32_t device, uint32_t control);
    bool GetBinding(uint32_t action, uint32_t slot, uint8_t& device, uint8_t& control) const;
    bool FindBinding(uint32_t device, uint32_t control, uint32_t& action, uint32_t& slot) const;
    void UnbindControl(uint32_t device, uint32_t control);
    void ClearBinding(uint32_t slot, uint32_t action);
    static bool GetOppositeAction(uint32_t action, uint32_t& opposite);
    bool GetOppositeControl(uint32_t device, uint32_t control, uint32_t& opposite) const;

    void StartCapture();
    int32_t GetCaptureResult(uint8_t& device, uint8_t& control);
    bool IsCapturing() const { return m_uc_CaptureActive != 0; }

    void SaveBindings();
    void RestoreBindings();
    bool BindingsChanged() const;

    float GetMouseSensitivity() const { return m_f_MouseSensitivity; }
    void SetMouseSensitivity(float value);
    float GetPointerScale() const { return m_f_MouseSensitivity + 1.0f; }
    float GetMouseCameraX() const;
    float GetMouseCameraY() const;
    float GetMoveScale() const { return m_f_MoveScale; }
    bool GetWalkKey(uint32_t slot, uint8_t& key) const;
    // 0 none, 1 a walk key was pressed, 2 one was released.
    int32_t GetWalkKeyState() const { return m_l_WalkKeyState; }
    void SetWalkKeyState(int32_t state) { m_l_WalkKeyState = state; }

    void ResetStates(bool keepPointerState);
    bool IsTextMode() const;
    void SetTextMode(bool on);
    void OnKeyUp(uint32_t virtualKey);
    uint8_t FindJoystick(uint16_t vendor, uint16_t product) const;
    size_t GetJoystickCount() const { return m_apo_Joysticks.size(); }
    // Re-centres the menu pointer when a mouse exists; the display driver
    // calls it after creating or resetting its device.
    static void CenterPointer(uint32_t screenWidth, uint32_t screenHeight);

    // A menu page is on screen: the devices feed the menus, not the game.
    bool IsPageShown() const { return m_st_Hooks.pfnl_PageCount && m_st_Hooks.pfnl_PageCount() >= 1; }
    // Reads "gamepads.dat" records (whole records only) into the list.
    void AddGamepadDescriptions(const uint8_t* data, size_t size);
    const std::vector<GamepadDescription>& GetGamepadDescriptions() const { return m_ast_Gamepads; }

private:
    struct Binding
    {
        uint8_t uc_Device;
        uint8_t uc_Control;
    };
    using Table = Binding[ActionCount][SlotCount];

    PCDevice* DeviceOf(uint32_t device) const;
    void ClearTable();
    void ReadGamepadFile();
    void ApplyGamepadDefaults();
    void NoteCapture(uint8_t device, uint8_t control, int32_t result);

    HWND m_h_Window = nullptr;
    IDirectInput8W* m_p_DirectInput = nullptr;
    uint8_t m_uc_Initialised = 0;
    float m_f_MouseSensitivity = 0.44f;
    float m_f_MoveScale = 1.0f;
    PCDeviceKeyboard* m_po_Keyboard = nullptr;
    PCDeviceMouse* m_po_Mouse = nullptr;
    std::vector<PCDeviceJoystick*> m_apo_Joysticks;
    Table m_ast_Bindings;
    Table m_ast_SavedBindings;
    float m_f_SavedMouseSensitivity = 0.44f;
    std::vector<GamepadDescription> m_ast_Gamepads;
    uint8_t m_uc_CaptureActive = 0;
    uint8_t m_uc_CapturedDevice = 0;
    uint8_t m_uc_CapturedControl = 0;
    int32_t m_l_CaptureResult = CaptureNone;
    int32_t m_l_WalkKeyState = 0;
    PCInputHooks m_st_Hooks;
};
