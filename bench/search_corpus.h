// The realistic folder of the search benchmark: text files of prose in six languages (English,
// Spanish, German, French, Russian, Chinese), one sentence a line, each file five passages of
// 300-500 characters made deterministically from their row numbers, and the query classes
// asked of it. Words follow a Zipf law over a list of common words followed by a long tail of
// made-up words in each language's manner. The index build cuts the files into its own chunks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

inline constexpr std::size_t kPassagesPerFile = 5;
inline constexpr std::size_t kLanguages = 6;

struct Language {
  std::string code;
  bool spaced = true;              // words between blanks (all but Chinese)
  std::vector<std::string> words;  // common words first, then the tail
  std::size_t common = 0;          // how many of `words` are common words
};

const std::vector<Language>& languages();

// Passage `row`: its language and file. A file holds the passages kPassagesPerFile × file to
// kPassagesPerFile × file + kPassagesPerFile - 1, all of one language.
std::size_t language_of_row(std::size_t row);
std::size_t file_of_row(std::size_t row);
// The text of file `file`: its passages, one sentence a line.
std::string file_text_of(std::size_t file);
// The path of a file below `root`: root/docs/<language>/d<thousands>/f<file>.txt
std::string file_path_of(const std::string& root, std::size_t file);

struct QueryClass {
  std::string name;
  std::vector<std::string> queries;
};

// hit (a word or two side by side taken from a stored chunk, at most 12 characters), long
// (a typed question: four to six words of one language drawn as its prose draws them), miss
// (words stored nowhere), apart (two stored words of two languages, never side by side), cjk2
// (two Chinese characters of a stored word), absent (two Chinese characters stored nowhere).
// `rows` bounds the passages the hits are taken from.
std::vector<QueryClass> query_classes(std::size_t rows, std::size_t per_class);

}  // namespace bench
