/*
 * Finds sockets by walking the process's open descriptors and comparing port numbers, then probes
 * them or ends their traffic. eachConnection does the walk, and its callback says whether to stop.
 * No socket is closed here: shutdown leaves the descriptor number with its owner, which still
 * closes it itself.
 */
#include "Connection.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace stub {

namespace {

int portOf(const sockaddr_storage& addr) {
  if (addr.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(addr).sin_port);
  if (addr.ss_family == AF_INET6)
    return ntohs(reinterpret_cast<const sockaddr_in6&>(addr).sin6_port);
  return -1;
}

// Calls found(fd, local port, peer port) for every connected TCP socket of
// this process until it returns true.
template <typename Found>
void eachConnection(Found found) {
  DIR* dir = ::opendir("/proc/self/fd");
  if (!dir) return;
  while (dirent* entry = ::readdir(dir)) {
    char* end = nullptr;
    long fd = std::strtol(entry->d_name, &end, 10);
    // Passes over "." and "..", which are no numbers, and the descriptor of this directory walk.
    if (end == entry->d_name || *end != '\0' || fd == ::dirfd(dir)) continue;
    struct stat st {};
    if (::fstat(static_cast<int>(fd), &st) != 0 || !S_ISSOCK(st.st_mode)) continue;
    sockaddr_storage local{}, peer{};
    socklen_t localLen = sizeof local, peerLen = sizeof peer;
    if (::getsockname(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&local), &localLen) != 0)
      continue;
    // A listening socket has no peer and fails here, so dropConnectionsOn leaves the listener
    // alone.
    if (::getpeername(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&peer), &peerLen) != 0)
      continue;
    if (found(static_cast<int>(fd), portOf(local), portOf(peer))) break;
  }
  ::closedir(dir);
}

}  // namespace

int findConnection(int localPort, int remotePort) {
  int found = -1;
  eachConnection([&](int fd, int local, int peer) {
    if (local != localPort || peer != remotePort) return false;
    found = fd;
    return true;
  });
  return found;
}

void dropConnectionsOn(int localPort) {
  eachConnection([&](int fd, int local, int) {
    if (local == localPort) dropConnection(fd);
    return false;
  });
}

bool peerHasGone(int fd) {
  pollfd p{fd, POLLIN | POLLRDHUP, 0};
  // With a timeout of 0 this only looks; no event and a failed poll both count as still connected.
  if (::poll(&p, 1, 0) <= 0) return false;
  if (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) return true;
  char c;
  // MSG_PEEK leaves the byte for the server to read. 0 means end of stream; waiting data gives 1.
  return ::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

void dropConnection(int fd) { ::shutdown(fd, SHUT_RDWR); }

}  // namespace stub
