#pragma once
// Developer check of the text cipher: E enciphers the field's text with the built-in key
// into Encryption_Text, D deciphers whatever Encryption_Text holds into Decryption_Text;
// both in one frame run in that order. A failure shows as "Decryption failed: " (or
// "Encryption failed: ") and its kind.
#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"

class TestDataEncryption : public qh::Behaviour {
  QH_TYPE(TestDataEncryption)
 public:
  qh::Ref<qh::InputField> Content_InputField;
  qh::Ref<qh::Text> Encryption_Text;
  qh::Ref<qh::Text> Decryption_Text;

  void Update() override;
};
