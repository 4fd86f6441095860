#include "engine/net/curl_worker.h"

#include <dlfcn.h>

#include <cctype>
#include <cstdlib>
#include <map>
#include <optional>
#include <string_view>

#include "engine/core/library_call.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/net/reply.h"

namespace qh::net_detail {

// libcurl is loaded at the first request rather than linked: it brings some two dozen
// libraries (TLS, Kerberos, LDAP, SSH, IDN...) that every start would otherwise map and
// link before its first frame, while most starts ask nothing of the network until the
// player opens the ranking. These are the calls the worker makes.
struct CurlLibrary {
  decltype(&curl_global_init) GlobalInit;
  decltype(&curl_multi_init) MultiInit;
  decltype(&curl_multi_wakeup) MultiWakeup;
  decltype(&curl_multi_cleanup) MultiCleanup;
  decltype(&curl_multi_add_handle) MultiAddHandle;
  decltype(&curl_multi_remove_handle) MultiRemoveHandle;
  decltype(&curl_multi_perform) MultiPerform;
  decltype(&curl_multi_info_read) MultiInfoRead;
  decltype(&curl_multi_poll) MultiPoll;
  decltype(&curl_easy_init) EasyInit;
  decltype(&curl_easy_setopt) EasySetopt;
  decltype(&curl_easy_getinfo) EasyGetinfo;
  decltype(&curl_easy_cleanup) EasyCleanup;
  decltype(&curl_slist_append) SlistAppend;
  decltype(&curl_slist_free_all) SlistFreeAll;
};

namespace {

// A reply bigger than this is refused rather than filling memory.
constexpr size_t kMaxBody = 32u << 20;

// Null when the library, or one of its calls, is missing (said once in the log). Loaded
// once, with its global set-up, and kept.
const CurlLibrary* Curl() {
  static const CurlLibrary* loaded = []() -> const CurlLibrary* {
    static CurlLibrary c{};
    void* lib = dlopen("libcurl.so.4", RTLD_LAZY | RTLD_LOCAL);
    if (!lib) {
      Debug::LogError(std::string("Http: no libcurl to make requests with: ") + dlerror());
      return nullptr;
    }
    const bool all =
        FindCall(lib, "curl_global_init", c.GlobalInit) &&
        FindCall(lib, "curl_multi_init", c.MultiInit) &&
        FindCall(lib, "curl_multi_wakeup", c.MultiWakeup) &&
        FindCall(lib, "curl_multi_cleanup", c.MultiCleanup) &&
        FindCall(lib, "curl_multi_add_handle", c.MultiAddHandle) &&
        FindCall(lib, "curl_multi_remove_handle", c.MultiRemoveHandle) &&
        FindCall(lib, "curl_multi_perform", c.MultiPerform) &&
        FindCall(lib, "curl_multi_info_read", c.MultiInfoRead) &&
        FindCall(lib, "curl_multi_poll", c.MultiPoll) &&
        FindCall(lib, "curl_easy_init", c.EasyInit) &&
        FindCall(lib, "curl_easy_setopt", c.EasySetopt) &&
        FindCall(lib, "curl_easy_getinfo", c.EasyGetinfo) &&
        FindCall(lib, "curl_easy_cleanup", c.EasyCleanup) &&
        FindCall(lib, "curl_slist_append", c.SlistAppend) &&
        FindCall(lib, "curl_slist_free_all", c.SlistFreeAll);
    if (!all) {
      Debug::LogError("Http: the libcurl found lacks calls the game makes");
      return nullptr;
    }
    c.GlobalInit(CURL_GLOBAL_DEFAULT);
    return &c;
  }();
  return loaded;
}

struct Transfer {
  Job job;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::string body;
  std::string reason;  // reason phrase of the last status line
  std::string asked;   // the ETag sent in If-None-Match, if any
  std::string etag;    // of the reply (of its last status line's head)
  bool noStore = false;
  bool tooLarge = false;
};

// The value of a header line, when it is the named field; lines end in CRLF.
std::optional<std::string_view> FieldValue(std::string_view line, std::string_view name) {
  if (line.size() <= name.size() || line[name.size()] != ':') return std::nullopt;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(line[i])) != name[i]) return std::nullopt;
  std::string_view v = line.substr(name.size() + 1);
  while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
  while (!v.empty() && (v.back() == '\r' || v.back() == '\n' || v.back() == ' ')) v.remove_suffix(1);
  return v;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  if (t->body.size() + n > kMaxBody) {
    t->tooLarge = true;
    return 0;  // curl ends the transfer with CURLE_WRITE_ERROR
  }
  t->body.append(data, n);
  return n;
}

// A POST's headers: a body of bytes, sent at once (no "Expect: 100-continue" round trip).
curl_slist* OctetStream(const CurlLibrary& curl) {
  static curl_slist* headers =
      curl.SlistAppend(curl.SlistAppend(nullptr, "Content-Type: application/octet-stream"), "Expect:");
  return headers;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  std::string_view line(data, n);
  if (line.starts_with("HTTP/")) {
    // "HTTP/1.1 404 Not Found\r\n": the text after the code. A redirect or a 100
    // Continue is followed by another status line, which replaces this one.
    t->reason.clear();
    t->etag.clear();
    t->noStore = false;
    const size_t code = line.find(' ');
    const size_t text = code == std::string_view::npos ? code : line.find(' ', code + 1);
    if (text != std::string_view::npos) {
      std::string_view r = line.substr(text + 1);
      while (!r.empty() && (r.back() == '\r' || r.back() == '\n' || r.back() == ' ')) r.remove_suffix(1);
      t->reason.assign(r);
    }
  } else if (auto etag = FieldValue(line, "etag")) {
    t->etag.assign(*etag);
  } else if (auto cache = FieldValue(line, "cache-control")) {
    t->noStore = cache->find("no-store") != std::string_view::npos;
  }
  return n;
}

// Loopback never goes through a proxy set in the environment: the in-process leaderboard
// service and the tests' servers live there.
std::string NoProxyList() {
  std::string list = "localhost,127.0.0.1,::1";
  for (const char* name : {"no_proxy", "NO_PROXY"}) {
    if (const char* v = std::getenv(name); v && *v) return std::string(v) + "," + list;
  }
  return list;
}

// Takes the worker's last reference along: once posted, the request belongs to the
// main thread alone and is released there.
void Post(std::shared_ptr<HttpRequest> request, Reply reply) {
  MainThread::PostWorkDone([request = std::move(request), reply = std::move(reply)]() mutable {
    Complete(*request, std::move(reply));
  });
}

Reply Aborted() {
  Reply r;
  r.networkError = true;
  r.error = "Request aborted";
  return r;
}

}  // namespace

CurlWorker& CurlWorker::Instance() {
  // Built on first use, after the main-thread queue, so it is torn down before it.
  static CurlWorker worker;
  return worker;
}

CurlWorker::CurlWorker() = default;

void CurlWorker::Submit(Job job) {
  std::lock_guard lock(mutex_);
  incoming_.push_back(std::move(job));
  if (!thread_.joinable()) {
    curl_ = Curl();
    multi_ = curl_ ? curl_->MultiInit() : nullptr;
    if (!multi_) {
      Debug::LogError("Http: cannot start the transfer engine");
      for (auto& j : incoming_) Post(std::move(j.request), Aborted());
      incoming_.clear();
      return;
    }
    stopping_ = false;
    thread_ = std::thread([this] { Run(); });
  } else {
    curl_->MultiWakeup(multi_);
  }
}

void CurlWorker::Stop() {
  {
    std::lock_guard lock(mutex_);
    if (!thread_.joinable()) return;
    stopping_ = true;
    curl_->MultiWakeup(multi_);
  }
  thread_.join();
  std::lock_guard lock(mutex_);
  for (auto& j : incoming_) Post(std::move(j.request), Aborted());
  incoming_.clear();
  curl_->MultiCleanup(multi_);
  multi_ = nullptr;
  thread_ = std::thread();
}

void CurlWorker::Run() {
  const CurlLibrary& curl = *curl_;
  static const std::string noProxy = NoProxyList();
  std::map<CURL*, std::unique_ptr<Transfer>> active;
  KeptReplies& kept = kept_;

  auto start = [&](Job job) {
    auto t = std::make_unique<Transfer>();
    t->job = std::move(job);
    CURL* easy = curl.EasyInit();
    if (!easy) {
      Reply r;
      r.networkError = true;
      r.error = CurlErrorText(CURLE_OUT_OF_MEMORY);
      Post(std::move(t->job.request), std::move(r));
      return;
    }
    t->easy = easy;
    curl.EasySetopt(easy, CURLOPT_URL, t->job.request->url().c_str());
    const HttpRequest& request = *t->job.request;
    if (request.isPost()) {
      curl.EasySetopt(easy, CURLOPT_POST, 1L);
      curl.EasySetopt(easy, CURLOPT_POSTFIELDS, request.body().data());
      curl.EasySetopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body().size()));
      curl.EasySetopt(easy, CURLOPT_HTTPHEADER, OctetStream(curl));
    } else {
      curl.EasySetopt(easy, CURLOPT_HTTPGET, 1L);
    }
    curl.EasySetopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl.EasySetopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl.EasySetopt(easy, CURLOPT_MAXREDIRS, 10L);
    curl.EasySetopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxBody));
    curl.EasySetopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(t->job.connectTimeout.count()));
    curl.EasySetopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(t->job.totalTimeout.count()));
    curl.EasySetopt(easy, CURLOPT_NOPROXY, noProxy.c_str());
    curl.EasySetopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
    curl.EasySetopt(easy, CURLOPT_WRITEDATA, t.get());
    curl.EasySetopt(easy, CURLOPT_HEADERFUNCTION, OnHeader);
    curl.EasySetopt(easy, CURLOPT_HEADERDATA, t.get());
    // As a browser does: compressed when the server offers it, and a GET asked again
    // with the kept reply's validator.
    curl.EasySetopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    if (std::string_view etag = request.isPost() ? std::string_view() : kept.Validator(request.url());
        !etag.empty()) {
      t->asked.assign(etag);
      t->headers = curl.SlistAppend(nullptr, ("If-None-Match: " + t->asked).c_str());
      curl.EasySetopt(easy, CURLOPT_HTTPHEADER, t->headers);
    }
    if (curl.MultiAddHandle(multi_, easy) != CURLM_OK) {
      curl.EasyCleanup(easy);
      curl.SlistFreeAll(t->headers);
      Reply r;
      r.networkError = true;
      r.error = CurlErrorText(-1);
      Post(std::move(t->job.request), std::move(r));
      return;
    }
    active.emplace(easy, std::move(t));
  };

  auto finish = [&](CURL* easy, CURLcode code) {
    auto it = active.find(easy);
    if (it == active.end()) return;
    Transfer& t = *it->second;
    Reply r;
    curl.EasyGetinfo(easy, CURLINFO_RESPONSE_CODE, &r.status);
    if (code != CURLE_OK) {
      r.networkError = true;
      r.error = CurlErrorText(t.tooLarge ? CURLE_FILESIZE_EXCEEDED : code);
    } else if (r.status >= 400) {
      r.error = StatusErrorText(r.status, t.reason);
    }
    r.body = std::move(t.body);
    auto request = std::move(t.job.request);
    if (code == CURLE_OK && !request->isPost()) {
      const std::string& url = request->url();
      if (r.status == 304 && !t.asked.empty()) {
        // The kept reply still holds: given back as the full reply it stands for.
        if (const std::string* body = kept.Body(url, t.asked)) {
          r.status = 200;
          r.body = *body;
          r.revalidated = true;
        }
      } else if (r.status == 200 && !t.etag.empty() && !t.noStore) {
        kept.Keep(url, t.etag, r.body);
      } else {
        kept.Forget(url);
      }
    }
    curl.MultiRemoveHandle(multi_, easy);
    curl.EasyCleanup(easy);
    curl.SlistFreeAll(t.headers);
    active.erase(it);
    Post(std::move(request), std::move(r));
  };

  for (;;) {
    std::vector<Job> jobs;
    bool stop = false;
    {
      std::lock_guard lock(mutex_);
      jobs.swap(incoming_);
      stop = stopping_;
    }
    if (stop) {
      // Back into the queue: Stop() aborts them after the join.
      std::lock_guard lock(mutex_);
      for (auto& j : jobs) incoming_.push_back(std::move(j));
      break;
    }
    for (auto& j : jobs) start(std::move(j));

    int running = 0;
    curl.MultiPerform(multi_, &running);
    int left = 0;
    while (CURLMsg* msg = curl.MultiInfoRead(multi_, &left)) {
      if (msg->msg == CURLMSG_DONE) finish(msg->easy_handle, msg->data.result);
    }
    // Sleeps until a socket is ready, a curl timer is due or Submit/Stop wakes us.
    curl.MultiPoll(multi_, nullptr, 0, 1000, nullptr);
  }

  for (auto& [easy, t] : active) {
    curl.MultiRemoveHandle(multi_, easy);
    curl.EasyCleanup(easy);
    curl.SlistFreeAll(t->headers);
    Post(std::move(t->job.request), Aborted());
  }
}

void Send(Job job) { CurlWorker::Instance().Submit(std::move(job)); }
void StopTransfers() { CurlWorker::Instance().Stop(); }

}  // namespace qh::net_detail
