// "91_TestDataEncryption": type a text, E enciphers it with the built-in key, D deciphers
// the cipher text shown; "Damage" changes one character of it, so D shows a failure.
#include "content/scenes/dev/dev_kit.h"
#include "content/scenes/dev/dev_scenes.h"
#include "content/scenes/ui_kit.h"
#include "devtools/test_data_encryption.h"
#include "engine/ui/input_field.h"

namespace qh::content {
namespace {

class CipherSceneControls final : public Behaviour {
  QH_TYPE(CipherSceneControls)
  QH_METHODS(CipherSceneControls, QH_METHOD(Damage))
 public:
  Ref<Text> cipherText;
  // The first character swapped for another of the alphabet: still Base64, so the
  // failure is the padding's (or another text).
  void Damage() {
    if (!cipherText || cipherText->text.empty()) return;
    char& c = cipherText->text[0];
    c = c == 'A' ? 'B' : 'A';
  }
};

}  // namespace

void BuildCipherScene(Scene& scene) {
  GameObject* canvas = dev::DevScreen(scene, "Text cipher",
                                      "Type, then Esc or click outside the field\nE: encipher   D: decipher", true, false);
  using namespace ui;
  const Color caption{0.72f, 0.74f, 0.80f, 1.0f};
  Label(canvas, "ContentCaption", "Text", {0.5f, 1.0f}, {0.0f, -130.0f}, {480.0f, 30.0f}, 20, caption);
  InputField* field = MakeInputField(canvas, "Content_InputField", "Type here / 在此输入", {0.5f, 1.0f},
                                     {0.0f, -162.0f}, {480.0f, 64.0f});
  field->characterLimit = 0;
  field->text = "快手抓钱 Quick Hands";

  Label(canvas, "EncryptionCaption", "Encryption_Text (Base64)", {0.5f, 1.0f}, {0.0f, -250.0f}, {480.0f, 30.0f}, 20,
        caption);
  Text* sealed = Label(canvas, "Encryption_Text", "", {0.5f, 1.0f}, {0.0f, -282.0f}, {500.0f, 110.0f}, 22,
                       Color{1.0f, 0.85f, 0.40f, 1.0f});
  Label(canvas, "DecryptionCaption", "Decryption_Text", {0.5f, 1.0f}, {0.0f, -410.0f}, {480.0f, 30.0f}, 20, caption);
  Text* opened = Label(canvas, "Decryption_Text", "", {0.5f, 1.0f}, {0.0f, -442.0f}, {500.0f, 90.0f}, 26,
                       Color{0.60f, 0.92f, 0.65f, 1.0f});

  auto* test = canvas->AddComponent<TestDataEncryption>();
  test->Content_InputField = field;
  test->Encryption_Text = sealed;
  test->Decryption_Text = opened;
  auto* controls = canvas->AddComponent<CipherSceneControls>();
  controls->cipherText = sealed;
  MakeButton(canvas, "DamageBtn", "Damage", {0.5f, 1.0f}, {0.0f, -560.0f}, {220.0f, 64.0f}, kSecondary, controls,
             "Damage", 26);
}

}  // namespace qh::content
