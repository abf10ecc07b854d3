#include "jpeg/DecodeAhead.h"

#include <sys/stat.h>

#include <algorithm>

#include "jpeg/JpegDecoder.h"
#include "picture/Bitmap.h"
#include "platform/gdi/Dib.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/Trace.h"

namespace {

// Set and cleared by the GUI thread; read by whichever thread frees a JPEG image.
std::atomic<TDecodeAhead*> current{nullptr};

// What tells a rewritten file from the one read: its size and modification time.
struct FileStamp {
  int64_t Size = -1;
  int64_t ModifiedNs = 0;
  bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const std::string& fileName) {
  struct stat st {};
  if (::stat(fileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  return FileStamp{static_cast<int64_t>(st.st_size),
                   static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// The bytes of the store a decoding at the image's settings makes (rows padded to 4 bytes).
uint64_t StoreBytes(TJPEGImage& image) {
  const int bits = image.PixelFormat() == TJPEGPixelFormat::jf8Bit || image.GreyOutput() ? 8 : 24;
  return gdi::DibStride(image.Width(), bits) * static_cast<uint64_t>(std::max(image.Height(), 0));
}

bool SameBytes(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

}  // namespace

TJpegDecodeSettings TJpegDecodeSettings::Of(const TJPEGImage& image) {
  return TJpegDecodeSettings{image.Scale(), image.PixelFormat(), image.GreyOutput(), image.Performance(),
                             image.ProgressiveDisplay()};
}

void TJpegDecodeSettings::ApplyTo(TJPEGImage& image) const {
  image.SetPixelFormat(PixelFormat);
  image.SetScale(Scale);
  image.SetGreyOutput(GreyOutput);
  image.SetPerformance(Performance);
  image.SetProgressiveDisplay(ProgressiveDisplay);
}

struct TDecodeAhead::Job {
  // Set before the worker sees the job, read only afterwards.
  std::string FileName;
  TJpegDecodeSettings Settings;
  FileStamp Stamp;
  std::atomic<bool> Stop{false};  // the GUI thread no longer wants it
  // Under the lock.
  bool Begun = false;      // the worker has taken it up
  bool BytesRead = false;  // Image holds the file's bytes, which nobody changes any more
  bool Finished = false;
  bool Decoded = false;
  bool PaletteBuilt = false;
  bool Abandoned = false;  // the GUI thread will not take it: the worker frees what it made
  WorkerImage Image{nullptr, Release{nullptr}};
};

void TDecodeAhead::Release::operator()(TJPEGImage* image) const {
  delete image;
  if (image && held) --*held;
}

TDecodeAhead::TDecodeAhead() {
  TDecodeAhead* none = nullptr;
  current.compare_exchange_strong(none, this);
}

TDecodeAhead::~TDecodeAhead() {
  TDecodeAhead* self = this;
  current.compare_exchange_strong(self, nullptr);
  Drop();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
}

TDecodeAhead* TDecodeAhead::Current() { return current.load(); }

void TDecodeAhead::Dispose(std::unique_ptr<TBitmap> bitmap) {
  TDecodeAhead* ahead = current.load();
  if (!bitmap || !ahead || std::this_thread::get_id() != ahead->gui_) return;
  const uint64_t pixels = static_cast<uint64_t>(std::max(bitmap->Width(), 0)) * std::max(bitmap->Height(), 0);
  if (pixels * 3 < (uint64_t{8} << 20)) return;  // small: freed at once
  {
    std::lock_guard<std::mutex> lock(ahead->mutex_);
    ahead->stores_.push_back(std::move(bitmap));
  }
  ahead->EnsureWorker();
  ahead->wake_.notify_all();
}

void TDecodeAhead::EnsureWorker() {
  if (!worker_.joinable()) worker_ = std::thread([this] { Work(); });
}

bool TDecodeAhead::Holds(const std::string& FileName, const TJpegDecodeSettings& Settings) const {
  return job_ && job_->FileName == FileName && job_->Settings == Settings && StampOf(FileName) == job_->Stamp;
}

void TDecodeAhead::Start(const std::string& FileName, const TJpegDecodeSettings& Settings) {
  if (Holds(FileName, Settings)) return;
  Drop();
  const FileStamp stamp = StampOf(FileName);
  if (stamp.Size <= 0) return;  // nothing to read
  auto job = std::make_shared<Job>();
  job->FileName = FileName;
  job->Settings = Settings;
  job->Stamp = stamp;
  job_ = job;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    next_ = std::move(job);  // one that the worker had not begun is simply forgotten
  }
  EnsureWorker();
  wake_.notify_all();
}

void TDecodeAhead::Drop() {
  if (!job_) return;
  Abandon(*job_);
  job_.reset();
}

void TDecodeAhead::Abandon(Job& job) {
  job.Stop = true;
  WorkerImage finished{nullptr, Release{nullptr}};
  {
    std::lock_guard<std::mutex> lock(mutex_);
    job.Abandoned = true;
    // A job still at work is freed by the worker when it stops.
    if (job.Finished) finished = std::move(job.Image);
  }
  Discard(std::move(finished));
}

bool TDecodeAhead::Begun(Job& job) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Not begun while the worker is still busy with the file before: decoding here costs no
  // more than waiting for that to stop and this one to be read and decoded.  An idle worker
  // is about to take it up.
  if (!job.Begun && busy_ && next_.get() == &job) {
    next_.reset();
    return false;
  }
  return true;
}

void TDecodeAhead::Discard(WorkerImage image) {
  if (!image) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    trash_.push_back(std::move(image));
  }
  wake_.notify_all();
}

void TDecodeAhead::WaitIdle() {
  std::unique_lock<std::mutex> lock(mutex_);
  progress_.wait(lock, [&] { return !busy_ && !next_ && trash_.empty() && stores_.empty(); });
}

void TDecodeAhead::Work() {
  for (;;) {
    std::shared_ptr<Job> job;
    std::vector<WorkerImage> trash;
    std::vector<std::unique_ptr<TBitmap>> stores;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [&] { return quit_ || next_ || !trash_.empty() || !stores_.empty(); });
      if (quit_ && !next_ && trash_.empty() && stores_.empty()) return;
      trash.swap(trash_);
      stores.swap(stores_);
      job = std::move(next_);
      if (job) job->Begun = true;
      busy_ = true;
    }
    trash.clear();  // freed here, off the GUI thread
    disposed_ += static_cast<int>(stores.size());
    stores.clear();
    if (job) Run(*job);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      busy_ = false;
    }
    progress_.notify_all();
  }
}

void TDecodeAhead::Run(Job& job) {
  WorkerImage image{nullptr, Release{&held_}};
  bool wanted = false;  // a decoding ahead that may be shown
  if (!job.Stop) {
    try {
      // An image of the worker's own: nothing is bound to its notifications.
      image.reset(new TJPEGImage);
      ++held_;
      TFileStream stream(job.FileName);
      image->LoadStream(stream);
      job.Settings.ApplyTo(*image);
      const bool watched = job.Settings.ProgressiveDisplay && image->MultiScan();
      wanted = !watched && StoreBytes(*image) <= kMaxStoreBytes;
    } catch (...) {
      // A file that fails here fails again on the GUI thread, where its error is shown in order.
      image.reset();
    }
  }
  TJPEGImage* working = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A file not decoded ahead keeps none of its bytes: the decoding on show reads its own.
    if (image && wanted && !job.Abandoned) {
      job.Image = std::move(image);
      job.BytesRead = true;
      working = job.Image.get();
    } else {
      job.Finished = true;
    }
  }
  progress_.notify_all();
  image.reset();  // bytes nobody takes
  if (!working) return;

  // From here the picture belongs to the job; the GUI thread only reads its bytes.
  bool decoded = false, paletteBuilt = false;
  try {
    if (!job.Stop) {
      working->SetPaletteDirty(false);
      JpegDecoder::DecodeHere(*working, &job.Stop);
      decoded = !job.Stop;
      paletteBuilt = working->PaletteDirty();
      if (decoded) TraceMark("worker-decoded");
    }
  } catch (...) {
    decoded = false;
  }
  // A store that will not be shown is not kept while the bytes wait to be compared.
  if (!decoded) working->bitmap_.reset();
  WorkerImage unused{nullptr, Release{&held_}};
  {
    std::lock_guard<std::mutex> lock(mutex_);
    job.Finished = true;
    job.Decoded = decoded;
    job.PaletteBuilt = paletteBuilt;
    if (job.Abandoned) unused = std::move(job.Image);
  }
  progress_.notify_all();
  // `unused` (bytes and store nobody takes) is freed here, on the worker, outside the lock.
}

std::optional<TDecodedAhead> TDecodeAhead::Take(const TJPEGImage& image) {
  if (!job_) return std::nullopt;
  const std::shared_ptr<Job> job = std::move(job_);  // one decoding only, whatever happens
  const TMemoryStream* bytes = image.Data()->Bytes.get();
  const bool candidate = bytes != nullptr && !image.HeldPalette() && TJpegDecodeSettings::Of(image) == job->Settings &&
                         static_cast<int64_t>(bytes->Bytes().size()) == job->Stamp.Size;
  if (!candidate || !Begun(*job)) {
    Abandon(*job);
    return std::nullopt;
  }
  // The file may have changed between the worker's read and the GUI thread's, and two files
  // may have one size: only a store decoded from the very bytes the image holds is shown.
  // The bytes are compared as soon as the worker has them, before any wait for its decoding.
  const std::vector<uint8_t>* theirs = nullptr;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    progress_.wait(lock, [&] { return job->BytesRead || job->Finished; });
    if (job->Image) theirs = &job->Image->Data()->Bytes->Bytes();
  }
  if (!theirs || !SameBytes(*theirs, bytes->Bytes())) {
    Abandon(*job);
    return std::nullopt;
  }
  TraceMark("bytes-compared");
  // The worker is at work on this very file: waiting costs less than decoding again.
  WorkerImage done{nullptr, Release{nullptr}};
  bool paletteBuilt = false;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    progress_.wait(lock, [&] { return job->Finished; });
    if (job->Decoded) {
      done = std::move(job->Image);
      paletteBuilt = job->PaletteBuilt;
    }
  }
  if (!done) {
    Abandon(*job);
    return std::nullopt;
  }
  ++handOvers_;
  TDecodedAhead handed{std::move(done->bitmap_), paletteBuilt};
  Discard(std::move(done));  // the worker's copy of the bytes
  return handed;
}
