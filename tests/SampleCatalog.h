#pragma once
// The shared sample pictures' catalogue (CATALOG.tsv beside them): one line a file, its
// columns split at tabs: path, bytes, format, variant, pixels, what a viewer should do, and
// what the JPEG library makes of it.

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

// The catalogue's lines whose path starts with `prefix`, each as its columns.
inline std::vector<std::vector<std::string>> SampleCatalogRows(const std::string& testdata, std::string_view prefix) {
  std::vector<std::vector<std::string>> rows;
  std::ifstream in(testdata + "/CATALOG.tsv");
  std::string line;
  while (std::getline(in, line)) {
    if (!line.starts_with(prefix)) continue;
    std::vector<std::string> cols;
    std::stringstream ss(line);
    for (std::string c; std::getline(ss, c, '\t');) cols.push_back(c);
    rows.push_back(std::move(cols));
  }
  return rows;
}
