// A validator for exactly the part of JSON Schema that Schema.h writes: $ref into the
// document's own $defs, type, enum, const, properties, required, additionalProperties, items,
// minItems, maxItems, minimum, maximum, pattern, anyOf, allOf and if/then. Any other keyword is
// refused, so a schema the generator starts to write is never checked only in part.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Fields.h"

namespace LwCheck {

// The places where doc breaks the schema, as "/objects/2/components/0: message" (a JSON
// pointer, "" for the document itself). Empty when it follows it. Throws std::invalid_argument
// for a keyword or a $ref the validator does not know.
std::vector<std::string> Validate(const Vanto::Json& schema, const Vanto::Json& doc);

}  // namespace LwCheck
