#pragma once
// What the developer scenes load by path: the test textures "Textures/Texture1" to
// "Textures/Texture5".
namespace qh::content {
// Safe to call more than once.
void RegisterDevResources();
}  // namespace qh::content
