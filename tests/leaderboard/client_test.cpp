// The fetch and add routines against the real service, and against replies it never
// sends (served by a small server of our own on 127.0.0.1).
#include <algorithm>
#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include "lb_fixture.h"

namespace lbtest {
namespace {

// Copies of the built-in codes. StartService gives the service the same two, so addresses built
// from these match it. Tests overwrite LeaderBoardManager's own codes freely, because SetUp puts
// the defaults back before each test.
const std::string kPrivate = LeaderBoardManager::kDefaultPrivateCode;
const std::string kPublic = LeaderBoardManager::kDefaultPublicCode;

using LeaderboardClient = LeaderboardTest;

// Covers the round trip in both directions: the adds are checked on the service's own board first
// and through a fetch second, so a failure shows which half broke.
TEST_F(LeaderboardClient, AddsThenFetchesInTheServiceOrderWithCountries) {
  StartService();
  Add(UserData("Mia", 300, 7));
  Add(UserData("王小明", 1200, 0));
  Add(UserData("Zed9", 50, 65));
  // The country travels as "seconds" on the way in...
  std::vector<qh::lb::Entry> board = Board();
  ASSERT_EQ(board.size(), 3u) << Log();
  // Mia was added first, but her 300 lies between 1200 and 50, so she is at index 1.
  EXPECT_EQ(board[1].name, "Mia");
  EXPECT_EQ(board[1].seconds, 7);

  // Shared, because the callback made by Fetch keeps its own reference and the record must live as
  // long as the routine does. Exactly one list in it means exactly one call back.
  auto calls = std::make_shared<Calls>();
  host_->StartCoroutine(Fetch(calls));
  Frames(2);
  ASSERT_EQ(calls->lists.size(), 1u) << Log();
  // ...and on the way out; the list keeps the service's order, highest first.
  const UserDataList& list = *calls->lists[0];
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].userName, "王小明");
  EXPECT_EQ(list[0].score, 1200);
  EXPECT_EQ(list[0].countryIndex, 0);
  EXPECT_EQ(list[1].userName, "Mia");
  EXPECT_EQ(list[1].countryIndex, 7);
  EXPECT_EQ(list[2].userName, "Zed9");
  EXPECT_EQ(list[2].countryIndex, 65);
  // This compares pointers: the caller is handed the very list the manager holds, so whatever the
  // caller does to it shows in userDatasList too.
  EXPECT_EQ(calls->lists[0], LeaderBoardManager::userDatasList);
  EXPECT_TRUE(Logged("Leaderboard add: OK"));
}

// A reply without a body must still produce entries. The test spoils the first list, proves that
// the 304 path is in use, and then expects a second fetch to give the same entries in a different
// list.
TEST_F(LeaderboardClient, AnUnchangedBoardAnswered304CallsBackWithANewListOfTheSameEntries) {
  StartService();
  Add(UserData("Mia", 300, 7));
  Add(UserData("Bo", 200, 3));
  auto first = std::make_shared<Calls>();
  host_->StartCoroutine(Fetch(first));
  Frames(2);
  ASSERT_EQ(first->lists.size(), 1u) << Log();
  // A copy by value, taken before the clear below, since the clear empties the one list that the
  // manager and the callback share.
  const UserDataList kept = *first->lists[0];
  // A caller empties the list it was handed, as the ranking screen does.
  first->lists[0]->clear();

  // The board has not changed, so the service answers 304 to the same address.
  auto probe = qh::Http::Get(LeaderBoardManager::url + kPublic + "/json");
  Frames(2);
  ASSERT_TRUE(probe->isDone());
  // Without this check the test could pass on a second full reply and say nothing about 304.
  EXPECT_TRUE(probe->revalidated());

  auto second = std::make_shared<Calls>();
  host_->StartCoroutine(Fetch(second));
  Frames(2);
  ASSERT_EQ(second->lists.size(), 1u) << Log();
  // A new pointer shows that the entries were read again into a fresh list, not that the emptied
  // one was handed out a second time.
  EXPECT_NE(second->lists[0], first->lists[0]);
  EXPECT_EQ(second->lists[0], LeaderBoardManager::userDatasList);
  ASSERT_EQ(second->lists[0]->size(), 2u);
  for (std::size_t i = 0; i < kept.size(); ++i) {
    EXPECT_EQ((*second->lists[0])[i].userName, kept[i].userName);
    EXPECT_EQ((*second->lists[0])[i].score, kept[i].score);
    EXPECT_EQ((*second->lists[0])[i].countryIndex, kept[i].countryIndex);
  }

  // A change is fetched in full again.
  Add(UserData("Cy", 900, 1));
  auto third = std::make_shared<Calls>();
  host_->StartCoroutine(Fetch(third));
  Frames(2);
  ASSERT_EQ(third->lists.size(), 1u) << Log();
  ASSERT_EQ(third->lists[0]->size(), 3u);
  // 900 beats 300 and 200, so the new entry comes first. A stale kept reply would still have Mia
  // here.
  EXPECT_EQ((*third->lists[0])[0].userName, "Cy");
}

// The service's own reply for a single entry is compared with a hand-written array of one, so the
// reader has to accept both shapes of "entry".
TEST_F(LeaderboardClient, OneEntryAsObjectOrAsArrayOfOneGivesTheSameList) {
  StartService();
  Add(UserData("Solo", 420, 12));
  auto fromService = std::make_shared<Calls>();
  host_->StartCoroutine(Fetch(fromService));
  Frames(2);

  ReplyServer stub;
  stub.Serve(200, R"({"dreamlo":{"leaderboard":{"entry":[{"name":"Solo","score":"420","seconds":"12"}]}}})");
  // Only the address changes. The service keeps running, but fetches started from here on go to
  // the stub.
  LeaderBoardManager::url = stub.url();
  auto fromArray = std::make_shared<Calls>();
  host_->StartCoroutine(Fetch(fromArray));
  Frames(2);

  ASSERT_EQ(fromService->lists.size(), 1u) << Log();
  ASSERT_EQ(fromArray->lists.size(), 1u) << Log();
  for (auto* calls : {fromService.get(), fromArray.get()}) {
    ASSERT_EQ(calls->lists[0]->size(), 1u);
    const UserData& u = calls->lists[0]->front();
    EXPECT_EQ(u.userName, "Solo");
    EXPECT_EQ(u.score, 420);
    EXPECT_EQ(u.countryIndex, 12);
  }
}

TEST_F(LeaderboardClient, AnEmptyBoardCallsBackWithAnEmptyListAndNoError) {
  StartService();
  // SetUp already leaves an empty list in place, so emptiness alone would prove nothing. The old
  // pointer is kept to show that the reply really replaced it.
  const UserDataListPtr before = LeaderBoardManager::userDatasList;
  auto calls = std::make_shared<Calls>();
  host_->StartCoroutine(Fetch(calls));
  Frames(2);
  ASSERT_EQ(calls->lists.size(), 1u) << Log();
  EXPECT_TRUE(calls->lists[0]->empty());
  EXPECT_NE(LeaderBoardManager::userDatasList, before) << "a good reply is a new list";
  EXPECT_EQ(calls->lists[0], LeaderBoardManager::userDatasList);
  EXPECT_EQ(Log().find("unreadable"), std::string::npos) << Log();
}

// Checked twice: the stub shows the raw bytes of the request target, then the real service shows
// that they decode to the same names.
TEST_F(LeaderboardClient, AddAddressEscapesNamesAsUtf8AndWritesNumbersInDecimal) {
  struct Case {
    UserData user;
    std::string path;  // after url + private code
  };
  // Each of these Chinese characters is three bytes in UTF-8, so 张伟 becomes six escapes, while
  // ASCII letters and digits stay as they are. The numbers cover zero, negatives and a nine-digit
  // score, which must appear without separators or an exponent.
  const std::vector<Case> cases = {
      {UserData("Player01", 4321, 7), "/add/Player01/4321/7"},
      {UserData("张伟", 0, 0), "/add/%E5%BC%A0%E4%BC%9F/0/0"},
      {UserData("Li雷9", -15, 65), "/add/Li%E9%9B%B79/-15/65"},
      {UserData("龥一", 100000000, -1), "/add/%E9%BE%A5%E4%B8%80/100000000/-1"},
  };
  ReplyServer stub;
  stub.Serve(200, "OK");
  LeaderBoardManager::url = stub.url();
  // The four adds are started together, so they may reach the stub in any order. That is why the
  // seen and the expected targets are both sorted before they are compared.
  for (const Case& c : cases) host_->StartCoroutine(LeaderBoardManager::CreateNewHighScore(c.user));
  Frames(2);
  std::vector<std::string> targets = stub.targets();
  std::sort(targets.begin(), targets.end());
  std::vector<std::string> expected;
  for (const Case& c : cases) expected.push_back("/lb/" + kPrivate + c.path);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(targets, expected);

  // The real service decodes the same bytes back into the names.
  StartService();
  // Add waits two frames for each reply, so unlike above these go out one after another.
  for (const Case& c : cases) Add(c.user);
  std::vector<std::string> names;
  for (auto& e : Board()) names.push_back(e.name);
  // Highest score first: 100000000, 4321, 0, -15.
  EXPECT_EQ(names, (std::vector<std::string>{"龥一", "Player01", "张伟", "Li雷9"})) << Log();
}

// The record is changed once between making and starting the routine and once after starting it.
// Only the values from the moment of making may arrive, so the routine has to hold its own copy.
TEST_F(LeaderboardClient, AddSendsTheRecordAsItWasWhenMade) {
  StartService();
  UserData user("Early", 100, 3);
  // Making the routine is the moment that counts: Early/100/3 is fixed here, and neither
  // Started/200 nor Late/999/40 may reach the board.
  qh::Routine add = LeaderBoardManager::CreateNewHighScore(user);
  user.userName = "Started";
  user.score = 200;
  host_->StartCoroutine(std::move(add));
  user.userName = "Late";
  user.score = 999;
  user.countryIndex = 40;
  Frames(2);
  std::vector<qh::lb::Entry> board = Board();
  ASSERT_EQ(board.size(), 1u) << Log();
  EXPECT_EQ(board[0].name, "Early");
  EXPECT_EQ(board[0].score, 100);
  EXPECT_EQ(board[0].seconds, 3);
}

// If the routines kept a reference to the caller's variable, both would read the same record, and
// one already destroyed by the time they start.
TEST_F(LeaderboardClient, TwoAddsMadeInOneFrameAndStartedLaterEachSendTheirOwnRecord) {
  ReplyServer stub;
  stub.Serve(200, "OK");
  LeaderBoardManager::url = stub.url();
  std::vector<qh::Routine> adds;
  {
    // One record variable refilled for the second post and gone before either starts.
    UserData user("李白", 321, 4);
    adds.push_back(LeaderBoardManager::CreateNewHighScore(user));
    user = UserData("Oliver", 77, 65);
    adds.push_back(LeaderBoardManager::CreateNewHighScore(user));
  }
  // A frame passes with both routines made but not started, which shows that making one sends
  // nothing by itself.
  Frames(1);
  EXPECT_TRUE(stub.targets().empty());
  for (qh::Routine& add : adds) host_->StartCoroutine(std::move(add));
  Frames(2);
  std::vector<std::string> targets = stub.targets();
  // Both requests leave in the same frame, so their order of arrival is not fixed.
  std::sort(targets.begin(), targets.end());
  EXPECT_EQ(targets, (std::vector<std::string>{"/lb/" + kPrivate + "/add/%E6%9D%8E%E7%99%BD/321/4",
                                               "/lb/" + kPrivate + "/add/Oliver/77/65"}))
      << Log();
}

// Two fetches overlap while userDatasList is a single shared slot. Each callback must still get
// the list its own reply filled, not whatever the slot holds at that moment.
TEST_F(LeaderboardClient, BackToBackFetchesEachCallBackWithTheirOwnList) {
  ReplyServer stub;
  // The first request to arrive gets one entry, the second two.
  auto served = std::make_shared<int>(0);
  // The server calls the handler on its own threads, but ReplyServer holds its mutex around the
  // call, so a plain int is enough as a counter.
  stub.Set([served](const std::string&, int& status, std::string& body) {
    status = 200;
    body = ++*served == 1 ? R"({"dreamlo":{"leaderboard":{"entry":{"name":"A","score":"2","seconds":"1"}}}})"
                          : R"({"dreamlo":{"leaderboard":{"entry":[{"name":"A","score":"2","seconds":"1"},)"
                            R"({"name":"B","score":"1","seconds":"2"}]}}})";
  });
  LeaderBoardManager::url = stub.url();
  const UserDataListPtr before = LeaderBoardManager::userDatasList;
  auto first = std::make_shared<Calls>();
  auto second = std::make_shared<Calls>();
  host_->StartCoroutine(Fetch(first));
  host_->StartCoroutine(Fetch(second));
  Frames(2);
  ASSERT_EQ(first->lists.size(), 1u) << Log();
  ASSERT_EQ(second->lists.size(), 1u) << Log();
  EXPECT_NE(first->lists[0], second->lists[0]);
  EXPECT_NE(first->lists[0], before);
  // Each list is the one its reply filled, untouched by the other reply.
  std::vector<std::size_t> sizes = {first->lists[0]->size(), second->lists[0]->size()};
  // Either fetch may reach the server first, so the sizes are compared as a sorted pair, 1 and 2,
  // without saying which fetch got which.
  std::sort(sizes.begin(), sizes.end());
  EXPECT_EQ(sizes, (std::vector<std::size_t>{1, 2}));
  // The slot ends up with one of the two lists. Which one depends on the order of the replies, so
  // both are accepted.
  EXPECT_TRUE(LeaderBoardManager::userDatasList == first->lists[0] ||
              LeaderBoardManager::userDatasList == second->lists[0]);
  // The list from before the fetches is replaced, not filled, so anyone still holding it sees no
  // change.
  EXPECT_TRUE(before->empty());
}

// Each way of stopping has to end the routine completely: no call back, no new userDatasList and
// no line in the log, not even an error.
TEST_F(LeaderboardClient, StoppedFetchNeverCallsBackNorTouchesTheList) {
  StartService();
  Add(UserData("Kept", 10, 1));
  struct Way {
    const char* name;
    std::function<void(Host&, qh::RoutineHandle)> stop;
  };
  // Every entry gets the handle, but stopping by name relies on the routine having been started
  // under "fetch", as the loop below does.
  const std::vector<Way> ways = {
      {"StopCoroutine by handle", [](Host& h, qh::RoutineHandle r) { h.StopCoroutine(r); }},
      {"StopCoroutine by name", [](Host& h, qh::RoutineHandle) { h.StopCoroutine("fetch"); }},
      {"StopAllCoroutines", [](Host& h, qh::RoutineHandle) { h.StopAllCoroutines(); }},
      {"owner deactivated", [](Host& h, qh::RoutineHandle) { h.gameObject().SetActive(false); }},
      {"owner destroyed", [](Host& h, qh::RoutineHandle) { qh::Destroy(&h.gameObject()); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    // A fresh owner for each way, because the last two leave theirs inactive or destroyed. The
    // fixture's host_ must stay usable for the check at the end.
    Host* host = qh::CreateGameObject("Fetcher")->AddComponent<Host>();
    const UserDataListPtr before = LeaderBoardManager::userDatasList;
    auto calls = std::make_shared<Calls>();
    Frames(1);
    // Cleared after the new object has had a frame, so the later check for an empty log covers
    // only the stopped fetch.
    log_.clear();
    // Inside a frame, as the game does it: a destroy takes effect at that frame's end.
    host->once = [this, calls, &way](Host& h) { way.stop(h, h.StartCoroutine("fetch", Fetch(calls))); };
    // Twice the frames a reply normally gets, so a late call back would show up here. The frames
    // also run inside this iteration, which keeps the reference to way in the lambda valid.
    Frames(4);
    EXPECT_TRUE(calls->lists.empty());
    EXPECT_EQ(LeaderBoardManager::userDatasList, before);
    EXPECT_EQ(Log(), "");
  }
  // The same fetch left running does call back.
  auto calls = std::make_shared<Calls>();
  // The control case: if fetching were broken altogether, the checks above would pass for the
  // wrong reason.
  host_->StartCoroutine(Fetch(calls));
  Frames(2);
  EXPECT_EQ(calls->lists.size(), 1u);
}

// Finds a loopback port on which a connection is refused. It returns the port in host byte order,
// or 0 if none could be had.
int ClosedPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 asks the system to pick a free one; getsockname then reads back which it chose.
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(fd);
    return 0;
  }
  ::close(fd);  // bound but never listening, and now released: connections are refused
  return ntohs(addr.sin_port);
}

// Covers failures where no usable reply exists. Here userDatasList must keep its old pointer,
// unlike with a broken body under status 200, where the list is replaced before reading.
TEST_F(LeaderboardClient, FailedRequestsAreLoggedAndNeverCallBack) {
  StartService();
  Add(UserData("Kept", 10, 1));
  ReplyServer stub;
  // A failure status with a perfectly good board as its body is still a failure.
  stub.Serve(500, R"({"dreamlo":{"leaderboard":{"entry":{"name":"X","score":"1","seconds":"1"}}}})");
  const int closed = ClosedPort();
  // 0 means that no port was found, and the "nobody listening" case would then test something
  // else.
  ASSERT_NE(closed, 0);
  // Saved because the loop overwrites the address, while two of the cases are built from the
  // service's own.
  const std::string serviceUrl = LeaderBoardManager::url;

  struct Case {
    const char* name;
    std::string url;
    std::string publicCode;
    std::string logged;
  };
  // The service's address ends in "/lb/". Cutting three characters leaves the slash, so "nope/"
  // takes the place of "lb/" on the same host and port.
  const std::vector<Case> cases = {
      {"wrong public code", serviceUrl, "ffffffffffffffffffffffff", "HTTP/1.1 403"},
      {"unknown path", serviceUrl.substr(0, serviceUrl.size() - 3) + "nope/", kPublic, "HTTP/1.1 404"},
      {"server error with a board body", stub.url(), kPublic, "HTTP/1.1 500"},
      {"nobody listening", "http://127.0.0.1:" + std::to_string(closed) + "/lb/", kPublic, "Leaderboard fetch failed: "},
      // An empty address would make the code a host name to look up off the machine.
      {"no address", "", kPublic, "Leaderboard fetch not sent: no leaderboard address"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LeaderBoardManager::url = c.url;
    LeaderBoardManager::publicCode = c.publicCode;
    const UserDataListPtr before = LeaderBoardManager::userDatasList;
    auto calls = std::make_shared<Calls>();
    // Without this, a line logged by an earlier case could satisfy the Logged check of a later
    // one.
    log_.clear();
    host_->StartCoroutine(Fetch(calls));
    Frames(2);
    EXPECT_TRUE(calls->lists.empty());
    EXPECT_EQ(LeaderBoardManager::userDatasList, before);
    EXPECT_TRUE(Logged(c.logged)) << Log();
  }
}

// The private code is part of the add address, so an error line that quoted the address would give
// the code away. The test provokes both a refusal by the service and a failed connection.
TEST_F(LeaderboardClient, FailedAddIsLoggedWithoutTheAddressOrCode) {
  StartService();
  LeaderBoardManager::prvateCode = "WrongWrongWrongWrongWrongWrongWrongWrongWron";
  Add(UserData("Nobody", 10, 1));
  EXPECT_TRUE(Board().empty());
  EXPECT_TRUE(Logged("Leaderboard add failed: HTTP/1.1 403")) << Log();

  LeaderBoardManager::url = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/lb/";
  // The real code goes back in for the second failure, so the search for kPrivate below has
  // something to find if the address leaks.
  LeaderBoardManager::prvateCode = kPrivate;
  Add(UserData("Nobody", 10, 1));
  EXPECT_TRUE(Logged("Leaderboard add failed: ")) << Log();
  // The log is not cleared between the two adds, so these searches cover the lines of both
  // failures.
  EXPECT_EQ(Log().find("WrongWrong"), std::string::npos) << Log();
  EXPECT_EQ(Log().find(kPrivate), std::string::npos) << Log();
  EXPECT_EQ(Log().find("/add/"), std::string::npos) << Log();
}

// A reply with status 200 but a faulty body: the entries before the fault stay in userDatasList,
// the error names the place, and the callback is not run.
TEST_F(LeaderboardClient, BrokenRepliesStopAtTheEntryAndMemberWithoutCallingBack) {
  struct Case {
    const char* name;
    std::string body;
    std::size_t kept;    // entries userDatasList holds afterwards
    std::string logged;  // must appear in the error line
  };
  // Wraps the text as the value of "entry" just as it is given. A caller who wants an array adds
  // the brackets.
  auto board = [](const std::string& entries) {
    return R"({"dreamlo":{"leaderboard":{"entry":)" + entries + "}}}";
  };
  // Two sound entries, the first with its numbers as strings and the second with bare ones. They
  // come without brackets, so that a faulty third entry can be appended.
  const std::string good = R"({"name":"A","score":"30","seconds":"1"},{"name":"B","score":20,"seconds":2})";
  // Entries count from 0, so a fault after the two good ones is reported as "entry 2" and leaves
  // two kept. 2147483648 and -2147483649 lie one beyond either end of the 32-bit range. The
  // truncated body has 35 characters before the array, so cutting at 50 ends inside the first
  // entry's "score" key; nothing parses and nothing is kept.
  const std::vector<Case> cases = {
      {"not JSON", "<html>busy</html>", 0, "not JSON"},
      {"truncated JSON", board("[" + good).substr(0, 50), 0, "not JSON"},
      {"null dreamlo", R"({"dreamlo":null})", 0, "\"dreamlo\" is null"},
      {"no dreamlo", R"({"board":[]})", 0, "\"dreamlo\" is missing"},
      {"no leaderboard", R"({"dreamlo":{}})", 0, "\"dreamlo/leaderboard\" is missing"},
      {"no entry", R"({"dreamlo":{"leaderboard":{}}})", 0, "\"dreamlo/leaderboard/entry\" is missing"},
      {"null entry", board("null"), 0, "\"dreamlo/leaderboard/entry\" is null"},
      {"name missing", board("[" + good + R"(,{"score":"5","seconds":"1"}])"), 2, "entry 2: \"name\" is missing"},
      {"score missing", board("[" + good + R"(,{"name":"C","seconds":"1"}])"), 2, "entry 2: \"score\" is missing"},
      {"seconds missing", board(R"({"name":"C","score":"5"})"), 0, "entry 0: \"seconds\" is missing"},
      {"score not numeric", board("[" + good + R"(,{"name":"C","score":"12x","seconds":"1"}])"), 2,
       "entry 2: \"score\" is not a 32-bit integer: \"12x\""},
      {"score overflowing", board(R"([{"name":"C","score":"2147483648","seconds":"1"}])"), 0,
       "entry 0: \"score\" is not a 32-bit integer: \"2147483648\""},
      {"seconds overflowing", board("[" + good + R"(,{"name":"C","score":"1","seconds":-2147483649}])"), 2,
       "entry 2: \"seconds\" is not a 32-bit integer: \"-2147483649\""},
      {"score a fraction", board(R"([{"name":"C","score":1.5,"seconds":"1"}])"), 0, "entry 0: \"score\""},
      {"name null", board("[" + good + R"(,{"name":null,"score":"1","seconds":"1"}])"), 2, "entry 2: \"name\""},
      {"entry not an object", board("[" + good + ",7]"), 2, "entry 2: \"name\" is missing"},
  };
  ReplyServer stub;
  LeaderBoardManager::url = stub.url();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    stub.Serve(200, c.body);
    const UserDataListPtr before = LeaderBoardManager::userDatasList;
    auto calls = std::make_shared<Calls>();
    log_.clear();
    host_->StartCoroutine(Fetch(calls));
    Frames(2);
    EXPECT_TRUE(calls->lists.empty());
    // Replaced before reading: it holds what came before the fault.
    ASSERT_NE(LeaderBoardManager::userDatasList, before);
    ASSERT_EQ(LeaderBoardManager::userDatasList->size(), c.kept);
    // B is the last entry before the fault, and its score came as a bare number.
    if (c.kept >= 2) {
      EXPECT_EQ((*LeaderBoardManager::userDatasList)[1].userName, "B");
      EXPECT_EQ((*LeaderBoardManager::userDatasList)[1].score, 20);
    }
    EXPECT_TRUE(Logged(c.logged)) << Log();
  }
  // The number forms the reader does take: a bare number reads like its digits.
  stub.Serve(200, board(R"([{"name":12,"score":-7,"seconds":"+3"},{"name":"x","score":"0","seconds":0,"extra":[1]}])"));
  auto calls = std::make_shared<Calls>();
  host_->StartCoroutine(Fetch(calls));
  Frames(2);
  ASSERT_EQ(calls->lists.size(), 1u) << Log();
  ASSERT_EQ(calls->lists[0]->size(), 2u);
  // The bare 12 becomes the text "12", and "+3" is read as 3. The unknown member "extra" in the
  // other entry does no harm.
  EXPECT_EQ((*calls->lists[0])[0].userName, "12");
  EXPECT_EQ((*calls->lists[0])[0].score, -7);
  EXPECT_EQ((*calls->lists[0])[0].countryIndex, 3);
}

// The moment of starting fixes the address: a code changed before the start is used, one changed
// after it is not.
TEST_F(LeaderboardClient, RequestIsSentWhenTheRoutineStarts) {
  ReplyServer stub;
  stub.Serve(200, "OK");
  LeaderBoardManager::url = stub.url();
  qh::Routine fetch = LeaderBoardManager::GetHighScore([](UserDataListPtr) {});
  qh::Routine add = LeaderBoardManager::CreateNewHighScore(UserData("A", 1, 2));
  Frames(2);
  EXPECT_TRUE(stub.targets().empty());  // made, not started: nothing sent
  LeaderBoardManager::publicCode = "0123456789abcdef01234567";
  host_->StartCoroutine(std::move(fetch));
  LeaderBoardManager::publicCode = kPublic;  // too late to change that request
  Frames(2);
  // Exactly one target. The add was made but not started, so it sends nothing to the end of the
  // test.
  EXPECT_EQ(stub.targets(), (std::vector<std::string>{"/lb/0123456789abcdef01234567/json"}));
}

}  // namespace
}  // namespace lbtest

namespace lbtest {
namespace {

// ReadPlace works on the text alone, so this needs no service, frames or fixture.
TEST(LeaderboardPlace, APlaceReplyGivesTheNamesRankAndEntryOrABrokenReplyIsRefused) {
  auto board = [](const std::string& entries) {
    return R"({"dreamlo":{"leaderboard":{"entry":)" + entries + "}}}";
  };
  // The entry above the player has rank 11, so a reply can begin far down the board. In the first
  // case "Me" is second in the array but must get rank 12: the rank is read, not counted.
  const std::string above = R"({"name":"A","score":"30","seconds":"1","rank":"11"})";
  struct Case {
    const char* what;
    std::string body;
    std::int32_t rank;  // 0: refused
    const char* logged;
  } cases[] = {
      {"among others", board("[" + above + R"(,{"name":"Me","score":"20","seconds":"7","rank":"12"}])"), 12, ""},
      {"alone, as an object", board(R"({"name":"Me","score":"20","seconds":"7","rank":1})"), 1, ""},
      {"the name not in it", board("[" + above + "]"), 0, "does not hold the name"},
      {"an empty board", R"({"dreamlo":{"leaderboard":null}})", 0, "does not hold the name"},
      {"no rank", board(R"([{"name":"Me","score":"20","seconds":"7"}])"), 0, "\"rank\" is not a rank"},
      {"rank 0", board(R"([{"name":"Me","score":"20","seconds":"7","rank":"0"}])"), 0, "\"rank\" is not a rank"},
      {"not JSON", "<html>", 0, "not JSON"},
  };
  for (const Case& c : cases) {
    Place place;
    std::string error;
    EXPECT_EQ(LeaderBoardManager::ReadPlace(c.body, "Me", &place, &error), c.rank > 0) << c.what;
    // On refusal the rank must still be 0, which is why 0 can stand for "refused" in the table.
    EXPECT_EQ(place.rank, c.rank) << c.what;
    if (c.rank > 0) {
      EXPECT_EQ(place.entry.score, 20) << c.what;
      EXPECT_EQ(place.entry.countryIndex, 7) << c.what;
    } else {
      EXPECT_NE(error.find(c.logged), std::string::npos) << c.what << ": " << error;
    }
  }
}

// The default query adds no text, so its address is the same as a plain fetch. The first part
// begins with "?" and a further one with "&".
TEST(LeaderboardPlace, AQueryAsksOnlyForWhatIsNotTheDefault) {
  EXPECT_EQ(BoardQuery{}.Text(), "");
  EXPECT_EQ((BoardQuery{true, std::nullopt}.Text()), "?span=week");
  EXPECT_EQ((BoardQuery{false, 7}.Text()), "?country=7");
  // Country 0 is a real country and must be sent. Only an absent value leaves the part out, hence
  // nullopt rather than 0 for "no country".
  EXPECT_EQ((BoardQuery{true, 0}.Text()), "?span=week&country=0");
}

}  // namespace
}  // namespace lbtest
