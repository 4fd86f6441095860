#pragma once
// The one thread that runs every transfer, on a libcurl multi handle.
#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/net/kept_replies.h"
#include "engine/net/transport.h"

namespace qh::net_detail {

struct CurlLibrary;

class CurlWorker {
 public:
  static CurlWorker& Instance();
  ~CurlWorker() { Stop(); }

  // The caller has already announced the job with MainThread::BeginWork().
  void Submit(Job job);
  // Joins the thread; every job not yet finished posts "Request aborted".
  void Stop();

 private:
  CurlWorker();
  void Run();

  std::mutex mutex_;
  std::vector<Job> incoming_;
  bool stopping_ = false;
  std::thread thread_;
  const CurlLibrary* curl_ = nullptr;  // loaded at the first request
  CURLM* multi_ = nullptr;
  KeptReplies kept_;  // the worker thread's alone; outlives a Stop, as a browser's cache would
};

}  // namespace qh::net_detail
