// Something that shows one of several pages (driven by page dots).
#pragma once

namespace Kordo {

class IKDPage {
public:
  virtual ~IKDPage() = default;
  virtual void ShowPage(int index) = 0;
};

}  // namespace Kordo
