#pragma once
// The interface's selected object (Unity's EventSystem.current.currentSelectedGameObject).
// A pressed control becomes the selected object before its operation runs. The selection
// reads as null once its object is destroyed; it is cleared by UISystem::Reset().
namespace qh {
class GameObject;
}

namespace qh::EventSystem {
GameObject* currentSelectedGameObject();
void SetSelectedGameObject(GameObject* object);
}  // namespace qh::EventSystem
