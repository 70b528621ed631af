// The inner loops of mixing and gain: a packed form (eight 16-bit samples a
// step with saturating arithmetic) and a plain one-sample-at-a-time form that
// gives the same results. The nodes use the packed form; the plain one is the
// reference it is tested against.
#pragma once

#include <cstdint>

// out[i] = saturate(out[i] + in[i]).
void SND_fn_vMixAddSaturate(int16_t* out, const int16_t* in, uint32_t n);
void SND_fn_vMixAddSaturatePlain(int16_t* out, const int16_t* in, uint32_t n);
// acc[i] = in[i] (widened).
void SND_fn_vMixWiden(int32_t* acc, const int16_t* in, uint32_t n);
void SND_fn_vMixWidenPlain(int32_t* acc, const int16_t* in, uint32_t n);
// acc[i] += in[i].
void SND_fn_vMixAccumulate(int32_t* acc, const int16_t* in, uint32_t n);
void SND_fn_vMixAccumulatePlain(int32_t* acc, const int16_t* in, uint32_t n);
// out[i] = clamp(acc[i]) to -32768..32767.
void SND_fn_vMixClamp(int16_t* out, const int32_t* acc, uint32_t n);
void SND_fn_vMixClampPlain(int16_t* out, const int32_t* acc, uint32_t n);
// Gains in Q14 (0x4000 = 1.0), products saturated to 16 bits. Mono input to
// a stereo output: frames (s x left, s x right); stereo: each channel by its
// own gain; mono to mono: by the left gain.
void SND_fn_vGainMonoToStereo(int16_t* out, const int16_t* in, uint32_t frames, int32_t left, int32_t right);
void SND_fn_vGainMonoToStereoPlain(int16_t* out, const int16_t* in, uint32_t frames, int32_t left, int32_t right);
void SND_fn_vGainStereo(int16_t* out, const int16_t* in, uint32_t frames, int32_t left, int32_t right);
void SND_fn_vGainStereoPlain(int16_t* out, const int16_t* in, uint32_t frames, int32_t left, int32_t right);
void SND_fn_vGainMono(int16_t* out, const int16_t* in, uint32_t frames, int32_t gain);
void SND_fn_vGainMonoPlain(int16_t* out, const int16_t* in, uint32_t frames, int32_t gain);
