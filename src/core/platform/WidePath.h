#pragma once

// Windows only: the console passes file names around as UTF-8, while the
// Windows calls that take any name (a folder "Документы", say) are the wide ones.
#ifdef _WIN32

#ifndef NOMINMAX
#define NOMINMAX  // keeps windows.h from defining min and max over the standard ones
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>

namespace buzz {

// The UTF-16 form of a UTF-8 path; empty for an empty path.
inline std::wstring widenPath(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

// The UTF-8 form of a UTF-16 name, as the system hands names back.
inline std::string narrowPath(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                                    0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n,
                      nullptr, nullptr);
  return out;
}

}  // namespace buzz

#endif
