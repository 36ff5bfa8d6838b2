/*
 * Serves the promotion calls locally: fixed version texts, a random device identifier kept in a
 * key-value store, and status events posted to a listener. The identifier comes from this run's
 * own copy, else from the store, else it is made and written. The fake's package notices need
 * addEventListener() first.
 */
#include "extensions/promotion/PromotionPlugin.h"

#include <cctype>
#include <nlohmann/json.hpp>
#include <random>

#include "runtime/core/Guard.h"
#include "runtime/core/Loop.h"

namespace rt::ext {
namespace {
constexpr const char* kIdKey = "promvista.deviceUniqueId.vendor";
}

// A null store is replaced here, so the other methods use store_ without a check.
LocalPromotionPlugin::LocalPromotionPlugin(std::shared_ptr<KeyValueStore> store)
    : store_(store ? std::move(store) : std::make_shared<MemoryKeyValueStore>()),
      listener_(std::make_shared<std::function<void(const PromotionStatus&)>>()) {}

std::optional<std::string> LocalPromotionPlugin::nativeVersion() {
  if (callsFail_) return std::nullopt;
  return "1.0.0";
}

std::optional<std::string> LocalPromotionPlugin::implementation() {
  if (callsFail_) return std::nullopt;
  return "desktop";
}

std::string LocalPromotionPlugin::makeUuid() {
  std::random_device rd;
  std::mt19937_64 gen((uint64_t(rd()) << 32) ^ rd());
  uint64_t hi = gen(), lo = gen();
  // Replaces the first digit of the third group: 9abc becomes 4abc.
  hi = (hi & ~0xF000ull) | 0x4000ull;                 // version 4
  // The top two bits become 10, so the fourth group starts with 8, 9, a or b.
  lo = (lo & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;  // variant 1
  // 32 digits, 4 dashes and the terminating zero.
  char buf[37];
  std::snprintf(buf, sizeof buf, "%08x-%04x-%04x-%04x-%012llx", unsigned(hi >> 32), unsigned((hi >> 16) & 0xFFFF),
                unsigned(hi & 0xFFFF), unsigned(lo >> 48), static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFull));
  return buf;
}

// Tests the shape alone, with digits in either case; the version and variant are not looked at.
bool LocalPromotionPlugin::looksLikeUuid(const std::string& text) {
  if (text.size() != 36) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    // The cast matters because isxdigit is undefined for negative char values.
    if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

std::optional<std::string> LocalPromotionPlugin::deviceUniqueId(const std::string& type) {
  if (callsFail_) return std::nullopt;
  if (type != kVendor) {
    rt::log("[Promvista] unknown identifier type \"" + type + "\"");
    return std::nullopt;
  }
  if (sessionId_) return sessionId_;
  if (auto kept = store_->getText(kIdKey)) {
    if (looksLikeUuid(*kept)) return kept;
    rt::log("[Promvista] the kept device identifier is damaged, making a new one");
  }
  std::string id = makeUuid();
  // After a failed write, sessionId_ gives later calls in this run the same identifier; after a
  // good one the store does.
  if (!store_->setText(kIdKey, id)) {
    rt::log("[Promvista] could not keep the device identifier; it holds for this run only");
    sessionId_ = id;
  }
  return id;
}

bool LocalPromotionPlugin::addEventListener(const std::string& type) {
  if (type != kPackageRemoved) return false;
  watchingPackages_ = true;
  return true;
}

void LocalPromotionPlugin::setStatusListener(std::function<void(const PromotionStatus&)> listener) {
  *listener_ = std::move(listener);
}

void LocalPromotionPlugin::sendStatus(PromotionStatus status) {
  // setStatusListener() assigns into this same object, so an event goes to the listener in place
  // at delivery, and to none once the plugin is gone.
  std::weak_ptr<std::function<void(const PromotionStatus&)>> weak = listener_;
  rt::Loop::current().post([weak, status = std::move(status)] {
    auto fn = weak.lock();
    if (fn && *fn) rt::guard("promotion status", [&] { (*fn)(status); });
  });
}

bool FakePromotionPlugin::sendPackageRemoved(const std::string& packageName) {
  if (!watchesPackages()) return false;
  nlohmann::json level{{"packageName", packageName}};
  // The replace handler substitutes invalid UTF-8 in the name, where the default one would throw.
  sendStatus({kPackageRemoved, level.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)});
  return true;
}

}  // namespace rt::ext
