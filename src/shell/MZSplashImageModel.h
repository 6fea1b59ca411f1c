/*
 * Maps the launch advertisement from JSON: the picture's address and whether to show it, both
 * required.
 */
#pragma once

#include <string>

#include "platform/foundation/JsonMapper.h"

// The advertisement the server chooses for the launch.
struct MZSplashImageModel {
  std::string image_url;
  bool is_show = false;

  static const platform::JsonModel<MZSplashImageModel>& jsonModel() {
    // Built on the first call and shared by later ones.
    static const auto model = platform::JsonModel<MZSplashImageModel>("MZSplashImageModel")
                                  .required("image_url", &MZSplashImageModel::image_url)
                                  .required("is_show", &MZSplashImageModel::is_show);
    return model;
  }
};
