/*
 * Keeps one process-wide table of shaders by name and answers questions about a material from its
 * own property maps and keywords. Lookup and registration take the same mutex, so both may be
 * called from several threads; a material has no lock of its own. The content reader at the end
 * turns a shader name into a new material through that table, and the two Draws queries combine
 * the shader's program with the keywords.
 */
#include "engine/render/Material.h"

#include <mutex>

namespace Vanto {
namespace {

struct ShaderTable {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<Shader>, std::less<>> byName;
  ShaderTable() {
    for (auto& s : {std::make_shared<Shader>("Sprites/Default", ShaderProgram::Sprite),
                    std::make_shared<Shader>("KordoUI/Default", ShaderProgram::UIDefault),
                    std::make_shared<Shader>("KordoUI/KDUIOutLine", ShaderProgram::UIOutline),
                    std::make_shared<Shader>("Hidden/BlitCopy", ShaderProgram::Copy)})
      byName[s->Name()] = s;
  }
};

// Built on the first call, so a registration that runs during static initialisation already finds
// the built-in shaders in place.
ShaderTable& Table() {
  static ShaderTable t;
  return t;
}

constexpr std::string_view kGrey = "VANTO_KORDOUI_ISGRAY";

}  // namespace

std::shared_ptr<Shader> Shader::Find(std::string_view name) {
  ShaderTable& t = Table();
  std::lock_guard lock(t.mutex);
  auto it = t.byName.find(name);
  return it == t.byName.end() ? nullptr : it->second;
}

void Shader::Register(std::shared_ptr<Shader> shader) {
  if (!shader) return;
  ShaderTable& t = Table();
  std::lock_guard lock(t.mutex);
  // The name is read for the key before the assignment empties the pointer. A name already present
  // gets the new shader, while materials made earlier keep the one they hold.
  t.byName[shader->Name()] = std::move(shader);
}

Material::Material(std::shared_ptr<Shader> shader) : shader_(std::move(shader)) {
  if (shader_) name_ = shader_->Name();
  // These defaults are set at construction only; a later SetShader leaves the property maps as
  // they are.
  if (shader_ && shader_->Program() == ShaderProgram::UIOutline) {
    colors_["_OutLineColor"] = Color::Black();
    floats_["_OutLineSpread"] = 0.007f;
  }
}

float Material::GetFloat(std::string_view name, float fallback) const {
  auto it = floats_.find(name);
  return it == floats_.end() ? fallback : it->second;
}

Vector4 Material::GetVector(std::string_view name) const {
  auto it = vectors_.find(name);
  return it == vectors_.end() ? Vector4{} : it->second;
}

Color Material::GetColor(std::string_view name, Color fallback) const {
  auto it = colors_.find(name);
  return it == colors_.end() ? fallback : it->second;
}

std::shared_ptr<Texture> Material::GetTexture(std::string_view name) const {
  auto it = textures_.find(name);
  return it == textures_.end() ? nullptr : it->second;
}

bool Material::HasProperty(std::string_view name) const {
  return floats_.count(name) || vectors_.count(name) || colors_.count(name) || textures_.count(name);
}

bool Material::DrawsGrey() const {
  if (!shader_) return false;
  auto p = shader_->Program();
  return (p == ShaderProgram::UIDefault || p == ShaderProgram::UIOutline) && IsKeywordEnabled(kGrey);
}

bool Material::DrawsOutline() const {
  return shader_ && shader_->Program() == ShaderProgram::UIOutline && IsKeywordEnabled("OUTLINE_ENABLE");
}

}  // namespace Vanto

#include "engine/core/Debug.h"

namespace Vanto {

void FieldCodec<std::shared_ptr<Material>>::Read(const Json& j, std::shared_ptr<Material>& v, ContentContext& ctx) {
  if (j.is_null()) {
    v = nullptr;
    return;
  }
  if (!j.is_string()) detail::ThrowKind("a shader name", j);
  auto shader = Shader::Find(j.get<std::string>());
  if (!shader) {
    Debug::LogError(ctx.file + ": " + ctx.where + ": unknown shader \"" + j.get<std::string>() + "\"");
    v = nullptr;
    return;
  }
  v = std::make_shared<Material>(shader);
}

}  // namespace Vanto
