#pragma once

// A plain list of questions for "Брейн-Ринг", "Мультибрейн" and "Брейнцион":
// the quiz master steps through it, the hall sees the question, the quiz
// master the answer. Plain data, no Qt; read from the text format of
// doc/question-list.md by src/pack's QuestionListReader.
//
// Contract of a list a reader hands out: every text is UTF-8, lines joined
// with '\n', trimmed; an absent field is empty. `picture` is a file name as
// the list wrote it, relative to the list's own folder, with '/' between
// folders and never climbing out of it (the reader refuses "..", absolute
// paths, drive letters and backslashes); reading the list from a file checks
// that it is a file there, and nothing decodes it until it is shown.

#include <string>
#include <vector>

namespace buzz::pack {

struct ListQuestion {
  int number = 0;  // 1-based place in the list, as the quiz master counts
  int line = 0;    // the line of the file it starts on, for messages
  std::string text;
  std::string answer;
  std::string comment;
  std::string source;
  std::string author;
  std::string picture;  // relative file name, or empty
};

struct QuestionList {
  std::string title;  // the list's own title line, or empty
  std::vector<ListQuestion> questions;
};

}  // namespace buzz::pack
