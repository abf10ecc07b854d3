#include "jpeg/DecodeAhead.h"

#include <sys/stat.h>

#include <algorithm>

#include "jpeg/JpegDecoder.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/Trace.h"

namespace {

TDecodeAhead* current = nullptr;  // only the GUI thread reads or sets it

int64_t FileSizeOf(const std::string& fileName) {
  struct stat st {};
  if (::stat(fileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<int64_t>(st.st_size);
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
  // Set before the worker starts, read only afterwards.
  std::string FileName;
  TJpegDecodeSettings Settings;
  int64_t ExpectedSize = -1;
  // Under the lock.
  bool Finished = false;
  bool Abandoned = false;  // the GUI thread will not take it: the worker frees what it made
  std::unique_ptr<TJPEGImage> Image;  // the worker's image, its bytes and its decoded store
  bool PaletteBuilt = false;
};

TDecodeAhead::TDecodeAhead() {
  if (current == nullptr) current = this;
}

TDecodeAhead::~TDecodeAhead() {
  if (current == this) current = nullptr;
  if (worker_.joinable()) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job_->Abandoned = true;
    }
    worker_.join();
  }
}

TDecodeAhead* TDecodeAhead::Current() { return current; }

void TDecodeAhead::Start(const std::string& FileName, const TJpegDecodeSettings& Settings) {
  if (job_) return;
  job_ = std::make_unique<Job>();
  job_->FileName = FileName;
  job_->Settings = Settings;
  job_->ExpectedSize = FileSizeOf(FileName);
  if (job_->ExpectedSize <= 0) {
    job_->Finished = true;  // nothing to read: no worker
    return;
  }
  worker_ = std::thread([this] { Run(); });
}

void TDecodeAhead::Run() {
  Job& job = *job_;
  std::unique_ptr<TJPEGImage> image;
  bool decoded = false;
  bool paletteBuilt = false;
  try {
    // An image of the worker's own: nothing is bound to its notifications.
    image = std::make_unique<TJPEGImage>();
    {
      TFileStream stream(job.FileName);
      image->LoadStream(stream);
    }
    job.Settings.ApplyTo(*image);
    if (!(job.Settings.ProgressiveDisplay && image->MultiScan())) {
      image->SetPaletteDirty(false);
      JpegDecoder::DecodeHere(*image);
      TraceMark("worker-decoded");
      decoded = true;
      paletteBuilt = image->PaletteDirty();
    }
  } catch (...) {
    // A file that fails here fails again on the GUI thread, where its error is shown in order.
    decoded = false;
  }
  std::unique_ptr<TJPEGImage> unused;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    job.Finished = true;
    if (decoded && !job.Abandoned) {
      job.Image = std::move(image);
      job.PaletteBuilt = paletteBuilt;
    } else {
      unused = std::move(image);
    }
  }
  finished_.notify_all();
  // `unused` (bytes and store nobody takes) is freed here, on the worker, outside the lock.
}

std::optional<TDecodedAhead> TDecodeAhead::Take(const TJPEGImage& image) {
  if (!job_ || spent_) return std::nullopt;
  spent_ = true;
  Job& job = *job_;
  const TMemoryStream* bytes = image.Data()->Bytes.get();
  const bool candidate = bytes != nullptr && !image.HeldPalette() && TJpegDecodeSettings::Of(image) == job.Settings &&
                         static_cast<int64_t>(bytes->Bytes().size()) == job.ExpectedSize;
  std::unique_ptr<TJPEGImage> done;
  bool paletteBuilt = false;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!candidate) {
      job.Abandoned = true;
      done = std::move(job.Image);  // freed below, outside the lock
    } else {
      // The worker is at work on this very file: waiting costs less than decoding again.
      finished_.wait(lock, [&] { return job.Finished; });
      done = std::move(job.Image);
      paletteBuilt = job.PaletteBuilt;
    }
  }
  if (!candidate || !done) return std::nullopt;
  // The file may have changed between the worker's read and the GUI thread's: only a store
  // decoded from the very bytes the image holds is shown.
  const auto& theirs = done->Data()->Bytes->Bytes();
  const auto& ours = bytes->Bytes();
  if (theirs.size() != ours.size() || !std::equal(theirs.begin(), theirs.end(), ours.begin())) return std::nullopt;
  handedOver_ = true;
  return TDecodedAhead{std::move(done->bitmap_), paletteBuilt};
}
