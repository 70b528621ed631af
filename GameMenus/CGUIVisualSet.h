// Visual sets: the display elements (strings of game objects' text objects)
// and graphic effects that make an item of the in-game interface visible.
#pragma once

#include "CGUIObject.h"
#include "Math/MATHstruct.h"

#include <cstdint>
#include <string>
#include <vector>

struct OBJ_tdst_GameObject;

// Element kinds.
enum : int32_t
{
    GUI_C_OwnTextElement = 0,
    GUI_C_TextRefElement = 1,
};

// String flag of a text object that hides the string.
inline constexpr uint32_t GUI_C_StringHidden = 0x400;
inline constexpr uint32_t GUI_C_StringNoEffects = 0x800;

// One string of the owner's text object driven by a visual set.
class CGUIDisplayElement : public CGUIObject
{
public:
    CGUIDisplayElement(void* owner, int32_t stringIndex, int32_t font, uint32_t flags, uint32_t colourA,
                       uint32_t colourB, const MATH_tdst_Vector& position, const MATH_tdst_Vector& size);

    virtual const char* GetText() const = 0;
    // Own-text elements only; a text-reference element ignores it.
    virtual void SetText(const char* text) = 0;
    virtual int32_t Kind() const = 0;
    virtual MATH_tdst_Vector GetOffset() const { return {0.0f, 0.0f, 0.0f}; }
    // Own-text elements only: adds to the offset and places the string again.
    virtual void Move(const MATH_tdst_Vector&) {}

    // Writes position, colour, font, size and flags to the string; with
    // forceText the string is first rebuilt from the element's text.
    void Apply(bool forceText, uint8_t alpha, uint8_t blend) const;
    void Hide() const;

    int32_t m_i_String;
    int32_t m_i_Font; // -1: keep the letters' font
    uint32_t m_ul_Flags;
    uint32_t m_ul_ColourA;
    uint32_t m_ul_ColourB;
    MATH_tdst_Vector m_st_Position;
    MATH_tdst_Vector m_st_Size;
};

// A string taken from a localised text entry when applied.
class CGUITextRefElement final : public CGUIDisplayElement
{
public:
    CGUITextRefElement(void* owner, uint32_t key, int32_t entry, int32_t stringIndex, int32_t font, uint32_t flags,
                       uint32_t colourA, uint32_t colourB, const MATH_tdst_Vector& position,
                       const MATH_tdst_Vector& size);
    const char* GetText() const override;
    void SetText(const char*) override {}
    int32_t Kind() const override { return GUI_C_TextRefElement; }
    void SetTextRef(uint32_t key, int32_t entry);

    uint32_t m_ul_Key; // 0xFFFFFFFF: no text
    int32_t m_i_Entry;
};

// A string holding its own copy of the text, placed with an offset.
class CGUIOwnTextElement final : public CGUIDisplayElement
{
public:
    CGUIOwnTextElement(void* owner, const char* text, int32_t stringIndex, int32_t font, uint32_t flags,
                       uint32_t colourA, uint32_t colourB, const MATH_tdst_Vector& position,
                       const MATH_tdst_Vector& size);
    const char* GetText() const override { return m_o_Text.c_str(); }
    void SetText(const char* text) override { m_o_Text = text ? text : ""; }
    int32_t Kind() const override { return GUI_C_OwnTextElement; }
    MATH_tdst_Vector GetOffset() const override { return m_st_Offset; }
    void Move(const MATH_tdst_Vector& by) override;

    std::string m_o_Text;
    MATH_tdst_Vector m_st_Offset = {0.0f, 0.0f, 0.0f};
};

class CGUIVisualSet final : public CGUIObject
{
public:
    explicit CGUIVisualSet(void* owner) : CGUIObject(owner) {}
    ~CGUIVisualSet() override;

    // An own-text element (the text is copied), then a refresh with the
    // text forced. The ints: string index, font, flags, colour A, colour B.
    void AddElementAndRefresh(void* owner, const char* text, int32_t stringIndex, int32_t font, int32_t flags,
                              int32_t colourA, int32_t colourB, const MATH_tdst_Vector* position,
                              const MATH_tdst_Vector* size);
    // A text-reference element {key, entry}, without refresh.
    void AddElement(void* owner, uint32_t textKey, int32_t textEntry, int32_t stringIndex, int32_t font, int32_t flags,
                    int32_t colourA, int32_t colourB, const MATH_tdst_Vector* position, const MATH_tdst_Vector* size);
    void AddEffectId(int32_t id);
    // Null when out of range.
    CGUIDisplayElement* GetElement(int32_t j) const;
    int32_t GetElementCount() const { return static_cast<int32_t>(m_apo_Elements.size()); }
    const std::vector<uint16_t>& GetEffectIds() const { return m_auw_EffectIds; }

    // Nothing while the set is not visible.
    void Refresh(bool forceText);
    // The last text-reference element takes the reference and is applied again.
    void SetLastValue(uint32_t textKey, int32_t textEntry);
    // The last element takes the text and is applied again.
    void SetText(const char* text);
    void Light();
    void Unlight();
    void SetAlpha(uint8_t alpha);
    void SetBlend(uint8_t blend);
    // The visibility operation: 1 shows the set (when sets are shown at
    // all, GUI_gb_ShowVisualSets), 0 hides a visible one.
    void SetVisible(int32_t visible);

    bool IsVisible() const { return m_i_Visible != 0; }
    bool IsLit() const { return m_i_Lit != 0; }
    uint8_t GetAlpha() const { return m_uc_Alpha; }
    uint8_t GetBlend() const { return m_uc_Blend; }

private:
    std::vector<CGUIDisplayElement*> m_apo_Elements;
    std::vector<uint16_t> m_auw_EffectIds;
    int32_t m_i_Visible = 0;
    int32_t m_i_Lit = 0;
    uint8_t m_uc_Alpha = 0;
    uint8_t m_uc_Blend = 255;
};

// The front end stands in for the in-game interface's own pages, so its
// visual sets stay hidden unless this is set.
extern bool GUI_gb_ShowVisualSets;

// The colour of an element for an alpha and a blend value.
uint32_t GUI_MixColour(uint32_t colourA, uint32_t colourB, uint8_t alpha, uint8_t blend);
