/*
 * Posts made-up players to the leaderboard on key presses. Start copies the two name tables into
 * members, Update draws a score, a name and, for one of the keys, a country, and Post logs the
 * draw, puts it into the one reused UserData and starts the upload as a coroutine. Update tests
 * for empty tables, so a key pressed before Start has filled them posts nothing.
 */
#include "profile/creat_user_data.h"

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/input/input.h"
#include "leaderboard/leader_board_manager.h"

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid.
const std::vector<std::string>& CreatUserData::ChinaNameTable() {
  // Poets, generals and thinkers of history and the heroes of the classic novels.
  static const std::vector<std::string> names = {
      "李白", "杜甫", "苏轼", "王维", "白居易", "孟浩然", "李清照", "辛弃疾", "陆游", "王安石",
      "欧阳修", "韩愈", "柳宗元", "曹操", "刘备", "关羽", "张飞", "诸葛亮", "赵云", "孙权",
      "周瑜", "吕布", "貂蝉", "岳飞", "孔子", "孟子", "老子", "庄子", "墨子", "屈原",
      "司马迁", "花木兰", "武则天", "秦始皇", "项羽", "韩信", "张良", "萧何", "郑和", "林则徐",
      "孙悟空", "猪八戒", "沙和尚", "唐僧", "林黛玉", "贾宝玉", "薛宝钗", "宋江", "武松", "鲁智深",
  };
  return names;
}

const std::vector<std::string>& CreatUserData::EnglishNameTable() {
  static const std::vector<std::string> names = {
      "Oliver",  "Emma",     "Liam",      "Olivia",    "Noah",    "Ava",      "William", "Sophia",   "James",
      "Isabella", "Benjamin", "Mia",      "Lucas",     "Charlotte", "Henry",  "Amelia",  "Alexander", "Harper",
      "Mason",   "Evelyn",   "Michael",   "Abigail",   "Ethan",   "Emily",    "Daniel",  "Elizabeth", "Jacob",
      "Sofia",   "Logan",    "Avery",     "Jackson",   "Ella",    "Sebastian", "Scarlett", "Jack",    "Grace",
      "Aiden",   "Chloe",    "Owen",      "Victoria",  "Samuel",  "Riley",    "Matthew", "Aria",     "Joseph",
      "Lily",    "Levi",     "Aubrey",    "David",     "Zoey",    "John",     "Penelope", "Wyatt",   "Lillian",
      "Carter",  "Nora",     "Emma",      "Julian",    "Hannah",  "Jack",
  };
  return names;
}

void CreatUserData::Start() {
  _currentUserData = UserData();
  chinaNameArray = ChinaNameTable();
  englishNameArray = EnglishNameTable();
}

void CreatUserData::Update() {
  if (qh::Input::GetKeyDown(qh::KeyCode::Space) && !chinaNameArray.empty()) {
    // Scores are multiples of 10, starting at 10 * 10 = 100.
    const std::int32_t score = qh::Random::Range(10, 500) * 10;
    const std::int32_t country = chinaCoutryindex;
    // Relies on Range leaving out its upper bound: a draw equal to the size would index past the
    // end.
    const std::string& name = chinaNameArray[qh::Random::Range(0, static_cast<int>(chinaNameArray.size()))];
    Post(score, country, name, true);
  }
  if (qh::Input::GetKeyDown(qh::KeyCode::Z) && !englishNameArray.empty()) {
    const std::int32_t score = qh::Random::Range(10, 100) * 10;
    // The whole flag range is open to this draw, so it can also land on 1, the country used for
    // the Chinese names.
    const std::int32_t country = qh::Random::Range(0, kFlagCount);
    const std::string& name = englishNameArray[qh::Random::Range(0, static_cast<int>(englishNameArray.size()))];
    Post(score, country, name, false);
  }
}

// The chinese flag affects only the log, where it adds the size of the name table; the posted data
// is built the same way for both keys.
void CreatUserData::Post(std::int32_t score, std::int32_t country, const std::string& name, bool chinese) {
  if (chinese) qh::Debug::Log("chinaNameArray.Length: " + std::to_string(chinaNameArray.size()));
  qh::Debug::Log("randomScore：" + std::to_string(score));
  qh::Debug::Log("otherCoutryindex：" + std::to_string(country));
  qh::Debug::Log("randomName：" + name);
  _currentUserData.score = score;
  _currentUserData.countryIndex = country;
  _currentUserData.userName = name;
  StartCoroutine(LeaderBoardManager::CreateNewHighScore(_currentUserData));
  qh::Debug::Log("数据提交成功");
}
