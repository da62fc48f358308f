// The desktop's proxy setting, in the form the game parses: a server text of
// entries separated by blanks or semicolons ("socks=host:port", "host:port",
// "http=host:port") and an enable value (1 = on).
#pragma once
#include <cstdint>
#include <string>

namespace plat::sys {

// Read from all_proxy / ALL_PROXY: "socks5://h:p" (or socks, socks4,
// socks5h) becomes "socks=h:p", any other scheme "<scheme>=h:p". False when
// no proxy is configured (the setting does not exist).
bool ReadProxySetting(std::string* server, uint32_t* enable);

}  // namespace plat::sys
