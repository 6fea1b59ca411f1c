#pragma once

// The shop's billing state as the session holds it; the finance screens read and refresh it.
class MZArrearsModel {
 public:
  bool is_enough = true;
  // Set when a shop is chosen so that the billing state is checked again.
  bool is_first_load = true;
  void setIs_first_load(bool flag) { is_first_load = flag; }
};
