// Visual sets and their display elements: strings of game objects' text
// objects and graphic effects, coloured by alpha and blend.
#include "CGUIVisualSet.h"

#include "AIfunctions_gfx.h"
#include "AIinterp.h"
#include "GFX.h"
#include "GUIprivate.h"
#include "TXOedit.h"
#include "TXOstruct.h"

// Turns the state of a set, its visibility plus an alpha and a blend byte, into writes on text
// strings and graphic effects. The setters store a value and call Refresh, which hands both bytes
// to each element's Apply and then updates the effects. While a set is hidden Refresh writes
// nothing, but the stored values are kept, and SetVisible brings them out with a refresh that also
// rebuilds the texts. Showing a set needs this flag; hiding one does not.
bool GUI_gb_ShowVisualSets = false;

namespace
{
const OBJ_tdst_GameObject* Object(void* owner)
{
    return static_cast<const OBJ_tdst_GameObject*>(owner);
}

MATH_tdst_Vector VectorOr0(const MATH_tdst_Vector* v)
{
    // A null position means the origin, and a null size means a size of zero, not a default size.
    return v ? *v : MATH_tdst_Vector{0.0f, 0.0f, 0.0f};
}
} // namespace

// Alpha picks between the colours: 0 gives A, 255 gives B, and values between mix each of the four
// bytes. Blend then scales the top byte only. The division is by 256, so a top byte of 255 at
// blend 255 comes out as 254, and blend 0 clears it.
uint32_t GUI_MixColour(uint32_t colourA, uint32_t colourB, uint8_t alpha, uint8_t blend)
{
    uint32_t colour = colourA;
    if (alpha == 255)
        colour = colourB;
    else if (alpha != 0)
    {
        const float a = static_cast<float>(alpha) / 255.0f;
        colour = 0;
        for (int shift = 0; shift < 32; shift += 8)
        {
            const float ca = static_cast<float>((colourA >> shift) & 0xFF);
            const float cb = static_cast<float>((colourB >> shift) & 0xFF);
            colour |= static_cast<uint32_t>((1.0f - a) * ca + a * cb) << shift;
        }
    }
    const uint32_t top = ((colour >> 24) * blend) / 256;
    return (colour & 0x00FFFFFF) | (top << 24);
}

CGUIDisplayElement::CGUIDisplayElement(void* owner, int32_t stringIndex, int32_t font, uint32_t flags, uint32_t colourA,
                                       uint32_t colourB, const MATH_tdst_Vector& position, const MATH_tdst_Vector& size)
    : CGUIObject(owner), m_i_String(stringIndex), m_i_Font(font), m_ul_Flags(flags), m_ul_ColourA(colourA),
      m_ul_ColourB(colourB), m_st_Position(position), m_st_Size(size)
{
}

void CGUIDisplayElement::Apply(bool forceText, uint8_t alpha, uint8_t blend) const
{
    const OBJ_tdst_GameObject* o = Object(m_p_Owner);
    if (!TXO_GetTextObject(o))
        return;
    if (forceText)
    {
        // The rebuild comes before the letter calls below, so that colour, font and size are
        // written to the new letters. A null text becomes an empty string.
        const char* text = GetText();
        TXO_SetString(o, m_i_String, text ? text : "");
    }
    const MATH_tdst_Vector offset = GetOffset();
    TXO_SetStringPosition(o, m_i_String, m_st_Position.x + offset.x, m_st_Position.y + offset.y,
                          m_st_Position.z + offset.z);
    TXO_SetLettersColor(o, m_i_String, 0, -1, GUI_MixColour(m_ul_ColourA, m_ul_ColourB, alpha, blend));
    if (m_i_Font != -1)
        TXO_SetLettersFont(o, m_i_String, 0, -1, static_cast<uint32_t>(m_i_Font), -1);
    TXO_SetLettersSize(o, m_i_String, 0, -1, m_st_Size.x, m_st_Size.y);
    // Applying also shows the string, since the hidden bit is dropped whatever the element holds.
    // The no-effects bit survives only at alpha 0: flags 0xC00 are written as 0x800 at alpha 0 and
    // as 0 at alpha 255. The element's own flags stay as they are, so the bit returns when alpha
    // does.
    uint32_t flags = m_ul_Flags & ~GUI_C_StringHidden;
    if (alpha != 0)
        flags &= ~GUI_C_StringNoEffects;
    TXO_SetStringFlags(o, m_i_String, flags);
}

void CGUIDisplayElement::Hide() const
{
    const OBJ_tdst_GameObject* o = Object(m_p_Owner);
    if (!TXO_GetTextObject(o))
        return;
    // Adds the bit to the string's current flags, not the element's, so the others stay. The next
    // Apply overwrites them all.
    TXO_SetStringFlags(o, m_i_String, static_cast<uint32_t>(TXO_GetStringFlags(o, m_i_String)) | GUI_C_StringHidden);
}

CGUITextRefElement::CGUITextRefElement(void* owner, uint32_t key, int32_t entry, int32_t stringIndex, int32_t font,
                                       uint32_t flags, uint32_t colourA, uint32_t colourB,
                                       const MATH_tdst_Vector& position, const MATH_tdst_Vector& size)
    : CGUIDisplayElement(owner, stringIndex, font, flags, colourA, colourB, position, size), m_ul_Key(key),
      m_i_Entry(entry)
{
}

const char* CGUITextRefElement::GetText() const
{
    if (m_ul_Key == AI_C_TextNone)
        return nullptr;
    const AI_tdst_TextRef ref{m_ul_Key, m_i_Entry};
    return AI_GetTextRefString(&ref);
}

void CGUITextRefElement::SetTextRef(uint32_t key, int32_t entry)
{
    // Only stored here; the string changes at the next Apply with forceText, which SetLastValue
    // asks for at once.
    m_ul_Key = key;
    m_i_Entry = entry;
}

CGUIOwnTextElement::CGUIOwnTextElement(void* owner, const char* text, int32_t stringIndex, int32_t font, uint32_t flags,
                                       uint32_t colourA, uint32_t colourB, const MATH_tdst_Vector& position,
                                       const MATH_tdst_Vector& size)
    : CGUIDisplayElement(owner, stringIndex, font, flags, colourA, colourB, position, size), m_o_Text(text ? text : "")
{
}

void CGUIOwnTextElement::Move(const MATH_tdst_Vector& by)
{
    // Moves add up: two moves of 5 from x 100 end at 110. The sum is kept even without a text
    // object, and Apply adds it again through GetOffset, so a later refresh does not undo the
    // move.
    m_st_Offset.x += by.x;
    m_st_Offset.y += by.y;
    m_st_Offset.z += by.z;
    const OBJ_tdst_GameObject* o = Object(m_p_Owner);
    if (TXO_GetTextObject(o))
        TXO_SetStringPosition(o, m_i_String, m_st_Position.x + m_st_Offset.x, m_st_Position.y + m_st_Offset.y,
                              m_st_Position.z + m_st_Offset.z);
}

CGUIVisualSet::~CGUIVisualSet()
{
    // The set owns its elements, made by GUI_New, but holds effects by id only and leaves them
    // alone.
    for (CGUIDisplayElement* e : m_apo_Elements)
        GUI_Delete(e);
}

void CGUIVisualSet::AddElementAndRefresh(void* owner, const char* text, int32_t stringIndex, int32_t font,
                                         int32_t flags, int32_t colourA, int32_t colourB,
                                         const MATH_tdst_Vector* position, const MATH_tdst_Vector* size)
{
    if (CGUIDisplayElement* e = GUI_New<CGUIOwnTextElement>(
            owner, text, stringIndex, font, static_cast<uint32_t>(flags), static_cast<uint32_t>(colourA),
            static_cast<uint32_t>(colourB), VectorOr0(position), VectorOr0(size)))
        m_apo_Elements.push_back(e);
    Refresh(true);
}

void CGUIVisualSet::AddElement(void* owner, uint32_t textKey, int32_t textEntry, int32_t stringIndex, int32_t font,
                               int32_t flags, int32_t colourA, int32_t colourB, const MATH_tdst_Vector* position,
                               const MATH_tdst_Vector* size)
{
    // When memory runs out the element is left out without notice. A set already visible needs a
    // refresh with the text forced before the new string shows its text.
    if (CGUIDisplayElement* e = GUI_New<CGUITextRefElement>(
            owner, textKey, textEntry, stringIndex, font, static_cast<uint32_t>(flags), static_cast<uint32_t>(colourA),
            static_cast<uint32_t>(colourB), VectorOr0(position), VectorOr0(size)))
        m_apo_Elements.push_back(e);
}

void CGUIVisualSet::AddEffectId(int32_t id)
{
    // Ids are kept in 16 bits, so 65537 would be stored as 1.
    m_auw_EffectIds.push_back(static_cast<uint16_t>(id));
}

CGUIDisplayElement* CGUIVisualSet::GetElement(int32_t j) const
{
    return j >= 0 && j < GetElementCount() ? m_apo_Elements[static_cast<size_t>(j)] : nullptr;
}

void CGUIVisualSet::Refresh(bool forceText)
{
    if (!m_i_Visible)
        return;
    for (const CGUIDisplayElement* e : m_apo_Elements)
        e->Apply(forceText, m_uc_Alpha, m_uc_Blend);
    for (uint16_t id : m_auw_EffectIds)
    {
        GFX_tdst_List* list = AI_GFXListOf(id);
        if (!list)
            continue;
        if (const GFX_tdst_Effect* effect = GFX_Select(list, id))
        {
            // Blend 0 to 255 becomes 0.0 to 1.0, for panels and overlays. Effects of other types
            // get just the flag bit below, the one SetVisible sets to 0 on hiding.
            const float blend = static_cast<float>(m_uc_Blend) / 255.0f;
            if (effect->c_Type == GFX_C_Panel)
                GFX_SetFloatParam(list, id, GFX_ParamId(GFX_C_Panel, 0, 5), blend);
            else if (effect->c_Type == GFX_C_Overlay)
                GFX_SetFloatParam(list, id, GFX_ParamId(GFX_C_Overlay, 0, 1), blend);
        }
        GFX_SetFlagBit(list, id, 0, 1);
    }
}

void CGUIVisualSet::SetLastValue(uint32_t textKey, int32_t textEntry)
{
    for (auto it = m_apo_Elements.rbegin(); it != m_apo_Elements.rend(); ++it)
    {
        // The kind test is what makes the cast below valid. With no text-reference element in the
        // set, nothing changes and no refresh is made.
        if ((*it)->Kind() == GUI_C_TextRefElement)
        {
            static_cast<CGUITextRefElement*>(*it)->SetTextRef(textKey, textEntry);
            Refresh(true);
            return;
        }
    }
}

void CGUIVisualSet::SetText(const char* text)
{
    if (m_apo_Elements.empty())
        return;
    m_apo_Elements.back()->SetText(text);
    Refresh(true);
}

void CGUIVisualSet::Light()
{
    m_i_Lit = 1;
    m_uc_Alpha = 255;
    Refresh(false);
}

void CGUIVisualSet::Unlight()
{
    m_i_Lit = 0;
    m_uc_Alpha = 0;
    Refresh(false);
}

void CGUIVisualSet::SetAlpha(uint8_t alpha)
{
    m_uc_Alpha = alpha;
    Refresh(false);
}

void CGUIVisualSet::SetBlend(uint8_t blend)
{
    m_uc_Blend = blend;
    Refresh(false);
}

void CGUIVisualSet::SetVisible(int32_t visible)
{
    // A request to show while the flag is off falls through to the test below and changes nothing,
    // even for a set that is already visible.
    if (visible && GUI_gb_ShowVisualSets)
    {
        if (m_i_Visible)
            return;
        m_i_Visible = 1;
        Refresh(true);
        return;
    }
    if (!m_i_Visible || visible)
        return;
    m_i_Visible = 0;
    for (const CGUIDisplayElement* e : m_apo_Elements)
        e->Hide();
    for (uint16_t id : m_auw_EffectIds)
        if (GFX_tdst_List* list = AI_GFXListOf(id))
            GFX_SetFlagBit(list, id, 0, 0);
}
