#pragma once
// The device's printf-style formatter, used by the log, by messages and by
// file names alike.
//
// Conversions: %d %i %u %x %X %o %c %s %S %p %f %e %g %%, with flags
// "-+ #0", width, precision ("*" allowed) and the sizes h, l, ll, I64.
// In a wide format "%s" takes a wide string (const char16_t*) and "%S" an
// 8-bit one; in an 8-bit format it is the other way round. "%c" follows the
// same rule; "%hs"/"%hc" are always 8-bit and "%ls"/"%ws" always wide.
// Sizes follow the device: "l" is 32 bits (an int), "ll" and "I64"
// are 64 bits, "z" is a size_t. A null string prints as "(null)", "%p" as
// upper-case hex digits. A conversion the formatter does not know ("%n"
// included) is copied to the output as it stands and takes no argument.
// The compiler checks 8-bit formats as printf's: there "%S"/"%ls" expect a
// wchar_t pointer, so pass the char16_t text cast to const wchar_t* (it is
// read as char16_t).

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
int formatAnsiInto(char* buffer, size_t capacity, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
int formatWideIntoV(char16_t* buffer, size_t capacity, const char16_t* fmt, va_list args);
int formatAnsiIntoV(char* buffer, size_t capacity, const char* fmt, va_list args);

}  // namespace plat
