/*
 * Builds the folder list's lines from a folder and its volume's root: the root, each ancestor, the
 * current folder, then the subfolders in the order given by rtl::Collation. Build also records
 * current_ and depth_, which GlyphLeft uses for indents and PathOf uses to map a line back to a
 * folder. JoinPath and SamePath are helpers shared by the list controls.
 */
#include "browser/FolderLines.h"

#include <algorithm>

#include "platform/rtl/Collation.h"

namespace {

// Empty parts are kept: "a//b" gives "a", "", "b", and "" gives one empty part.
std::vector<std::string> SplitAtSlash(std::string_view s) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= s.size()) {
    const size_t slash = s.find('/', start);
    const size_t end = slash == std::string_view::npos ? s.size() : slash;
    parts.emplace_back(s.substr(start, end - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return parts;
}

// The part of the folder below its root, starting with "/" ("/" at the root itself).
std::string_view RestBelowRoot(std::string_view folder, std::string_view root) {
  std::string_view rest = folder;
  if (root != "/" && rest.substr(0, root.size()) == root) rest.remove_prefix(root.size());
  if (rest.empty()) rest = "/";
  return rest;
}

}  // namespace

void TFolderLines::Build(const std::string& folder, const std::string& root, std::vector<std::string> subfolders) {
  folder_ = folder;
  root_ = root.empty() ? std::string("/") : root;
  lines_.clear();
  const std::string_view rest = RestBelowRoot(folder_, root_);
  if (rest == "/") {
    lines_.push_back({root_, TFolderLineKind::Current});
    depth_ = 1;
  } else {
    // For the rest "/docs/work" the parts are "docs" and "work", giving root and "docs" as
    // Ancestor lines and "work" as the Current line.
    const std::vector<std::string> parts = SplitAtSlash(rest.substr(1));
    lines_.push_back({root_, TFolderLineKind::Ancestor});
    for (size_t i = 0; i + 1 < parts.size(); ++i) lines_.push_back({parts[i], TFolderLineKind::Ancestor});
    lines_.push_back({parts.back(), TFolderLineKind::Current});
    // depth_ counts the slashes in the rest, 2 for "/docs/work".
    depth_ = static_cast<int>(std::count(rest.begin(), rest.end(), '/'));
  }
  current_ = static_cast<int>(lines_.size()) - 1;
  // Order returns indices into subfolders, so the names are moved only after the views over them
  // are no longer needed.
  const std::vector<size_t> order = rtl::Collation().Order(std::vector<std::string_view>(subfolders.begin(), subfolders.end()));
  for (size_t i : order) lines_.push_back({std::move(subfolders[i]), TFolderLineKind::Subfolder});
}

// At depth 2 the root's glyph sits at 2, "docs" at 6, "work" at 10, and every subfolder at 14.
int TFolderLines::GlyphLeft(int index) const {
  if (index > current_) return 4 * depth_ + 6;
  return 4 * index + 2;
}

std::string TFolderLines::PathOf(int index) const {
  if (index < 0 || index >= Count()) return {};
  if (index == 0) return root_;
  if (index == current_) return folder_;
  if (index > current_) return JoinPath(folder_, lines_[static_cast<size_t>(index)].Text);
  // An ancestor: the current folder cut before the separator that ends its name.
  const std::string_view rest = RestBelowRoot(folder_, root_);
  size_t cut = 0;
  // For the rest "/docs/work" and index 1, the scan stops just past the second "/" with cut at 6,
  // so the ancestor is "/docs", and the root "/mnt/usb" is put in front of it.
  for (int separators = 0; separators <= index; ++cut)
    if (rest[cut] == '/') ++separators;
  const std::string_view ancestor = rest.substr(0, cut - 1);
  return root_ == "/" ? std::string(ancestor) : root_ + std::string(ancestor);
}

std::string JoinPath(std::string_view folder, std::string_view name) {
  std::string path(folder);
  // Nothing is added after a folder that already ends in "/", so the root "/" and "a" give "/a".
  if (path.empty() || path.back() != '/') path.push_back('/');
  path.append(name);
  return path;
}

bool SamePath(std::string_view a, std::string_view b, bool caseSensitive) {
  // Without case sensitivity, paths are compared by Unicode case folding.
  return caseSensitive ? a == b : rtl::SameTextFolded(a, b);
}
