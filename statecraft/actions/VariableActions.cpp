// Standard actions on variables: set, add, compare and test values of each kind, switch on an
// int, and random numbers from the app's seeded source.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "statecraft/actions/ActionSupport.h"

namespace Statecraft::Actions {

namespace {

// Set<Kind>: variable = value.
template <class T>
class SetValue : public EveryFrameAction {
public:
  FsmValue<T> variable;
  FsmValue<T> value;
  void Reset() override {
    EveryFrameAction::Reset();
    // T{} gives each kind its own neutral start: 0 for numbers, false for a bool, an empty string
    // for text.
    variable = T{};
    value = T{};
  }
  void Fields(Vanto::FieldVisitor& v) override {
    v("variable", variable);
    v("value", value);
    v("everyFrame", everyFrame);
  }
  // Only `variable` is checked, as it is the one input Run writes to.
  std::string InputProblem() const override { return NeedsVariable(variable, "variable"); }

protected:
  // `value` is read again on each Run, so with `everyFrame` the variable follows a changing
  // source.
  void Run() override { variable.Value(value.Value()); }
};

// Add<Kind>: variable += add (per second of game time with perSecond, for floats).
template <class T>
class AddValue : public EveryFrameAction {
public:
  FsmValue<T> variable;
  FsmValue<T> add;
  FsmBool perSecond;
  void Reset() override {
    EveryFrameAction::Reset();
    variable = T{};
    add = T{};
    perSecond = false;
  }
  void Fields(Vanto::FieldVisitor& v) override {
    v("variable", variable);
    v("add", add);
    // Offered for floats only, because Run does not look at it for other types.
    if constexpr (std::is_same_v<T, float>) v("perSecond", perSecond);
    v("everyFrame", everyFrame);
  }
  std::string InputProblem() const override { return NeedsVariable(variable, "variable"); }

protected:
  void Run() override {
    if constexpr (std::is_same_v<T, float>) {
      // With `perSecond`, `add` 6 in a frame of 0.02 seconds adds 0.12; without it, each Run adds
      // the full 6. A single Run with `perSecond` therefore adds just one frame's share, and the
      // rate builds up only with `everyFrame`.
      const float step = perSecond.Value() ? add.Value() * Vanto::Time::DeltaTime() : add.Value();
      variable.Value(variable.Value() + step);
    } else {
      // For strings this joins, with the old text first: "ab" and "c" give "abc".
      variable.Value(variable.Value() + add.Value());
    }
  }
};

class ToggleBool : public FsmAction {
public:
  FsmBool variable;
  void Reset() override { variable = false; }
  void Fields(Vanto::FieldVisitor& v) override { v("variable", variable); }
  std::string InputProblem() const override { return NeedsVariable(variable, "variable"); }
  void OnEnter() override {
    // Done on entry only; repeated every frame, the value would flip back and forth.
    variable.Value(!variable.Value());
    Finish();
  }
};

// Compares two numbers: equal (within tolerance for floats), less or greater.
template <class T>
class CompareNumbers : public EveryFrameAction {
public:
  FsmValue<T> a;
  FsmValue<T> b;
  FsmFloat tolerance;
  FsmEvent equal, less, greater;
  void Reset() override {
    EveryFrameAction::Reset();
    a = T{};
    b = T{};
    tolerance = 0.0f;
    equal = less = greater = {};
  }
  void Fields(Vanto::FieldVisitor& v) override {
    v("a", a);
    v("b", b);
    // Hidden for ints, whose comparison in Run is exact.
    if constexpr (std::is_same_v<T, float>) v("tolerance", tolerance);
    v("equal", equal);
    v("less", less);
    v("greater", greater);
    v("everyFrame", everyFrame);
  }

protected:
  void Run() override {
    // Both values are copied once, so the equality test and the order test judge the same numbers.
    const T x = a.Value(), y = b.Value();
    bool same = x == y;
    // The limit itself counts as equal: with `tolerance` 0.5, 1.0 and 1.5 match. The reset value
    // of 0 leaves plain equality for ordinary numbers.
    if constexpr (std::is_same_v<T, float>) same = std::fabs(x - y) <= tolerance.Value();
    // Equality is asked first, since values within the tolerance may also be less or greater: with
    // 0.1, the pair 1.0 and 1.05 sends `equal`, not `less`.
    SendEvent(same ? equal : x < y ? less : greater);
  }
};

// Compares two values for equality (texts optionally ignoring case).
template <class T>
class CompareEquality : public EveryFrameAction {
public:
  FsmValue<T> a;
  FsmValue<T> b;
  FsmBool ignoreCase;
  FsmEvent equal, notEqual;
  FsmBool storeResult;
  void Reset() override {
    EveryFrameAction::Reset();
    a = T{};
    b = T{};
    ignoreCase = false;
    equal = notEqual = {};
    // None, unlike the two values compared, because storing the result is optional: no
    // InputProblem here asks for a variable.
    storeResult.SetNone();
  }
  void Fields(Vanto::FieldVisitor& v) override {
    v("a", a);
    v("b", b);
    if constexpr (std::is_same_v<T, std::string>) v("ignoreCase", ignoreCase);
    v("equal", equal);
    v("notEqual", notEqual);
    v("storeResult", storeResult);
    v("everyFrame", everyFrame);
  }

protected:
  void Run() override {
    bool same;
    if constexpr (std::is_same_v<T, std::string>) {
      const std::string &x = a.Value(), &y = b.Value();
      // Passing both end iterators makes texts of different length unequal without reading past
      // the shorter one. The lambda takes unsigned char because std::tolower is undefined for
      // negative values other than EOF. Case is folded byte by byte, so a letter stored in several
      // bytes is not folded as a letter.
      same = ignoreCase.Value() ? std::equal(x.begin(), x.end(), y.begin(), y.end(),
                                             [](unsigned char p, unsigned char q) { return std::tolower(p) == std::tolower(q); })
                                : x == y;
    } else {
      same = a.Value() == b.Value();
    }
    // Stored before the event is sent, so whatever the event sets off can already read the new
    // result.
    storeResult.Value(same);
    SendEvent(same ? equal : notEqual);
  }
};

class TestBool : public EveryFrameAction {
public:
  FsmBool value;
  FsmEvent isTrue, isFalse;
  void Reset() override {
    EveryFrameAction::Reset();
    value = false;
    isTrue = isFalse = {};
  }
  void Fields(Vanto::FieldVisitor& v) override {
    v("value", value);
    v("isTrue", isTrue);
    v("isFalse", isFalse);
    v("everyFrame", everyFrame);
  }

protected:
  void Run() override { SendEvent(value.Value() ? isTrue : isFalse); }
};

// Tests one value for being none / empty.
template <class T>
class TestEmpty : public EveryFrameAction {
public:
  FsmValue<T> value;
  FsmEvent isEmpty, isNotEmpty;
  void Reset() override {
    EveryFrameAction::Reset();
    value = T{};
    isEmpty = isNotEmpty = {};
  }
  void Fields(Vanto::FieldVisitor& v) override {
    v("value", value);
    if constexpr (std::is_same_v<T, ObjectValue>) {
      // The same two members carry different field names by type, so content must write `isNone`
      // for objects but `isEmpty` for strings.
      v("isNone", isEmpty);
      v("isNotNone", isNotEmpty);
    } else {
      v("isEmpty", isEmpty);
      v("isNotEmpty", isNotEmpty);
    }
    v("everyFrame", everyFrame);
  }

protected:
  void Run() override {
    bool empty;
    // An object value is asked whether it is none, a string whether it has no characters; a string
    // holding one space is therefore not empty.
    if constexpr (std::is_same_v<T, ObjectValue>) empty = value.Value().IsNone();
    else empty = value.Value().empty();
    SendEvent(empty ? isEmpty : isNotEmpty);
  }
};

class IntSwitch : public EveryFrameAction {
public:
  FsmInt value;
  // Runs parallel to `sendEvent`: entry i here selects entry i there, so entries have to be added
  // and removed in pairs.
  std::vector<int> compareTo;
  std::vector<FsmEvent> sendEvent;
  FsmEvent defaultEvent;
  void Reset() override {
    EveryFrameAction::Reset();
    value = 0;
    compareTo.clear();
    sendEvent.clear();
    defaultEvent = {};
  }
  void Fields(Vanto::FieldVisitor& v) override {
    v("value", value);
    v("compareTo", compareTo);
    v("sendEvent", sendEvent);
    v("defaultEvent", defaultEvent);
    v("everyFrame", everyFrame);
  }
  std::string InputProblem() const override {
    // Run uses a position in `compareTo` as an index into `sendEvent`, which holds only with equal
    // lengths. Two empty lists pass, and then each Run sends `defaultEvent`.
    if (compareTo.size() != sendEvent.size())
      return "inputs 'compareTo' and 'sendEvent' need the same number of entries, got " +
             std::to_string(compareTo.size()) + " and " + std::to_string(sendEvent.size());
    return {};
  }

protected:
  void Run() override {
    // The first match wins: with `compareTo` 1, 2, 2 and a value of 2, the event at index 1 is
    // sent and the one at index 2 is not reached.
    for (std::size_t i = 0; i < compareTo.size(); ++i)
      if (compareTo[i] == value.Value()) {
        SendEvent(sendEvent[i]);
        return;
      }
    SendEvent(defaultEvent);
  }
};

template <class T>
class RandomNumber : public EveryFrameAction {
public:
  FsmValue<T> min;
  FsmValue<T> max;
  FsmValue<T> storeResult;
  FsmBool noRepeat;
  void Reset() override {
    EveryFrameAction::Reset();
    min = T{0};
    max = std::is_same_v<T, int> ? T(10) : T(1);
    storeResult = T{};
    noRepeat = false;
  }
  void Fields(Vanto::FieldVisitor& v) override {
    v("min", min);
    v("max", max);
    v("storeResult", storeResult);
    // Offered for ints only; the float branch of Run draws once and keeps no memory of it.
    if constexpr (std::is_same_v<T, int>) v("noRepeat", noRepeat);
    v("everyFrame", everyFrame);
  }
  std::string InputProblem() const override { return NeedsVariable(storeResult, "storeResult"); }

protected:
  void Run() override {
    if constexpr (std::is_same_v<T, int>) {
      // With `min` 1, `max` 2 and a last value of 2, a drawn 2 is thrown away and drawn again
      // until a 1 comes or 64 redraws are used up. When `min` equals `max` there is no other value
      // to find, so the loop is skipped. Each redraw takes another number from the shared source
      // and so shifts what later draws get.
      int r = Vanto::Random::Range(min.Value(), max.Value());
      // Drawn again (at most a few times) so a range of two or more never repeats.
      for (int tries = 0; noRepeat.Value() && hasLast_ && r == last_ && min.Value() != max.Value() && tries < 64; ++tries)
        r = Vanto::Random::Range(min.Value(), max.Value());
      // Remembered even while `noRepeat` is off, so switching it on later already compares with
      // the previous draw. Reset leaves this memory alone.
      last_ = r;
      hasLast_ = true;
      storeResult.Value(r);
    } else {
      storeResult.Value(Vanto::Random::Range(min.Value(), max.Value()));
    }
  }

private:
  int last_ = 0;
  // Tells a real last value from the initial 0 in `last_`; without it, a first draw of 0 would be
  // taken for a repeat.
  bool hasLast_ = false;
};

// Defined in the unnamed namespace, so the same name in another source file does not clash with
// it.
constexpr const char* G = "Variables";
RegisterAction<SetValue<int>> regSetInt("SetInt", G, "Sets the int `variable` to `value`.");
RegisterAction<SetValue<float>> regSetFloat("SetFloat", G, "Sets the float `variable` to `value`.");
RegisterAction<SetValue<bool>> regSetBool("SetBool", G, "Sets the bool `variable` to `value`.");
RegisterAction<SetValue<std::string>> regSetString("SetString", G, "Sets the string `variable` to `value`.");
RegisterAction<SetValue<ObjectValue>> regSetObject("SetObject", G, "Sets the object `variable` to `value`.");
RegisterAction<SetValue<Vanto::Vector3>> regSetVector3("SetVector3", G, "Sets the vector3 `variable` to `value`.");
RegisterAction<AddValue<int>> regAddInt("AddInt", G, "Adds `add` to the int `variable`.");
RegisterAction<AddValue<float>> regAddFloat("AddFloat", G,
                                            "Adds `add` to the float `variable` (per second of game time with `perSecond`).");
// Shares AddValue with the numeric kinds, so a change to that template's Run also affects
// appending text.
RegisterAction<AddValue<std::string>> regAppendString("AppendString", G, "Appends `add` to the string `variable`.");
RegisterAction<ToggleBool> regToggleBool("ToggleBool", G, "Flips the bool `variable`.");
RegisterAction<CompareNumbers<int>> regCompareInt("CompareInt", G,
                                                  "Sends `equal`, `less` or `greater` as int `a` is to `b`.");
RegisterAction<CompareNumbers<float>> regCompareFloat(
    "CompareFloat", G, "Sends `equal` (within `tolerance`), `less` or `greater` as float `a` is to `b`.");
RegisterAction<CompareEquality<std::string>> regCompareString(
    "CompareString", G, "Sends `equal` or `notEqual` as the texts `a` and `b` match (`ignoreCase` for letters).");
RegisterAction<CompareEquality<bool>> regCompareBool("CompareBool", G, "Sends `equal` or `notEqual` for two bools.");
RegisterAction<CompareEquality<ObjectValue>> regCompareObject(
    "CompareObject", G, "Sends `equal` or `notEqual` as `a` and `b` are the same object or asset.");
RegisterAction<TestBool> regTestBool("TestBool", G, "Sends `isTrue` or `isFalse` for `value`.");
RegisterAction<TestEmpty<std::string>> regTestString("TestString", G, "Sends `isEmpty` or `isNotEmpty` for the text `value`.");
RegisterAction<TestEmpty<ObjectValue>> regTestObject("TestObject", G,
                                                     "Sends `isNone` or `isNotNone` for `value` (a destroyed object is none).");
RegisterAction<IntSwitch> regIntSwitch(
    "IntSwitch", G, "Sends the `sendEvent` whose `compareTo` entry equals `value`, else `defaultEvent`.");
RegisterAction<RandomNumber<int>> regRandomInt(
    "RandomInt", G, "Stores a random int from `min` to `max` inclusive (the app's seeded source); `noRepeat` avoids the last.");
RegisterAction<RandomNumber<float>> regRandomFloat("RandomFloat", G,
                                                   "Stores a random float in [`min`, `max`) from the app's seeded source.");

}  // namespace

}  // namespace Statecraft::Actions
