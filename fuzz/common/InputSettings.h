#pragma once
// Settings a fuzz target takes from its input's own bytes.  They are read from the end of the
// input without being taken away: a seed file stays whole (its last bytes are pixel data or
// padding, which readers rarely look at), and the fuzzer reaches every setting by changing
// those bytes.  An input too short for all of them gives 0 for the rest.
#include <cstddef>
#include <cstdint>

class InputSettings {
 public:
  InputSettings(const uint8_t* data, size_t size) : data_(data), left_(size) {}

  uint8_t Byte() { return left_ == 0 ? 0 : data_[--left_]; }
  bool Flag() { return (Byte() & 1) != 0; }
  // A value in [low, high] (high - low below 65536).
  int Between(int low, int high) {
    const unsigned word = Byte() | (static_cast<unsigned>(Byte()) << 8);
    return low + static_cast<int>(word % static_cast<unsigned>(high - low + 1));
  }
  template <class T, size_t N>
  const T& Pick(const T (&choices)[N]) {
    return choices[Byte() % N];
  }

 private:
  const uint8_t* data_;
  size_t left_;
};
