#pragma once
// The device's printf-style formatter, used by the log, by messages and by
// file names alike.
//
// Conversions: %d %i %u %x %X %o %c %s %S %p %f %e %g %%, with flags
// "-+ #0", width, precision ("*" allowed) and the sizes h, l, ll, I64.
// In a wide format "%s" takes a wide string (const char16_t*) and "%S" an
// 8-bit one; in an 8-bit format it is the other way round. "%c" follows the
// same rule. A null string prints as "(null)".

#include <cstdarg>
#include <string>

namespace plat {

std::u16string formatWide(const char16_t* fmt, ...);
std::u16string formatWideV(const char16_t* fmt, va_list args);
std::string formatAnsi(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string formatAnsiV(const char* fmt, va_list args);

// snprintf-like into a fixed buffer of `capacity` characters. Returns the
// number of characters written without the NUL, or -1 when the text did not
// fit (the buffer then holds the cut, terminated text).
int formatWideInto(char16_t* buffer, size_t capacity, const char16_t* fmt, ...);
int formatAnsiInto(char* buffer, size_t capacity, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));

}  // namespace plat
