/*
 * Keeps one process-wide list of canvas factories and asks them in order of registration; the
 * first canvas returned wins.
 */
#include "engine/render/EffectCanvas.h"

#include <mutex>

#include "engine/core/Platform.h"
#include "engine/render/Texture.h"

namespace Vanto {
namespace {

struct Factories {
  std::mutex mutex;
  std::vector<EffectCanvas::Factory> list;
};

// Built on first use, so a factory registered during another file's static initialisation finds
// the list ready.
Factories& Table() {
  static Factories f;
  return f;
}

}  // namespace

void EffectCanvas::RegisterFactory(Factory factory) {
  if (!factory) return;
  Factories& f = Table();
  std::lock_guard lock(f.mutex);
  f.list.push_back(factory);
}

std::unique_ptr<EffectCanvas> EffectCanvas::For(RenderDevice& device) {
  Factories& f = Table();
  std::vector<Factory> list;
  {
    // Copied so the factories run without the lock; one that registers another would otherwise
    // deadlock.
    std::lock_guard lock(f.mutex);
    list = f.list;
  }
  for (Factory make : list)
    if (auto canvas = make(device)) return canvas;
  return nullptr;
}

int EffectCanvas::Width(const RenderTexture* target) { return target ? target->Width() : Screen::Width(); }
int EffectCanvas::Height(const RenderTexture* target) { return target ? target->Height() : Screen::Height(); }

}  // namespace Vanto
