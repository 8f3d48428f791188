/*
 * Checks two basics of the engine through the test application: stepping frames updates a
 * component, and a component reads its fields from JSON.
 */
#include <gtest/gtest.h>
#include "tests/support/TestApp.h"
#include "engine/core/Time.h"
#include "engine/core/Stagebit.h"
#include <cstdio>
struct C : Vanto::Component { int n=0; void Update() override { n++; std::printf("dt %f frame %lld\n", Vanto::Time::DeltaTime(), (long long)Vanto::Time::FrameCount()); } };
TEST(Smoke, AppSteps) { VantoTest::TestApp t; auto* s = Vanto::Stagebit::Create("x"); auto* c = s->AddComponent<C>(); t.Step(3); EXPECT_EQ(c->n, 3); }
#include "engine/core/Fields.h"
struct F : Vanto::Component { float a = 1; void Fields(Vanto::FieldVisitor& v) override { v("a", a); } };
TEST(Smoke, Fields) { VantoTest::TestApp t; auto* s = Vanto::Stagebit::Create("x"); auto* c = s->AddComponent<F>();
  // The JSON holds the integer 5, so the visit has to replace the default 1 and convert to float.
  Vanto::Json j = {{"a", 5}}; Vanto::ContentContext ctx; Vanto::FieldVisitor v(j, ctx); c->Fields(v); EXPECT_EQ(c->a, 5); }
