#include "platform/net/ContentDecoding.h"

#include <libdeflate.h>
#include <sys/mman.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/net/HttpTransport.h"

namespace platform {
namespace {

// Deflate never makes more than about 1032 bytes of a byte: no first guess of a body's length need
// be larger, whatever a hostile trailer states.
constexpr std::size_t kMostBytesPerByte = 1032;
// A decoded body this long is held in a block the allocator maps on its own (its mmap threshold is at
// most 32 MB): a free then gives it back at once rather than leaving it in the heap.
constexpr std::size_t kLongBody = std::size_t{1} << 20;
constexpr std::size_t kOwnBlock = std::size_t{32} << 20;

// The pages of a fresh block about to be written whole, made in one call rather than one fault at a
// time: a quarter less of the CPU the body's pages take on this machine. Advice only: refused (a
// kernel without it), the pages come with their faults as before.
void populate(char* block, std::size_t size) {
  constexpr std::uintptr_t kPage = 4096;
  const auto start = (reinterpret_cast<std::uintptr_t>(block) + kPage - 1) & ~(kPage - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(block) + size) & ~(kPage - 1);
  if (end > start) ::madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
}

Error undecodable(const std::string& why) {
  Error e(Error::kURLDomain, Error::kCannotDecodeContent, "cannot decode raw data");
  e.addContext(why);
  return e;
}

struct FreeDecompressor {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};
using Decompressor = std::unique_ptr<libdeflate_decompressor, FreeDecompressor>;

enum class Format { kGzip, kZlib, kRaw };

libdeflate_result decompress(libdeflate_decompressor* d, Format format, std::string_view in, char* out,
                             std::size_t room, std::size_t& used, std::size_t& made) {
  switch (format) {
    case Format::kGzip:
      return libdeflate_gzip_decompress_ex(d, in.data(), in.size(), out, room, &used, &made);
    case Format::kZlib:
      return libdeflate_zlib_decompress_ex(d, in.data(), in.size(), out, room, &used, &made);
    case Format::kRaw:
      break;
  }
  return libdeflate_deflate_decompress_ex(d, in.data(), in.size(), out, room, &used, &made);
}

// `in` decoded, as streams of `format` one after another until it is used up (gzip's members; one
// stream of the others). Each stream is decoded whole in one pass (the library reads no stream in
// pieces), into the room left, which grows while it is short, up to `maximum`.
Result<std::string> decodeStreams(Format format, std::string_view in, std::size_t maximum) {
  Decompressor d(libdeflate_alloc_decompressor());
  if (!d) return undecodable("no memory to decode the reply");
  // A gzip member ends with its own length (modulo 2^32): for a body of one member, the whole.
  std::size_t guess = in.size() * 4;
  if (format == Format::kGzip && in.size() >= 18) {
    const auto* tail = reinterpret_cast<const unsigned char*>(in.data() + in.size() - 4);
    guess = std::size_t{tail[0]} | std::size_t{tail[1]} << 8 | std::size_t{tail[2]} << 16 | std::size_t{tail[3]} << 24;
  }
  guess = std::min({std::max<std::size_t>(guess, 64), in.size() * kMostBytesPerByte + 64, maximum});
  std::string out;
  if (guess >= kLongBody) {
    out.reserve(std::max(kOwnBlock, guess));
    populate(out.data(), guess);
  }
  out.resize(guess);
  std::size_t made = 0;
  while (!in.empty()) {
    std::size_t used = 0, length = 0;
    const libdeflate_result r = decompress(d.get(), format, in, out.data() + made, out.size() - made, used, length);
    if (r == LIBDEFLATE_INSUFFICIENT_SPACE) {
      if (out.size() >= maximum) return bodyTooLargeError(static_cast<std::int64_t>(maximum));
      out.resize(std::min(maximum, std::max(out.size() * 2, made + 64)));
      continue;
    }
    if (r != LIBDEFLATE_SUCCESS) return undecodable("the reply's data is damaged or truncated");
    made += length;
    in.remove_prefix(used);
    if (format != Format::kGzip) {
      if (!in.empty()) return undecodable("the reply has bytes after its data");
      break;
    }
  }
  out.resize(made);
  return out;
}

std::string lowered(std::string_view text) {
  std::string out(text);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The codings a Content-Encoding names, first applied first; empty names left out.
std::vector<std::string> codingsOf(std::string_view header) {
  std::vector<std::string> codings;
  while (!header.empty()) {
    const std::size_t comma = std::min(header.find(','), header.size());
    std::string_view coding = header.substr(0, comma);
    header.remove_prefix(std::min(comma + 1, header.size()));
    while (!coding.empty() && (coding.front() == ' ' || coding.front() == '\t')) coding.remove_prefix(1);
    while (!coding.empty() && (coding.back() == ' ' || coding.back() == '\t')) coding.remove_suffix(1);
    if (!coding.empty()) codings.push_back(lowered(coding));
  }
  return codings;
}

}  // namespace

// Here rather than with the tasks: the decoding refuses a body by the same bound as the transfer.
Error bodyTooLargeError(std::int64_t limit) {
  return Error(Error::kURLDomain, kDataLengthExceedsMaximum, "The reply is too large.")
      .addContext("more than " + std::to_string(limit) + " bytes");
}

Result<std::string> decodeContent(std::string_view encoding, std::string body, std::int64_t maximum) {
  const std::size_t most = static_cast<std::size_t>(std::max<std::int64_t>(maximum, 0));
  const auto codings = codingsOf(encoding);
  for (auto coding = codings.rbegin(); coding != codings.rend(); ++coding) {
    // A reply without a body (HEAD, 204, 304) says how its body would have come.
    if (body.empty()) break;
    if (*coding == "identity") continue;
    Result<std::string> decoded = std::string();
    if (*coding == "gzip" || *coding == "x-gzip") {
      decoded = decodeStreams(Format::kGzip, body, most);
    } else if (*coding == "deflate") {
      // Meant with zlib's wrapper; some servers send the raw stream.
      decoded = decodeStreams(Format::kZlib, body, most);
      if (!decoded && decoded.error().code == Error::kCannotDecodeContent) decoded = decodeStreams(Format::kRaw, body, most);
    } else {
      return undecodable("the reply comes in a coding not asked for: " + *coding);
    }
    if (!decoded) return std::move(decoded).error();
    body = std::move(*decoded);
  }
  if (body.size() > most) return bodyTooLargeError(maximum);
  return body;
}

}  // namespace platform
