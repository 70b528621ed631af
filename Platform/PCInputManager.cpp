// The input manager: devices, bindings, capture and the input chunk of the
// player's profile.
#include "PCInputManager.h"

#include "GameSettingsMgr.h"
#include "PCDataArchive.h"
#include "PCDevice.h"
#include "PCLocalSettings.h"
#include "PCLog.h"
#include "PCStaticInit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr float DefaultSensitivity = 0.44f;
constexpr uint8_t PrintScreenKey = 183;
constexpr uint8_t EscapeKey = 1;
constexpr uint8_t BackspaceKey = 14;

// One row of the defaults: the control that a slot of an action starts with. The row names the
// action first, whereas SetBinding takes the slot first.
struct DefaultBinding
{
    uint8_t uc_Action;
    uint8_t uc_Slot;
    uint8_t uc_Device;
    uint8_t uc_Control;
};

// Keyboard (DIK codes) and mouse defaults. Action 3's second slot depends
// on the mouse's buttons and is set apart.
constexpr DefaultBinding g_defaults[] = {
    {0, 0, 0, 57},  {0, 1, 0, 157},  {1, 0, 0, 46},   {1, 1, 0, 79},  {2, 0, 1, 0},    {3, 0, 0, 18},  {4, 0, 0, 16},
    {4, 1, 0, 207}, {5, 0, 0, 33},   {5, 1, 0, 211},  {6, 0, 0, 19},  {6, 1, 0, 54},   {7, 0, 1, 1},   {9, 0, 0, 1},
    {10, 0, 0, 45}, {37, 0, 0, 30},  {37, 1, 0, 203}, {38, 0, 0, 32}, {38, 1, 0, 205}, {39, 0, 0, 17}, {39, 1, 0, 200},
    {40, 0, 0, 31}, {40, 1, 0, 208}, {45, 0, 0, 42},  {45, 1, 0, 83},
};

// The action of each default control byte of a "gamepads.dat" record
// (bytes 8 to 30); 255 for the two unused bytes.
constexpr uint8_t g_gamepadActions[23] = {0,  1,  2,  3,  4,  5,  6,  7,  255, 255, 9, 12,
                                          13, 14, 15, 39, 38, 40, 37, 43, 42,  44,  41};

// Two actions that GetOppositeAction maps onto each other: 37 gives 38, and 38 gives 37.
struct OppositePair
{
    uint32_t a, b;
};
constexpr OppositePair g_opposites[] = {{12, 14}, {13, 15}, {37, 38}, {39, 40}, {41, 42}, {43, 44}};

// DirectInput calls this for each device it finds, with ref being the vector that Init passed. It
// only notes the instance ids; Init creates the devices once the enumeration is over.
BOOL CALLBACK CollectJoystick(LPCDIDEVICEINSTANCEW device, LPVOID ref)
{
    static_cast<std::vector<GUID>*>(ref)->push_back(device->guidInstance);
    return DIENUM_CONTINUE;
}

// An input record is 8 bytes: action, slot, device kind, vendor (u16),
// product (u16), control; the chunk writer and reader move 32-bit words.
void PutRecord(PCChunkWriter& w, uint8_t action, uint8_t slot, uint8_t kind, uint16_t vendor, uint16_t product,
               uint8_t control)
{
    // The vendor number is split across the two words. Action 3, slot 1, kind 2, vendor 0x1234,
    // product 0x5678 and control 9 give 0x34020103, then 0x09567812.
    w.U32(static_cast<uint32_t>(action) | static_cast<uint32_t>(slot) << 8 | static_cast<uint32_t>(kind) << 16 |
          static_cast<uint32_t>(vendor & 0xFFu) << 24);
    w.U32(static_cast<uint32_t>(vendor >> 8) | static_cast<uint32_t>(product) << 8 |
          static_cast<uint32_t>(control) << 24);
}
} // namespace

InputManagerPC::InputManagerPC()
{
    ClearTable();
    std::memcpy(m_ast_SavedBindings, m_ast_Bindings, sizeof(Table));
}

InputManagerPC::~InputManagerPC()
{
    Release();
}

InputManagerPC& InputManagerPC::Get()
{
    return PCStaticObject<InputManagerPC, PCStatic_InputManager, true>::Get();
}

void InputManagerPC::ClearTable()
{
    // Sets every byte to 255, so the device of each slot reads as Unbound.
    std::memset(m_ast_Bindings, 0xFF, sizeof(Table));
}

// The devices go before the DirectInput object they were created with. Pointers are nulled and the
// list emptied, so a repeated call is harmless; Init and the destructor both rely on that.
// Bindings and gamepad descriptions are kept.
void InputManagerPC::Release()
{
    delete m_po_Keyboard;
    m_po_Keyboard = nullptr;
    delete m_po_Mouse;
    m_po_Mouse = nullptr;
    for (PCDeviceJoystick* j : m_apo_Joysticks)
        delete j;
    m_apo_Joysticks.clear();
    if (m_p_DirectInput != nullptr)
    {
        m_p_DirectInput->Release();
        m_p_DirectInput = nullptr;
    }
    m_uc_Initialised = 0;
}

// Fields are copied with memcpy because a record in the byte buffer need not be aligned for its
// 16-bit and float values. Order matters: where two records have the same vendor and product, the
// stick scale comes from the first.
void InputManagerPC::AddGamepadDescriptions(const uint8_t* data, size_t size)
{
    // A trailing piece shorter than a record is not a description.
    for (size_t at = 0; at + GamepadRecordSize <= size; at += GamepadRecordSize)
    {
        GamepadDescription d{};
        std::memcpy(&d.uw_VendorId, data + at, 2);
        std::memcpy(&d.uw_ProductId, data + at + 2, 2);
        std::memcpy(&d.f_StickScale, data + at + 4, 4);
        std::memcpy(d.auc_Controls, data + at + 8, sizeof d.auc_Controls);
        m_ast_Gamepads.push_back(d);
    }
    if (size % GamepadRecordSize != 0)
        PCLog_Printf("[Warning] InputManagerPC::Init() - gamepads.dat ends with %u bytes of a record\n",
                     static_cast<uint32_t>(size % GamepadRecordSize));
}

void InputManagerPC::ReadGamepadFile()
{
    PCDataArchive* archive = PCDataArchive::GetInstance();
    if (archive == nullptr)
        return;
    PCArchiveFile* file = archive->OpenFile("gamepads.dat");
    if (file == nullptr)
        return;
    std::vector<uint8_t> bytes(file->GetSize());
    // An empty file skips the read and adds nothing. When the read fails the bytes are ignored,
    // but the file is still released.
    if (bytes.empty() || file->Read(static_cast<uint32_t>(bytes.size()), bytes.data()))
        AddGamepadDescriptions(bytes.data(), bytes.size());
    PCArchiveFile::Release(file);
}

// Starts afresh on each call, clearing both binding tables, so bindings have to be loaded or set
// to defaults after it. A keyboard or mouse that fails makes the whole call fail and leaves the
// initialised flag at 0; joysticks are optional.
bool InputManagerPC::Init(HWND window)
{
    Release();
    ClearTable();
    std::memcpy(m_ast_SavedBindings, m_ast_Bindings, sizeof(Table));
    m_f_SavedMouseSensitivity = m_f_MouseSensitivity;
    // Descriptions outlive Release, so a second Init must not append them again. While the list is
    // empty the file is tried anew.
    if (m_ast_Gamepads.empty())
        ReadGamepadFile();
    m_h_Window = window;
    void* object = nullptr;
    const HRESULT hr =
        DirectInput8Create(GetModuleHandleA(nullptr), DIRECTINPUT_VERSION, IID_IDirectInput8W, &object, nullptr);
    if (FAILED(hr))
    {
        PCLog_DebugPrintf("[Error] InputManagerPC::Init() - DirectInput8Create() failed (%u)\n",
                          static_cast<uint32_t>(hr));
        return false;
    }
    m_p_DirectInput = static_cast<IDirectInput8W*>(object);
    m_po_Keyboard = new PCDeviceKeyboard(m_p_DirectInput);
    if (!m_po_Keyboard->Init(window))
    {
        PCLog_DebugPrintf("[Error] InputManagerPC::Init() - Keyboard initialization failed\n");
        return false;
    }
    m_po_Mouse = new PCDeviceMouse(m_p_DirectInput);
    if (!m_po_Mouse->Init(window))
    {
        PCLog_DebugPrintf("[Error] InputManagerPC::Init() - Mouse initialization failed\n");
        return false;
    }
    std::vector<GUID> found;
    m_p_DirectInput->EnumDevices(DI8DEVCLASS_GAMECTRL, &CollectJoystick, &found, DIEDFL_ATTACHEDONLY);
    for (const GUID& instance : found)
    {
        auto* joystick = new PCDeviceJoystick(m_p_DirectInput);
        if (joystick->Init(window, instance))
            m_apo_Joysticks.push_back(joystick);
        else
            delete joystick; // a joystick that fails is left out
    }
    for (PCDeviceJoystick* j : m_apo_Joysticks)
    {
        // A joystick that no description matches keeps the neutral scale of 1.
        float scale = 1.0f;
        for (const GamepadDescription& d : m_ast_Gamepads)
            if (d.uw_VendorId == j->GetVendorId() && d.uw_ProductId == j->GetProductId())
            {
                scale = d.f_StickScale;
                break;
            }
        j->SetStickScale(scale);
    }
    // Set last because Update and the mouse camera methods use the keyboard and mouse pointers
    // without a null check once this flag is on.
    m_uc_Initialised = 1;
    return true;
}

// Fills slot 2 only, leaving slots 0 and 1 to the keyboard and mouse. Where GetRegion() returns 1,
// SetBinding takes no slot above 1, so nothing is bound here.
void InputManagerPC::ApplyGamepadDefaults()
{
    for (const GamepadDescription& d : m_ast_Gamepads)
    {
        const uint8_t device = FindJoystick(d.uw_VendorId, d.uw_ProductId);
        if (device == Unbound)
            continue;
        // Control byte i belongs to action g_gamepadActions[i]: byte 10 serves action 9 and byte
        // 15 action 39. A 255 on either side means there is nothing to bind.
        for (size_t i = 0; i < sizeof d.auc_Controls; ++i)
            if (g_gamepadActions[i] != Unbound && d.auc_Controls[i] != Unbound)
                SetBinding(2, g_gamepadActions[i], device, d.auc_Controls[i]);
        return; // the first description with an attached joystick
    }
}

// Needs a successful Init, since SetBinding refuses everything before it and the table would stay
// empty. The closing SaveBindings makes the defaults the state that BindingsChanged compares
// against and RestoreBindings returns to.
void InputManagerPC::SetDefaultBindings()
{
    ClearTable();
    for (const DefaultBinding& b : g_defaults)
        SetBinding(b.uc_Slot, b.uc_Action, b.uc_Device, b.uc_Control);
    // Control 2 needs a mouse that reports at least three buttons; with two buttons, or no mouse,
    // the slot gets key 82 instead.
    if (m_po_Mouse != nullptr && m_po_Mouse->GetButtonCount() > 2)
        SetBinding(1, 3, DeviceMouse, 2);
    else
        SetBinding(1, 3, DeviceKeyboard, 82);
    ApplyGamepadDefaults();
    m_f_MouseSensitivity = DefaultSensitivity;
    SaveBindings();
}

// Reads what SaveData wrote: version, record count, records, sensitivity. The ok flag stops
// further reads after the first failure, and a chunk that is cut short or has another version ends
// in the defaults instead of a half-filled table. Init must have succeeded first, because the
// records go through SetBinding.
void InputManagerPC::LoadData(PCChunkReader& reader)
{
    ClearTable();
    uint16_t version = 0;
    uint32_t count = 0;
    bool ok = reader.U16(version);
    if (ok && version != DataVersion)
    {
        PCLog_DebugPrintf("[Warning] InputManagerPC::LoadData() - Unknown data version %hu\n", version);
        SetDefaultBindings();
        return;
    }
    ok = ok && reader.U32(count);
    // Each record is read before it is used: a count past the data ends at
    // the first missing record.
    for (uint32_t i = 0; ok && i < count; ++i)
    {
        uint32_t a = 0, b = 0;
        ok = reader.U32(a) && reader.U32(b);
        if (!ok)
            break;
        // Undoes PutRecord; the narrowing casts drop the neighbouring fields. From 0x34020103 and
        // 0x09567812 the vendor is rebuilt as 0x34 | 0x1200 = 0x1234, and the product is the low
        // 16 bits of 0x095678, which is 0x5678.
        const uint8_t action = static_cast<uint8_t>(a);
        const uint8_t slot = static_cast<uint8_t>(a >> 8);
        const uint8_t kind = static_cast<uint8_t>(a >> 16);
        const uint16_t vendor = static_cast<uint16_t>((a >> 24) | ((b & 0xFFu) << 8));
        const uint16_t product = static_cast<uint16_t>(b >> 8);
        const uint8_t control = static_cast<uint8_t>(b >> 24);
        // A joystick's device number depends on its place in the current list, so the profile
        // stores vendor and product and the number is looked up again here.
        uint32_t device = kind;
        if (kind == DeviceJoystick)
            device = FindJoystick(vendor, product);
        if (device == Unbound || kind > DeviceJoystick)
            continue; // a joystick not attached, or a kind we do not know
        // The result is ignored on purpose of the loop: a record with an action, slot or control
        // out of range adds nothing and the rest still load. If two records name the same control,
        // the later one gets it.
        SetBinding(slot, action, device, control);
    }
    float sensitivity = 0.0f;
    ok = ok && reader.F32(sensitivity);
    if (!ok)
    {
        PCLog_DebugPrintf("[Error] InputManagerPC::LoadData() - Unable to read the input manager information\n");
        SetDefaultBindings();
        return;
    }
    // Taken as saved; only a value that is not a number at all would turn
    // every mouse motion into one, so that takes the default.
    m_f_MouseSensitivity = std::isfinite(sensitivity) ? sensitivity : DefaultSensitivity;
}

void InputManagerPC::SaveData(PCChunkWriter& writer) const
{
    struct Record
    {
        uint8_t action, slot, kind;
        uint16_t vendor, product;
        uint8_t control;
    };
    // Collected before writing because the count precedes the records in the chunk and is known
    // only once unbound slots and missing joysticks are left out.
    std::vector<Record> records;
    for (uint32_t action = 0; action < ActionCount; ++action)
        for (uint32_t slot = 0; slot < SlotCount; ++slot)
        {
            const Binding& b = m_ast_Bindings[action][slot];
            if (b.uc_Device == Unbound)
                continue;
            Record r{static_cast<uint8_t>(action), static_cast<uint8_t>(slot), b.uc_Device, 0, 0, b.uc_Control};
            if (b.uc_Device >= DeviceJoystick)
            {
                // Joystick n is stored in bindings as DeviceJoystick + n. The record gets the
                // plain kind plus the ids, since n may differ the next time the profile is loaded.
                const size_t n = b.uc_Device - DeviceJoystick;
                if (n >= m_apo_Joysticks.size())
                    continue;
                r.kind = DeviceJoystick;
                r.vendor = m_apo_Joysticks[n]->GetVendorId();
                r.product = m_apo_Joysticks[n]->GetProductId();
            }
            records.push_back(r);
        }
    writer.U16(DataVersion);
    writer.U32(static_cast<uint32_t>(records.size()));
    for (const Record& r : records)
        PutRecord(writer, r.action, r.slot, r.kind, r.vendor, r.product, r.control);
    writer.F32(m_f_MouseSensitivity);
}

// Returns null for Unbound or for a number past the attached joysticks, so callers test the result
// before using it.
PCDevice* InputManagerPC::DeviceOf(uint32_t device) const
{
    if (device == DeviceKeyboard)
        return m_po_Keyboard;
    if (device == DeviceMouse)
        return m_po_Mouse;
    const size_t n = device - DeviceJoystick;
    return device >= DeviceJoystick && n < m_apo_Joysticks.size() ? m_apo_Joysticks[n] : nullptr;
}

// The strongest slot wins and values are not added: a key at 0 and a stick at 0.6 give 0.6, and
// two keys at 1 still give 1. As the maximum starts from 0, a negative control value counts as 0.
float InputManagerPC::GetActionValue(uint32_t action) const
{
    if (m_uc_Initialised == 0 || action >= ActionCount)
        return 0.0f;
    float value = 0.0f;
    for (const Binding& b : m_ast_Bindings[action])
        if (b.uc_Device != Unbound)
            if (const PCDevice* device = DeviceOf(b.uc_Device))
                value = std::max(value, device->GetControlValue(b.uc_Control));
    return value;
}

bool InputManagerPC::SetBinding(uint32_t slot, uint32_t action, uint32_t device, uint32_t control)
{
    if (m_uc_Initialised == 0 || control >= Unbound || action >= ActionCount || device > Unbound)
        return false;
    // In region 1 an action has two slots, so slot 2 is refused there.
    const uint32_t slots = PCLocalSettings::Get().GetRegion() == 1 ? 2u : static_cast<uint32_t>(SlotCount);
    if (slot >= slots)
        return false;
    // A control serves one slot at a time, so it is taken from its old place before the new one is
    // written: giving key 57 to action 5 empties the first slot of action 0. Calls refused by the
    // checks above leave the table as it was.
    UnbindControl(device, control);
    const PCDevice* target = DeviceOf(device);
    if (target == nullptr || control >= target->GetControlCount())
        return false; // the control stays unbound
    m_ast_Bindings[action][slot] = {static_cast<uint8_t>(device), static_cast<uint8_t>(control)};
    return true;
}

// The outputs are written only on success; an unbound slot returns false and leaves them alone.
bool InputManagerPC::GetBinding(uint32_t action, uint32_t slot, uint8_t& device, uint8_t& control) const
{
    if (m_uc_Initialised == 0 || action >= ActionCount || slot >= SlotCount)
        return false;
    const Binding& b = m_ast_Bindings[action][slot];
    if (b.uc_Device == Unbound)
        return false;
    device = b.uc_Device;
    control = b.uc_Control;
    return true;
}

// SetBinding removes a control from its former slot, so a bound control has at most one match and
// the search order does not matter.
bool InputManagerPC::FindBinding(uint32_t device, uint32_t control, uint32_t& action, uint32_t& slot) const
{
    for (uint32_t a = 0; a < ActionCount; ++a)
        for (uint32_t s = 0; s < SlotCount; ++s)
            if (m_ast_Bindings[a][s].uc_Device == device && m_ast_Bindings[a][s].uc_Control == control)
            {
                action = a;
                slot = s;
                return true;
            }
    return false;
}

void InputManagerPC::UnbindControl(uint32_t device, uint32_t control)
{
    for (auto& slots : m_ast_Bindings)
        for (Binding& b : slots)
            if (b.uc_Device == device && b.uc_Control == control)
                b = {static_cast<uint8_t>(Unbound), 0};
}

void InputManagerPC::ClearBinding(uint32_t slot, uint32_t action)
{
    if (action < ActionCount && slot < SlotCount)
        m_ast_Bindings[action][slot].uc_Device = Unbound;
}

bool InputManagerPC::GetOppositeAction(uint32_t action, uint32_t& opposite)
{
    for (const OppositePair& p : g_opposites)
        if (action == p.a || action == p.b)
        {
            opposite = action == p.a ? p.b : p.a;
            return true;
        }
    return false;
}

bool InputManagerPC::GetOppositeControl(uint32_t device, uint32_t control, uint32_t& opposite) const
{
    const PCDevice* d = DeviceOf(device);
    return d != nullptr && d->GetOppositeControl(control, opposite);
}

// Opens a capture: Update then records the first control that changes, and GetCaptureResult hands
// it over. A result still waiting from an earlier capture is discarded.
void InputManagerPC::StartCapture()
{
    m_uc_CaptureActive = 1;
    m_uc_CapturedDevice = m_uc_CapturedControl = 0;
    m_l_CaptureResult = CaptureNone;
}

// Made for polling: it returns CaptureNone while waiting, then delivers the result once. Delivery
// ends the capture, so another call returns CaptureCancelled until StartCapture runs again. The
// outputs are written only on delivery.
int32_t InputManagerPC::GetCaptureResult(uint8_t& device, uint8_t& control)
{
    if (m_uc_CaptureActive == 0)
        return CaptureCancelled;
    if (m_l_CaptureResult == CaptureNone)
        return CaptureNone;
    device = m_uc_CapturedDevice;
    control = m_uc_CapturedControl;
    m_uc_CaptureActive = 0;
    m_l_WalkKeyState = 0;
    return m_l_CaptureResult;
}

void InputManagerPC::NoteCapture(uint8_t device, uint8_t control, int32_t result)
{
    m_uc_CapturedDevice = device;
    m_uc_CapturedControl = control;
    m_l_CaptureResult = result;
}

void InputManagerPC::SaveBindings()
{
    std::memcpy(m_ast_SavedBindings, m_ast_Bindings, sizeof(Table));
    m_f_SavedMouseSensitivity = m_f_MouseSensitivity;
}

// Returns the table and the sensitivity together to the last snapshot, dropping whatever was
// changed since.
void InputManagerPC::RestoreBindings()
{
    std::memcpy(m_ast_Bindings, m_ast_SavedBindings, sizeof(Table));
    m_f_MouseSensitivity = m_f_SavedMouseSensitivity;
}

bool InputManagerPC::BindingsChanged() const
{
    return std::memcmp(m_ast_Bindings, m_ast_SavedBindings, sizeof(Table)) != 0 ||
           m_f_MouseSensitivity != m_f_SavedMouseSensitivity;
}

void InputManagerPC::SetMouseSensitivity(float value)
{
    // Keeps the horizontal factor in GetMouseCameraX between 1 and 10, and the vertical one in
    // GetMouseCameraY between 1 and 2.
    m_f_MouseSensitivity = std::clamp(value, 0.0f, 1.0f);
}

float InputManagerPC::GetMouseCameraX() const
{
    if (m_uc_Initialised == 0)
        return 0.0f;
    // Sensitivity acts far more strongly on this axis than on the vertical one: the default 0.44
    // gives 0.44 * 9 + 1 = 4.96 here, but 1.44 in GetMouseCameraY.
    return m_po_Mouse->GetMotionX() * (m_f_MouseSensitivity * 9.0f + 1.0f);
}

float InputManagerPC::GetMouseCameraY() const
{
    if (m_uc_Initialised == 0)
        return 0.0f;
    return m_po_Mouse->GetMotionY() * (m_f_MouseSensitivity + 1.0f);
}

// Answers only for keyboard bindings; a walk slot that is unbound or on another device returns
// false and leaves key unchanged.
bool InputManagerPC::GetWalkKey(uint32_t slot, uint8_t& key) const
{
    if (slot >= SlotCount || m_ast_Bindings[WalkAction][slot].uc_Device != DeviceKeyboard)
        return false;
    key = m_ast_Bindings[WalkAction][slot].uc_Control;
    return true;
}

// The null checks allow a call before Init or after one that failed partway.
void InputManagerPC::ResetStates(bool keepPointerState)
{
    m_f_MoveScale = 1.0f;
    m_l_WalkKeyState = 0;
    if (m_po_Keyboard != nullptr)
        m_po_Keyboard->ResetState(keepPointerState);
    if (m_po_Mouse != nullptr)
        m_po_Mouse->ResetState(keepPointerState);
    for (PCDeviceJoystick* j : m_apo_Joysticks)
        j->ResetState(keepPointerState);
}

bool InputManagerPC::IsTextMode() const
{
    return m_po_Keyboard != nullptr && m_po_Keyboard->IsTextMode();
}

void InputManagerPC::SetTextMode(bool on)
{
    if (m_po_Keyboard != nullptr)
        m_po_Keyboard->SetTextMode(on);
}

void InputManagerPC::OnKeyUp(uint32_t virtualKey)
{
    if (m_po_Keyboard != nullptr)
        m_po_Keyboard->OnKeyUp(virtualKey);
}

uint8_t InputManagerPC::FindJoystick(uint16_t vendor, uint16_t product) const
{
    // The second limit keeps DeviceJoystick + i below Unbound, so a real joystick never gets the
    // number that means none. Of two joysticks with equal ids, the first is returned.
    for (size_t i = 0; i < m_apo_Joysticks.size() && i < Unbound - DeviceJoystick; ++i)
        if (m_apo_Joysticks[i]->GetVendorId() == vendor && m_apo_Joysticks[i]->GetProductId() == product)
            return static_cast<uint8_t>(DeviceJoystick + i);
    return Unbound;
}

void InputManagerPC::CenterPointer(uint32_t, uint32_t)
{
    // The menu space is 640 x 480 whatever the screen.
    if (Get().m_po_Mouse != nullptr)
        Get().m_po_Mouse->CenterPointer();
}

// Devices are read in the order keyboard, mouse, joysticks, and the first changed control ends the
// capture for the rest, which are still updated. The reset for menu pages comes last, so capture
// and screenshots work while a page is shown.
void InputManagerPC::Update()
{
    if (m_uc_Initialised == 0)
        return;
    // Once a result waits to be read, no later control replaces it.
    bool capture = m_uc_CaptureActive != 0 && m_l_CaptureResult == CaptureNone;
    uint8_t control = 0;
    bool changed = false;
    m_po_Keyboard->Update(capture, control, changed);
    // Print Screen cannot be bound here and leaves the capture open. Escape and Backspace are
    // recorded with results of their own, so the reader can tell them from an ordinary key.
    if (capture && changed && control != PrintScreenKey)
    {
        NoteCapture(DeviceKeyboard, control,
                    control == EscapeKey      ? CaptureCancelled
                    : control == BackspaceKey ? CaptureClear
                                              : CaptureControl);
        capture = false;
    }
    m_po_Mouse->Update(capture, control, changed);
    if (capture && changed)
    {
        NoteCapture(DeviceMouse, control, CaptureControl);
        capture = false;
    }
    for (size_t n = 0; n < m_apo_Joysticks.size(); ++n)
    {
        m_apo_Joysticks[n]->Update(capture, control, changed);
        if (capture && changed)
        {
            NoteCapture(static_cast<uint8_t>(DeviceJoystick + n), control, CaptureControl);
            capture = false;
        }
    }
    // State 1 slows movement to 0.4 and state 2 brings back full speed, again on each update while
    // the state lasts. Other values are turned into 0 and leave the scale as it is.
    if (m_l_WalkKeyState == 1)
        m_f_MoveScale = 0.4f;
    else if (m_l_WalkKeyState == 2)
        m_f_MoveScale = 1.0f;
    else
        m_l_WalkKeyState = 0;
    // A shot each frame the key is down, and one for a press let go before
    // this frame read it (a busy frame may read both at once).
    const bool pressed = m_po_Keyboard->TakePress(PrintScreenKey);
    // The press was taken in a statement of its own, so it is used up even when no screenshot hook
    // is set.
    if ((pressed || m_po_Keyboard->GetControlValue(PrintScreenKey) > 0.0f) && m_st_Hooks.pfnv_SaveScreenshot)
        m_st_Hooks.pfnv_SaveScreenshot();
    // While a menu page is shown the game sees no held control.
    if (IsPageShown())
        ResetStates(true);
}

// The profile's view of the bindings.
bool PCInput_GetBinding(int32_t action, int32_t slot, uint8_t& device, uint8_t& control)
{
    // Negative numbers are refused before the casts, which would turn -1 into 4294967295;
    // GetBinding checks the upper limits.
    return action >= 0 && slot >= 0 &&
           InputManagerPC::Get().GetBinding(static_cast<uint32_t>(action), static_cast<uint32_t>(slot), device,
                                            control);
}
void PCInput_SaveData(PCChunkWriter& writer)
{
    InputManagerPC::Get().SaveData(writer);
}
void PCInput_LoadData(PCChunkReader& reader)
{
    InputManagerPC::Get().LoadData(reader);
}
