#pragma once
// Formatted reads and writes of whole records through numbered units.

#include <initializer_list>
#include <span>
#include <string_view>
#include <variant>

#include "records/format.hpp"

namespace spme {

// Where one value read under a format goes: I fills an int, F/E/D a double.
using Place = std::variant<int*, double*>;
// One value written under a format: I takes an int, F/E/D a double, A text.
using Value = std::variant<int, double, std::string_view>;

// Reads one or more records from `unit` and stores one value per place.
// Throws RecordError at end of file or on a malformed field.
void read_records(int unit, const Format& format, std::span<const Place> places);
void read_records(int unit, const Format& format, std::initializer_list<Place> places);

// Writes one or more records to `unit`. A write to a unit that is not open
// goes to the error stream. Throws RecordError when the file refuses it.
void write_records(int unit, const Format& format, std::span<const Value> values);
void write_records(int unit, const Format& format, std::initializer_list<Value> values);

}  // namespace spme
