// The text cipher against vectors made once with the openssl command-line tool, e.g.
//   printf hello | openssl enc -e -aes-256-ecb -nosalt -K "$(printf KEY | xxd -p -c 64)" | base64 -w0
// and its failures, which must come back as results, never as partial text.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/text/base64.h"
#include "engine/text/utf8.h"
#include "profile/data_encryption_and_decryption_manager.h"

namespace {

// The key most vectors use. Its 32 bytes select AES-256; the shorter keys in the table cover the
// two other sizes.
const std::string kKey = "70809270829078097820907080927082";

// One instance shared by the whole test program. A key set on it would stay set for later tests,
// so the tests here pass the key with each call or only read the stored one.
DataEncryptionAndDecryptionManager& Cipher() { return DataEncryptionAndDecryptionManager::Instance(); }

// One known answer. The length of the key picks the cipher: 16 bytes for AES-128, 24 for AES-192
// and 32 for AES-256.
struct Vector {
  std::string key;
  std::string plain;
  std::string base64;
};

const std::vector<Vector>& Vectors() {
  static const std::vector<Vector> v = {
      {kKey, "", "8sNk6r0+KccdC5V3WnoXeg=="},
      {kKey, "hello", "mmsHfjyhOF3KRy6D0r3c1Q=="},
      {kKey, "快手抓钱，刀落松手", "qoGtPojV9uZ//IDuDE72wfNEFJfUu6PG3o2M3UvCQFM="},
      {kKey, "exactly16bytes!!", "8rhdefZJvYsWVnOeQ3Lw1vLDZOq9PinHHQuVd1p6F3o="},
      {"7080927082907809", "hello", "XsxReEQWIwk2RdGx/BKFKQ=="},
      {"708092708290780978209070", "hello", "KqTVQglk924tZPKyUu7EjA=="},
  };
  return v;
}

TEST(TextCipher, TheBuiltInKeyIs32DigitsOfAes256) {
  // A separate object, not the shared instance, because the key is replaced below and must not
  // change for the other tests.
  DataEncryptionAndDecryptionManager fresh;
  EXPECT_EQ(fresh.KeyValue(), DataEncryptionAndDecryptionManager::kDefaultKey);
  EXPECT_EQ(fresh.KeyValue().size(), 32u);
  fresh.KeyValue("1234567890123456");
  EXPECT_EQ(fresh.KeyValue(), "1234567890123456");
}

TEST(TextCipher, MatchesOpensslBothWaysForEveryKeySize) {
  for (const Vector& v : Vectors()) {
    // An exact comparison is possible because ECB uses no IV and no salt: one key and one text
    // have a single cipher text. Checking decryption against the same fixed string, not against
    // the output just made, keeps an error made alike in both directions from going unseen.
    CipherResult sealed = Cipher().ConductEncryption(v.plain, v.key);
    ASSERT_TRUE(sealed) << sealed.message;
    EXPECT_EQ(*sealed.text, v.base64) << v.key.size() << "-byte key, '" << v.plain << "'";
    CipherResult opened = Cipher().ConductDecryption(v.base64, v.key);
    ASSERT_TRUE(opened) << opened.message;
    EXPECT_EQ(*opened.text, v.plain);
  }
}

TEST(TextCipher, SizesFollowTheBlocks) {
  struct Case {
    std::string plain;
    std::size_t base64Chars;
  };
  const Case cases[] = {
      {"", 24},                   // one block of padding alone
      {"hello", 24},
      {std::string(15, 'a'), 24},
      {std::string(16, 'a'), 44},  // 16 bytes: a whole block of padding on top, 32 bytes
      {"汉字汉字汉", 24},           // 15 UTF-8 bytes
      {"汉字汉字汉a", 44},          // 16 UTF-8 bytes
      {std::string(47, 'b'), 64},
  };
  for (const Case& c : cases) {
    CipherResult sealed = Cipher().ConductEncryption(c.plain, kKey);
    ASSERT_TRUE(sealed);
    EXPECT_EQ(sealed.text->size(), c.base64Chars) << c.plain;
    // Padding always adds 1 to 16 bytes, so the cipher text has size / 16 + 1 blocks, and Base64
    // turns each started group of 3 bytes into 4 characters. For 47 bytes: 47 / 16 + 1 = 3 blocks,
    // 48 bytes, (48 + 2) / 3 = 16 groups, 64 characters. For 16 bytes: 2 blocks, 32 bytes, 11
    // groups, 44 characters.
    EXPECT_EQ(sealed.text->size(), 4 * ((16 * (c.plain.size() / 16 + 1) + 2) / 3));
  }
  const std::string empty = *Cipher().ConductEncryption("", kKey).text;
  // One block of 16 bytes is five groups of 3 and a single byte left over, which Base64 closes
  // with two equals signs.
  EXPECT_EQ(empty.substr(22), "==");
  // The empty text must come back as a present but empty string, which is not the same as the
  // missing text of a failure.
  EXPECT_EQ(Cipher().ConductDecryption(empty, kKey).text, std::optional<std::string>(""));
  // ECB: the 16-byte text's block of padding is the empty text's only block.
  const std::string full = *qh::text::Base64Decode(*Cipher().ConductEncryption("exactly16bytes!!", kKey).text);
  ASSERT_EQ(full.size(), 32u);
  EXPECT_EQ(full.substr(16), *qh::text::Base64Decode(empty));
}

TEST(TextCipher, ChineseAndMixedTextsComeBackUnchanged) {
  // Characters of several bytes must survive being split between blocks. In the third text each
  // character takes 3 bytes, so the sixth fills bytes 15 to 17 and lies across the first block
  // boundary.
  const std::string texts[] = {"你好，世界", "王小明 Li 雷 9", "一二三四五六七八九十百千万亿兆京垓", std::string(200, 'x') + "尾"};
  for (const std::string& t : texts) {
    CipherResult sealed = Cipher().ConductEncryption(t, Cipher().KeyValue());
    ASSERT_TRUE(sealed);
    EXPECT_EQ(Cipher().ConductEncryption(t, Cipher().KeyValue()).text, sealed.text);  // no IV: the same each time
    CipherResult opened = Cipher().ConductDecryption(*sealed.text, Cipher().KeyValue());
    ASSERT_TRUE(opened) << opened.message;
    EXPECT_EQ(*opened.text, t);
  }
}

// ECB carries no check of the key, so a wrong one shows only through the padding. By chance the
// last block can still end in valid padding, and then some other text comes out. Both results are
// accepted, but never the original text. The second key differs from the right one in its last
// digit alone.
TEST(TextCipher, AnotherKeyFailsOrGivesAnotherText) {
  const std::string otherKeys[] = {"12345678901234567890123456789012", "70809270829078097820907080927083",
                                   "07080927082907809782090708092708"};
  for (const Vector& v : Vectors()) {
    if (v.key != kKey) continue;
    for (const std::string& other : otherKeys) {
      CipherResult opened = Cipher().ConductDecryption(v.base64, other);
      if (opened) {
        EXPECT_NE(*opened.text, v.plain) << other;
        EXPECT_TRUE(qh::text::IsValidUtf8(*opened.text));
      } else {
        EXPECT_EQ(opened.failure, CipherFailure::Padding) << opened.message;
      }
    }
  }
}

TEST(TextCipher, EveryFailureIsAResultWithoutText) {
  struct Case {
    const char* what;
    bool encrypt;
    std::optional<std::string> content;
    std::string key;
    CipherFailure failure;
  };
  const std::string good = "mmsHfjyhOF3KRy6D0r3c1Q==";
  // The lengths of the last decryption cases follow from Base64: 16 characters are 12 bytes, less
  // than a block; 20 characters and AAA= are 15 + 2 = 17 bytes, one more than a block. Missing
  // content and empty content are different failures: the first is NoContent, the second decodes
  // to zero bytes and fails on the block length.
  const Case cases[] = {
      {"short key", true, "hello", "708092708290780", CipherFailure::KeyLength},
      {"long key", true, "hello", kKey + "0", CipherFailure::KeyLength},
      {"empty key", false, good, "", CipherFailure::KeyLength},
      {"29 characters in 31 bytes", false, good, "7080927082907809782090708092汉", CipherFailure::KeyLength},
      {"no text to encipher", true, std::nullopt, kKey, CipherFailure::NoContent},
      {"no text to decipher", false, std::nullopt, kKey, CipherFailure::NoContent},
      {"not Base64", false, "not base64!", kKey, CipherFailure::Base64},
      {"Base64 cut short", false, good.substr(0, 22), kKey, CipherFailure::Base64},
      {"Base64 with a line break", false, good.substr(0, 12) + "\n" + good.substr(12), kKey, CipherFailure::Base64},
      {"empty cipher text", false, "", kKey, CipherFailure::BlockLength},
      {"12 bytes", false, "AAAAAAAAAAAAAAAA", kKey, CipherFailure::BlockLength},
      {"17 bytes", false, good.substr(0, 20) + "AAA=", kKey, CipherFailure::BlockLength},
      // 16 zero bytes enciphered without padding (openssl -nopad): deciphers to a block
      // ending in 0, which no PKCS#7 padding does.
      {"bad padding", false, "78nAcBAQKOyGeGjGNjhXlA==", kKey, CipherFailure::Padding},
  };
  for (const Case& c : cases) {
    std::optional<std::string_view> content;
    // Set only if the case has content, so that a missing one reaches the cipher as nullopt and
    // not as an empty string. The view points into the case, which outlives the call.
    if (c.content) content = *c.content;
    CipherResult r = c.encrypt ? Cipher().ConductEncryption(content, c.key) : Cipher().ConductDecryption(content, c.key);
    EXPECT_FALSE(r) << c.what;
    EXPECT_FALSE(r.text.has_value()) << c.what;
    EXPECT_EQ(r.failure, c.failure) << c.what << ": " << r.message;
    EXPECT_FALSE(r.message.empty()) << c.what;
    // Searching for an empty string always succeeds at position 0, which would fail the case with
    // the empty key. It looks for a byte that no message is expected to hold instead.
    EXPECT_EQ(r.message.find(c.key.empty() ? "\x01" : c.key), std::string::npos) << c.what;  // never the key
  }
  EXPECT_EQ(CipherFailureName(CipherFailure::Padding), "bad padding");
  EXPECT_EQ(CipherFailureName(CipherFailure::Base64), "invalid Base64");
}

TEST(TextCipher, DecipheredBytesThatAreNotUtf8ComeBackWithReplacementCharacters) {
  // "ok", FF, FE and the first two bytes of 汉, enciphered with openssl.
  CipherResult opened = Cipher().ConductDecryption("9njNO85SJrXlqkumgFk+UQ==", kKey);
  ASSERT_TRUE(opened) << opened.message;
  // Three replacement characters, EF BF BD each: one for FF, one for FE and one for the two bytes
  // of the cut-off character together. Bad UTF-8 is not a failure here, as the padding was right.
  EXPECT_EQ(*opened.text, "ok\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

// A type whose making is slow enough that threads pile up on the first access.
struct SlowToMake {
  // Atomic, because if the lock did not work several threads would be constructing at once, and
  // the count has to be right in that very case.
  static inline std::atomic<int> made{0};
  SlowToMake() {
    ++made;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
};
class SlowHolder : public Singleton<SlowToMake> {};

// Fails on its first making only.
struct FailsOnce {
  static inline int attempts = 0;
  FailsOnce() {
    // The count goes up before the throw, so the second attempt gets past this line.
    if (++attempts == 1) throw std::runtime_error("not yet");
  }
};

TEST(Singleton, SixteenThreadsAtOnceGetOneInstanceMadeOnce) {
  constexpr int kThreads = 16;
  // Sized beforehand so that each thread writes only its own element and the vectors need no lock.
  std::vector<const void*> seenSlow(kThreads), seenCipher(kThreads);
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      // A starting gate: each thread reports in and then waits until all sixteen have, so that the
      // first accesses fall together and do not follow the order in which the threads were
      // started.
      ++ready;
      while (ready.load() < kThreads) std::this_thread::yield();
      seenSlow[i] = &SlowHolder::Instance();
      seenCipher[i] = &DataEncryptionAndDecryptionManager::Instance();
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(SlowToMake::made.load(), 1);
  EXPECT_EQ(std::set<const void*>(seenSlow.begin(), seenSlow.end()).size(), 1u);
  EXPECT_EQ(std::set<const void*>(seenCipher.begin(), seenCipher.end()).size(), 1u);
  EXPECT_EQ(seenCipher[0], &DataEncryptionAndDecryptionManager::Instance());
}

struct Made {};
// Reaches the holder's lock, as a derived holder may.
struct MadeHolder : Singleton<Made> {
  static std::mutex& Lock() { return locker; }
};

TEST(Singleton, EveryAccessTakesTheLockNotOnlyTheFirst) {
  // Made before the lock is taken, so the reader below finds a finished instance and can be held
  // up by nothing but the lock.
  const Made* first = &MadeHolder::Instance();
  std::atomic<bool> returned{false};
  std::thread reader;
  {
    // While this is held, Instance must not be called on this thread: a std::mutex cannot be
    // locked twice by its owner. That is why the access is made from the reader thread.
    std::lock_guard<std::mutex> hold(MadeHolder::Lock());
    reader = std::thread([&] {
      EXPECT_EQ(&MadeHolder::Instance(), first);
      returned = true;
    });
    // Without the lock the reader would be back long before this.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(returned.load());
  }
  // Joined only after the block has released the lock; inside it, the two threads would wait for
  // each other forever.
  reader.join();
  EXPECT_TRUE(returned.load());
}

TEST(Singleton, AFailedMakingReachesTheCallerAndReleasesTheLock) {
  EXPECT_THROW(Singleton<FailsOnce>::Instance(), std::runtime_error);
  // The lock was let go: the next access, here from another thread, makes it.
  const FailsOnce* made = nullptr;
  // From another thread, because a lock left held would make this access hang, while locking it
  // again on the same thread would be undefined behaviour.
  std::thread([&] { made = &Singleton<FailsOnce>::Instance(); }).join();
  EXPECT_NE(made, nullptr);
  EXPECT_EQ(&Singleton<FailsOnce>::Instance(), made);
  // One failed attempt and one that succeeded; the access just above did not construct again.
  EXPECT_EQ(FailsOnce::attempts, 2);
}

}  // namespace
