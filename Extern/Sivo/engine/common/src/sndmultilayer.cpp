// MultiLayers: every layer plays at once, each shaped by curves over the
// game's parameters.
#include <cstring>
#include <new>

#include "ToolResource.h"
#include "sndcomposite.h"
#include "sndevent.h"
#include "sndwin.h"

namespace
{
// Sizes the handle array of an instance. PlayMultiLayer refuses records with more layers, which is
// why the other functions can index the array up to ulCount.
constexpr uint32_t kMaxLayers = 16;
constexpr uint32_t kLayerBytes = 28;
constexpr uint32_t kCurveBytes = 24;


// A curve record starts with its kind, parameter number, point count and the offset of its points,
// each point being an x and y pair of 8 bytes.
bool ReadCurve(const SndDataView& data, uint64_t at, SndCurve* curve)
{
    curve->ulKind = data.Word(at);
    curve->ulParameter = data.Word(at + 4);
    const uint32_t count = data.Word(at + 8), points = data.Word(at + 12);
    // The range is checked before anything is allocated, so a count larger than the data never
    // sizes an array.
    if (count != 0 && !data.Holds(points, uint64_t(count) * 8))
        return false;
    curve->pPoints = count ? new (std::nothrow) SndCurvePoint[count] : nullptr;
    // After a failed allocation the count is 0, so the loop is skipped and the final comparison
    // reports the failure.
    curve->ulPointCount = curve->pPoints ? count : 0;
    for (uint32_t i = 0; i < curve->ulPointCount; ++i)
        curve->pPoints[i] = {int32_t(data.Word(points + 8ull * i)), int32_t(data.Word(points + 8ull * i + 4))};
    return curve->ulPointCount == count;
}

// Reads the resource reference, the curve table, the switch parameter and its inversion. An
// unresolved resource is not an error here; PlayMultiLayer skips a layer whose pResource is null.
bool ReadLayer(const SndDataView& data, uint64_t at, SndLayer* layer)
{
    layer->pResource = SND_fn_pGetBinRes(data.Word(at));
    const uint32_t count = data.Word(at + 4), curves = data.Word(at + 8);
    layer->lSwitchParameter = int32_t(data.Word(at + 12));
    layer->ulInverted = data.Word(at + 16);
    if (count != 0 && !data.Holds(curves, uint64_t(count) * kCurveBytes))
        return false;
    // Value-initialised, so curves not yet reached have null points if ReadCurve fails partway and
    // DescribeMultiLayer frees the record.
    layer->pCurves = count ? new (std::nothrow) SndCurve[count]() : nullptr;
    layer->ulCurveCount = layer->pCurves ? count : 0;
    for (uint32_t c = 0; c < layer->ulCurveCount; ++c)
        if (!ReadCurve(data, curves + uint64_t(c) * kCurveBytes, &layer->pCurves[c]))
            return false;
    return layer->ulCurveCount == count;
}

// Works on a copy, because every layer starts from the same caller's par. The 64-bit sum is
// clamped to the -96 dB floor.
SndPar WithVolume(const SndPar* par, SndReal offset)
{
    SndPar p = *par;
    const int64_t v = int64_t(p.rVolume) + offset;
    p.rVolume = SndReal(v < SND_C_VolumeFloor ? SND_C_VolumeFloor : v > INT32_MAX ? INT32_MAX : v);
    return p;
}

bool LayerOn(const SndLayer& layer, const SndParamBlock* block)
{
    // A switch number of -1 means the layer has no switch. Without a parameter block there is
    // nothing to test, so the layer also counts as on.
    if (layer.lSwitchParameter == -1 || !block)
        return true;
    // A number outside the 32 switch bits is treated as a clear bit: the layer is on only if
    // inverted.
    if (layer.lSwitchParameter < 0 || layer.lSwitchParameter > 31)
        return layer.ulInverted != 0;
    const bool set = (block->ulOnOff >> layer.lSwitchParameter) & 1u;
    return layer.ulInverted ? !set : set;
}

int32_t Saturate(int64_t v)
{
    return int32_t(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
}

// One playing MultiLayer; its address is the handle given to the caller. It points to the record
// without owning it, so the record must outlive the play.
struct MultiLayerInstance
{
    ResourcePlayHandle ahLayers[kMaxLayers];
    const SndMultiLayerRecord* pRecord;
    int32_t lOwner;
};

MultiLayerInstance* Ml(intptr_t h)
{
    return reinterpret_cast<MultiLayerInstance*>(h);
}

// The layer's parameters: the caller's with the volume offset, silent when
// the layer is off, shaped by its curves otherwise; false when a curve fails.
bool LayerPar(const SndMultiLayerRecord* r, uint32_t i, const SndPar* par, const SndParamBlock* block, SndPar* out)
{
    *out = WithVolume(par, r->stHead.rVolume);
    // A layer that is off still plays, at -96 dB, so a later update can bring it back without
    // starting it again.
    if (!LayerOn(r->pLayers[i], block))
    {
        out->rVolume = SND_C_VolumeFloor;
        return true;
    }
    SndLayerApplied applied{};
    return fn_bModifyMultiLayerParams(&r->pLayers[i], out, block, &applied) != 0;
}

void StopLayers(MultiLayerInstance* m)
{
    for (uint32_t i = 0; i < m->pRecord->ulCount && i < kMaxLayers; ++i)
        if (m->ahLayers[i] != SND_C_NoResourcePlay)
            StopPlay(m->ahLayers[i]);
}

// Passes new parameters to the layers still playing, or only polls them when par is null. Once
// none is left it deletes the instance and returns 0, after which the handle must not be used.
int32_t MultiLayerUpdate(intptr_t h, const SndPar* par, void* context)
{
    MultiLayerInstance* m = Ml(h);
    const SndParamBlock* block = static_cast<const SndParamBlock*>(context);
    bool any = false;
    for (uint32_t i = 0; i < m->pRecord->ulCount; ++i)
    {
        if (m->ahLayers[i] == SND_C_NoResourcePlay)
            continue;
        // If the curves fail, the layer gets the caller's par unchanged, without even the record's
        // volume offset, and goes on playing; at the start of a play the same failure ends the
        // whole MultiLayer.
        SndPar p;
        if (!par)
            p = SndPar{};
        else if (!LayerPar(m->pRecord, i, par, block, &p))
            p = *par;
        if (par && UpdatePlay(m->ahLayers[i], &p, context))
            any = true;
        else if (!par && IsPlayAlive(m->ahLayers[i]))
            any = true;
        else
            m->ahLayers[i] = SND_C_NoResourcePlay;
    }
    if (any)
        return 1;
    StopLayers(m);
    delete m;
    return 0;
}

// Asking is not free of effects: finished layers lose their handles, and when the last one has
// ended the instance is deleted. A return of 0 therefore ends the life of the handle.
int32_t MultiLayerAlive(intptr_t h)
{
    MultiLayerInstance* m = Ml(h);
    bool any = false;
    for (uint32_t i = 0; i < m->pRecord->ulCount; ++i)
    {
        if (m->ahLayers[i] == SND_C_NoResourcePlay)
            continue;
        if (IsPlayAlive(m->ahLayers[i]))
            any = true;
        else
            m->ahLayers[i] = SND_C_NoResourcePlay;
    }
    if (any)
        return 1;
    delete m;
    return 0;
}

// Deletes the instance, so this must not follow an update or alive call that returned 0.
void MultiLayerStop(intptr_t h)
{
    StopLayers(Ml(h));
    delete Ml(h);
}

void MultiLayerPause(intptr_t h)
{
    for (uint32_t i = 0; i < Ml(h)->pRecord->ulCount; ++i)
        PausePlay(Ml(h)->ahLayers[i]);
}

void MultiLayerResume(intptr_t h)
{
    for (uint32_t i = 0; i < Ml(h)->pRecord->ulCount; ++i)
        ResumePlay(Ml(h)->ahLayers[i]);
}

SndReal MultiLayerPosition(intptr_t h)
{
    // Several layers have no single position, so only a one-layer play answers; the others give
    // -1.0.
    return Ml(h)->pRecord->ulCount == 1 ? GetPlayPosition(Ml(h)->ahLayers[0]) : SND_C_UnknownTime;
}
} // namespace

// Builds the record from the descriptor: the word at 12 is the offset of the layer table, the one
// at 24 its count and the one at 20 the volume. Any bad range or failed allocation gives null.
void* DescribeMultiLayer(const void* descriptor, const SndDataView& data)
{
    const uint32_t offset = SND_fn_ulDescriptorWord(descriptor, 12), count = SND_fn_ulDescriptorWord(descriptor, 24);
    if (count != 0 && !data.Holds(offset, uint64_t(count) * kLayerBytes))
        return nullptr;
    // Zeroed, so that FreeCompositeRecord can be given a record that was only partly filled.
    SndMultiLayerRecord* r = new (std::nothrow) SndMultiLayerRecord{};
    if (!r)
        return nullptr;
    r->stHead = {SND_fn_ulDescriptorWord(descriptor, 0), SND_fn_ulDescriptorWord(descriptor, 4), SndReal(SND_fn_ulDescriptorWord(descriptor, 20))};
    r->pLayers = count ? new (std::nothrow) SndLayer[count]() : nullptr;
    r->ulCount = r->pLayers ? count : 0;
    // Reading stops at the first layer that fails, and the whole record is then dropped.
    bool ok = r->ulCount == count;
    for (uint32_t i = 0; ok && i < count; ++i)
        ok = ReadLayer(data, offset + uint64_t(i) * kLayerBytes, &r->pLayers[i]);
    if (!ok)
    {
        FreeCompositeRecord(r);
        return nullptr;
    }
    return r;
}

// Applies the curves in order, each to the result of the one before, so volume curves add up and
// pitch curves multiply. A return of 0 can leave par changed by the earlier curves, so callers
// must not use it then.
int32_t fn_bModifyMultiLayerParams(const SndLayer* layer, SndPar* par, const SndParamBlock* block,
                                   SndLayerApplied* applied)
{
    // This comes before the curve loop, so a null block fails even for a layer without curves.
    if (!block)
        return 0;
    for (uint32_t c = 0; c < layer->ulCurveCount; ++c)
    {
        const SndCurve& curve = layer->pCurves[c];
        // Checked before the number is used to index alValues.
        if (curve.ulParameter > 31)
        {
            SND_fn_vDisplayError(29, "fn_bModifyMultiLayerParams: Probleme with multilayer, Parameter id is to big");
            return 0;
        }
        // At least two points are needed for a segment, and the clamping below reads the first and
        // last.
        if (curve.ulPointCount < 2)
        {
            SND_fn_vDisplayError(30, "fn_bModifyMultiLayerParams: Number of coordinate should be 2 or greater");
            return 0;
        }
        const SndCurvePoint* pts = curve.pPoints;
        const uint32_t n = curve.ulPointCount;
        int32_t v = block->alValues[curve.ulParameter];
        if (v < pts[0].x)
        {
            SND_fn_vDisplayError(
                29, "MULTILAYER : The parameter value you try to send is lower than the minimum range value setted in "
                    "the multilayer.\nThe sound designer should lower the minimum range in sound editor or a "
                    "programmer should fix the bug in the game.\n(Note : the current param value will be set to the "
                    "minimum range value to prevent a crash)");
            v = pts[0].x;
        }
        else if (v > pts[n - 1].x)
        {
            SND_fn_vDisplayError(
                29, "MULTILAYER : The parameter value you try to send is higher than the maximum range value setted in "
                    "the multilayer.\nThe sound designer should higher the maximum range in sound editor or a "
                    "programmer should fix the bug in the game.\n(Note : the current param value will be set to the "
                    "maximum range value to prevent a crash)");
            v = pts[n - 1].x;
        }
        // Finds the first point at or beyond v. After the clamp v lies within the end points, so
        // with points in ascending order the search ends inside the array.
        uint32_t k = 0;
        while (k < n && pts[k].x < v)
            ++k;
        if (k == n)
            k = n - 1; // points out of order: the last one answers
        const SndCurvePoint& p = pts[k];
        int32_t y = p.y;
        // On a point, on a flat stretch or at the first point, p.y is already the answer. The last
        // test keeps dx above 0 for the division.
        if (k > 0 && v != p.x && pts[k - 1].y != p.y && p.x > pts[k - 1].x)
        {
            // Q.x < v < P.x: the slope times (v - Q.x) stays within 48 bits.
            const SndCurvePoint& q = pts[k - 1];
            // For kinds above 1 the slope is kept in 16.16: between (0, 0) and (128, 64) it is
            // 32768, so v = 32 gives 32 x 32768 >> 16 = 16.
            const int64_t dx = int64_t(p.x) - q.x, dy = int64_t(p.y) - q.y, along = int64_t(v) - q.x;
            if (curve.ulKind <= 1)
                y = Saturate(q.y + (dy * 65536 / (dx * 65536)) * along);
            else
                y = Saturate((int64_t(q.y) * 65536 + (dy * 65536 / dx) * along) >> 16);
        }
        switch (curve.ulKind)
        {
        case 0:
        {
            // The curve's y is an offset in dB, added to the volume the par already has.
            const int64_t volume = int64_t(par->rVolume) + y;
            par->rVolume = SndReal(volume < SND_C_VolumeFloor ? SND_C_VolumeFloor : Saturate(volume));
            applied->rVolume = par->rVolume;
            applied->ulGiven |= 1;
            break;
        }
        case 1:
            // The curve's y is a 16.16 factor: 0x8000 halves the pitch.
            par->rPitch = Saturate((int64_t(par->rPitch) * y) >> 16);
            applied->rPitch = par->rPitch;
            applied->ulGiven |= 2;
            break;
        case 2:
            par->ucPan = uint8_t(y);
            // Without this flag SND_fn_vSndParToPrivSndPar would work out the pan from the
            // position and ignore ucPan.
            par->ulFlags |= SND_C_ParFlag2D;
            applied->ulPan = uint32_t(y);
            applied->ulGiven |= 4;
            break;
        default:
            return 0;
        }
    }
    return 1;
}

// Starts every layer that has a resource and returns the instance as the handle, or -1. The
// context must be null or point to an SndParamBlock, as it is cast without a check.
intptr_t PlayMultiLayer(SndResRecord* resource, const SndPar* par, int32_t playParam, void* context)
{
    const SndMultiLayerRecord* r =
        resource && resource->pLoaded ? static_cast<const SndMultiLayerRecord*>(resource->pLoaded) : nullptr;
    // The type is compared before the layers are used, since pLoaded is an untyped pointer.
    if (!r || r->stHead.ulType != SND_C_TypeMultiLayer || !par || r->ulCount > kMaxLayers)
        return -1;
    if (r->ulCount == 0)
    {
        SND_fn_vDisplayError(30, "\nMULTILAYER : Trying to play a MultiLayer with no layer.\n)");
        return -1;
    }
    MultiLayerInstance* m = new (std::nothrow) MultiLayerInstance;
    if (!m)
    {
        SND_fn_vDisplayError(10, "\nMULTILAYER: Cannot allocate memory for multilayer.\n");
        return -1;
    }
    m->pRecord = r;
    m->lOwner = playParam;
    // Every handle must be set before the first layer starts, because StopLayers reads the whole
    // range if one of them fails.
    for (ResourcePlayHandle& h : m->ahLayers)
        h = SND_C_NoResourcePlay;
    const SndParamBlock* block = static_cast<const SndParamBlock*>(context);
    for (uint32_t i = 0; i < r->ulCount; ++i)
    {
        // The handle keeps its empty value, so updates pass over this layer. If no layer has a
        // resource the play still gets a handle, and its first update ends it.
        if (!r->pLayers[i].pResource)
            continue;
        SndPar p;
        if (!LayerPar(r, i, par, block, &p) ||
            (m->ahLayers[i] = PlayResource(r->pLayers[i].pResource, -1, &p, playParam, context)) ==
                SND_C_NoResourcePlay)
        {
            // It is all or nothing: when one layer cannot start, those already playing are stopped
            // and the instance is deleted.
            StopLayers(m);
            delete m;
            return -1;
        }
    }
    return reinterpret_cast<intptr_t>(m);
}

const SoundResourceTypeOps* GetMultiLayerOps()
{
    // Static, so the pointer stays valid after the return. The entries are matched by position:
    // pause, resume, update, stop, position, alive.
    static const SoundResourceTypeOps s_ops = {&MultiLayerPause, &MultiLayerResume,   &MultiLayerUpdate,
                                               &MultiLayerStop,  &MultiLayerPosition, &MultiLayerAlive};
    return &s_ops;
}

SndReal GetMultiLayerDuration(const SndMultiLayerRecord* record)
{
    // Nested single-layer MultiLayers pass the question down; a bounded walk
    // so that a layer that names its own MultiLayer cannot hang.
    for (int depth = 0; record && depth < 64; ++depth)
    {
        // Only a single layer with a resource has a duration to pass on; anything else answers
        // -1.0.
        if (record->ulCount != 1 || !record->pLayers[0].pResource)
            return SND_C_UnknownTime;
        SndResRecord* inner = record->pLayers[0].pResource;
        if (inner->ulType != SND_C_TypeMultiLayer)
            return GetResourceDurationByType(inner);
        // A nested MultiLayer that is not loaded gives null here, which ends the loop with the
        // unknown time.
        record = static_cast<const SndMultiLayerRecord*>(inner->pLoaded);
    }
    return SND_C_UnknownTime;
}
