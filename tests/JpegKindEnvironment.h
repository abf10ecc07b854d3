#pragma once
// The JPEG kind registered in the picture registry for a whole test run, as the program's
// entry does.

#include <gtest/gtest.h>

#include <memory>

#include "jpeg/JpegModule.h"

class JpegKindEnvironment : public testing::Environment {
 public:
  void SetUp() override { module_ = std::make_unique<TJpegModule>(); }
  void TearDown() override { module_.reset(); }

 private:
  std::unique_ptr<TJpegModule> module_;
};
