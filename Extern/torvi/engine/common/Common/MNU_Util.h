// The library's vocabulary (tag types and their named values), widget-type
// predicates and lookups by name.
#pragma once

#include <cstdint>

// Declares the enumerations that number the menu vocabulary, and a class of static functions that
// map those numbers to names and look objects up. The enumerators serve as array indices in the
// implementation, so their order is part of the contract. InitFocus and SolveNeighbors work on a
// whole page, using the widget-type predicates to pass over elements that take no focus.
class MNU_CPackage;
class MNU_CPage;
class MNU_CArea;
class MNU_CElement;
class MNU_CFocusable;
class MNU_CMaterial;

// Indexes the table of name sets, which NB_TAG_TYPES sizes; a new tag type needs its set at the
// same position.
enum MNU_eTagType
{
    MNU_TAG_AREA_CLASS,
    MNU_TAG_INTERPOLATION,
    MNU_TAG_WIDGET_TYPE,
    MNU_TAG_ALIGNMENT,
    MNU_TAG_DIRECTION,
    MNU_TAG_FOCUSABLE_STATE,
    MNU_TAG_CHECKABLE_STATE,
    MNU_TAG_ACTION,
    MNU_TAG_FONT_KIND,
    MNU_TAG_LIST_LAYOUT,
    MNU_TAG_SLIDER_ORIENTATION,
    NB_TAG_TYPES
};

enum MNU_eAreaClass
{
    MNU_AREA_PAGE,
    MNU_AREA_AREA,
    MNU_AREA_BUTTON,
    MNU_AREA_CHECKBOX,
    MNU_AREA_CURSOR
};

enum MNU_eInterpolation
{
    E_NONE,
    E_LINEAR,
    E_SQUARE,
    E_ROOT,
    E_SIN,
    E_CIRCLE,
    E_CIRCLE_DECEL
};

enum MNU_eWidgetType
{
    MNU_WT_AREAINST,
    MNU_WT_BUTTONINST,
    MNU_WT_CHECKBOXINST,
    MNU_WT_RADIOBUTTONINST,
    MNU_WT_IMAGE,
    MNU_WT_MOVIE,
    MNU_WT_TEXT,
    MNU_WT_EDITBOX,
    MNU_WT_LIST,
    MNU_WT_PLACEHOLDER,
    MNU_WT_SLIDER
};

enum MNU_eDirection
{
    MNU_DIR_UP,
    MNU_DIR_DOWN,
    MNU_DIR_LEFT,
    MNU_DIR_RIGHT,
    // Not a direction but their count: it bounds the loop that resolves an element's neighbours.
    MNU_NB_DIRECTIONS
};

enum MNU_eActionType
{
    MNU_ACTION_GOTOFRAME,
    MNU_ACTION_STOP,
    MNU_ACTION_CONTINUE
};

enum FNT_eFontKind
{
    FNT_KIND_PIXMAP,
    FNT_KIND_VECTOR,
    FNT_KIND_EXTERNAL
};

class MNU_CUtil
{
public:
    static bool IsFocusable(int eType);
    static bool IsRectState(int eType);
    static bool IsRadioButton(int eType);

    // Names compare without regard to case; an unknown name fails its check.
    static const char* GetTagName(int eTagType, int eType);
    static int GetTagValue(int eTagType, const char* szName);
    static int GetTagCount(int eTagType);

    static MNU_CPackage* FindPackage(const char* szName);
    // Returns the first match in list order, so a later duplicate name is never found.
    static MNU_CArea* FindPage(MNU_CPackage* pPackage, const char* szName);
    static MNU_CMaterial* FindMaterial(MNU_CPackage* pPackage, const char* szName);
    static MNU_CElement* FindElement(MNU_CArea* pPage, const char* szName);

    // The element as a focusable one when its widget type takes part in focus.
    static MNU_CFocusable* AsFocusable(MNU_CElement* pElement);

    static MNU_CFocusable* InitFocus(MNU_CPage* pPage);
    static void SolveNeighbors(MNU_CArea* pPage);

    static bool NamesEqualNoCase(const char* a, const char* b);
};
