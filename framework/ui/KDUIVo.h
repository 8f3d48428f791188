// The registration record of one panel: its id, the object template it is loaded from, its
// layer order on the canvas, and whether its view is placed in scenes instead of loaded.
#pragma once

#include <string>

namespace Kordo {

struct KDUIVo {
  int UIID = 0;
  std::string Url;
  int Order = 0;
  bool IsLink = false;

  static KDUIVo Create(int uiid, std::string url, int order, bool isLink) {
    KDUIVo vo;
    vo.UIID = uiid;
    vo.Url = std::move(url);
    vo.Order = order;
    vo.IsLink = isLink;
    return vo;
  }
};

}  // namespace Kordo
