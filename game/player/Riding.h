#pragma once

namespace td {

class GameObject;

// Riding a platform, in one place: a rider is a child of the platform it stands on, so the
// platform's motion carries it (the feet sensor boards and steps off; platforms and kill
// volumes let riders go before they remove what they stand on).
namespace riding {

// The player lands on a platform: it becomes the platform's child, keeping its world position.
void Board(GameObject* player, GameObject* platform);
// The player leaves the platform: back at the top of the scene, where it stands.
void StepOff(GameObject* player);
// Before `doomed` goes, every "Player" below it steps off so it never goes down with it.
void ReleaseRiders(GameObject* doomed);

}  // namespace riding
}  // namespace td
