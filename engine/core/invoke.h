#pragma once
// Delayed and repeating calls by method name, through each class's table of named
// methods (QH_METHODS in behaviour.h). A repeating call falls at start + delay + k * rate,
// computed from k rather than accumulated, so it never drifts. Calls end when their
// behaviour is destroyed.
#include <string>
#include <string_view>

namespace qh {

class Behaviour;

namespace Invokes {
void Schedule(Behaviour& owner, std::string method, float delay, float rate /* <= 0: once */);
void Cancel(const Behaviour& owner);
void Cancel(const Behaviour& owner, std::string_view method);
bool IsInvoking(const Behaviour& owner, std::string_view method);
// Frame loop: run every call that is due.
void Step();
void Clear();
}  // namespace Invokes

}  // namespace qh
