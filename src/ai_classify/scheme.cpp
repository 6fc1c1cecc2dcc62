/*
 * Holds the default category tree and translates between its names and ids. Each lookup is a
 * linear scan over the groups it is given and keeps no state, so it works on a changed scheme as
 * well as on the default one. The first match wins, which means a repeated name or id hides the
 * later entry. `canonical_display_name` builds the "group/child" form that `category_id_for` can
 * turn back into an id.
 */
#include "ai_classify/scheme.h"

#include <fmt/format.h>

namespace ai_classify {

// The thresholds keep their member defaults. A child's keywords serve twice in the semantic stage,
// embedded as text and split into words for the file-name bonus, so an edit here shifts both.
// Child names must agree with the categories in the rule tables: after a rename on one side,
// `canonical_display_name` no longer finds the group and returns the bare name.
ClassifyConfig ClassifyConfig::default_config() {
  ClassifyConfig config;
  config.groups = {
      {"work",
       "工作办公",
       {
           {"finance", "财务报销",
            "发票 报销 预算 差旅 财务 审批 打款 对账单 薪资 工资条 纳税 个税 发票抬头 付款申请 借款单 费用明细"},
           {"tech", "技术文档",
            "代码 服务器 部署 数据库 API 架构 开发 测试 bug 接口 运维 配置 日志 git docker kubernetes 微服务 前端 "
            "后端"},
           {"hr", "人事行政", "请假 考勤 招聘 合同 社保 入职 离职 转正 考核 培训 团建 制度 规定 工位 办公用品 名片"},
           {"project", "项目管理",
            "项目计划 排期 进度 里程碑 需求 原型 交付 甘特图 周报 月报 复盘 风险评估 资源分配 验收"},
           {"marketing", "市场营销",
            "推广 活动 海报 文案 品牌 社交媒体 竞品 用户调研 转化率 投放 公众号 短视频 直播 公关"},
           {"legal", "法务合规",
            "合同 协议 保密 知识产权 商标 专利 诉讼 合规 条款 印章 授权书 法律意见书 仲裁 合规审计"},
           {"meeting", "会议纪要", "会议记录 纪要 讨论 决议 参会人员 待办 跟进 周会 月会 评审 复盘 站会 头脑风暴"},
       }},
      {"life",
       "个人生活",
       {
           {"personal", "个人随笔", "日记 读书笔记 想法 生活 感悟 心情 随想 备忘录 灵感 草稿 杂记"},
           {"health", "健康医疗", "体检报告 疫苗 接种记录 病历 处方 医保 医院 诊断 化验单 牙科 眼科 体检套餐 心理咨询"},
           {"household", "家庭事务", "房屋租赁 购房合同 物业 水电煤 装修 搬家 家政 维修 邻居 社区 车位 房产证 户口本"},
           {"recipe", "美食菜谱", "菜谱 食谱 做饭 烘焙 食材 营养 餐厅 外卖 探店 饮品 减脂餐 婴儿辅食"},
           {"travel", "旅行出游", "旅行攻略 机票 酒店 签证 行程 景点 门票 游记 地图 拍照 行李 护照 出入境 自驾路线"},
           {"insurance", "保险理财", "保险单 保单 车险 寿险 重疾险 理财 基金 股票 投资 银行 贷款 信用卡 征信 养老金"},
           {"shopping", "购物消费", "订单 收据 购物清单 保修卡 退换货 快递 物流 会员卡 优惠券 账单"},
           {"resume", "简历求职", "个人简历 求职 招聘 面试 作品集 推荐信 离职证明 背景调查 实习 晋升材料"},
       }},
      {"education",
       "学习教育",
       {
           {"study", "学习资料", "课件 讲义 教材 笔记 作业 论文 参考文献 课程大纲 考试大纲 学习笔记 思维导图"},
           {"exam", "考试考证", "考研复习资料 公务员 资格证 四六级 雅思 托福 题库 模拟卷 成绩单 证书 准考证 考纲"},
           {"language", "语言学习", "英语 日语 韩语 单词 语法 听力 口语 翻译 留学 标化考试 语言证书"},
       }},
      {"family",
       "家庭子女",
       {
           {"kids_edu", "子女教育", "成绩单 家长通知 学校活动 兴趣班 补习 幼儿园 小学 中学 升学 学区房 家长会"},
           {"kids_health", "子女健康", "疫苗接种记录 生长曲线 儿科病历 过敏史 视力检查 牙齿矫正"},
       }},
      {"assets",
       "资产证件",
       {
           {"identity", "证件身份", "身份证 护照 驾照 结婚证 出生证 居住证 签证 户口本 毕业证 学位证 资格证扫描件"},
           {"assets_doc", "资产证明", "房产证 车辆登记证 存款证明 流水 征信报告 股权 期权 遗嘱 赠与"},
       }},
      {"media",
       "媒体设计",
       {
           {"media_files", "图片媒体", "照片 图片 截图 设计稿 海报 PSD PNG JPG 视频 音频 录音 封面 配图 logo"},
           {"design", "设计素材", "icon 图标 字体 模板 样机 mockup 配色 矢量图 插画 UI UX 原型图"},
       }},
      {"uncategorized",
       "兜底",
       {
           {"pending", "待分类", "临时文件 下载 未分类 草稿 待整理 待删除 回收站 其他 杂项"},
       }},
  };
  return config;
}

// "工作办公/财务报销" gives "finance", "工作办公" alone gives "work". 待分类 is answered before the scan, so it
// has an id even in a scheme without that child.
std::string ClassifyConfig::category_id_for(const ClassifyConfig& config, std::string_view text) {
  if (text == kPendingName) return std::string(kPendingId);
  // Splits at the first slash only, so "a/b/c" looks for the child "b/c" in group "a". When the
  // pair is not found, the whole text still goes through the name scan below, where a name that
  // itself holds a slash can match.
  if (const auto slash = text.find('/'); slash != std::string_view::npos) {
    const auto group_part = text.substr(0, slash);
    const auto child_part = text.substr(slash + 1);
    for (const auto& group : config.groups) {
      if (group.name != group_part) continue;
      for (const auto& child : group.children) {
        if (child.name == child_part) return child.id;
      }
    }
  }
  // Each group is compared just before its own children, so a child of an earlier group comes
  // ahead of a later group with the same name.
  for (const auto& group : config.groups) {
    if (group.name == text) return group.id;
    for (const auto& child : group.children) {
      if (child.name == text) return child.id;
    }
  }
  return {};
}

// Only child ids are compared: "finance" gives 工作办公, while the group id "work" gives the
// unknown-parent name.
std::string ClassifyConfig::find_parent_name(const std::vector<CategoryGroup>& groups, std::string_view child_id) {
  for (const auto& group : groups) {
    for (const auto& child : group.children) {
      if (child.id == child_id) return group.name;
    }
  }
  return std::string(kUnknownParent);
}

std::string canonical_display_name(const std::vector<CategoryGroup>& groups, std::string_view name) {
  // Leaving names with a slash alone makes a second call harmless: 财务报销 becomes "工作办公/财务报销" and
  // then stays so. The part before the slash is not checked against the scheme.
  if (name == kPendingName || name.find('/') != std::string_view::npos) return std::string(name);
  // All group names are checked before any child, so a name used for both stays a group.
  for (const auto& group : groups) {
    if (group.name == name) return std::string(name);
  }
  for (const auto& group : groups) {
    for (const auto& child : group.children) {
      if (child.name == name) return fmt::format("{}/{}", group.name, name);
    }
  }
  return std::string(name);
}

}  // namespace ai_classify
