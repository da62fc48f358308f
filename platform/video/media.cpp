#include "platform/video/media.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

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

void QuietLibraries() {
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_level(AV_LOG_ERROR); });
}

}  // namespace

// One stream of one file: its demuxer (other streams discarded), decoder,
// and the last decoded frame.
struct MediaReader::Impl {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  SwsContext* scaler = nullptr;
  bool endOfFile = false;
  bool haveFrame = false;

  ~Impl() {
    sws_freeContext(scaler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
  }

  // *oversized tells a video stream whose header claims a picture above the bound.
  static std::unique_ptr<Impl> Open(const std::string& path, AVMediaType type, bool* oversized = nullptr) {
    auto s = std::make_unique<Impl>();
    if (avformat_open_input(&s->format, path.c_str(), nullptr, nullptr) < 0) return nullptr;
    // The headers' picture size, before any stream is probed or decoded.
    for (unsigned i = 0; type == AVMEDIA_TYPE_VIDEO && i < s->format->nb_streams; ++i) {
      const AVCodecParameters* par = s->format->streams[i]->codecpar;
      if (par->codec_type == AVMEDIA_TYPE_VIDEO && (par->width > kMaxPictureSide || par->height > kMaxPictureSide)) {
        if (oversized) *oversized = true;
        return nullptr;
      }
    }
    if (avformat_find_stream_info(s->format, nullptr) < 0) return nullptr;
    const AVCodec* decoder = nullptr;
    const int index = av_find_best_stream(s->format, type, -1, -1, &decoder, 0);
    if (index < 0 || !decoder) return nullptr;
    for (unsigned i = 0; i < s->format->nb_streams; ++i)
      if (static_cast<int>(i) != index) s->format->streams[i]->discard = AVDISCARD_ALL;
    s->stream = s->format->streams[index];
    s->codec = avcodec_alloc_context3(decoder);
    if (!s->codec || avcodec_parameters_to_context(s->codec, s->stream->codecpar) < 0) return nullptr;
    s->codec->pkt_timebase = s->stream->time_base;
    if (avcodec_open2(s->codec, decoder, nullptr) < 0) return nullptr;
    s->packet = av_packet_alloc();
    s->frame = av_frame_alloc();
    if (!s->packet || !s->frame) return nullptr;
    return s;
  }

  // The next decoded frame into `frame`; false at the end.
  bool Decode() {
    for (;;) {
      const int r = avcodec_receive_frame(codec, frame);
      if (r == 0) {
        haveFrame = true;
        return true;
      }
      if (r != AVERROR(EAGAIN)) return false;  // the end, or a broken decoder
      if (endOfFile) return false;
      if (av_read_frame(format, packet) < 0) {
        endOfFile = true;
        avcodec_send_packet(codec, nullptr);  // drain what the decoder holds
        continue;
      }
      if (packet->stream_index == stream->index) avcodec_send_packet(codec, packet);  // a damaged packet is skipped
      av_packet_unref(packet);
    }
  }

  int64_t FrameTimeUs() const {
    int64_t ts = frame->best_effort_timestamp;
    if (ts == AV_NOPTS_VALUE) return -1;
    if (stream->start_time != AV_NOPTS_VALUE) ts -= stream->start_time;
    return av_rescale_q(ts, stream->time_base, AV_TIME_BASE_Q);
  }
};

std::unique_ptr<MediaReader> MediaReader::Open(const std::string& path) {
  QuietLibraries();
  std::unique_ptr<MediaReader> reader(new MediaReader);
  reader->path_ = path;
  StreamInfo& info = reader->info_;
  bool oversized = false;
  reader->video_ = Impl::Open(path, AVMEDIA_TYPE_VIDEO, &oversized);
  if (oversized) return nullptr;
  if (Impl* v = reader->video_.get()) {
    info.hasVideo = true;
    info.width = v->codec->width;
    info.height = v->codec->height;
    if (info.width > kMaxPictureSide || info.height > kMaxPictureSide) return nullptr;
    AVRational rate = v->stream->avg_frame_rate;
    if (rate.num <= 0 || rate.den <= 0) rate = v->stream->r_frame_rate;
    if (rate.num <= 0 || rate.den <= 0) rate = {25, 1};
    info.rateNum = static_cast<uint32_t>(rate.num);
    info.rateDen = static_cast<uint32_t>(rate.den);
    int64_t durationUs = 0;
    if (v->stream->duration != AV_NOPTS_VALUE)
      durationUs = av_rescale_q(v->stream->duration, v->stream->time_base, AV_TIME_BASE_Q);
    else if (v->format->duration != AV_NOPTS_VALUE)
      durationUs = v->format->duration;
    info.frameCount = v->stream->nb_frames > 0 ? v->stream->nb_frames
                                               : av_rescale(durationUs, rate.num, static_cast<int64_t>(rate.den) * AV_TIME_BASE);
    info.durationUs = std::max<int64_t>(durationUs, av_rescale(info.frameCount, static_cast<int64_t>(rate.den) * AV_TIME_BASE, rate.num));
    if (info.width <= 0 || info.height <= 0) {
      reader->video_.reset();
      info = StreamInfo{};
    }
  }
  if (std::unique_ptr<Impl> a = Impl::Open(path, AVMEDIA_TYPE_AUDIO)) {
    info.hasAudio = a->codec->sample_rate > 0 && a->codec->ch_layout.nb_channels > 0;
    info.audioRate = a->codec->sample_rate;
    info.audioChannels = a->codec->ch_layout.nb_channels;
    int64_t durationUs = 0;
    if (a->stream->duration != AV_NOPTS_VALUE)
      durationUs = av_rescale_q(a->stream->duration, a->stream->time_base, AV_TIME_BASE_Q);
    else if (a->format->duration != AV_NOPTS_VALUE)
      durationUs = a->format->duration;
    if (info.hasAudio) info.durationUs = std::max(info.durationUs, durationUs);
  }
  if (!info.hasVideo && !info.hasAudio) return nullptr;
  return reader;
}

MediaReader::~MediaReader() = default;

bool MediaReader::NextFrame(int64_t* timeUs) {
  Impl* v = video_.get();
  atStart_ = false;
  if (!v || !v->Decode()) return false;
  int64_t t = v->FrameTimeUs();
  if (t < 0) t = av_rescale(frameIndex_ + 1, static_cast<int64_t>(info_.rateDen) * AV_TIME_BASE, info_.rateNum);
  frameIndex_ = av_rescale_rnd(t, info_.rateNum, static_cast<int64_t>(info_.rateDen) * AV_TIME_BASE, AV_ROUND_NEAR_INF);
  if (timeUs) *timeUs = t;
  return true;
}

bool MediaReader::Seek(int64_t timeUs) {
  Impl* v = video_.get();
  if (!v) return false;
  atStart_ = false;
  const int64_t target = av_rescale_q(std::max<int64_t>(timeUs, 0), AV_TIME_BASE_Q, v->stream->time_base) +
                         (v->stream->start_time != AV_NOPTS_VALUE ? v->stream->start_time : 0);
  if (av_seek_frame(v->format, v->stream->index, target, AVSEEK_FLAG_BACKWARD) < 0 &&
      av_seek_frame(v->format, v->stream->index, target, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY) < 0)
    return false;
  avcodec_flush_buffers(v->codec);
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
  if (stride < width * bytes) return false;
  v->scaler = sws_getCachedContext(v->scaler, v->frame->width, v->frame->height,
                                   static_cast<AVPixelFormat>(v->frame->format), width, height, target, SWS_BILINEAR,
                                   nullptr, nullptr, nullptr);
  if (!v->scaler) return false;
  // Scaled into a buffer of our own (aligned rows), then copied in the row order asked for.
  uint8_t* data[4] = {};
  int lines[4] = {};
  if (av_image_alloc(data, lines, width, height, target, 32) < 0) return false;
  const bool ok = sws_scale(v->scaler, v->frame->data, v->frame->linesize, 0, v->frame->height, data, lines) == height;
  if (ok)
    for (int y = 0; y < height; ++y)
      std::memcpy(pixels + static_cast<size_t>(bottomUp ? height - 1 - y : y) * stride,
                  data[0] + static_cast<size_t>(y) * lines[0], static_cast<size_t>(width) * bytes);
  av_freep(&data[0]);
  return ok;
}

bool MediaReader::ReadAllAudio(int rate, int channels, std::vector<int16_t>* samples) {
  samples->clear();
  if (!info_.hasAudio || rate <= 0 || (channels != 1 && channels != 2)) return false;
  std::unique_ptr<Impl> a = Impl::Open(path_, AVMEDIA_TYPE_AUDIO);
  if (!a) return false;
  AVChannelLayout in{};
  if (a->codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
    av_channel_layout_default(&in, a->codec->ch_layout.nb_channels);
  else if (av_channel_layout_copy(&in, &a->codec->ch_layout) < 0)
    return false;
  AVChannelLayout out{};
  av_channel_layout_default(&out, channels);
  SwrContext* resampler = nullptr;
  bool ok = swr_alloc_set_opts2(&resampler, &out, AV_SAMPLE_FMT_S16, rate, &in, a->codec->sample_fmt,
                                a->codec->sample_rate, 0, nullptr) == 0 &&
            swr_init(resampler) >= 0;
  av_channel_layout_uninit(&in);
  av_channel_layout_uninit(&out);
  auto convert = [&](const uint8_t** input, int count) {
    const int room = swr_get_out_samples(resampler, count);
    if (room <= 0) return true;
    const size_t at = samples->size();
    samples->resize(at + static_cast<size_t>(room) * channels);
    uint8_t* target = reinterpret_cast<uint8_t*>(samples->data() + at);
    const int got = swr_convert(resampler, &target, room, input, count);
    if (got < 0) return false;
    samples->resize(at + static_cast<size_t>(got) * channels);
    return true;
  };
  while (ok && a->Decode()) ok = convert(const_cast<const uint8_t**>(a->frame->extended_data), a->frame->nb_samples);
  if (ok) ok = convert(nullptr, 0);
  swr_free(&resampler);
  if (!ok) samples->clear();
  return ok && !samples->empty();
}

}  // namespace plat::video
