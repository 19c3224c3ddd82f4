// A framed, scrolling list with one entry selected: what the companions'
// menus, unit lists, card lists and queues are drawn with. Keys: Up, Down,
// PgUp, PgDn, Home, End; a left click on an entry selects it; the wheel
// scrolls. Hot letters: the first character of an entry that is an upper
// case letter (or the one after a '&') jumps to it.
#pragma once

#include <string>
#include <vector>

#include "companions/frame/frame.h"

namespace crv {

class ListBox {
 public:
  ListBox(int top, int left, int bottom, int right, std::string title = {});

  void setItems(std::vector<std::string> items);
  const std::vector<std::string>& items() const { return items_; }
  int selected() const { return selected_; }  // -1 when the list is empty
  void select(int index);
  void setTitle(std::string title) { title_ = std::move(title); }

  // Draw the frame and the visible entries; the selection is shown in the
  // bar colours when the list has the focus, in white otherwise.
  void draw(bool focused = true) const;
  // Act on a move key, a click inside the list or the wheel over it; true
  // when the input was the list's (the caller redraws then).
  bool handle(const Input& in);
  // The entry a hot letter picks, or -1 (letters as Input::letter() gives).
  int hotEntry(int letter) const;
  bool inside(int row, int col) const;
  // Whether the last handled input was a click on the already selected
  // entry (a second click chooses it, as Enter does).
  bool clickedSelected() const { return clickedSelected_; }

 private:
  int rows() const { return bottom_ - top_ - 1; }
  void keepVisible();

  int top_, left_, bottom_, right_;
  std::string title_;
  std::vector<std::string> items_;
  int selected_ = -1;
  int first_ = 0;  // the entry on the first row
  bool clickedSelected_ = false;
};

}  // namespace crv
