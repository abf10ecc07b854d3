#pragma once
// The picture kind a file's first bytes announce, for files whose name carries no extension
// the viewer knows (a file manager picks the thumbnailer by content as well as by name).

#include <cstdint>
#include <span>
#include <string>

// "bmp", "ico", "wmf" or "emf"; empty when the bytes announce none of them.
std::string ExtensionByContent(std::span<const uint8_t> head);
