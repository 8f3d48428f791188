// The reading field visitor's view of keys no field declared: what content errors name.
#include <gtest/gtest.h>

#include "engine/core/Fields.h"

namespace {

// Reads "m_A" twice (a base and a derived class may both declare it) and "m_B" once.
struct Twice {
  int a = 0, b = 0;
  void Fields(Vanto::FieldVisitor& v) {
    v("m_A", a);
    v("m_A", a);
    v("m_B", b);
  }
};

}  // namespace

TEST(FieldRead, UnknownKeysAreThoseNoFieldDeclared) {
  const struct {
    const char* input;
    std::vector<std::string> unknown;
  } cases[] = {
      {R"({"m_A": 1, "m_B": 2})", {}},
      {R"({})", {}},
      {R"({"m_A": 1, "m_Bogus": 2})", {"m_Bogus"}},  // as many keys as reads: still one unknown
      {R"({"m_A": 1, "m_B": 2, "m_C": 3, "m_D": 4})", {"m_C", "m_D"}},
      {R"({"m_X": 1})", {"m_X"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const Vanto::Json in = Vanto::Json::parse(c.input);
    Vanto::ContentContext ctx;
    Vanto::FieldVisitor v(in, ctx);
    Twice t;
    t.Fields(v);
    EXPECT_EQ(v.UnknownKeys(), c.unknown);
  }
}
