// The start menu: its labels, the money text, the panels and their close controls, the
// two play modes, the wipe behind its question, the sound and music switches, the object
// that outlives scene changes, board adds sent again from it and its storage notice.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <nlohmann/json.hpp>

#include "actors/hand_controller.h"
#include "content/start_resources.h"
#include "engine/assets/resources.h"
#include "engine/audio/audio_source.h"
#include "game/pending_high_scores.h"
#include "profile/prefs_keys.h"
#include "start_fixture.h"

namespace qh::test {
namespace {

// With a label the converter writes the text into it as well as returning it; with null it only
// returns it. From 100000 up the last three digits are cut off, not rounded, so 123456 gives 123K,
// and there is no larger unit: 1234567 gives 1234K. A negative amount stays plain.
TEST(MoneyText, PlainBelowOneHundredThousandAndWholeThousandsWithKFromThere) {
  struct Case {
    std::int32_t money;
    const char* text;
  } cases[] = {{-40, "-40"}, {0, "0"}, {99999, "99999"}, {100000, "100K"}, {123456, "123K"}, {1234567, "1234K"}};
  for (const Case& c : cases) {
    EXPECT_EQ(StartScript::MoneyFormatConversionS(nullptr, c.money), c.text) << c.money;
    auto label = GameObject::Create("Label");
    Text* text = label->AddComponent<Text>();
    EXPECT_EQ(StartScript::MoneyFormatConversionS(text, c.money), c.text);
    EXPECT_EQ(text->text, c.text) << c.money;
  }
}

class StartMenu : public StartTest {};

TEST_F(StartMenu, AnEmptyStoreShowsNoMoneyAndNoBestScore) {
  StartScript& m = LoadStart();
  EXPECT_EQ(m.userTotalMoneyText->text, "0");
  EXPECT_EQ(m.highestScoreText->text, "0");
}

TEST_F(StartMenu, ShowsTheStoredMoneyInItsShortFormAndTheBestScore) {
  // The values go in before the scene loads, because the labels take them at the menu's start-up
  // and do not follow later changes to the store.
  PlayerPrefs::SetInt(PrefsKeys::UserTotalMoney, 123456);
  PlayerPrefs::SetInt(PrefsKeys::UserBestScore, 4321);
  StartScript& m = LoadStart();
  EXPECT_EQ(m.userTotalMoneyText->text, "123K");
  EXPECT_EQ(m.highestScoreText->text, "4321");
  EXPECT_EQ(StartScript::_instance.get(), &m);
}

// The menu's pictures live as long as a scene shows them: play does not carry the flags
// and the shop's hand icons along, and the menu makes them again when it comes back.
TEST_F(StartMenu, PlayLetsTheMenusPicturesGoAndTheMenuMakesThemAgain) {
  StartScript& m = LoadStart();
  // Weak pointers watch the sprites without owning them; a shared pointer held here would keep
  // them alive and the expiry checks below could not pass.
  const std::weak_ptr<Sprite> flag = m.countrySpirteArr.front();
  // The pointer Load returns is gone at the end of this statement, so an icon still alive
  // afterwards has another owner.
  const std::weak_ptr<Sprite> icon = Resources::Load<Sprite>(content::HandIconPath("Hand01"));
  ASSERT_FALSE(flag.expired());
  ASSERT_FALSE(icon.expired()) << "the shop's list holds the icon";

  ASSERT_TRUE(SceneManager::LoadSceneNow("02_AdultMode"));
  Frame();
  EXPECT_TRUE(flag.expired());
  EXPECT_TRUE(icon.expired());

  // The scene change replaced the first menu, so its reference is not used again; the flags are
  // read from the new one.
  StartScript& again = LoadStart();
  ASSERT_TRUE(again.countrySpirteArr.front());
  EXPECT_EQ(again.countrySpirteArr.front()->name, "CountryImg/1");
}

TEST_F(StartMenu, LoadsTheSixtySixFlagsInCountryOrder) {
  StartScript& m = LoadStart();
  ASSERT_EQ(m.countrySpirteArr.size(), 66u);
  for (int i = 0; i < 66; ++i) {
    ASSERT_TRUE(m.countrySpirteArr[i]) << i;
    // Index i holds picture i + 1, so 0 is CountryImg/1 and 65 is CountryImg/66. The pointers are
    // compared, not the names, so Load has to hand back the very sprite the menu holds.
    EXPECT_EQ(m.countrySpirteArr[i], Resources::Load<Sprite>("CountryImg/" + std::to_string(i + 1))) << i;
  }
  EXPECT_EQ(m.countrySpirteArr.front()->name, "CountryImg/1");
  EXPECT_EQ(m.countrySpirteArr.back()->name, "CountryImg/66");
  for (int i = 1; i <= 3; ++i) EXPECT_TRUE(Resources::Exists<Sprite>("RankingBG/" + std::to_string(i)));
}

TEST_F(StartMenu, EachCloseControlIsItsPanelsOwnChildAndClosesExactlyThatPanel) {
  LoadStart();
  struct Case {
    // Pressed in order: the reset question takes two presses because its button sits in the
    // settings panel.
    std::vector<const char*> open;  // how the panel is opened
    const char* close;              // its close control
    const char* panel;
  } cases[] = {{{"RankingBtn"}, "RankingCloseBtn", "RankingUI"},
               {{"ShopBtn"}, "ShopCloseBtn", "ShopUI"},
               {{"SettingsBtn"}, "SettingsCloseBtn", "SettingsUI"},
               {{"SettingsBtn", "ResetDataBtn"}, "ConfirmResetCancelBtn", "ConfirmResetUI"}};
  for (const Case& c : cases) {
    for (const char* button : c.open) Press(button);
    ASSERT_TRUE(IsActive(c.panel)) << c.panel;
    GameObject* close = Find(c.close);
    ASSERT_NE(close, nullptr) << c.close;
    EXPECT_EQ(close->parent()->name, c.panel) << c.close;
    Press(c.close);
    EXPECT_FALSE(IsActive(c.panel)) << c.panel;
    // Cancelling the question leaves the settings panel open, so it is closed here and the checks
    // after the loop start with it shut.
    if (IsActive("SettingsUI")) Press("SettingsCloseBtn");
  }
  // The question closes alone: the settings it was asked from stay open.
  Press("SettingsBtn");
  Press("ResetDataBtn");
  Press("ConfirmResetCancelBtn");
  EXPECT_FALSE(IsActive("ConfirmResetUI"));
  EXPECT_TRUE(IsActive("SettingsUI"));
  // Closing one panel leaves another open.
  Press("ShopBtn");
  Press("ShopCloseBtn");
  EXPECT_TRUE(IsActive("SettingsUI"));
}

// Every control answers a real tap where it is drawn: nothing on top takes its presses.
TEST_F(StartMenu, EveryControlOfThePanelsAnswersATapWhereItIsDrawn) {
  // The steps include a purchase that has to go through, so the player starts with money.
  PlayerPrefs::SetInt(PrefsKeys::UserTotalMoney, 100000);
  LoadStart();
  // Taps by position, not by name as Press does, so anything drawn over a control's centre would
  // take the touch and fail the step. The second frame after the lift gives a newly opened panel
  // or scene time to start up.
  auto tap = [&](const char* name) {
    GameObject* go = Find(name);
    // A failed assertion here leaves only the lambda; the loop still evaluates the step's
    // condition and goes on to the next control.
    ASSERT_NE(go, nullptr) << name;
    const glm::vec2 at = go->GetComponent<RectTransform>()->CanvasRect().center();
    Input::FingerDown(0, at);
    Frame();
    Input::FingerUp(0);
    Frame();
    Frame();
  };
  // The order matters, as each step starts from the state the one before left: the question needs
  // the settings open, and Hand07 needs the special list showing. The mode button comes last
  // because it leaves the menu.
  struct Step {
    const char* control;
    std::function<bool()> done;
  } steps[] = {
      {"SettingsBtn", [] { return IsActive("SettingsUI"); }},
      {"SoundToggle", [] { return Stored(PrefsKeys::SoundOn) == 0; }},
      {"MusicToggle", [] { return Stored(PrefsKeys::MusicOn) == 0; }},
      {"ResetDataBtn", [] { return IsActive("ConfirmResetUI"); }},
      {"ConfirmResetCancelBtn", [] { return !IsActive("ConfirmResetUI") && IsActive("SettingsUI"); }},
      {"SettingsCloseBtn", [] { return !IsActive("SettingsUI"); }},
      {"RankingBtn", [] { return IsActive("RankingUI"); }},
      {"RankingCloseBtn", [] { return !IsActive("RankingUI"); }},
      {"ShopBtn", [] { return IsActive("ShopUI"); }},
      {"Hand02", [] { return IsActive("ConfirmBtns"); }},
      {"ConfirmCancelBtn", [] { return !IsActive("ConfirmBtns"); }},
      {"SpecialToggle", [] { return IsActive("SpecialRect") && !IsActive("GeneralRect"); }},
      {"Hand07", [] { return IsActive("ConfirmBtns"); }},
      {"ConfirmBuyBtn", [] { return Stored("Hand07") == 1; }},
      {"GeneralToggle", [] { return IsActive("GeneralRect"); }},
      {"Hand01", [] { return PlayerPrefs::GetString(PrefsKeys::handPrefab) == "Hand01"; }},
      {"ShopCloseBtn", [] { return !IsActive("ShopUI"); }},
      {"ChildModeBtn", [] { return SceneManager::ActiveSceneName() == "03_ChildMode"; }},
  };
  for (const Step& s : steps) {
    tap(s.control);
    EXPECT_TRUE(s.done()) << s.control;
  }
}

TEST_F(StartMenu, TheModeButtonsLoadTheirPlayScenes) {
  struct Case {
    const char* button;
    const char* scene;
  } cases[] = {{"PlayBtn", "02_AdultMode"}, {"ChildModeBtn", "03_ChildMode"}};
  for (const Case& c : cases) {
    // The press at the end of each pass leaves the menu, so every pass loads it afresh.
    LoadStart();
    Press(c.button);
    EXPECT_EQ(SceneManager::ActiveSceneName(), c.scene);
    EXPECT_TRUE(GameManager::_instance);
  }
}

TEST_F(StartMenu, ResetDataEmptiesTheStoreButLeavesTheLabelsUntilTheMenuLoadsAgain) {
  PlayerPrefs::SetInt(PrefsKeys::UserTotalMoney, 5000);
  PlayerPrefs::SetInt(PrefsKeys::UserBestScore, 70);
  PlayerPrefs::SetInt("Hand03", 1);
  PlayerPrefs::SetString(PrefsKeys::handPrefab, "Hand03");
  PlayerPrefs::SetString(PrefsKeys::ShopListName, "GeneralContent");
  StartScript& m = LoadStart();
  // Called directly, this only empties the store. The scene is not reloaded, so the labels keep
  // the old figures, unlike after the confirmation button, which also loads the menu again.
  m.ResetData();
  for (auto key : {PrefsKeys::UserTotalMoney, PrefsKeys::UserBestScore, std::string_view("Hand03"),
                   PrefsKeys::handPrefab, PrefsKeys::ShopListName})
    EXPECT_FALSE(PlayerPrefs::HasKey(key)) << key;
  // Still the old amount: the label is filled at start-up, and the stored value is already gone.
  EXPECT_EQ(m.userTotalMoneyText->text, "5000");
  EXPECT_EQ(m.highestScoreText->text, "70");

  StartScript& again = LoadStart();
  EXPECT_EQ(again.userTotalMoneyText->text, "0");
  EXPECT_EQ(again.highestScoreText->text, "0");
  ShopUIController& shop = OpenShop();
  ASSERT_NE(shop.chosen(), nullptr);
  // With the stored choice deleted, the shop falls back to the first hand.
  EXPECT_EQ(shop.chosen()->name, "Hand01");
  // The search also covers inactive children, so a hidden mask would still be found and fail the
  // check below, which reads the mask's own flag whatever its parents' state.
  GameObject* mask = Descendant(Find("Hand03"), "Mask");
  ASSERT_NE(mask, nullptr);
  EXPECT_TRUE(mask->activeSelf()) << "the bought hand is locked again";
}

TEST_F(StartMenu, TheWipeFirstAsksAndOnlyTheConfirmationDeletes) {
  PlayerPrefs::SetInt(PrefsKeys::UserTotalMoney, 900);
  LoadStart();
  Press("SettingsBtn");
  Press("ResetDataBtn");
  EXPECT_TRUE(IsActive("ConfirmResetUI"));
  EXPECT_EQ(Stored(PrefsKeys::UserTotalMoney), 900) << "asking deletes nothing";
  Press("ConfirmResetBtn");  // deletes, then the menu loads again
  EXPECT_FALSE(PlayerPrefs::HasKey(PrefsKeys::UserTotalMoney));
  // Press has already run one frame, in which the wipe asks for the menu again; this one lets the
  // new menu start up. It is then reached through menu(), since a reference taken before the
  // reload would point at the old one.
  Frame();
  EXPECT_EQ(menu().userTotalMoneyText->text, "0");
  EXPECT_FALSE(IsActive("ConfirmResetUI"));
}

TEST_F(StartMenu, ADoubleTapOnTheWipeButtonKeepsTheProgress) {
  PlayerPrefs::SetInt(PrefsKeys::UserTotalMoney, 900);
  LoadStart();
  Press("SettingsBtn");
  // The spot is taken before the question opens and used for both taps. Touches are needed here
  // because a press by name could not show which control lies on top at that spot.
  const glm::vec2 at = Find("ResetDataBtn")->GetComponent<RectTransform>()->CanvasRect().center();
  // Down and up each get a frame, so the question opened by the first tap is already there when
  // the second one goes down.
  for (int i = 0; i < 2; ++i) {
    Input::FingerDown(0, at);
    Frame();
    Input::FingerUp(0);
    Frame();
  }
  Frame();
  EXPECT_EQ(Stored(PrefsKeys::UserTotalMoney), 900);
  EXPECT_FALSE(IsActive("ConfirmResetUI")) << "the second tap lands on Keep";
  EXPECT_TRUE(IsActive("SettingsUI"));
}

TEST_F(StartMenu, TheSoundAndMusicSwitchesAreStoredAndShownOnTheNextStart) {
  struct Case {
    const char* toggle;
    std::string_view key;
  } cases[] = {{"SoundToggle", PrefsKeys::SoundOn}, {"MusicToggle", PrefsKeys::MusicOn}};
  for (const Case& c : cases) {
    // Clears what the previous case stored, so each switch is tested from its default.
    PlayerPrefs::DeleteAll();
    LoadStart();
    Press("SettingsBtn");
    EXPECT_TRUE(Find(c.toggle)->GetComponent<Toggle>()->isOn) << "on by default";
    Press(c.toggle);
    // Stored answers -12345 for a key that is absent, so 0 proves the switch wrote its off state.
    EXPECT_EQ(Stored(c.key), 0) << c.key;
    // Loading the scene again builds a new toggle, which can know the off state only from the
    // store.
    LoadStart();
    Press("SettingsBtn");
    EXPECT_FALSE(Find(c.toggle)->GetComponent<Toggle>()->isOn) << c.toggle;
    Press(c.toggle);
    EXPECT_EQ(Stored(c.key), 1) << c.key;
  }
}

TEST_F(StartMenu, TheSoundSwitchSilencesTheNextScenesClipsAndTurnsThemBackOn) {
  // Off comes first: it changes the default, and the second pass then starts from a stored off and
  // has to bring the sound back.
  for (bool on : {false, true}) {
    LoadStart();
    Press("SettingsBtn");
    auto* toggle = Find("SoundToggle")->GetComponent<Toggle>();
    // A press flips the switch, so it is made only when the state differs from the one wanted.
    if (toggle->isOn != on) Press("SoundToggle");
    ASSERT_EQ(toggle->isOn, on);
    EXPECT_EQ(Find("SettingsCloseBtn")->GetComponent<AudioSource>()->audibleVolume() > 0.0f, on)
        << "the menu's own clicks follow at once";
    Press("SettingsCloseBtn");
    Press("PlayBtn");
    Frame();
    ASSERT_TRUE(HandController::_insdence);
    std::vector<AudioSource*> sources;
    for (Scene* scene : LoadedScenes())
      for (const auto& root : scene->roots()) root->GetComponentsInChildren(sources, true);
    int effects = 0;
    for (AudioSource* source : sources) {
      // Sources on other buses are left out, since music has a switch of its own.
      if (source->bus != AudioBus::Effects) continue;
      ++effects;
      EXPECT_EQ(source->audibleVolume() > 0.0f, on) << source->gameObject().path();
    }
    // Without this count the loop would pass even if it found no effects source at all. At least
    // three are needed.
    EXPECT_GT(effects, 2) << "the game's, the hand's and the knife's clips at least";
    gm().gameAudio->PlayOneShot(gm().AudioClip[0]);
    nlohmann::json dump;
    gm().gameAudio->Dump(dump);
    EXPECT_EQ(dump["audible"], on);
  }
}

// The menu scene brings a new data object on each load and the older one is not destroyed, so
// after the second load two are alive and the instance points to the later one.
TEST_F(StartMenu, StartSceneDataOutlivesSceneChangesAndTheNewestIsTheInstance) {
  LoadStart();
  Frame();
  StartSceneData* first = StartSceneData::_instance.get();
  ASSERT_NE(first, nullptr);
  Press("PlayBtn");
  Frame();
  EXPECT_TRUE(first->alive()) << "kept across the change to play";
  EXPECT_EQ(StartSceneData::_instance.get(), first);
  LoadStart();
  Frame();
  ASSERT_TRUE(StartSceneData::_instance);
  EXPECT_NE(StartSceneData::_instance.get(), first);
  EXPECT_TRUE(first->alive());
  PlayerPrefs::SetInt(PrefsKeys::UserTotalMoney, 10);
  StartSceneData::_instance->ResetData();
  EXPECT_FALSE(PlayerPrefs::HasKey(PrefsKeys::UserTotalMoney));
}

}  // namespace
}  // namespace qh::test

namespace qh::test {
namespace {

// Submit takes a Behaviour as its owner, and no game is running here to lend one, so this empty
// component stands in.
class AddOwner final : public Behaviour {
  QH_TYPE(AddOwner)
};

TEST_F(StartMenu, AnAddKeptWhileTheServiceWasDownIsSentFromTheMenuOnceItAnswers) {
  // Noted before the service stops, so that it can be started again on the same port.
  const int port = port_;
  StopService();
  PendingHighScores::Submit(*CreateGameObject("AddOwner")->AddComponent<AddOwner>(), UserData("Offline", 777, 3));
  Frame(2);
  ASSERT_EQ(PendingHighScores::Pending().size(), 1u);

  // The menu starts while the service is still down, so a single attempt at start-up would not be
  // enough: the add has to go out once the service is back, within the time allowed below.
  LoadStart();
  StartService(port);
  ASSERT_TRUE(RunUntilTrue([&] { return OnBoard("Offline") != nullptr; }, 20.0)) << "never sent from the menu";
  EXPECT_EQ(OnBoard("Offline")->score, 777);
  Frame();
  EXPECT_TRUE(PendingHighScores::Pending().empty());
}

TEST_F(StartMenu, AStoreThatCannotSaveIsSaidOnTheMenuOnceAStart) {
  // The first visit has a working store and shows nothing, and it must not use up the one notice,
  // which has to appear on the next visit.
  LoadStart();
  Frame();
  EXPECT_FALSE(IsActive("StorageNotice")) << "a store that saves says nothing";

  PlayerPrefs::Close();  // from here on, changes stay in memory
  LoadStart();
  Frame();
  ASSERT_TRUE(IsActive("StorageNotice"));
  EXPECT_EQ(TextAt(Find("StorageNoticeText")), "Progress can't be saved on this device");
  // Half a second beyond the notice's own time, so the check does not fall right on the moment it
  // disappears.
  RunUntil(Time::timeAsDouble() + StartScript::kNoticeSeconds + 0.5);
  EXPECT_FALSE(IsActive("StorageNotice")) << "the notice goes after a while";
  LoadStart();
  Frame();
  EXPECT_FALSE(IsActive("StorageNotice")) << "once per start of the game, not at every visit to the menu";
  // The menu was loaded twice with the store closed, yet the log line, like the notice, comes
  // once.
  EXPECT_EQ(LogLinesWith("progress cannot be saved"), 1);
}

}  // namespace
}  // namespace qh::test
