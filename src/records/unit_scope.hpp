#pragma once
// Closes a unit of the shared unit table when the scope ends, also when it
// ends by an exception, so that a command leaves the table as it found it.

#include "records/units.hpp"

namespace spme {

class UnitScope {
 public:
  explicit UnitScope(int unit) : unit_(unit) {}
  UnitScope(const UnitScope&) = delete;
  UnitScope& operator=(const UnitScope&) = delete;
  ~UnitScope() {
    try {
      units().close(unit_);
    } catch (...) {
      // Only memory sinks and input units are opened in a scope; closing
      // them cannot fail, and a destructor must not throw.
    }
  }

 private:
  int unit_;
};

}  // namespace spme
