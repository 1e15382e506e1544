// A value as a one-line message quotes it: in single quotes, control characters written as \n,
// \t or \xNN, and a long value cut to its first QuotedLength bytes with the cut said, so that a
// message stays one short line whatever was typed.
#pragma once
#include <cstddef>
#include <string>

constexpr size_t QuotedLength = 40;

// 'value', or 'first 40 bytes...' (the first 40 of N bytes).
std::string Quoted(const std::string& value);
// The value itself when Quoted would show it whole as typed (a name, a path), else Quoted(value).
std::string QuotedWhenNeeded(const std::string& value);
