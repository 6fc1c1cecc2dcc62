/*
 * Generates prose and search queries in six languages from fixed seeds, storing no passage. Each
 * language gets a word list once, common words before invented ones, and a Zipf draw favours the
 * front of it. A passage is rebuilt from its row number alone, so the file writer and the query
 * maker see the same words without sharing data. This makes the order of random draws part of the
 * format: adding, removing or moving one changes the texts, and folders already written no longer
 * match the queries.
 */
#include "search_corpus.h"

#include <algorithm>
#include <set>
#include <sstream>

#include <fmt/format.h>

namespace bench {
namespace {

constexpr std::size_t kTailWords = 3000;
constexpr std::size_t kMinChars = 300;
constexpr std::size_t kMaxChars = 500;

// splitmix64: the same numbers on every platform, unlike the standard distributions.
struct Random {
  std::uint64_t state;
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // The bound must not be zero, since it is the divisor. The slight bias of the remainder does not
  // matter for the small ranges used here.
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
  // Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53, so the result
  // is at least 0 and below 1.
  double unit() { return static_cast<double>(next() >> 11) / 9007199254740992.0; }
};

std::vector<std::string> split(const char* text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// The position in this table is the language's number; kSyllables and kCodes must keep the same
// order. Chinese words are also separated by blanks here, because split() cuts at whitespace.
const char* const kCommon[kLanguages] = {
    "time year people way day man thing woman life child world school state family student group country problem "
    "hand part place case week company system program question work government number night point home water room "
    "mother area money story fact month book eye job word business issue side kind head house service friend "
    "father power hour game line end member law car city community name president team minute idea body "
    "information back parent face level office door health person art war history party result change morning "
    "reason research girl moment air teacher force education garden river budget report invoice contract meeting "
    "travel",
    "tiempo año persona día hombre cosa mujer vida niño mundo escuela estado familia grupo país problema mano "
    "parte lugar caso semana empresa sistema pregunta trabajo gobierno número noche punto casa agua cuarto madre "
    "área dinero historia hecho mes libro ojo palabra negocio lado tipo cabeza servicio amigo padre poder hora "
    "juego línea fin ley coche ciudad nombre equipo idea cuerpo perro amor gato jardín río presupuesto informe "
    "factura contrato reunión viaje",
    "Zeit Jahr Mensch Tag Mann Ding Frau Leben Kind Welt Schule Staat Familie Gruppe Land Problem Hand Teil Ort "
    "Fall Woche Firma System Frage Arbeit Regierung Zahl Nacht Punkt Haus Wasser Zimmer Mutter Geld Geschichte "
    "Monat Buch Auge Wort Geschäft Seite Art Kopf Dienst Freund Vater Macht Stunde Spiel Linie Ende Gesetz Auto "
    "Stadt Name Team Idee Körper Hund Liebe Katze Garten Fluss Haushalt Bericht Rechnung Vertrag Sitzung Reise",
    "temps année personne jour homme chose femme vie enfant monde école état famille groupe pays problème main "
    "partie lieu cas semaine entreprise système question travail gouvernement nombre nuit point maison eau "
    "chambre mère argent histoire mois livre œil mot affaire côté genre tête service ami père pouvoir heure jeu "
    "ligne fin loi voiture ville nom équipe idée corps chien amour chat jardin rivière budget rapport facture "
    "contrat réunion voyage",
    "время год человек день мужчина вещь женщина жизнь ребёнок мир школа государство семья группа страна проблема "
    "рука часть место случай неделя компания система вопрос работа правительство число ночь точка дом вода "
    "комната мать деньги история месяц книга глаз слово дело сторона вид голова служба друг отец сила час игра "
    "линия конец закон машина город имя команда идея тело собака любовь кошка сад река бюджет отчёт счёт договор "
    "встреча поездка",
    "时间 年份 人们 今天 男人 事情 女人 生活 孩子 世界 学校 国家 家庭 小组 问题 部分 地方 案例 星期 公司 系统 工作 "
    "政府 数字 晚上 房子 母亲 地区 历史 月份 书籍 眼睛 文字 生意 服务 朋友 父亲 力量 小时 游戏 线路 结束 法律 汽车 "
    "城市 名字 团队 想法 身体 小狗 爱情 小猫 花园 河流 预算 报告 发票 合同 会议 旅行",
};

const char* const kSyllables[kLanguages] = {
    "ba ter lin son ward mer ly ton gar ven cor del pim rus",
    "ra ción ma te lo qui ña dor bre ri mo sa cu ta",
    "ber schaft lich ung stein wald hei gen kraft ler ro tz mu an",
    "eau ment ré lon teur gne vil quet ais pré lu ève bon ca",
    "ко ла ми ров ство ник ен да вор ти ше ль му па",
    "明 亮 清 水 山 云 风 雨 石 木 金 银 光 星 海 湖 林 草 花 叶 心 意 书 画 声 色 路 门 窗 桥",
};

const char* const kCodes[kLanguages] = {"en", "es", "de", "fr", "ru", "zh"};

// Number 5, Chinese, is the one language written without blanks. The count of common words is
// taken before the tail is appended, as query_classes() relies on it to pick common words only.
Language make_language(std::size_t i) {
  Language lang{kCodes[i], i != 5, split(kCommon[i]), 0};
  lang.common = lang.words.size();
  std::set<std::string> seen(lang.words.begin(), lang.words.end());
  const auto syllables = split(kSyllables[i]);
  Random random{0x5eedULL + i};
  // Invented words join two to four syllables, or two to three in Chinese. The set already holds
  // the common words, so a repeat of those or of an earlier invention is drawn again. The syllable
  // lists must allow well over 3000 combinations, or this loop would not end.
  while (lang.words.size() < lang.common + kTailWords) {
    std::string word;
    const std::size_t parts = 2 + random.below(lang.spaced ? 3 : 2);
    for (std::size_t p = 0; p < parts; ++p) word += syllables[random.below(syllables.size())];
    if (seen.insert(word).second) lang.words.push_back(word);
  }
  return lang;
}

// Cumulative Zipf weights (exponent 1) over a language's words.
const std::vector<double>& zipf_cumulative() {
  static const std::vector<double> cumulative = [] {
    std::vector<double> c;
    double total = 0;
    for (std::size_t r = 0; r < 200 + kTailWords; ++r) c.push_back(total += 1.0 / static_cast<double>(r + 1));
    // Dividing by the total makes the last entry 1, so any draw from unit() finds a place in the
    // table.
    for (auto& v : c) v /= total;
    return c;
  }();
  return cumulative;
}

const std::string& zipf_word(const Language& lang, Random& random) {
  const auto& c = zipf_cumulative();
  const auto at = static_cast<std::size_t>(std::lower_bound(c.begin(), c.end(), random.unit()) - c.begin());
  return lang.words[std::min(at, lang.words.size() - 1)];
}

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx): "año" has four bytes and
// counts as 3.
std::size_t chars_of(const std::string& s) {
  return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// The words of a row, in order, and the separators that follow each.
struct Prose {
  std::vector<std::string> words;
  // Has the same length as `words`: after[i] stands between words[i] and words[i + 1].
  std::vector<std::string> after;
};

Prose prose_of_row(std::size_t row) {
  const Language& lang = languages()[language_of_row(row)];
  Random random{row * 7919 + 17};
  const std::size_t target = kMinChars + random.below(kMaxChars - kMinChars + 1);
  Prose p;
  std::size_t chars = 0, in_sentence = 0;
  // Drawn once, so all full sentences of a passage have the same length, between 6 and 14 words.
  const std::size_t sentence_length = 6 + random.below(9);
  while (chars < target) {
    std::string word = zipf_word(lang, random);
    // Only ASCII initials are capitalised; a word starting with an accented or Cyrillic letter
    // stays as listed.
    if (lang.spaced && in_sentence == 0 && word[0] >= 'a' && word[0] <= 'z') word[0] = static_cast<char>(word[0] - 32);
    ++in_sentence;
    std::string sep;
    if (in_sentence >= sentence_length) {
      sep = lang.spaced ? ". " : "。";
      in_sentence = 0;
    } else if (random.below(9) == 0) {
      sep = lang.spaced ? ", " : "，";
    } else {
      sep = lang.spaced ? " " : "";
    }
    chars += chars_of(word) + chars_of(sep);
    p.words.push_back(std::move(word));
    p.after.push_back(std::move(sep));
  }
  // The last separator may be a blank, a comma or nothing, so it is replaced to end the passage
  // with a full stop. The target is at least 300 characters, so there is always a last element.
  p.after.back() = lang.spaced ? "." : "。";
  return p;
}

}  // namespace

const std::vector<Language>& languages() {
  static const std::vector<Language> all = [] {
    std::vector<Language> v;
    for (std::size_t i = 0; i < kLanguages; ++i) v.push_back(make_language(i));
    return v;
  }();
  return all;
}

std::size_t file_of_row(std::size_t row) { return row / kPassagesPerFile; }
// Languages rotate by file: rows 0-4 are English, rows 5-9 Spanish, and row 30 starts file 6,
// English again.
std::size_t language_of_row(std::size_t row) { return file_of_row(row) % kLanguages; }

std::string file_text_of(std::size_t file) {
  std::string text;
  for (std::size_t row = file * kPassagesPerFile; row < (file + 1) * kPassagesPerFile; ++row) {
    const Prose p = prose_of_row(row);
    for (std::size_t i = 0; i < p.words.size(); ++i) {
      text += p.words[i];
      const std::string& sep = p.after[i];
      // The blank after a full stop gives way to a line break, and the passage's closing stop gets
      // one too, which keeps passages apart.
      if (sep == ". " || sep == ".") {
        text += ".\n";
      } else if (sep == "。") {
        text += "。\n";
      } else {
        text += sep;
      }
    }
  }
  return text;
}

std::string file_path_of(const std::string& root, std::size_t file) {
  // File 12345 becomes docs/fr/d12/f12345.txt, as 12345 % 6 is 3.
  return fmt::format("{}/docs/{}/d{}/f{}.txt", root, kCodes[file % kLanguages], file / 1000, file);
}

std::vector<QueryClass> query_classes(std::size_t rows, std::size_t per_class) {
  const auto& langs = languages();
  // One generator serves the classes in turn, so a change to the draws of one class alters the
  // random classes after it. `rows` must be above zero.
  Random random{20261217};
  QueryClass hit{"hit", {}}, long_query{"long", {}}, miss{"miss", {}}, apart{"apart", {}}, cjk2{"cjk2", {}},
      absent{"absent", {}};

  while (hit.queries.size() < per_class) {
    const std::size_t row = random.below(rows);
    const Prose p = prose_of_row(row);
    // Leaves out the last word so that at + 1 stays in range.
    const std::size_t at = random.below(p.words.size() - 1);
    std::string q = p.words[at];
    // Joins the next word only across a plain separator; at a comma or sentence end the query
    // stays a single word.
    if (p.after[at] == (langs[language_of_row(row)].spaced ? " " : "")) q += p.after[at] + p.words[at + 1];
    const std::size_t n = chars_of(q);
    if (n >= 3 && n <= 12) hit.queries.push_back(q);
  }

  // A typed question: four to six distinct words of one language, drawn as its prose draws them.
  for (std::size_t l = 0; long_query.queries.size() < per_class; l = (l + 1) % 5) {  // the spaced languages
    const std::size_t count = 4 + random.below(3);
    std::vector<std::string> words;
    while (words.size() < count) {
      const std::string& w = zipf_word(langs[l], random);
      if (std::find(words.begin(), words.end(), w) == words.end()) words.push_back(w);
    }
    std::string q;
    for (const auto& w : words) q += (q.empty() ? "" : " ") + w;
    long_query.queries.push_back(q);
  }

  static const char* const kMissing[] = {
      "quixblor",         "zentwyk vroq",     "glyxpatrum",         "frazzwick",       "Ünzqvar",         "жыщфэвк",
      "vroqmund glyxpat", "ptarvqix zentwyk", "quixblor frazzwick", "Ünzqvar Xylqort", "жыщфэвк кьюзыкс", "zzyqua"};
  for (std::size_t i = 0; miss.queries.size() < per_class; ++i)
    miss.queries.push_back(kMissing[i % std::size(kMissing)]);

  // Common words of two different spaced languages whose folded forms belong to neither other list.
  const auto in_language = [&](const std::string& w, std::size_t l) {
    const auto lower = [](std::string s) {
      for (auto& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
      return s;
    };
    // Folds ASCII letters only, which is enough to match German "Hand" with English "hand" and
    // reject that pair.
    for (const auto& x : langs[l].words)
      if (lower(x) == lower(w)) return true;
    return false;
  };
  while (apart.queries.size() < per_class) {
    // The offset of 1 to 4 makes b differ from a: a = 3 with a draw of 2 gives (3 + 1 + 2) % 5 =
    // 1.
    const std::size_t a = random.below(5), b = (a + 1 + random.below(4)) % 5;
    const auto& wa = langs[a].words[random.below(30)];
    const auto& wb = langs[b].words[random.below(30)];
    if (in_language(wa, b) || in_language(wb, a)) continue;
    std::string q = wa + " " + wb;
    if (chars_of(q) <= 12) apart.queries.push_back(q);
  }

  while (cjk2.queries.size() < per_class) cjk2.queries.push_back(langs[5].words[random.below(langs[5].common)]);
  static const char* const kRareCjk[] = {"鳄鱼", "骆驼", "蝴蝶", "钢琴", "熊猫",
                                         "琵琶", "鰐鯨", "犀鹈", "貘獭", "鸵鹳"};
  // The ten words are reused in order when more queries are wanted, so 20 queries ask each one
  // twice.
  for (std::size_t i = 0; absent.queries.size() < per_class; ++i)
    absent.queries.push_back(kRareCjk[i % std::size(kRareCjk)]);
  return {hit, long_query, miss, apart, cjk2, absent};
}

}  // namespace bench
