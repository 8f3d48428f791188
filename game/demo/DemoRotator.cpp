/*
 * Turns its object about the local z axis by an angle scaled with frame time, then reports at
 * intervals that the component counts itself. Fields exposes the speed and the interval by name.
 */
#include "game/demo/DemoRotator.h"

#include <cstdio>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Debug.h"
#include "engine/core/Fields.h"
#include "engine/core/Stagebit.h"
#include "engine/core/Time.h"

namespace Game {

static Vanto::RegisterComponent<DemoRotator> registerDemoRotator("DemoRotator");

void DemoRotator::Update() {
  Vanto::Transform* t = GetTransform();
  Vanto::Vector3 e = t->LocalEulerAngles();
  e.z += m_DegreesPerSecond * Vanto::Time::DeltaTime();
  t->LocalEulerAngles(e);
  // Testing m_LogEvery first keeps zero out of the modulo and leaves the count untouched when
  // logging is off.
  if (m_LogEvery > 0 && ++frames_ % m_LogEvery == 0) {
    char line[128];
    std::snprintf(line, sizeof line, "'%s' at frame %lld, angle %.1f", Name().c_str(),
                  static_cast<long long>(Vanto::Time::FrameCount()), double(t->LocalEulerAngles().z));
    Vanto::Debug::Log(line);
  }
}

void DemoRotator::Fields(Vanto::FieldVisitor& v) {
  v("m_DegreesPerSecond", m_DegreesPerSecond);
  v("m_LogEvery", m_LogEvery);
}

}  // namespace Game
