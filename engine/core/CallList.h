// A list of calls bound in content: (object, component class or any, message, argument).
// Buttons' click lists and animation events use it. In content:
//   [{"target": {"ref": 4}, "component": "Welcome", "method": "ClickStart", "arg": 1}]
#pragma once

#include <string>
#include <vector>

#include "engine/core/Boxed.h"
#include "engine/core/Object.h"

namespace Vanto {

class FieldVisitor;
class Stagebit;

struct BoundCall {
  Ref<Stagebit> target;
  std::string component;  // class name; empty: every component of the target with the message
  std::string method;
  Boxed arg;

  void Fields(FieldVisitor& v);
  // Calls the message; a missing target or message is a logged error. Exceptions are logged.
  void Invoke() const;
};

class CallList {
public:
  std::vector<BoundCall> calls;

  void Add(BoundCall call) { calls.push_back(std::move(call)); }
  bool Empty() const { return calls.empty(); }
  void Invoke() const;
};

}  // namespace Vanto
