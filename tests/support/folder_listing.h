// A folder's files with a checksum each, to show that a run that writes files touched nothing but
// what it was asked to write.
#pragma once
#include <map>
#include <string>

// Every entry under path (names relative to it, sub-folders' entries too) and a checksum of its
// bytes; a folder is listed with the checksum "folder".
std::map<std::string, std::string> FolderListing(const std::string& path);
