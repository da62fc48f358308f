/*
 * Decodes media files through FFmpeg functions looked up at run time, and hands out frames as
 * pixels and sound as samples. MediaReader::Open takes a hold on the libraries, then opens the
 * file once for pictures and again for sound; the picture side is kept, the sound side is dropped
 * once its figures are read, and ReadAllAudio opens it anew. NextFrame pulls packets until the
 * decoder yields a frame, which stays in place for Convert to scale. The library state is shared
 * between readers under a lock, but a reader has no lock of its own, so its calls must not
 * overlap.
 */
#include "platform/video/media.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include <dlfcn.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace plat::video {

namespace {

// FFmpeg's libraries, and the many they pull in, are mapped only while a
// reader is open: loaded when the first one opens and closed again when the
// last one goes, so a game past its intro video does not keep them (they
// made up a seventh of its resident memory). The functions used are looked
// up at each load.
struct AvFunctions {
  // Each pointer takes its type from the FFmpeg header, so calls through it are checked like
  // direct ones. decltype does not evaluate its operand, so naming the function here creates no
  // link-time need for the library.
  decltype(&::av_log_set_level) av_log_set_level;
  decltype(&::sws_freeContext) sws_freeContext;
  decltype(&::av_frame_free) av_frame_free;
  decltype(&::av_packet_free) av_packet_free;
  decltype(&::avcodec_free_context) avcodec_free_context;
  decltype(&::avformat_close_input) avformat_close_input;
  decltype(&::avformat_open_input) avformat_open_input;
  decltype(&::avformat_find_stream_info) avformat_find_stream_info;
  decltype(&::av_find_best_stream) av_find_best_stream;
  decltype(&::avcodec_alloc_context3) avcodec_alloc_context3;
  decltype(&::avcodec_parameters_to_context) avcodec_parameters_to_context;
  decltype(&::avcodec_open2) avcodec_open2;
  decltype(&::av_packet_alloc) av_packet_alloc;
  decltype(&::av_frame_alloc) av_frame_alloc;
  decltype(&::avcodec_receive_frame) avcodec_receive_frame;
  decltype(&::av_read_frame) av_read_frame;
  decltype(&::avcodec_send_packet) avcodec_send_packet;
  decltype(&::av_packet_unref) av_packet_unref;
  decltype(&::av_rescale_q) av_rescale_q;
  decltype(&::av_rescale) av_rescale;
  decltype(&::av_rescale_rnd) av_rescale_rnd;
  decltype(&::av_seek_frame) av_seek_frame;
  decltype(&::avcodec_flush_buffers) avcodec_flush_buffers;
  decltype(&::sws_getCachedContext) sws_getCachedContext;
  decltype(&::av_image_alloc) av_image_alloc;
  decltype(&::sws_scale) sws_scale;
  decltype(&::av_freep) av_freep;
  decltype(&::av_channel_layout_default) av_channel_layout_default;
  decltype(&::av_channel_layout_copy) av_channel_layout_copy;
  decltype(&::swr_alloc_set_opts2) swr_alloc_set_opts2;
  decltype(&::swr_init) swr_init;
  decltype(&::av_channel_layout_uninit) av_channel_layout_uninit;
  decltype(&::swr_get_out_samples) swr_get_out_samples;
  decltype(&::swr_convert) swr_convert;
  decltype(&::swr_free) swr_free;
};

// Index into both handles and kNames, so the order must match the names in AcquireAv. Loading runs
// from the end backwards: kAvUtil stands last because the other libraries depend on it.
enum AvLibrary { kAvFormat, kAvCodec, kAvScale, kAvResample, kAvUtil, kAvLibraries };

// The process-wide load state. The pointers in functions are valid only while readers is above
// zero; at zero the handles and the table are null.
struct AvLibraries {
  // Held while libraries are loaded, counted or closed. Av() reads the table without it and relies
  // on the calling reader's own hold to keep the table unchanged.
  std::mutex lock;
  int readers = 0;
  void* handles[kAvLibraries] = {};
  AvFunctions functions{};
};

// A function-local static is built on first use, and the language makes that first use
// thread-safe, so no start-up order matters.
AvLibraries& Libraries() {
  static AvLibraries libraries;
  return libraries;
}

// Called with the lock held. Null handles are skipped, so it also undoes a load that stopped
// halfway.
void CloseAv(AvLibraries& l) {
  for (int i = kAvLibraries - 1; i >= 0; --i)
    if (l.handles[i]) dlclose(l.handles[i]), l.handles[i] = nullptr;
  // The old addresses point into unmapped code once the libraries are gone, and a later load may
  // map them elsewhere.
  l.functions = AvFunctions{};
}

// One more open reader; the libraries are loaded for the first. False when
// one of them or of the functions is missing.
bool AcquireAv() {
  AvLibraries& l = Libraries();
  std::lock_guard<std::mutex> guard(l.lock);
  // Already loaded: the table is in use by other readers and must not be written again, so this
  // only counts.
  if (l.readers > 0) return ++l.readers, true;
  static const char* const kNames[kAvLibraries] = {PLAT_AVFORMAT_LIBRARY, PLAT_AVCODEC_LIBRARY, PLAT_SWSCALE_LIBRARY,
                                                   PLAT_SWRESAMPLE_LIBRARY, PLAT_AVUTIL_LIBRARY};
  AvFunctions& a = l.functions;
  // One function to look up: the library that exports it, its symbol name and the table slot to
  // fill. dlsym returns void*, hence the slot is seen as a void**.
  struct Entry {
    AvLibrary library;
    const char* name;
    void** slot;
  };
  // A function added to AvFunctions needs a row here too; without one its slot stays null and the
  // first call through it crashes.
  const Entry entries[] = {
    {kAvUtil, "av_log_set_level", reinterpret_cast<void**>(&a.av_log_set_level)},
    {kAvScale, "sws_freeContext", reinterpret_cast<void**>(&a.sws_freeContext)},
    {kAvUtil, "av_frame_free", reinterpret_cast<void**>(&a.av_frame_free)},
    {kAvCodec, "av_packet_free", reinterpret_cast<void**>(&a.av_packet_free)},
    {kAvCodec, "avcodec_free_context", reinterpret_cast<void**>(&a.avcodec_free_context)},
    {kAvFormat, "avformat_close_input", reinterpret_cast<void**>(&a.avformat_close_input)},
    {kAvFormat, "avformat_open_input", reinterpret_cast<void**>(&a.avformat_open_input)},
    {kAvFormat, "avformat_find_stream_info", reinterpret_cast<void**>(&a.avformat_find_stream_info)},
    {kAvFormat, "av_find_best_stream", reinterpret_cast<void**>(&a.av_find_best_stream)},
    {kAvCodec, "avcodec_alloc_context3", reinterpret_cast<void**>(&a.avcodec_alloc_context3)},
    {kAvCodec, "avcodec_parameters_to_context", reinterpret_cast<void**>(&a.avcodec_parameters_to_context)},
    {kAvCodec, "avcodec_open2", reinterpret_cast<void**>(&a.avcodec_open2)},
    {kAvCodec, "av_packet_alloc", reinterpret_cast<void**>(&a.av_packet_alloc)},
    {kAvUtil, "av_frame_alloc", reinterpret_cast<void**>(&a.av_frame_alloc)},
    {kAvCodec, "avcodec_receive_frame", reinterpret_cast<void**>(&a.avcodec_receive_frame)},
    {kAvFormat, "av_read_frame", reinterpret_cast<void**>(&a.av_read_frame)},
    {kAvCodec, "avcodec_send_packet", reinterpret_cast<void**>(&a.avcodec_send_packet)},
    {kAvCodec, "av_packet_unref", reinterpret_cast<void**>(&a.av_packet_unref)},
    {kAvUtil, "av_rescale_q", reinterpret_cast<void**>(&a.av_rescale_q)},
    {kAvUtil, "av_rescale", reinterpret_cast<void**>(&a.av_rescale)},
    {kAvUtil, "av_rescale_rnd", reinterpret_cast<void**>(&a.av_rescale_rnd)},
    {kAvFormat, "av_seek_frame", reinterpret_cast<void**>(&a.av_seek_frame)},
    {kAvCodec, "avcodec_flush_buffers", reinterpret_cast<void**>(&a.avcodec_flush_buffers)},
    {kAvScale, "sws_getCachedContext", reinterpret_cast<void**>(&a.sws_getCachedContext)},
    {kAvUtil, "av_image_alloc", reinterpret_cast<void**>(&a.av_image_alloc)},
    {kAvScale, "sws_scale", reinterpret_cast<void**>(&a.sws_scale)},
    {kAvUtil, "av_freep", reinterpret_cast<void**>(&a.av_freep)},
    {kAvUtil, "av_channel_layout_default", reinterpret_cast<void**>(&a.av_channel_layout_default)},
    {kAvUtil, "av_channel_layout_copy", reinterpret_cast<void**>(&a.av_channel_layout_copy)},
    {kAvResample, "swr_alloc_set_opts2", reinterpret_cast<void**>(&a.swr_alloc_set_opts2)},
    {kAvResample, "swr_init", reinterpret_cast<void**>(&a.swr_init)},
    {kAvUtil, "av_channel_layout_uninit", reinterpret_cast<void**>(&a.av_channel_layout_uninit)},
    {kAvResample, "swr_get_out_samples", reinterpret_cast<void**>(&a.swr_get_out_samples)},
    {kAvResample, "swr_convert", reinterpret_cast<void**>(&a.swr_convert)},
    {kAvResample, "swr_free", reinterpret_cast<void**>(&a.swr_free)}};
  bool ok = true;
  // Stops at the first library that does not load; those already loaded keep their handles for
  // CloseAv. RTLD_NOW makes unresolved symbols fail here rather than during playback, and
  // RTLD_LOCAL keeps the symbols out of the global scope.
  for (int i = kAvLibraries - 1; i >= 0 && ok; --i) ok = (l.handles[i] = dlopen(kNames[i], RTLD_NOW | RTLD_LOCAL)) != nullptr;
  // Once ok is false the && skips the remaining lookups, so a handle that failed to load is never
  // passed to dlsym.
  for (const Entry& e : entries) ok = ok && (*e.slot = dlsym(l.handles[e.library], e.name)) != nullptr;
  // The count is still zero here, so after a failure the next open tries the whole load again.
  if (!ok) {
    CloseAv(l);
    return false;
  }
  // The log level is kept inside the library and is lost when it is unmapped, so it is set after
  // each load.
  a.av_log_set_level(AV_LOG_ERROR);
  l.readers = 1;
  return true;
}

// One reader fewer; the last one closes the libraries.
void ReleaseAv() {
  AvLibraries& l = Libraries();
  std::lock_guard<std::mutex> guard(l.lock);
  // Must run after the reader's last FFmpeg call, since closing clears the table those calls go
  // through.
  if (l.readers > 0 && --l.readers == 0) CloseAv(l);
}

// The functions, while a reader holds the libraries.
const AvFunctions& Av() { return Libraries().functions; }

}  // namespace

// One stream of one file: its demuxer (other streams discarded), decoder,
// and the last decoded frame.
struct MediaReader::Impl {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  // Points into format's stream list and is not freed separately; it is valid as long as format
  // is.
  AVStream* stream = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  SwsContext* scaler = nullptr;
  // Set once the demuxer has no more packets and the decoder has been told to drain; Seek clears
  // it.
  bool endOfFile = false;
  // Tells Convert that frame holds a picture; false until the first decode and again after a seek.
  bool haveFrame = false;

  // Runs for half-built objects as well: these FFmpeg functions accept null, so whatever Open had
  // not reached is skipped. It calls through Av(), so the libraries must still be held.
  ~Impl() {
    Av().sws_freeContext(scaler);
    Av().av_frame_free(&frame);
    Av().av_packet_free(&packet);
    Av().avcodec_free_context(&codec);
    Av().avformat_close_input(&format);
  }

  // *oversized tells a video stream whose header claims a picture above the bound.
  static std::unique_ptr<Impl> Open(const std::string& path, AVMediaType type, bool* oversized = nullptr) {
    // Owned from the start, so each early return below frees whatever has been set up so far.
    auto s = std::make_unique<Impl>();
    if (Av().avformat_open_input(&s->format, path.c_str(), nullptr, nullptr) < 0) return nullptr;
    // The headers' picture size, before any stream is probed or decoded.
    for (unsigned i = 0; type == AVMEDIA_TYPE_VIDEO && i < s->format->nb_streams; ++i) {
      const AVCodecParameters* par = s->format->streams[i]->codecpar;
      // The limit is exclusive: a side of 4096 passes and 4097 is refused. Any video stream in the
      // file counts, not just the one that would be picked.
      if (par->codec_type == AVMEDIA_TYPE_VIDEO && (par->width > kMaxPictureSide || par->height > kMaxPictureSide)) {
        if (oversized) *oversized = true;
        return nullptr;
      }
    }
    if (Av().avformat_find_stream_info(s->format, nullptr) < 0) return nullptr;
    const AVCodec* decoder = nullptr;
    // The two -1 values leave the choice of stream to FFmpeg, which also returns a matching
    // decoder. A negative index means no stream of this type, or none with a decoder.
    const int index = Av().av_find_best_stream(s->format, type, -1, -1, &decoder, 0);
    if (index < 0 || !decoder) return nullptr;
    // The demuxer can then skip the packets of streams nobody reads instead of returning them.
    for (unsigned i = 0; i < s->format->nb_streams; ++i)
      if (static_cast<int>(i) != index) s->format->streams[i]->discard = AVDISCARD_ALL;
    s->stream = s->format->streams[index];
    s->codec = Av().avcodec_alloc_context3(decoder);
    if (!s->codec || Av().avcodec_parameters_to_context(s->codec, s->stream->codecpar) < 0) return nullptr;
    // Packet timestamps count in the stream's time base, which the decoder context does not learn
    // from the codec parameters.
    s->codec->pkt_timebase = s->stream->time_base;
    if (Av().avcodec_open2(s->codec, decoder, nullptr) < 0) return nullptr;
    s->packet = Av().av_packet_alloc();
    s->frame = Av().av_frame_alloc();
    if (!s->packet || !s->frame) return nullptr;
    return s;
  }

  // The next decoded frame into `frame`; false at the end.
  bool Decode() {
    // Asks for a frame first and feeds a packet only when the decoder wants input, because one
    // packet may give several frames or none. Returning the frames first also means the decoder
    // has room for the packet when it is sent.
    for (;;) {
      const int r = Av().avcodec_receive_frame(codec, frame);
      if (r == 0) {
        haveFrame = true;
        return true;
      }
      if (r != AVERROR(EAGAIN)) return false;  // the end, or a broken decoder
      // Guards against an endless loop: after the drain there is no further input to give.
      if (endOfFile) return false;
      // A read error is handled like the end of the file: frames still inside the decoder come out
      // before Decode returns false.
      if (Av().av_read_frame(format, packet) < 0) {
        endOfFile = true;
        Av().avcodec_send_packet(codec, nullptr);  // drain what the decoder holds
        continue;
      }
      if (packet->stream_index == stream->index) Av().avcodec_send_packet(codec, packet);  // a damaged packet is skipped
      // The packet's data is released on each pass, also for packets of other streams, as
      // av_read_frame would otherwise leak the previous one.
      Av().av_packet_unref(packet);
    }
  }

  // Presentation time in microseconds from the stream's start, or -1 without a timestamp. In a
  // 1/90000 time base, timestamp 93600 with start time 90000 gives 3600 ticks, which is 40000 us.
  int64_t FrameTimeUs() const {
    int64_t ts = frame->best_effort_timestamp;
    if (ts == AV_NOPTS_VALUE) return -1;
    if (stream->start_time != AV_NOPTS_VALUE) ts -= stream->start_time;
    return Av().av_rescale_q(ts, stream->time_base, AV_TIME_BASE_Q);
  }
};

std::unique_ptr<MediaReader> MediaReader::Open(const std::string& path) {
  if (!AcquireAv()) return nullptr;
  // From here an early return destroys the reader, which gives back the hold just taken. The Impl
  // objects made below go before that happens.
  std::unique_ptr<MediaReader> reader(new MediaReader);  // its end releases the libraries
  reader->path_ = path;
  StreamInfo& info = reader->info_;
  bool oversized = false;
  reader->video_ = Impl::Open(path, AVMEDIA_TYPE_VIDEO, &oversized);
  if (oversized) return nullptr;
  if (Impl* v = reader->video_.get()) {
    info.hasVideo = true;
    info.width = v->codec->width;
    info.height = v->codec->height;
    // Checked again because probing the streams can fill in a size the header did not have.
    if (info.width > kMaxPictureSide || info.height > kMaxPictureSide) return nullptr;
    // Prefers the average rate, then the stream's base rate, then 25 frames a second, so rateNum
    // and rateDen are above zero for a video and can be divided by.
    AVRational rate = v->stream->avg_frame_rate;
    if (rate.num <= 0 || rate.den <= 0) rate = v->stream->r_frame_rate;
    if (rate.num <= 0 || rate.den <= 0) rate = {25, 1};
    info.rateNum = static_cast<uint32_t>(rate.num);
    info.rateDen = static_cast<uint32_t>(rate.den);
    int64_t durationUs = 0;
    if (v->stream->duration != AV_NOPTS_VALUE)
      durationUs = Av().av_rescale_q(v->stream->duration, v->stream->time_base, AV_TIME_BASE_Q);
    else if (v->format->duration != AV_NOPTS_VALUE)
      durationUs = v->format->duration;
    // Without a stored count it comes from the duration: 10 s at 25/1 is 10000000 * 25 / 1000000 =
    // 250 frames.
    info.frameCount = v->stream->nb_frames > 0 ? v->stream->nb_frames
                                               : Av().av_rescale(durationUs, rate.num, static_cast<int64_t>(rate.den) * AV_TIME_BASE);
    // The length is at least what the frames need at this rate: 250 frames at 25/1 make 10000000
    // us even if the file gives a shorter duration or none.
    info.durationUs = std::max<int64_t>(durationUs, Av().av_rescale(info.frameCount, static_cast<int64_t>(rate.den) * AV_TIME_BASE, rate.num));
    // A stream without a usable size is dropped and its figures are reset, so the file can still
    // open for its sound alone.
    if (info.width <= 0 || info.height <= 0) {
      reader->video_.reset();
      info = StreamInfo{};
    }
  }
  // A second, separate opening of the file; it ends with this block and leaves the position of the
  // video side alone.
  if (std::unique_ptr<Impl> a = Impl::Open(path, AVMEDIA_TYPE_AUDIO)) {
    info.hasAudio = a->codec->sample_rate > 0 && a->codec->ch_layout.nb_channels > 0;
    info.audioRate = a->codec->sample_rate;
    info.audioChannels = a->codec->ch_layout.nb_channels;
    int64_t durationUs = 0;
    if (a->stream->duration != AV_NOPTS_VALUE)
      durationUs = Av().av_rescale_q(a->stream->duration, a->stream->time_base, AV_TIME_BASE_Q);
    else if (a->format->duration != AV_NOPTS_VALUE)
      durationUs = a->format->duration;
    if (info.hasAudio) info.durationUs = std::max(info.durationUs, durationUs);
  }
  if (!info.hasVideo && !info.hasAudio) return nullptr;
  return reader;
}

MediaReader::~MediaReader() {
  // Must come before ReleaseAv: freeing the decoder calls FFmpeg functions, and the release may
  // unmap them. Left to the member's own destruction, it would run too late.
  video_.reset();
  ReleaseAv();
}

bool MediaReader::NextFrame(int64_t* timeUs) {
  Impl* v = video_.get();
  atStart_ = false;
  if (!v || !v->Decode()) return false;
  int64_t t = v->FrameTimeUs();
  // A frame without a usable time is placed one frame after the last: at 25/1, index -1 gives 0 us
  // and index 0 gives 40000 us.
  if (t < 0) t = Av().av_rescale(frameIndex_ + 1, static_cast<int64_t>(info_.rateDen) * AV_TIME_BASE, info_.rateNum);
  // Rounds to the nearest index because times are cut to whole microseconds. At 30000/1001 frame 2
  // is shown at 66733 us, which works out to 1.99999; rounding down would call it frame 1.
  frameIndex_ = Av().av_rescale_rnd(t, info_.rateNum, static_cast<int64_t>(info_.rateDen) * AV_TIME_BASE, AV_ROUND_NEAR_INF);
  if (timeUs) *timeUs = t;
  return true;
}

bool MediaReader::Seek(int64_t timeUs) {
  Impl* v = video_.get();
  if (!v) return false;
  atStart_ = false;
  // The reverse of FrameTimeUs: 40000 us in a 1/90000 time base is 3600 ticks, plus the stream's
  // start time. Times below zero count as zero.
  const int64_t target = Av().av_rescale_q(std::max<int64_t>(timeUs, 0), AV_TIME_BASE_Q, v->stream->time_base) +
                         (v->stream->start_time != AV_NOPTS_VALUE ? v->stream->start_time : 0);
  // Looks for a keyframe at or before the target, so decoding may resume earlier than asked. If
  // that fails, the second try accepts any frame.
  if (Av().av_seek_frame(v->format, v->stream->index, target, AVSEEK_FLAG_BACKWARD) < 0 &&
      Av().av_seek_frame(v->format, v->stream->index, target, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY) < 0)
    return false;
  // Drops frames from the old position and ends the drained state; a decoder that was told to
  // drain takes no packets until it is flushed.
  Av().avcodec_flush_buffers(v->codec);
  v->endOfFile = false;
  v->haveFrame = false;
  frameIndex_ = -1;
  return true;
}

bool MediaReader::Convert(PixelLayout layout, int width, int height, uint8_t* pixels, int stride, bool bottomUp) {
  Impl* v = video_.get();
  if (!v || !v->haveFrame || width <= 0 || height <= 0 || !pixels) return false;
  AVPixelFormat target = AV_PIX_FMT_BGRA;
  int bytes = 4;
  if (layout == PixelLayout::kRgb565) target = AV_PIX_FMT_RGB565LE, bytes = 2;
  if (layout == PixelLayout::kRgb555) target = AV_PIX_FMT_RGB555LE, bytes = 2;
  // Rows may be padded but must not overlap. The bytes between the row's pixels and the stride are
  // left untouched.
  if (stride < width * bytes) return false;
  // Returns the same context while sizes and formats stay the same, otherwise frees it and makes a
  // new one, so the result must replace the old pointer.
  v->scaler = Av().sws_getCachedContext(v->scaler, v->frame->width, v->frame->height,
                                   static_cast<AVPixelFormat>(v->frame->format), width, height, target, SWS_BILINEAR,
                                   nullptr, nullptr, nullptr);
  if (!v->scaler) return false;
  // Scaled into a buffer of our own (aligned rows), then copied in the row order asked for.
  uint8_t* data[4] = {};
  int lines[4] = {};
  if (Av().av_image_alloc(data, lines, width, height, target, 32) < 0) return false;
  const bool ok = Av().sws_scale(v->scaler, v->frame->data, v->frame->linesize, 0, v->frame->height, data, lines) == height;
  // Copied row by row because the two row lengths can differ: 10 pixels of RGB565 are 20 bytes,
  // but the aligned row here takes 32. With bottomUp, row 0 lands at height - 1.
  if (ok)
    for (int y = 0; y < height; ++y)
      std::memcpy(pixels + static_cast<size_t>(bottomUp ? height - 1 - y : y) * stride,
                  data[0] + static_cast<size_t>(y) * lines[0], static_cast<size_t>(width) * bytes);
  // The image is one allocation starting at data[0], so this frees all of it, whether or not the
  // scaling worked.
  Av().av_freep(&data[0]);
  return ok;
}

bool MediaReader::ReadAllAudio(int rate, int channels, std::vector<int16_t>* samples) {
  samples->clear();
  if (!info_.hasAudio || rate <= 0 || (channels != 1 && channels != 2)) return false;
  // Reads through its own demuxer and decoder, so the video frame and position of this reader are
  // not disturbed.
  std::unique_ptr<Impl> a = Impl::Open(path_, AVMEDIA_TYPE_AUDIO);
  if (!a) return false;
  AVChannelLayout in{};
  // Some files give a channel count but no speaker order; the resampler needs an order, so the
  // usual one for that count is taken.
  if (a->codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
    Av().av_channel_layout_default(&in, a->codec->ch_layout.nb_channels);
  else if (Av().av_channel_layout_copy(&in, &a->codec->ch_layout) < 0)
    return false;
  AVChannelLayout out{};
  Av().av_channel_layout_default(&out, channels);
  SwrContext* resampler = nullptr;
  bool ok = Av().swr_alloc_set_opts2(&resampler, &out, AV_SAMPLE_FMT_S16, rate, &in, a->codec->sample_fmt,
                                a->codec->sample_rate, 0, nullptr) == 0 &&
            Av().swr_init(resampler) >= 0;
  // The resampler keeps its own copies of the layouts, so these can go whether or not it was set
  // up.
  Av().av_channel_layout_uninit(&in);
  Av().av_channel_layout_uninit(&out);
  // Appends one converted block. The resampler gives an upper bound first, so the vector grows to
  // that and is cut back: for stereo, room 1100 and 1024 received means 2200 values added, then
  // 2048 kept.
  auto convert = [&](const uint8_t** input, int count) {
    const int room = Av().swr_get_out_samples(resampler, count);
    if (room <= 0) return true;
    const size_t at = samples->size();
    samples->resize(at + static_cast<size_t>(room) * channels);
    uint8_t* target = reinterpret_cast<uint8_t*>(samples->data() + at);
    const int got = Av().swr_convert(resampler, &target, room, input, count);
    if (got < 0) return false;
    samples->resize(at + static_cast<size_t>(got) * channels);
    return true;
  };
  while (ok && a->Decode()) ok = convert(const_cast<const uint8_t**>(a->frame->extended_data), a->frame->nb_samples);
  // A null input flushes the samples the resampler still holds back when it changes the rate;
  // without it the end of the sound would be cut off.
  if (ok) ok = convert(nullptr, 0);
  Av().swr_free(&resampler);
  // A failed conversion leaves no partial sound behind; the caller gets samples only together with
  // true.
  if (!ok) samples->clear();
  return ok && !samples->empty();
}

}  // namespace plat::video
