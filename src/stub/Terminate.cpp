// The stub's own terminate handler. The runtime's default one prints the
// escaping exception's demangled type to stderr, which a windowed program does
// not have; defining it here keeps the demangler (and the printf family it
// pulls in) out of the stub. It ends the program the same way: abort().
#include <cstdlib>

namespace __gnu_cxx {

void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx
