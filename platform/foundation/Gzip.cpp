/*
 * Compresses and decompresses whole buffers in memory with zlib. Compression makes one call into a
 * buffer sized for the worst case; decompression loops over a fixed chunk, because the output size
 * is not known beforehand. Once a stream is initialised, each return path ends it, which frees
 * zlib's state.
 */
#include "platform/foundation/Gzip.h"

#include <zlib.h>

#include <limits>

namespace platform {
namespace {

constexpr int kGzipWindowBits = 15 + 16;  // +16 asks zlib for the gzip wrapper instead of zlib's own

Error zlibError(const char* what, int code, const z_stream& stream) {
  return Error(kGzipErrorDomain, code, std::string(what) + (stream.msg ? std::string(": ") + stream.msg : ""));
}

}  // namespace

Result<std::string> gzipCompress(std::string_view bytes) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    return Error(kGzipErrorDomain, Z_MEM_ERROR, "cannot start gzip compression");
  }
  std::string out;
  // With room for deflateBound's worst case, a single Z_FINISH call can reach Z_STREAM_END; the
  // surplus is cut off below.
  out.resize(deflateBound(&stream, bytes.size()));
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  int rc = deflate(&stream, Z_FINISH);
  if (rc != Z_STREAM_END) {
    Error e = zlibError("gzip compression failed", rc, stream);
    deflateEnd(&stream);
    return e;
  }
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

Result<std::string> gzipDecompress(std::string_view bytes, std::size_t maxOutput) {
  if (bytes.size() > std::numeric_limits<uInt>::max()) {
    return Error(kGzipErrorDomain, Z_BUF_ERROR, "gzip input is too large");
  }
  z_stream stream{};
  if (inflateInit2(&stream, kGzipWindowBits) != Z_OK) {
    return Error(kGzipErrorDomain, Z_MEM_ERROR, "cannot start gzip decompression");
  }
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  std::string out;
  char chunk[16384];
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    stream.next_out = reinterpret_cast<Bytef*>(chunk);
    stream.avail_out = sizeof chunk;
    rc = inflate(&stream, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) {
      // Each pass offers a fresh output chunk, so Z_BUF_ERROR here means the input ran out before
      // the stream's end. Empty input ends here as well.
      Error e = rc == Z_BUF_ERROR ? Error(kGzipErrorDomain, Z_DATA_ERROR, "gzip data is truncated")
                                  : zlibError("gzip data is damaged", rc, stream);
      inflateEnd(&stream);
      return e;
    }
    // If inflate leaves 16,000 of the 16,384 bytes unused, 384 are appended.
    out.append(chunk, sizeof chunk - stream.avail_out);
    // Checked after each chunk, so the output overshoots the limit by at most one chunk before it
    // is refused.
    if (out.size() > maxOutput) {
      inflateEnd(&stream);
      return Error(kGzipErrorDomain, Z_BUF_ERROR, "gzip data expands beyond the allowed size");
    }
  }
  bool trailing = stream.avail_in != 0;
  inflateEnd(&stream);
  if (trailing) return Error(kGzipErrorDomain, Z_DATA_ERROR, "gzip data has trailing bytes");
  return out;
}

}  // namespace platform
