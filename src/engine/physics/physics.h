#pragma once
// Physics: colliders, bodies, joints, contact and trigger hooks, and queries, on Bullet.
//
// A collider on a node without a body above it is static; moving its node moves it. A body
// gathers every collider of its node and of the child nodes down to the next body. Kinematic
// bodies follow their node; dynamic bodies move their node after each physics step.
// Components on a collider's node, and on its body's node, receive its trigger and collision
// hooks (Component::OnTriggerEnter and the rest), disabled components included.
#include "engine/physics/body.h"
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics_world.h"
