#pragma once
// The busy cursor of a list that reads a folder: it goes up before the folder is read, since
// a network mount or a huge folder can take seconds to answer, and the cursor shown before
// comes back when the work ends, also by an exception.

// Shows the hourglass cursor over the application while it lives, once Show() is called.
class THourglass {
 public:
  THourglass() = default;
  ~THourglass();
  THourglass(const THourglass&) = delete;
  THourglass& operator=(const THourglass&) = delete;
  // Puts the hourglass on the screen at once: the work that follows keeps the event loop,
  // which would otherwise send it, from running.
  void Show();
  bool Shown() const { return shown_; }

 private:
  bool shown_ = false;
};
