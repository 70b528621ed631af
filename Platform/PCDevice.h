// The input devices behind the input manager, one DirectInput device each.
// Each polls once a frame, keeps what GetControlValue reads, reports the
// first changed control while a binding is captured and, while a menu page is
// shown, turns its events into the menu library's key and pointer events.
#pragma once

#include "DInput.h"

#include <cstdint>

class PCDevice
{
public:
    explicit PCDevice(IDirectInput8W* directInput) : m_p_DirectInput(directInput) {}
    // Unacquires and releases the DirectInput device.
    virtual ~PCDevice();
    PCDevice(const PCDevice&) = delete;
    PCDevice& operator=(const PCDevice&) = delete;

    // Polls the device; in capture mode sets changed and the control that
    // changed first.
    virtual void Update(bool capture, uint8_t& control, bool& changed) = 0;
    virtual void ResetState(bool keepPointerState) = 0;
    // 0.0 to 1.0.
    virtual float GetControlValue(uint32_t control) const = 0;
    virtual uint32_t GetControlCount() const = 0;
    // The control of the opposite direction, or false.
    virtual bool GetOppositeControl(uint32_t control, uint32_t& opposite) const = 0;

protected:
    enum class PollResult
    {
        Read,        // polled as usual
        Reacquired,  // the device had been lost and is back
        Unavailable, // lost and not back: the state was cleared
    };

    // Releases an old device, creates this one, sets the data format and
    // the exclusive foreground level. Failures are logged with the class name.
    bool Create(const char* className, REFGUID instance, const DIDATAFORMAT* format, HWND window);
    bool SetBufferSize(const char* className, DWORD events);
    bool Acquire();
    PollResult Poll();
    // Up to 256 buffered events in order; 0 when none can be read.
    DWORD ReadEvents(DIDEVICEOBJECTDATA (&events)[256]);

    IDirectInput8W* m_p_DirectInput;
    IDirectInputDevice8W* m_p_Device = nullptr;
};

// Controls 0-255 are the DIK scan codes.
class PCDeviceKeyboard final : public PCDevice
{
public:
    using PCDevice::PCDevice;

    bool Init(HWND window);
    void Update(bool capture, uint8_t& control, bool& changed) override;
    void ResetState(bool keepPointerState) override;
    float GetControlValue(uint32_t control) const override;
    uint32_t GetControlCount() const override { return 256; }
    bool GetOppositeControl(uint32_t, uint32_t&) const override { return false; }

    // In text mode the DirectInput keyboard is let go and the window's key
    // messages carry the keys (OnKeyUp).
    void SetTextMode(bool on);
    bool IsTextMode() const { return m_uc_TextMode != 0; }
    void OnKeyUp(uint32_t virtualKey);
    // Whether the key went down since the last ask: a press let go before
    // the frame read it still counts once.
    bool TakePress(uint32_t control);

private:
    uint8_t m_uc_TextMode = 0;
    uint8_t m_auc_Keys[256] = {};
    uint8_t m_auc_Pressed[256] = {};
    // 1 while a key's press went to the menus: only then does its release.
    uint8_t m_auc_MenuPressed[256] = {};
};

// Controls: 0-7 buttons, 8 wheel forward, 9 wheel backward.
class PCDeviceMouse final : public PCDevice
{
public:
    using PCDevice::PCDevice;

    static constexpr float DoubleClickSeconds = 0.4f;
    static constexpr int32_t DoubleClickDistance = 5;

    bool Init(HWND window);
    void Update(bool capture, uint8_t& control, bool& changed) override;
    void ResetState(bool keepPointerState) override;
    float GetControlValue(uint32_t control) const override;
    uint32_t GetControlCount() const override { return 10; }
    bool GetOppositeControl(uint32_t control, uint32_t& opposite) const override;

    // This frame's motion as the camera reads it.
    float GetMotionX() const { return static_cast<float>(m_l_MotionX) / 50.0f; }
    float GetMotionY() const { return static_cast<float>(m_l_MotionY) / 20.0f; }
    // Puts the menu pointer at the centre of the 640 x 480 menu space.
    void CenterPointer();
    // As the device reports them.
    uint32_t GetButtonCount() const { return m_ul_ButtonCount; }

private:
    void SendPointer(int32_t kind, int32_t buttons) const;

    int32_t m_l_MotionX = 0;
    int32_t m_l_MotionY = 0;
    int32_t m_l_Wheel = 0;
    uint8_t m_auc_Buttons[8] = {};
    float m_af_LastPress[2] = {NoPress, NoPress}; // real seconds
    int32_t m_l_Movement = 0;
    float m_f_PointerX = 320.0f;
    float m_f_PointerY = 240.0f;
    uint32_t m_ul_ButtonCount = 0;

    static constexpr float NoPress = -1.0f;
};

// Controls (52): 0-31 buttons, 32-47 the negative and positive halves of the
// six axes and two sliders, 48-51 hat 0 up, down, left and right.
class PCDeviceJoystick final : public PCDevice
{
public:
    using PCDevice::PCDevice;

    bool Init(HWND window, const GUID& instance);
    // Sets the range -32768..32768 on one axis object.
    void SetRange(DWORD objectType);
    void Update(bool capture, uint8_t& control, bool& changed) override;
    void ResetState(bool keepPointerState) override;
    float GetControlValue(uint32_t control) const override;
    uint32_t GetControlCount() const override { return 52; }
    bool GetOppositeControl(uint32_t control, uint32_t& opposite) const override;

    void SetStickScale(float scale) { m_f_StickScale = scale; }
    float GetStickScale() const { return m_f_StickScale; }
    uint16_t GetVendorId() const { return m_uw_VendorId; }
    uint16_t GetProductId() const { return m_uw_ProductId; }

private:
    DIJOYSTATE m_st_State = {};
    DIJOYSTATE m_st_LastState = {};
    float m_f_StickScale = 1.0f;
    uint16_t m_uw_VendorId = 0;
    uint16_t m_uw_ProductId = 0;
};
