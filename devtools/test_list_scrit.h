#pragma once
// Shows that two fields can name one list: Space appends through intList2 and logs
// intList1, element by element, then its count.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/behaviour.h"

class testListScrit : public qh::Behaviour {
  QH_TYPE(testListScrit)
 public:
  using IntList = std::shared_ptr<std::vector<std::int32_t>>;
  IntList intList1;
  IntList intList2;

  void Start() override;
  void Update() override;
};
