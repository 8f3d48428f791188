// Base of the UI components: notified by their object's RectTransform when its rectangle
// changes size or when its children change (added, removed, reordered), so layouts and
// graphics can mark themselves for the next rebuild instead of polling.
#pragma once

#include "engine/core/Component.h"

namespace Vanto {

class RectTransform;

class UIBehaviour : public Component {
public:
  // The RectTransform of this object, or null when it has a plain transform.
  RectTransform* GetRectTransform() const;

  virtual void OnRectChanged() {}
  virtual void OnChildrenChanged() {}
};

}  // namespace Vanto
