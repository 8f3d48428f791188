// The describing field visitor: the fields a class declares, with their kinds, their current
// values as content would write them, and which are required (docs and editor schemas).
#include <gtest/gtest.h>

#include "engine/core/Fields.h"
#include "engine/tween/Ease.h"

namespace {

struct Record {
  std::string ID = "none";
  int m_Count = 3;
  std::vector<float> m_Weights{0.5f};
  Vanto::Ease m_Ease = Vanto::Ease::OutBack;
  Vanto::Color m_Tint = Vanto::Color::White();
  void Fields(Vanto::FieldVisitor& v) {
    v.Required("ID", ID);
    v("m_Count", m_Count);
    v("m_Weights", m_Weights);
    v("m_Ease", m_Ease);
    v("m_Tint", m_Tint);
  }
};

}  // namespace

TEST(FieldDescribe, ListsNamesKindsDefaultsAndRequiredKeysInOrder) {
  Record r;
  std::vector<Vanto::FieldInfo> fields;
  Vanto::ContentContext ctx;
  Vanto::FieldVisitor v(&fields, ctx);
  r.Fields(v);
  ASSERT_EQ(fields.size(), 5u);
  const struct {
    const char* name;
    const char* kind;
    const char* value;
    bool required;
  } want[] = {{"ID", "text", R"("none")", true},
              {"m_Count", "int", "3", false},
              {"m_Weights", "list of float", "[0.5]", false},
              {"m_Ease", nullptr, R"("OutBack")", false},
              {"m_Tint", "colour", "[1.0, 1.0, 1.0, 1.0]", false}};
  for (std::size_t i = 0; i < fields.size(); ++i) {
    SCOPED_TRACE(want[i].name);
    EXPECT_EQ(fields[i].name, want[i].name);
    if (want[i].kind) {
      EXPECT_EQ(fields[i].kind, want[i].kind);
    }
    EXPECT_EQ(fields[i].defaultValue, Vanto::Json::parse(want[i].value));
    EXPECT_EQ(fields[i].required, want[i].required);
  }
  // An enumeration lists its names.
  EXPECT_NE(fields[3].kind.find("one of Linear, InSine"), std::string::npos) << fields[3].kind;
  EXPECT_NE(fields[3].kind.find("OutBack"), std::string::npos);
}
