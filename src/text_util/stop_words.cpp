/*
 * Holds the fixed stop-word table and hands out a view of it. The order is part of the behaviour,
 * because the splitter cuts the words one after another: in "怎么样备份" the earlier "怎么" is cut first
 * and leaves "样备份", so "怎么样" no longer matches. The longer entry still counts for a token too
 * short to be cut, which is compared whole. The array size is written out and must change with the
 * entries.
 */
#include "text_util/stop_words.h"

#include <array>

namespace text_util {
namespace {

// clang-format off
constexpr std::array<std::string_view, 227> kStopWords = {
    // Chinese
    "的", "了", "吗", "呢", "吧", "啊", "呀", "哦", "在", "是", "和", "与", "或", "及", "都", "也", "就", "还",
    "要", "会", "能", "可以", "这个", "那个", "这种", "那种", "请", "帮我", "帮", "麻烦", "一下", "一些", "看看",
    "怎么", "怎么样", "如何", "什么", "为啥", "为什么", "哪", "哪个", "哪些", "哪里", "我想", "我需要", "我想要",
    "给我",
    // English
    "the", "a", "an", "and", "or", "of", "to", "for", "with", "is", "are", "was", "were", "be", "been", "this",
    "that", "these", "those", "it", "its", "as", "at", "by", "from", "in", "on", "my", "me", "i", "you", "your",
    "we", "our", "all", "some", "any", "please", "find", "show", "want", "need", "how", "what", "which", "where",
    "who", "when",
    // Japanese
    "の", "は", "が", "を", "に", "で", "と", "か", "も", "や", "て", "た", "など", "これ", "それ", "あの", "です",
    "ます", "から", "まで", "ですが", "検索", "見つけて", "探して", "整理", "全部",
    // Korean
    "에서", "으로", "하고", "그리고", "무엇", "어디", "어떤", "찾아", "찾기", "정리", "정리해", "전체", "모든",
    "주세요", "해줘", "보여줘", "모아",
    // German
    "der", "die", "das", "den", "dem", "des", "ein", "eine", "einen", "einem", "eines", "und", "oder", "mit",
    "für", "von", "zu", "im", "am", "auf", "ist", "sind", "alle", "mein", "meine", "bitte", "finde", "suchen",
    "zeigt", "wie", "wo",
    // Spanish
    "el", "la", "los", "las", "un", "una", "unos", "unas", "y", "o", "de", "del", "al", "en", "con", "por",
    "para", "son", "está", "están", "como", "mi", "mis", "favor", "busca", "buscar", "encontrar", "qué", "dónde",
    "cuál", "cuáles", "que", "todos",
    // French
    "le", "les", "une", "du", "et", "ou", "avec", "pour", "dans", "sur", "sont", "comment", "mon", "ma", "mes",
    "merci", "est", "toute", "trouve", "trouver", "cherche", "chercher", "quel", "quelle", "où",
};
// clang-format on

}  // namespace

// The table is a compile-time constant with static lifetime, so the span and the words in it stay
// valid for the whole run and can be read from several threads at once.
std::span<const std::string_view> stop_words() { return kStopWords; }

}  // namespace text_util
