#pragma once
// The main window's tests: the picture a JPEG image shows is the one a decoding of its file,
// as the file is now and at the image's own settings, gives.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "jpeg/DecodeAhead.h"
#include "jpeg/JPEGImage.h"
#include "picture/Bitmap.h"
#include "platform/rtl/Stream.h"

inline void ExpectShowsDecodingOf(TJPEGImage* shown, const std::string& path) {
  ASSERT_NE(shown, nullptr);
  ASSERT_NE(shown->DecodedBitmap(), nullptr);
  TJPEGImage plain;
  TFileStream stream(path);
  plain.LoadStream(stream);
  TJpegDecodeSettings::Of(*shown).ApplyTo(plain);
  TBitmap& want = *plain.Bitmap();
  TBitmap& got = *shown->DecodedBitmap();
  ASSERT_EQ(got.Width(), want.Width());
  ASSERT_EQ(got.Height(), want.Height());
  ASSERT_EQ(got.PixelFormat(), want.PixelFormat());
  ASSERT_NE(got.Store(), nullptr);
  const int rowBytes = want.Width() * (want.PixelFormat() == TPixelFormat::Bits24 ? 3 : 1);
  bool same = true;
  for (int y = 0; y < want.Height() && same; ++y)
    same = std::equal(want.ScanRow(y), want.ScanRow(y) + rowBytes, got.ScanRow(y));
  EXPECT_TRUE(same) << "pixels differ from a decoding of " << path;
}
