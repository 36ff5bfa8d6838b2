// Pictures of the consent popups given by an address: loaded over the web on
// the loop, with a written size kept; a failing address leaves the picture
// empty with a log line, and a picture that went away ignores a late answer.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "privacy/elements/PubPicture.h"
#include "privacy/script/PropertyPath.h"
#include "runtime/codec/Picture.h"
#include "runtime/core/Log.h"
#include "runtime/core/Loop.h"

namespace ovrilla {
namespace {

using namespace std::chrono_literals;

// Answers every request on 127.0.0.1 with one PNG picture.
struct PictureServer {
  std::string body;
  std::atomic<bool> stopping{false};
  int listener = -1, port = 0;
  std::thread acceptor;

  // Binds and listens before the thread starts, so port is known and early connections queue up by
  // the time the constructor returns.
  explicit PictureServer(std::string png) : body(std::move(png)) {
    listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listener, 8);
    socklen_t len = sizeof addr;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    // The address was bound with port 0, which lets the system pick a free one; getsockname then
    // reads it back in network byte order.
    port = ntohs(addr.sin_port);
    acceptor = std::thread([this] {
      while (!stopping) {
        pollfd p{listener, POLLIN, 0};
        // Waits at most 20 ms at a time, so the thread sees stopping soon after it is set. A bare
        // accept would block and leave the destructor stuck in join.
        if (::poll(&p, 1, 20) <= 0) continue;
        int fd = ::accept(listener, nullptr, nullptr);
        if (fd < 0) continue;
        std::string req;
        char buf[1024];
        while (req.find("\r\n\r\n") == std::string::npos) {
          ssize_t n = ::recv(fd, buf, sizeof buf, 0);
          if (n <= 0) break;
          req.append(buf, static_cast<size_t>(n));
        }
        std::string head = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\nContent-Length: " +
                           std::to_string(body.size()) + "\r\n\r\n";
        std::string out = head + body;
        ::send(fd, out.data(), out.size(), 0);
        ::close(fd);
      }
    });
  }
  ~PictureServer() {
    // The order matters: the thread must have ended before its listening socket is closed and the
    // members it reads go away.
    stopping = true;
    acceptor.join();
    ::close(listener);
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
};

std::string png(int w, int h) {
  rt::Image img(w, h, 0xFF336699u);
  auto bytes = rt::codec::encodePng(img);
  // Built from the byte range and not from a C string, because PNG data holds zero bytes.
  return std::string(bytes->begin(), bytes->end());
}

class PrivacyElementsPictureLoad : public ::testing::Test {
 protected:
  void SetUp() override { sink_ = rt::addLogSink([this](std::string_view l) { logs.emplace_back(l); }); }
  void TearDown() override { rt::removeLogSink(sink_); }
  // Drives the loop by hand from the test's thread. After five seconds it gives up and returns
  // false, so an answer that stays away fails the test and does not hang it.
  bool pumpUntil(const std::function<bool()>& done) {
    auto until = std::chrono::steady_clock::now() + 5s;
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      loop.runPending();
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }
  bool logged(const std::string& part) const {
    for (const auto& l : logs)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }

  rt::Loop loop{true};
  std::vector<std::string> logs;

 private:
  int sink_ = 0;
};

TEST_F(PrivacyElementsPictureLoad, AddressesLoadAndKeepTheWrittenSize) {
  PictureServer server(png(8, 4));
  auto pic = std::make_shared<PubPicture>();
  writePath(*pic, {"width"}, rt::Value("50"));
  writePath(*pic, {"defPic"}, rt::Value(server.url("/face.png?x=1")));
  EXPECT_FALSE(pic->bmp->bitmapData());
  ASSERT_TRUE(pumpUntil([&] { return pic->bmp->bitmapData() != nullptr; }));
  EXPECT_EQ(pic->bmp->bitmapData()->width, 8);
  // The width was written as 50 before the 8 by 4 picture came and outlives its arrival; the
  // height was not written, so it is the picture's own 4.
  EXPECT_DOUBLE_EQ(pic->bmp->width(), 50);
  EXPECT_DOUBLE_EQ(pic->bmp->height(), 4);

  // Gone before the answer: nothing arrives.
  auto late = std::make_shared<PubPicture>();
  late->setPicture(server.url("/late.png"));
  late->dispose();
  late.reset();
  auto probe = std::make_shared<PubPicture>();
  // This later request keeps the loop running after late is gone, which gives the answer for late
  // its chance to arrive and do harm.
  probe->setPicture(server.url("/probe.png"));
  ASSERT_TRUE(pumpUntil([&] { return probe->bmp->bitmapData() != nullptr; }));
}

TEST_F(PrivacyElementsPictureLoad, AFailingAddressLeavesThePictureEmpty) {
  int closedPort;
  {
    // Starting a server and ending it again yields a port that was free a moment ago and that
    // nothing should be listening on, so the connection is refused.
    PictureServer gone("");
    closedPort = gone.port;
  }
  auto pic = std::make_shared<PubPicture>();
  pic->setPicture("BmpNope");
  pic->setPicture("http://127.0.0.1:" + std::to_string(closedPort) + "/x.png");
  ASSERT_TRUE(pumpUntil([&] { return logged("[PubPicture] cannot load the picture"); }));
  EXPECT_FALSE(pic->bmp->bitmapData());
}

}  // namespace
}  // namespace ovrilla
