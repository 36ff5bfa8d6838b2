// JPEG through libjpeg(-turbo). libjpeg reports fatal errors by calling a
// function that must not return, so the library calls live in plain C-style
// functions that longjmp back to their own setjmp; no C++ object with a
// destructor lives between the two.
#include <cstdio>  // jpeglib.h needs FILE
#include <csetjmp>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>

#include "runtime/codec/Picture.h"

namespace rt::codec {

namespace {

// The library only knows the jpeg_error_mgr, so mgr has to stay the first member: the callbacks
// cast c->err back to JpegErrors to reach jump, message and truncated.
struct JpegErrors {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  bool truncated;
};

// The text is formatted before the jump because the setjmp branch copies it out of err.message.
void onFatal(j_common_ptr c) {
  auto* e = reinterpret_cast<JpegErrors*>(c->err);
  (*c->err->format_message)(c, e->message);
  std::longjmp(e->jump, 1);
}

// Other warnings and trace messages are dropped, so damage that libjpeg merely warns about still
// yields a picture.
void onMessage(j_common_ptr c, int level) {
  // Negative levels are warnings about corrupt data; a premature end is
  // padded with grey by the library, which we count as a broken picture.
  if (level < 0 && c->err->msg_code == JWRN_JPEG_EOF) reinterpret_cast<JpegErrors*>(c->err)->truncated = true;
}

struct RawPicture {
  unsigned char* rgb = nullptr;  // malloc'd, width * height * 3
  unsigned width = 0, height = 0;
  char message[JMSG_LENGTH_MAX] = {};
};

enum class Outcome { Ok, Broken, TooLarge };

// On Ok the caller owns out->rgb and must free it; on Broken it is null and out->message says why;
// on TooLarge only width and height are filled in.
Outcome readJpeg(const unsigned char* data, size_t size, const DecodeLimits* limits, RawPicture* out) {
  jpeg_decompress_struct cinfo;
  JpegErrors err;
  std::memset(&err, 0, sizeof err);
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = onFatal;
  err.mgr.emit_message = onMessage;
  // Set before jpeg_create_decompress, since that call can already fail. rgb may still be null
  // here, which free accepts.
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    std::free(out->rgb);
    out->rgb = nullptr;
    std::memcpy(out->message, err.message, sizeof out->message);
    return Outcome::Broken;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(&cinfo, TRUE);
  // Judged from the header alone, before the pixel buffer is allocated. The product is taken in 64
  // bits so that it cannot wrap. With the default limits 8192 x 2048 just passes (16777216 pixels)
  // and 8192 x 2049 is refused.
  if (cinfo.image_width == 0 || cinfo.image_height == 0 || cinfo.image_width > unsigned(limits->maxSide) ||
      cinfo.image_height > unsigned(limits->maxSide) ||
      uint64_t(cinfo.image_width) * cinfo.image_height > limits->maxPixels) {
    out->width = cinfo.image_width;
    out->height = cinfo.image_height;
    jpeg_destroy_decompress(&cinfo);
    return Outcome::TooLarge;
  }
  // Has to be set before jpeg_start_decompress, which fixes the output format; greyscale files
  // then also arrive as three bytes a pixel.
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  out->width = cinfo.output_width;
  out->height = cinfo.output_height;
  size_t row = size_t(out->width) * 3;
  // Kept in the caller's struct and not in a local: a local changed after setjmp has no dependable
  // value once longjmp returns there, and the handler must free this.
  out->rgb = static_cast<unsigned char*>(std::malloc(row * out->height));
  if (!out->rgb) {
    jpeg_destroy_decompress(&cinfo);
    std::snprintf(out->message, sizeof out->message, "out of memory");
    return Outcome::Broken;
  }
  // output_scanline is advanced by the library. The flag may be up before the first row, as a
  // progressive file is read through in jpeg_start_decompress.
  while (cinfo.output_scanline < cinfo.output_height && !err.truncated) {
    JSAMPROW line = out->rgb + row * cinfo.output_scanline;
    jpeg_read_scanlines(&cinfo, &line, 1);
  }
  if (err.truncated) {
    // Destroyed without jpeg_finish_decompress, which raises a fatal error while rows are still
    // unread.
    jpeg_destroy_decompress(&cinfo);
    std::free(out->rgb);
    out->rgb = nullptr;
    std::snprintf(out->message, sizeof out->message, "data ends too early");
    return Outcome::Broken;
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return Outcome::Ok;
}

// Expects width * height * 3 tightly packed bytes in rgb and room for JMSG_LENGTH_MAX characters
// in message.
bool writeJpeg(const unsigned char* rgb, unsigned width, unsigned height, int quality, unsigned char** buf,
               unsigned long* size, char* message) {
  jpeg_compress_struct cinfo;
  JpegErrors err;
  std::memset(&err, 0, sizeof err);
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = onFatal;
  err.mgr.emit_message = onMessage;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    std::memcpy(message, err.message, JMSG_LENGTH_MAX);
    return false;
  }
  jpeg_create_compress(&cinfo);
  // With *buf null the library allocates and grows the buffer itself; buf and size are settled by
  // jpeg_finish_compress, and the caller releases the result with free.
  jpeg_mem_dest(&cinfo, buf, size);
  cinfo.image_width = width;
  cinfo.image_height = height;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // Reads in_color_space, so it follows the input fields, and it would overwrite a quality set
  // earlier.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  size_t row = size_t(width) * 3;
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW line = const_cast<unsigned char*>(rgb) + row * cinfo.next_scanline;
    jpeg_write_scanlines(&cinfo, &line, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

}  // namespace

std::optional<Image> decodeJpeg(std::span<const uint8_t> bytes, std::string* error, const DecodeLimits& limits) {
  if (bytes.empty()) {
    if (error) *error = "no picture data";
    return std::nullopt;
  }
  RawPicture raw;
  // Only Ok leaves memory to free, so the two early returns below have nothing to release.
  Outcome outcome = readJpeg(bytes.data(), bytes.size(), &limits, &raw);
  if (outcome == Outcome::TooLarge) {
    if (error) *error = "JPEG too large: " + std::to_string(raw.width) + " x " + std::to_string(raw.height);
    return std::nullopt;
  }
  if (outcome == Outcome::Broken) {
    if (error) *error = std::string("broken JPEG: ") + raw.message;
    return std::nullopt;
  }
  Image img(int(raw.width), int(raw.height));
  const unsigned char* p = raw.rgb;
  for (auto& px : img.pixels) {
    // Opaque, so straight and premultiplied colour are the same: bytes 0x10 0x20 0x30 give
    // 0xFF102030.
    px = 0xFF000000u | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    p += 3;
  }
  std::free(raw.rgb);
  return img;
}

std::optional<Bytes> encodeJpeg(const Image& image, int quality, std::string* error) {
  // writeJpeg trusts the dimensions when it steps through the rows, so the pixel count must match
  // them.
  if (image.empty() || image.pixels.size() != size_t(image.width) * size_t(image.height)) {
    if (error) *error = "no picture to encode";
    return std::nullopt;
  }
  std::vector<unsigned char> rgb(image.pixels.size() * 3);
  unsigned char* p = rgb.data();
  for (uint32_t px : image.pixels) {
    // Premultiplied colour over white: c + (255 - a).
    uint32_t inv = 255 - (px >> 24);
    // 0x80800000, half-clear red, has inv 127 and becomes 255, 127, 127. The min stops a colour
    // above its alpha from wrapping round.
    p[0] = uint8_t(std::min<uint32_t>(255, ((px >> 16) & 0xFF) + inv));
    p[1] = uint8_t(std::min<uint32_t>(255, ((px >> 8) & 0xFF) + inv));
    p[2] = uint8_t(std::min<uint32_t>(255, (px & 0xFF) + inv));
    p += 3;
  }
  unsigned char* buf = nullptr;
  unsigned long size = 0;
  char message[JMSG_LENGTH_MAX] = {};
  bool ok = writeJpeg(rgb.data(), unsigned(image.width), unsigned(image.height), std::clamp(quality, 1, 100), &buf,
                      &size, message);
  std::optional<Bytes> out;
  if (ok && buf) out = Bytes(buf, buf + size);
  std::free(buf);
  if (!out && error) *error = std::string("JPEG encoding failed: ") + message;
  return out;
}

}  // namespace rt::codec
