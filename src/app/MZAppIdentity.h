#pragma once

#include "platform/foundation/Bundle.h"

// Who the application is to the platform: its bundle identity (preference file names, the request
// User-Agent), its home folder's name and its words for the platform's own texts. Set first of all
// at start-up, before anything reads the home folder or the preferences; the tests' shared main
// sets the same. Header-only so that the tests' main needs no application library.
namespace MZAppIdentity {

inline platform::BundleInfo bundleInfo() {
  platform::BundleInfo info;
  info.identifier = "com.novra.mzv";
  info.executableName = "mzv";
  info.shortVersion = "4.0.0";
  info.bundleVersion = "400";
  info.displayName = "mzv";
  info.homeFolderName = "merchant-client";
  // Keyed by the platform's English texts (SearchBar, NavigationBar, TableView, SearchDisplayController,
  // PhotoAlbum), as a strings table is.
  info.texts = {
      {"Cancel", "取消"},
      {"Back", "返回"},
      {"Delete", "删除"},
      {"No Results", "无结果"},
      {"Save failed", "保存失败"},
      {"No access to the photo album", "没有访问相册的权限"},
  };
  return info;
}

// Keeps the resource folder the bundle already has.
inline void apply() {
  auto info = bundleInfo();
  info.resourceRoot = platform::Bundle::main().resourceRoot;
  platform::Bundle::setMain(std::move(info));
}

}  // namespace MZAppIdentity
