// The four-carrier mechanism (FourCarrierMechanism): four carriers each pick
// up an object, move it along their own event track, put it down and move
// on, while a centre piece plays its start action and a cross of guide
// lines is drawn once around a centre object.
#pragma once

#include "Math/MATHstruct.h"
#include "SCRvars.h"

#include <cstdint>
#include <string_view>

struct OBJ_tdst_GameObject;

enum : int32_t
{
    Carrier_C_Rows = 4,
    Carrier_C_Columns = 4,
    Carrier_C_GuideLines = 9,
    // Columns of the carrier table.
    Carrier_C_ColCarrier = 0,
    Carrier_C_ColCarried = 1,
    Carrier_C_ColPrivate = 2,
    Carrier_C_ColSwitch = 3,
    // Row states.
    Carrier_C_Idle = 0,
    Carrier_C_Carrying = 1,
    Carrier_C_Returning = 2,
    // Start action states.
    Carrier_C_ActionWaiting = 0,
    Carrier_C_ActionPlaying = 1,
    Carrier_C_ActionDone = 3,
};

// The carrier table's elements run from 160 to 224; the word at 208 that
// the model reads as its start flag is the table's element (0, 3), the
// carrier of row 3.
inline constexpr SCR_tdst_Var FourCarrier_Vars[] = {
    {"mi_GuideId", 4, SCR_C_Int, 9, 0, static_cast<uint32_t>(-1)},
    {"mf_GuideStart", 44, SCR_C_Float},
    {"mi_NoMessages", 52, SCR_C_Int},
    {"mi_GuidesDrawn", 60, SCR_C_Int},
    {"mi_RowState", 108, SCR_C_Int, 4},
    {"mo_Carriers", 152, SCR_C_Object, 16, 2, 0, nullptr, 4},
    {"mk_owner", 300, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1)},
    {"mi_StartAction", 308, SCR_C_Int},
    {"mi_Variant", 312, SCR_C_Int},
    {"mo_GuideCentre", 320, SCR_C_Object},
    {"mo_CentrePiece", 324, SCR_C_Object},
};
static_assert(!SCR_b_VarsOverlap(FourCarrier_Vars), "two four-carrier variables share bytes");
inline constexpr uint32_t Carrier_C_StartFlagOffset = 208;

consteval const SCR_tdst_Var& CarrierVar(std::string_view name)
{
    return SCR_Var(FourCarrier_Vars, name);
}

// The object in column c of row r; null outside the table's elements.
OBJ_tdst_GameObject* Carrier_pst_Cell(char* vars, int32_t column, int32_t row);

// Procedures on the mechanism (context switched and restored).
void fn_iFindCarrierRow(OBJ_tdst_GameObject* mechanism, int32_t* out, OBJ_tdst_GameObject* sender);
void fn_PlayCarrierTrack(OBJ_tdst_GameObject* mechanism, OBJ_tdst_GameObject* carrier, int32_t phase);
void fn_AttachCarried(OBJ_tdst_GameObject* mechanism, OBJ_tdst_GameObject** out, OBJ_tdst_GameObject* father,
                      OBJ_tdst_GameObject* child);
void fn_DetachCarried(OBJ_tdst_GameObject* mechanism, OBJ_tdst_GameObject* child);
void fn_CreateGuideLine(OBJ_tdst_GameObject* mechanism, int32_t* out, const MATH_tdst_Vector* start,
                        const MATH_tdst_Vector* end, float width);
void fn_DrawGuideCross(OBJ_tdst_GameObject* mechanism);
void fn_bPlayStartAction(OBJ_tdst_GameObject* mechanism, int32_t* out);
void fn_bRunCarrierRow(OBJ_tdst_GameObject* mechanism, int32_t* out, int32_t row);
void fn_SaveMechanismKey(OBJ_tdst_GameObject* mechanism);
void fn_AttachMechanismKey(OBJ_tdst_GameObject* mechanism);
