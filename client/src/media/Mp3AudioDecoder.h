// MPEG audio (layers I-III) from any data stream, decoded by libmpg123 into
// a stream of interleaved PCM frames that can be read, peeked and, when the
// source can seek, seeked sample-exactly.
#pragma once
#include <cstdint>

#include "client/src/media/DataStream.h"

class Mp3AudioDecoder : public DataStream {
 public:
  enum Code { kOutputGain = 4096, kChannelMix = 4097, kSubbandGains = 4098, kLineGains = 4099 };

  ~Mp3AudioDecoder() override { Close(); }
  // integerSamples: 16-bit integers, else 32-bit floats. rateShift 0..2:
  // the output rate is the source's divided by 2^shift. outputChannels: 0 as
  // the source, 1 mono (mixed down), 2 stereo (mono duplicated), -2 stereo
  // carrying the mono mix. 0 or -1.
  int Open(DataStream* source, int* sampleRate, bool* stereo, bool integerSamples, int rateShift,
           int outputChannels);
  int64_t Control(int code, void* pointer, int64_t value) override;
};
