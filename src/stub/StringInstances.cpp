// std::string's members, instantiated here and compiled one function to a
// section like the rest of the stub, so the linker keeps only those the stub
// calls. The standard library ships them prebuilt in one block that the linker
// must take whole.
#include <string>

template class std::__cxx11::basic_string<char>;
