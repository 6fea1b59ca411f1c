/*
 * Checks the picture preview screen and the MP4 export. The preview tests push the screen onto a
 * navigation controller in a test window and judge it by its image view, its two buttons and the
 * size of the navigation stack. The export tests encode a small clip with FFmpeg, hand it to
 * VideoUtil, wait for the export to end and read the product back through the demuxer. They work
 * on the app's shared tmp and documents directories, and the failure case replaces the documents
 * directory with a plain file.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "media/PreviewViewController.h"
#include "media/VideoUtil.h"
#include "platform/foundation/AppPaths.h"
#include "platform/ui/NavigationController.h"
#include "tests/support/ui/UIDriver.h"

namespace {

namespace fs = std::filesystem;
using platform::Image;

// Owns both controllers, so the screen outlives a pop from the stack for as long as a test holds
// the run.
struct PreviewRun {
  std::shared_ptr<platform::NavigationController> navigation;
  std::shared_ptr<PreviewViewController> preview;
};

// Puts the preview on top of a plain root, so a pop is possible and shows as a stack going from 2
// to 1. Both blocks are set before the push because the push already brings on the first
// appearance, which asks for the picture.
PreviewRun showPreview(std::function<std::shared_ptr<Image>()> source, std::function<void(bool)> choose) {
  auto root = std::make_shared<platform::ViewController>();
  auto navigation = platform::NavigationController::make(root);
  mztest::ui::showInWindow(navigation);
  auto preview = std::make_shared<PreviewViewController>();
  preview->imageSourceBlock = std::move(source);
  preview->chooseResultBlock = std::move(choose);
  navigation->pushViewController(preview, false);
  mztest::ui::advance(1);
  return {navigation, preview};
}

TEST(PreviewScreen, ShowsThePictureAskedForOnEveryAppearance) {
  int asked = 0;
  auto picture = std::make_shared<Image>(3, 3);
  auto run = showPreview([&] {
    ++asked;
    return picture;
  }, nullptr);
  ASSERT_TRUE(run.preview->previewImageView.lock());
  EXPECT_EQ(run.preview->previewImageView.lock()->image(), picture);
  // The push in showPreview accounts for this one request; the direct viewDidAppear call that
  // follows must bring the second.
  EXPECT_EQ(asked, 1);
  run.preview->viewDidAppear(false);
  EXPECT_EQ(asked, 2);

  // Without a source the layout's picture stays.
  auto bare = showPreview(nullptr, nullptr);
  // Stands in for a picture set by the layout: with no source block, another appearance must leave
  // this very object in place.
  auto layoutPicture = std::make_shared<Image>(1, 1);
  bare.preview->previewImageView.lock()->setImage(layoutPicture);
  bare.preview->viewDidAppear(false);
  EXPECT_EQ(bare.preview->previewImageView.lock()->image(), layoutPicture);
}

TEST(PreviewScreen, AcceptStaysRejectLeavesAndNoBlockMeansNoEffect) {
  std::vector<bool> answers;
  auto run = showPreview(nullptr, [&](bool accepted) { answers.push_back(accepted); });
  ASSERT_TRUE(mztest::ui::tap(*run.preview->okButton()));
  EXPECT_EQ(answers, std::vector<bool>{true});
  EXPECT_EQ(run.navigation->viewControllers().size(), 2u);
  ASSERT_TRUE(mztest::ui::tap(*run.preview->cancelButton()));
  // Gives the pop time to finish before the stack is counted.
  mztest::ui::advance(1);
  EXPECT_EQ(answers, (std::vector<bool>{true, false}));
  EXPECT_EQ(run.navigation->viewControllers().size(), 1u);

  // Without a block even cancel leaves the stack at 2, so the screen leaves only when there is a
  // block to take the answer.
  auto silent = showPreview(nullptr, nullptr);
  mztest::ui::tap(*silent.preview->okButton());
  mztest::ui::tap(*silent.preview->cancelButton());
  mztest::ui::advance(1);
  EXPECT_EQ(silent.navigation->viewControllers().size(), 2u);
}

// A short clip made here: `frames` frames of 320 x 240 moving bars, MPEG-4 Part 2 in Matroska.
void writeClip(const fs::path& path, int frames) {
  // The ASSERT macros return from the enclosing function, so this helper has to be void.
  AVFormatContext* out = nullptr;
  ASSERT_GE(avformat_alloc_output_context2(&out, nullptr, "matroska", path.c_str()), 0);
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  AVCodecContext* enc = avcodec_alloc_context3(codec);
  enc->width = 320;
  enc->height = 240;
  enc->pix_fmt = AV_PIX_FMT_YUV420P;
  // One tick is one frame, so the frame index serves as its timestamp: 12 frames last 12/25 = 0.48
  // s.
  enc->time_base = {1, 25};
  enc->framerate = {25, 1};
  // Matroska wants the codec's setup data in the file header, not in the packets. The flag has to
  // be set before the encoder is opened, since that is when the setup data is produced.
  if (out->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  ASSERT_GE(avcodec_open2(enc, codec, nullptr), 0);
  AVStream* stream = avformat_new_stream(out, nullptr);
  avcodec_parameters_from_context(stream->codecpar, enc);
  // Only a hint to the muxer: avformat_write_header may choose another time base, so the packets
  // are rescaled later against whatever the stream then holds.
  stream->time_base = enc->time_base;
  ASSERT_GE(avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE), 0);
  ASSERT_GE(avformat_write_header(out, nullptr), 0);
  AVFrame* frame = av_frame_alloc();
  frame->format = enc->pix_fmt;
  frame->width = enc->width;
  frame->height = enc->height;
  // Allocates by the format, width and height set just above, so those must come first.
  av_frame_get_buffer(frame, 0);
  AVPacket* packet = av_packet_alloc();
  auto drain = [&] {
    // The loop ends both when the encoder wants more input and when it is fully flushed; either
    // gives a nonzero result.
    while (avcodec_receive_packet(enc, packet) == 0) {
      av_packet_rescale_ts(packet, enc->time_base, stream->time_base);
      packet->stream_index = stream->index;
      // Takes over the packet's data and leaves the packet blank, so it can be reused without an
      // unref.
      av_interleaved_write_frame(out, packet);
    }
  };
  // Runs one pass more than there are frames: the extra pass sends a null frame, which makes the
  // encoder give up the packets it still holds.
  for (int i = 0; i <= frames; ++i) {
    if (i < frames) {
      // The encoder may still refer to the previous picture's buffer; this gives the frame its own
      // copy in that case.
      av_frame_make_writable(frame);
      // Rows are addressed through linesize because a stored row can be wider than 320 bytes. The
      // pattern moves 8 pixels to the left per frame: the value 8 is at x = 8 in frame 0 and at x
      // = 0 in frame 1.
      for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) frame->data[0][y * frame->linesize[0] + x] = static_cast<std::uint8_t>((x + i * 8) & 0xFF);
      // In YUV 4:2:0 the two colour planes have half the width and height, and 128 in both means
      // no colour.
      for (int p = 1; p < 3; ++p)
        for (int y = 0; y < 120; ++y)
          for (int x = 0; x < 160; ++x) frame->data[p][y * frame->linesize[p] + x] = 128;
      frame->pts = i;
      avcodec_send_frame(enc, frame);
    } else {
      avcodec_send_frame(enc, nullptr);
    }
    drain();
  }
  // Completes the file, so it must come before the output is closed and the context freed.
  av_write_trailer(out);
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&enc);
  avio_closep(&out->pb);
  avformat_free_context(out);
}

// The defaults are what a caller sees for a file that cannot be opened or has no video stream.
struct Probe {
  std::string format;
  AVCodecID codec = AV_CODEC_ID_NONE;
  int width = 0, height = 0, videoPackets = 0;
};

Probe probe(const fs::path& path) {
  Probe p;
  AVFormatContext* in = nullptr;
  if (avformat_open_input(&in, path.c_str(), nullptr, nullptr) < 0) return p;
  avformat_find_stream_info(in, nullptr);
  // FFmpeg names this demuxer with a comma-separated list of formats, which is why the test
  // searches it for "mp4" instead of comparing.
  p.format = in->iformat->name;
  const int video = av_find_best_stream(in, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (video >= 0) {
    p.codec = in->streams[video]->codecpar->codec_id;
    p.width = in->streams[video]->codecpar->width;
    p.height = in->streams[video]->codecpar->height;
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(in, packet) >= 0) {
      if (packet->stream_index == video) ++p.videoPackets;
      av_packet_unref(packet);
    }
    av_packet_free(&packet);
  }
  avformat_close_input(&in);
  return p;
}

// The call count separates a block that was not called from one that reported no failure; both
// leave `failed` false.
struct ExportResult {
  std::optional<fs::path> path;
  bool failed = false;
  std::optional<std::string> message;
  int calls = 0;
};

ExportResult exportClip(const fs::path& source) {
  // The block shares ownership of the result, so it has somewhere to write however late it runs.
  auto result = std::make_shared<ExportResult>();
  VideoUtil::convertToMP4(source, [result](const auto& path, bool failed, const auto& message) {
    result->path = path;
    result->failed = failed;
    result->message = message;
    ++result->calls;
  });
  VideoUtil::waitForExports();
  return *result;
}

TEST(VideoExport, WritesASmallMpeg4FileNamedByTheLocalTime) {
  fs::create_directories(platform::AppPaths::tmp());
  const auto clip = platform::AppPaths::tmp() / "clip.mkv";
  writeClip(clip, 12);
  const auto result = exportClip(clip);
  ASSERT_EQ(result.calls, 1);
  ASSERT_FALSE(result.failed) << result.message.value_or("");
  EXPECT_EQ(result.path, VideoUtil::outputPathForNow());
  EXPECT_EQ(result.path->parent_path(), platform::AppPaths::documents());
  EXPECT_EQ(result.path->filename().string().rfind("output-2026-", 0), 0u);
  const auto out = probe(*result.path);
  EXPECT_NE(out.format.find("mp4"), std::string::npos);
  EXPECT_EQ(out.codec, AV_CODEC_ID_MPEG4);
  // 320 x 240 scaled by 0.6, which keeps the 4:3 shape.
  EXPECT_EQ(out.width, 192);
  EXPECT_EQ(out.height, 144);
  // One packet per source frame: the export drops and repeats none.
  EXPECT_EQ(out.videoPackets, 12);
}

TEST(VideoExport, AnUnsuitableSourceAlertsAndAFailedExportReportsItsText) {
  fs::create_directories(platform::AppPaths::tmp());
  const auto text = platform::AppPaths::tmp() / "notes.txt";
  std::ofstream(text) << "not a video";
  const auto refused = exportClip(text);
  // A source that is refused outright is reported by the alert alone, not through the block.
  EXPECT_EQ(refused.calls, 0);
  auto alert = mztest::ui::visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title, "Error");
  EXPECT_EQ(alert->message, "AVAsset doesn't support mp4 quality");
  EXPECT_EQ(alert->buttons, std::vector<std::string>{"OK"});

  // A documents "folder" that is a file: the export cannot write its output.
  const auto clip = platform::AppPaths::tmp() / "clip.mkv";
  writeClip(clip, 3);
  // The directory has to go first, since a file cannot be created under the name of an existing
  // directory.
  fs::remove_all(platform::AppPaths::documents());
  std::ofstream(platform::AppPaths::documents()) << "in the way";
  const auto failed = exportClip(clip);
  ASSERT_EQ(failed.calls, 1);
  EXPECT_TRUE(failed.failed);
  EXPECT_FALSE(failed.path);
  EXPECT_TRUE(failed.message && !failed.message->empty());
}

}  // namespace
