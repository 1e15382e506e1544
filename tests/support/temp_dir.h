// A fresh directory under /tmp for one test, removed with everything in it at the end.
#pragma once
#include <map>
#include <string>
#include <vector>

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }
  // Writes a file (creating directories on the way) and returns its full path.
  std::string Write(const std::string& relative, const std::string& bytes) const;
  std::string Write(const std::string& relative, const std::vector<unsigned char>& bytes) const;
  bool Exists(const std::string& relative) const;
  std::string Read(const std::string& relative) const;
  // Every file and directory below the folder: relative path -> a checksum of its bytes (of a
  // directory: "dir"), to compare the whole disk before and after a run.
  std::map<std::string, std::string> Listing() const;

 private:
  std::string path_;
};
