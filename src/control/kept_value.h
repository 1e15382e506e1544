// A value of a program-wide record that a command changes for the length of one call only.
#pragma once
#include "base/undo_list.h"

// Puts the value back as it was when the scope began, however it is left: by returning, by the
// end of the program unwinding through it, or by a restart of the command loop, which runs the
// step this scope listed.
template <typename T>
struct KeptValue {
  explicit KeptValue(T& place) : Place(place), Kept(place) { PushUndo(Restore, this); }
  ~KeptValue() {
    PopUndo();
    Restore(this);
  }
  KeptValue(const KeptValue&) = delete;
  KeptValue& operator=(const KeptValue&) = delete;

  static void Restore(void* self) {
    auto* kept = static_cast<KeptValue*>(self);
    kept->Place = kept->Kept;
  }
  T& Place;   // the record's field
  T Kept;     // its value when the scope began
};
