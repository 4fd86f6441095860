/*
 * Runs the openssl tool as a child process and formats bytes as hex for test messages. Input and
 * output go through binary files in a fresh temporary directory, which is removed once the child
 * has been waited for.
 */
#include "openssl_cli.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace qh::text::testing {

std::string RunOpenssl(const std::vector<std::string>& args, std::string_view input) {
  char dir[] = "/tmp/qh-openssl-XXXXXX";
  if (!mkdtemp(dir)) {
    ADD_FAILURE() << "mkdtemp failed";
    return {};
  }
  const std::filesystem::path in = std::filesystem::path(dir) / "in";
  const std::filesystem::path out = std::filesystem::path(dir) / "out";
  std::ofstream(in, std::ios::binary).write(input.data(), static_cast<std::streamsize>(input.size()));

  std::vector<std::string> argv = {"openssl"};
  argv.insert(argv.end(), args.begin(), args.end());
  argv.insert(argv.end(), {"-in", in.string(), "-out", out.string()});
  std::vector<char*> cargv;
  // The pointers refer into the strings of argv, so argv must not change from here on; execvp
  // needs the closing null.
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);

  std::string result;
  const pid_t pid = fork();
  if (pid == 0) {
    execvp("openssl", cargv.data());
    // Reached only when execvp fails. _exit skips the exit handlers and stdio buffers copied from
    // the test process.
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    ADD_FAILURE() << "openssl failed, status " << status;
  } else {
    std::ifstream f(out, std::ios::binary);
    result.assign(std::istreambuf_iterator<char>(f), {});
  }
  std::filesystem::remove_all(dir);
  return result;
}

std::string Hex(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (char c : bytes) {
    // The cast keeps bytes from 0x80 up from becoming negative indexes: 0xff gives 15 and 15, so
    // "ff".
    out.push_back(kHex[static_cast<unsigned char>(c) >> 4]);
    out.push_back(kHex[static_cast<unsigned char>(c) & 15]);
  }
  return out;
}

}  // namespace qh::text::testing
