#pragma once
// A one-line text input. A press focuses it (and selects it); typed UTF-8 text is
// appended at the caret, up to characterLimit code points (0 = no limit); Backspace
// removes the code point before the caret; Submit ("\n" or "\r" in typed text) ends the
// edit: onEndEdit, focus lost. Focusing another field or pressing elsewhere also ends the
// edit. Typed control characters: '\b' is Backspace, other control characters are dropped.
// The display follows `text`: textComponent->text = text and the placeholder shows while
// text is empty (updated on every edit and in UISystem::AfterUpdate, so code may assign
// `text` directly). Dump: "text", "isFocused", "interactable".
#include <string>
#include <string_view>

#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace qh {

class Text;
class Graphic;

class InputField : public Selectable {
  QH_TYPE(InputField)
 public:
  std::string text;
  int characterLimit = 0;
  Ref<Text> textComponent;
  Ref<Graphic> placeholder;
  UIEvent<const std::string&> onValueChanged;
  UIEvent<const std::string&> onEndEdit;

  bool isFocused() const { return focused_; }
  int caretPosition() const { return caret_; }  // in code points, 0..length
  void SetCaretPosition(int codePoints);
  void ActivateInputField();    // focus (ends the edit of any other focused field)
  void DeactivateInputField();  // ends the edit (onEndEdit) when focused

  // Editing at the caret; these work when focused and interactable.
  void Type(std::string_view utf8);
  void Backspace();
  void Submit();

  // Sets the text (caret to its end) and notifies onValueChanged when it changed.
  void SetText(std::string value);
  void SyncDisplay();

  void OnDisable() override;
  void Dump(nlohmann::json& out) const override;

 protected:
  void OnPress() override { ActivateInputField(); }

 private:
  bool focused_ = false;
  int caret_ = 0;
};

// The focused input field, or null.
InputField* FocusedInputField();

}  // namespace qh
