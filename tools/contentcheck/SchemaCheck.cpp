// The validator of the generated schemas.
#include "tools/contentcheck/SchemaCheck.h"

#include <cmath>
#include <regex>
#include <set>
#include <stdexcept>

namespace LwCheck {

using Vanto::Json;

namespace {

// Walks a schema and a document side by side and collects a message for each mismatch. Validate
// makes one Checker per call, and Check recurses through properties, items, references and
// combinators, appending to the caller's list, so one run reports many problems. The where string
// grows with each step down into the document and stays the same when another schema is applied to
// the same value. Problems in the document become messages, while an unusable schema throws and
// ends the run.
class Checker {
public:
  explicit Checker(const Json& root) : root_(root) {}

  // Appends the problems of doc at `where` to out.
  void Check(const Json& s, const Json& doc, const std::string& where, std::vector<std::string>& out, int depth = 0) {
    // Depth grows with every nested Check, whether it follows a $ref or steps into the document. A
    // definition that refers to itself consumes no document, so without this limit it would
    // recurse until the stack ran out.
    if (depth > 200) throw std::invalid_argument("schema references loop at " + where);
    if (s.is_boolean()) {
      if (!s.get<bool>()) out.push_back(where + ": no value is allowed here");
      return;
    }
    if (!s.is_object()) throw std::invalid_argument("a schema must be an object or a boolean, at " + where);
    for (auto it = s.begin(); it != s.end(); ++it)
      if (!Known().count(it.key())) throw std::invalid_argument("the validator does not know the keyword \"" + it.key() + "\"");
    // A $ref does not replace its neighbours: the keywords beside it are still applied to the same
    // value below.
    if (s.contains("$ref")) Check(Resolve(s["$ref"].get<std::string>()), doc, where, out, depth + 1);
    if (s.contains("type") && !TypeMatches(s["type"], doc)) {
      out.push_back(where + ": expected " + s["type"].dump() + ", got " + Kind(doc));
      return;  // the rest of the keywords would only repeat it
    }
    if (s.contains("const") && doc != s["const"]) out.push_back(where + ": expected " + s["const"].dump() + ", got " + Short(doc));
    if (s.contains("enum")) {
      bool found = false;
      // Json equality compares numbers by value, so 1 in the list also accepts 1.0.
      for (const auto& e : s["enum"]) found = found || e == doc;
      if (!found) out.push_back(where + ": " + Short(doc) + " is none of " + Short(s["enum"]));
    }
    if (doc.is_number()) {
      if (s.contains("minimum") && doc.get<double>() < s["minimum"].get<double>()) out.push_back(where + ": below " + s["minimum"].dump());
      if (s.contains("maximum") && doc.get<double>() > s["maximum"].get<double>()) out.push_back(where + ": above " + s["maximum"].dump());
    }
    // regex_search finds a match anywhere in the text: "ab" accepts "cabd" unless the pattern is
    // anchored with ^ and $.
    if (doc.is_string() && s.contains("pattern") && !std::regex_search(doc.get<std::string>(), std::regex(s["pattern"].get<std::string>())))
      out.push_back(where + ": " + Short(doc) + " does not match " + s["pattern"].get<std::string>());
    if (doc.is_array()) {
      if (s.contains("minItems") && doc.size() < s["minItems"].get<std::size_t>()) out.push_back(where + ": fewer than " + s["minItems"].dump() + " items");
      if (s.contains("maxItems") && doc.size() > s["maxItems"].get<std::size_t>()) out.push_back(where + ": more than " + s["maxItems"].dump() + " items");
      if (s.contains("items"))
        for (std::size_t i = 0; i < doc.size(); ++i) Check(s["items"], doc[i], where + "/" + std::to_string(i), out, depth + 1);
    }
    if (doc.is_object()) {
      if (s.contains("required"))
        for (const auto& k : s["required"])
          if (!doc.contains(k.get<std::string>())) out.push_back(where + ": missing required key '" + k.get<std::string>() + "'");
      const Json none = Json::object();
      // Both arms are const lvalues, so props refers to the existing object and no copy is made;
      // none has to outlive it.
      const Json& props = s.contains("properties") ? s["properties"] : none;
      for (auto it = doc.begin(); it != doc.end(); ++it) {
        const std::string at = where + "/" + Escape(it.key());
        if (props.contains(it.key())) Check(props[it.key()], it.value(), at, out, depth + 1);
        else if (s.contains("additionalProperties")) {
          const Json& extra = s["additionalProperties"];
          // False is handled here so that the message names the key and points at the object
          // holding it. True or a schema goes through Check; a key is accepted unchecked when
          // additionalProperties is absent.
          if (extra.is_boolean() && !extra.get<bool>()) out.push_back(where + ": unknown key '" + it.key() + "'");
          else Check(extra, it.value(), at, out, depth + 1);
        }
      }
    }
    if (s.contains("allOf"))
      for (const auto& part : s["allOf"]) Check(part, doc, where, out, depth + 1);
    if (s.contains("anyOf")) {
      std::vector<std::string> best;
      bool matched = false;
      for (const auto& option : s["anyOf"]) {
        // Each option gets its own list, so the failures of a rejected option never reach out when
        // a later one matches. With options giving 3, 1 and 1 problems, the second is kept as
        // best, since a tie does not replace it.
        std::vector<std::string> problems;
        Check(option, doc, where, problems, depth + 1);
        if (problems.empty()) {
          matched = true;
          break;
        }
        // The option that came nearest tells the most (the one with the fewest problems).
        if (best.empty() || problems.size() < best.size()) best = std::move(problems);
      }
      if (!matched) {
        out.push_back(where + ": " + Short(doc) + " matches none of the " + std::to_string(s["anyOf"].size()) + " allowed forms, nearest:");
        out.insert(out.end(), best.begin(), best.end());
      }
    }
    if (s.contains("if")) {
      // A failed condition is no problem of the document: test is only looked at for emptiness and
      // then dropped.
      std::vector<std::string> test;
      Check(s["if"], doc, where, test, depth + 1);
      if (test.empty() && s.contains("then")) Check(s["then"], doc, where, out, depth + 1);
    }
  }

private:
  static const std::set<std::string>& Known() {
    // title, description, default and $schema are accepted here but have no effect on the result.
    static const std::set<std::string> k = {"$schema", "$defs", "$ref", "title", "description", "default", "type", "enum",
                                            "const", "properties", "required", "additionalProperties", "items", "minItems",
                                            "maxItems", "minimum", "maximum", "pattern", "anyOf", "allOf", "if", "then"};
    return k;
  }

  const Json& Resolve(const std::string& ref) const {
    const std::string prefix = "#/$defs/";
    // For "#/$defs/vec" the prefix is 8 characters, leaving "vec". The contains tests must come
    // first, because operator[] on a const Json requires the key to exist.
    if (ref.compare(0, prefix.size(), prefix) != 0 || !root_.contains("$defs") || !root_["$defs"].contains(ref.substr(prefix.size())))
      throw std::invalid_argument("unknown $ref \"" + ref + "\"");
    return root_["$defs"][ref.substr(prefix.size())];
  }

  static bool OneType(const std::string& t, const Json& d) {
    if (t == "object") return d.is_object();
    if (t == "array") return d.is_array();
    if (t == "string") return d.is_string();
    if (t == "boolean") return d.is_boolean();
    if (t == "null") return d.is_null();
    if (t == "number") return d.is_number();
    // A whole number written as a float counts, as the content reader takes it.
    if (t == "integer") return d.is_number_integer() || (d.is_number_float() && std::floor(d.get<double>()) == d.get<double>());
    throw std::invalid_argument("unknown type \"" + t + "\"");
  }
  static bool TypeMatches(const Json& type, const Json& d) {
    if (type.is_string()) return OneType(type.get<std::string>(), d);
    for (const auto& t : type)
      if (OneType(t.get<std::string>(), d)) return true;
    return false;
  }
  static std::string Kind(const Json& d) {
    // type_name says "number" for every number, so integers are told apart first: 3 gives
    // "integer", 2.5 gives "number".
    if (d.is_number_integer()) return "integer";
    return d.type_name();
  }
  static std::string Short(const Json& d) {
    std::string s = d.dump();
    // A dump of 61 bytes is cut to 57 plus the dots, so the result never exceeds 60.
    return s.size() > 60 ? s.substr(0, 57) + "..." : s;
  }
  // JSON pointer escaping of a key.
  static std::string Escape(const std::string& k) {
    std::string out;
    // Replacing character by character keeps the ~ of a new "~1" from being escaped again: "a/b~c"
    // becomes "a~1b~0c".
    for (char c : k) out += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
    return out;
  }

  // Held by reference for Resolve, so the schema must outlive the Checker.
  const Json& root_;
};

}  // namespace

std::vector<std::string> Validate(const Json& schema, const Json& doc) {
  std::vector<std::string> out;
  Checker(schema).Check(schema, doc, "", out);
  return out;
}

}  // namespace LwCheck
