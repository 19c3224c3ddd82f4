/*
 * Keeps a list with one entry selected and a window of rows onto it, draws both in a frame, and
 * moves the selection by keys, clicks and the wheel. For a list with entries, setItems and select
 * both end in keepVisible, so the selected entry stays on a visible row. handle changes the state
 * only; the screen follows when the caller calls draw. hotEntry just looks an entry up and leaves
 * the selection alone.
 */
#include "companions/frame/listbox.h"

#include <algorithm>

#include "kit/dialog.h"
#include "kit/mouse.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/screen.h"
#include "util/fastprnt.h"
#include "util/util5.h"

namespace crv {

namespace {

// The entry's text without its hot-letter mark, and the mark's position.
std::string shown(const std::string& item, size_t* hot = nullptr) {
  size_t amp = item.find('&');
  // A '&' at the very end has no letter to mark and stays in the text.
  if (amp == std::string::npos || amp + 1 >= item.size()) {
    if (hot) *hot = std::string::npos;
    return item;
  }
  if (hot) *hot = amp;
  return item.substr(0, amp) + item.substr(amp + 1);
}

}  // namespace

ListBox::ListBox(int top, int left, int bottom, int right, std::string title)
    : top_(top), left_(left), bottom_(bottom), right_(right), title_(std::move(title)) {}

void ListBox::setItems(std::vector<std::string> items) {
  items_ = std::move(items);
  if (items_.empty()) {
    selected_ = -1;
    first_ = 0;
  } else {
    // The selection is kept by position, not by text; a list that was empty goes from -1 to entry
    // 0.
    selected_ = std::clamp(selected_, 0, static_cast<int>(items_.size()) - 1);
    keepVisible();
  }
}

void ListBox::select(int index) {
  if (items_.empty()) return;
  selected_ = std::clamp(index, 0, static_cast<int>(items_.size()) - 1);
  keepVisible();
}

void ListBox::keepVisible() {
  if (selected_ < first_) first_ = selected_;
  // Scrolls just far enough: with 10 rows and entry 15 selected, first_ becomes 6 and the entry is
  // on the last row.
  if (selected_ >= first_ + rows()) first_ = selected_ - rows() + 1;
  // A list that became shorter would leave blank rows at the bottom; 12 entries in 10 rows allow
  // first_ to be 2 at most.
  first_ = std::clamp(first_, 0, std::max(0, static_cast<int>(items_.size()) - rows()));
}

void ListBox::draw(bool focused) const {
  MOUSEOFF();
  DRAWBOX(top_, left_, bottom_, right_, 4, kDlgFg, kDlgBg,
          title_.empty() ? "" : " " + title_ + " ");
  const int width = right_ - left_ - 1;
  const int normal = makeAttr(kDlgFg, kDlgBg);
  const int bar = focused ? kBarAttr : makeAttr(15, kDlgBg);
  for (int r = 0; r < rows(); ++r) {
    int i = first_ + r;
    std::string line(static_cast<size_t>(width), ' ');
    size_t hot = std::string::npos;
    if (i < static_cast<int>(items_.size())) {
      std::string text = shown(items_[static_cast<size_t>(i)], &hot);
      line.replace(1, std::min(text.size(), line.size() - 1), text.substr(0, line.size() - 1));
    }
    const int attr = i == selected_ ? bar : normal;
    FASTPRNT(line, top_ + 1 + r, left_ + 1, attr);
    // The text starts one blank inside the frame, hence left_ + 2. A hot letter that was cut off
    // with a long text is not coloured.
    if (hot != std::string::npos && static_cast<int>(hot) + 1 < width)
      SETATTR1(top_ + 1 + r, left_ + 2 + static_cast<int>(hot),
               i == selected_ ? makeAttr(4, 7) : makeAttr(15, kDlgBg));
  }
  // A scroll mark on the right frame when there is more than fits.
  if (static_cast<int>(items_.size()) > rows()) {
    if (first_ > 0) FASTPRNT("\x1e", top_ + 1, right_, normal);
    if (first_ + rows() < static_cast<int>(items_.size()))
      FASTPRNT("\x1f", bottom_ - 1, right_, normal);
  }
  MOUSEON();
}

bool ListBox::inside(int row, int col) const {
  return row > top_ && row < bottom_ && col > left_ && col < right_;
}

int ListBox::hotEntry(int letter) const {
  // An empty entry yields c = 0 below, so without this test a key that is no letter would pick it.
  if (letter == 0) return -1;
  for (size_t i = 0; i < items_.size(); ++i) {
    size_t hot;
    std::string text = shown(items_[i], &hot);
    char c = hot != std::string::npos ? text[hot] : (text.empty() ? 0 : text[0]);
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c == letter) return static_cast<int>(i);
  }
  return -1;
}

bool ListBox::handle(const Input& in) {
  // Cleared before any return, so that an earlier click is not reported again after a key or the
  // wheel.
  clickedSelected_ = false;
  if (items_.empty()) return false;
  const int last = static_cast<int>(items_.size()) - 1;
  int to = selected_;
  if (in.isExt(keys::kUp))
    to = selected_ - 1;
  else if (in.isExt(keys::kDown))
    to = selected_ + 1;
  else if (in.isExt(keys::kPgUp))
    to = selected_ - rows();
  else if (in.isExt(keys::kPgDn))
    to = selected_ + rows();
  else if (in.isExt(keys::kHome))
    to = 0;
  else if (in.isExt(keys::kEnd))
    to = last;
  else if (in.clickRow && inside(in.clickRow, in.clickCol)) {
    int i = first_ + in.clickRow - top_ - 1;
    // A click on the blank rows below the last entry is still the list's own, but leaves the
    // selection where it is.
    if (i > last) return true;
    // Compared before select() moves the selection, or each click would look like a second one.
    clickedSelected_ = i == selected_;
    to = i;
  } else if (in.wheel) {
    // One notch moves the selection itself by three entries, and the window follows it.
    to = selected_ + 3 * in.wheel;
  } else {
    return false;
  }
  select(std::clamp(to, 0, last));
  return true;
}

}  // namespace crv
