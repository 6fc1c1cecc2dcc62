// The built-in scheme and its three lookups.
#include <gtest/gtest.h>

#include <set>

#include "ai_classify/scheme.h"

namespace {

using ai_classify::ClassifyConfig;

const ClassifyConfig& scheme() {
  static const ClassifyConfig config = ClassifyConfig::default_config();
  return config;
}

TEST(ClassifyScheme, SevenGroupsOfTwentyFiveUniqueCategoriesAndTheThresholds) {
  const auto& config = scheme();
  ASSERT_EQ(config.groups.size(), 7u);
  std::set<std::string> ids, child_names;
  std::size_t children = 0;
  for (const auto& group : config.groups) {
    ids.insert(group.id);
    for (const auto& child : group.children) {
      ++children;
      ids.insert(child.id);
      child_names.insert(child.name);
      EXPECT_EQ(child.name.find('/'), std::string::npos);
      EXPECT_EQ(child.keywords.find("  "), std::string::npos) << child.id;
    }
  }
  EXPECT_EQ(children, 25u);
  EXPECT_EQ(ids.size(), 32u);
  EXPECT_EQ(child_names.size(), 25u);
  EXPECT_EQ(config.high_threshold, 0.65f);
  EXPECT_EQ(config.low_threshold, 0.45f);
  EXPECT_EQ(config.groups.front().children.front().keywords,
            "发票 报销 预算 差旅 财务 审批 打款 对账单 薪资 工资条 纳税 个税 发票抬头 付款申请 借款单 费用明细");
  EXPECT_EQ(config.groups[5].children[1].keywords, "icon 图标 字体 模板 样机 mockup 配色 矢量图 插画 UI UX 原型图");
  EXPECT_EQ(config.groups.back().id, "uncategorized");
  EXPECT_EQ(config.groups.back().children.at(0).id, "pending");
}

TEST(ClassifyScheme, CategoryIdForNamesAndDisplayNames) {
  struct Case {
    std::string text, id;
  };
  const Case cases[] = {
      {"工作办公/财务报销", "finance"},
      {"财务报销", "finance"},
      {"工作办公", "work"},
      {"兜底/待分类", "pending"},
      {"待分类", "pending"},
      {"兜底", "uncategorized"},
      {"工作办公/待分类", ""},
      {"个人生活/财务报销", ""},
      {"202403", ""},
      {"", ""},
      {"媒体设计/设计素材", "design"},
      {"财务报销 ", ""},
      {"学习教育", "education"},
      {"子女健康", "kids_health"},
  };
  for (const auto& c : cases) EXPECT_EQ(ClassifyConfig::category_id_for(scheme(), c.text), c.id) << c.text;
}

TEST(ClassifyScheme, ParentNamesAndDisplayNames) {
  const auto& groups = scheme().groups;
  EXPECT_EQ(ClassifyConfig::find_parent_name(groups, "pending"), "兜底");
  EXPECT_EQ(ClassifyConfig::find_parent_name(groups, "finance"), "工作办公");
  EXPECT_EQ(ClassifyConfig::find_parent_name(groups, "work"), "其他");
  EXPECT_EQ(ClassifyConfig::find_parent_name(groups, ""), "其他");

  struct Case {
    std::string name, display;
  };
  const Case cases[] = {
      {"财务报销", "工作办公/财务报销"},
      {"图片媒体", "媒体设计/图片媒体"},
      {"技术文档", "工作办公/技术文档"},
      {"待分类", "待分类"},
      {"学习教育", "学习教育"},
      {"Misc", "Misc"},
      {"a/b", "a/b"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ai_classify::canonical_display_name(groups, c.name), c.display) << c.name;
}

}  // namespace
