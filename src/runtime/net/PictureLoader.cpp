/*
 * Keeps each running load in loads_ under its id until it is decoded, fails or is closed.
 * Downloads enter through start and bytes through fromBytes; what arrives goes to decode, and a
 * failed download or an unreadable picture goes to fail. An id no longer in the map means the load
 * is over, so a late answer is dropped without a callback.
 */
#include "runtime/net/PictureLoader.h"

#include "runtime/core/Guard.h"
#include "runtime/core/Log.h"
#include "runtime/core/Loop.h"

namespace rt::net {

PictureLoader& PictureLoader::instance() {
  static PictureLoader loader;
  return loader;
}

PictureLoader::LoadId PictureLoader::fromUrl(const std::string& url, OnPicture onPicture, OnError onError,
                                             RequestOptions options) {
  return start(url, Load{0, std::move(onPicture), {}, std::move(onError), forLog(url)}, options);
}

PictureLoader::LoadId PictureLoader::fromUrlWithBytes(const std::string& url, OnPictureBytes onPicture,
                                                      OnError onError, RequestOptions options) {
  return start(url, Load{0, {}, std::move(onPicture), std::move(onError), forLog(url)}, options);
}

PictureLoader::LoadId PictureLoader::start(const std::string& url, Load load, const RequestOptions& options) {
  LoadId id = nextId_++;
  // Stored before the request goes out, so that an answer arriving inside get would still find its
  // load.
  loads_[id] = std::move(load);
  RequestId request = WebClient::instance().get(
      url, [this, id](const Answer& a) { decode(id, a.body); }, [this, id](const Failure& f) { fail(id, f.reason); },
      options);
  // Looked up again because the load may already be finished and erased if its answer came during
  // get.
  if (auto it = loads_.find(id); it != loads_.end()) it->second.request = request;
  return id;
}

PictureLoader::LoadId PictureLoader::fromBytes(std::vector<uint8_t> bytes, OnPicture onPicture, OnError onError) {
  LoadId id = nextId_++;
  loads_[id] = Load{0, std::move(onPicture), {}, std::move(onError), "bytes"};
  Loop::current().post([this, id, data = std::string(bytes.begin(), bytes.end())] { decode(id, data); });
  return id;
}

void PictureLoader::close(LoadId id) {
  auto it = loads_.find(id);
  if (it == loads_.end()) return;
  // A load from bytes has request 0 and no download to stop; its posted decode later finds no
  // entry and returns.
  if (it->second.request) WebClient::instance().close(it->second.request);
  loads_.erase(it);
}

void PictureLoader::decode(LoadId id, const std::string& bytes) {
  auto it = loads_.find(id);
  if (it == loads_.end()) return;
  std::string why;
  auto span = std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  auto img = codec::decodePicture(span, &why, limits_);
  if (!img) {
    fail(id, why);
    return;
  }
  // The entry leaves the map before the callbacks run, so they may start or close loads without
  // touching this one, and pending already says false.
  Load load = std::move(it->second);
  loads_.erase(it);
  auto shared = std::make_shared<Image>(std::move(*img));
  if (load.onPicture) guard("picture loaded", [&] { load.onPicture(shared); });
  if (load.onPictureBytes) guard("picture loaded", [&] { load.onPictureBytes(shared, bytes); });
}

void PictureLoader::fail(LoadId id, const std::string& why) {
  auto it = loads_.find(id);
  if (it == loads_.end()) return;
  Load load = std::move(it->second);
  loads_.erase(it);
  rt::log("[Picture] cannot load " + load.source + ": " + why);
  if (load.onError) guard("picture failure", [&] { load.onError(why); });
}

}  // namespace rt::net
