#pragma once
// Collision-begin events.
//
// - A body is the nearest ancestor-or-self of a collider that has a Rigidbody, else the
//   collider's top-level root object. Colliders of one body never collide with each other.
// - Detect() (frame-loop step 8, after the animators) tests every pair of colliders of
//   different bodies. Motion is swept: each collider remembers its world pose from the
//   previous Detect(), and the pair is tested at sub-steps between the previous and the
//   current poses (position and scale linear, rotation slerp), fine enough that nothing
//   moves more than a quarter of the smaller shape's size between sub-steps; so a fast
//   cut (1.5 units in one 1/60 s frame) cannot pass through a 0.1-unit hand.
// - Contacts are per pair of bodies: when two bodies go from no overlapping collider pair
//   to at least one, the contact begins, and at the start of the next frame
//   (DeliverPending(), step 4) OnCollisionEnter runs on the behaviours of BOTH body roots,
//   each told the other root's object, name and tag (as they were at Detect). While they
//   keep touching nothing more is raised; after they separate the contact can begin again.
//   Touching (distance 0) counts as overlapping.
// - Inactive objects and disabled colliders are ignored (and forget their previous pose,
//   so reappearing somewhere does not sweep across the scene). A contact whose root (either
//   one) is destroyed before delivery raises nothing.
namespace qh {
class GameObject;
}

namespace qh::Physics {
// Raises OnCollisionEnter for the contacts that began at the last Detect().
void DeliverPending();
// Tests overlaps of the current poses, swept from the last frame's.
void Detect();
// The object (and its children) was placed rather than moved: its colliders forget their
// previous pose, so the next Detect() does not sweep from where it was.
void Teleported(GameObject& object);
// Forgets contacts and pending events (tests, scene changes).
void Reset();
}  // namespace qh::Physics
