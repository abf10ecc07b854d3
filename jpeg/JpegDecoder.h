#pragma once
// Decoding a JPEG image's bytes into its bitmap with the image's settings: the decompressor
// set up from the settings, the output size at a reduced scale, the row loop straight into
// the bitmap's pixel store, the pass-by-pass display of multi-scan files, and the reports.

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>

#include <jpeglib.h>

#include "jpeg/CmykRows.h"
#include "jpeg/JPEGData.h"
#include "jpeg/JpegErrors.h"
#include "jpeg/JpegProgress.h"
#include "jpeg/ScanLimit.h"
#include "platform/gdi/Palette.h"

class TBitmap;
class TJPEGImage;
struct TDecodedAhead;

struct DecoderContext {
  JpegErrorState ErrorManager;
  ProgressRecord Progress{};
  J_DCT_METHOD SavedDctMethod = JDCT_ISLOW;
  boolean SavedTwoPassQuantize = FALSE;
  J_DITHER_MODE SavedDitherMode = JDITHER_NONE;
  jpeg_decompress_struct Decompressor{};
  // Files whose output has four components (CMYK, YCCK) are converted by the program.
  JpegRowConversion Conversion = JpegRowConversion::None;
  JSAMPARRAY ConversionRow = nullptr;  // from the image pool, for converted rows
  std::unique_ptr<CmykRows> Cmyk;
};

// Pass-by-pass display shows at most this many interim passes; the later scans of a file that
// has more are read without a pass of their own.  Encoders write about ten scans; past twenty
// a pass hardly changes what is on screen, and each costs a full pass over the picture.
inline constexpr int kMaxInterimPasses = 20;

// One decompressor for one image's bytes and settings, header read; released at the end of
// its scope, on every path.
class JpegDecoder {
 public:
  // InitDecoder: raises EJPEG when the header is rejected or the input is empty.
  explicit JpegDecoder(TJPEGImage& image);
  ~JpegDecoder();  // ReleaseDecoder
  JpegDecoder(const JpegDecoder&) = delete;
  JpegDecoder& operator=(const JpegDecoder&) = delete;

  // ReducedWidth, ReducedHeight and MultiScan of the image from its header.
  static void ComputeScaledSize(TJPEGImage& image);
  // The image's bitmap, decoding it when there is none: takes the store decoded ahead from
  // these bytes at these settings when there is one.
  static TBitmap* Decode(TJPEGImage& image);
  // The image's bitmap, decoding it here when there is none.  A decoding ahead passes the
  // flag that stops it (the bitmap then stays as far as it was filled).
  static TBitmap* DecodeHere(TJPEGImage& image, const std::atomic<bool>* stop = nullptr);

  jpeg_decompress_struct& Decompressor() { return ctx_.Decompressor; }
  DecoderContext& Context() { return ctx_; }

  // A palette of the library's colour map.
  gdi::HPALETTE PaletteFromColorMap();
  // Hands the palette's entries to the library as its colour map.
  void ColorMapFromPalette(const gdi::HPALETTE& palette);

 private:
  // A store decoded ahead becomes the image's bitmap, with the reports of a decoding that
  // finished at once: starting, then ending, then the change when the palette changed.
  static TBitmap* Adopt(TJPEGImage& image, TDecodedAhead done);
  void Release();
  void SetParameters();
  bool EightBitOutput() const;
  // Before the library starts: the conversion of four-component rows, and the library's
  // memory: what the machine can give, less the bitmap and what the conversion keeps.
  void PrepareOutput();
  // Refuses an output whose pixels are not the size the rows are made for.
  void CheckOutputComponents() const;
  void DecodeRows(TBitmap& bitmap, bool& buildOwnPalette);
  void RunPassLoop(TBitmap& bitmap, bool buildOwnPalette);
  // jpeg_consume_input, refusing a file once it has begun a scan past the limit.
  int ConsumeInput();
  // One output pass into the bitmap; the final one may choose the palette of converted rows.
  void ReadRows(TBitmap& bitmap, bool finalPass);
  void ReadConvertedRows(TBitmap& bitmap, bool finalPass);
  template <class F>
  void Guarded(F&& f) {
    JpegGuarded(ctx_.ErrorManager, f);
  }

  TJPEGImage& image_;
  TSharedRef<TJPEGData> data_;  // the bytes stay alive while the library reads them
  DecoderContext ctx_;
};
