#include "ai_classify/records.h"

namespace ai_classify {

void to_json(common::Json& j, const FileTriple& t) { j = common::Json::array({t.path, t.name, t.kind}); }

void to_json(common::Json& j, const ClassifyItem& item) {
  j = common::Json::object();
  j["file_path"] = item.file_path;
  j["file_name"] = item.file_name;
  j["category"] = item.category;
  j["category_id"] = item.category_id;
  j["tag"] = item.tag;
  j["target_folder"] = item.target_folder;
  j["confidence"] = common::json_f32(item.confidence);
  j["reason"] = item.reason;
  j["is_protected"] = item.is_protected;
  j["protection_reason"] = item.protection_reason;
}

void to_json(common::Json& j, const ClassifyPlan& plan) {
  j = common::Json::object();
  j["categories"] = common::Json::object();
  for (const auto& [name, items] : plan.categories) j["categories"][name] = items;
  j["category_ids"] = common::Json::object();
  for (const auto& [name, id] : plan.category_ids) j["category_ids"][name] = id;
  j["unclassified"] = plan.unclassified;
  j["protected"] = plan.protected_items;
  j["total_files"] = plan.total_files;
  j["confidence_avg"] = common::json_f32(plan.confidence_avg);
}

}  // namespace ai_classify

using common::Json;
using common::ReadResult;

ReadResult<ai_classify::FileTriple> common::JsonRead<ai_classify::FileTriple>::read(const Json& v) {
  constexpr std::string_view expected = "a tuple of size 3";
  if (!v.is_array()) return error::err(invalid_type(v, expected));
  if (v.size() < 3) return error::err(fmt::format("invalid length {}, expected {}", v.size(), expected));
  if (v.size() > 3) return error::err(fmt::format("invalid length {}, expected fewer elements in array", v.size()));
  ai_classify::FileTriple t;
  std::string* slots[] = {&t.path, &t.name, &t.kind};
  for (std::size_t i = 0; i < 3; ++i) {
    auto s = read_json<std::string>(v[i]);
    if (!s) return error::err(std::move(s).error());
    *slots[i] = std::move(s).value();
  }
  return t;
}

ReadResult<ai_classify::ClassifyItem> common::JsonRead<ai_classify::ClassifyItem>::read(const Json& v) {
  using ai_classify::ClassifyItem;
  static const auto reader = RecordReader<ClassifyItem>("struct ClassifyItem")
                                 .required("file_path", &ClassifyItem::file_path)
                                 .required("file_name", &ClassifyItem::file_name)
                                 .required("category", &ClassifyItem::category)
                                 .defaulted("category_id", &ClassifyItem::category_id)
                                 .required("tag", &ClassifyItem::tag)
                                 .required("target_folder", &ClassifyItem::target_folder)
                                 .required("confidence", &ClassifyItem::confidence)
                                 .required("reason", &ClassifyItem::reason)
                                 .required("is_protected", &ClassifyItem::is_protected)
                                 .required("protection_reason", &ClassifyItem::protection_reason);
  return reader.read(v);
}

ReadResult<ai_classify::ClassifyPlan> common::JsonRead<ai_classify::ClassifyPlan>::read(const Json& v) {
  using ai_classify::ClassifyPlan;
  static const auto reader = RecordReader<ClassifyPlan>("struct ClassifyPlan")
                                 .required("categories", &ClassifyPlan::categories)
                                 .defaulted("category_ids", &ClassifyPlan::category_ids)
                                 .required("unclassified", &ClassifyPlan::unclassified)
                                 .required("protected", &ClassifyPlan::protected_items)
                                 .required("total_files", &ClassifyPlan::total_files)
                                 .required("confidence_avg", &ClassifyPlan::confidence_avg);
  return reader.read(v);
}
