#pragma once
// Decoding a JPEG file ahead, on a worker thread, while the GUI thread does something else:
// at start-up it builds the window; later the user looks at one picture while the next one in
// the direction of travel is decoded.  The worker reads the file into a JPEG image of its own,
// with no receiver bound to its change or progress notifications, and decodes it with its own
// decompressor into its own pixel store; it touches nothing the GUI thread can see.  The
// finished store is handed over under a lock, to the GUI thread's decoding of the same bytes at
// the same settings, which then sends its reports as a decoding that finished at once does.
//
// One file at a time: asking for another drops the one at hand (the worker stops at its next
// progress step) and everything dropped is freed on the worker, never on the GUI thread.
//
// Memory budget: besides the picture on show, at most one picture ahead, whose pixel store may
// take at most kMaxStoreBytes (256 MiB, about 85 megapixels at 24 bits), plus its file's bytes
// and, while it decodes, the library's working memory.  A file whose store would be larger is
// read but not decoded ahead (its bytes are dropped at once).

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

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
  // The largest pixel store decoded ahead.
  static constexpr uint64_t kMaxStoreBytes = uint64_t{256} << 20;

  // Registers itself as the one the JPEG decoder asks, for as long as it lives.
  TDecodeAhead();
  // Stops the worker; what it holds is freed.
  ~TDecodeAhead();
  TDecodeAhead(const TDecodeAhead&) = delete;
  TDecodeAhead& operator=(const TDecodeAhead&) = delete;

  // The one registered, or none.
  static TDecodeAhead* Current();

  // A large decoded store that nobody will show again: on the registered object's GUI thread
  // the worker frees it (giving tens of megabytes back to the system takes milliseconds, in
  // the middle of a step to the next picture); anywhere else it is freed here.
  static void Dispose(std::unique_ptr<TBitmap> bitmap);

  // Starts reading and decoding the file on the worker at those settings, in place of the
  // file at hand; nothing when that is this very file, unchanged, at these settings.  A file
  // shown pass by pass (ProgressiveDisplay set and the file multi-scan) is left to the GUI
  // thread, where the user watches it.
  void Start(const std::string& FileName, const TJpegDecodeSettings& Settings);
  // Whether the file at hand is this one, at these settings, with the size and modification
  // time it had when it was asked for.
  bool Holds(const std::string& FileName, const TJpegDecodeSettings& Settings) const;
  // Drops the file at hand: nothing of it is kept (the worker frees it).
  void Drop();

  // On the GUI thread, when a decoding of the image is about to begin: the store the worker
  // decoded from these very bytes at the image's settings, waiting for the worker when it is
  // at work on these bytes (not when it has yet to begin); none otherwise (and then the image decodes as it always did).
  // The call spends the file at hand either way: a file is decoded ahead for one decoding.
  std::optional<TDecodedAhead> Take(const TJPEGImage& image);

  // Whether a store was ever handed over, and how many (for the tests and the benchmark).
  bool HandedOver() const { return handOvers_ > 0; }
  int HandOvers() const { return handOvers_; }
  // The worker's pictures (bytes, stores) alive now, handed-over stores aside.
  int PicturesHeld() const { return held_.load(); }
  // How many stores given to Dispose the worker has freed.
  int StoresDisposed() const { return disposed_.load(); }
  // Waits until the worker has nothing left to do or to free (for the tests).
  void WaitIdle();

 private:
  struct Job;
  struct Release {
    std::atomic<int>* held;
    void operator()(TJPEGImage* image) const;
  };
  using WorkerImage = std::unique_ptr<TJPEGImage, Release>;

  void Work();             // the worker's loop
  void Run(Job& job);      // on the worker
  void Abandon(Job& job);  // on the GUI thread
  bool Begun(Job& job);    // false: queued behind another and taken back
  void Discard(WorkerImage image);
  void EnsureWorker();

  std::shared_ptr<Job> job_;  // the file at hand (GUI thread only)
  mutable std::mutex mutex_;
  std::condition_variable wake_;      // the worker has something to do
  std::condition_variable progress_;  // a job read its file or finished; the worker went idle
  // Under the lock.
  std::shared_ptr<Job> next_;
  std::vector<WorkerImage> trash_;
  std::vector<std::unique_ptr<TBitmap>> stores_;  // shown once, freed by the worker
  bool busy_ = false;
  bool quit_ = false;

  const std::thread::id gui_ = std::this_thread::get_id();
  std::atomic<int> held_{0};
  std::atomic<int> disposed_{0};
  int handOvers_ = 0;
  std::thread worker_;
};
