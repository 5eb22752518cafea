#pragma once

#include "platform/core/Math.h"

namespace barn {

class ObjectTemplate;
class SceneObject;

// Copies a template under `parent` (nullptr: a root of the active scene). The copy is built
// inactive, its fields are set, its object references (paths relative to the template's root)
// are resolved to the copy's own objects, and only then is it activated, so creation hooks
// run depth first with every field in place. Throws ContentError (and leaves nothing
// behind) when a value does not fit.
SceneObject& instantiate(const ObjectTemplate& source, SceneObject* parent);
// The same, placed at a world position and rotation.
SceneObject& instantiate(const ObjectTemplate& source, SceneObject* parent, Vector3 position,
                         Quaternion rotation);
// Copies a live object with its children and component values (through the field tables)
// under `parent`; references into the copied subtree point at the copy, others stay.
SceneObject& instantiate(SceneObject& original, SceneObject* parent);

}  // namespace barn
