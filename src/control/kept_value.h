// A value of a program-wide record that a command changes for the length of one call only.
#pragma once

// Puts the value back as it was when the scope is left, however it is left: by returning, or by
// a restart of the command loop or the end of the program unwinding through it.
template <typename T>
class KeptValue {
 public:
  explicit KeptValue(T& place) : place_(place), kept_(place) {}
  ~KeptValue() { place_ = kept_; }
  KeptValue(const KeptValue&) = delete;
  KeptValue& operator=(const KeptValue&) = delete;

 private:
  T& place_;
  T kept_;
};
