#pragma once

#include <ctime>

// The local time of a moment, safe to call from any thread.
std::tm LocalTime(std::time_t when);
