#pragma once

#include <string>

namespace buzz::testing {

// An edited log as the protocol page hands it over: `lines` well-formed lines
// whose names carry `tag`, so two texts never share a line.
inline std::string editedLog(char tag, int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i) {
    text += std::to_string(i % 8) + "|" + tag + "team" + std::to_string(i) + "|" +
            std::to_string(i % 9) + "|" + std::to_string(200 + i) + "|" + std::to_string(i) +
            "\r\n";
  }
  return text;
}

// Big enough that a kill often lands inside a save.
inline constexpr int kEditedLinesA = 3000;
inline constexpr int kEditedLinesB = 5000;

}  // namespace buzz::testing
