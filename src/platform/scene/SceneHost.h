#pragma once

#include <memory>

#include "platform/scene/Sequence.h"

namespace barn {

class Component;
class SceneObject;

// What scenes, objects and components need from whatever runs them: the frame loop's list of
// live components, the release of destroyed parts at a safe moment, and timed sequences.
// The engine implements it; scenes hold it so that they do not depend on the engine itself.
class SceneHost {
 public:
  virtual ~SceneHost() = default;

  virtual void componentCreated(Component& component) = 0;
  // An enabled, never started component waits for its onStart.
  virtual void componentEnabled(Component& component) = 0;
  virtual void componentDestroyed(Component& component) = 0;
  // Keeps a destroyed object or component until the end of the frame.
  virtual void retire(std::unique_ptr<SceneObject> object) = 0;
  virtual void retire(std::unique_ptr<Component> component) = 0;
  virtual SequenceId startSequence(Component& owner, Sequence sequence) = 0;
  virtual void stopSequence(SequenceId id) = 0;
  virtual void stopSequencesOf(const Component& owner) = 0;
  virtual void stopSequencesOf(const SceneObject& object) = 0;
};

}  // namespace barn
