// Tweens: the running tweens of the World and the frame phase that advances them.
//
// Install(world) puts the tween phase into the world's frame (after routines and delayed calls, before
// LateUpdate), chaining any hook already there. Making a tween while a World exists installs it too,
// so a test or tool never ends up with tweens that silently stand still. When the World goes away its
// tweens are dropped without callbacks.
//
// Inside the phase, callbacks may create, kill or complete any tween, including the one calling: a
// tween made there first advances next frame, a tween killed there is not advanced again. No memory is
// allocated per frame once the tweens exist. Main thread only.
#pragma once

namespace engine {

class Object;
class World;

class Tweens {
 public:
  // Adds the tween phase to `world`'s frame hooks (once per world; later calls do nothing).
  static void Install(World& world);
  // Kills every running tween whose target is `target` (a transform's tweens, a widget's fades, or what
  // SetTarget named); `complete`: each jumps to its end and calls OnComplete first. Tweens held by a
  // sequence belong to it and are left alone. Returns how many were killed.
  static int Kill(Object* target, bool complete = false);
  // Kills every running tween and sequence. Returns how many were killed.
  static int KillAll(bool complete = false);
  // True when a running tween has `target` as its target.
  static bool IsTweening(Object* target);
  // Running tweens and sequences (a sequence counts once, with what it holds).
  static int Count();
  // Drops every tween without callbacks and frees the pool (engine shutdown; never from a callback).
  static void Shutdown();

 private:
  static void Update();
};

}  // namespace engine
