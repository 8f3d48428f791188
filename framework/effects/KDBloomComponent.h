// A camera component that prepares a bloom: its settings and the property names of the bloom
// passes. No bloom pass is drawn yet; its image step passes the picture on unchanged.
#pragma once

#include "engine/core/Component.h"

namespace Kordo {

class KDBloomComponent : public Vanto::Component {
public:
  struct PropertyNames {
    const char* Threshold = "_Threshold";
    const char* Curve = "_Curve";
    const char* PrefilterOffs = "_PrefilterOffs";
    const char* SampleScale = "_SampleScale";
    const char* BaseTex = "_BaseTex";
    const char* BloomTex = "_BloomTex";
    const char* Bloom_Settings = "_Bloom_Settings";
  };

  bool HasImageStep() const override { return true; }
  // A step that drew nothing would leave the camera's picture out of the frame.
  void OnRenderImage(Vanto::RenderTexture* src, Vanto::RenderTexture* dst) override;
  void Fields(Vanto::FieldVisitor& v) override;

  const PropertyNames& Names() const { return names_; }

  float intensity = 1;
  float threshold = 0.9f;

private:
  PropertyNames names_;
};

}  // namespace Kordo
