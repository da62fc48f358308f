// The sample world's payment site: "pay_peer [port]" answers the top-up
// window's order queries on 127.0.0.1 (17380 by default) until stopped,
// printing the style and price of each order as it comes.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/localservers/LocalServers.h"

int main(int argc, char** argv) {
  const int port = argc > 1 ? std::atoi(argv[1]) : 17380;
  localservers::PayServer server(static_cast<uint16_t>(port));
  if (server.port() == 0) {
    std::fprintf(stderr, "port %d is taken\n", port);
    return 1;
  }
  std::printf("port %u\n", server.port());
  std::fflush(stdout);
  size_t shown = 0;
  for (;;) {
    auto queries = server.WaitForQueries(shown, 60 * 60 * 1000);
    for (; shown < queries.size(); ++shown) {
      const std::string& q = queries[shown];
      size_t cut = q.find("&orderid=");
      std::printf("pay order %s\n", q.substr(0, cut).c_str());
    }
    std::fflush(stdout);
  }
}
