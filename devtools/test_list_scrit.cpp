/*
 * Start makes both fields share one list, and Update grows it by one element for each press of
 * Space.
 */
#include "devtools/test_list_scrit.h"

#include <string>

#include "engine/core/log.h"
#include "engine/input/input.h"

void testListScrit::Start() {
  intList1 = std::make_shared<std::vector<std::int32_t>>();
  intList2 = std::make_shared<std::vector<std::int32_t>>();
  intList1->push_back(10086);
  intList2 = intList1;  // the second new list is dropped
}

void testListScrit::Update() {
  if (!qh::Input::GetKeyDown(qh::KeyCode::Space) || !intList1 || !intList2) return;
  intList2->push_back(1000);
  for (std::int32_t v : *intList1) qh::Debug::Log(std::to_string(v));
  // After two presses the log shows 10086, 1000, 1000 and then the count 3.
  qh::Debug::Log(std::to_string(intList1->size()));
}
