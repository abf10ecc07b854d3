#pragma once
// Decoding a JPEG file ahead, on a worker thread, while the GUI thread does something else
// (at start-up: builds the window).  The worker reads the file into a JPEG image of its own,
// with no receiver bound to its change or progress notifications, and decodes it with its own
// decompressor into its own pixel store; it touches nothing the GUI thread can see.  The
// finished store is handed over under a lock, to the GUI thread's decoding of the same bytes at
// the same settings, which then sends its reports as a decoding that finished at once does.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "jpeg/JPEGImage.h"

// The settings a decoding depends on.
struct TJpegDecodeSettings {
  TJPEGScale Scale = TJPEGScale::jsFullSize;
  TJPEGPixelFormat PixelFormat = TJPEGPixelFormat::jf24Bit;
  bool GreyOutput = false;
  TJPEGPerformance Performance = TJPEGPerformance::jpBestQuality;
  bool ProgressiveDisplay = false;

  static TJpegDecodeSettings Of(const TJPEGImage& image);
  // Gives them to the image (through its setters, so its own rules apply).
  void ApplyTo(TJPEGImage& image) const;
  bool operator==(const TJpegDecodeSettings&) const = default;
};

// A store decoded ahead, as handed over.
struct TDecodedAhead {
  std::unique_ptr<TBitmap> Bitmap;
  bool PaletteBuilt = false;  // the decoding chose the bitmap's palette (8-bit output)
};

class TDecodeAhead {
 public:
  // Registers itself as the one the JPEG decoder asks, for as long as it lives.
  TDecodeAhead();
  // Waits for the worker to finish.
  ~TDecodeAhead();
  TDecodeAhead(const TDecodeAhead&) = delete;
  TDecodeAhead& operator=(const TDecodeAhead&) = delete;

  // The one registered, or none.
  static TDecodeAhead* Current();

  // Starts reading and decoding the file on the worker at those settings.  A file shown pass
  // by pass (ProgressiveDisplay set and the file multi-scan) is left to the GUI thread, where
  // the user watches it.  Once per object.
  void Start(const std::string& FileName, const TJpegDecodeSettings& Settings);

  // On the GUI thread, when a decoding of the image is about to begin: the store the worker
  // decoded from these very bytes at the image's settings, waiting for the worker when it is
  // still at work on a file of that size at those settings; none otherwise (and then the
  // image decodes as it always did).  The first call spends the work either way: a file is
  // decoded ahead for one decoding.
  std::optional<TDecodedAhead> Take(const TJPEGImage& image);

  // Whether a store was handed over (for the tests and the benchmark's trace).
  bool HandedOver() const { return handedOver_; }

 private:
  struct Job;
  void Run();  // on the worker

  std::unique_ptr<Job> job_;
  std::mutex mutex_;
  std::condition_variable finished_;
  std::thread worker_;
  bool spent_ = false;
  bool handedOver_ = false;
};
