// A callback bound to (object, operation) or to a free function. Two delegates built for the
// same object and the same function compare equal and hash alike, whichever way they were
// built, so they can key maps and be found again for removal. Identity is (target, function
// pointer bytes, class tag); the call stub is not part of it, so identical-code folding of
// stubs cannot merge two different callbacks. A target that is an engine object is held by its
// generation-checked handle: once that object is gone the delegate is dead and calls nothing.
#pragma once

#include <compare>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/core/Handle.h"
#include "engine/core/TypeTag.h"

namespace Vanto {

class Object;

template <class Sig>
class Delegate;

template <class R, class... A>
class Delegate<R(A...)> {
public:
  Delegate() = default;

  // Free function bound at compile time.
  template <auto F>
  static Delegate From() {
    Delegate d;
    d.stub_ = [](const Delegate&, A... a) -> R { return F(std::forward<A>(a)...); };
    d.SetFunctionBytes(F);
    d.tag_ = nullptr;
    return d;
  }

  // Member function bound at compile time.
  template <auto M, class T>
  static Delegate From(T* obj) {
    using C = typename MemberOf<decltype(M)>::Class;
    Delegate d;
    d.Bind<C>(obj);
    d.stub_ = [](const Delegate& self, A... a) -> R {
      return (static_cast<C*>(self.target_)->*M)(std::forward<A>(a)...);
    };
    d.SetFunctionBytes(M);
    return d;
  }

  // Free function bound at run time.
  Delegate(R (*fn)(A...)) {  // NOLINT: implicit on purpose, like a function value
    if (!fn) return;
    SetFunctionBytes(fn);
    stub_ = [](const Delegate& self, A... a) -> R {
      R (*f)(A...);
      std::memcpy(&f, self.fn_, sizeof f);
      return f(std::forward<A>(a)...);
    };
  }

  // Member function bound at run time.
  template <class T, class C>
  Delegate(T* obj, R (C::*m)(A...)) {
    BindMember<C>(obj, m);
  }
  template <class T, class C>
  Delegate(T* obj, R (C::*m)(A...) const) {
    BindMember<C>(obj, m);
  }

  // A callable kept alive by the delegate. Each call of Lambda makes a distinct identity.
  template <class F>
  static Delegate Lambda(F&& f) {
    using Fn = std::decay_t<F>;
    auto holder = std::make_shared<Fn>(std::forward<F>(f));
    Delegate d;
    d.owned_ = holder;
    d.target_ = holder.get();
    d.targetKey_ = reinterpret_cast<std::uintptr_t>(holder.get());
    d.tag_ = TagOf<Fn>();
    d.stub_ = [](const Delegate& self, A... a) -> R {
      return (*static_cast<Fn*>(self.target_))(std::forward<A>(a)...);
    };
    return d;
  }

  explicit operator bool() const { return stub_ != nullptr; }
  bool IsEmpty() const { return stub_ == nullptr; }

  // False once an engine object target has been destroyed.
  bool IsAlive() const {
    if (!stub_) return false;
    if (!targetIsObject_) return true;
    return detail::ResolveHandle(handle_) != nullptr;
  }

  // Calls the function; a dead object target is skipped and yields a default result.
  R operator()(A... a) const {
    if (!IsAlive()) {
      if constexpr (std::is_void_v<R>) return;
      else return R{};
    }
    return stub_(*this, std::forward<A>(a)...);
  }

  void* Target() const { return IsAlive() ? target_ : nullptr; }
  ObjectHandle TargetHandle() const { return targetIsObject_ ? handle_ : ObjectHandle{}; }

  friend bool operator==(const Delegate& a, const Delegate& b) {
    return a.Key() == b.Key();
  }
  friend bool operator<(const Delegate& a, const Delegate& b) { return a.Key() < b.Key(); }

  std::size_t Hash() const {
    std::size_t h = std::hash<std::uintptr_t>()(targetKey_);
    auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    mix(std::hash<const void*>()(tag_));
    std::uint64_t words[2];
    std::memcpy(words, fn_, sizeof words);
    mix(std::hash<std::uint64_t>()(words[0]));
    mix(std::hash<std::uint64_t>()(words[1]));
    return h;
  }

private:
  template <class M>
  struct MemberOf;
  template <class C, class Rr, class... Aa>
  struct MemberOf<Rr (C::*)(Aa...)> {
    using Class = C;
  };
  template <class C, class Rr, class... Aa>
  struct MemberOf<Rr (C::*)(Aa...) const> {
    using Class = C;
  };

  template <class C, class T>
  void Bind(T* obj) {
    static_assert(std::is_base_of_v<C, T> || std::is_same_v<C, T>, "object must have the member");
    C* c = obj;
    target_ = c;
    tag_ = TagOf<C>();
    // An engine object is held by its handle, also when the function belongs to an interface.
    if constexpr (std::is_base_of_v<Object, T>) {
      if (obj) {
        targetIsObject_ = true;
        handle_ = ObjectHandleOf(obj);
        targetKey_ = static_cast<std::uintptr_t>(handle_.Bits());
        return;
      }
    }
    targetKey_ = reinterpret_cast<std::uintptr_t>(c);
  }

  template <class C, class T, class M>
  void BindMember(T* obj, M m) {
    if (!m) return;
    Bind<C>(obj);
    SetFunctionBytes(m);
    stub_ = [](const Delegate& self, A... a) -> R {
      M f;
      std::memcpy(&f, self.fn_, sizeof f);
      return (static_cast<C*>(self.target_)->*f)(std::forward<A>(a)...);
    };
  }

  template <class F>
  void SetFunctionBytes(F f) {
    static_assert(sizeof(F) <= sizeof(fn_), "function pointer too large");
    std::memset(fn_, 0, sizeof fn_);
    std::memcpy(fn_, &f, sizeof(F));
  }

  template <class C>
  static ObjectHandle ObjectHandleOf(C* c);

  auto Key() const {
    std::uint64_t words[2];
    std::memcpy(words, fn_, sizeof words);
    return std::tuple(targetKey_, tag_, words[0], words[1], stub_ != nullptr);
  }

  using Stub = R (*)(const Delegate&, A...);
  Stub stub_ = nullptr;
  void* target_ = nullptr;
  std::uintptr_t targetKey_ = 0;
  const void* tag_ = nullptr;
  alignas(std::uint64_t) unsigned char fn_[16]{};
  ObjectHandle handle_{};
  bool targetIsObject_ = false;
  std::shared_ptr<void> owned_;
};

namespace detail {
ObjectHandle HandleOfObject(const Object* obj);
}

template <class R, class... A>
template <class C>
ObjectHandle Delegate<R(A...)>::ObjectHandleOf(C* c) {
  return detail::HandleOfObject(static_cast<const Object*>(c));
}

}  // namespace Vanto

template <class R, class... A>
struct std::hash<Vanto::Delegate<R(A...)>> {
  std::size_t operator()(const Vanto::Delegate<R(A...)>& d) const noexcept { return d.Hash(); }
};
