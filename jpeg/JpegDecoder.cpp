#include "jpeg/JpegDecoder.h"

#include <jerror.h>

#include <exception>
#include <string>
#include <vector>

#include "jpeg/DecodeAhead.h"
#include "jpeg/JPEGImage.h"
#include "jpeg/JpegMemory.h"
#include "jpeg/StreamSource.h"
#include "picture/Bitmap.h"
#include "platform/rtl/Trace.h"

namespace {

constexpr int kDesiredColors = 236;

// Rows of the colour map that hold red, green and blue for a 3-component output.
struct ColorRows {
  int red, green, blue;
};
ColorRows RowsOf(J_COLOR_SPACE space) {
  return space == JCS_EXT_BGR ? ColorRows{2, 1, 0} : ColorRows{0, 1, 2};
}

// Counts this image as decoding for as long as the scope lives.
class DecodingScope {
 public:
  explicit DecodingScope(int& counter) : counter_(counter) { ++counter_; }
  ~DecodingScope() { --counter_; }
  DecodingScope(const DecodingScope&) = delete;
  DecodingScope& operator=(const DecodingScope&) = delete;

 private:
  int& counter_;
};

}  // namespace

JpegDecoder::JpegDecoder(TJPEGImage& image) : image_(image), data_(image.data_) {
  jpeg_decompress_struct& d = ctx_.Decompressor;
  TMemoryStream* bytes = data_->Bytes.get();
  // An image without bytes decodes as an empty input.
  if (!bytes) throw EJPEG(JERR_INPUT_EMPTY);

  d.err = &ctx_.ErrorManager.Manager;
  try {
    Guarded([&] { jpeg_create_decompress(&d); });
  } catch (...) {
    d.err = nullptr;
    throw;
  }
  try {
    ctx_.Progress.Manager.progress_monitor = ProgressHook;
    ctx_.Progress.Instance = &image;
    d.progress = &ctx_.Progress.Manager;
    bytes->SetPosition(0);
    Guarded([&] {
      AttachStreamSource(&d, *bytes);
      jpeg_read_header(&d, TRUE);
    });
    SetParameters();
  } catch (...) {
    Release();
    throw;
  }
}

JpegDecoder::~JpegDecoder() { Release(); }

void JpegDecoder::Release() {
  jpeg_decompress_struct& d = ctx_.Decompressor;
  if (!d.err) return;
  jpeg_destroy_decompress(&d);
  d.err = nullptr;
}

void JpegDecoder::SetParameters() {
  jpeg_decompress_struct& d = ctx_.Decompressor;
  d.scale_num = 1;
  d.scale_denom = 1u << static_cast<unsigned>(image_.scale_);
  d.do_block_smoothing = image_.blockSmoothing_ ? TRUE : FALSE;

  switch (d.out_color_space) {  // the library's choice for the file's components
    case JCS_GRAYSCALE:
      break;
    case JCS_CMYK:
      // The library does not convert four components to colour or grey, and quantises them
      // only as ink: it delivers CMYK and the program converts each row.
      if (image_.greyOutput_)
        ctx_.Conversion = JpegRowConversion::CmykToGrey;
      else if (image_.pixelFormat_ == TJPEGPixelFormat::jf24Bit)
        ctx_.Conversion = JpegRowConversion::CmykToBgr;
      else
        ctx_.Conversion = JpegRowConversion::CmykToPalette;
      break;
    default:
      // Colour, and frames of components that no colour space names (two, or five to ten):
      // ask for what the bitmap takes, blue, green, red or grey; the library converts, or
      // refuses with its own error when it cannot.
      d.out_color_space = image_.greyOutput_ ? JCS_GRAYSCALE : JCS_EXT_BGR;
      break;
  }
  if ((image_.pixelFormat_ == TJPEGPixelFormat::jf8Bit || d.out_color_space == JCS_GRAYSCALE) &&
      ctx_.Conversion == JpegRowConversion::None) {
    d.quantize_colors = TRUE;
    d.desired_number_of_colors = kDesiredColors;
  }
  if (image_.performance_ == TJPEGPerformance::jpBestSpeed) {
    d.dct_method = JDCT_IFAST;
    d.two_pass_quantize = FALSE;
    d.dither_mode = JDITHER_ORDERED;
  } else {
    d.dct_method = JDCT_FLOAT;
  }
  ctx_.SavedDctMethod = d.dct_method;
  ctx_.SavedTwoPassQuantize = d.two_pass_quantize;
  ctx_.SavedDitherMode = d.dither_mode;
  if (image_.progressiveDisplay_ && jpeg_has_multiple_scans(&d)) {
    d.enable_2pass_quant = d.two_pass_quantize;
    d.dct_method = JDCT_IFAST;
    d.two_pass_quantize = FALSE;
    d.dither_mode = JDITHER_ORDERED;
    d.buffered_image = TRUE;
  }
}

bool JpegDecoder::EightBitOutput() const {
  return image_.pixelFormat_ == TJPEGPixelFormat::jf8Bit || ctx_.Decompressor.out_color_space == JCS_GRAYSCALE ||
         ctx_.Conversion == JpegRowConversion::CmykToGrey || ctx_.Conversion == JpegRowConversion::CmykToPalette;
}

void JpegDecoder::PrepareOutput() {
  jpeg_decompress_struct& d = ctx_.Decompressor;
  Guarded([&] { jpeg_calc_output_dimensions(&d); });
  const uint64_t width = d.output_width, height = d.output_height;
  uint64_t reserved = width * height * (EightBitOutput() ? 1 : 3);
  if (ctx_.Conversion != JpegRowConversion::None) {
    const bool mapsToHeld = image_.pixelFormat_ == TJPEGPixelFormat::jf8Bit;
    ctx_.Cmyk = std::make_unique<CmykRows>(ctx_.Conversion, static_cast<size_t>(width), static_cast<size_t>(height),
                                           ctx_.SavedTwoPassQuantize, mapsToHeld ? image_.heldPalette_ : nullptr);
    if (ctx_.Cmyk->ChoosesFinalPalette()) reserved += CmykRows::KeptBytes(width, height);
  }
  d.mem->max_memory_to_use = JpegMemoryLimit(MemoryFigures::Current(), reserved);
}

void JpegDecoder::CheckOutputComponents() const {
  const jpeg_decompress_struct& d = ctx_.Decompressor;
  int wanted = 3;
  if (ctx_.Conversion != JpegRowConversion::None)
    wanted = 4;
  else if (d.quantize_colors || d.out_color_space == JCS_GRAYSCALE)
    wanted = 1;
  // Every row is written straight into a bitmap row of `wanted` bytes a pixel: a library that
  // delivered anything else would write past the row, or leave part of it unwritten.  The
  // palette is read from one colour-map row for grey, three for colour.
  const int mapRows = d.out_color_space == JCS_GRAYSCALE ? 1 : 3;
  if (d.output_components != wanted || (d.quantize_colors && d.out_color_components != mapRows))
    throw EJPEG(JERR_CONVERSION_NOTIMPL);
}

void JpegDecoder::ComputeScaledSize(TJPEGImage& image) {
  JpegDecoder decoder(image);
  jpeg_decompress_struct& d = decoder.ctx_.Decompressor;
  d.progress = nullptr;
  decoder.Guarded([&] { jpeg_calc_output_dimensions(&d); });
  image.reducedWidth_ = static_cast<int32_t>(d.output_width);
  image.reducedHeight_ = static_cast<int32_t>(d.output_height);
  image.multiScan_ = jpeg_has_multiple_scans(&d) != 0;
}

gdi::HPALETTE JpegDecoder::PaletteFromColorMap() {
  jpeg_decompress_struct& d = ctx_.Decompressor;
  std::vector<gdi::PaletteEntry> entries;
  if (!d.colormap) return nullptr;
  const int n = std::min(d.actual_number_of_colors, 256);
  entries.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    gdi::PaletteEntry e;
    if (d.out_color_space == JCS_GRAYSCALE) {
      e.red = e.green = e.blue = d.colormap[0][i];
    } else {
      const ColorRows rows = RowsOf(d.out_color_space);
      e.red = d.colormap[rows.red][i];
      e.green = d.colormap[rows.green][i];
      e.blue = d.colormap[rows.blue][i];
    }
    entries.push_back(e);
  }
  return gdi::CreatePalette(std::move(entries));
}

void JpegDecoder::ColorMapFromPalette(const gdi::HPALETTE& palette) {
  const std::vector<gdi::PaletteEntry> entries = gdi::GetPaletteEntries(palette);
  if (entries.empty()) return;
  const auto n = static_cast<JDIMENSION>(std::min<size_t>(entries.size(), 256));
  jpeg_decompress_struct& d = ctx_.Decompressor;
  JSAMPARRAY map = nullptr;
  Guarded([&] { map = (*d.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&d), JPOOL_IMAGE, n, 3); });
  const ColorRows rows = RowsOf(d.out_color_space);
  for (JDIMENSION i = 0; i < n; ++i) {
    map[rows.red][i] = entries[i].red;
    map[rows.green][i] = entries[i].green;
    map[rows.blue][i] = entries[i].blue;
  }
  d.colormap = map;
  d.actual_number_of_colors = static_cast<int>(n);
}

void JpegDecoder::ReadRows(TBitmap& bitmap, bool finalPass) {
  if (ctx_.Cmyk) {
    ReadConvertedRows(bitmap, finalPass);
    return;
  }
  jpeg_decompress_struct& d = ctx_.Decompressor;
  Guarded([&] {
    while (d.output_scanline < d.output_height) {
      const auto y = static_cast<int32_t>(d.output_scanline);
      JSAMPROW row = bitmap.RowToOverwrite(y);
      if (jpeg_read_scanlines(&d, &row, 1) != 1) break;
      bitmap.RowOverwritten(y);
    }
  });
}

void JpegDecoder::ReadConvertedRows(TBitmap& bitmap, bool finalPass) {
  jpeg_decompress_struct& d = ctx_.Decompressor;
  CmykRows& cmyk = *ctx_.Cmyk;
  if (!ctx_.ConversionRow)
    Guarded([&] {
      ctx_.ConversionRow = (*d.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&d), JPOOL_IMAGE,
                                                  d.output_width * 4, 1);
    });
  auto readRow = [&] {
    JDIMENSION got = 0;
    Guarded([&] { got = jpeg_read_scanlines(&d, ctx_.ConversionRow, 1); });
    return got == 1;
  };
  if (finalPass && cmyk.ChoosesFinalPalette()) {
    // Best quality at 8 bits: the whole picture first, then its own colours, as the library
    // does for colour files.
    while (d.output_scanline < d.output_height && readRow()) cmyk.KeepRow(ctx_.ConversionRow[0]);
    bitmap.SetPalette(cmyk.ChoosePalette());
    image_.SetPaletteDirty(true);
    for (size_t y = 0; y < cmyk.KeptRows(); ++y) {
      cmyk.MapKeptRow(y, bitmap.RowToOverwrite(static_cast<int32_t>(y)));
      bitmap.RowOverwritten(static_cast<int32_t>(y));
    }
    return;
  }
  while (d.output_scanline < d.output_height) {
    const auto y = static_cast<int32_t>(d.output_scanline);
    uint8_t* target = bitmap.RowToOverwrite(y);
    if (!readRow()) break;
    cmyk.ConvertRow(ctx_.ConversionRow[0], target, static_cast<size_t>(y));
    bitmap.RowOverwritten(y);
  }
}

int JpegDecoder::ConsumeInput() {
  int reached = 0;
  Guarded([&] { reached = jpeg_consume_input(&ctx_.Decompressor); });
  CheckScanCount(ctx_.Decompressor);
  return reached;
}

void JpegDecoder::RunPassLoop(TBitmap& bitmap, bool buildOwnPalette) {
  jpeg_decompress_struct& d = ctx_.Decompressor;
  // Keeping two-pass quantisation possible makes the library turn ordered dithering into
  // Floyd-Steinberg when it starts; the interim passes are meant to be the cheap kind (error
  // diffusion made each one several times slower).
  d.dither_mode = JDITHER_ORDERED;
  for (int passes = 0;; ++passes) {
    if (ConsumeInput() == JPEG_REACHED_EOI) break;
    if (passes == kMaxInterimPasses) {
      while (ConsumeInput() != JPEG_REACHED_EOI) {
      }
      break;
    }
    Guarded([&] { jpeg_start_output(&d, d.input_scan_number); });
    if (ctx_.Progress.Manager.completed_passes == 0 && d.colormap && bitmap.PixelFormat() == TPixelFormat::Bits8 &&
        buildOwnPalette) {
      bitmap.SetPalette(PaletteFromColorMap());
      image_.SetPaletteDirty(true);
    }
    ReadRows(bitmap, false);
    Guarded([&] { jpeg_finish_output(&d); });
  }
  // The final pass at the requested quality.
  d.dct_method = ctx_.SavedDctMethod;
  d.dither_mode = ctx_.SavedDitherMode;
  // A held palette stays the colour map: the bitmap's palette is a copy of it.
  if (ctx_.SavedTwoPassQuantize && buildOwnPalette) {
    d.two_pass_quantize = TRUE;
    d.colormap = nullptr;
  }
  Guarded([&] { jpeg_start_output(&d, d.input_scan_number); });
}

void JpegDecoder::DecodeRows(TBitmap& bitmap, bool& buildOwnPalette) {
  jpeg_decompress_struct& d = ctx_.Decompressor;
  if (image_.heldPalette_) {
    // At 8 bits a colour output gets the held palette as the library's colour map, and
    // converted four-component rows are mapped to it; a grey output keeps its own levels.
    if (image_.pixelFormat_ == TJPEGPixelFormat::jf8Bit && d.out_color_space == JCS_EXT_BGR) {
      ColorMapFromPalette(image_.heldPalette_);
      bitmap.SetPalette(gdi::CopyPalette(image_.heldPalette_));
      buildOwnPalette = false;
    } else if (ctx_.Conversion == JpegRowConversion::CmykToPalette) {
      buildOwnPalette = false;  // the rows are mapped to it (its copy is the first palette)
    } else if (image_.pixelFormat_ == TJPEGPixelFormat::jf24Bit) {
      image_.heldPalette_.reset();
    }
  }
  PrepareOutput();
  Guarded([&] { jpeg_start_decompress(&d); });
  CheckOutputComponents();
  if (ctx_.Cmyk) {
    if (gdi::HPALETTE first = ctx_.Cmyk->FirstPalette()) {
      bitmap.SetPalette(std::move(first));
      if (buildOwnPalette) image_.SetPaletteDirty(true);
    }
  }
  bitmap.SetWidth(static_cast<int32_t>(d.output_width));
  bitmap.SetHeight(static_cast<int32_t>(d.output_height));
  if (d.buffered_image) RunPassLoop(bitmap, buildOwnPalette);
  if ((!d.buffered_image || ctx_.SavedTwoPassQuantize) && d.colormap && buildOwnPalette) {
    bitmap.SetPalette(PaletteFromColorMap());
    image_.SetPaletteDirty(true);
  }
  ReadRows(bitmap, true);
  Guarded([&] {
    if (d.buffered_image) jpeg_finish_output(&d);
    jpeg_finish_decompress(&d);
  });
}

TBitmap* JpegDecoder::Decode(TJPEGImage& image) {
  if (image.bitmap_) return image.bitmap_.get();
  TraceMark("decode-asked");
  if (TDecodeAhead* ahead = TDecodeAhead::Current())
    if (std::optional<TDecodedAhead> done = ahead->Take(image)) {
      TraceMark("decoded-ahead-taken");
      return Adopt(image, std::move(*done));
    }
  TBitmap* bitmap = DecodeHere(image);
  TraceMark("decoded-here");
  return bitmap;
}

TBitmap* JpegDecoder::Adopt(TJPEGImage& image, TDecodedAhead done) {
  image.bitmap_ = std::make_unique<TBitmap>();
  DecodingScope scope(image.decoding_);
  try {
    image.bitmap_->SetPixelFormat(done.Bitmap->PixelFormat());
    image.ReportProgress(&image, TProgressStage::Starting, 0, false, TRect{}, std::string());
    image.bitmap_ = std::move(done.Bitmap);
    if (done.PaletteBuilt) image.SetPaletteDirty(true);
    image.ReportProgress(&image, TProgressStage::Ending, 100, image.PaletteDirty(), TRect{}, std::string());
    if (image.PaletteDirty()) image.NotifyChanged(&image);
  } catch (const EAbort&) {
    // A receiver cancelled, as it may cancel any decoding.
  }
  return image.bitmap_.get();
}

TBitmap* JpegDecoder::DecodeHere(TJPEGImage& image, const std::atomic<bool>* stop) {
  if (image.bitmap_) return image.bitmap_.get();
  image.bitmap_ = std::make_unique<TBitmap>();
  TBitmap& bitmap = *image.bitmap_;
  DecodingScope scope(image.decoding_);
  bool buildOwnPalette = true;
  JpegDecoder decoder(image);
  decoder.ctx_.Progress.Stop = stop;
  try {
    bitmap.SetPixelFormat(decoder.EightBitOutput() ? TPixelFormat::Bits8 : TPixelFormat::Bits24);
    image.ReportProgress(&image, TProgressStage::Starting, 0, false, TRect{}, std::string());
    std::exception_ptr failure;
    try {
      decoder.DecodeRows(bitmap, buildOwnPalette);
    } catch (...) {
      failure = std::current_exception();
    }
    image.ReportProgress(&image, TProgressStage::Ending, failure ? 0 : 100, image.PaletteDirty(), TRect{},
                         std::string());
    if (image.PaletteDirty()) image.NotifyChanged(&image);
    if (failure) std::rethrow_exception(failure);
  } catch (const EAbort&) {
    // A receiver cancelled: the bitmap stays as far as it was filled.
  }
  return image.bitmap_.get();
}
