// snprintf for the conversions the program writes: strings, characters and decimal or
// hexadecimal integers, with a width, left alignment, zero padding and a string precision.
#include "clib/clib.h"

namespace clib {
namespace {

// The output: characters past the buffer's room are counted, not written.
struct Output {
  char* Buffer;
  size_t Size;
  // Counts every character offered, including those that did not fit, so it can exceed Size.
  size_t Length = 0;
  void Put(char c) {
    // Keeps the last byte free for the terminating zero. Written as Length + 1 < Size, not Length
    // < Size - 1, which would wrap round for a Size of 0.
    if (Length + 1 < Size) Buffer[Length] = c;
    ++Length;
  }
};

struct Spec {
  bool Left = false;
  bool Zero = false;
  int Width = 0;
  // -1 means no precision was given, as 0 is a real one that cuts a string to nothing.
  int Precision = -1;
  bool Long = false;
  char Conversion = 0;
};

void PutPadded(Output& out, const Spec& spec, const char* text, size_t length) {
  // The comparison comes first because the subtraction is unsigned and would wrap for text longer
  // than the width.
  size_t pad = spec.Width > 0 && size_t(spec.Width) > length ? size_t(spec.Width) - length : 0;
  char fill = spec.Zero && !spec.Left ? '0' : ' ';
  size_t i = 0;
  // The sign goes out before the zeros: -42 with width 6 and zero padding has three fill
  // characters and becomes -00042.
  if (fill == '0' && length > 0 && text[0] == '-') {
    out.Put('-');
    i = 1;
  }
  if (!spec.Left)
    for (size_t k = 0; k < pad; ++k) out.Put(fill);
  for (; i < length; ++i) out.Put(text[i]);
  if (spec.Left)
    for (size_t k = 0; k < pad; ++k) out.Put(' ');
}

// Digits of value in base, most significant first, after a '-' when negative.
size_t Digits(char* text, unsigned long value, bool negative, unsigned base, bool upper) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  char reversed[24];
  size_t n = 0;
  // Runs at least once, so that 0 gives the digit "0" and not an empty text.
  do {
    reversed[n++] = digits[value % base];
    value /= base;
  } while (value != 0);
  size_t length = 0;
  if (negative) text[length++] = '-';
  while (n > 0) text[length++] = reversed[--n];
  return length;
}

void PutInteger(Output& out, const Spec& spec, va_list& arguments) {
  char text[24];
  size_t length;
  if (spec.Conversion == 'd' || spec.Conversion == 'i') {
    long value = spec.Long ? va_arg(arguments, long) : va_arg(arguments, int);
    // Negated as unsigned, since the most negative long has no positive counterpart and negating
    // it as signed would overflow.
    unsigned long magnitude = value < 0 ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    length = Digits(text, magnitude, value < 0, 10, false);
  } else {
    unsigned long value = spec.Long ? va_arg(arguments, unsigned long) : va_arg(arguments, unsigned);
    unsigned base = spec.Conversion == 'u' ? 10 : 16;
    length = Digits(text, value, false, base, spec.Conversion == 'X');
  }
  PutPadded(out, spec, text, length);
}

// Returns the position after the conversion character. For "%08lx" the 0 is taken as a flag, then
// 8 as the width, l as Long and x as the conversion.
const char* ReadSpec(const char* format, Spec& spec, va_list& arguments) {
  for (;; ++format) {
    if (*format == '-') spec.Left = true;
    else if (*format == '0') spec.Zero = true;
    else break;
  }
  if (*format == '*') {
    // The width is taken from the arguments here, ahead of the value it applies to, which is the
    // order the caller passes them in.
    spec.Width = va_arg(arguments, int);
    ++format;
  }
  while (*format >= '0' && *format <= '9') spec.Width = spec.Width * 10 + (*format++ - '0');
  if (*format == '.') {
    spec.Precision = 0;
    while (*++format >= '0' && *format <= '9') spec.Precision = spec.Precision * 10 + (*format - '0');
  }
  if (*format == 'l') {
    spec.Long = true;
    ++format;
  }
  spec.Conversion = *format;
  // When the format ends inside a conversion, stays on the terminating zero so that the loop in
  // vsnprintf stops there.
  return *format ? format + 1 : format;
}

void PutConversion(Output& out, const Spec& spec, va_list& arguments) {
  switch (spec.Conversion) {
    case 's': {
      const char* text = va_arg(arguments, const char*);
      if (!text) text = "(null)";
      size_t length = 0;
      while (text[length] && (spec.Precision < 0 || length < size_t(spec.Precision))) ++length;
      PutPadded(out, spec, text, length);
      return;
    }
    case 'c': {
      // A char passed through "..." arrives promoted to int, so it must be fetched as one.
      char c = static_cast<char>(va_arg(arguments, int));
      PutPadded(out, spec, &c, 1);
      return;
    }
    case 'd':
    case 'i':
    case 'u':
    case 'x':
    case 'X': PutInteger(out, spec, arguments); return;
    case '%': out.Put('%'); return;
    default: return;   // an unknown conversion writes nothing
  }
}

}   // namespace

int vsnprintf(char* buffer, size_t size, const char* format, va_list arguments) {
  Output out{buffer, size};
  // The helpers take the list by reference so that each fetch moves it on for the next conversion.
  // A local copy is needed for that: where va_list is an array type, the parameter is only a
  // pointer and could not bind to va_list&.
  va_list rest;
  va_copy(rest, arguments);
  while (*format) {
    if (*format != '%') {
      out.Put(*format++);
      continue;
    }
    Spec spec;
    format = ReadSpec(format + 1, spec, rest);
    PutConversion(out, spec, rest);
  }
  va_end(rest);
  // With size 4 and the text "hello", Put stores "hel", the zero goes to index 3 and the result is
  // 5; a result of size or more thus tells the caller that the text was cut.
  if (size > 0) buffer[out.Length < size ? out.Length : size - 1] = 0;
  return int(out.Length);
}

int snprintf(char* buffer, size_t size, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  int n = vsnprintf(buffer, size, format, arguments);
  va_end(arguments);
  return n;
}

}   // namespace clib
