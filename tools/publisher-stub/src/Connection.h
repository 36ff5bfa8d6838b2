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

// Drops every connection this process accepted on localPort (the server's
// side only): a connection kept open for the client's next request would
// otherwise hold a stopping server until its keep-alive time runs out.
void dropConnectionsOn(int localPort);

}  // namespace stub
