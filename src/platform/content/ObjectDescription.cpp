/*
 * Parses JSON objects into descriptions that the builder can use without looking at the file's
 * structure again. Reading is recursive: each object settles its name and its path for messages,
 * then handles its members, and children take their parent's path from the node they are read
 * from. A template use loads its template during the parse, so a bad template fails before any
 * object is built. Type and field names are checked here, while field values are kept unread.
 */
#include "platform/content/ObjectDescription.h"

#include "platform/content/AssetStore.h"
#include "platform/content/ObjectTemplate.h"
#include "platform/reflect/TypeRegistry.h"

namespace barn {

namespace {

// A root "Pig" gives "Pig"; a child "Hat" read under it gives "Pig/Hat".
std::string whereOf(std::string_view parentWhere, const std::string& name) {
  return parentWhere.empty() ? name : std::string(parentWhere) + "/" + name;
}

class DescriptionReader {
 public:
  explicit DescriptionReader(AssetStore& store) : store_(store) {}

  // Settles the name first, because the path that later messages show depends on it. The has flags
  // record what was written, so a template use changes only those members.
  ObjectDescription read(const JsonNode& node) {
    ObjectDescription description;
    node.expectObject();
    const std::string_view file = node.origin().file;
    const std::string_view parentWhere = node.origin().object;
    const bool isUse = node.has("template");
    if (std::optional<JsonNode> name = node.find("name")) {
      description.name = name->nonEmptyString();
      description.hasName = true;
    } else if (!isUse) {
      node.fail("an object needs a \"name\"");
    }

    if (isUse) {
      JsonNode path = node.member("template");
      const std::string& templatePath = path.string();
      try {
        description.use = &store_.get<ObjectTemplate>(templatePath);
      } catch (const ContentError& error) {
        // The template's name is not known when loading fails, so an unnamed use is shown by its
        // template path.
        std::string where = whereOf(parentWhere, description.hasName ? description.name : templatePath);
        throw ContentError(ContentLocation{std::string(file), where, {}, "template"}, error.what());
      }
      // hasName stays false: the borrowed name serves the paths in messages, and the builder does
      // not rename the copy.
      if (!description.hasName) description.name = description.use->root().name;
    }
    description.where = whereOf(parentWhere, description.name);

    // Members are named from the object itself from here on.
    const JsonNode self = node.relocated(JsonOrigin{file, description.where, {}});
    self.forEachMember([&](const std::string& key, const JsonNode& value) {
      if (key == "name" || key == "template") return;
      if (key == "tag") {
        description.tag = value.string();
        description.hasTag = true;
      } else if (key == "layer") {
        description.layer = static_cast<int>(value.integer(0, 31));
        description.hasLayer = true;
      } else if (key == "active") {
        description.active = value.boolean();
        description.hasActive = true;
      } else if (key == "static") {
        description.isStatic = value.boolean();
        description.hasStatic = true;
      } else if (key == "position") {
        description.position = value.vector3();
        description.hasPosition = true;
      } else if (key == "rotation") {
        description.rotation = value.vector3();
        description.hasRotation = true;
      } else if (key == "scale") {
        description.scale = value.vector3();
        description.hasScale = true;
      } else if (key == "components" && !isUse) {
        // In a template use this key ends in the unknown member branch below; components of the
        // template are changed through "overrides".
        value.forEachElement([&](size_t, const JsonNode& component) {
          description.components.push_back(readComponent(component, description.where));
        });
      } else if (key == "children") {
        // Each child finds this object's path in its node's origin, which is why the members are
        // read from the relocated node.
        value.forEachElement(
            [&](size_t, const JsonNode& child) { description.children.push_back(read(child)); });
      } else if (key == "overrides" && isUse) {
        readOverrides(value, description);
      } else {
        value.fail(
            isUse ? "unknown member (a template use has template, name, tag, layer, active, static, "
                    "position, rotation, scale, children and overrides)"
                  : "unknown member (an object has name, tag, layer, active, static, position, rotation, "
                    "scale, components and children)");
      }
    });
    return description;
  }

 private:
  // Accepts only a registered type that is a component; another registered type fails with the
  // same message as an unknown name.
  static const TypeInfo& componentType(const JsonNode& name) {
    const TypeInfo* type = TypeRegistry::global().find(name.string());
    if (!type || !type->isComponent()) name.fail("unknown component type \"" + name.string() + "\"");
    return *type;
  }

  // The values of {"field": value, ...}, named from the component they are set on.
  static std::vector<FieldValueDescription> readFields(const JsonNode& fields, const TypeInfo& type,
                                                       std::string_view where) {
    if (!fields.isObject()) fields.expected("an object of the fields of component " + type.name());
    const JsonOrigin origin{fields.origin().file, where, type.name()};
    std::vector<FieldValueDescription> result;
    result.reserve(fields.size());
    // The values are only kept here (they are read when the object is built), so a node is made
    // only to name an unknown field.
    for (auto it = fields.json().begin(); it != fields.json().end(); ++it) {
      const FieldInfo* field = type.field(it.key());
      if (!field) JsonNode(*it, origin, it.key()).fail(type.name() + " has no field of that name");
      result.push_back({field, *it});
    }
    return result;
  }

  // "type" is required. A component without "enabled" is enabled, and one without "fields" gets no
  // recorded values.
  static ComponentDescription readComponent(const JsonNode& json, const std::string& where) {
    json.allowOnly({"type", "enabled", "fields"}, "a component has type, enabled and fields");
    ComponentDescription description;
    description.type = &componentType(json.member("type"));
    description.enabled = json.booleanOr("enabled", true);
    if (std::optional<JsonNode> fields = json.find("fields"))
      description.fields = readFields(*fields, *description.type, where);
    return description;
  }

  // Flattens the two nested maps into one entry for each pair of object path and component type:
  // {"Body": {"A": {...}, "B": {...}}} gives two entries with the path "Body". Whether the object
  // and the component exist is found out when the template copy is built.
  static void readOverrides(const JsonNode& json, ObjectDescription& description) {
    if (!json.isObject()) json.expected("an object mapping object paths to component values");
    json.forEachMember([&](const std::string& path, const JsonNode& components) {
      // An empty path means the use's root. For a use at "Farm/Pig", the path "Body/Hat" is shown
      // as "Farm/Pig/Body/Hat".
      std::string where = path.empty() ? description.where : description.where + "/" + path;
      // Named from the overridden object: {"TypeName": {...}} reads as its component fields.
      const JsonNode target = components.relocated(JsonOrigin{components.origin().file, where, {}});
      if (!target.isObject()) target.expected("an object mapping component types to field values");
      target.forEachMember([&](const std::string& typeName, const JsonNode& fields) {
        OverrideDescription override;
        override.path = path;
        // The type name is a key here, not a value, so it is wrapped in a JSON string to go
        // through the same check as a component's "type". The temporary lasts until the call
        // returns, and the result refers to the registry.
        override.type = &componentType(JsonNode(nlohmann::json(typeName), fields.origin(), typeName));
        override.fields = readFields(fields, *override.type, where);
        override.where = where;
        description.overrides.push_back(std::move(override));
      });
    });
  }

  AssetStore& store_;
};

}  // namespace

ObjectDescription parseObjectDescription(const JsonNode& object, AssetStore& store) {
  return DescriptionReader(store).read(object);
}

// A use adds no object of its own, because the template's root takes its place. A template of 3
// objects used with 2 plain extra children counts 3 + 1 + 1 = 5.
size_t countObjects(const ObjectDescription& description) {
  size_t n = description.use ? countObjects(description.use->root()) : 1;
  for (auto& child : description.children) n += countObjects(child);
  return n;
}

}  // namespace barn
