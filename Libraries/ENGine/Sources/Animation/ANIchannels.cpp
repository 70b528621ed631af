// Blend channel sets: allocation, track data, weights, speeds and times.
#include "ANIchannels.h"

#include "ANIprivate.h"
#include "Events/EVEtracks.h"

namespace
{
// Manages the block of one or eight channels that a player blends, including its allocation, data,
// weights and speeds. Track data goes into the channels first, then weights are re-evaluated so
// that channel 0 takes what the others leave of 1, and last the speeds are shared out from frame
// counts, weights and the set's frequency. A change to an earlier stage needs the later ones run
// again. The Resync flag marks a channel whose place in time is put right only when it gains
// weight. Track data is shared and counted by its users, while play states belong to the channel.
ANI_tdst_Channel* Channels(const ANI_tdst_ChannelSet* set)
{
    return set->pst_Channels.Get();
}

EVE_tdst_ListTracks* Tracks(ANI_tdst_Channel* c)
{
    return &c->st_Tracks;
}

// Half a second into a two second track gives 0.25. An unused or empty channel gives 0 and avoids
// a division by zero.
float ChannelFraction(const ANI_tdst_Channel* c)
{
    float position = 0.0f;
    float total = 0.0f;
    ANI_GetChannelTimes(c, &position, &total);
    return total > 0.0f ? position / total : 0.0f;
}
} // namespace

// Because the size is kept in channel 0's flags, code that overwrites those flags has to carry the
// bit over, or later loops and frees would run over the wrong number of channels.
uint32_t ANI_GetChannelCount(const ANI_tdst_ChannelSet* set)
{
    const ANI_tdst_Channel* c = set ? Channels(set) : nullptr;
    if (!c)
        return 0;
    return (c->uw_ChannelFlags & ANI_C_Channel_Eight) ? 8 : 1;
}

// The set's old block pointer is overwritten without being freed, so the caller must free or save
// it first.
void ANI_AllocChannels(ANI_tdst_ChannelSet* set, int32_t eight)
{
    const uint32_t n = eight ? 8 : 1;
    auto* block = static_cast<ANI_tdst_Channel*>(ANI_p_AllocZero(n * sizeof(ANI_tdst_Channel)));
    if (eight)
        block->uw_ChannelFlags |= ANI_C_Channel_Eight;
    set->pst_Channels = block;
}

void ANI_FreeChannels(ANI_tdst_ChannelSet* set, int32_t releaseData)
{
    // Read while the block still exists, since the count lives inside it. A set without a block
    // gives 0 and the loop is skipped.
    const uint32_t n = ANI_GetChannelCount(set);
    ANI_tdst_Channel* block = Channels(set);
    for (uint32_t i = 0; i < n; ++i)
    {
        ANI_tdst_Channel* c = block + i;
        // Track data may have other users, so one reference is given back instead of the data
        // being freed. Pass releaseData as 0 when the channels hold no reference, as when an
        // action kit owns the data.
        if (releaseData && c->st_Tracks.pst_Data)
        {
            EVE_ReleaseListData(c->st_Tracks.pst_Data);
            c->st_Tracks.pst_Data = nullptr;
        }
        nok::Free(c->st_Tracks.pst_States.Get());
        c->st_Tracks.pst_States = nullptr;
        c->st_Tracks.uw_NumStates = 0;
    }
    nok::Free(block);
    set->pst_Channels = nullptr;
}

// Both halves are needed: clearing only the data pointer, as ANI_SetChannelData does for null, is
// enough to take a channel out of the blend while its states stay allocated.
bool ANI_b_ChannelUsed(const ANI_tdst_Channel* c)
{
    return c->st_Tracks.pst_Data && c->st_Tracks.pst_States;
}

bool ANI_IsChannelUsed(const ANI_tdst_ChannelSet* set, uint32_t index)
{
    return index < ANI_GetChannelCount(set) && ANI_b_ChannelUsed(Channels(set) + index);
}

bool ANI_HasBlendChannels(const ANI_tdst_ChannelSet* set)
{
    // Starts past channel 0, so a set with a single channel never counts as blending.
    for (uint32_t i = 1; i < ANI_GetChannelCount(set); ++i)
        if (ANI_b_ChannelUsed(Channels(set) + i))
            return true;
    return false;
}

uint32_t ANI_UsedChannelCount(const ANI_tdst_ChannelSet* set)
{
    uint32_t used = 0;
    for (uint32_t i = 0; i < ANI_GetChannelCount(set); ++i)
        used += ANI_b_ChannelUsed(Channels(set) + i) ? 1 : 0;
    return used;
}

void ANI_GetChannelTimes(const ANI_tdst_Channel* c, float* position, float* total)
{
    *position = *total = 0.0f;
    if (ANI_b_ChannelUsed(c))
        EVE_GetTrackTimes(&c->st_Tracks, 0, position, total);
}

// Gives a channel its data without counting a reference; callers whose channels hold their data
// add it themselves. Null data leaves the states, weight, flags and frame count as they were.
void ANI_SetChannelData(ANI_tdst_Channel* c, EVE_tdst_ListTracksData* data)
{
    if (!data)
    {
        c->st_Tracks.pst_Data = nullptr;
        return;
    }
    // The states must exist before the loop below, which writes into them. The track flags it sets
    // go into the data itself, so other users of the same data see them too.
    EVE_AllocTrackStates(Tracks(c), data);
    // An animation loops by itself and re-anchors on the object's place each
    // time it starts again.
    EVE_tdst_Track* tracks = data->pst_AllTracks;
    for (uint32_t i = 0; tracks && i < data->uw_NumTracks; ++i)
    {
        tracks[i].uw_Flags |= EVE_C_TrackFlag_AutoPlay | EVE_C_TrackFlag_Loop;
        c->st_Tracks.pst_States.Get()[i].uw_Flags |= EVE_C_StateFlag_Playing;
    }
    if (tracks && data->uw_NumTracks && tracks[0].uw_NumEvents && tracks[0].pst_AllEvents)
        tracks[0].pst_AllEvents.Get()[0].uw_Flags |= EVE_C_EventFlag_TakeReference;
    // Track 0 alone gives the channel its length, which ANI_SyncChannelSpeeds later turns into a
    // speed.
    c->uw_FrameCount = static_cast<uint16_t>(EVE_GetTrackDurationFrames(data, 0));
    // A place still to be put right, or an end already reached, belonged to the previous data.
    c->uw_ChannelFlags &= static_cast<uint16_t>(~(ANI_C_Channel_Resync | ANI_C_Channel_AtEnd));
    c->f_AccumWeight = 0.0f;
}

// The tracks array must hold an entry for each channel of the set, so eight for a block of eight.
void ANI_SetChannelTracks(ANI_tdst_ChannelSet* set, OBJ_tdst_GameObject*, const Ptr32<EVE_tdst_ListTracksData>* tracks,
                          int32_t clearKept, int32_t keepWeights, int32_t skipSame)
{
    const uint32_t n = ANI_GetChannelCount(set);
    ANI_tdst_Channel* c = Channels(set);
    if (!c)
        return;
    // Skipping needs every pointer to match. If one of eight differs, all eight are assigned again
    // and their play states set up anew.
    bool same = skipSame != 0;
    for (uint32_t i = 0; same && i < n; ++i)
        same = c[i].st_Tracks.pst_Data.Get() == tracks[i].Get();
    if (!same)
    {
        for (uint32_t i = 0; i < n; ++i)
            ANI_SetChannelData(c + i, tracks[i]);
        c[0].uw_ChannelFlags &= static_cast<uint16_t>(~ANI_C_Channel_Accumulated);
    }
    if (!keepWeights)
    {
        for (uint32_t i = 1; i < n; ++i)
        {
            // Done before the weight test so that the test sees the result. With clearKept, a
            // channel with KeepWeight but not KeepOnRestart loses the flag here and its weight
            // just below; with both flags it keeps both.
            if (clearKept && !(c[i].uw_ChannelFlags & ANI_C_Channel_KeepOnRestart))
                c[i].uw_ChannelFlags &= static_cast<uint16_t>(~ANI_C_Channel_KeepWeight);
            if (!(c[i].uw_ChannelFlags & ANI_C_Channel_KeepWeight))
                c[i].f_Weight = 0.0f;
        }
        ANI_ReevaluateChannelWeights(set);
    }
    // Needed even when the weights were kept, because new data may have brought other frame
    // counts.
    ANI_SyncChannelSpeeds(set);
}

// Gives channel 0 the remainder and marks one channel as dominant. With weights 0.3 and 0.5 on
// channels 1 and 2, channel 0 gets 0.2 and channel 2 dominates. If the others sum to more than 1,
// channel 0 goes negative.
void ANI_ReevaluateChannelWeights(ANI_tdst_ChannelSet* set)
{
    const uint32_t n = ANI_GetChannelCount(set);
    ANI_tdst_Channel* c = Channels(set);
    if (!c)
        return;
    float others = 0.0f;
    for (uint32_t i = 1; i < n; ++i)
        if (ANI_b_ChannelUsed(c + i))
        {
            c[i].uw_ChannelFlags |= ANI_C_Channel_NotDominant;
            others += c[i].f_Weight;
        }
    c[0].f_Weight = 1.0f - others;
    uint32_t dominant = 0;
    // The strict comparison lets the lower index win a tie, so channel 0 stays dominant against an
    // equal weight.
    for (uint32_t i = 1; i < n; ++i)
        if (ANI_b_ChannelUsed(c + i) && c[i].f_Weight > c[dominant].f_Weight)
            dominant = i;
    // The first loop marked only the other channels, so channel 0 is marked here when it loses.
    // The winner's mark is then removed.
    if (dominant != 0)
        c[0].uw_ChannelFlags |= ANI_C_Channel_NotDominant;
    c[dominant].uw_ChannelFlags &= static_cast<uint16_t>(~ANI_C_Channel_NotDominant);

    ANI_tdst_Channel* c0 = c;
    // Channel 0 waits with its flag set until it has weight, data and a length; until then the
    // request stays pending.
    if (c0->f_Weight != 0.0f && (c0->uw_ChannelFlags & ANI_C_Channel_Resync) && ANI_b_ChannelUsed(c0) &&
        c0->uw_FrameCount)
    {
        if (c0->uw_ChannelFlags & ANI_C_Channel_AtEnd)
            EVE_GoToEnd(Tracks(c0));
        else
        {
            float position = 0.0f;
            float total = 0.0f;
            // The other channels follow channel 0, so it rejoins at its own position. What this
            // adds is the Entered flag on the events it stands in.
            ANI_GetChannelTimes(c0, &position, &total);
            ANI_JoinChannelAt(c0, position);
        }
        c0->uw_ChannelFlags &= static_cast<uint16_t>(~ANI_C_Channel_Resync);
    }
}

// Shares the frequency out so that used channels cross their whole length in the same time. With
// 30 and 60 frames at weight 0.5 each, the sum is 45; a frequency of 60 gives speeds 40 and 80,
// and both channels need 0.75 for a full pass.
void ANI_SyncChannelSpeeds(ANI_tdst_ChannelSet* set)
{
    const uint32_t n = ANI_GetChannelCount(set);
    ANI_tdst_Channel* c = Channels(set);
    if (n == 1)
        c->f_Speed = set->f_Frequency;
    if (n != 8)
        return;
    float sum = 0.0f;
    for (uint32_t i = 0; i < n; ++i)
        if (ANI_b_ChannelUsed(c + i) && c[i].f_Weight != 0.0f && c[i].uw_FrameCount)
            sum += static_cast<float>(c[i].uw_FrameCount) * c[i].f_Weight;
    // No length to share out (or only a negative one): the set holds.
    const float k = (set->f_Frequency != 0.0f && sum > 0.0f) ? set->f_Frequency / sum : 0.0f;
    // Used channels of zero weight get a speed as well, so they keep pace with the blend although
    // they add nothing to the sum.
    for (uint32_t i = 0; i < n; ++i)
        c[i].f_Speed = ANI_b_ChannelUsed(c + i) ? static_cast<float>(c[i].uw_FrameCount) * k : 0.0f;
}

void AI_ANISetBlendFrequency(ANI_tdst_ChannelSet* set, float frequency)
{
    // An unchanged frequency skips the speeds too, so after a change of weights or data
    // ANI_SyncChannelSpeeds must be called directly.
    if (set->f_Frequency == frequency)
        return;
    set->f_Frequency = frequency;
    ANI_SyncChannelSpeeds(set);
}

// An index beyond the set is ignored. Channel 0's weight is always worked out as the remainder, so
// a value given for index 0 does not last.
void ANI_SetChannelWeight(ANI_tdst_ChannelSet* set, uint32_t index, float weight)
{
    if (index >= ANI_GetChannelCount(set))
        return;
    ANI_tdst_Channel* c = Channels(set);
    ANI_tdst_Channel* ch = c + index;
    if (ch->f_Weight == weight)
        return;
    // A channel that starts to count joins channel 0 where it stands.
    if (weight != 0.0f && (ch->uw_ChannelFlags & ANI_C_Channel_Resync) && ANI_b_ChannelUsed(ch) && c->uw_FrameCount)
    {
        // Placed before the weight is stored, so the channel is already in step when it first
        // counts. If channel 0 is 0.5 s into 2 s, a channel of 4 s joins at 1 s.
        if (c->uw_ChannelFlags & ANI_C_Channel_AtEnd)
            EVE_GoToEnd(Tracks(ch));
        else
            ANI_SetChannelFraction(ch, ChannelFraction(c));
        ch->uw_ChannelFlags &= static_cast<uint16_t>(~ANI_C_Channel_Resync);
    }
    ch->f_Weight = weight;
    ANI_ReevaluateChannelWeights(set);
    ANI_SyncChannelSpeeds(set);
}

// Leaves channel 0 alone in the blend without touching track data or play times. Full weight on
// one channel makes its speed equal the frequency, the same result ANI_SyncChannelSpeeds would
// give it.
void ANI_ResetChannelSet(ANI_tdst_ChannelSet* set)
{
    const uint32_t n = ANI_GetChannelCount(set);
    ANI_tdst_Channel* c = Channels(set);
    if (!c)
        return;
    c[0].f_Weight = 1.0f;
    c[0].uw_ChannelFlags &= static_cast<uint16_t>(~(ANI_C_Channel_NotDominant | ANI_C_Channel_Accumulated));
    c[0].f_Speed = set->f_Frequency;
    for (uint32_t i = 1; i < n; ++i)
    {
        c[i].f_Weight = 0.0f;
        c[i].uw_ChannelFlags &= static_cast<uint16_t>(~(ANI_C_Channel_KeepWeight | ANI_C_Channel_KeepOnRestart));
        c[i].uw_ChannelFlags |= ANI_C_Channel_NotDominant;
    }
}

void ANI_ScaleAccumWeights(ANI_tdst_ChannelSet* set, float x)
{
    // Written as a negated test so that a NaN is turned away along with zero and negative values.
    if (!(x > 0.0f))
        return;
    for (uint32_t i = 0; i < ANI_GetChannelCount(set); ++i)
    {
        ANI_tdst_Channel* c = Channels(set) + i;
        // Replaces the accumulated weight instead of adding to it: x of 0.5 and weight 0.4 store
        // 0.2.
        if (ANI_b_ChannelUsed(c))
            c->f_AccumWeight = x * c->f_Weight;
    }
}

void ANI_CopyChannelSet(ANI_tdst_ChannelSet* destination, const ANI_tdst_ChannelSet* source)
{
    destination->f_Frequency = source->f_Frequency;
    // The smaller block sets the limit, so copying eight channels into a single one takes channel
    // 0 only.
    const uint32_t n = ANI_GetChannelCount(destination) < ANI_GetChannelCount(source) ? ANI_GetChannelCount(destination)
                                                                                : ANI_GetChannelCount(source);
    for (uint32_t i = 0; i < n; ++i)
    {
        ANI_tdst_Channel* d = Channels(destination) + i;
        const ANI_tdst_Channel* s = Channels(source) + i;
        // The block's size bit stays the destination's own.
        d->uw_ChannelFlags = static_cast<uint16_t>((s->uw_ChannelFlags & ~ANI_C_Channel_Eight) |
                                                   (d->uw_ChannelFlags & ANI_C_Channel_Eight));
        d->uw_FrameCount = s->uw_FrameCount;
        d->f_Speed = s->f_Speed;
        d->f_Weight = s->f_Weight;
        d->f_AccumWeight = s->f_AccumWeight;
        // No reference is counted here. The caller adds one when the copy has no kit to hold the
        // data.
        ANI_SetChannelData(d, s->st_Tracks.pst_Data);
    }
}

// Installs a new block without freeing the old one, which stays the caller's to deal with.
void ANI_SwapChannelBlock(ANI_tdst_ChannelSet* set, ANI_tdst_Channel* block)
{
    ANI_tdst_Channel* old = Channels(set);
    const uint32_t oldCount = ANI_GetChannelCount(set);
    set->pst_Channels = block;
    const uint32_t n = ANI_GetChannelCount(set);
    for (uint32_t i = 0; i < n; ++i)
    {
        // Copying the flags whole is right only between two blocks of eight, where the size bit is
        // the same on both sides.
        if (oldCount == 8 && n == 8)
        {
            block[i].f_Weight = old[i].f_Weight;
            block[i].f_AccumWeight = old[i].f_AccumWeight;
            block[i].uw_ChannelFlags = old[i].uw_ChannelFlags;
        }
        block[i].st_Tracks.pst_Data = nullptr;
    }
}

void ANI_RetainChannelData(ANI_tdst_ChannelSet* set)
{
    // Counts one user per channel, so data placed in two channels is counted twice, matching the
    // release per channel in ANI_FreeChannels.
    for (uint32_t i = 0; i < ANI_GetChannelCount(set); ++i)
        if (EVE_tdst_ListTracksData* data = Channels(set)[i].st_Tracks.pst_Data)
            data->ul_NbUsers++;
    AI_ANISetBlendFrequency(set, ANI_C_Frequency);
}

void ANI_JoinChannelAt(ANI_tdst_Channel* c, float time)
{
    EVE_tdst_ListTracks* tracks = Tracks(c);
    EVE_SetListTime(tracks, time);
    // Put into the middle of an event, the channel joins it: its one-time
    // work, the root's reference taken at the cycle's start above all, was
    // done when the blend entered it. Taken again now, the reference would
    // move to where the object stands and carry every channel's root
    // forward by the cycle played so far.
    const EVE_tdst_ListTracksData* data = tracks->pst_Data;
    // The smaller count wins, so neither a shorter state array nor a shorter track list is
    // overrun.
    const uint32_t n = data && data->uw_NumTracks < tracks->uw_NumStates ? data->uw_NumTracks : tracks->uw_NumStates;
    // A track put exactly at 0 is not marked, so its first event is still entered normally and can
    // take the reference.
    for (uint32_t i = 0; tracks->pst_States && i < n; ++i)
        if (tracks->pst_States.Get()[i].f_Time > 0.0f)
            tracks->pst_States.Get()[i].uw_Flags |= EVE_C_StateFlag_Entered;
}

// The fraction applies to the channel's own length: 0.25 of 4 s puts it at 1 s. An unused channel
// has length 0 and lands at 0.
void ANI_SetChannelFraction(ANI_tdst_Channel* c, float fraction)
{
    float position = 0.0f;
    float total = 0.0f;
    ANI_GetChannelTimes(c, &position, &total);
    ANI_JoinChannelAt(c, fraction * total);
    c->uw_ChannelFlags &= static_cast<uint16_t>(~ANI_C_Channel_Resync);
}

void ANI_GoToEndAll(ANI_tdst_ChannelSet* set)
{
    for (uint32_t i = 0; i < ANI_GetChannelCount(set); ++i)
    {
        ANI_tdst_Channel* c = Channels(set) + i;
        if (!ANI_b_ChannelUsed(c))
            continue;
        EVE_GoToEnd(Tracks(c));
        // A flag left set would let a later weight change move the channel away from its end.
        c->uw_ChannelFlags &= static_cast<uint16_t>(~ANI_C_Channel_Resync);
    }
}

void AI_ACTSetPlayerTime(ANI_tdst_Player* player, float time)
{
    ANI_tdst_ChannelSet* set = &player->st_Channels;
    ANI_tdst_Channel* c = Channels(set);
    // Without data in channel 0 there is no length to measure against, so no channel is moved.
    if (!c || !ANI_b_ChannelUsed(c))
        return;
    float position = 0.0f;
    float total = 0.0f;
    ANI_GetChannelTimes(c, &position, &total);
    // Channel 0 is set without the Entered marks that the others get from ANI_JoinChannelAt. At
    // 1.5 s of 3 s the fraction is 0.5, which takes a 6 s channel to 3 s.
    EVE_SetListTime(Tracks(c), time);
    const float fraction = total > 0.0f ? time / total : 0.0f;
    for (uint32_t i = 1; i < ANI_GetChannelCount(set); ++i)
        if (ANI_b_ChannelUsed(c + i))
            ANI_SetChannelFraction(c + i, fraction);
}
