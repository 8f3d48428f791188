// A veto on raycast hits: a component that implements it on a hit object decides whether the
// framework's 2D raycaster keeps hits on that object (false drops them).
#pragma once

namespace Kordo {

class IKDRaycastFilter {
public:
  virtual ~IKDRaycastFilter() = default;
  virtual bool IsRaycastValid() = 0;
};

}  // namespace Kordo
