#pragma once
// Pictures from an address or from bytes, decoded into an rt::Image and
// handed over on the loop. A broken, truncated or oversized picture is a
// failure with a reason (and a log line), never a crash.
//
//   auto id = rt::net::PictureLoader::instance().fromUrl(iconUrl,
//       [this](rt::ImagePtr img) { show(img); },
//       [](const std::string& why) { /* placeholder stays */ });
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "runtime/codec/Picture.h"
#include "runtime/core/Image.h"
#include "runtime/net/WebClient.h"

namespace rt::net {

class PictureLoader {
 public:
  using OnPicture = std::function<void(ImagePtr)>;
  // The picture and the bytes it was decoded from, as they came.
  using OnPictureBytes = std::function<void(ImagePtr, const std::string& bytes)>;
  using OnError = std::function<void(const std::string&)>;
  using LoadId = uint64_t;

  static PictureLoader& instance();

  LoadId fromUrl(const std::string& url, OnPicture onPicture, OnError onError = {}, RequestOptions options = {});
  // The same, handing over the downloaded bytes with the picture.
  LoadId fromUrlWithBytes(const std::string& url, OnPictureBytes onPicture, OnError onError = {},
                          RequestOptions options = {});
  // Decodes on the next loop iteration, so the callback never runs inside this call.
  LoadId fromBytes(std::vector<uint8_t> bytes, OnPicture onPicture, OnError onError = {});
  // Drops the load; no callback follows.
  void close(LoadId id);
  bool pending(LoadId id) const { return loads_.count(id) > 0; }

  void setLimits(const codec::DecodeLimits& limits) { limits_ = limits; }

 private:
  struct Load {
    RequestId request = 0;  // 0 for a load from bytes
    OnPicture onPicture;
    OnPictureBytes onPictureBytes;
    OnError onError;
    std::string source;
  };
  LoadId start(const std::string& url, Load load, const RequestOptions& options);
  void decode(LoadId id, const std::string& bytes);
  void fail(LoadId id, const std::string& why);

  std::map<LoadId, Load> loads_;
  LoadId nextId_ = 1;
  codec::DecodeLimits limits_;
};

}  // namespace rt::net
