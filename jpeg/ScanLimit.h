#pragma once
// The most scans a JPEG file may have.  A progressive file can repeat scans that each make the
// library visit every block of the picture again for a few bytes of input: without a limit, a
// small file keeps the window busy for minutes.  Encoders write about ten scans (libjpeg's
// progression for colour), the conformance suite's one-coefficient-a-scan files 64.

#include <cstdio>

#include <jpeglib.h>

#include "platform/rtl/Exceptions.h"

inline constexpr int kMaxScans = 64;

// "Image JPEG progressive refusée : plus de %d passes" with the limit.
class EJPEGScanLimit : public EInvalidGraphic {
 public:
  EJPEGScanLimit();
};

// Raises EJPEGScanLimit once the library has begun a scan past the limit.
void CheckScanCount(const jpeg_decompress_struct& Decompressor);
