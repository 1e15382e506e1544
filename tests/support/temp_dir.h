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
  // Removes the file and saves bytes under its name again at once, as another program saving a
  // picture does, seeing to it that the host gives the new file the freed inode number: ext4 gives
  // a new file the lowest free number of its folder's group, so the free numbers below are taken
  // for a moment first. True when the new file got the old number (another process may take it
  // in between).
  bool SaveAgainUnderTheSameInode(const std::string& relative, const std::string& bytes) const;
  // Waits until the file system's clock has moved past the times a file written now would get, so
  // a file written after the call cannot share its times with one written before it.
  void PassFileSystemTick() const;

 private:
  std::string path_;
};
