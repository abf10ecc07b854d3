#pragma once
// JPEG files that the viewer must survive, written by libjpeg's own compressor in memory:
// every component count the library accepts (1 to 10), baseline or progressive, progressive
// files of as many scans as the format allows, and files whose last scan is repeated.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace hostile {

struct Frame {
  int components = 3;  // 1 to 10; 3 is read as YCbCr and 4 as CMYK, the others have no colour space
  int width = 64;
  int height = 48;
  bool progressive = false;
  int quality = 90;
  // Every sample of a component one value: the scans then hold nothing but end-of-band runs,
  // so a file of thousands of scans stays small.
  bool flat = false;
};

// The picture: smooth ramps, a different one for each component (or flat values).
std::vector<uint8_t> Samples(const Frame& frame);

// Encodes with the library's own choices (its simple progression when progressive).  Answers
// nothing when the library refuses.
std::vector<uint8_t> Encode(const Frame& frame);
// Encodes progressively with the given scan script.
std::vector<uint8_t> Encode(const Frame& frame, const std::vector<jpeg_scan_info>& scans);

// A picture given as red, green, blue rows written as an ordinary colour file (YCbCr).
std::vector<uint8_t> EncodeColour(const std::vector<uint8_t>& rgb, int width, int height, bool progressive);

// The same picture written as a four-component file, CMYK or YCCK, as
// Adobe's programs write them (inverted: 255 is no ink).
std::vector<uint8_t> EncodeInk(const std::vector<uint8_t>& rgb, int width, int height, bool ycck, bool progressive);

// The same coefficients written again, losslessly, as a progressive file: with the given scan
// script, or the library's simple progression when there is none.  Answers nothing when the
// library refuses.
std::vector<uint8_t> Reencode(const std::vector<uint8_t>& file, const std::vector<jpeg_scan_info>* scans);

// A valid progression of about as many scans as the compressor allows: the DC coefficients
// whole, then every AC coefficient of every component alone, sent first at its coarsest bit
// and then refined one bit at a time.  Its first `count` scans (at least the DC ones, which
// every component needs).
std::vector<jpeg_scan_info> FinestProgression(int components, size_t count);

// The last scan (its header and data; the tables before it stay in force) copied `times` more
// times before the end-of-image marker: the decoder meets the same scan again and again, a
// bogus progression that the library only warns about.
std::vector<uint8_t> RepeatLastScan(const std::vector<uint8_t>& file, size_t times);

// The file with its frame header claiming another size (the scans stay those of the picture
// encoded: the rest of the claimed picture is missing, as in a file cut short).
std::vector<uint8_t> WithFrameSize(std::vector<uint8_t> file, uint16_t width, uint16_t height);

// Progressive scans found in a file: start-of-scan markers outside entropy-coded data.
size_t CountScans(const std::vector<uint8_t>& file);

}  // namespace hostile
