/*
 * Writes JPEG files in memory with libjpeg's compressor: from generated ramps (Samples, then
 * RunFrame, then Run), from caller RGB stored as YCbCr or as inverted ink, or by transcoding an
 * existing file's coefficients into a new scan script. Library errors longjmp back to the setjmp
 * at the top of Compress or Transcode, which then return false. Run and Reencode own the structs
 * and the output buffer, so they destroy and free them whatever the outcome; an empty vector means
 * the library refused. WalkMarkers steps through a finished file's marker segments so its bytes
 * can be repeated, patched or counted afterwards.
 */
#include "tools/hostile-jpeg/JpegWriter.h"

#include <algorithm>
#include <csetjmp>
#include <cstdlib>

namespace hostile {

namespace {

// mgr must stay the first member: cinfo->err points at it, and LeaveWriter casts that pointer back
// to the whole struct to reach jump.
struct WriterError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};
// error_exit must not return to the library; this jumps to the setjmp in Compress or Transcode
// with 1, so setjmp answers nonzero and they return false.
void LeaveWriter(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<WriterError*>(cinfo->err)->jump, 1); }
// Replaces libjpeg's default emit_message, which writes warnings and traces to stderr, so they are
// dropped instead.
void Silent(j_common_ptr, int) {}

// The scan script of a sequential file whose components do not fit in one scan: one scan each.
std::vector<jpeg_scan_info> OneScanPerComponent(int components) {
  std::vector<jpeg_scan_info> scans;
  for (int c = 0; c < components; ++c) {
    jpeg_scan_info s{};
    s.comps_in_scan = 1;
    s.component_index[0] = c;
    s.Ss = 0;
    // Ss 0 to Se 63 with Ah and Al left 0 is the whole spectrum at full precision, so each scan is
    // sequential; ten components give ten scans.
    s.Se = DCTSIZE2 - 1;
    scans.push_back(s);
  }
  return scans;
}

// What the compressor is given: samples of `components` bytes a pixel, in `in`, written as `stored`.
struct Source {
  // A reference: the vector it names must outlive the Run call, which is why RunFrame keeps its
  // samples in a local.
  const std::vector<uint8_t>& samples;
  int width, height, components;
  J_COLOR_SPACE in, stored;
  bool progressive;
  int quality;
};

// Everything touched after setjmp lives in the caller's frame.
bool Compress(const Source& s, const std::vector<jpeg_scan_info>* scans, jpeg_compress_struct& c, WriterError& err,
              unsigned char*& buffer, unsigned long& size) {
  // Locals changed after setjmp are indeterminate after longjmp unless volatile; keeping the
  // structs and buffer in the caller lets it destroy and free them after a failure.
  if (setjmp(err.jump)) return false;
  jpeg_create_compress(&c);
  // With buffer null and size 0, jpeg_mem_dest allocates the output itself with malloc, and the
  // callers release it with std::free.
  jpeg_mem_dest(&c, &buffer, &size);
  c.image_width = static_cast<JDIMENSION>(s.width);
  c.image_height = static_cast<JDIMENSION>(s.height);
  c.input_components = s.components;
  c.in_color_space = s.in;
  // Defaults are derived from in_color_space, so it is set first; jpeg_set_colorspace then changes
  // only the stored space, for example RGB in and YCbCr stored, or CMYK in and YCCK stored.
  jpeg_set_defaults(&c);
  if (s.stored != s.in) jpeg_set_colorspace(&c, s.stored);
  jpeg_set_quality(&c, s.quality, TRUE);
  if (scans) {
    // The library keeps this pointer, so the script vector must stay alive until
    // jpeg_finish_compress.
    c.scan_info = scans->data();
    c.num_scans = static_cast<int>(scans->size());
  } else if (s.progressive) {
    jpeg_simple_progression(&c);
  }
  jpeg_start_compress(&c, TRUE);
  // Samples are packed rows of width times components bytes: at 160 wide with 2 components, row y
  // starts at byte 320 times y.
  const size_t stride = static_cast<size_t>(s.width) * static_cast<size_t>(s.components);
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = const_cast<JSAMPLE*>(s.samples.data() + stride * c.next_scanline);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  return true;
}

// Run, for the library's default single scan, which cannot hold more than MAX_COMPS_IN_SCAN
// components.
std::vector<uint8_t> Run(const Source& s, const std::vector<jpeg_scan_info>* scans) {
  std::vector<jpeg_scan_info> sequential;
  if (!scans && !s.progressive && s.components > MAX_COMPS_IN_SCAN) {
    sequential = OneScanPerComponent(s.components);
    scans = &sequential;
  }
  WriterError err;
  jpeg_compress_struct c{};
  // The error manager is installed before jpeg_create_compress, so a failure from the first call
  // onward can already jump.
  c.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = LeaveWriter;
  err.mgr.emit_message = Silent;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  const bool ok = Compress(s, scans, c, err, buffer, size);
  jpeg_destroy_compress(&c);
  std::vector<uint8_t> out;
  // After a failure buffer may hold part of a file; that part is freed without being returned.
  if (ok && buffer) out.assign(buffer, buffer + size);
  std::free(buffer);
  return out;
}

std::vector<uint8_t> RunFrame(const Frame& f, const std::vector<jpeg_scan_info>* scans) {
  const std::vector<uint8_t> samples = Samples(f);
  return Run({samples, f.width, f.height, f.components, JCS_UNKNOWN, JCS_UNKNOWN, f.progressive, f.quality}, scans);
}

bool Transcode(const std::vector<uint8_t>& file, const std::vector<jpeg_scan_info>* scans, jpeg_decompress_struct& d,
               jpeg_compress_struct& c, WriterError& err, unsigned char*& buffer, unsigned long& size) {
  if (setjmp(err.jump)) return false;
  jpeg_create_decompress(&d);
  jpeg_create_compress(&c);
  jpeg_mem_src(&d, file.data(), static_cast<unsigned long>(file.size()));
  jpeg_read_header(&d, TRUE);
  // The coefficient arrays belong to the decompressor, which is why it is finished only after
  // jpeg_finish_compress has written them out.
  jvirt_barray_ptr* coefficients = jpeg_read_coefficients(&d);
  jpeg_mem_dest(&c, &buffer, &size);
  jpeg_copy_critical_parameters(&d, &c);
  if (scans) {
    c.scan_info = scans->data();
    c.num_scans = static_cast<int>(scans->size());
  } else {
    // Without a script the output is still progressive, using the library's simple progression.
    jpeg_simple_progression(&c);
  }
  jpeg_write_coefficients(&c, coefficients);
  jpeg_finish_compress(&c);
  jpeg_finish_decompress(&d);
  return true;
}

// Marker segments and entropy-coded data of a file: calls visit(marker, start) for every
// marker, start being the offset of its 0xFF; answers the offset of the end-of-image marker
// (or the size when there is none).
template <class Visit>
size_t WalkMarkers(const std::vector<uint8_t>& b, Visit visit) {
  // Starts at 2, past the start-of-image marker.
  size_t i = 2;
  while (i + 1 < b.size()) {
    // Fill bytes (FF FF) and stuffed zeros (FF 00) are not markers; the walk moves one byte at a
    // time.
    if (b[i] != 0xFF || b[i + 1] == 0xFF || b[i + 1] == 0x00) {
      ++i;
      continue;
    }
    const uint8_t marker = b[i + 1];
    if (marker == 0xD9) return i;
    visit(marker, i);
    // Restart markers carry no length field.
    if (marker >= 0xD0 && marker <= 0xD7) {
      i += 2;
      continue;
    }
    if (i + 3 >= b.size()) break;
    // The length counts its own two bytes but not the marker's: a length of 12 at i puts the next
    // segment at i plus 14.
    i += 2 + ((size_t{b[i + 2]} << 8) | b[i + 3]);
    if (marker == 0xDA) {
      // Entropy-coded data runs to the next marker that is neither stuffing nor a restart.
      while (i + 1 < b.size() && !(b[i] == 0xFF && b[i + 1] != 0x00 && b[i + 1] != 0xFF &&
                                   (b[i + 1] < 0xD0 || b[i + 1] > 0xD7)))
        ++i;
    }
  }
  return b.size();
}

}  // namespace

std::vector<uint8_t> Samples(const Frame& f) {
  std::vector<uint8_t> out(static_cast<size_t>(f.width) * f.height * f.components);
  size_t at = 0;
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x)
      for (int c = 0; c < f.components; ++c) {
        // A ramp from 0 at the left to 255 at the right: 160 wide, x 80 gives 80 times 255 divided
        // by 159, that is 128.
        const int u = f.width > 1 ? x * 255 / (f.width - 1) : 0;
        const int v = f.height > 1 ? y * 255 / (f.height - 1) : 0;
        int s = 0;
        switch (c % 3) {
          case 0: s = u; break;
          case 1: s = v; break;
          default: s = (u + 255 - v) / 2; break;
        }
        // Components sharing a ramp (c, c plus 3) are offset by 37 each, so component 3 is ramp u
        // plus 111, wrapping past 255.
        s = (s + c * 37) % 256;
        // In flat mode, component c is 40 plus 20 times c, at most 220 for the tenth.
        out[at++] = static_cast<uint8_t>(f.flat ? 40 + c * 20 : s);
      }
  return out;
}

std::vector<uint8_t> Encode(const Frame& frame) { return RunFrame(frame, nullptr); }

std::vector<uint8_t> Encode(const Frame& frame, const std::vector<jpeg_scan_info>& scans) {
  return RunFrame(frame, &scans);
}

std::vector<uint8_t> EncodeColour(const std::vector<uint8_t>& rgb, int width, int height, bool progressive) {
  return Run({rgb, width, height, 3, JCS_RGB, JCS_YCbCr, progressive, 92}, nullptr);
}

std::vector<uint8_t> EncodeInk(const std::vector<uint8_t>& rgb, int width, int height, bool ycck, bool progressive) {
  std::vector<uint8_t> ink;
  ink.reserve(rgb.size() / 3 * 4);
  // A trailing partial pixel of one or two bytes is ignored.
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
    // Stored inverted, as Adobe's files have it: the black plate is the brightest channel,
    // the others what is left of each under it.
    const unsigned k = std::max({rgb[i], rgb[i + 1], rgb[i + 2]});
    // Each channel is scaled by the brightest one, rounded: (100, 200, 50) gives 128, 255, 64 with
    // black 200; a black pixel is all zeros.
    for (int c = 0; c < 3; ++c) ink.push_back(static_cast<uint8_t>(k ? (rgb[i + c] * 255u + k / 2) / k : 0));
    ink.push_back(static_cast<uint8_t>(k));
  }
  return Run({ink, width, height, 4, JCS_CMYK, ycck ? JCS_YCCK : JCS_CMYK, progressive, 92}, nullptr);
}

std::vector<uint8_t> Reencode(const std::vector<uint8_t>& file, const std::vector<jpeg_scan_info>* scans) {
  WriterError err;
  jpeg_decompress_struct d{};
  jpeg_compress_struct c{};
  // Both structs share one error manager, so a failure in either one jumps to Transcode's setjmp.
  d.err = c.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = LeaveWriter;
  err.mgr.emit_message = Silent;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  const bool ok = Transcode(file, scans, d, c, err, buffer, size);
  jpeg_destroy_compress(&c);
  jpeg_destroy_decompress(&d);
  std::vector<uint8_t> out;
  if (ok && buffer) out.assign(buffer, buffer + size);
  std::free(buffer);
  return out;
}

std::vector<jpeg_scan_info> FinestProgression(int components, size_t count) {
  constexpr int kCoarsest = 10;  // the largest point transform the compressor takes at 8 bits
  std::vector<jpeg_scan_info> scans;
  // Se equal to Ss puts a single coefficient in each scan.
  auto add = [&](int comps, int first, int Ss, int Ah, int Al) {
    jpeg_scan_info s{};
    s.comps_in_scan = comps;
    for (int i = 0; i < comps; ++i) s.component_index[i] = first + i;
    s.Ss = Ss;
    s.Se = Ss;
    s.Ah = Ah;
    s.Al = Al;
    scans.push_back(s);
  };
  // DC whole, all components in one scan where they fit, else in groups: a DC scan costs a
  // bit a block even for a flat picture, where an AC scan is a few end-of-band runs.
  for (int first = 0; first < components; first += MAX_COMPS_IN_SCAN)
    add(std::min(MAX_COMPS_IN_SCAN, components - first), first, 0, 0, 0);
  for (int k = 1; k < DCTSIZE2; ++k)
    for (int c = 0; c < components; ++c) {
      add(1, c, k, 0, kCoarsest);
      // Each coefficient of each component takes 11 scans, one at Al 10 and ten refinements; three
      // components give 1 DC scan plus 63 times 3 times 11, that is 2080.
      for (int bit = kCoarsest; bit > 0; --bit) add(1, c, k, bit, bit - 1);
    }
  const size_t dcFirst = static_cast<size_t>((components + MAX_COMPS_IN_SCAN - 1) / MAX_COMPS_IN_SCAN);
  // A count larger than the script keeps all of it; a smaller one never drops below the DC scans:
  // ten components with MAX_COMPS_IN_SCAN of 4 keep 3.
  scans.resize(std::max(std::min(count, scans.size()), dcFirst));
  return scans;
}

std::vector<uint8_t> RepeatLastScan(const std::vector<uint8_t>& file, size_t times) {
  size_t lastScan = 0;
  const size_t eoi = WalkMarkers(file, [&](uint8_t marker, size_t at) {
    if (marker == 0xDA) lastScan = at;
  });
  // An offset of 0 means no scan was found, because the walk starts at 2; without an end-of-image
  // marker the file comes back unchanged.
  if (lastScan == 0 || eoi >= file.size()) return file;
  const auto from = file.begin() + static_cast<std::ptrdiff_t>(lastScan);
  const auto to = file.begin() + static_cast<std::ptrdiff_t>(eoi);
  std::vector<uint8_t> out(file.begin(), to);
  // The file keeps its own copy and gains times more, so a three-scan file repeated 1997 times
  // counts 2000 scans.
  for (size_t i = 0; i < times; ++i) out.insert(out.end(), from, to);
  out.insert(out.end(), to, file.end());
  return out;
}

std::vector<uint8_t> WithFrameSize(std::vector<uint8_t> file, uint16_t width, uint16_t height) {
  size_t frame = 0;
  WalkMarkers(file, [&](uint8_t marker, size_t at) {
    // Start-of-frame markers C0 to CF, except C4, C8 and CC; only the first one is kept.
    if (!frame && marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) frame = at;
  });
  // FF Cn, length (2), precision (1), height (2), width (2), big-endian.
  if (frame == 0 || frame + 9 > file.size()) return file;
  file[frame + 5] = static_cast<uint8_t>(height >> 8);
  file[frame + 6] = static_cast<uint8_t>(height);
  file[frame + 7] = static_cast<uint8_t>(width >> 8);
  file[frame + 8] = static_cast<uint8_t>(width);
  return file;
}

size_t CountScans(const std::vector<uint8_t>& file) {
  size_t scans = 0;
  WalkMarkers(file, [&](uint8_t marker, size_t) {
    // The walker skips entropy-coded data, so only real start-of-scan markers are counted.
    if (marker == 0xDA) ++scans;
  });
  return scans;
}

}  // namespace hostile
