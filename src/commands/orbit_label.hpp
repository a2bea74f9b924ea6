#pragma once
// Orbit labels belong to the basis notation; the views include them from here.
#include "basis/orbit_label.hpp"
