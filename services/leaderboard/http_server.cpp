#include "services/leaderboard/http_server.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <array>
#include <boost/asio/write.hpp>
#include <list>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

namespace qh::lb {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

HttpReply TextReply(int status, std::string text) {
  return HttpReply{status, "text/plain; charset=utf-8", std::make_shared<const std::string>(std::move(text)), {}, {}};
}

std::string RenderHead(int status, const char* content_type, std::size_t content_length, const HttpHeaders& headers) {
  beast::string_view reason = http::obsolete_reason(http::int_to_status(static_cast<unsigned>(status)));
  std::string head = std::to_string(status);
  head.append(" ").append(reason.data(), reason.size()).append("\r\n");
  if (status != 304) {
    if (content_type) head.append("Content-Type: ").append(content_type).append("\r\n");
    head.append("Content-Length: ").append(std::to_string(content_length)).append("\r\n");
  }
  for (const auto& [name, value] : headers) head.append(name).append(": ").append(value).append("\r\n");
  return head;
}

namespace {
class Session;
}  // namespace

// One event loop per thread, each connection on one of them for its whole life: no
// locks between threads on the way of a request.
struct Worker {
  // This loop's connections waiting for their next request, longest waiting first. Before
  // the loop, which may still end sessions as it goes.
  struct Idle {
    std::weak_ptr<Session> session;
    std::chrono::steady_clock::time_point since;
  };
  std::mutex idle_mutex;
  std::list<Idle> idle;
  net::io_context ioc{1};
  std::thread thread;
  // Replies handed over from other threads (adds answered by the board's writer): a
  // commit's many come at once, and one wake-up of this loop serves them all.
  std::mutex mailbox_mutex;
  std::vector<std::function<void()>> mailbox;

  void Deliver(std::vector<std::function<void()>> jobs) {
    bool wake;
    {
      std::lock_guard lock(mailbox_mutex);
      wake = mailbox.empty();
      if (wake) {
        mailbox.swap(jobs);
      } else {
        for (auto& job : jobs) mailbox.push_back(std::move(job));
      }
    }
    if (wake) net::post(ioc, [this] { DrainMailbox(); });
  }

  void DrainMailbox() {
    std::vector<std::function<void()>> jobs;
    {
      std::lock_guard lock(mailbox_mutex);
      jobs.swap(mailbox);
    }
    for (auto& job : jobs) job();
  }
};

struct HeldReplies::Batch {
  std::vector<std::pair<Worker*, std::vector<std::function<void()>>>> by_loop;
};

namespace {

thread_local HeldReplies::Batch* t_held = nullptr;  // the outermost HeldReplies' on this thread

void Hand(Worker& worker, std::function<void()> job) {
  if (!t_held) {
    std::vector<std::function<void()>> one;
    one.push_back(std::move(job));
    return worker.Deliver(std::move(one));
  }
  for (auto& [w, jobs] : t_held->by_loop)
    if (w == &worker) return jobs.push_back(std::move(job));
  t_held->by_loop.emplace_back(&worker, std::vector<std::function<void()>>{});
  t_held->by_loop.back().second.push_back(std::move(job));
}

}  // namespace

HeldReplies::HeldReplies() {
  if (t_held) return;
  batch_ = std::make_unique<Batch>();
  t_held = batch_.get();
}

HeldReplies::~HeldReplies() {
  if (!batch_) return;
  t_held = nullptr;
  for (auto& [worker, jobs] : batch_->by_loop) worker->Deliver(std::move(jobs));
}

struct HttpServer::Impl {
  HttpLimits limits;
  HttpHandler handler;
  std::function<void(std::string_view)> log;
  // Before the workers: sessions that go with their loops still count themselves out.
  std::atomic<long> open{0};
  std::atomic<long> evicting{0};  // of those, told to close to make room and not gone yet
  std::atomic<std::uint64_t> sent{0};
  std::atomic<bool> draining{false};
  std::atomic<long> in_flight{0};  // requests handed to the handler, not answered yet
  std::mutex flight_mutex;          // for Drain's wait on in_flight
  std::condition_variable flight_cv;

  void Landed() {
    if (in_flight.fetch_sub(1) == 1 && draining) {
      std::lock_guard lock(flight_mutex);
      flight_cv.notify_all();
    }
  }
  // Requests being answered, per client address (see max_in_flight_per_client).
  std::mutex clients_mutex;
  std::unordered_map<ClientAddress, std::size_t, ClientAddressHash> client_in_flight;

  bool TakeSlot(const ClientAddress& client) {
    if (limits.max_in_flight_per_client == 0) return true;
    std::lock_guard lock(clients_mutex);
    std::size_t& n = client_in_flight[client];
    if (n >= limits.max_in_flight_per_client) {
      if (n == 0) client_in_flight.erase(client);
      return false;
    }
    ++n;
    return true;
  }
  void ReturnSlot(const ClientAddress& client) {
    if (limits.max_in_flight_per_client == 0) return;
    std::lock_guard lock(clients_mutex);
    auto it = client_in_flight.find(client);
    if (it != client_in_flight.end() && --it->second == 0) client_in_flight.erase(it);
  }

  std::vector<std::unique_ptr<Worker>> workers;
  std::size_t next_worker = 0;
  net::io_context accept_ioc{1};
  tcp::acceptor acceptor{accept_ioc};
  net::steady_timer accept_pause{accept_ioc};
  std::thread accept_thread;
  bool accept_trouble_logged = false;

  void Accept();
};

namespace {

class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket socket, HttpServer::Impl& server, Worker& worker)
      : stream_(std::move(socket)), server_(server), worker_(worker) {
    server_.open.fetch_add(1, std::memory_order_relaxed);
    beast::error_code ec;
    auto peer = stream_.socket().remote_endpoint(ec);
    if (!ec) peer_ = ParseClientAddress(peer.address().to_string()).value_or(ClientAddress{});
  }
  ~Session() {
    Answered();  // the connection went before its reply
    Busy();
    if (evicted_) server_.evicting.fetch_sub(1);
    server_.open.fetch_sub(1);
  }

  void Start() { net::post(worker_.ioc, beast::bind_front_handler(&Session::Begin, shared_from_this())); }

 private:
  // Past the connection cap, the connection that has waited longest for a request makes
  // room, or this one goes when none waits.
  void Begin() {
    const std::size_t cap = server_.limits.max_connections;
    if (cap > 0 && static_cast<std::size_t>(server_.open.load() - server_.evicting.load()) > cap) {
      std::shared_ptr<Session> victim = TakeLongestIdle();
      if (!victim) return Close();
      net::post(victim->stream_.get_executor(), [victim] {
        if (victim->waiting_) return victim->Close();
        // A request came meanwhile: it stays, and the cap is over by one for its while.
        if (victim->evicted_.exchange(false)) victim->server_.evicting.fetch_sub(1);
      });
    }
    Read();
  }

  std::shared_ptr<Session> TakeLongestIdle() {
    Worker* oldest = nullptr;
    std::chrono::steady_clock::time_point since{};
    for (auto& w : server_.workers) {
      std::lock_guard lock(w->idle_mutex);
      if (!w->idle.empty() && (!oldest || w->idle.front().since < since)) {
        oldest = w.get();
        since = w->idle.front().since;
      }
    }
    if (!oldest) return nullptr;
    std::lock_guard lock(oldest->idle_mutex);
    while (!oldest->idle.empty()) {
      auto victim = oldest->idle.front().session.lock();
      oldest->idle.pop_front();
      if (victim) {
        victim->idle_.reset();
        victim->evicted_ = true;
        server_.evicting.fetch_add(1);
        return victim;
      }
    }
    return nullptr;
  }

  void Idle() {
    waiting_ = true;
    std::lock_guard lock(worker_.idle_mutex);
    if (!idle_) idle_ = worker_.idle.insert(worker_.idle.end(), {weak_from_this(), std::chrono::steady_clock::now()});
  }
  void Busy() {
    waiting_ = false;
    std::lock_guard lock(worker_.idle_mutex);
    if (idle_) worker_.idle.erase(*idle_);
    idle_.reset();
  }

  // The request handed to the handler has its reply written, or never will.
  void Answered() {
    if (!answering_) return;
    answering_ = false;
    server_.Landed();
    server_.ReturnSlot(client_);
  }

  void Read() {
    Idle();
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(server_.limits.header_bytes));
    parser_->body_limit(server_.limits.body_bytes);
    stream_.expires_after(server_.limits.read_timeout);
    http::async_read(stream_, buffer_, *parser_, beast::bind_front_handler(&Session::OnRead, shared_from_this()));
  }

  void OnRead(beast::error_code ec, std::size_t) {
    Busy();
    if (ec == http::error::header_limit) return Refuse(431, "ERROR: request head too large");
    if (ec == http::error::body_limit) return Refuse(413, "ERROR: request too large");
    // A closed, timed-out or broken connection: nobody to answer.
    if (ec == http::error::end_of_stream || ec == http::error::partial_message) return Close();
    if (ec && ec.category() == http::make_error_code(http::error::bad_method).category())
      return Refuse(400, "ERROR: bad request");
    if (ec) return Close();

    const auto& req = parser_->get();
    keep_alive_ = req.keep_alive();
    head_only_ = req.method() == http::verb::head;
    version_ = req.version();
    // The handler may answer later from another thread (an add waits for its commit).
    stream_.expires_never();
    auto self = shared_from_this();
    auto view = [](beast::string_view v) { return std::string_view(v.data(), v.size()); };
    client_ = Client(req);
    if (!server_.TakeSlot(client_)) {
      HttpReply busy = TextReply(429, "ERROR: too many requests at once from this address");
      busy.headers = {{"Retry-After", "1"}};
      return Refuse(std::move(busy));
    }
    server_.in_flight.fetch_add(1);
    answering_ = true;
    const bool forwarded = req.count("X-Forwarded-For") > 0 || req.count(http::field::forwarded) > 0;
    server_.handler(HttpRequest{view(req.method_string()), view(req.target()), view(req[http::field::accept_encoding]),
                                view(req[http::field::if_none_match]), client_, peer_, forwarded,
                                view(req.body())},
                    [self](HttpReply reply) {
      // From another thread (the board's writer answering a commit's adds) through the
      // loop's mailbox, so the whole commit costs each loop one wake-up.
      if (self->worker_.ioc.get_executor().running_in_this_thread()) return self->Write(std::move(reply));
      Hand(self->worker_, [self, reply = std::move(reply)]() mutable { self->Write(std::move(reply)); });
    });
  }

  ClientAddress Client(const http::request<http::string_body>& req) const {
    if (server_.limits.trusted_proxies.empty()) return peer_;
    // Several header lines are one list, in order.
    std::string forwarded;
    for (auto [it, end] = req.equal_range("X-Forwarded-For"); it != end; ++it) {
      if (!forwarded.empty()) forwarded.push_back(',');
      forwarded.append(it->value().data(), it->value().size());
    }
    return ResolveClient(peer_, forwarded, server_.limits.trusted_proxies);
  }

  void Refuse(int status, std::string text) { Refuse(TextReply(status, std::move(text))); }
  void Refuse(HttpReply reply) {
    keep_alive_ = false;
    head_only_ = false;
    draining_ = true;
    Write(std::move(reply));
  }

  void Write(HttpReply reply) {
    if (server_.draining.load(std::memory_order_relaxed)) keep_alive_ = false;
    body_ = std::move(reply.body);
    // The head is a few fixed lines: written by hand, it costs one small string rather
    // than a map of fields per reply, and a cached reply brings its own.
    prepared_head_ = std::move(reply.prepared_head);
    if (!prepared_head_) {
      own_head_ = RenderHead(reply.status, reply.content_type, body_ ? body_->size() : 0, reply.headers);
    }
    const std::string& head = prepared_head_ ? *prepared_head_ : own_head_;
    const bool send_body = body_ && !head_only_ && reply.status != 304;
    std::string_view end = !keep_alive_ ? "Connection: close\r\n\r\n"
                           : version_ == 10 ? "Connection: keep-alive\r\n\r\n"
                                            : "\r\n";
    pending_.emplace(std::array<net::const_buffer, 4>{
        net::buffer(std::string_view(version_ == 10 ? "HTTP/1.0 " : "HTTP/1.1 ")), net::buffer(head),
        net::buffer(end), send_body ? net::buffer(*body_) : net::const_buffer()});
    ++reply_number_;
    written_ = 0;
    write_timed_ = false;
    Send();
  }

  // As much as the socket takes now, in one gathered write, and the rest whenever it has
  // room again: no pieces of our own size, and one time limit for the whole reply, set
  // only when it does not go out at once.
  void Send() {
    auto& socket = stream_.socket();
    for (;;) {
      beast::error_code ec;
      const std::size_t n = socket.write_some(*pending_, ec);
      if (ec == net::error::would_block || ec == net::error::try_again) break;
      if (ec) return OnWrite(ec);
      pending_->consume(n);
      written_ += n;
      if (net::buffer_size(*pending_) == 0) return OnWrite({});
    }
    if (!write_timed_) {
      write_timed_ = true;
      if (!write_timer_) write_timer_.emplace(worker_.ioc);
      write_timer_->expires_after(server_.limits.write_timeout);
      write_timer_->async_wait([self = shared_from_this(), number = reply_number_](beast::error_code ec) {
        // Not taken in time, and still this reply's write: give up on the client.
        if (!ec && self->write_timed_ && self->reply_number_ == number) self->Close();
      });
    }
    socket.async_wait(tcp::socket::wait_write, [self = shared_from_this()](beast::error_code ec) {
      if (ec) return self->OnWrite(ec);
      self->Send();
    });
  }

  void OnWrite(beast::error_code ec) {
    pending_.reset();
    body_.reset();
    prepared_head_.reset();
    server_.sent.fetch_add(written_, std::memory_order_relaxed);
    if (write_timed_) {
      write_timed_ = false;
      write_timer_->cancel();
    }
    Answered();
    if (ec) return Close();
    if (keep_alive_) return Read();
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    if (!draining_) return Close();
    // Read what the client still sends for a moment before closing, so that closing
    // on unread bytes does not reset the connection before the refusal is read.
    stream_.expires_after(std::chrono::seconds(1));
    Drain();
  }

  void Drain() {
    stream_.async_read_some(net::buffer(scratch_), [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) return self->Close();
      self->Drain();
    });
  }

  void Close() {
    Busy();
    beast::error_code ignored;
    stream_.socket().close(ignored);
  }

  beast::tcp_stream stream_;
  HttpServer::Impl& server_;
  Worker& worker_;
  ClientAddress peer_;
  ClientAddress client_;     // of the request being answered
  std::optional<std::list<Worker::Idle>::iterator> idle_;  // in worker_.idle, under its mutex
  bool waiting_ = false;  // for a request; on the loop's thread
  std::atomic<bool> evicted_{false};  // counted in server_.evicting
  bool answering_ = false;  // a request was handed to the handler and its reply is not written yet
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  std::string own_head_;
  std::shared_ptr<const std::string> prepared_head_;
  std::shared_ptr<const std::string> body_;
  std::optional<beast::buffers_suffix<std::array<net::const_buffer, 4>>> pending_;  // of the reply being written
  std::optional<net::steady_timer> write_timer_;  // made for the first reply that does not go out at once
  std::uint64_t reply_number_ = 0;
  std::size_t written_ = 0;  // of the reply being written
  bool write_timed_ = false;
  char scratch_[4096];
  unsigned version_ = 11;
  bool keep_alive_ = false;
  bool head_only_ = false;
  bool draining_ = false;
};

}  // namespace

void HttpServer::Impl::Accept() {
  Worker& worker = *workers[next_worker];
  next_worker = (next_worker + 1) % workers.size();
  acceptor.async_accept(worker.ioc, [this, &worker](beast::error_code ec, tcp::socket socket) {
    if (ec == net::error::operation_aborted) return;
    if (ec) {
      // Out of file descriptors, most likely: pause instead of spinning on the error.
      if (!accept_trouble_logged && log) log("accept failed: " + ec.message());
      accept_trouble_logged = true;
      accept_pause.expires_after(std::chrono::milliseconds(50));
      accept_pause.async_wait([this](beast::error_code wait_ec) {
        if (!wait_ec) Accept();
      });
      return;
    }
    accept_trouble_logged = false;
    beast::error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    socket.non_blocking(true, ignored);  // replies are written at once, as far as the socket takes them
    std::make_shared<Session>(std::move(socket), *this, worker)->Start();
    Accept();
  });
}

HttpServer::HttpServer(HttpLimits limits, HttpHandler handler, std::function<void(std::string_view)> log)
    : impl_(std::make_unique<Impl>()) {
  impl_->limits = limits;
  impl_->handler = std::move(handler);
  impl_->log = std::move(log);
}

HttpServer::~HttpServer() { Stop(); }

bool HttpServer::Listen(const std::string& address, int port, int threads, std::string* error) {
  beast::error_code ec;
  auto ip = net::ip::make_address(address, ec);
  tcp::acceptor& a = impl_->acceptor;
  if (!ec) a.open(ip.is_v6() ? tcp::v6() : tcp::v4(), ec);
  if (!ec) a.set_option(net::socket_base::reuse_address(true), ec);
  if (!ec) a.bind(tcp::endpoint(ip, static_cast<unsigned short>(port)), ec);
  if (!ec) a.listen(net::socket_base::max_listen_connections, ec);
  if (ec) {
    if (error) *error = ec.message();
    beast::error_code ignored;
    a.close(ignored);
    return false;
  }
  port_ = a.local_endpoint().port();
  for (int i = 0; i < threads; ++i) impl_->workers.push_back(std::make_unique<Worker>());
  impl_->Accept();
  for (auto& w : impl_->workers) {
    w->thread = std::thread([&ioc = w->ioc] {
      auto busy = net::make_work_guard(ioc);  // runs until stopped, with or without connections
      ioc.run();
    });
  }
  impl_->accept_thread = std::thread([this] { impl_->accept_ioc.run(); });
  return true;
}

bool HttpServer::Drain(std::chrono::milliseconds limit) {
  if (!impl_->accept_thread.joinable()) return true;
  impl_->draining = true;
  net::post(impl_->accept_ioc, [this] {
    beast::error_code ignored;
    impl_->acceptor.close(ignored);
  });
  std::unique_lock lock(impl_->flight_mutex);
  return impl_->flight_cv.wait_for(lock, limit, [this] { return impl_->in_flight == 0; });
}

long HttpServer::open_connections() const { return impl_->open.load(std::memory_order_relaxed); }

std::uint64_t HttpServer::bytes_sent() const { return impl_->sent.load(std::memory_order_relaxed); }

void HttpServer::Stop() {
  if (!impl_->accept_thread.joinable()) return;
  impl_->accept_ioc.stop();
  impl_->accept_thread.join();
  beast::error_code ignored;
  impl_->acceptor.close(ignored);
  for (auto& w : impl_->workers) w->ioc.stop();
  for (auto& w : impl_->workers) w->thread.join();
  port_ = 0;
}

}  // namespace qh::lb
