// The fetch whose owner may be switched off: wired to its own object the reply is never
// handled; wired to another, the reply fills the list in board order.
#include "dev_fixture.h"
#include "devtools/ienumerator_test_0403.h"

namespace qh::test {
namespace {

using FetchScenes = DevSceneTest;

TEST_F(FetchScenes, DeactivatingAnotherObjectLetsTheReplyFillTheList) {
  Seed(Ladder(5, 900, 100));
  Load("97_IEnumeratorTest0403_Other");
  IEnumeratorTest0403* t = On<IEnumeratorTest0403>("IEnumeratorTest0403");
  ASSERT_TRUE(t);
  GameObject* panel = t->IEnumeratorGO.get();
  ASSERT_TRUE(t->_userDatasList);
  EXPECT_TRUE(t->_userDatasList->empty());
  Press({KeyCode::Space});
  EXPECT_FALSE(panel->activeSelf());
  ASSERT_TRUE(RunWhile([&] { return t->_userDatasList->empty(); }, 3.0)) << "no reply";
  ASSERT_EQ(t->_userDatasList->size(), 5u);
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ((*t->_userDatasList)[i].userName, "P" + std::to_string(i + 1));
  // A second press starts from a new empty list.
  UserDataListPtr first = t->_userDatasList;
  Press({KeyCode::Space});
  EXPECT_NE(t->_userDatasList, first);
  RunWhile([&] { return t->_userDatasList->size() < 5; }, 3.0);
  EXPECT_EQ(t->_userDatasList->size(), 5u);
  EXPECT_EQ(first->size(), 5u);
}

TEST_F(FetchScenes, DeactivatingItsOwnObjectEndsTheFetchUnanswered) {
  Seed(Ladder(5, 900, 100));
  Load("96_IEnumeratorTest0403_Self");
  GameObject* panel = Find("IEnumeratorGO");
  ASSERT_TRUE(panel);
  IEnumeratorTest0403* t = panel->GetComponent<IEnumeratorTest0403>();
  ASSERT_TRUE(t);
  EXPECT_EQ(t->IEnumeratorGO.get(), panel);
  const UserDataListPtr before = std::make_shared<UserDataList>();
  LeaderBoardManager::userDatasList = before;
  Press({KeyCode::Space});
  EXPECT_FALSE(panel->activeSelf());
  RunUntil(Time::timeAsDouble() + 2.0);
  EXPECT_TRUE(t->_userDatasList->empty());
  // The reply was never handled: the client's shared list is not even replaced.
  EXPECT_EQ(LeaderBoardManager::userDatasList, before);
}

}  // namespace
}  // namespace qh::test
