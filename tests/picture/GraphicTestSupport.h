#pragma once
// Small helpers shared by the graphic kinds' tests.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Stream.h"

namespace graphictest {

// A graphic of kind G read from bytes through its stream reader.
template <typename G>
std::unique_ptr<G> LoadFromBytes(const std::vector<uint8_t>& bytes) {
  auto graphic = std::make_unique<G>();
  TMemoryStream s(bytes);
  graphic->LoadStream(s);
  return graphic;
}

// The message of the exception of class E that f raises, or "(nothing raised)".
template <typename E>
std::string MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const E& e) {
    return e.Message();
  }
  return "(nothing raised)";
}

}  // namespace graphictest
