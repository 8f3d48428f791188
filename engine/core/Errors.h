// The engine's error kinds. Each carries the exact message that callers and tests read; all
// derive from std::runtime_error so one catch at a callback boundary takes them all.
#pragma once

#include <stdexcept>
#include <string>

namespace Vanto {

struct NullReferenceError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
struct ArgumentError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// A key that is already present.
struct KeyError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// An index or position out of range.
struct IndexError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// Text from outside the code that has the wrong shape (content files, tables, saves).
struct FormatError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// Text that is not valid syntax at all (broken JSON and the like).
struct ParseError : FormatError {
  using FormatError::FormatError;
};
// A read through a content reader whose platform is gone: the work that needed it is dropped.
struct ContentClosedError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace Vanto
