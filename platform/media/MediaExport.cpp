/*
 * Turns the best video stream of a file into a small MPEG-4 video in an MP4 container.
 * `openSource` supplies an opened demuxer and decoder, and the export then pushes each packet
 * through decoder, scaler, encoder and muxer. Every stage is drained before it is fed again, so
 * the two drain lambdas nest: decoded pictures go straight to the encoder, and its packets
 * straight to the file. The header must be written before the first packet, and the trailer after
 * both codecs are flushed.
 */
#include "platform/media/MediaExport.h"

#include <algorithm>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace platform {

namespace {

constexpr int kMaxWidth = 192;
constexpr int kMaxHeight = 144;
constexpr std::int64_t kBitRate = 150000;

struct InputCloser {
  void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
// The I/O handle is closed before the context that holds it is freed. `avio_closep` accepts a null
// handle, so this also serves an export that fails before `avio_open`.
struct OutputCloser {
  void operator()(AVFormatContext* c) const {
    if (!(c->oformat->flags & AVFMT_NOFILE)) avio_closep(&c->pb);
    avformat_free_context(c);
  }
};
struct CodecCloser {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameCloser {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketCloser {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct ScaleCloser {
  void operator()(SwsContext* s) const { sws_freeContext(s); }
};

// Keeps FFmpeg's negative code as the error's code, so it cannot collide with the positive codes 1
// to 7 used for this file's own failures.
Error avError(int code, const std::string& what) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return Error(kMediaExportErrorDomain, code, what + ": " + text);
}

// Members are destroyed in reverse order, the decoder before the demuxer. `stream` indexes
// `format->streams`.
struct Source {
  std::unique_ptr<AVFormatContext, InputCloser> format;
  std::unique_ptr<AVCodecContext, CodecCloser> decoder;
  int stream = -1;
};

Result<Source> openSource(const std::filesystem::path& path) {
  Source s;
  AVFormatContext* raw = nullptr;
  // On failure FFmpeg frees the context itself, so `s.format` takes ownership only once the open
  // has succeeded.
  if (int e = avformat_open_input(&raw, path.c_str(), nullptr, nullptr); e < 0) return avError(e, "open source");
  s.format.reset(raw);
  if (int e = avformat_find_stream_info(raw, nullptr); e < 0) return avError(e, "read source");
  const AVCodec* codec = nullptr;
  s.stream = av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (s.stream < 0 || !codec) return Error(kMediaExportErrorDomain, 1, "the source holds no video that can be decoded");
  s.decoder.reset(avcodec_alloc_context3(codec));
  if (!s.decoder) return Error(kMediaExportErrorDomain, 2, "no memory for the decoder");
  avcodec_parameters_to_context(s.decoder.get(), raw->streams[s.stream]->codecpar);
  if (int e = avcodec_open2(s.decoder.get(), codec, nullptr); e < 0) return avError(e, "open decoder");
  // The export divides by both sides to find its scale, so neither may be zero.
  if (s.decoder->width <= 0 || s.decoder->height <= 0) return Error(kMediaExportErrorDomain, 3, "the video has no size");
  return s;
}

}  // namespace

bool MediaExport::supportsLowQuality(const std::filesystem::path& source) { return static_cast<bool>(openSource(source)); }

Result<void> MediaExport::exportLowQualityMP4(const std::filesystem::path& source, const std::filesystem::path& output) {
  auto in = openSource(source);
  if (!in) return in.error();
  AVCodecContext* dec = in->decoder.get();
  AVStream* inStream = in->format->streams[in->stream];

  // The picture within the preset's box, aspect kept, even sides as the encoder needs.
  const double fit = std::min({1.0, static_cast<double>(kMaxWidth) / dec->width, static_cast<double>(kMaxHeight) / dec->height});
  // A 1920x1080 source gets a fit of 0.1 and becomes 192x108. One of 101x51 is not enlarged, only
  // cut to 100x50. The lower bound of 2 keeps a very thin picture from rounding down to a side of
  // 0.
  const int width = std::max(2, static_cast<int>(dec->width * fit) & ~1);
  const int height = std::max(2, static_cast<int>(dec->height * fit) & ~1);

  AVFormatContext* rawOut = nullptr;
  // This only allocates the context; the file is created later by `avio_open`. Naming "mp4" makes
  // the container independent of the output's extension.
  if (int e = avformat_alloc_output_context2(&rawOut, nullptr, "mp4", output.c_str()); e < 0 || !rawOut) {
    return avError(e, "make MPEG-4 output");
  }
  std::unique_ptr<AVFormatContext, OutputCloser> out(rawOut);
  const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  if (!encoder) return Error(kMediaExportErrorDomain, 4, "no MPEG-4 encoder");
  std::unique_ptr<AVCodecContext, CodecCloser> enc(avcodec_alloc_context3(encoder));
  AVRational rate = av_guess_frame_rate(in->format.get(), inStream, nullptr);
  if (rate.num <= 0 || rate.den <= 0) rate = {25, 1};
  enc->width = width;
  enc->height = height;
  enc->pix_fmt = AV_PIX_FMT_YUV420P;
  // One tick lasts one frame: a rate of 25/1 gives a time base of 1/25, which lets a plain frame
  // count serve as the timestamp.
  enc->time_base = av_inv_q(rate);
  enc->framerate = rate;
  enc->bit_rate = kBitRate;
  enc->gop_size = 12;
  // Must be set before the encoder is opened. It then puts its stream headers into the extradata,
  // which `avcodec_parameters_from_context` copies to the track, where MP4 keeps them.
  if (out->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (int e = avcodec_open2(enc.get(), encoder, nullptr); e < 0) return avError(e, "open encoder");
  AVStream* outStream = avformat_new_stream(out.get(), nullptr);
  if (!outStream) return Error(kMediaExportErrorDomain, 5, "no output stream");
  avcodec_parameters_from_context(outStream->codecpar, enc.get());
  // Only a hint: `avformat_write_header` may replace it, which is why `drainEncoder` rescales
  // every packet's times.
  outStream->time_base = enc->time_base;
  if (int e = avio_open(&out->pb, output.c_str(), AVIO_FLAG_WRITE); e < 0) return avError(e, "create output file");
  if (int e = avformat_write_header(out.get(), nullptr); e < 0) return avError(e, "write MPEG-4 header");

  std::unique_ptr<SwsContext, ScaleCloser> scale(sws_getContext(dec->width, dec->height, dec->pix_fmt, width, height,
                                                                AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr,
                                                                nullptr));
  if (!scale) return Error(kMediaExportErrorDomain, 6, "cannot scale this picture format");
  std::unique_ptr<AVFrame, FrameCloser> decoded(av_frame_alloc());
  std::unique_ptr<AVFrame, FrameCloser> small(av_frame_alloc());
  std::unique_ptr<AVPacket, PacketCloser> packet(av_packet_alloc());
  std::unique_ptr<AVPacket, PacketCloser> encoded(av_packet_alloc());
  small->format = AV_PIX_FMT_YUV420P;
  small->width = width;
  small->height = height;
  if (int e = av_frame_get_buffer(small.get(), 0); e < 0) return avError(e, "frame buffer");
  std::int64_t nextPts = 0;

  // Writes out whatever packets the encoder has ready. EAGAIN (it wants more frames) and EOF (it
  // is flushed) are both the normal way out, not errors.
  auto drainEncoder = [&]() -> Result<void> {
    for (;;) {
      int e = avcodec_receive_packet(enc.get(), encoded.get());
      if (e == AVERROR(EAGAIN) || e == AVERROR_EOF) return {};
      if (e < 0) return avError(e, "encode");
      // If the muxer settled on 1/12800, timestamp 3 in units of 1/25 becomes 3 x 512 = 1536.
      av_packet_rescale_ts(encoded.get(), enc->time_base, outStream->time_base);
      encoded->stream_index = outStream->index;
      // The muxer takes over the packet's data and leaves the packet blank, ready for the next
      // receive without an unref.
      if (int w = av_interleaved_write_frame(out.get(), encoded.get()); w < 0) return avError(w, "write");
    }
  };
  auto drainDecoder = [&]() -> Result<void> {
    for (;;) {
      int e = avcodec_receive_frame(dec, decoded.get());
      if (e == AVERROR(EAGAIN) || e == AVERROR_EOF) return {};
      if (e < 0) return avError(e, "decode");
      // The encoder may still hold a reference to the previous picture's buffer. This gives
      // `small` a buffer of its own in that case, so that scaling does not overwrite a picture
      // waiting to be encoded.
      if (int w = av_frame_make_writable(small.get()); w < 0) return avError(w, "frame buffer");
      sws_scale(scale.get(), decoded->data, decoded->linesize, 0, dec->height, small->data, small->linesize);
      // Times come from the count of pictures, not from the source's timestamps: at 25 frames a
      // second picture 50 is shown at 2 s. The count also tells at the end whether anything was
      // decoded.
      small->pts = nextPts++;
      av_frame_unref(decoded.get());
      if (int s = avcodec_send_frame(enc.get(), small.get()); s < 0) return avError(s, "encode");
      if (auto d = drainEncoder(); !d) return d;
    }
  };

  while (av_read_frame(in->format.get(), packet.get()) >= 0) {
    if (packet->stream_index == in->stream) {
      int e = avcodec_send_packet(dec, packet.get());
      av_packet_unref(packet.get());
      // A damaged packet is passed over and the export goes on with the next; other errors end it.
      // EAGAIN is not expected here, since the decoder is drained after each packet.
      if (e < 0 && e != AVERROR_INVALIDDATA) return avError(e, "decode");
      if (auto d = drainDecoder(); !d) return d;
    } else {
      av_packet_unref(packet.get());
    }
  }
  // A null packet makes the decoder give up the pictures it was holding back. They still pass
  // through the encoder, so the encoder may be flushed only after this drain.
  avcodec_send_packet(dec, nullptr);
  if (auto d = drainDecoder(); !d) return d;
  avcodec_send_frame(enc.get(), nullptr);
  if (auto d = drainEncoder(); !d) return d;
  if (nextPts == 0) return Error(kMediaExportErrorDomain, 7, "the source holds no picture");
  // The trailer completes the MP4 index, without which players cannot find the samples.
  if (int e = av_write_trailer(out.get()); e < 0) return avError(e, "finish MPEG-4 file");
  return {};
}

}  // namespace platform
