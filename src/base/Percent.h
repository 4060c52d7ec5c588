// Progress as a whole percentage, the way the extractor has always shown it.
#pragma once

#include <cstdint>

// done of total as a whole percentage: the quotient, then its product with 100,
// each rounded to the x87 extended format, truncated toward zero. So 53 of 100
// gives 52 and 59 of 100 gives 58. A total that is not positive gives 0.
int Percent(int64_t done, int64_t total);
