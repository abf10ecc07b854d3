/*
 * Implements the JPEG test helpers: fixture paths, file reading, loading a TJPEGImage from a file
 * or from bytes, and reference decodings straight through libjpeg. RunWithBareErrors owns the
 * decompressor and an error manager whose error_exit longjmps back into RunBare or
 * RunBareFirstPass. Those turn the jump into a false result, which becomes BareImage::failed, and
 * the decompressor is destroyed either way. BitmapRows and PaletteBytes flatten a bitmap into the
 * same layouts as BareImage so pixels and colour maps can be compared directly, and
 * JpegTest::TearDown puts back the global state the tests change.
 */
#include "JpegTestSupport.h"

#include <csetjmp>
#include <fstream>
#include <iterator>

#include "picture/Bitmap.h"
#include "platform/gdi/DeviceCaps.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/TickCount.h"

std::string Fixture(const std::string& name) { return std::string(MIRELUNE_TEST_DATA) + "/jpeg/" + name; }
std::string Sample(const std::string& path) { return std::string(MIRELUNE_TESTDATA) + "/jpeg/" + path; }

// A file counts as present when it can be opened for binary reading.
bool Exists(const std::string& path) { return std::ifstream(path, std::ios::binary).good(); }

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that fails to open gives an empty vector, because the iterator reads nothing.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::unique_ptr<TJPEGImage> LoadImage(const std::string& path) {
  auto image = std::make_unique<TJPEGImage>();
  image->LoadFile(path);
  return image;
}

std::unique_ptr<TJPEGImage> LoadBytesImage(const std::vector<uint8_t>& bytes) {
  auto image = std::make_unique<TJPEGImage>();
  TMemoryStream stream(bytes);
  image->LoadStream(stream);
  return image;
}

namespace {
// mgr comes first, so the err pointer the library holds, cast back to BareError, also reaches
// jump.
struct BareError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};
// Stands in for libjpeg's error_exit, which must not return: it jumps back to the setjmp of the
// running RunBare or RunBareFirstPass.
void BareExit(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<BareError*>(cinfo->err)->jump, 1); }
// Warnings and trace messages are dropped.
void BareSilent(j_common_ptr, int) {}

// The rows of the current output pass, top down.
void ReadAllRows(jpeg_decompress_struct& d, BareImage& out) {
  out.width = static_cast<int>(d.output_width);
  out.height = static_cast<int>(d.output_height);
  out.components = d.output_components;
  // The buffer is sized for the whole pass, and each scanline is written at its own row offset, so
  // rows end up top down however the loop advances.
  out.pixels.resize(static_cast<size_t>(out.width) * out.height * out.components);
  while (d.output_scanline < d.output_height) {
    JSAMPROW row = out.pixels.data() + static_cast<size_t>(d.output_scanline) * out.width * out.components;
    jpeg_read_scanlines(&d, &row, 1);
  }
}

// Reads the header from `file`; called under the caller's setjmp.
void OpenBare(const std::vector<uint8_t>& file, jpeg_decompress_struct& d) {
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, file.data(), static_cast<unsigned long>(file.size()));
  jpeg_read_header(&d, TRUE);
}

// Everything the decoding touches after setjmp lives in the caller's frame.
bool RunBare(const std::vector<uint8_t>& file, const BareParams& p, jpeg_decompress_struct& d, BareError& err,
             BareImage& out) {
  // When BareExit jumps, setjmp returns nonzero here and the run ends as failed.
  if (setjmp(err.jump)) return false;
  OpenBare(file, d);
  d.scale_num = 1;
  d.scale_denom = p.scaleDenom;
  d.dct_method = p.dct;
  if (p.grey) d.out_color_space = JCS_GRAYSCALE;
  // RGB output is produced in BGR byte order instead.
  if (d.out_color_space == JCS_RGB) d.out_color_space = JCS_EXT_BGR;
  // Greyscale output is always quantised too, so grey images come back with a palette.
  if (p.quantize || d.out_color_space == JCS_GRAYSCALE) {
    d.quantize_colors = TRUE;
    d.desired_number_of_colors = 236;
    d.two_pass_quantize = p.twoPass ? TRUE : FALSE;
    d.dither_mode = p.dither;
  }
  jpeg_start_decompress(&d);
  ReadAllRows(d, out);
  if (d.quantize_colors) {
    for (int i = 0; i < d.actual_number_of_colors; ++i) {
      if (d.out_color_components == 1) {
        // One-component output turns each grey level into an equal r, g, b triple; for BGR output
        // colormap[2] holds red and colormap[0] blue, so entries are reordered to red, green,
        // blue.
        for (int k = 0; k < 3; ++k) out.palette.push_back(d.colormap[0][i]);
      } else {
        out.palette.push_back(d.colormap[2][i]);
        out.palette.push_back(d.colormap[1][i]);
        out.palette.push_back(d.colormap[0][i]);
      }
    }
  }
  jpeg_finish_decompress(&d);
  return true;
}

bool RunBareFirstPass(const std::vector<uint8_t>& file, J_DITHER_MODE interimDither, jpeg_decompress_struct& d,
                      BareError& err, BareImage& out) {
  if (setjmp(err.jump)) return false;
  OpenBare(file, d);
  if (d.out_color_space == JCS_RGB) d.out_color_space = JCS_EXT_BGR;
  d.quantize_colors = TRUE;
  d.desired_number_of_colors = 236;
  // Two-pass quantisation is kept possible for later passes while this pass uses one-pass.
  d.enable_2pass_quant = TRUE;
  d.two_pass_quantize = FALSE;
  d.dct_method = JDCT_IFAST;
  d.buffered_image = TRUE;
  jpeg_start_decompress(&d);
  // The dither mode is set only after jpeg_start_decompress, because the library may change it
  // when it starts; this is the mode the interim pass must use.
  d.dither_mode = interimDither;
  jpeg_consume_input(&d);
  // The output pass shows the scan that input has reached so far.
  jpeg_start_output(&d, d.input_scan_number);
  ReadAllRows(d, out);
  jpeg_finish_output(&d);
  // Aborting instead of finishing leaves the rest of the file unread.
  jpeg_abort_decompress(&d);
  return true;
}

// Runs `run(d, err, out)` with an error manager that jumps back instead of exiting.
template <typename Run>
BareImage RunWithBareErrors(Run run) {
  BareImage out;
  BareError err;
  jpeg_decompress_struct d{};
  d.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = BareExit;
  err.mgr.emit_message = BareSilent;
  // run returns false only after a jump from BareExit.
  out.failed = !run(d, err, out);
  // Runs after a success and after a jump alike.
  jpeg_destroy_decompress(&d);
  return out;
}
}  // namespace

BareImage BareFirstInterimPass(const std::vector<uint8_t>& file, J_DITHER_MODE interimDither) {
  return RunWithBareErrors([&](jpeg_decompress_struct& d, BareError& err, BareImage& out) {
    return RunBareFirstPass(file, interimDither, d, err, out);
  });
}

BareImage BareDecode(const std::vector<uint8_t>& file, const BareParams& params) {
  return RunWithBareErrors([&](jpeg_decompress_struct& d, BareError& err, BareImage& out) {
    return RunBare(file, params, d, err, out);
  });
}

std::vector<uint8_t> BitmapRows(TBitmap& bitmap) {
  std::vector<uint8_t> out;
  // 8-bit bitmaps count one byte per pixel; every other format is taken as three.
  const int bpp = bitmap.PixelFormat() == TPixelFormat::Bits8 ? 1 : 3;
  for (int y = 0; y < bitmap.Height(); ++y) {
    const uint8_t* row = bitmap.ScanRow(y);
    // Only Width * bpp bytes of each row are copied, so row padding is left out.
    out.insert(out.end(), row, row + static_cast<size_t>(bitmap.Width()) * bpp);
  }
  return out;
}

std::vector<uint8_t> PaletteBytes(TBitmap& bitmap) {
  std::vector<uint8_t> out;
  for (const auto& e : gdi::GetPaletteEntries(bitmap.Palette())) {
    out.push_back(e.red);
    out.push_back(e.green);
    out.push_back(e.blue);
  }
  return out;
}

void JpegTest::TearDown() {
  gdi::SetScreenBitsPerPixel(0);
  rtl::SetTickCountSource(nullptr);
  DefaultJpegSettings = TJPEGDefaults{};
}
