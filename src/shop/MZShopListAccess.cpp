/*
 * Keeps three process-wide hooks and forwards each call to whatever function start-up put in them.
 * Until install has run, find gives null and the other two calls do nothing.
 */
#include "shop/MZShopListAccess.h"

#include "platform/foundation/Hook.h"

namespace {

platform::Hook<std::shared_ptr<platform::ViewController>(const platform::NavigationController&)> finderHook(
    "shop list finder");
platform::Hook<void(platform::ViewController&)> reloadHook("shop list reload");
platform::Hook<void(platform::ViewController&, const nlohmann::json&)> switchHook("shop list switch");

}  // namespace

void MZShopListAccess::install(Finder finder, Reload reload, SwitchTo switchTo) {
  // The hooks are set one after another, not as a unit, so install belongs before any screen that
  // uses them.
  finderHook.set(std::move(finder));
  reloadHook.set(std::move(reload));
  switchHook.set(std::move(switchTo));
}

std::shared_ptr<platform::ViewController> MZShopListAccess::find(const platform::NavigationController& navigation) {
  auto finder = finderHook.get();
  return finder ? finder(navigation) : nullptr;
}

void MZShopListAccess::reload(platform::ViewController& list) {
  if (auto f = reloadHook.get()) f(list);
}

void MZShopListAccess::switchTo(platform::ViewController& list, const nlohmann::json& info) {
  if (auto f = switchHook.get()) f(list, info);
}
