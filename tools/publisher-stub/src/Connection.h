#pragma once
// Reaching the socket of a request in progress, so that the stub can hold a
// connection without answering and then drop it.

namespace stub {

// The connected TCP socket of this process whose local port is localPort and
// whose peer port is remotePort, or -1. Other descriptors are only looked at;
// the one found stays open as long as the request that owns it is served.
int findConnection(int localPort, int remotePort);

// Whether the peer has closed or reset the connection.
bool peerHasGone(int fd);

// Ends both directions; whatever the server writes afterwards is lost.
void dropConnection(int fd);

}  // namespace stub
