// The composite resource types: sequences (4), switches (8), random choices
// (10) and MultiLayers (14). Each plays other resources through the resource
// layer's play list; their run-time records are built from the bank
// descriptors, with every element reference turned into a resource record.
#pragma once

#include <cstdint>

#include "ToolResource.h"
#include "sndplay.h"
#include "sndres.h"

// The game's parameter block handed down as context: 32 values and the
// on-off bits.
typedef SndMultiLayerTable SndParamBlock;

// A data block whose offsets are checked before they become addresses.
struct SndDataView
{
    const uint8_t* pData;
    uint32_t ulSize;

    bool Holds(uint64_t offset, uint64_t bytes) const { return pData && offset <= ulSize && bytes <= ulSize - offset; }
    uint32_t Word(uint64_t offset) const;
};

struct SndCompositeHead
{
    uint32_t ulId;
    uint32_t ulType;
    SndReal rVolume;
};

struct SequenceSound
{
    SndCompositeHead stHead;
    uint32_t ulLoop;
    uint32_t ulLoopStart;
    uint32_t ulLoopEnd;
    uint32_t ulLoopCount; // 0: the loop section repeats until stopped
    uint32_t ulElementWord;
    SndReal rDuration;
    uint32_t ulRestart;
    SndResRecord** ppElements;
    uint32_t ulCount;
};

struct SndSwitchElement
{
    SndResRecord* pResource;
    int32_t lKey;
};
struct SwitchSound
{
    SndCompositeHead stHead;
    SndSwitchElement* pElements;
    uint32_t ulCount;
    uint32_t ulParameter;
    int32_t lDefaultKey; // -1 none
    uint32_t ulFollow;
};

struct SndRandomElement
{
    SndResRecord* pResource;
    uint32_t ulWeight; // parts of 0x10000
    uint32_t ulMayRepeat;
};
struct RandomSound
{
    SndCompositeHead stHead;
    uint32_t ulSilenceWeight;
    uint32_t ulSilenceMayRepeat;
    int32_t lLastResult; // -2 none yet, -1 silence, else an index
    int32_t lLastPicked; // -2 none
    SndRandomElement* pElements;
    uint32_t ulCount;
};

struct SndCurvePoint
{
    int32_t x;
    int32_t y;
};
struct SndCurve
{
    uint32_t ulKind; // 0 volume, 1 pitch, 2 pan
    uint32_t ulParameter;
    SndCurvePoint* pPoints;
    uint32_t ulPointCount;
};
struct SndLayer
{
    SndResRecord* pResource;
    int32_t lSwitchParameter; // -1: always on
    uint32_t ulInverted;
    SndCurve* pCurves;
    uint32_t ulCurveCount;
};
struct SndMultiLayerRecord
{
    SndCompositeHead stHead;
    SndLayer* pLayers;
    uint32_t ulCount;
};

// Building the run-time records from a 128-byte descriptor and the data block
// of its bank: the record, or null when the descriptor does not fit the data.
void* DescribeSequence(const void* descriptor, const SndDataView& data);
void* DescribeSwitch(const void* descriptor, const SndDataView& data);
void* DescribeRandom(const void* descriptor, const SndDataView& data);
void* DescribeMultiLayer(const void* descriptor, const SndDataView& data);
// Frees a record built above (by its type word).
void FreeCompositeRecord(void* record);

// Plays: an instance handle, or -1.
intptr_t PlaySequence(SndResRecord* resource, const SndPar* par, int32_t playParam);
intptr_t PlaySwitch(int32_t playKey, SndResRecord* resource, const SndPar* par, int32_t playParam, void* context);
intptr_t PlayRandom(int32_t playKey, SndResRecord* resource, const SndPar* par, int32_t playParam, void* context);
intptr_t PlayMultiLayer(SndResRecord* resource, const SndPar* par, int32_t playParam, void* context);
const SoundResourceTypeOps* GetCompositeTypeOps(uint32_t type);
const SoundResourceTypeOps* GetMultiLayerOps();
// The duration of a MultiLayer: its single layer's, -1.0 with more or fewer.
SndReal GetMultiLayerDuration(const SndMultiLayerRecord* record);
// The composites' start-up: no sequence plays.
void InitCompositeTypes();

// Loop state and flags of a sequence, switch or random (the element masks
// ORed for the flags).
int32_t GetCompositeLoopState(const void* record);
void GetCompositeFlags(const void* record, uint32_t* flags);

// What a layer's curves did to the parameters.
struct SndLayerApplied
{
    uint32_t ulGiven; // bit 0 volume, 1 pitch, 2 pan
    SndReal rVolume;
    SndReal rPitch;
    uint32_t ulPan;
};
int32_t fn_bModifyMultiLayerParams(const SndLayer* layer, SndPar* par, const SndParamBlock* block,
                                   SndLayerApplied* applied);

// The angle of tangent |x| in turns (1.0 = 360 degrees), to whole degrees,
// with the sign of x; a non-zero x never gives 0.
SndReal AtanTurns(SndReal x);
