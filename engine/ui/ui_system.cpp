#include "engine/ui/ui_system.h"

namespace qh::UISystem {
void AfterUpdate(float) {}
void BeginGUI() {}
bool Press(std::string_view name, std::string* error) {
  if (error) *error = "no control named " + std::string(name);
  return false;
}
void Type(std::string_view) {}
}  // namespace qh::UISystem
