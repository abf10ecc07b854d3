/*
 * Refuses a decoding once the library has begun a scan numbered past kMaxScans, naming the limit.
 */
#include "jpeg/ScanLimit.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/Messages.h"

EJPEGScanLimit::EJPEGScanLimit() : EInvalidGraphic(rtl::Format(msg::SJPEGTooManyScans, kMaxScans)) {}

void CheckScanCount(const jpeg_decompress_struct& Decompressor) {
  if (Decompressor.input_scan_number > kMaxScans) throw EJPEGScanLimit();
}
