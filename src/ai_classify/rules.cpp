/*
 * Places a file by its name and kind word, using constant tables. Three lookups run in a fixed
 * order and the first hit ends the search, so a keyword in the name outranks the extension, and
 * the extension outranks the kind word. Confidence plays no part in that order: "report.png" comes
 * back as 项目管理 with 0.75 through "report", although its extension alone would give 图片媒体 with 0.95.
 * Each lookup reports its hit through the same helper, which copies the table's views into owned
 * strings and records the lookup as the reason.
 */
#include "ai_classify/rules.h"

#include <array>
#include <filesystem>
#include <initializer_list>
#include <span>

#include "common/text.h"

namespace ai_classify {
namespace {

struct KeywordRow {
  std::string_view category;
  float confidence;
  // The list only points at its words. They live as long as the table because the rows are
  // initialised in place at namespace scope; a row built in a function and returned would leave
  // the pointer dangling. An entry with an upper-case letter could not match, since only the file
  // name is lowered.
  std::initializer_list<std::string_view> keywords;  // lower case
};

// Row order decides ties between equally long keywords.
// clang-format off
const std::array<KeywordRow, 17> kKeywordRows{{
    {"健康医疗", 0.8f, {"体检", "病历", "处方", "化验", "医保", "疫苗", "病院", "処方箋", "병원", "건강검진", "arzt",
                         "médico", "médecin"}},
    {"财务报销", 0.8f, {"发票", "报销", "账单", "对账单", "财报", "工资", "薪资", "流水", "invoice", "receipt", "請求書",
                         "領収書", "영수증", "rechnung", "quittung", "factura", "recibo", "facture"}},
    {"法务合规", 0.8f, {"合同", "协议", "保密", "仲裁", "诉讼", "条款", "contract", "agreement", "契約", "계약서",
                         "vertrag", "contrato", "confidencial", "contrat", "confidentiel"}},
    {"简历求职", 0.8f,
     {"简历", "求职", "面试", "resume", "履歴書", "이력서", "lebenslauf", "currículum", "curriculum"}},
    {"会议纪要", 0.8f,
     {"会议记录", "纪要", "参会", "决议", "議事録", "회의록", "protokoll", "réunion", "reunión"}},
    {"人事行政", 0.8f, {"离职", "入职", "转正", "考勤", "请假", "招聘", "社保", "制度", "勤怠", "採用", "근태", "휴가",
                         "urlaub", "vacaciones", "congé"}},
    {"学习资料", 0.8f, {"课件", "讲义", "教材", "论文", "参考文献", "講義", "강의", "논문", "vorlesung", "apuntes",
                         "thèse"}},
    {"旅行出游", 0.8f, {"旅行", "攻略", "行程", "机票", "酒店", "签证", "游记", "旅程", "여행", "숙소", "reise",
                         "viaje", "vuelo", "voyage", "hotel"}},
    {"美食菜谱", 0.8f, {"菜谱", "食谱", "烘焙", "食材", "recipe", "レシピ", "料理", "레시피", "요리", "kochbuch",
                         "cocina", "cuisine"}},
    {"购物消费", 0.8f, {"订单", "收据", "快递", "物流", "退换货", "优惠券", "注文", "配送", "주문", "배송",
                         "bestellung", "compra", "envío", "commande", "livraison"}},
    {"家庭事务", 0.8f, {"租赁", "装修", "搬家", "物业", "水电煤", "賃貸", "引越し", "임대", "이사", "miete", "umzug",
                         "alquiler", "mudanza", "loyer", "déménagement"}},
    {"保险理财", 0.8f, {"保单", "保险", "理财", "基金", "贷款", "信用卡", "保険", "ローン", "보험", "대출",
                         "versicherung", "kredit", "seguro", "préstamo", "assurance", "crédit"}},
    {"证件身份", 0.8f, {"身份证", "护照", "驾照", "毕业证", "学位证", "户口本", "パスポート", "運転免許", "여권",
                         "주민등록", "reisepass", "führerschein", "pasaporte", "passeport"}},
    {"设计素材", 0.8f, {"设计稿", "样机", "mockup", "figma", "sketch", "psd", "字体", "图标", "デザイン", "디자인",
                         "design", "diseño"}},
    {"图片媒体", 0.75f, {"照片", "截图", "photo", "screenshot", "写真", "スクリーンショット", "사진", "스크린샷",
                          "foto", "imagen"}},
    {"项目管理", 0.75f, {"排期", "里程碑", "甘特", "周报", "月报", "复盘", "验收", "报告", "总结", "report", "summary",
                          "進捗", "보고서", "projekt", "meilenstein", "proyecto", "informe", "projet", "rapport"}},
    {"待分类", 0.8f, {"备份", "backup", "安装包", "setup", "install", "バックアップ", "백업", "설치", "sicherung",
                       "instalador", "sauvegarde"}},
}};
// clang-format on

struct ExtensionRow {
  std::string_view category;
  float confidence;
  std::initializer_list<std::string_view> extensions;
};

// Entries carry no dot and are lower case, the form `extension_of` produces. The first equal entry
// wins, so an extension listed again in a later row would have no effect there.
const std::array<ExtensionRow, 6> kExtensionRows{{
    {"图片媒体", 0.95f, {"jpg", "jpeg", "png", "gif", "bmp", "svg", "webp", "heic", "tiff", "ico"}},
    {"图片媒体", 0.95f, {"mp4", "mov", "avi", "mkv", "wmv", "flv", "webm"}},
    {"图片媒体", 0.95f, {"mp3", "wav", "flac", "aac", "ogg", "m4a", "wma"}},
    {"技术文档", 0.85f, {"rs", "ts", "tsx", "js", "jsx", "py", "go", "java", "c", "cpp", "h", "sh", "bat"}},
    {"技术文档", 0.8f, {"html", "css", "scss", "sql", "json", "xml", "yaml", "yml", "toml"}},
    {"待分类", 0.5f, {"zip", "rar", "7z", "tar", "gz", "dmg", "iso"}},
}};

struct KindRow {
  std::string_view kind;
  std::string_view category;
  float confidence;
};

// Kind words are compared as they come, without lowering. For images the confidence is 0.7 here
// against 0.95 for a known extension, as the kind says less than the name.
const std::array<KindRow, 5> kKindRows{{
    {"text", "个人随笔", 0.4f},
    {"image", "图片媒体", 0.7f},
    {"video", "图片媒体", 0.7f},
    {"audio", "图片媒体", 0.7f},
    {"archive", "待分类", 0.5f},
}};

RuleMatch match_of(std::string_view category, float confidence, std::string_view reason) {
  return {std::string(category), confidence, std::string(reason)};
}

// Searches the whole name, extension included, so "logo.psd" is settled here by "psd". Matches are
// plain substrings without word boundaries: "designer" contains "design". In "hotel_invoice.pdf"
// both "hotel" (5) and "invoice" (7) occur, and the longer one gives 财务报销.
std::optional<RuleMatch> by_keyword(std::string_view name) {
  const std::string lower = common::to_lower(name);
  const KeywordRow* best_row = nullptr;
  std::size_t best_length = 0;
  for (const auto& row : kKeywordRows) {
    for (const auto keyword : row.keywords) {
      if (lower.find(keyword) == std::string::npos) continue;
      // Length is taken in characters because a Chinese character fills three bytes in UTF-8. By
      // bytes, 发票 (6) would beat "photo" (5); by characters it loses 2 to 5.
      const std::size_t length = common::char_count(keyword);
      // Strictly greater, so an equal length in a later row changes nothing: "合同报告.pdf" stays with
      // 法务合规, whose row comes before 项目管理.
      if (length > best_length) {
        best_row = &row;
        best_length = length;
      }
    }
  }
  if (best_row == nullptr) return std::nullopt;
  return match_of(best_row->category, best_row->confidence, kReasonFilenameKeyword);
}

// The extension as a path sees it, lower-cased; nothing when the name has none.
std::optional<std::string> extension_of(std::string_view name) {
  // `auto` copies the string here; a reference would dangle, because the temporary paths end with
  // this statement. Only the last suffix counts ("a.tar.gz" gives ".gz"), and a leading dot alone
  // makes no extension (".bashrc" gives none).
  const auto extension = std::filesystem::path(std::string(name)).extension().native();
  if (extension.empty()) return std::nullopt;
  // Drops the dot. A name ending in a dot leaves an empty string, which equals no table entry.
  return common::to_lower(common::lossy_utf8(std::string_view(extension).substr(1)));
}

std::optional<RuleMatch> by_extension(std::string_view name) {
  const auto extension = extension_of(name);
  if (!extension) return std::nullopt;
  for (const auto& row : kExtensionRows) {
    for (const auto known : row.extensions) {
      if (known == *extension) return match_of(row.category, row.confidence, kReasonFileExtension);
    }
  }
  return std::nullopt;
}

std::optional<RuleMatch> by_kind(std::string_view kind) {
  for (const auto& row : kKindRows) {
    if (row.kind == kind) return match_of(row.category, row.confidence, kReasonFileType);
  }
  return std::nullopt;
}

}  // namespace

// "notes.txt" with kind "text" passes the first two lookups without a hit and ends as 个人随笔 with
// 0.4.
std::optional<RuleMatch> rule_classify(std::string_view name, std::string_view kind) {
  if (auto found = by_keyword(name)) return found;
  if (auto found = by_extension(name)) return found;
  return by_kind(kind);
}

}  // namespace ai_classify
