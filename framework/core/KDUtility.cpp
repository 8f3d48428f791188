/*
 * Answers small questions for game code about language, files, clock, network, input and random
 * picks, and does the 2D geometry, colour and time-text arithmetic that goes with them. The
 * functions are mostly independent, and a few build on each other: RotatePos on RotateSelf,
 * GetTargetAngle on Angle. State that outlives a call sits in two function-local statics: the
 * image writer that SetJPGWriter replaces and SaveJPG calls, and the per-thread random engine.
 * SeedRandom and RandomIndex both prefer the running app's source over that engine, so a seed
 * reaches the picks made on the same thread.
 */
#include "framework/core/KDUtility.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>

#if defined(__linux__)
#include <sys/random.h>
#endif

#include "engine/core/App.h"
#include "engine/core/Errors.h"
#include "engine/core/Input.h"
#include "engine/core/Platform.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Stagebit.h"
#include "engine/core/Transform.h"
#include "engine/events/EventSystem.h"

namespace Kordo {

bool WriteJPGWithBuiltInEncoder(const std::string& path, const KDImage& image, int quality);

namespace {

// The function-local static is set on first use, so the writer is valid even when called from
// another static initialiser. Returning a reference lets SetJPGWriter assign through it.
KDUtility::JPGWriter& jpgWriter() {
  static KDUtility::JPGWriter writer = &WriteJPGWithBuiltInEncoder;
  return writer;
}

// Folds a language tag to one spelling, so "zh_Hant_HK" becomes "zh-hant-hk". The cast is needed
// because tolower is undefined for negative char values.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    c = char(std::tolower(static_cast<unsigned char>(c)));
    if (c == '_') c = '-';
  }
  return out;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Two digits, zero-padded; a negative field keeps its sign ("-05").
std::string d2(long long v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, v < 0 ? "-%02lld" : "%02lld", v < 0 ? -v : v);
  return buf;
}

}  // namespace

bool KDUtility::IsChinese() {
  std::string lang = lower(Vanto::Application::SystemLanguage());
  if (lang != "zh" && lang.rfind("zh-", 0) != 0) return false;
  // Traditional Chinese by script or by region.
  for (const char* t : {"hant", "-tw", "-hk", "-mo"})
    if (lang.find(t) != std::string::npos) return false;
  return true;
}

// Negative means a sorts before b. A later key counts only when the earlier ones tie: layer 0 with
// order 9 still precedes layer 1 with order 0.
int KDUtility::RenederSorting(const KDSortKey& a, const KDSortKey& b) {
  if (a.sortingLayerId != b.sortingLayerId) return a.sortingLayerId < b.sortingLayerId ? -1 : 1;
  if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder ? -1 : 1;
  if (a.worldZ != b.worldZ) return a.worldZ < b.worldZ ? -1 : 1;
  return 0;
}

void KDUtility::RotateSelf(float radians, Vanto::Vector2& v) {
  float c = std::cos(radians), s = std::sin(radians);
  // Both components must be computed from the old v in one assignment; setting x first would feed
  // the rotated x into y.
  v = {v.x * c - v.y * s, v.x * s + v.y * c};
}

Vanto::Vector2 KDUtility::RotatePos(float radians, Vanto::Vector2 org, Vanto::Vector2 rotate) {
  // Rotation works about the origin, so the pivot is subtracted first and added back. Turning (2,
  // 1) by a quarter turn about (1, 1) goes through (1, 0) and (0, 1) to (1, 2).
  Vanto::Vector2 d = org - rotate;
  RotateSelf(radians, d);
  return d + rotate;
}

bool KDUtility::EqualColor32(Color32 a, Color32 b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

bool KDUtility::isFileExists(const std::string& path) {
  std::error_code ec;
  // The error_code overload reports failures as false instead of throwing. A directory also gives
  // false.
  return std::filesystem::is_regular_file(path, ec);
}

void KDUtility::SaveJPG(const std::string& path, const KDImage& texture) {
  // Runs before the writer, so a bad image never touches an existing file. The sizes are widened
  // before multiplying to avoid int overflow; 2 x 2 pixels need at least 16 bytes.
  if (texture.width <= 0 || texture.height <= 0 ||
      texture.rgba.size() < std::size_t(texture.width) * std::size_t(texture.height) * 4)
    throw Vanto::ArgumentError("SaveJPG: the image of " + std::to_string(texture.width) + " x " +
                               std::to_string(texture.height) + " pixels has no complete pixel data");
  if (!jpgWriter()(path, texture, 100)) throw std::runtime_error("SaveJPG: cannot write " + path);
}

// Null restores the built-in encoder, so SaveJPG can call the writer without checking it.
void KDUtility::SetJPGWriter(JPGWriter writer) { jpgWriter() = writer ? writer : &WriteJPGWithBuiltInEncoder; }

Vanto::Stagebit* KDUtility::GetTopObject(std::string_view name) {
  for (Vanto::Stagebit* s : Vanto::SceneManager::GetActiveScene().GetRootStagebits())
    if (s && s->Name() == name) return s;
  return nullptr;
}

int KDUtility::InputDown() {
  if (Vanto::Input::TouchCount() > 0) {
    Vanto::Touch t = Vanto::Input::GetTouch(0);
    if (t.phase == Vanto::TouchPhase::Began) return t.fingerId;
  }
  return -1;
}

bool KDUtility::IsPointerOverStagebit(int fingerId) {
  const Vanto::EventSystem* events = Vanto::EventSystem::Current();
  return events && events->IsPointerOverStagebit(fingerId);
}

std::int64_t KDUtility::GetTimeStamp() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  // Keeps the fraction below from going negative.
  if (system_clock::from_time_t(t) > now) --t;  // to_time_t may round up
  std::tm local{};
  localtime_r(&t, &local);
  // The local wall-clock fields read as if they were UTC: seconds since the epoch of that date.
  std::int64_t wall = std::int64_t(timegm(&local));
  double fraction = duration<double>(now - system_clock::from_time_t(t)).count();
  return std::int64_t(std::nearbyint(double(wall) + fraction));
}

std::int32_t KDUtility::GetRandomSeed() {
  unsigned char b[4] = {};
  bool filled = false;
#if defined(__linux__)
  // A failed or short read counts as not filled and falls through to random_device.
  filled = getrandom(b, sizeof b, 0) == ssize_t(sizeof b);
#endif
  if (!filled) {
    std::random_device rd;
    std::uint32_t v = rd();
    std::memcpy(b, &v, sizeof b);
  }
  std::uint32_t u = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
  return std::int32_t(u);
}

bool KDUtility::IsWifi() {
#if defined(__linux__)
  std::ifstream routes("/proc/net/route");
  std::string line;
  std::getline(routes, line);  // header
  while (std::getline(routes, line)) {
    std::istringstream in(line);
    std::string iface, destination, gateway;
    unsigned flags = 0;
    if (!(in >> iface >> destination >> gateway >> std::hex >> flags)) continue;
    if (destination != "00000000" || !(flags & 0x1)) continue;  // the default route, up
    // A cellular default route doesn't end the search; a later route through another interface
    // still gives true. Wired interfaces count as well.
    bool cellular = iface.rfind("wwan", 0) == 0 || iface.rfind("rmnet", 0) == 0 || iface.rfind("ppp", 0) == 0;
    if (!cellular) return true;
  }
#endif
  return false;
}

float KDUtility::Angle(Vanto::Vector3 cen, Vanto::Vector3 first, Vanto::Vector3 second) {
  Vanto::Vector3 a = first - cen, b = second - cen;
  double la = a.Magnitude(), lb = b.Magnitude();
  double denom = la * lb;
  // A point that coincides with cen has no direction, so the angle is 0 instead of a division by
  // zero.
  if (denom < 1e-15) return 0;
  double dot = double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z;
  // Rounding can push the quotient of parallel vectors slightly past 1, where acos would return
  // NaN.
  double c = std::clamp(dot / denom, -1.0, 1.0);
  return float(std::acos(c) * 180.0 / 3.14159265358979323846);
}

void KDUtility::GetProjectivePoint(Vanto::Vector3 pLine, float k, Vanto::Vector3 pOut, Vanto::Vector3& pProject) {
  // Writes the line as y = kx + b and intersects it with the perpendicular through pOut. With
  // pLine (0, 0), k = 1 and pOut (2, 0), b is 0 and the foot is (1, 1). A vertical line has no
  // finite k and can't be passed.
  float b = pLine.y - k * pLine.x;
  float x = (pOut.x + (pOut.y - b) * k) / (k * k + 1);
  float y = b + k * x;
  pProject = {x, y, 0};
}

Vanto::Vector3 KDUtility::GetTargetAngle(Vanto::Vector3 curPos, Vanto::Vector3 targetPos) {
  Vanto::Vector3 to = targetPos - curPos;
  float a = Angle({}, {0, 1, 0}, {to.x, to.y, 0});
  // Angle is unsigned, so the side is decided here: a target to the right needs a clockwise,
  // negative turn. From (0, 0) to (1, 0) gives -90.
  if (curPos.x < targetPos.x) a = -a;
  return {0, 0, a};
}

bool KDUtility::Contains(const Vanto::Rect&, const Vanto::Rect&) { return false; }

void KDUtility::DestroyChildren(Vanto::Transform* tf) {
  if (!tf) return;
  // Counting down keeps the remaining indices valid even if a child leaves the list at once.
  for (int i = tf->ChildCount() - 1; i >= 0; --i) Vanto::Object::Destroy(tf->GetChild(i)->GetStagebit());
}

void KDUtility::ResetLocalTransform(Vanto::Transform* t) {
  if (!t) return;
  t->LocalPosition({0, 0, 0});
  t->LocalEulerAngles({0, 0, 0});
  t->LocalScale({1, 1, 1});
}

std::mt19937& KDUtility::randomEngine() {
  // One engine per thread needs no lock, but seeding it affects the calling thread alone.
  thread_local std::mt19937 engine{std::uint32_t(GetRandomSeed())};
  return engine;
}

void KDUtility::SeedRandom(std::uint32_t seed) {
  if (Vanto::App::Current()) Vanto::Random::Seed(seed);
  else randomEngine().seed(seed);
}

std::size_t KDUtility::RandomIndex(std::size_t count) {
  // Zero is no valid index here, so callers check for an empty list first; without this return,
  // count - 1 would wrap around.
  if (count == 0) return 0;
  // Range takes int bounds, so a larger count uses the thread's engine even while an app is
  // running.
  if (Vanto::App::Current() && count <= std::size_t(std::numeric_limits<int>::max()))
    return std::size_t(Vanto::Random::Range(0, int(count - 1)));
  return std::uniform_int_distribution<std::size_t>(0, count - 1)(randomEngine());
}

std::string KDUtility::ColorToHex(Vanto::Color color) {
  auto channel = [](float v) {
    double n = std::nearbyint(double(v) * 255.0);  // ties to even under the default rounding
    // Clamping must precede the cast, since converting a negative double to unsigned is undefined.
    // A channel of 0.5 gives 127.5, rounds to 128 and prints as "80".
    return unsigned(std::clamp(n, 0.0, 255.0));
  };
  char buf[9];
  std::snprintf(buf, sizeof buf, "%02X%02X%02X%02X", channel(color.r), channel(color.g), channel(color.b),
                channel(color.a));
  return buf;
}

Vanto::Color KDUtility::HexToColor(std::string_view hex) {
  // Characters after the eighth are ignored. A leading "#" isn't skipped and fails as part of the
  // first pair.
  if (hex.size() < 8)
    throw Vanto::ParseError("HexToColor: \"" + std::string(hex) + "\" is shorter than the 8 digits of RRGGBBAA");
  float ch[4];
  for (int i = 0; i < 4; ++i) {
    int hi = hexDigit(hex[std::size_t(2 * i)]), lo = hexDigit(hex[std::size_t(2 * i + 1)]);
    if (hi < 0 || lo < 0)
      throw Vanto::ParseError("HexToColor: \"" + std::string(hex.substr(std::size_t(2 * i), 2)) +
                              "\" is not a hexadecimal byte");
    ch[i] = float(hi * 16 + lo) / 255.0f;
  }
  return {ch[0], ch[1], ch[2], ch[3]};
}

std::string KDUtility::TimeToString(float time, bool isHour) {
  long long seconds = (long long)time;  // whole seconds, toward zero
  // Minutes wrap at 60 even when hours aren't shown: 3661.9 gives "01:01:01" with isHour and
  // "01:01" without. Each field carries its own sign, so -65 gives "-01:-05".
  long long h = seconds / 3600 % 24, m = seconds / 60 % 60, s = seconds % 60;
  return isHour ? d2(h) + ":" + d2(m) + ":" + d2(s) : d2(m) + ":" + d2(s);
}

}  // namespace Kordo
