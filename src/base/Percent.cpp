#include "base/Percent.h"

#include <climits>

int Percent(int64_t done, int64_t total) {
  if (total <= 0) return 0;
  // long double is the x87 extended format on x86 (g++ and mingw alike).
  long double quotient = static_cast<long double>(done) / static_cast<long double>(total);
  long double product = quotient * 100.0L;
  if (product >= static_cast<long double>(INT_MAX)) return INT_MAX;
  if (product <= static_cast<long double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(product);
}
