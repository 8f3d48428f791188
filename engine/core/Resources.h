// Resources: content loaded synchronously by path without extension from the content root.
// Each kind of resource has a loader with the file endings it looks for (a text "Configs/A"
// is "Configs/A.json", ".txt" or ".bytes"; a configuration asset is "<path>.asset.json"; an
// object template "<path>.template.json"; a scene "Scenes/<name>.scene.json"). Paths that are
// absolute, contain "..", a backslash or a NUL are refused: nothing leaves the content root.
// Loaded resources are cached; pictures and sounds that nothing holds any more are dropped at the
// next scene load (Asset::ReleasedWhenUnused), the rest stays for the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/TypeTag.h"

namespace Vanto {

class FieldVisitor;

class Asset {
public:
  virtual ~Asset() = default;
  // The file name without folders and endings, e.g. "bgm1" for "Sounds/bgm1".
  const std::string& Name() const { return name_; }
  // The path it was loaded by.
  const std::string& Path() const { return path_; }
  // Whether the cache may drop it once nothing else holds it: kinds that are big and cheap to
  // read again (pictures, sounds). A later load reads it anew.
  virtual bool ReleasedWhenUnused() const { return false; }
  // Frees what it can make again by itself (a picture's rasterisations) when it has not been
  // used since that frame; returns the bytes freed.
  virtual std::size_t ReleaseCopiesUnusedSince(std::int64_t frame) {
    (void)frame;
    return 0;
  }

private:
  friend class Resources;
  std::string name_;
  std::string path_;
};

class TextAsset : public Asset {
public:
  explicit TextAsset(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  std::string Text() const { return std::string(bytes_.begin(), bytes_.end()); }
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

private:
  std::vector<std::uint8_t> bytes_;
};

// A configuration asset: a class with fields, stored as {"type": "<Class>", "fields": {...}}.
class ConfigAsset : public Asset {
public:
  virtual void Fields(FieldVisitor& /*v*/) {}
};

// The file a loader receives.
struct ResourceFile {
  std::string path;  // as requested, without ending
  std::string file;  // the file found, relative to the content root
  std::vector<std::uint8_t> bytes;
  // For a loader registered to read only the head of its files: whether `bytes` may be only
  // the head, and a reader of the file (up to n bytes from an offset) that may be used from any
  // thread, later too. Otherwise `bytes` is the whole file and `reader` is empty.
  bool partial = false;
  std::function<std::optional<std::vector<std::uint8_t>>(std::size_t offset, std::size_t maxBytes)> reader{};
};

class Resources {
public:
  // A loader may take the file's bytes (move them out): the file is not used after it.
  using LoadFn = std::function<std::shared_ptr<Asset>(ResourceFile&)>;

  // Longest path and longest part between slashes; a file name is the part and its ending,
  // which must stay under the file system's 255 bytes.
  static constexpr std::size_t kMaxPathBytes = 1024;
  static constexpr std::size_t kMaxPathPartBytes = 200;
  // Throws ArgumentError with the reason when a path may not be used: empty, a NUL, a
  // backslash, absolute, "..", or too long.
  static void CheckPath(std::string_view path);

  // The resource, or null when no file of that kind exists. Content that is broken throws
  // FormatError naming the file.
  template <class T>
  static std::shared_ptr<T> Load(std::string_view path) {
    static_assert(std::is_base_of_v<Asset, T>);
    std::shared_ptr<Asset> a;
    if constexpr (std::is_base_of_v<ConfigAsset, T> && !std::is_same_v<ConfigAsset, T>) {
      a = LoadConfigAsset(path);
      if (a && !std::dynamic_pointer_cast<T>(a)) ThrowWrongType(path, typeid(T).name());
    } else {
      a = LoadTagged(TagOf<T>(), path);
    }
    return std::static_pointer_cast<T>(a);
  }
  static std::shared_ptr<TextAsset> LoadText(std::string_view path) { return Load<TextAsset>(path); }
  // Whether a resource of kind T exists at path (the path is checked too).
  template <class T>
  static bool Exists(std::string_view path) {
    if constexpr (std::is_base_of_v<ConfigAsset, T>) return ExistsTagged(TagOf<ConfigAsset>(), path);
    else return ExistsTagged(TagOf<T>(), path);
  }
  // Drops the cached resources that may go when unused (ReleasedWhenUnused) and that nothing
  // but the cache held at the call before either; returns how many went. The app does this
  // after every scene load, so what a scene used stays for one other scene.
  static std::size_t ReleaseUnused();
  // ReleaseCopiesUnusedSince on every cached resource; returns the bytes freed.
  static std::size_t ReleaseCopiesUnusedSince(std::int64_t frame);
  // Reads a file by its exact name below the content root (no ending added, no cache).
  static std::vector<std::uint8_t> ReadFileBytes(std::string_view file);

  // Registers how resources of kind T are read, with the endings tried in order.
  // With headBytes > 0 the loader gets only the first headBytes of a file when the platform can
  // hand out a reader (ResourceFile::partial and reader), for files it reads the rest of itself.
  template <class T>
  static void RegisterLoader(std::vector<std::string> endings, LoadFn fn, std::size_t headBytes = 0) {
    RegisterTagged(TagOf<T>(), typeid(T).name(), std::move(endings), std::move(fn), headBytes);
  }

  // Configuration asset classes by name, for "type" in asset files.
  // Every file ending a loader is registered for, longest first (for the content checker).
  static std::vector<std::string> KnownEndings();
  // Reads one file (relative to the content root) with the loader of its ending, without the
  // cache. Throws what the loader throws; ArgumentError when no loader takes the ending.
  static std::shared_ptr<Asset> LoadFileUncached(const std::string& file);

  template <class T>
  static void RegisterConfigAsset(std::string className) {
    RegisterConfigClass(std::move(className), [] { return std::shared_ptr<ConfigAsset>(std::make_shared<T>()); });
  }

private:
  static std::shared_ptr<Asset> LoadTagged(const void* tag, std::string_view path);
  static bool ExistsTagged(const void* tag, std::string_view path);
  static std::shared_ptr<Asset> LoadConfigAsset(std::string_view path);
  [[noreturn]] static void ThrowWrongType(std::string_view path, const char* type);
  static void RegisterTagged(const void* tag, const char* typeName, std::vector<std::string> endings, LoadFn fn,
                             std::size_t headBytes);
  static void RegisterConfigClass(std::string className, std::function<std::shared_ptr<ConfigAsset>()> make);
};

// Registers a loader at static initialisation.
template <class T>
struct RegisterResourceLoader {
  RegisterResourceLoader(std::vector<std::string> endings, Resources::LoadFn fn, std::size_t headBytes = 0) {
    Resources::RegisterLoader<T>(std::move(endings), std::move(fn), headBytes);
  }
};

template <class T>
struct RegisterConfigAssetClass {
  explicit RegisterConfigAssetClass(std::string name) { Resources::RegisterConfigAsset<T>(std::move(name)); }
};

}  // namespace Vanto
