// The realistic index of the search benchmark: chunks of 300-500 characters of prose in six
// languages (English, Spanish, German, French, Russian, Chinese), each made deterministically
// from its row number, and the query classes asked of it. Words follow a Zipf law over a list
// of common words followed by a long tail of made-up words in each language's manner.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

inline constexpr std::size_t kChunksPerFile = 5;
inline constexpr std::size_t kLanguages = 6;

struct Language {
  std::string code;
  bool spaced = true;              // words between blanks (all but Chinese)
  std::vector<std::string> words;  // common words first, then the tail
  std::size_t common = 0;          // how many of `words` are common words
};

const std::vector<Language>& languages();

// Row `row` of the table: its language, file and chunk, and its text.
std::size_t language_of_row(std::size_t row);
std::size_t file_of_row(std::size_t row);
std::string chunk_text_of_row(std::size_t row);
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
// `rows` bounds the chunks the hits are taken from.
std::vector<QueryClass> query_classes(std::size_t rows, std::size_t per_class);

}  // namespace bench
