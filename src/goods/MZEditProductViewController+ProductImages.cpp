// The goods pictures of the edit screen: `selectedPhotos` kept in step with the picture grid, which
// adds, crops, previews, deletes and reorders them.
#include "goods/MZEditProductViewController.h"

void MZEditProductViewController::pictureRemoved(std::size_t index) {
  if (index < selectedPhotos.size()) selectedPhotos.erase(selectedPhotos.begin() + static_cast<long>(index));
}

void MZEditProductViewController::pictureMoved(std::size_t from, std::size_t to) {
  auto photo = selectedPhotos[from];
  selectedPhotos.erase(selectedPhotos.begin() + static_cast<long>(from));
  selectedPhotos.insert(selectedPhotos.begin() + static_cast<long>(to), photo);
}

std::optional<platform::BrowserPhoto> MZEditProductViewController::browserPhoto(std::size_t index) {
  const auto& photo = *selectedPhotos[index];
  if (photo.photoType != PhotoModel::kPicked && photo.photoUrl) return platform::BrowserPhoto::withURL(*photo.photoUrl);
  return platform::BrowserPhoto::withImage(photo.photoImage);
}
