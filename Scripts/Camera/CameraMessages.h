// Messages the Camera and the CAM_Manager receive, by type and id. Senders
// build them from these kinds (SCRmessages.h); the types 112 to 121 are
// camera commands whatever their id.
#pragma once

#include "AIstruct.h"

// To the camera.
inline constexpr AI_tdst_MessageKind Camera_C_MsgStart{110, 0};
inline constexpr AI_tdst_MessageKind Camera_C_MsgEnterZone{112, 0};
inline constexpr AI_tdst_MessageKind Camera_C_MsgQueueZone{113, 0};
inline constexpr AI_tdst_MessageKind Camera_C_MsgBehaviour{114, 0}; // id: the behaviour (sub-mode)
inline constexpr AI_tdst_MessageKind Camera_C_MsgShake{115, 0};
inline constexpr AI_tdst_MessageKind Camera_C_MsgFrameCompanion{116, 0};
inline constexpr AI_tdst_MessageKind Camera_C_MsgSlowMotionOn{117, 0};
inline constexpr AI_tdst_MessageKind Camera_C_MsgSlowMotionOff{118, 0};
inline constexpr AI_tdst_MessageKind Camera_C_MsgSequenceShot{120, 0}; // id: the shot's id
inline constexpr AI_tdst_MessageKind Camera_C_MsgHeroCloseUp{121, 0};
inline constexpr AI_tdst_MessageKind Camera_C_MsgEventViewStart{2, 206};
inline constexpr AI_tdst_MessageKind Camera_C_MsgEventViewEnd{2, 207};
inline constexpr AI_tdst_MessageKind Camera_C_MsgScriptedShot{2, 217};
inline constexpr AI_tdst_MessageKind Camera_C_MsgLeaveLook{7, 2};
inline constexpr AI_tdst_MessageKind Camera_C_MsgReset{7, 5};

// To the CAM_Manager: a mode request from its own procedures (id: mode).
inline constexpr AI_tdst_MessageKind CamManager_C_MsgMode{114, 0};
// To a scripted path from the manager: start playing.
inline constexpr AI_tdst_MessageKind CamManager_C_MsgPathStart{110, 0};
