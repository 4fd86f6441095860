/*
 * Edits a field's UTF-8 text by decoding it to code points, changing it at the caret and encoding
 * it back. At most one field is held in the shared focus Ref, and it must agree with that field's
 * focused_ flag. An edit refreshes the display before it notifies listeners, so they see the new
 * state.
 */
#include "engine/ui/input_field.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/text/utf8.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace qh {
namespace {
Ref<InputField>& Focused() {
  static Ref<InputField> focused;
  return focused;
}
// Malformed text decodes to an empty string, so the caret then clamps to 0.
std::u32string Decode(const std::string& s) {
  auto d = text::DecodeUtf8(s);
  return d ? *d : std::u32string();
}
std::string Encode(const std::u32string& s) {
  auto e = text::EncodeUtf8(s);
  return e ? *e : std::string();
}
}  // namespace

InputField* FocusedInputField() { return Focused().get(); }

void InputField::SetCaretPosition(int codePoints) {
  const int length = static_cast<int>(Decode(text).size());
  caret_ = std::clamp(codePoints, 0, length);
}

void InputField::ActivateInputField() {
  if (!IsInteractable()) return;
  InputField* other = Focused().get();
  // Activating the focused field again leaves its caret where it was.
  if (other == this && focused_) return;
  // The other field's onEndEdit runs here, before this field takes the focus.
  if (other && other != this) other->DeactivateInputField();
  focused_ = true;
  Focused().reset(this);
  SetCaretPosition(static_cast<int>(Decode(text).size()));
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Focus is dropped before onEndEdit runs, so a listener that deactivates the field again returns
  // at once.
  focused_ = false;
  if (Focused().get() == this) Focused().reset();
  SyncDisplay();
  onEndEdit.Invoke(text);
}

void InputField::Type(std::string_view utf8) {
  if (!focused_ || !IsInteractable()) return;
  std::string error;
  auto typed = text::DecodeUtf8(utf8, &error);
  if (!typed) {
    Debug::LogError("InputField '" + gameObject().name + "': typed text is not UTF-8: " + error);
    return;
  }
  std::u32string now = Decode(text);
  // `text` may have been assigned directly since the last edit, leaving the caret past its end.
  caret_ = std::clamp(caret_, 0, static_cast<int>(now.size()));
  bool changed = false;
  // Gathers a run of inserted characters into one onValueChanged call; it runs before a Backspace
  // or Submit so that those work on the current `text`.
  auto flush = [&] {
    if (!changed) return;
    text = Encode(now);
    changed = false;
    SyncDisplay();
    onValueChanged.Invoke(text);
  };
  for (char32_t c : *typed) {
    if (c == U'\b') {
      flush();
      Backspace();
      now = Decode(text);
      continue;
    }
    if (c == U'\n' || c == U'\r') {
      flush();
      Submit();
      return;
    }
    if (c < 0x20 || c == 0x7f) continue;
    // Skips rather than stops, so later control characters still count: with limit 3 and "ab",
    // typing "cd\n" leaves "abc" and submits.
    if (characterLimit > 0 && static_cast<int>(now.size()) >= characterLimit) continue;
    now.insert(now.begin() + caret_, c);
    ++caret_;
    changed = true;
  }
  flush();
}

void InputField::Backspace() {
  if (!focused_ || !IsInteractable()) return;
  std::u32string now = Decode(text);
  caret_ = std::clamp(caret_, 0, static_cast<int>(now.size()));
  if (caret_ == 0) return;
  now.erase(now.begin() + (caret_ - 1));
  --caret_;
  text = Encode(now);
  SyncDisplay();
  onValueChanged.Invoke(text);
}

void InputField::Submit() { DeactivateInputField(); }

void InputField::SetText(std::string value) {
  if (!text::IsValidUtf8(value)) {
    Debug::LogError("InputField '" + gameObject().name + "': text is not UTF-8");
    return;
  }
  if (characterLimit > 0) {
    std::u32string cps = Decode(value);
    if (static_cast<int>(cps.size()) > characterLimit) {
      // Cutting code points rather than bytes never splits a character.
      cps.resize(static_cast<size_t>(characterLimit));
      value = Encode(cps);
    }
  }
  // Compared after the cut, so a long value that shortens to the current text does not notify.
  const bool changed = value != text;
  text = std::move(value);
  caret_ = static_cast<int>(Decode(text).size());
  SyncDisplay();
  if (changed) onValueChanged.Invoke(text);
}

void InputField::SyncDisplay() {
  if (Text* t = textComponent.get()) t->text = text;
  if (Graphic* p = placeholder.get())
    if (p->enabled() != text.empty()) p->SetEnabled(text.empty());
}

// Ends the edit so that a disabled field does not keep the focus; onEndEdit still fires.
void InputField::OnDisable() {
  if (focused_) DeactivateInputField();
}

void InputField::Dump(nlohmann::json& out) const {
  Selectable::Dump(out);
  out["text"] = text;
  out["isFocused"] = focused_;
}

}  // namespace qh
