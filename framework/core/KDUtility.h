// Static helpers of the framework: geometry, colours, time texts, random picks, files and
// device queries. Holds no state of its own beyond the seams that later layers fill in (the
// image writer, the pointer event system's hit query) and the random engine of the picks.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Math.h"

namespace Vanto {
class Stagebit;
class Transform;
}  // namespace Vanto

namespace Kordo {

// A colour of four 8-bit channels.
struct Color32 {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
};

// What decides the drawing order of two renderers, read from them by RenederSorting.
struct KDSortKey {
  int sortingLayerId = 0;
  int sortingOrder = 0;
  float worldZ = 0;
};

// Pixels to encode: rows from top to bottom, four bytes (r, g, b, a) per pixel.
struct KDImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

class KDUtility {
public:
  // Writes an image as JPEG at the given quality (1..100); false when the file cannot be made.
  using JPGWriter = bool (*)(const std::string& path, const KDImage& image, int quality);

  // The unix epoch that GetTimeStamp counts from.
  static constexpr std::int64_t EpochYear = 1970;

  static bool IsChinese();

  static int RenederSorting(const KDSortKey& a, const KDSortKey& b);
  // For any renderer that reports its sorting layer id, sorting order and transform.
  template <class Renderer>
  static int RenederSorting(const Renderer* a, const Renderer* b) {
    return RenederSorting(KeyOf(a), KeyOf(b));
  }

  static void RotateSelf(float radians, Vanto::Vector2& v);
  static Vanto::Vector2 RotatePos(float radians, Vanto::Vector2 org, Vanto::Vector2 rotate);
  static bool EqualColor32(Color32 a, Color32 b);

  static bool isFileExists(const std::string& path);
  // JPEG at quality 100, creating or truncating the file. Throws std::runtime_error when the
  // file cannot be written.
  static void SaveJPG(const std::string& path, const KDImage& texture);
  // The platform layer points this at its own encoder; the built-in one needs no device.
  static void SetJPGWriter(JPGWriter writer);

  // The first root object of the active scene with exactly that name, or null.
  static Vanto::Stagebit* GetTopObject(std::string_view name);
  // The finger id of the first touch in the frame it began, else -1.
  static int InputDown();
  // Whether the pointer with the id is over an object of the current pointer event system;
  // false without one.
  static bool IsPointerOverStagebit(int fingerId);

  // Seconds from 1970-01-01 00:00:00 to the local wall-clock time now, rounded half to even.
  static std::int64_t GetTimeStamp();
  // Four bytes of the system's cryptographic random source as a little-endian int32.
  static std::int32_t GetRandomSeed();
  // Best effort on desktop: a default route through a non-cellular network interface.
  static bool IsWifi();

  // Unsigned angle in degrees (0..180) between first - cen and second - cen.
  static float Angle(Vanto::Vector3 cen, Vanto::Vector3 first, Vanto::Vector3 second);
  // Foot of the perpendicular from pOut onto the line through pLine with slope k.
  static void GetProjectivePoint(Vanto::Vector3 pLine, float k, Vanto::Vector3 pOut, Vanto::Vector3& pProject);
  // Euler angles (0, 0, a) that turn an object's up axis from curPos towards targetPos.
  static Vanto::Vector3 GetTargetAngle(Vanto::Vector3 curPos, Vanto::Vector3 targetPos);
  static bool Contains(const Vanto::Rect& rectA, const Vanto::Rect& rectB);

  // Destroys every child of tf, last child first.
  static void DestroyChildren(Vanto::Transform* tf);
  static void ResetLocalTransform(Vanto::Transform* t);

  // An element at a uniformly random index; the empty value for an empty list.
  template <class T>
  static T GetRandomItemFromList(const std::vector<T>& list) {
    if (list.empty()) return T{};
    return list[RandomIndex(list.size())];
  }
  template <class T>
  static T GetRandomItemFromListDelete(std::vector<T>& list) {
    if (list.empty()) return T{};
    std::size_t i = RandomIndex(list.size());
    T item = std::move(list[i]);
    list.erase(list.begin() + std::ptrdiff_t(i));
    return item;
  }
  // The picks draw from the running app's random source on its thread, so a recorded run picks
  // the same again when replayed with its seed; off it (a worker, no app) from a per-thread
  // engine seeded from GetRandomSeed. SeedRandom seeds the one the calling thread uses.
  static void SeedRandom(std::uint32_t seed);
  static std::size_t RandomIndex(std::size_t count);

  // "RRGGBBAA", each channel x 255 rounded half to even (clamped to 0..255).
  static std::string ColorToHex(Vanto::Color color);
  // Reads RRGGBBAA; fewer than 8 characters or a non-hexadecimal pair throws ParseError.
  static Vanto::Color HexToColor(std::string_view hex);
  // "mm:ss", or "hh:mm:ss" with isHour (hours modulo 24, whole days dropped).
  static std::string TimeToString(float time, bool isHour);

  static int Abs(int num) { return num < 0 ? -num : num; }
  static float Abs(float num) { return num < 0 ? -num : num; }
  static bool IsOdd(int num) { return (num & 1) != 0; }

private:
  template <class Renderer>
  static KDSortKey KeyOf(const Renderer* r) {
    return {r->SortingLayerID(), r->SortingOrder(), r->GetTransform()->Position().z};
  }
  static std::mt19937& randomEngine();
};

}  // namespace Kordo
