#include "ads/TestAdPresenter.h"

#include "runtime/core/Guard.h"
#include "runtime/core/Log.h"
#include "runtime/core/Loop.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/RasterWarmup.h"
#include "runtime/display/Stage.h"
#include "runtime/display/SymbolFactory.h"
#include "runtime/text/TextField.h"

namespace ovrilla {

TestAdPresenter::TestAdPresenter() { rt::RasterWarmup::instance().warmSymbol(SYMBOL, rt::Matrix{}); }

void TestAdPresenter::showFullScreenAd(const std::string& title, std::function<void()> onClosed) {
  rt::Stage* stage = rt::Stage::current();
  auto& factory = rt::SymbolFactory::instance();
  std::shared_ptr<rt::MovieClip> ad;
  if (stage && factory.library() && factory.library()->find(SYMBOL)) ad = factory.createClip(SYMBOL);
  if (!ad) {
    rt::log("[AdNetwork] no stage or art for the test ad \"" + title + "\"; it closes by itself");
    // onClosed still comes when nothing can be shown, so a game waiting for the ad goes on. It
    // comes after 1000 ms, not inside this call.
    rt::Loop::current().setTimeout(1000, [fn = std::move(onClosed)] { rt::guard("test ad close", fn); });
    return;
  }
  // An ad still up is closed before the new one is wired and handed to top_.
  top_.close();
  ad->name = NAME;
  if (auto kind = std::dynamic_pointer_cast<rt::TextField>(ad->getChildByName("kind"))) kind->setText(title);
  if (auto btn = std::dynamic_pointer_cast<rt::Container>(ad->getChildByName(CLOSE))) {
    btn->buttonMode = true;
    btn->mouseChildren = false;
    btn->on(rt::events::CLICK, top_.closer());
  }
  top_.show(*stage, ad, title, std::move(onClosed));
}

}  // namespace ovrilla
