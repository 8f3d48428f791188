/*
 * Turns resource files into sprites and resolves the references that content uses for them. A
 * picture or a render texture becomes one sprite covering its whole area, while an atlas file is
 * parsed into a map of named sprites whose textures come from the resource system. A reference
 * without a '#' loads a sprite resource; one with a '#' loads the atlas and looks the name up in
 * it. Reading a sprite field goes through that same lookup and logs a reference that leads
 * nowhere.
 */
#include "engine/render/Sprite.h"

#include "engine/core/Debug.h"

namespace Vanto {
namespace {

RegisterResourceLoader<Sprite> spriteLoader({".png", ".svg", ".rendertexture.json"}, [](const ResourceFile& f) -> std::shared_ptr<Asset> {
  // A render texture's sprite shows what is drawn into the render texture resource of the path.
  if (f.file.size() > f.path.size() && f.file.compare(f.path.size(), std::string::npos, ".rendertexture.json") == 0) {
    // The units come from the render texture, not from the default of 100: one 200 pixels wide at
    // 50 pixels per unit makes a sprite 4 units wide.
    auto rt = Resources::Load<RenderTexture>(f.path);
    if (!rt) return nullptr;
    return Sprite::Create(std::make_shared<Texture>(rt), {0, 0, float(rt->Width()), float(rt->Height())}, {0.5f, 0.5f}, rt->PixelsPerUnit());
  }
  // The sprite shares the texture resource of the same path.
  auto tex = Resources::Load<Texture>(f.path);
  if (!tex) return nullptr;
  return Sprite::Create(tex, {0, 0, float(tex->Width()), float(tex->Height())});
});

RegisterResourceLoader<SpriteAtlas> atlasLoader({".atlas.json"}, [](const ResourceFile& f) -> std::shared_ptr<Asset> {
  return SpriteAtlas::Parse(f);
});

}  // namespace

// A value of zero, below zero or NaN becomes 100, so GetBounds can divide by it.
Sprite::Sprite(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot, float pixelsPerUnit)
    : texture_(std::move(texture)), rect_(rect), pivot_(pivot), pixelsPerUnit_(pixelsPerUnit > 0 ? pixelsPerUnit : 100) {}

// The pivot is the local origin, so the centre moves by the pivot's distance from the middle. A
// 200 x 100 rectangle at 100 pixels per unit with pivot (0, 0) has size (2, 1) and centre (1,
// 0.5).
Bounds Sprite::GetBounds() const {
  float w = rect_.width / pixelsPerUnit_, h = rect_.height / pixelsPerUnit_;
  return {{(0.5f - pivot_.x) * w, (0.5f - pivot_.y) * h, 0}, {w, h, 0}};
}

std::shared_ptr<Sprite> SpriteAtlas::GetSprite(const std::string& name) const {
  auto it = sprites_.find(name);
  return it == sprites_.end() ? nullptr : it->second;
}

// The map is ordered by key, so the names come out sorted, whatever their order in the file.
std::vector<std::string> SpriteAtlas::SpriteNames() const {
  std::vector<std::string> out;
  for (auto& [name, s] : sprites_) out.push_back(name);
  return out;
}

// Without a usable list the whole atlas is null, but a bad entry is logged and left out, so one
// mistake does not cost the other sprites.
std::shared_ptr<SpriteAtlas> SpriteAtlas::Parse(const ResourceFile& f) {
  // The last argument turns exceptions off: text that is not JSON gives a discarded value, which
  // is neither array nor object and so ends in the error below.
  Json j = Json::parse(f.bytes.begin(), f.bytes.end(), nullptr, false);
  const Json* list = nullptr;
  auto atlas = std::make_shared<SpriteAtlas>();
  if (j.is_array()) list = &j;
  else if (j.is_object() && j.contains("sprites") && j["sprites"].is_array()) {
    list = &j["sprites"];
    if (j.contains("name") && j["name"].is_string()) atlas->atlasName_ = j["name"].get<std::string>();
  }
  if (!list) {
    Debug::LogError("Sprite atlas \"" + f.file + "\" is not valid: it needs a list of sprites (" +
                    (j.is_discarded() ? std::string("the file is not JSON") : "no \"sprites\" list") + ").");
    return nullptr;
  }
  for (std::size_t i = 0; i < list->size(); ++i) {
    const Json& e = (*list)[i];
    std::string where = f.file + ": sprite " + std::to_string(i);
    if (!e.is_object() || !e.contains("name") || !e["name"].is_string()) {
      Debug::LogError(where + " needs a \"name\"; skipped.");
      continue;
    }
    std::string name = e["name"].get<std::string>();
    where = f.file + ": sprite \"" + name + "\"";
    // What is thrown for an entry is caught inside the loop, which goes on with the next one.
    try {
      Vector2 pivot{0.5f, 0.5f};
      float ppu = 100;
      ContentContext ctx;
      ctx.file = f.file;
      if (e.contains("pivot")) FieldCodec<Vector2>::Read(e["pivot"], pivot, ctx);
      if (e.contains("pixelsPerUnit")) FieldCodec<float>::Read(e["pixelsPerUnit"], ppu, ctx);
      std::shared_ptr<Sprite> sprite;
      // "file" wins when an entry has both "file" and "sheet". A "sheet" without a "rect" ends in
      // the error of the last branch.
      if (e.contains("file") && e["file"].is_string()) {
        auto tex = Resources::Load<Texture>(e["file"].get<std::string>());
        if (!tex) throw FormatError("missing picture \"" + e["file"].get<std::string>() + "\"");
        sprite = Sprite::Create(tex, {0, 0, float(tex->Width()), float(tex->Height())}, pivot, ppu);
      } else if (e.contains("sheet") && e["sheet"].is_string() && e.contains("rect")) {
        auto tex = Resources::Load<Texture>(e["sheet"].get<std::string>());
        if (!tex) throw FormatError("missing sheet \"" + e["sheet"].get<std::string>() + "\"");
        Rect r;
        FieldCodec<Rect>::Read(e["rect"], r, ctx);
        // The 0.01 leaves room for float rounding: on a sheet 64 pixels wide a right edge at
        // 64.005 passes and one at 64.02 does not.
        if (r.width <= 0 || r.height <= 0 || r.x < 0 || r.y < 0 || r.xMax() > float(tex->Width()) + 0.01f ||
            r.yMax() > float(tex->Height()) + 0.01f)
          throw FormatError("rect lies outside its sheet of " + std::to_string(tex->Width()) + " x " +
                            std::to_string(tex->Height()));
        sprite = Sprite::Create(tex, r, pivot, ppu);
      } else {
        throw FormatError("needs \"file\", or \"sheet\" with \"rect\"");
      }
      sprite->ownName_ = name;
      // The same form LoadSpriteReference splits, so a written sprite field finds this sprite
      // again when read.
      sprite->reference_ = f.path + "#" + name;
      // emplace leaves an existing entry alone, so the first sprite of a name stays and the later
      // one is reported.
      if (!atlas->sprites_.emplace(name, sprite).second) throw FormatError("the name is used twice");
    } catch (const std::exception& ex) {
      Debug::LogError(where + ": " + ex.what() + "; skipped.");
    }
  }
  return atlas;
}

// "Atlases/UI#ok" gives the atlas "Atlases/UI" and the name "ok". The split is at the first '#',
// so a further one belongs to the name.
std::shared_ptr<Sprite> LoadSpriteReference(const std::string& reference) {
  auto hash = reference.find('#');
  if (hash == std::string::npos) return Resources::Load<Sprite>(reference);
  auto atlas = Resources::Load<SpriteAtlas>(reference.substr(0, hash));
  return atlas ? atlas->GetSprite(reference.substr(hash + 1)) : nullptr;
}

// Null and the empty string both mean "no sprite" and clear v without a message. A reference that
// finds nothing also leaves v null, but is logged with the file and field it stands in.
void FieldCodec<std::shared_ptr<Sprite>>::Read(const Json& j, std::shared_ptr<Sprite>& v, ContentContext& ctx) {
  if (j.is_null()) {
    v = nullptr;
    return;
  }
  if (!j.is_string()) detail::ThrowKind("a sprite path", j);
  std::string ref = j.get<std::string>();
  v = ref.empty() ? nullptr : LoadSpriteReference(ref);
  if (!v && !ref.empty()) Debug::LogError(ctx.file + ": " + ctx.where + ": missing sprite \"" + ref + "\"");
}

}  // namespace Vanto
