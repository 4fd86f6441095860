// The text cipher per call (each call makes and drops its own AES context) and
// the UTF-8 repair of deciphered text, by text length.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/text/utf8.h"
#include "profile/data_encryption_and_decryption_manager.h"

namespace {

// Measures enciphering, deciphering and UTF-8 repair on text of an exact byte length. Text fills
// up with a three-byte character and pads with 'a', so 16 bytes are five characters and one 'a',
// and no character is cut at the end. Each benchmark prepares its input before the loop and
// reports throughput from the requested length.
std::string Text(std::size_t bytes) {
  std::string t;
  while (t.size() + 3 <= bytes) t += "汉";
  while (t.size() < bytes) t += 'a';
  return t;
}

void BM_Encipher(benchmark::State& state) {
  auto& cipher = DataEncryptionAndDecryptionManager::Instance();
  const std::string text = Text(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(cipher.ConductEncryption(text, cipher.KeyValue()));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Encipher)->Arg(16)->Arg(256)->Arg(4096);

void BM_Decipher(benchmark::State& state) {
  auto& cipher = DataEncryptionAndDecryptionManager::Instance();
  const std::string sealed = *cipher.ConductEncryption(Text(static_cast<std::size_t>(state.range(0))), cipher.KeyValue()).text;
  for (auto _ : state) benchmark::DoNotOptimize(cipher.ConductDecryption(sealed, cipher.KeyValue()));
  // Counts the plain text's bytes, not the sealed text's, so the rate compares directly with
  // BM_Encipher.
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Decipher)->Arg(16)->Arg(256)->Arg(4096);

void BM_ToValidUtf8(benchmark::State& state) {
  std::string text = Text(static_cast<std::size_t>(state.range(0)));
  // 0xFF can't occur in UTF-8; at 4096 bytes it lands on index 2048, the last byte of a three-byte
  // character.
  if (state.range(1)) text[text.size() / 2] = '\xFF';
  for (auto _ : state) benchmark::DoNotOptimize(qh::text::ToValidUtf8(text));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ToValidUtf8)->Args({4096, 0})->Args({4096, 1});

}  // namespace
