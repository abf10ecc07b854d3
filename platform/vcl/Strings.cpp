/*
 * Keeps the lines as text-and-object items in one vector and makes every change notify its
 * listener. Accessors by index throw through CheckIndex when the index is out of range. Each
 * change ends in Changed, which calls OnChange at once, or only marks the change inside a
 * BeginUpdate block so that the outermost EndUpdate calls it once. A sorted list places each new
 * line by binary search on the collation and re-sorts the whole vector when lines are assigned or
 * sorting is turned on.
 */
#include "platform/vcl/Strings.h"

#include <algorithm>

#include "platform/rtl/Collation.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Messages.h"

void TStrings::CheckIndex(int i) const {
  if (i < 0 || i >= Count()) throw Exception(rtl::Format(msg::SListIndexError, i));
}

const std::string& TStrings::Strings(int i) const {
  CheckIndex(i);
  return items_[static_cast<size_t>(i)].text;
}

void TStrings::SetString(int i, std::string s) {
  CheckIndex(i);
  items_[static_cast<size_t>(i)].text = std::move(s);
  Changed();
}

TObject* TStrings::Objects(int i) const {
  CheckIndex(i);
  return items_[static_cast<size_t>(i)].object;
}

void TStrings::SetObject(int i, TObject* o) {
  CheckIndex(i);
  items_[static_cast<size_t>(i)].object = o;
  Changed();
}

int TStrings::SortedPosition(const std::string& s) const {
  // After the equal lines already there, so equal names keep their order of arrival.
  const rtl::TCollation& collation = rtl::Collation();
  // Relies on items_ already being in collation order; for items a, b, b, c a new b lands at index
  // 3.
  auto it = std::upper_bound(items_.begin(), items_.end(), s, [&](const std::string& v, const Item& item) {
    return collation.Compare(v, item.text) < 0;
  });
  return static_cast<int>(it - items_.begin());
}

int TStrings::AddObject(std::string s, TObject* o) {
  const int at = sorted_ ? SortedPosition(s) : Count();
  items_.insert(items_.begin() + at, Item{std::move(s), o});
  Changed();
  return at;
}

void TStrings::Insert(int i, std::string s, TObject* o) {
  // Index Count() is allowed and appends; any other out-of-range index reaches CheckIndex, which
  // throws.
  if (i < 0 || i > Count()) CheckIndex(i);
  items_.insert(items_.begin() + i, Item{std::move(s), o});
  Changed();
}

void TStrings::Delete(int i) {
  CheckIndex(i);
  items_.erase(items_.begin() + i);
  Changed();
}

void TStrings::Clear() {
  // Clearing an empty list raises no OnChange.
  if (items_.empty()) return;
  items_.clear();
  Changed();
}

int TStrings::IndexOf(const std::string& s) const {
  for (int i = 0; i < Count(); ++i)
    if (rtl::SameTextFolded(items_[static_cast<size_t>(i)].text, s)) return i;
  return -1;
}

int TStrings::IndexOfObject(const TObject* o) const {
  for (int i = 0; i < Count(); ++i)
    if (items_[static_cast<size_t>(i)].object == o) return i;
  return -1;
}

int TStrings::NextStartingWith(int after, const std::string& character) const {
  const int count = Count();
  for (int step = 1; step <= count; ++step) {
    // For count 3 and after 2, this visits 0, 1, then 2 itself last; an empty list skips the loop,
    // so there is no modulo by zero.
    const int i = (std::max(after, -1) + step) % count;
    if (rtl::SameTextFolded(rtl::FirstCharacter(items_[static_cast<size_t>(i)].text), character)) return i;
  }
  return -1;
}

void TStrings::Assign(std::vector<std::pair<std::string, TObject*>> lines) {
  items_.clear();
  items_.reserve(lines.size());
  for (auto& [text, object] : lines) items_.push_back(Item{std::move(text), object});
  if (sorted_) SortItems();
  Changed();
}

void TStrings::SetTexts(std::initializer_list<const char*> lines) {
  std::vector<std::pair<std::string, TObject*>> v;
  for (const char* line : lines) v.emplace_back(line, nullptr);
  Assign(std::move(v));
}

std::vector<std::string> TStrings::Texts() const {
  std::vector<std::string> v;
  v.reserve(items_.size());
  for (const Item& item : items_) v.push_back(item.text);
  return v;
}

void TStrings::SetSorted(bool value) {
  if (value == sorted_) return;
  sorted_ = value;
  // Turning sorting off keeps the current order and does not notify.
  if (sorted_) {
    SortItems();
    Changed();
  }
}

void TStrings::SortItems() {
  std::vector<std::string_view> texts;
  texts.reserve(items_.size());
  for (const Item& item : items_) texts.push_back(item.text);
  // The order is computed from views into the texts before any item is moved.
  const std::vector<size_t> order = rtl::Collation().Order(texts);
  std::vector<Item> sorted;
  sorted.reserve(items_.size());
  for (size_t i : order) sorted.push_back(std::move(items_[i]));
  items_ = std::move(sorted);
}

void TStrings::EndUpdate() {
  // An EndUpdate with no open block does nothing; inner ends only lower the count.
  if (updating_ > 0 && --updating_ == 0 && changedWhileUpdating_) {
    changedWhileUpdating_ = false;
    if (OnChange) OnChange();
  }
}

void TStrings::Changed() {
  if (updating_ > 0) {
    changedWhileUpdating_ = true;
    return;
  }
  if (OnChange) OnChange();
}
