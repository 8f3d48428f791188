// Editor schemas for the game's content, generated from the component and action registries
// and the table records: the fields each class declares, their kinds, enum names, defaults and
// required keys, as JSON Schema (draft 2020-12, the small subset SchemaCheck.h validates).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/Fields.h"

namespace LwCheck {

// The schema of one field kind as the describing field visitor names it ("int", "list of
// text", "one of A, B", "float or variable"). Kinds it does not know accept any value.
Vanto::Json KindSchema(const std::string& kind);

// Every schema by its file name: "scene.schema.json", "template.schema.json",
// "machine.schema.json" and "table.<Table>.schema.json" for each table. Needs a running app
// (components are made to describe them).
std::map<std::string, Vanto::Json> MakeSchemas();

// Which of them a content file (relative to the content root) follows; empty for none.
std::string SchemaFor(const std::string& contentFile);

// The editor's side: for each schema the file patterns it applies to, as an editor's
// "json.schemas" setting lists them (urls relative to the schema folder).
Vanto::Json EditorAssociations(const std::string& schemaDir);

// Writes the schemas and "editor-settings.json" into dir (made when missing). Throws
// std::runtime_error naming a file that cannot be written. Returns the files written.
std::vector<std::string> WriteSchemas(const std::string& dir);

}  // namespace LwCheck
