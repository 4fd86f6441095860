// The browser build's files served beside the board (--web-root): what is served, with
// which type, caching and encoding, and what never leaves the folder.

#include <gtest/gtest.h>

#include <unistd.h>

#include <libdeflate.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "lb_support.h"
#include "raw_http.h"

namespace qh::lb::test {
namespace {

namespace fs = std::filesystem;

// Missing parent folders are made first, because ofstream does not create them. The stream is a
// temporary, so the text is flushed and the file closed before this returns; an existing file is
// replaced.
void Write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// Each test gets its own site folder and a running service. service_ is declared last so that it
// is destroyed first, while the folder object it serves from still exists.
class WebRootService : public ::testing::Test {
 protected:
  void SetUp() override {
    site_ = dir_.path() / "site";
    Write(site_ / "index.html", "<!doctype html><title>page</title>");
    // The length is given because the text begins with a zero byte: built from the bare literal,
    // the string would end there and be empty.
    Write(site_ / "quickhands.0123456789ab.wasm", std::string("\0asm\1\0\0\0", 8));
    // A .gz that was not made from this version of the module: never sent.
    Write(site_ / "quickhands.0123456789ab.wasm.gz", "gzip form of another module");
    Write(site_ / "plain.js", "console.log(1)");
    Write(site_ / "sub" / "deeper.json", "{}");
    Write(site_ / ".build" / "CMakeCache.txt", "build tree");
    Write(site_ / "notes.xyz", "unknown type");
    fs::create_directories(site_ / "empty");
    // This file sits one level above the site, just where "/../secret.txt" would lead if the path
    // were joined without a check. Its text, "outside", is what the tests look for in replies.
    Write(dir_.path() / "secret.txt", "outside");
    fs::create_symlink(dir_.path() / "secret.txt", site_ / "link.txt");
    // Links inside the folder that lead into its hidden part.
    fs::create_symlink(site_ / ".build" / "CMakeCache.txt", site_ / "cache.txt");
    // Here the folder itself is the link, so a request for /tree/CMakeCache.txt has no dot name in
    // it and only the resolved path shows that it is hidden.
    fs::create_symlink(site_ / ".build", site_ / "tree");

    ServiceConfig config;
    config.data_dir = dir_.path() / "data";
    fs::create_directories(config.data_dir);
    config.web_root = site_;
    config.threads = 2;
    config.log = [](std::string_view) {};
    service_ = std::make_unique<Service>(config);
    std::string error;
    // A fatal failure in SetUp keeps the test body from running, so the tests can use service_
    // without checking that it started.
    ASSERT_TRUE(service_->Start(&error)) << error;
  }

  // The reply's head and body to one GET with the given extra header lines.
  RawReply Fetch(const std::string& path, const std::string& headers = "") {
    // Each fetch has a connection of its own and sends the path exactly as given, so "..", percent
    // escapes and backslashes reach the service unnormalised. Extra headers must each end in CRLF,
    // since the blank line is added right after them.
    const int fd = ConnectRaw(service_->port());
    EXPECT_GE(fd, 0);
    SendAll(fd, "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n");
    std::vector<RawReply> replies = ReadReplies(fd, 1);
    ::close(fd);
    // Without a reply the caller gets a default RawReply, so its own checks report the failure
    // instead of an index into an empty vector.
    return replies.empty() ? RawReply{} : replies[0];
  }

  // Matches a whole header line, case and all, not a part of one. The CRLF added to the head lets
  // its last line match too.
  static bool HasHeader(const RawReply& r, const std::string& line) {
    return (r.head + "\r\n").find("\r\n" + line + "\r\n") != std::string::npos;
  }

  TempDir dir_;
  fs::path site_;
  std::unique_ptr<Service> service_;
};

TEST_F(WebRootService, ServesTheSitesFilesWithTheirTypesAndCaching) {
  struct Case {
    std::string path;
    std::string type, cache, body;
  };
  // Only the module, whose name carries a hex part, may be cached for a year (31536000 seconds) as
  // immutable. The others must be revalidated, and a query string does not change which file is
  // meant.
  const std::vector<Case> cases = {
      {"/", "text/html; charset=utf-8", "no-cache", "<!doctype html><title>page</title>"},
      {"/index.html?seed=7&scene=02_AdultMode", "text/html; charset=utf-8", "no-cache",
       "<!doctype html><title>page</title>"},
      {"/quickhands.0123456789ab.wasm", "application/wasm", "public, max-age=31536000, immutable",
       std::string("\0asm\1\0\0\0", 8)},
      {"/plain.js", "text/javascript; charset=utf-8", "no-cache", "console.log(1)"},
      {"/sub/deeper.json", "application/json; charset=utf-8", "no-cache", "{}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const RawReply r = Fetch(c.path);
    EXPECT_EQ(r.status, 200) << r.head;
    EXPECT_TRUE(HasHeader(r, "Content-Type: " + c.type)) << r.head;
    EXPECT_TRUE(HasHeader(r, "Cache-Control: " + c.cache)) << r.head;
    EXPECT_EQ(r.body, c.body);
  }
  // The board is still the board.
  EXPECT_EQ(Get(service_->port(), FetchPath()).status, 200);
}

TEST_F(WebRootService, NothingOutsideTheFolderNorHiddenNorUntypedIsServed) {
  // Refusals look just like a missing file: traversal, plain and escaped, links out of the folder
  // or into its hidden part, a .gz asked for by name, an unknown type, folders without a page, and
  // names with a zero byte or a backslash all give 404.
  for (const std::string path : {"/../secret.txt", "/%2e%2e/secret.txt", "/sub/../../secret.txt", "/link.txt",
                                 "/cache.txt", "/tree/CMakeCache.txt", "/quickhands.0123456789ab.wasm.gz",
                                 "/.build/CMakeCache.txt", "/%2Ebuild/CMakeCache.txt", "/notes.xyz", "/empty/",
                                 "/empty", "/missing.js", "/index.html%00.js", "/sub\\deeper.json"}) {
    SCOPED_TRACE(path);
    const RawReply r = Fetch(path);
    EXPECT_EQ(r.status, 404) << r.head;
    // Looks for the text of secret.txt and of the build tree's file, so a leak inside a 404 body
    // is caught as well.
    EXPECT_EQ(r.body.find("outside"), std::string::npos);
    EXPECT_EQ(r.body.find("build tree"), std::string::npos);
  }
}

TEST_F(WebRootService, TheGzipFormIsMadeFromTheFileAndGoesOnlyToClientsThatTakeIt) {
  const std::string path = "/quickhands.0123456789ab.wasm";
  const std::string module("\0asm\1\0\0\0", 8);
  struct Case {
    std::string acceptEncoding;
    bool gzip;
  };
  // The coding's name is matched without regard to case and its weight counts: q=0.5 still accepts
  // gzip, while q=0 refuses it just as leaving it out does.
  for (const Case& c : std::vector<Case>{{"", false},
                                         {"Accept-Encoding: gzip\r\n", true},
                                         {"Accept-Encoding: deflate, GZIP;q=0.5, br\r\n", true},
                                         {"Accept-Encoding: gzip;q=0\r\n", false},
                                         {"Accept-Encoding: br\r\n", false}}) {
    SCOPED_TRACE(c.acceptEncoding);
    const RawReply r = Fetch(path, c.acceptEncoding);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(HasHeader(r, "Content-Encoding: gzip"), c.gzip) << r.head;
    // The .gz beside the module holds junk, so unpacking to the module's own bytes shows that the
    // service compressed the file itself.
    EXPECT_EQ(c.gzip ? Gunzip(r.body, module.size()) : r.body, module);
    // Expected on the plain form too, or a shared cache could hand one client's form to another
    // that cannot read it.
    EXPECT_TRUE(HasHeader(r, "Vary: Accept-Encoding")) << r.head;
    EXPECT_TRUE(HasHeader(r, "X-Content-Type-Options: nosniff")) << r.head;
  }
}

// The buffer starts at the worst-case size, where compression cannot run out of room, and is then
// cut to the length actually written.
std::string GzipOf(const std::string& bytes, int level) {
  std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)> c(libdeflate_alloc_compressor(level),
                                                                                 &libdeflate_free_compressor);
  std::string out(libdeflate_gzip_compress_bound(c.get(), bytes.size()), '\0');
  out.resize(libdeflate_gzip_compress(c.get(), bytes.data(), bytes.size(), out.data(), out.size()));
  return out;
}

// All four pages hold the same script and differ only in their .gz. Each reply must be gzip that
// unpacks to the script; comparing its bytes with built tells whether the file on disk or the
// service's own compression was sent.
TEST(WebRootGzipFiles, AGzipFileGoesOutOnlyWhenNewerThanItsPageAndMadeFromIt) {
  TempDir dir;
  const fs::path site = dir.path() / "site";
  std::string script;
  for (int i = 0; i < 2000; ++i) script += "console.log(" + std::to_string(i * 7919 % 1000) + ");\n";
  // Made at another level than the service's own, so its bytes show which one went out.
  const std::string built = GzipOf(script, 1);
  struct Case {
    const char* name;
    std::string gz;
    bool older;
    bool sent;
    const char* why;
  } cases[] = {
      {"fresh.js", built, false, true, "made from the page, after it"},
      {"stale.js", built, true, false, "made from the page, but before its last change"},
      {"foreign.js", GzipOf(script + "// another build\n", 1), false, false, "made from other bytes"},
      {"broken.js", "not gzip at all", false, false, "not gzip"},
  };
  for (const auto& c : cases) {
    Write(site / c.name, script);
    Write(site / (std::string(c.name) + ".gz"), c.gz);
    // The times are set five seconds apart by hand, because two files written in quick succession
    // may get the same time and leave their order undecided.
    auto page_time = fs::last_write_time(site / c.name);
    fs::last_write_time(site / (std::string(c.name) + ".gz"),
                        c.older ? page_time - std::chrono::seconds(5) : page_time + std::chrono::seconds(5));
  }
  LiveService live(dir.path() / "data", [&](ServiceConfig& c) { c.web_root = site; });
  for (const auto& c : cases) {
    const int fd = ConnectRaw(live.port());
    SendAll(fd, std::string("GET /") + c.name + " HTTP/1.1\r\nHost: x\r\nAccept-Encoding: gzip\r\n\r\n");
    auto replies = ReadReplies(fd, 1);
    ::close(fd);
    ASSERT_EQ(replies.size(), 1u) << c.why;
    EXPECT_EQ(Field(replies[0], "Content-Encoding"), "gzip") << c.why;
    EXPECT_EQ(Gunzip(replies[0].body, script.size()), script) << c.why;
    EXPECT_EQ(replies[0].body == built, c.sent) << c.why;
  }
}

// The first reply's ETag is sent back twice: 304 while the file is unchanged, then the full new
// body once it has changed.
TEST_F(WebRootService, AChangedFileIsReadAgainAndAnUnchangedOneAnswersItsValidator) {
  const RawReply first = Fetch("/plain.js");
  const std::string etag = Field(first, "ETag");
  ASSERT_FALSE(etag.empty()) << first.head;
  EXPECT_EQ(Fetch("/plain.js", "If-None-Match: " + etag + "\r\n").status, 304);

  // The new text has the same length as the old, so a change in size alone would not reveal it.
  Write(site_ / "plain.js", "console.log(2)");
  const RawReply changed = Fetch("/plain.js", "If-None-Match: " + etag + "\r\n");
  EXPECT_EQ(changed.status, 200);
  EXPECT_EQ(changed.body, "console.log(2)");
  EXPECT_NE(Field(changed, "ETag"), etag);

  // Images are compressed already: sent as they are, whatever the client takes.
  Write(site_ / "pic.png", "\x89PNG not really");
  const RawReply png = Fetch("/pic.png", "Accept-Encoding: gzip\r\n");
  EXPECT_EQ(png.status, 200);
  EXPECT_EQ(png.body, "\x89PNG not really");
  EXPECT_FALSE(HasHeader(png, "Content-Encoding: gzip")) << png.head;

  // A file that was served before must not outlive its removal through a copy the service kept.
  fs::remove(site_ / "plain.js");
  EXPECT_EQ(Fetch("/plain.js").status, 404);
}

// The board's address is relative, so the browser resolves it against the page's own location,
// whatever host and port that has.
TEST_F(WebRootService, ThePageIsToldTheBoardsAddressAndBothCodes) {
  const RawReply r = Fetch("/web-config.json");
  ASSERT_EQ(r.status, 200);
  EXPECT_TRUE(HasHeader(r, "Cache-Control: no-store")) << r.head;
  const auto config = nlohmann::json::parse(r.body);
  EXPECT_EQ(config["url"], "lb/");
  EXPECT_EQ(config["privateCode"], kPriv);
  EXPECT_EQ(config["publicCode"], kPub);
}

TEST(WebRootConfig, WithoutAWebRootThereIsNoPageAndABadOneStopsTheStart) {
  TempDir dir;
  LiveService plain(dir.path());
  EXPECT_EQ(Get(plain.port(), "/").status, 404);
  EXPECT_EQ(Get(plain.port(), "/web-config.json").status, 404);

  ServiceConfig config;
  config.data_dir = dir.path();
  config.web_root = dir.path() / "no-such-folder";
  config.log = [](std::string_view) {};
  Service service(config);
  std::string error;
  EXPECT_FALSE(service.Start(&error));
  // The plain service is still running on the same data folder, so the message must name the web
  // root to show that this is what stopped the start.
  EXPECT_NE(error.find("no-such-folder"), std::string::npos) << error;
}

}  // namespace
}  // namespace qh::lb::test
