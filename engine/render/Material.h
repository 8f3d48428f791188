// Shaders and materials. A shader is one of the built-in draw programs of the render backend,
// found by name; a material is a shader with property values and keywords. The backend reads
// a material when it draws: "KordoUI/Default" draws the image, grey when the keyword
// "VANTO_KORDOUI_ISGRAY" is on; "KordoUI/KDUIOutLine" also draws an outline of "_OutLineColor"
// and width "_OutLineSpread" (a fraction of the image width) when "OUTLINE_ENABLE" is on.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace Vanto {

class Texture;
class RenderTexture;

// What the backend does for a shader.
enum class ShaderProgram {
  Sprite,     // the image tinted by the colour
  UIDefault,  // same, with the grey keyword
  UIOutline,  // outline and grey keywords
  Copy,       // image steps: the source copied unchanged
};

class Shader {
public:
  Shader(std::string name, ShaderProgram program, int passCount = 1)
      : name_(std::move(name)), program_(program), passCount_(passCount) {}
  const std::string& Name() const { return name_; }
  ShaderProgram Program() const { return program_; }
  int PassCount() const { return passCount_; }

  // A built-in or registered shader by name, or null.
  static std::shared_ptr<Shader> Find(std::string_view name);
  // Adds a draw program under a name (the effect programs register here).
  static void Register(std::shared_ptr<Shader> shader);

private:
  std::string name_;
  ShaderProgram program_;
  int passCount_;
};

class Material {
public:
  explicit Material(std::shared_ptr<Shader> shader);
  // A copy with its own property values (a material instance).
  Material(const Material& other) = default;
  Material& operator=(const Material&) = default;

  const std::shared_ptr<Shader>& GetShader() const { return shader_; }
  void SetShader(std::shared_ptr<Shader> shader) { shader_ = std::move(shader); }
  std::string Name() const { return name_; }
  void Name(std::string n) { name_ = std::move(n); }

  void SetFloat(std::string_view name, float v) { floats_[std::string(name)] = v; }
  float GetFloat(std::string_view name, float fallback = 0) const;
  void SetVector(std::string_view name, Vector4 v) { vectors_[std::string(name)] = v; }
  Vector4 GetVector(std::string_view name) const;
  void SetColor(std::string_view name, Color c) { colors_[std::string(name)] = c; }
  Color GetColor(std::string_view name, Color fallback = Color::White()) const;
  void SetTexture(std::string_view name, std::shared_ptr<Texture> t) { textures_[std::string(name)] = std::move(t); }
  std::shared_ptr<Texture> GetTexture(std::string_view name) const;
  bool HasProperty(std::string_view name) const;

  // "_MainTex" offset (scrolling textures).
  Vector2 MainTextureOffset() const { return mainOffset_; }
  void MainTextureOffset(Vector2 o) { mainOffset_ = o; }

  void EnableKeyword(std::string_view k) { keywords_.insert(std::string(k)); }
  void DisableKeyword(std::string_view k) { keywords_.erase(std::string(k)); }
  // By view: every draw asks, and a key built as a string would be an allocation each time.
  bool IsKeywordEnabled(std::string_view k) const { return keywords_.find(k) != keywords_.end(); }
  std::vector<std::string> ShaderKeywords() const { return {keywords_.begin(), keywords_.end()}; }

  // What the backend draws for this material.
  bool DrawsGrey() const;
  bool DrawsOutline() const;

private:
  std::shared_ptr<Shader> shader_;
  std::string name_;
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, Vector4, std::less<>> vectors_;
  std::map<std::string, Color, std::less<>> colors_;
  std::map<std::string, std::shared_ptr<Texture>, std::less<>> textures_;
  std::set<std::string, std::less<>> keywords_;
  Vector2 mainOffset_{};
};

}  // namespace Vanto

#include "engine/core/Fields.h"

namespace Vanto {

// In content a material is the name of its shader ("KordoUI/Default"); each read makes a new
// material of that shader.
template <>
struct FieldCodec<std::shared_ptr<Material>> {
  static void Read(const Json& j, std::shared_ptr<Material>& v, ContentContext& ctx);
  static Json Write(const std::shared_ptr<Material>& v, ContentContext&) {
    return v && v->GetShader() ? Json(v->GetShader()->Name()) : Json(nullptr);
  }
};

}  // namespace Vanto
