/*
 * Keeps a single wrapper over a native plugin and turns the plugin's status reports into events.
 * setContext has to come before service(), which builds the wrapper on the stored plugin at first
 * use; a context set later does not reach a wrapper that already exists. A status goes from the
 * listener set in the constructor through statusEvent to dispatchEvent.
 */
#include "promvista/extension/Promvista.h"

#include <stdexcept>

#include "extensions/promotion/PromotionPlugin.h"
#include "runtime/core/Log.h"
#include "runtime/json/Json.h"

namespace ovrilla::extension {
namespace {
std::shared_ptr<rt::ext::PromotionPlugin>& nextContext() {
  static std::shared_ptr<rt::ext::PromotionPlugin> c;
  return c;
}
std::unique_ptr<Promvista>& single() {
  static std::unique_ptr<Promvista> p;
  return p;
}
bool& making() {
  static bool m = false;
  return m;
}
}  // namespace

void Promvista::setContext(std::shared_ptr<rt::ext::PromotionPlugin> context) {
  nextContext() = std::move(context);
}

Promvista& Promvista::service() {
  if (!single()) {
    // The constructor throws unless this flag is set, so code that constructs a Promvista directly
    // is turned away.
    making() = true;
    try {
      single() = std::make_unique<Promvista>(nextContext());
    } catch (...) {
      // A failed construction must clear the flag too, or the constructor would stay open to
      // direct calls.
      making() = false;
      throw;
    }
    making() = false;
  }
  return *single();
}

bool Promvista::hasService() { return single() != nullptr; }

bool Promvista::isSupported() {
  auto& c = nextContext();
  return c && c->isSupported();
}

// The stored context stays, so the next service() builds a new wrapper on the same plugin.
// References obtained earlier from service() dangle after this.
void Promvista::dispose() { single().reset(); }

Promvista::Promvista(std::shared_ptr<rt::ext::PromotionPlugin> context) : context_(std::move(context)) {
  if (!making() || single())
    throw std::runtime_error(
        "The singleton has already been created. Use Promvista.service to access the functionality");
  if (!context_) throw std::runtime_error("The native extension context could not be created");
  // The listener holds a bare this, so it checks this handle, which expires with the object,
  // before touching a member.
  std::weak_ptr<bool> alive = alive_;
  context_->setStatusListener([this, alive](const rt::ext::PromotionStatus& st) {
    if (alive.expired()) return;
    try {
      statusEvent(st.code, st.level);
    } catch (...) {
      // a broken status event is ignored
    }
  });
}

Promvista::~Promvista() {
  if (context_) context_->setStatusListener({});
}

void Promvista::init(const std::string&) {}

std::string Promvista::nativeVersion() {
  auto v = context_->nativeVersion();
  return v ? *v : VERSION_DEFAULT;
}

std::string Promvista::implementation() {
  auto v = context_->implementation();
  return v ? *v : IMPLEMENTATION_DEFAULT;
}

std::string Promvista::uniqueId(const std::string& type) {
  auto v = context_->deviceUniqueId(type);
  return v ? *v : std::string();
}

void Promvista::addEventListener(const std::string& type, const rt::Listener& listener) {
  // A failed start is just logged; the listener is registered either way.
  if (type == PackageManagerEvent::PACKAGE_REMOVED && !context_->addEventListener(type))
    rt::log("[Promvista] the package watch did not start");
  rt::EventDispatcher::addEventListener(type, listener);
}

void Promvista::statusEvent(const std::string& code, const std::string& level) {
  if (code == rt::ext::PromotionPlugin::kExtensionError) {
    ExtensionErrorEvent e(level);
    dispatchEvent(e);
  } else if (code == PackageManagerEvent::PACKAGE_REMOVED) {
    auto doc = rt::json::parseObject(level, "[Promvista]");
    std::optional<std::string> name;
    // Without a text packageName the event is still sent, with no name in it.
    if (doc)
      if (auto it = doc->find("packageName"); it != doc->end() && it->is_string()) name = it->get<std::string>();
    PackageManagerEvent e(PackageManagerEvent::PACKAGE_REMOVED, name);
    dispatchEvent(e);
  }
}

}  // namespace ovrilla::extension
