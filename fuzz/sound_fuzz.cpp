// Sound bytes from packs and from the wire. The first byte chooses the
// reader: 0 a RIFF/WAVE file made into a static instance, 1 an MP3 file made
// into a stream and decoded for one ring, 2 a voice message decoded and made
// into a wave clip. Runs on the offline mixer.
// fuzz-links: client_media
#include <cstdint>
#include <cstdlib>

#include "client/src/core/PtrArray.h"
#include "client/src/media/Sound.h"
#include "client/src/media/SoundManager.h"
#include "platform/audio/audio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    plat::SetOfflineAudio(true);
    SoundManager::GetInstance()->Init(nullptr);
    InitWaveSound();
    return true;
  }();
  if (!ready || size < 1) return 0;
  const uint8_t* body = data + 1;
  const size_t n = size - 1;
  switch (data[0] % 3) {
    case 0: {
      WaveFileSound sound("fuzz.wav", 0);
      if (sound.Create(body, n)) sound.Play(false);
      break;
    }
    case 1: {
      Mp3StreamSound sound("fuzz.mp3", 0);
      if (sound.Create(body, n) && sound.Play(false)) sound.Stop();
      break;
    }
    default: {
      uint8_t* pcm = DecodeVoice(body, n);
      if (pcm) {
        FreeWaveSound(CreateWaveSound(pcm, VoiceBlockSize(pcm), 2));
        MemFree(pcm);
      }
      FreeWaveSound(CreateWaveSound(body, n, 2));
      break;
    }
  }
  return 0;
}
